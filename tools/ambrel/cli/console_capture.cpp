#include "cli/console_capture.h"

#include <unistd.h>

#include <iostream>

namespace ambrel_tool {
namespace {

void FlushStandardOutput() {
    std::cout.flush();
    std::fflush(stdout);
}

}  // namespace

ConsoleCapture::ConsoleCapture() {
    FlushStandardOutput();
    file_ = std::tmpfile();
    if (file_ == nullptr) return;
    savedStdout_ = dup(STDOUT_FILENO);
    if (savedStdout_ < 0 || dup2(fileno(file_), STDOUT_FILENO) < 0) {
        if (savedStdout_ >= 0) close(savedStdout_);
        savedStdout_ = -1;
        std::fclose(file_);
        file_ = nullptr;
    }
}

ConsoleCapture::~ConsoleCapture() { Finish(); }

std::vector<std::string> ConsoleCapture::Finish() {
    std::vector<std::string> lines;
    if (file_ == nullptr) return lines;
    FlushStandardOutput();
    dup2(savedStdout_, STDOUT_FILENO);
    close(savedStdout_);
    savedStdout_ = -1;
    std::rewind(file_);
    std::string line;
    for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    std::fclose(file_);
    file_ = nullptr;
    return lines;
}

}  // namespace ambrel_tool
