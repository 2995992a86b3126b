#include "icc/icc_types.h"

namespace ambrel {

icSignature icGetSigVal(const char* text) {
    icSignature sig = 0;
    int i = 0;
    if (text != nullptr) {
        for (; i < 4 && text[i] != '\0'; ++i) sig = (sig << 8) | static_cast<uint8_t>(text[i]);
    }
    for (; i < 4; ++i) sig <<= 8;
    return sig;
}

float icFtoD(int32_t value) { return static_cast<float>(value) / 65536.0f; }

std::string SignatureText(icSignature sig) {
    std::string text(4, '?');
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((sig >> (24 - 8 * i)) & 0xFF);
        if (c >= 0x20 && c < 0x7F) text[i] = c;
    }
    return text;
}

const char* StatusName(icValidateStatus status) {
    switch (status) {
    case icValidateOK: return "OK";
    case icValidateWarning: return "Warning";
    case icValidateNonCompliant: return "NonCompliant";
    case icValidateCriticalError: return "CriticalError";
    }
    return "CriticalError";
}

void AppendReportLine(std::string& report, icValidateStatus status, const std::string& name,
                      const char* message) {
    report += StatusName(status);
    report += "! - ";
    report += name;
    report += " - ";
    report += message;
    report += "\r\n";
}

}  // namespace ambrel
