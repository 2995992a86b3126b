#include "icc/icc_tag.h"

#include "icc/icc_tag_factory.h"

namespace ambrel {

icValidateStatus CIccTag::Validate(icSignature sig, std::string& report,
                                   const CIccProfile* /*profile*/) const {
    if (m_nReserved == 0) return icValidateOK;
    AppendReportLine(report, icValidateNonCompliant, GetTagSigName(sig),
                     "Reserved Value must be zero.");
    return icValidateNonCompliant;
}

bool CIccTagXYZ::Read(uint32_t size, IccReader* io) {
    if (size < 20 || io == nullptr) return false;
    uint32_t type;
    if (io->Read32(&type) != 1 || io->Read32(&m_nReserved) != 1) return false;
    const uint32_t count = (size - 8) / 12;
    m_XYZ.clear();
    m_XYZ.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t x, y, z;
        if (io->Read32(&x) != 1 || io->Read32(&y) != 1 || io->Read32(&z) != 1) return false;
        m_XYZ.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z)});
    }
    return true;
}

bool CIccTagData::Read(uint32_t size, IccReader* io) {
    if (size < 8 || io == nullptr) return false;
    uint32_t type;
    if (io->Read32(&type) != 1 || io->Read32(&m_nReserved) != 1) return false;
    m_body.clear();
    m_body.reserve(size - 8);
    for (uint32_t i = 8; i < size; ++i) {
        uint8_t b;
        if (io->Read8(&b) != 1) return false;
        m_body.push_back(b);
    }
    return true;
}

}  // namespace ambrel
