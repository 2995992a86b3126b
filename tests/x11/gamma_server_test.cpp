// The gamma server from the inside (the library's internal objects): what it
// answers in each slot, that a broken connection or a refused request never
// ends the process, and the resampling to a CRTC's gamma size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "support/x11/x11_fixture.h"
#include "colorimetry/ramp_resample.h"
#include "driver/driver_ramp.h"
#include "platform/gamma_servers/builtin_driver_server.h"
#include "platform/gamma_servers/driver_com_interface.h"
#include "platform/posix/class_registry.h"
#include "platform/gamma_servers/randr/randr_gamma_server.h"
#include "platform/x11/crtc_gamma.h"
#include "platform/x11/gamma_resample.h"
#include "platform/x11/session.h"
#include "platform/win32.h"
#include "support/fake_driver.h"
#include "support/reserved_slots.h"

using namespace ambrel_x11_test;

namespace {

// {1CC2BB24-5D6F-4557-8BFB-830C4F4DA701}
constexpr GUID kBlockId = {0x1CC2BB24, 0x5D6F, 0x4557,
                           {0x8B, 0xFB, 0x83, 0x0C, 0x4F, 0x4D, 0xA7, 0x01}};

struct Block {
    uint8_t bytes[56] = {};
    int32_t id() const { return Int(8); }
    float level() const {
        float v;
        std::memcpy(&v, bytes + 32, 4);
        return v;
    }
    void Set(int32_t displayId, float level) {
        std::memcpy(bytes + 8, &displayId, 4);
        std::memcpy(bytes + 32, &level, 4);
    }
    int32_t Int(size_t at) const {
        int32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    }
};

// The server through the one declaration of the interface, as the driver
// binding reaches it when no server is registered: within one COM apartment.
class ServerObject {
public:
    ServerObject() {
        CoInitialize(nullptr);
        void* object = nullptr;
        if (SUCCEEDED(ambrel_platform::CreateBuiltInDriverServer(
                ambrel_platform::IID_DriverInterface, &object))) {
            driver = static_cast<ambrel_platform::DriverInterface*>(object);
        }
    }
    ~ServerObject() {
        if (driver != nullptr) driver->Release();
        CoUninitialize();
    }
    ambrel_platform::DriverInterface* driver = nullptr;
};

class GammaServer : public XorgSuite {
protected:
    void SetUp() override {
        XorgSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ambrel_platform::ResetClassRegistry();
        x = std::make_unique<TestDisplay>(server->name());
        output = x->GammaOutput(&crtc, nullptr);
        ASSERT_NE(output, 0u);
    }
    void TearDown() override { EXPECT_EQ(ambrel_platform::LiveGammaServerCount(), 0); }

    std::unique_ptr<TestDisplay> x;
    RROutput output = 0;
    RRCrtc crtc = 0;
};

int hostErrors = 0;
int HostErrorHandler(Display*, XErrorEvent*) { return ++hostErrors, 0; }
int hostIOErrors = 0;
int HostIOErrorHandler(Display*) { return ++hostIOErrors, 0; }

}  // namespace

TEST_F(GammaServer, AnswersTheLookupAndTheSettingsForItsOwnIdentifierOnly) {
    BSTR name = SysAllocString(L"\\\\.\\Display1");
    int32_t id = -1, type = -1, status = -1;
    {
        ServerObject s;
        ASSERT_NE(s.driver, nullptr);
        // RandR order: DUMMY0 (connected, with the CRTC), then disconnected outputs.
        ASSERT_EQ(s.driver->LookupDisplay(name, 0, &id, &type), S_OK);
        EXPECT_EQ(id, int32_t(output));
        EXPECT_EQ(type, 2);
        int32_t otherId = -1, otherType = -1;
        ASSERT_EQ(s.driver->LookupDisplay(name, 1, &otherId, &otherType), S_OK);
        EXPECT_EQ(otherId, 0);
        EXPECT_EQ(otherType, 0);
        EXPECT_TRUE(FAILED(s.driver->LookupDisplay(name, 16, &otherId, &otherType)));
        EXPECT_TRUE(FAILED(s.driver->LookupDisplay(name, -1, &otherId, &otherType)));

        struct Case { int32_t displayId; const GUID* guid; int32_t size; int32_t status; };
        const GUID otherGuid = {0x1CC2BB24, 0x5D6F, 0x4557, {0, 0, 0, 0, 0, 0, 0, 0}};
        const Case cases[] = {
            {id, &kBlockId, 56, 0},     {0, &kBlockId, 56, 1},  {id + 1, &kBlockId, 56, 1},
            {id, &otherGuid, 56, 1},    {id, &kBlockId, 52, 1},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.displayId);
            Block block;
            block.Set(k.displayId, 7.0f);
            status = -1;
            s.driver->ReadSettingsBlock(k.guid, k.size, block.bytes, &status);
            EXPECT_EQ(status, k.status);
        }
        // The level written is kept for the display; nothing else changes.
        const Gamma before = x->ReadGamma(crtc);
        Block block;
        block.Set(id, -25.0f);
        ASSERT_EQ(s.driver->WriteSettingsBlock(&kBlockId, 56, block.bytes, &status), S_OK);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(x->ReadGamma(crtc), before);
        // A ramp for an identifier not handed out is refused.
        uint16_t ramp[3][256] = {};
        status = -1;
        EXPECT_TRUE(FAILED(s.driver->WriteGammaRamp(id + 1, 1536, reinterpret_cast<BYTE*>(ramp),
                                                    &status)));
        EXPECT_EQ(status, 1);
        EXPECT_EQ(x->ReadGamma(crtc), before);
    }
    // A new object (a later send) reads the kept level back.
    ServerObject later;
    ASSERT_NE(later.driver, nullptr);
    ASSERT_EQ(later.driver->LookupDisplay(name, 0, &id, &type), S_OK);
    Block block;
    block.Set(id, 0.0f);
    ASSERT_EQ(later.driver->ReadSettingsBlock(&kBlockId, 56, block.bytes, &status), S_OK);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(block.level(), -25.0f);
    EXPECT_EQ(block.id(), id);
    SysFreeString(name);
}

// IUnknown and the reserved slots, which the object answers without asking
// the display: references counted, the object gone with the last Release.
TEST_F(GammaServer, AnswersIUnknownAndTheReservedSlotsAndGoesWithItsLastReference) {
    using ambrel_platform::DriverInterface;
    const IID otherIid = {0x0BADF00D, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(ambrel_platform::CreateBuiltInDriverServer(otherIid, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(ambrel_platform::LiveGammaServerCount(), 0);

    ASSERT_EQ(ambrel_platform::CreateBuiltInDriverServer(IID_IUnknown, &object), S_OK);
    DriverInterface* driver = static_cast<DriverInterface*>(static_cast<IUnknown*>(object));
    EXPECT_EQ(ambrel_platform::LiveGammaServerCount(), 1);
    void* again = nullptr;
    ASSERT_EQ(driver->QueryInterface(ambrel_platform::IID_DriverInterface, &again), S_OK);
    EXPECT_EQ(again, object);
    EXPECT_EQ(driver->QueryInterface(IID_IUnknown, &again), S_OK);
    EXPECT_EQ(driver->QueryInterface(otherIid, &again), E_NOINTERFACE);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(driver->QueryInterface(otherIid, nullptr), E_POINTER);
    EXPECT_EQ(driver->AddRef(), 4u);

    for (const ambrel_test::DriverSlot slot : ambrel_test::kReservedDriverSlots) {
        EXPECT_EQ((driver->*slot)(), E_NOTIMPL);
    }

    for (ULONG left = 3; left > 0; --left) {
        EXPECT_EQ(driver->Release(), left);
        EXPECT_EQ(ambrel_platform::LiveGammaServerCount(), 1);
    }
    EXPECT_EQ(driver->Release(), 0u);
    EXPECT_EQ(ambrel_platform::LiveGammaServerCount(), 0);
}

// The built-in server is asked for at each send: it is there while DISPLAY
// names a display that answers. A class registered under the ProgID (the
// maker's server, here a test's) comes first while it makes its object, and
// the built-in server takes over the send when it does not.
TEST_F(GammaServer, ServesWhileTheDisplayAnswersAndGivesWayToARegisteredServer) {
    const std::string nobody = ":" + std::to_string(UnusedDisplayNumber(300));
    struct Case { const char* display; bool serves; };
    const Case cases[] = {{nullptr, false}, {"", false}, {nobody.c_str(), false},
                          {server->name().c_str(), true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.display == nullptr ? "(unset)" : k.display);
        if (k.display == nullptr) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", k.display, 1);
        }
        ServerObject s;
        EXPECT_EQ(s.driver != nullptr, k.serves);
    }
    // No class stands under the ProgID for it: the fallback is the binding's.
    CLSID clsid{};
    EXPECT_TRUE(FAILED(CLSIDFromProgID(ambrel_platform::kDriverProgId, &clsid)));

    ColorRamp identity;
    ambrel::FillIdentityRamp(identity);
    uint16_t planes[3][256];
    std::memcpy(planes, identity.plane, sizeof planes);
    const int size = int(x->Marker(crtc).plane[0].size());
    const CLSID fake = {0x0BADF00D, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
    int created = 0;
    auto refuses = [&created](REFIID, void** object) -> HRESULT {
        ++created;
        *object = nullptr;
        return E_OUTOFMEMORY;
    };
    ambrel_platform::RegisterClass(fake, ambrel_platform::kDriverProgId, refuses);
    x->WriteGamma(crtc, x->Marker(crtc));
    EXPECT_EQ(ambrel::SendDriverRamp(identity, 0), 0);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(x->ReadGamma(crtc), ExpectedGamma(planes, size));

    // A server that makes its object takes the send: the screen keeps its ramp.
    ambrel_test::FakeDriverServer maker;
    ambrel_platform::RegisterClass(fake, ambrel_platform::kDriverProgId, maker.Factory());
    x->WriteGamma(crtc, x->Marker(crtc));
    EXPECT_EQ(ambrel::SendDriverRamp(identity, 0), 0);
    EXPECT_EQ(maker.Count(ambrel_test::DriverMethod::WriteGammaRamp), 1);
    EXPECT_EQ(x->ReadGamma(crtc), x->Marker(crtc));
    ambrel_platform::ResetClassRegistry();
}

TEST_F(GammaServer, ALostConnectionFailsTheCallAndTheProcessGoesOn) {
    XSetErrorHandler(HostErrorHandler);
    XSetIOErrorHandler(HostIOErrorHandler);
    x.reset();  // the test's own connection would see the server go too
    BSTR name = SysAllocString(L"\\\\.\\Display1");
    {
        ServerObject s;
        ASSERT_NE(s.driver, nullptr);
        int32_t id = 0, type = 0, status = -1;
        ASSERT_EQ(s.driver->LookupDisplay(name, 0, &id, &type), S_OK);
        server->Stop();
        uint16_t ramp[3][256] = {};
        EXPECT_TRUE(FAILED(s.driver->WriteGammaRamp(id, 1536, reinterpret_cast<BYTE*>(ramp),
                                                    &status)));
        EXPECT_EQ(status, 1);
    }
    SysFreeString(name);
    EXPECT_EQ(XSetErrorHandler(nullptr), &HostErrorHandler);
    EXPECT_EQ(XSetIOErrorHandler(nullptr), &HostIOErrorHandler);
    EXPECT_EQ(hostIOErrors, 0);
    // The rest of the suite gets a server again.
    std::string why;
    delete server;
    server = new XorgServer();
    ASSERT_TRUE(server->Start(&why)) << why;
}

// A request the server refuses fails its call only; the host's own X
// errors meanwhile go to the host's handler, which the library never replaces.
TEST_F(GammaServer, ARefusedRequestFailsItsCallAndTheHostsErrorsStayTheHosts) {
    XSetErrorHandler(HostErrorHandler);
    hostErrors = 0;
    ambrel_platform::XSession session;
    std::string why;
    ASSERT_TRUE(session.Open(&why)) << why;
    // XRRAllocGamma leaves the entries as malloc gives them: zeroed here.
    XRRCrtcGamma* hostsMistake = XRRAllocGamma(3);
    for (unsigned short* plane : {hostsMistake->red, hostsMistake->green, hostsMistake->blue}) {
        std::fill(plane, plane + 3, 0);
    }
    XRRSetCrtcGamma(x->display(), crtc, hostsMistake);
    XRRFreeGamma(hostsMistake);
    const uint32_t unknownCrtc = 0x7FFFFFF;
    ambrel_platform::CrtcGammaPlanes planes;
    EXPECT_FALSE(ambrel_platform::ReadCrtcGamma(session, unknownCrtc, &planes));
    const uint16_t ramp[3][256] = {};
    EXPECT_FALSE(ambrel_platform::WriteCrtcGamma(session, unknownCrtc, ramp));
    XSync(x->display(), False);
    EXPECT_EQ(hostErrors, 1);
    EXPECT_EQ(XSetErrorHandler(nullptr), &HostErrorHandler);
    EXPECT_FALSE(session.lost());
    EXPECT_TRUE(ambrel_platform::ReadCrtcGamma(session, uint32_t(crtc), &planes));
}

TEST(CrtcGammaResample, FitsThePlaneToEachGammaSizeByLinearInterpolation) {
    uint16_t plane[256];
    for (int i = 0; i < 256; ++i) {
        plane[i] = uint16_t(std::lround(65535.0 * std::pow(i / 255.0, 1.8)));  // a panel-like curve
    }
    for (int size : {256, 1024, 2048, 4096, 257, 100, 2, 1}) {
        SCOPED_TRACE(size);
        uint16_t all[3][256];
        for (int c = 0; c < 3; ++c) std::memcpy(all[c], plane, sizeof plane);
        const Gamma want = ExpectedGamma(all, size);
        std::vector<uint16_t> got(size_t(size), 0xDEAD);
        ambrel_platform::ResampleGammaPlane(plane, got.data(), size);
        EXPECT_EQ(got, want.plane[0]);
        EXPECT_EQ(got.front(), plane[0]);
        if (size > 1) {
            EXPECT_EQ(got.back(), plane[255]);
        }
    }
}
