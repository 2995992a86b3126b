// The validating reader on a memory buffer: any bytes give a profile or none,
// a status, and a report of well-formed lines. A returned profile is then
// used the way the loader uses it.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "icc/icc_profile.h"
#include "icc/vcgt_tag.h"

using namespace ambrel;

namespace {

// Every line reads "<Severity>! - <name> - <message>\r\n".
void CheckReport(const std::string& report) {
    size_t start = 0;
    while (start < report.size()) {
        const size_t end = report.find("\r\n", start);
        if (end == std::string::npos) std::abort();
        const std::string line = report.substr(start, end - start);
        if (line.rfind("Warning! - ", 0) != 0 && line.rfind("NonCompliant! - ", 0) != 0 &&
            line.rfind("CriticalError! - ", 0) != 0) {
            std::abort();
        }
        start = end + 2;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string report;
    auto status = static_cast<icValidateStatus>(-1);
    std::unique_ptr<CIccProfile> profile(ValidateIccProfileMemory(data, size, report, status));
    if (status < icValidateOK || status > icValidateCriticalError) std::abort();
    if ((profile == nullptr) != (status == icValidateCriticalError)) std::abort();
    if (status != icValidateOK && report.empty()) std::abort();
    CheckReport(report);
    if (profile == nullptr) return 0;

    volatile uint32_t sink = profile->m_Header.manufacturer ^ profile->m_Header.creator;
    if (CIccTag* tag = profile->FindTag(icGetSigVal("vcgt"))) {
        if (auto* vcgt = dynamic_cast<CIccTagVcgt*>(tag)) {
            for (const auto& plane : vcgt->m_Table) sink = sink + plane[0] + plane[255];
        }
    }
    for (const char* name : {"rXYZ", "gXYZ", "bXYZ", "wtpt"}) {
        CIccTag* tag = profile->FindTag(icGetSigVal(name));
        if (tag == nullptr) continue;
        if (auto* xyz = dynamic_cast<CIccTagXYZ*>(tag)) {
            if (xyz->GetSize() == 0) std::abort();  // an XYZ tag of no number was read
            sink = sink + static_cast<uint32_t>(xyz->m_XYZ[0].X);
        }
        std::unique_ptr<CIccTag> copy(tag->NewCopy());
        if (copy->GetType() != tag->GetType()) std::abort();
    }
    (void)sink;
    return 0;
}
