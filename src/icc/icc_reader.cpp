#include "icc/icc_reader.h"

namespace ambrel {

MemoryIccReader::MemoryIccReader(const uint8_t* data, size_t size)
    : m_data(data), m_size(data != nullptr ? size : 0) {}

int32_t MemoryIccReader::ReadBigEndian(size_t width, uint32_t* v) {
    if (m_size - m_position < width) {
        m_position = m_size;
        *v = 0;
        return 0;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) value = (value << 8) | m_data[m_position + i];
    m_position += width;
    *v = value;
    return 1;
}

int32_t MemoryIccReader::Read8(uint8_t* v) {
    uint32_t value;
    const int32_t n = ReadBigEndian(1, &value);
    *v = static_cast<uint8_t>(value);
    return n;
}

int32_t MemoryIccReader::Read16(uint16_t* v) {
    uint32_t value;
    const int32_t n = ReadBigEndian(2, &value);
    *v = static_cast<uint16_t>(value);
    return n;
}

int32_t MemoryIccReader::Read32(uint32_t* v) { return ReadBigEndian(4, v); }

}  // namespace ambrel
