// Text an X server chose, made safe for a terminal: what would act on it
// is written as an escape, and what shows passes unchanged.
#include <gtest/gtest.h>

#include <string>

#include "cli/terminal_text.h"
#include "support/json_reader.h"

using ambrel_cli_test::IsUtf8;
using ambrel_tool::TerminalText;

namespace {

TEST(TerminalText, EscapesWhatActsAndPassesWhatShows) {
    const struct {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"a plain name", "DUMMY0", "DUMMY0"},
        {"a title set and a screen cleared", "\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
        {"bytes that are no UTF-8", "\xff\xc3\x28", "\\xff\\xc3("},
        {"a line end and a tab", "a\nb\tc", "a\\x0ab\\x09c"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"C1 CSI, which some terminals take as ESC [", "\xc2\x9b" "2J", "\\xc2\\x9b" "2J"},
        {"a right-to-left override", "ab\xe2\x80\xae" "cd", "ab\\u202e" "cd"},
        {"a backslash, so no escape can be forged", "a\\x1b", "a\\\\x1b"},
        {"an overlong form", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"a sequence cut short", "\xe2\x82", "\\xe2\\x82"},
        {"accents and the euro", "\xc3\xa9\xe2\x82\xac", "\xc3\xa9\xe2\x82\xac"},
    };
    for (const auto& c : cases) EXPECT_EQ(TerminalText(c.text), c.shown) << c.what;
}

// Any two bytes (and one): UTF-8 out, with no control byte, C1 control or DEL in it.
TEST(TerminalText, AnyTwoBytesShowAsSafeUtf8) {
    for (int first = 0; first < 256; ++first) {
        for (int second = -1; second < 256; ++second) {
            std::string bytes(1, static_cast<char>(first));
            if (second >= 0) bytes += static_cast<char>(second);
            const std::string shown = TerminalText(bytes);
            SCOPED_TRACE(testing::Message() << "bytes " << first << " " << second);
            ASSERT_TRUE(IsUtf8(shown));
            for (size_t i = 0; i < shown.size(); ++i) {
                const unsigned char c = static_cast<unsigned char>(shown[i]);
                ASSERT_FALSE(c < 0x20 || c == 0x7F);
                ASSERT_FALSE(c == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) <= 0x9F);
            }
            // Well-formed text that shows is left alone.
            if (IsUtf8(bytes) && shown.find('\\') == std::string::npos) {
                EXPECT_EQ(shown, bytes);
            }
        }
    }
}

}  // namespace
