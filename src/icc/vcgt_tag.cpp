#include "icc/vcgt_tag.h"

#include <cstring>

namespace ambrel {

CIccTagVcgt::CIccTagVcgt() { std::memset(m_Table, 0, sizeof m_Table); }

CIccTagVcgt::CIccTagVcgt(const CIccTagVcgt& other) : CIccTag(other) {
    std::memcpy(m_Table, other.m_Table, sizeof m_Table);
}

bool CIccTagVcgt::Read(uint32_t size, IccReader* io) {
    if (size < 20 || io == nullptr) return false;

    uint32_t typeSignature;
    if (io->Read32(&typeSignature) != 1) return false;
    if (io->Read32(&m_nReserved) != 1) return false;
    io->Read32(&m_nReserved);  // the gamma type replaces the reserved word

    // Short reads leave 0, so a count or entry with no bytes left reads as 0.
    uint16_t channels = 0, entryCount = 0, entrySize = 0;
    io->Read16(&channels);
    io->Read16(&entryCount);  // every channel holds 256 entries whatever this says
    io->Read16(&entrySize);

    // Only three planes exist; further channels are left unread.
    const int planes = channels < 3 ? channels : 3;
    for (int c = 0; c < planes; ++c) {
        for (int i = 0; i < 256; ++i) {
            if (entrySize == 1) {
                uint8_t b = 0;
                io->Read8(&b);
                m_Table[c][i] = static_cast<uint16_t>(b << 8);
            } else {
                uint16_t v = 0;
                io->Read16(&v);
                m_Table[c][i] = v;
            }
        }
    }
    return true;
}

}  // namespace ambrel
