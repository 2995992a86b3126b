#include "icc/fixed_array_tag.h"

namespace ambrel {

bool CIccTagS15Fixed16::Read(uint32_t size, IccReader* io) {
    if (size < 8 || io == nullptr) return false;
    uint32_t type;
    if (io->Read32(&type) != 1 || io->Read32(&m_nReserved) != 1) return false;
    const uint32_t count = (size - 8) / 4;
    m_Num.clear();
    m_Num.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t v;
        if (io->Read32(&v) != 1) return false;
        m_Num.push_back(static_cast<int32_t>(v));
    }
    return true;
}

}  // namespace ambrel
