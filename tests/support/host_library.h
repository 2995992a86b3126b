// Loads a built library the way a host does (dlopen, the six exports by name)
// and reads the record by byte offset, never through the C struct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct DisplayColorContext;

namespace ambrel_test {

struct HostLibrary {
    void* handle = nullptr;
    DisplayColorContext* (*Open)(const char* path, int32_t* source) = nullptr;
    int32_t (*Close)(DisplayColorContext* context) = nullptr;
    int32_t (*GetErrorType)() = nullptr;
    int32_t (*Setting)(DisplayColorContext* context, int32_t mode) = nullptr;
    int32_t (*ResetAll)() = nullptr;
    int32_t (*Cctapi)(int32_t command, DisplayColorContext* context) = nullptr;

    // Resolves a further symbol (the test-hook library exports a few).
    void* Symbol(const char* name) const;
};

// Loads the library at path and resolves the six exports; false with the
// reason ("cannot load ...", "... does not export ...") when it cannot.
bool LoadHostLibrary(const char* path, HostLibrary* lib, std::string* why);

// libambrel.so as built; loaded once per process.
const HostLibrary& Library();
// The same code with exported test hooks; a separate copy with its own state.
const HostLibrary& TestHooksLibrary();

// Byte offsets of the record, as a host written in another language uses them.
namespace offset {
constexpr size_t apiVersion = 0;
constexpr size_t statusFlags = 4;
constexpr size_t strength = 8;
constexpr size_t redXYZ = 16;
constexpr size_t greenXYZ = 40;
constexpr size_t blueXYZ = 64;
constexpr size_t whiteXYZ = 88;
constexpr size_t reserved0 = 112;
constexpr size_t absoluteTargets = 208;
constexpr size_t baseRamp = 212;
constexpr size_t outputRamp = 1748;
constexpr size_t reserved1 = 3284;
constexpr size_t warmGains = 3288;
constexpr size_t coolGains = 3312;
constexpr size_t neutralGains = 3336;
constexpr size_t strongReaderGains = 3360;
constexpr size_t mildReaderGains = 3384;
constexpr size_t recordSize = 3408;
constexpr size_t planeBytes = 512;
}  // namespace offset

// A host-owned record: 3408 bytes, 8-byte aligned, zero-filled.
struct RecordBuffer {
    alignas(8) unsigned char bytes[offset::recordSize] = {};
    DisplayColorContext* context() { return reinterpret_cast<DisplayColorContext*>(bytes); }
};

inline const unsigned char* Bytes(const DisplayColorContext* c) {
    return reinterpret_cast<const unsigned char*>(c);
}
inline unsigned char* Bytes(DisplayColorContext* c) { return reinterpret_cast<unsigned char*>(c); }

inline double ReadDouble(const DisplayColorContext* c, size_t at) {
    double v;
    std::memcpy(&v, Bytes(c) + at, sizeof v);
    return v;
}
inline int32_t ReadInt32(const DisplayColorContext* c, size_t at) {
    int32_t v;
    std::memcpy(&v, Bytes(c) + at, sizeof v);
    return v;
}
inline void WriteDouble(DisplayColorContext* c, size_t at, double v) {
    std::memcpy(Bytes(c) + at, &v, sizeof v);
}
inline void WriteInt32(DisplayColorContext* c, size_t at, int32_t v) {
    std::memcpy(Bytes(c) + at, &v, sizeof v);
}
// Entry i of plane 0..2 of the ramp that starts at rampOffset.
inline uint16_t ReadRampEntry(const DisplayColorContext* c, size_t rampOffset, int plane, int i) {
    uint16_t v;
    std::memcpy(&v, Bytes(c) + rampOffset + plane * offset::planeBytes + i * 2, sizeof v);
    return v;
}
inline void WriteRampEntry(DisplayColorContext* c, size_t rampOffset, int plane, int i,
                           uint16_t v) {
    std::memcpy(Bytes(c) + rampOffset + plane * offset::planeBytes + i * 2, &v, sizeof v);
}
// The whole record, for comparing one state of it with another.
inline std::vector<unsigned char> RecordBytes(const DisplayColorContext* c) {
    return std::vector<unsigned char>(Bytes(c), Bytes(c) + offset::recordSize);
}
// Writes X, Y, Z at at, at + 8, at + 16.
void WriteTriple(DisplayColorContext* c, size_t at, double a, double b, double d);
// The built-in defaults, written by offset (for host-owned records).
void WriteDefaultColorimetry(DisplayColorContext* c);

// Everything the library printed on standard output while fn ran (fd level).
template <typename Fn>
std::string CaptureStdout(Fn fn);

std::string CaptureStdoutBegin();
std::string CaptureStdoutEnd();

template <typename Fn>
std::string CaptureStdout(Fn fn) {
    CaptureStdoutBegin();
    fn();
    return CaptureStdoutEnd();
}

}  // namespace ambrel_test
