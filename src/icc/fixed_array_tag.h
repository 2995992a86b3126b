// The s15Fixed16ArrayType ('sf32'), as 'chad' holds its adaptation matrix.
#pragma once

#include <cstdint>
#include <vector>

#include "icc/icc_tag.h"

namespace ambrel {

constexpr icSignature kS15Fixed16ArrayType = 0x73663332;  // 'sf32'

class CIccTagS15Fixed16 : public CIccTag {
public:
    CIccTagS15Fixed16() = default;
    CIccTagS15Fixed16(const CIccTagS15Fixed16& other) : CIccTag(other), m_Num(other.m_Num) {}

    CIccTag* NewCopy() const override { return new CIccTagS15Fixed16(*this); }
    icSignature GetType() const override { return kS15Fixed16ArrayType; }
    bool IsArrayType() const override { return m_Num.size() > 1; }
    const char* GetClassName() const override { return "TagS15Fixed16"; }
    // Every whole number the tag's size holds; bytes short of a number are
    // ignored, as Little CMS ignores them. Fails below 8 bytes only.
    bool Read(uint32_t size, IccReader* io) override;

    size_t GetSize() const { return m_Num.size(); }

    std::vector<int32_t> m_Num;  // raw s15Fixed16Number values
};

}  // namespace ambrel
