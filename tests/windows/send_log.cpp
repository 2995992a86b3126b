#include "windows/send_log.h"

#include <cstring>

#include "windows/driver_script.h"

namespace ambrel_wine {

std::string Hex(const unsigned char* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The log one send must leave.
std::vector<std::string> ExpectedSendLog(const std::vector<unsigned char>& ramp, float level) {
    const std::string guid = "{1CC2BB24-5D6F-4557-8BFB-830C4F4DA701}";
    unsigned char block[56] = {};
    std::memcpy(block + 8, &kDisplayId, 4);
    const std::string beforeRead = Hex(block, 56);
    for (int at = 0; at < 56; ++at) {
        if (at < 8 || (at >= 12 && at < 32) || (at >= 36 && at < 52)) block[at] = DriverOwnByte(at);
    }
    std::memcpy(block + 32, &level, 4);
    // Only the high byte of each entry reaches the driver.
    std::vector<unsigned char> sent(ramp);
    for (size_t i = 0; i < sent.size(); i += 2) sent[i] = 0;
    return {
        "create",
        "3 \\\\.\\Display1 0",
        "3 \\\\.\\Display1 1",
        "43 " + guid + " 56 " + beforeRead,
        "44 " + guid + " 56 " + Hex(block, 56),
        "26 " + std::to_string(kDisplayId) + " 1536 " + Hex(sent.data(), sent.size()),
        "destroy",
    };
}

}  // namespace ambrel_wine
