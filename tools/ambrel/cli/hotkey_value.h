// The hotkey of ambrel.exe run (--hotkey, or hotkey = in ambrel.conf):
// modifiers and one key joined by '+', in any case ("ctrl+alt+n",
// "Shift + Win + F9"). No I/O.
#pragma once

#include <string>

namespace ambrel_tool {

struct HotkeyValue {
    bool ctrl = false, alt = false, shift = false, win = false;
    std::string key;  // "N", "5", "F9": a letter, a digit or F1..F24
};

// At least one modifier (a bare key would take it from every program) and
// exactly one key; anything else a usage error.
HotkeyValue ParseHotkey(const std::string& text);

}  // namespace ambrel_tool
