#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "golden/engine_golden_cases.h"
#include "support/host_library.h"

using namespace ambrel_test;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every gain to the last bit, every flag, console line and ramp as the engine
// gave them before its power fast path and its one-pass resampling.
TEST(EngineGolden, SharedLibraryGivesTheCheckedInTable) {
    std::ifstream file(AMBREL_ENGINE_GOLDEN_PATH_VALUE, std::ios::binary);
    ASSERT_TRUE(file) << AMBREL_ENGINE_GOLDEN_PATH_VALUE;
    const std::vector<std::string> expected =
        Lines(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    const std::vector<std::string> actual = Lines(CaptureStdout(
        [] { ambrel_golden::PrintEngineGolden(Library(), ambrel_golden::kGoldenRandomCount); }));
    ASSERT_GT(expected.size(), 5000u);
    EXPECT_EQ(actual.size(), expected.size());
    int reported = 0;
    for (size_t i = 0; i < actual.size() && i < expected.size() && reported < 20; ++i) {
        if (actual[i] == expected[i]) continue;
        ++reported;
        ADD_FAILURE() << "line " << i + 1 << "\n  expected " << expected[i] << "\n  actual   "
                      << actual[i];
    }
}

}  // namespace
