// Composing the profile base name from a fake machine (DMI and DRM tree under
// the platform layer's own WMI and display enumeration), and probing a folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/posix/class_registry.h"
#include "platform/posix/sysfs_root.h"
#include "profile/panel_device_ids.h"
#include "profile/profile_name_discovery.h"
#include "support/host_library.h"
#include "support/sysfs_tree.h"
#include "support/temp_folder.h"

using namespace ambrel_test;
using ambrel::kTextBufferSize;

namespace {

class BaseName : public ::testing::Test {
protected:
    void SetUp() override {
        ambrel_platform::ResetClassRegistry();
        ambrel_platform::SetSysfsRoot(tree.root());
    }
    void TearDown() override { ambrel_platform::ResetSysfsRoot(); }

    // The machine of the worked example.
    void WorkedExample() {
        tree.SetBiosVersion("K3P7Z.204");
        tree.AddCard(0, PciIds{0x1A2B, 0x0C3D, 0, 0, 0x01});
        tree.AddConnector(0, "eDP-1", true, true, EdidBytes("KLM", 0x4C21));
    }

    // ComposeProfileBaseName's result and buffer, the console silenced.
    std::pair<int, std::string> Compose() {
        char name[kTextBufferSize];
        std::memset(name, '#', sizeof name);
        int result = 99;
        CaptureStdout([&] { result = ambrel::ComposeProfileBaseName(name); });
        return {result, std::string(name, strnlen(name, sizeof name))};
    }

    SysfsTree tree;
};

TEST_F(BaseName, WorkedExampleFromTheMachine) {
    WorkedExample();
    std::string printed;
    char name[kTextBufferSize];
    printed = CaptureStdout([&] { EXPECT_EQ(ambrel::ComposeProfileBaseName(name), 0); });
    EXPECT_STREQ(name, "K3P7Z_1A2B_8D2D4C21");
    EXPECT_EQ(printed, "Connected to ROOT\\CIMV2 WMI namespace\n");
    EXPECT_EQ(ambrel_platform::ComInitDepth(), 0);
}

TEST_F(BaseName, BiosTextWithoutDotOrStartingWithDot) {
    WorkedExample();
    tree.SetBiosVersion("Q7XT12W");
    EXPECT_EQ(Compose(), std::make_pair(0, std::string("Q7XT12W_1A2B_8D2D4C21")));
    tree.SetBiosVersion(".204");
    EXPECT_EQ(Compose(), std::make_pair(0, std::string("_1A2B_8D2D4C21")));
}

TEST_F(BaseName, TheNextAdapterIsSearchedWhenTheFirstHasNoActiveMonitor) {
    tree.SetBiosVersion("K3P7Z");
    tree.AddCard(0, PciIds{0x5E1F, 0x2B7C, 0, 0, 0});
    tree.AddConnector(0, "DP-1", true, false, EdidBytes("AAA", 0x1111));  // switched off
    tree.AddConnector(0, "DP-2", false, false, EdidBytes("BBB", 0x2222));
    tree.AddCard(1, PciIds{0x6F3A, 0x0D2E, 0, 0, 0});
    tree.AddConnector(1, "eDP-1", true, true, EdidBytes("QRS", 0x4161));
    // QRS: 17*1024 + 18*32 + 19 = 0x4653.
    EXPECT_EQ(Compose(), std::make_pair(0, std::string("K3P7Z_6F3A_53464161")));
}

TEST_F(BaseName, MissingPartsGiveNoNameAndAnEmptyBuffer) {
    WorkedExample();
    tree.RemoveBiosVersion();
    EXPECT_EQ(Compose(), std::make_pair(-1, std::string()));

    tree.SetBiosVersion(std::string(128, 'V'));  // more than the 127 a BIOS text may have
    EXPECT_EQ(Compose(), std::make_pair(-1, std::string()));
    tree.SetBiosVersion(std::string(127, 'V'));
    EXPECT_EQ(Compose(), std::make_pair(0, std::string(127, 'V') + "_1A2B_8D2D4C21"));
}

TEST_F(BaseName, NoPanelOrIdsTooShortWriteNothing) {
    tree.SetBiosVersion("K3P7Z");
    tree.AddCardWithoutPciIds(0);  // DeviceID empty: shorter than 12 characters
    tree.AddConnector(0, "DSI-1", true, true, EdidBytes("KLM", 0x4C21));
    char monitor[16] = "unchanged";
    char vendor[16] = "unchanged";
    EXPECT_EQ(ambrel::FindPanelDeviceIds(monitor, vendor), -1);
    EXPECT_STREQ(monitor, "unchanged");
    EXPECT_STREQ(vendor, "unchanged");
    EXPECT_EQ(Compose().first, -1);

    SysfsTree empty;
    ambrel_platform::SetSysfsRoot(empty.root());
    EXPECT_EQ(ambrel::FindPanelDeviceIds(monitor, vendor), -1);
    EXPECT_STREQ(monitor, "unchanged");
}

TEST_F(BaseName, PanelIdsAreTheFixedPositionsOfTheDeviceIds) {
    WorkedExample();
    char monitor[16], vendor[16];
    ASSERT_EQ(ambrel::FindPanelDeviceIds(monitor, vendor), 0);
    EXPECT_STREQ(monitor, "KLM4C21");
    EXPECT_STREQ(vendor, "1A2B");
}

// ------------------------------------------------------------ folder probe

class Probe : public ::testing::Test {
protected:
    std::pair<int, std::string> Find(const std::string& folder,
                                     const char* base = "B_1A2B_8D2D4C21") {
        char path[kTextBufferSize];
        const int found = ambrel::FindProfileFile(folder.c_str(), base, path);
        return {found, found ? std::string(path) : std::string()};
    }
    TempFolder dir;
};

TEST_F(Probe, PlainNameFirstThenTheMakersPrefix) {
    const std::string folder = dir.path();
    EXPECT_EQ(Find(folder).first, 0);

    dir.Write("QALU_B_1A2B_8D2D4C21.icm", std::string("icc"));
    EXPECT_EQ(Find(folder), std::make_pair(1, folder + "\\QALU_B_1A2B_8D2D4C21.icm"));

    dir.Write("B_1A2B_8D2D4C21.icm", std::string("icc"));
    EXPECT_EQ(Find(folder), std::make_pair(1, folder + "\\B_1A2B_8D2D4C21.icm"));
}

TEST_F(Probe, ADirectoryWithACandidatesNameIsPassedOver) {
    dir.MakeFolder("B_1A2B_8D2D4C21.icm");
    EXPECT_EQ(Find(dir.path()).first, 0);
    dir.Write("QALU_B_1A2B_8D2D4C21.icm", std::string("icc"));
    EXPECT_EQ(Find(dir.path()), std::make_pair(1, dir.path() + "\\QALU_B_1A2B_8D2D4C21.icm"));
}

TEST_F(Probe, CandidatesThatDoNotFitTheBufferCountAsMissing) {
    // Folder + '\' + base + ".icm" is 255 characters: fits; the QALU_ one does not.
    std::string folder = dir.path() + "/";
    const std::string base = "B";
    folder += std::string(255 - folder.size() - 1 - base.size() - 4, 'f');
    ASSERT_EQ(folder.size() + 1 + base.size() + 4, 255u);
    dir.MakeFolder(folder.substr(dir.path().size() + 1));
    dir.Write(folder.substr(dir.path().size() + 1) + "/QALU_B.icm", std::string("icc"));
    EXPECT_EQ(Find(folder, base.c_str()).first, 0);

    dir.Write(folder.substr(dir.path().size() + 1) + "/B.icm", std::string("icc"));
    EXPECT_EQ(Find(folder, base.c_str()), std::make_pair(1, folder + "\\B.icm"));

    // One more character: not even the plain candidate fits, and it is not cut
    // to 255 characters (which would name the file "B.ic" there).
    const std::string longer = folder.substr(dir.path().size() + 1) + "g";
    dir.Write(longer + "/B.ic", std::string("icc"));
    EXPECT_EQ(Find(folder + "g", base.c_str()).first, 0);
}

}  // namespace
