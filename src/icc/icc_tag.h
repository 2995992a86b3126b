// Tag objects of a loaded profile: the base every tag type derives from, the
// XYZ type, and a holder for every type the adapter does not model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "icc/icc_reader.h"
#include "icc/icc_types.h"

namespace ambrel {

class CIccProfile;

class CIccTag {
public:
    CIccTag() = default;
    virtual ~CIccTag() = default;

    virtual CIccTag* NewCopy() const = 0;
    virtual icSignature GetType() const = 0;
    virtual bool IsArrayType() const { return false; }
    virtual bool IsMBBType() const { return false; }
    virtual const char* GetClassName() const = 0;
    virtual void* GetExtension() { return nullptr; }
    virtual bool IsSupported() const { return true; }
    // size is the tag's size from the directory; io stands at its first byte.
    virtual bool Read(uint32_t size, IccReader* io) = 0;
    // Profiles are never written.
    virtual bool Write(std::vector<uint8_t>& /*out*/) const { return false; }
    virtual void Describe(std::string& /*text*/) const {}
    // The reserved-word check, reported under the tag's signature name.
    virtual icValidateStatus Validate(icSignature sig, std::string& report,
                                      const CIccProfile* profile = nullptr) const;

    uint32_t m_nReserved = 0;

protected:
    // Copies leave the reserved word at 0, like a freshly built tag.
    CIccTag(const CIccTag&) : m_nReserved(0) {}
    CIccTag& operator=(const CIccTag&) = delete;
};

class CIccTagXYZ : public CIccTag {
public:
    CIccTagXYZ() = default;
    CIccTagXYZ(const CIccTagXYZ& other) : CIccTag(other), m_XYZ(other.m_XYZ) {}

    CIccTag* NewCopy() const override { return new CIccTagXYZ(*this); }
    icSignature GetType() const override { return kXYZType; }
    bool IsArrayType() const override { return m_XYZ.size() > 1; }
    const char* GetClassName() const override { return "TagXYZ"; }
    // Fails below 20 bytes (type, reserved word, one XYZ number).
    bool Read(uint32_t size, IccReader* io) override;

    size_t GetSize() const { return m_XYZ.size(); }

    std::vector<icXYZNumber> m_XYZ;
};

// Any tag type held only as its bytes: the type signature, the reserved word
// and the body after them.
class CIccTagData : public CIccTag {
public:
    explicit CIccTagData(icSignature type) : m_type(type) {}
    CIccTagData(const CIccTagData& other)
        : CIccTag(other), m_type(other.m_type), m_body(other.m_body) {}

    CIccTag* NewCopy() const override { return new CIccTagData(*this); }
    icSignature GetType() const override { return m_type; }
    const char* GetClassName() const override { return "TagData"; }
    bool Read(uint32_t size, IccReader* io) override;

private:
    icSignature m_type;

public:
    std::vector<uint8_t> m_body;
};

}  // namespace ambrel
