// The test driver server's log of one send, worked out from the ramp the
// library sent and the level it gave: what the driver stage and the X stage
// compare the server's log with.
#pragma once

#include <string>
#include <vector>

namespace ambrel_wine {

std::string Hex(const unsigned char* bytes, size_t n);
// The log's lines, without their line ends.
std::vector<std::string> Lines(const std::string& text);
// ramp: the record's 1536 bytes of outputRamp (or the identity) as handed in.
std::vector<std::string> ExpectedSendLog(const std::vector<unsigned char>& ramp, float level);

}  // namespace ambrel_wine
