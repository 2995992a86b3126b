// The driver binding against the fake driver server in the class registry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "colorimetry/ramp_resample.h"
#include "driver/driver_ramp.h"
#include "driver/driver_settings_block.h"
#include "platform/gamma_servers/driver_com_interface.h"
#include "platform/posix/class_registry.h"
#include "platform/win32.h"
#include "support/fake_driver.h"
#include "support/fakes/scoped_class.h"

using namespace ambrel;
using ambrel_platform::DriverInterface;
using ambrel_platform::kDriverSettingsBlockId;
using namespace ambrel_test;

namespace {

using M = DriverMethod;

ColorRamp IdentityRamp() {
    ColorRamp r;
    FillIdentityRamp(r);
    return r;
}

class DriverSend : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");  // no X display: the built-in gamma server stays away
        ambrel_platform::ResetClassRegistry();
        bstrsBefore = ambrel_platform::LiveBstrCount();
    }
    void Register() {
        registration.reset();  // its destructor resets the registry
        registration = std::make_unique<ScopedClass>(kFakeDriverClsid, L"IgfxExt.CUIExternal",
                                                     server.Factory());
    }
    // Whatever path the send took: nothing of COM or the driver outlives it.
    void ExpectReleased(int depth = 0) {
        EXPECT_EQ(server.liveObjects, 0);
        EXPECT_EQ(ambrel_platform::ComInitDepth(), depth);
        EXPECT_EQ(ambrel_platform::LiveBstrCount(), bstrsBefore);
    }

    FakeDriverServer server;
    std::unique_ptr<ScopedClass> registration;
    long bstrsBefore = 0;
};

}  // namespace

// Calling each slot by its index in the method table reaches the named method.
TEST(DriverInterfaceLayout, MethodsSitAtTheirSlots) {
    FakeDriverServer server;
    DriverInterface* object = server.CreateObject();
    void** table = *reinterpret_cast<void***>(object);

    using Lookup = HRESULT (*)(DriverInterface*, BSTR, int32_t, int32_t*, int32_t*);
    using Ramp = HRESULT (*)(DriverInterface*, int32_t, int32_t, BYTE*, int32_t*);
    using Block = HRESULT (*)(DriverInterface*, const GUID*, int32_t, BYTE*, int32_t*);
    using Placeholder = HRESULT (*)(DriverInterface*);

    OLECHAR name[] = L"\\\\.\\Display1";
    int32_t id = 0, type = 0, status = 7;
    BYTE bytes[56] = {};
    EXPECT_EQ(reinterpret_cast<Lookup>(table[3])(object, name, 0, &id, &type), S_OK);
    EXPECT_EQ(id, 0x51);
    EXPECT_EQ(type, 2);
    reinterpret_cast<Ramp>(table[26])(object, 4, 56, bytes, &status);
    reinterpret_cast<Block>(table[43])(object, &kDriverSettingsBlockId, 56, bytes, &status);
    reinterpret_cast<Block>(table[44])(object, &kDriverSettingsBlockId, 56, bytes, &status);
    reinterpret_cast<Placeholder>(table[25])(object);
    reinterpret_cast<Placeholder>(table[42])(object);

    ASSERT_EQ(server.calls.size(), 6u);
    EXPECT_EQ(server.Order(), (std::vector<M>{M::LookupDisplay, M::WriteGammaRamp,
                                              M::ReadSettingsBlock, M::WriteSettingsBlock,
                                              M::Unused, M::Unused}));
    EXPECT_EQ(server.calls[4].slot, 25);
    EXPECT_EQ(server.calls[5].slot, 42);
    EXPECT_EQ(server.calls[1].displayId, 4);

    // Slot 2 is Release.
    EXPECT_EQ(reinterpret_cast<ULONG (*)(DriverInterface*)>(table[2])(object), 0u);
    EXPECT_EQ(server.liveObjects, 0);
}

TEST_F(DriverSend, CallsInOrderAndPassesTheDriversBlockBack) {
    Register();
    // The driver fills the whole block, its own fields and the display's included.
    for (int i = 0; i < 56; ++i) server.script.readFill.push_back(uint8_t(0xA0 + i));

    const ColorRamp identity = IdentityRamp();
    EXPECT_EQ(SendDriverRamp(identity, -10), 0);

    ASSERT_EQ(server.Order(), (std::vector<M>{M::LookupDisplay, M::ReadSettingsBlock,
                                              M::WriteSettingsBlock, M::WriteGammaRamp}));
    const DriverCall& lookup = server.calls[0];
    EXPECT_EQ(lookup.deviceName, L"\\\\.\\Display1");
    EXPECT_EQ(lookup.index, 0);

    // Before the read: all zero except the display identifier at offset 8.
    const DriverCall& read = server.calls[1];
    EXPECT_TRUE(read.blockId == kDriverSettingsBlockId);
    ASSERT_EQ(read.size, 56);
    std::vector<uint8_t> expectedRead(56, 0);
    const int32_t id = 0x51;
    std::memcpy(expectedRead.data() + 8, &id, 4);
    EXPECT_EQ(read.bytes, expectedRead);

    // The write hands back what the driver wrote, with only the level changed.
    const DriverCall& write = server.calls[2];
    EXPECT_TRUE(write.blockId == kDriverSettingsBlockId);
    ASSERT_EQ(write.size, 56);
    std::vector<uint8_t> expectedWrite = server.script.readFill;
    const float level = -10.0f;
    std::memcpy(expectedWrite.data() + 32, &level, 4);
    EXPECT_EQ(write.bytes, expectedWrite);
    EXPECT_EQ(write.level, -10.0f);

    // The ramp goes to the display that was looked up, not to whatever the
    // driver put at offset 8.
    const DriverCall& ramp = server.calls[3];
    EXPECT_EQ(ramp.displayId, 0x51);
    ASSERT_EQ(ramp.size, 1536);
    ASSERT_EQ(ramp.bytes.size(), 1536u);
    EXPECT_EQ(std::memcmp(ramp.bytes.data(), &identity, 1536), 0);
    ExpectReleased();
}

TEST_F(DriverSend, RampEntriesAreCutToTheirHighByte) {
    Register();
    struct Case { int plane, index; uint16_t given, sent; };
    const Case cases[] = {
        {0, 0, 0, 0},         {0, 1, 255, 0},       {0, 2, 300, 256},
        {1, 128, 65535, 65280}, {1, 255, 65280, 65280}, {2, 200, 0x12FF, 0x1200},
        {2, 255, 65535, 65280},
    };
    ColorRamp ramp = IdentityRamp();
    for (const Case& c : cases) ramp.plane[c.plane][c.index] = c.given;
    ASSERT_EQ(SendDriverRamp(ramp, 0), 0);
    const DriverCall* sent = server.Find(M::WriteGammaRamp);
    ASSERT_NE(sent, nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(sent->RampEntry(c.plane, c.index), c.sent) << c.plane << "/" << c.index;
    }
    // Untouched entries of the identity ramp arrive as they were.
    EXPECT_EQ(sent->RampEntry(1, 127), 127 * 256);
    EXPECT_EQ(sent->level, 0.0f);
}

TEST_F(DriverSend, DisplayLookupPicksTheFirstTypeTwoOrTheLastIdentifierWritten) {
    struct Case {
        const char* name;
        std::vector<LookupAnswer> answers;
        int lookups;
        int32_t id;
    };
    const Case cases[] = {
        {"type 2 at index 3 stops the search",
         {{S_OK, true, 1, 1}, {S_OK, true, 2, 3}, {S_OK, true, 3, 0}, {S_OK, true, 44, 2},
          {S_OK, true, 5, 2}},
         4, 44},
        {"a failed call reporting type 2 does not qualify",
         {{E_FAIL, true, 9, 2}, {S_OK, true, 10, 2}}, 2, 10},
        {"never type 2: the identifier written last",
         {{S_OK, true, 3, 1}, {E_FAIL, true, 9, 2}, {S_OK, true, 12, 5}}, 8, 12},
        {"never written: identifier 0", {}, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.calls.clear();
        server.script.lookups = c.answers;
        Register();
        EXPECT_EQ(SendDriverRamp(IdentityRamp(), -25), 0);
        EXPECT_EQ(server.Count(M::LookupDisplay), c.lookups);
        for (int i = 0; i < c.lookups; ++i) EXPECT_EQ(server.calls[i].index, i);
        const DriverCall* read = server.Find(M::ReadSettingsBlock);
        const DriverCall* ramp = server.Find(M::WriteGammaRamp);
        ASSERT_NE(read, nullptr);
        ASSERT_NE(ramp, nullptr);
        EXPECT_EQ(read->displayId, c.id);
        EXPECT_EQ(ramp->displayId, c.id);
        ExpectReleased();
    }
}

TEST_F(DriverSend, RefusedSettingsReadWritesNothing) {
    struct Case { HRESULT result; int32_t status; int32_t expected; };
    const Case cases[] = {
        {S_OK, 1, -11},
        {E_FAIL, 0, -11},
        {E_FAIL, 1, -11},
        {S_FALSE, 0, 0},  // not negative: a success
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.result << " status " << c.status);
        server.calls.clear();
        server.script.readResult = c.result;
        server.script.readStatus = c.status;
        Register();
        EXPECT_EQ(SendDriverRamp(IdentityRamp(), -10), c.expected);
        const int writes = c.expected == 0 ? 1 : 0;
        EXPECT_EQ(server.Count(M::ReadSettingsBlock), 1);
        EXPECT_EQ(server.Count(M::WriteSettingsBlock), writes);
        EXPECT_EQ(server.Count(M::WriteGammaRamp), writes);
        ExpectReleased();
    }
}

TEST_F(DriverSend, RefusedWritesStillSucceed) {
    Register();
    server.script.writeResult = E_FAIL;
    server.script.writeStatus = 3;
    server.script.rampResult = E_FAIL;
    server.script.rampStatus = 5;
    EXPECT_EQ(SendDriverRamp(IdentityRamp(), -25), 0);
    EXPECT_EQ(server.Order(), (std::vector<M>{M::LookupDisplay, M::ReadSettingsBlock,
                                              M::WriteSettingsBlock, M::WriteGammaRamp}));
    ExpectReleased();
}

TEST_F(DriverSend, CreationFailingAtEachStepSendsNothing) {
    // COM initialisation: the thread is already in the multithreaded apartment.
    Register();
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(SendDriverRamp(IdentityRamp(), 0), -11);
    ExpectReleased(1);
    CoUninitialize();

    // ProgID lookup: nothing is registered under the driver's ProgID.
    ambrel_platform::ResetClassRegistry();
    ambrel_platform::RegisterClass(kFakeDriverClsid, L"Other.ProgId", server.Factory());
    EXPECT_EQ(SendDriverRamp(IdentityRamp(), 0), -11);
    ExpectReleased();

    // Creation: the server refuses to make the object.
    server.script.createResult = E_OUTOFMEMORY;
    Register();
    EXPECT_EQ(SendDriverRamp(IdentityRamp(), 0), -11);
    ExpectReleased();

    EXPECT_TRUE(server.calls.empty());
    EXPECT_EQ(server.objectsCreated, 0);
}

TEST_F(DriverSend, EnteredApartmentIsLeftAsFound) {
    Register();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(SendDriverRamp(IdentityRamp(), 0), 0);
    ExpectReleased(1);
    server.script.readStatus = 1;
    EXPECT_EQ(SendDriverRamp(IdentityRamp(), 0), -11);
    ExpectReleased(1);
    CoUninitialize();
    EXPECT_EQ(server.objectsCreated, 2);
}
