// The hotkey value of ambrel.exe run: what is taken and what is refused.
#include <gtest/gtest.h>

#include "cli/command_line.h"
#include "cli/hotkey_value.h"

namespace {

using ambrel_tool::HotkeyValue;
using ambrel_tool::ParseHotkey;

TEST(HotkeyValue, ModifiersAndOneKeyInAnyCase) {
    const HotkeyValue a = ParseHotkey("ctrl+alt+n");
    EXPECT_TRUE(a.ctrl && a.alt && !a.shift && !a.win);
    EXPECT_EQ(a.key, "N");
    const HotkeyValue b = ParseHotkey(" Shift + Win + f12 ");
    EXPECT_TRUE(!b.ctrl && !b.alt && b.shift && b.win);
    EXPECT_EQ(b.key, "F12");
    EXPECT_EQ(ParseHotkey("control+5").key, "5");
}

TEST(HotkeyValue, RefusesWhatNoHotkeyIs) {
    for (const char* text : {"n", "ctrl+alt", "ctrl+n+m", "ctrl++n", "ctrl+ctrl+n", "ctrl+f25", "ctrl+f0",
                             "ctrl+f05", "alt+enter", "", "ctrl+é"}) {
        EXPECT_THROW(ParseHotkey(text), ambrel_tool::UsageError) << text;
    }
}

}  // namespace
