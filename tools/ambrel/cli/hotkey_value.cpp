#include "cli/hotkey_value.h"

#include <cctype>

#include "cli/command_line.h"

namespace ambrel_tool {
namespace {

std::string Upper(const std::string& text) {
    std::string out;
    for (char c : text) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool IsKey(const std::string& key) {
    if (key.size() == 1) return std::isalnum(static_cast<unsigned char>(key[0])) != 0;
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return false;
    int n = 0;
    for (size_t i = 1; i < key.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(key[i]))) return false;
        n = n * 10 + (key[i] - '0');
    }
    return key[1] != '0' && n >= 1 && n <= 24;
}

}  // namespace

HotkeyValue ParseHotkey(const std::string& text) {
    const std::string shown = TrimBlanks(text);
    const auto refuse = [&shown](const std::string& why) {
        throw UsageError("a hotkey is modifiers and a key, e.g. ctrl+alt+n: '" + shown + "' " + why);
    };
    HotkeyValue hotkey;
    size_t at = 0;
    for (;;) {
        const size_t plus = shown.find('+', at);
        const std::string part = Upper(TrimBlanks(shown.substr(at, plus == std::string::npos ? std::string::npos : plus - at)));
        bool* modifier = part == "CTRL" || part == "CONTROL" ? &hotkey.ctrl
                         : part == "ALT"                     ? &hotkey.alt
                         : part == "SHIFT"                   ? &hotkey.shift
                         : part == "WIN"                     ? &hotkey.win
                                                             : nullptr;
        if (part.empty()) refuse("has an empty part");
        if (modifier != nullptr) {
            if (*modifier) refuse("names a modifier twice");
            *modifier = true;
        } else {
            if (!hotkey.key.empty()) refuse("has two keys");
            if (!IsKey(part)) refuse("has no key '" + part + "' (a letter, a digit or F1 to F24)");
            hotkey.key = part;
        }
        if (plus == std::string::npos) break;
        at = plus + 1;
    }
    if (hotkey.key.empty()) refuse("has no key");
    if (!hotkey.ctrl && !hotkey.alt && !hotkey.shift && !hotkey.win) refuse("has no modifier");
    return hotkey;
}

}  // namespace ambrel_tool
