// EnumDisplayDevicesW over a fake DRM tree and over the real machine, and the
// monitor identity taken from EDID bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/edid_identity.h"
#include "platform/posix/sysfs_root.h"
#include "platform/win32.h"
#include "support/sysfs_tree.h"

using namespace ambrel_test;

namespace {

const std::wstring kMonitorClass = L"\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\";

struct Device {
    bool found = false;
    std::wstring name, id;
    DWORD flags = 0;
};

Device Enumerate(const wchar_t* parent, DWORD index, DWORD cb = sizeof(DISPLAY_DEVICEW)) {
    DISPLAY_DEVICEW record;
    std::memset(&record, 0, sizeof record);
    record.cb = cb;
    Device d;
    d.found = EnumDisplayDevicesW(parent, index, &record, 0) != FALSE;
    EXPECT_EQ(record.cb, cb);
    d.name = record.DeviceName;
    d.id = record.DeviceID;
    d.flags = record.StateFlags;
    return d;
}

class DisplayDevices : public ::testing::Test {
protected:
    void SetUp() override { ambrel_platform::SetSysfsRoot(tree.root()); }
    void TearDown() override { ambrel_platform::ResetSysfsRoot(); }
    SysfsTree tree;
};

TEST_F(DisplayDevices, CardsAreAdaptersAndConnectedConnectorsTheirMonitors) {
    tree.AddCard(0, PciIds{0x5E1F, 0x2B7C, 0x3C4D, 0x0A17, 0x02});
    tree.AddConnector(0, "eDP-1", true, true, EdidBytes("KLM", 0x4C21));
    tree.AddConnector(0, "HDMI-A-1", false, false, EdidBytes("ABC", 0x0001));
    tree.AddCard(1, PciIds{0x1A2B, 0x0C3D, 0x0000, 0x0000, 0xA1});
    std::vector<uint8_t> damaged = EdidBytes("XYZ", 0x1234);
    damaged[127] ^= 1;
    tree.AddConnector(1, "DP-10", true, true, damaged);
    tree.AddConnector(1, "DP-2", true, false, {});  // connected, switched off, no EDID
    tree.WriteFile("class/drm/renderD128/dev", "226:128\n");
    tree.WriteFile("class/drm/version", "drm 1.1.0 20060810\n");

    const Device a0 = Enumerate(nullptr, 0);
    ASSERT_TRUE(a0.found);
    EXPECT_EQ(a0.name, L"\\\\.\\DISPLAY1");
    EXPECT_EQ(a0.id, L"PCI\\VEN_5E1F&DEV_2B7C&SUBSYS_0A173C4D&REV_02");
    EXPECT_EQ(a0.flags, DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE);

    const Device m00 = Enumerate(a0.name.c_str(), 0);
    ASSERT_TRUE(m00.found);
    EXPECT_EQ(m00.name, L"\\\\.\\DISPLAY1\\Monitor0");
    EXPECT_EQ(m00.id, L"MONITOR\\KLM4C21" + kMonitorClass + L"0000");
    EXPECT_EQ(m00.flags, DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED);
    EXPECT_FALSE(Enumerate(a0.name.c_str(), 1).found);  // HDMI-A-1 is disconnected

    const Device a1 = Enumerate(nullptr, 1);
    ASSERT_TRUE(a1.found);
    EXPECT_EQ(a1.id, L"PCI\\VEN_1A2B&DEV_0C3D&SUBSYS_00000000&REV_A1");
    EXPECT_EQ(a1.flags, DISPLAY_DEVICE_ATTACHED_TO_DESKTOP);
    // DP-2 before DP-10; monitors without a valid EDID get Windows' default ID.
    const Device m10 = Enumerate(a1.name.c_str(), 0);
    const Device m11 = Enumerate(a1.name.c_str(), 1);
    EXPECT_EQ(m10.id, L"MONITOR\\Default_Monitor" + kMonitorClass + L"0001");
    EXPECT_EQ(m10.flags, DISPLAY_DEVICE_ATTACHED);
    EXPECT_EQ(m11.id, L"MONITOR\\Default_Monitor" + kMonitorClass + L"0002");
    EXPECT_EQ(m11.flags, DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED);

    EXPECT_FALSE(Enumerate(nullptr, 2).found);
    EXPECT_FALSE(Enumerate(L"\\\\.\\DISPLAY9", 0).found);
}

TEST_F(DisplayDevices, RecordSizeDecidesWhatIsWritten) {
    tree.AddCard(0);
    // The older record without DeviceID and DeviceKey is served without them.
    const Device short_ = Enumerate(nullptr, 0, offsetof(DISPLAY_DEVICEW, DeviceID));
    EXPECT_TRUE(short_.found);
    EXPECT_EQ(short_.name, L"\\\\.\\DISPLAY1");
    EXPECT_EQ(short_.id, L"");
    EXPECT_FALSE(Enumerate(nullptr, 0, 8).found);
    EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 0, nullptr, 0));
}

TEST_F(DisplayDevices, NoDrmFolderAndNonPciCards) {
    EXPECT_FALSE(Enumerate(nullptr, 0).found);
    tree.AddCardWithoutPciIds(0);
    const Device a0 = Enumerate(nullptr, 0);
    EXPECT_TRUE(a0.found);
    EXPECT_EQ(a0.id, L"");
}

// Whatever this machine has (often nothing): the walk ends and every record
// is well formed.
TEST(DisplayDevicesOnThisMachine, EnumerationEndsWithWellFormedRecords) {
    ambrel_platform::ResetSysfsRoot();
    DWORD adapters = 0;
    for (; adapters < 64; ++adapters) {
        const Device a = Enumerate(nullptr, adapters);
        if (!a.found) break;
        EXPECT_EQ(a.name, L"\\\\.\\DISPLAY" + std::to_wstring(adapters + 1));
        EXPECT_TRUE(a.id.empty() || a.id.compare(0, 8, L"PCI\\VEN_") == 0) << a.id.c_str();
        for (DWORD m = 0; m < 64; ++m) {
            const Device monitor = Enumerate(a.name.c_str(), m);
            if (!monitor.found) break;
            EXPECT_EQ(monitor.id.compare(0, 8, L"MONITOR\\"), 0);
            EXPECT_NE(monitor.id.find(kMonitorClass), std::wstring::npos);
        }
    }
    EXPECT_LT(adapters, 64u);
}

struct EdidCase {
    const char* what;
    std::vector<uint8_t> bytes;
    const wchar_t* id;  // null: not a valid EDID
};

std::vector<uint8_t> Edid(void (*change)(std::vector<uint8_t>&)) {
    std::vector<uint8_t> e = EdidBytes("KLM", 0x4C21);
    change(e);
    return e;
}

TEST(EdidIdentity, LettersAndProductCodeFromAValidBaseBlock) {
    const EdidCase cases[] = {
        {"valid", EdidBytes("KLM", 0x4C21), L"KLM4C21"},
        {"product is little-endian", EdidBytes("QRS", 0x00A1), L"QRS00A1"},
        {"with an extension block", Edid([](std::vector<uint8_t>& e) { e.resize(256, 0x5A); }),
         L"KLM4C21"},
        {"cut short", Edid([](std::vector<uint8_t>& e) { e.resize(127); }), nullptr},
        {"bad header", Edid([](std::vector<uint8_t>& e) { e[0] = 1, e[127] -= 1; }), nullptr},
        {"bad checksum", Edid([](std::vector<uint8_t>& e) { e[127] += 1; }), nullptr},
        {"letter code 0", Edid([](std::vector<uint8_t>& e) {
             e[127] = uint8_t(e[127] + (e[9] & 0x1F)), e[9] &= 0xE0;
         }), nullptr},
    };
    for (const EdidCase& c : cases) {
        std::wstring id;
        const bool valid = ambrel_platform::MonitorIdFromEdid(c.bytes, &id);
        EXPECT_EQ(valid, c.id != nullptr) << c.what;
        if (valid && c.id != nullptr) {
            EXPECT_EQ(id, c.id) << c.what;
        }
    }
}

}  // namespace
