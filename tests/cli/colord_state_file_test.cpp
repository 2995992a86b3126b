// The colord route's state file across versions: a file an earlier version
// wrote (no end line) is still what reset needs; one cut short is not.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "screen/colord_state.h"
#include "support/temp_folder.h"

namespace {

using ambrel_test::TempFolder;
using namespace ambrel_tool;

// What the version before the end line wrote for DP-1, key by key.
const char kEarlierState[] =
    "# ambrel: what `ambrel set` changed in colord; `ambrel reset` undoes it\n"
    "output=DP-1\n"
    "device=/org/freedesktop/ColorManager/devices/xrandr_DP_1\n"
    "previous-default=icc-0123456789abcdef\n"
    "previous-default-file=/home/someone/.local/share/icc/panel.icc\n"
    "profile=/org/freedesktop/ColorManager/profiles/icc_feed\n"
    "source=root-window\n"
    "source-file=\n";

TEST(ColordStateAcrossVersions, AnEarlierFileReadsWholeAndOneCutShortAnywhereIsDamaged) {
    TempFolder folder;
    setenv("XDG_STATE_HOME", folder.path().c_str(), 1);
    ASSERT_EQ(::mkdir(folder.At("ambrel").c_str(), 0700), 0);
    const std::string name = ColordStatePath("DP-1").substr(ColordStatePath("DP-1").rfind('/') + 1);
    const std::string earlier = kEarlierState;

    folder.Write("ambrel/" + name, earlier);
    ColordRouteState loaded;
    std::string why;
    ASSERT_TRUE(LoadColordState("DP-1", &loaded, &why)) << why;
    EXPECT_EQ(loaded.previousDefaultId, "icc-0123456789abcdef");
    EXPECT_EQ(loaded.previousDefaultFile, "/home/someone/.local/share/icc/panel.icc");

    // Every cut of that file, at a line's end or inside one, loses a key or
    // a line's end: none of them reads as a state.
    for (size_t cut = 1; cut < earlier.size(); ++cut) {
        folder.Write("ambrel/" + name, earlier.substr(0, cut));
        why.clear();
        EXPECT_FALSE(LoadColordState("DP-1", &loaded, &why)) << "cut at " << cut;
        EXPECT_NE(why.find("damaged"), std::string::npos) << "cut at " << cut << ": " << why;
    }
    unsetenv("XDG_STATE_HOME");
}

}  // namespace
