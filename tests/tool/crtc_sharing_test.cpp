// Which output's characterisation each CRTC takes, as a table over screens:
// clones of one characterisation and of two, a primary among them, outputs
// left out by --output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/crtc_sharing.h"

using ambrel_tool::CrtcEntry;
using ambrel_tool::CrtcSharer;
using ambrel_tool::OneEntryPerCrtc;

namespace {

// One output a letter: its CRTC (a digit), 'P' when primary, '-' when not
// chosen, and its characterisation (a lower-case letter).
std::vector<CrtcSharer> Screen(const std::vector<std::string>& outputs) {
    std::vector<CrtcSharer> screen;
    for (const std::string& o : outputs) {
        CrtcSharer s;
        s.crtc = static_cast<uint64_t>(o[0] - '0');
        s.primary = o.find('P') != std::string::npos;
        s.chosen = o.find('-') == std::string::npos;
        s.characterisation = o.back();
        screen.push_back(s);
    }
    return screen;
}

// "output:sharing,...:differs" for each entry.
std::string Entries(const std::vector<CrtcEntry>& entries) {
    std::string text;
    for (const CrtcEntry& e : entries) {
        if (!text.empty()) text += ' ';
        text += std::to_string(e.output) + ':';
        for (size_t i = 0; i < e.sharing.size(); ++i) text += (i ? "," : "") + std::to_string(e.sharing[i]);
        text += e.characterisationsDiffer ? ":differ" : ":alike";
    }
    return text;
}

TEST(OneEntryPerCrtc, EachCrtcOnceUnderThePrimaryElseTheFirstChosen) {
    const struct {
        const char* what;
        std::vector<std::string> screen;
        const char* entries;
    } cases[] = {
        {"no output", {}, ""},
        {"two CRTCs of their own", {"1a", "2b"}, "0::alike 1::alike"},
        {"clones alike", {"1a", "1a"}, "0:1:alike"},
        {"clones of two characterisations: the first's", {"1a", "1b"}, "0:1:differ"},
        {"the primary second: its characterisation", {"1a", "1Pb"}, "1:0:differ"},
        {"three on one CRTC, one of them otherwise", {"1a", "1a", "1b"}, "0:1,2:differ"},
        {"a clone between two others, order kept", {"1a", "2b", "1c", "3d"}, "0:2:differ 1::alike 3::alike"},
        {"the primary on another CRTC takes none of this one", {"2Pa", "1b", "1c"}, "0::alike 1:2:differ"},
        {"a primary left out by --output: the chosen one", {"1-Pa", "1b"}, "1:0:differ"},
        {"only the second chosen: one entry, the first shares", {"1-a", "1b", "2-c"}, "1:0:differ"},
        {"nothing chosen on a CRTC: no entry for it", {"1-a", "1-b", "2c"}, "2::alike"},
    };
    for (const auto& c : cases) EXPECT_EQ(Entries(OneEntryPerCrtc(Screen(c.screen))), c.entries) << c.what;
}

}  // namespace
