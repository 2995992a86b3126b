// Lines for a terminal from text that may carry what an X server chose (an
// output's name, a profile's description): every byte that would act on
// the terminal, or that is not UTF-8, is written as an escape instead.
#pragma once

#include <cstdio>
#include <string>

namespace ambrel_tool {

// The text with each ill-formed UTF-8 byte, C0 or C1 control byte and DEL
// written as \xNN, a bidirectional control or separator as \uNNNN, and a
// backslash as \\ (so an escape in the text cannot pass for one of ours;
// not on Windows, where it separates the names of monitors and paths).
// Printable ASCII and well-formed UTF-8 pass unchanged.
std::string TerminalText(const std::string& text);

// printf into a string, for the parts of a line that are numbers.
std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One line, through TerminalText, and its line end.
void PrintLine(std::FILE* stream, const std::string& line);

}  // namespace ambrel_tool
