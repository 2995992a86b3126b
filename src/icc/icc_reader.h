// Big-endian reads over a tag's bytes, each reporting how much it read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ambrel {

// Each call returns the number of values read: 1, or 0 when the bytes ran out
// (then the value is 0 and the position is left at the end).
class IccReader {
public:
    virtual ~IccReader() = default;
    virtual int32_t Read8(uint8_t* v) = 0;
    virtual int32_t Read16(uint16_t* v) = 0;
    virtual int32_t Read32(uint32_t* v) = 0;
};

// Reads a byte buffer that the caller keeps alive; never past its end.
class MemoryIccReader : public IccReader {
public:
    MemoryIccReader(const uint8_t* data, size_t size);

    int32_t Read8(uint8_t* v) override;
    int32_t Read16(uint16_t* v) override;
    int32_t Read32(uint32_t* v) override;

    size_t Position() const { return m_position; }

private:
    // Big-endian value of the next width bytes, or 0 (and the end) if fewer remain.
    int32_t ReadBigEndian(size_t width, uint32_t* v);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

}  // namespace ambrel
