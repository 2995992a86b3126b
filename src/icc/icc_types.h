// The ICC vocabulary the profile code shares: signatures, fixed-point numbers,
// the header as held in host byte order, validation statuses.
#pragma once

#include <cstdint>
#include <string>

namespace ambrel {

enum icValidateStatus {
    icValidateOK = 0,
    icValidateWarning = 1,
    icValidateNonCompliant = 2,
    icValidateCriticalError = 3
};

typedef uint32_t icSignature;

// Raw s15Fixed16Number values.
struct icXYZNumber {
    int32_t X, Y, Z;
};

// The 128-byte profile header, every field in host byte order.
struct icHeader {
    uint32_t size;
    uint32_t cmmId;
    uint32_t version;
    uint32_t deviceClass;
    uint32_t colorSpace;
    uint32_t pcs;
    uint16_t date[6];  // year, month, day, hours, minutes, seconds
    uint32_t magic;
    uint32_t platform;
    uint32_t flags;
    uint32_t manufacturer;
    uint32_t model;
    uint64_t attributes;
    uint32_t renderingIntent;
    icXYZNumber illuminant;
    uint32_t creator;
    uint8_t profileID[16];
};

constexpr icSignature kMagicSignature = 0x61637370;  // 'acsp'
constexpr icSignature kXYZType = 0x58595A20;         // 'XYZ '
constexpr icSignature kVcgtSignature = 0x76636774;   // 'vcgt', tag and type alike

// Packs up to four characters big-endian, first character in the top byte;
// a shorter text is padded with zero bytes.
icSignature icGetSigVal(const char* text);

// s15Fixed16Number to a number: value / 65536 in single precision.
float icFtoD(int32_t value);

// The four characters of a signature, non-printable bytes as '?'.
std::string SignatureText(icSignature sig);

// Severity word of a report line ("Warning", "NonCompliant", "CriticalError").
const char* StatusName(icValidateStatus status);

// Appends "<Severity>! - <name> - <message>\r\n".
void AppendReportLine(std::string& report, icValidateStatus status, const std::string& name,
                      const char* message);

inline icValidateStatus WorseStatus(icValidateStatus a, icValidateStatus b) {
    return a > b ? a : b;
}

}  // namespace ambrel
