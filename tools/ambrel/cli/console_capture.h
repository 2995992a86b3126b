// Holds the library's console lines (its colour-temperature warnings go to
// standard output) away from the tool's own output, so that --json output on
// standard output stays one clean document; the tool reports the lines itself.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace ambrel_tool {

class ConsoleCapture {
public:
    ConsoleCapture();  // starts capturing; if that fails the lines pass through
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // Stops capturing and returns the lines written since the start.
    std::vector<std::string> Finish();

private:
    std::FILE* file_ = nullptr;
    int savedStdout_ = -1;
};

}  // namespace ambrel_tool
