// The validating reader twice on the same bytes: with our 'curv' and 'para'
// readers in the private context, and with Little CMS's own there (only the
// 'vcgt' reader ours). Any difference in status, report or whether a profile
// comes back aborts: the readers must refuse exactly what Little CMS refuses.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "icc/icc_profile.h"
#include "icc/lcms_session.h"

using namespace ambrel;

namespace {

struct Verdict {
    std::unique_ptr<CIccProfile> profile;
    std::string report;
    icValidateStatus status = static_cast<icValidateStatus>(-1);
};

Verdict Validate(const uint8_t* data, size_t size, bool toneCurveReaders) {
    UseToneCurveReaders(toneCurveReaders);
    Verdict v;
    v.profile.reset(ValidateIccProfileMemory(data, size, v.report, v.status));
    UseToneCurveReaders(true);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Verdict ours = Validate(data, size, true);
    const Verdict stock = Validate(data, size, false);
    if (ours.status != stock.status || ours.report != stock.report ||
        (ours.profile == nullptr) != (stock.profile == nullptr)) {
        std::fprintf(stderr, "tone-curve readers differ from Little CMS's:\n"
                     "ours (status %d):\n%s\nLittle CMS's (status %d):\n%s\n",
                     static_cast<int>(ours.status), ours.report.c_str(),
                     static_cast<int>(stock.status), stock.report.c_str());
        std::abort();
    }
    return 0;
}
