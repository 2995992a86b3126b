// The video-card gamma tag type ('vcgt'): three planes of 256 levels.
#pragma once

#include <cstdint>

#include "icc/icc_tag.h"

namespace ambrel {

class CIccTagVcgt : public CIccTag {
public:
    CIccTagVcgt();
    CIccTagVcgt(const CIccTagVcgt& other);
    ~CIccTagVcgt() override = default;

    CIccTag* NewCopy() const override { return new CIccTagVcgt(*this); }
    icSignature GetType() const override { return kVcgtSignature; }
    const char* GetClassName() const override { return "TagVcgt"; }
    // Table form; size is the directory's and bounds nothing but the size rule.
    // Afterwards m_nReserved holds the gamma type, so a formula-form tag fails
    // the reserved-word check.
    bool Read(uint32_t size, IccReader* io) override;

    // Plane 0 red, 1 green, 2 blue.
    uint16_t m_Table[3][256];
};

}  // namespace ambrel
