// CIccTagVcgt::Read over a byte buffer. The first four bytes are the tag's
// size as the directory would give it (big-endian), the rest are the tag's
// bytes. Besides the sanitizers' checks: planes at or past the channel count
// stay 0, one-byte entries keep a zero low byte, and a copy equals the tag.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "icc/icc_reader.h"
#include "icc/vcgt_tag.h"

using namespace ambrel;

namespace {

uint32_t BigEndian(const uint8_t* p, size_t width) {
    uint32_t v = 0;
    for (size_t i = 0; i < width; ++i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint32_t directorySize = BigEndian(data, 4);
    const uint8_t* tag = data + 4;
    const size_t tagSize = size - 4;

    // On the heap, so that a store past m_Table lands outside the object.
    auto vcgt = std::make_unique<CIccTagVcgt>();
    MemoryIccReader reader(tag, tagSize);
    if (!vcgt->Read(directorySize, &reader)) return 0;
    if (directorySize < 20 || tagSize < 8) std::abort();  // accepted what it must refuse

    const uint32_t channels = tagSize >= 14 ? BigEndian(tag + 12, 2) : 0;
    const uint32_t entrySize = tagSize >= 18 ? BigEndian(tag + 16, 2) : 0;
    for (uint32_t p = 0; p < 3; ++p) {
        for (int i = 0; i < 256; ++i) {
            const uint16_t v = vcgt->m_Table[p][i];
            if (p >= channels && v != 0) std::abort();
            if (entrySize == 1 && (v & 0xFF) != 0) std::abort();
        }
    }
    const uint32_t gammaType = tagSize >= 12 ? BigEndian(tag + 8, 4) : 0;
    if (vcgt->m_nReserved != gammaType) std::abort();

    std::unique_ptr<CIccTag> copy(vcgt->NewCopy());
    auto* same = dynamic_cast<CIccTagVcgt*>(copy.get());
    if (same == nullptr || same->m_nReserved != 0 ||
        std::memcmp(same->m_Table, vcgt->m_Table, sizeof vcgt->m_Table) != 0) {
        std::abort();
    }
    std::string report;
    const icValidateStatus status = vcgt->Validate(kVcgtSignature, report);
    if ((status == icValidateOK) != report.empty()) std::abort();
    return 0;
}
