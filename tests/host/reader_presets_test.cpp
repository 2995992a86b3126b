// The reading presets as a host sees them: through the loaded library, with the
// fake driver server under the driver's ProgID (test-hook library) or with no
// driver at all (the library as shipped).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/fake_driver.h"
#include "support/host_library.h"

using namespace ambrel_test;

namespace {

using M = DriverMethod;

struct Gains { double r, g, b; };
struct Ramp { uint16_t plane[3][256]; };

constexpr double kMildTarget[2] = {0.316103222, 0.343348174};
constexpr double kStrongTarget[2] = {0.332753389, 0.357607679};

// The built-in colorimetry (sRGB primaries, D65 white) as X, Y, Z.
constexpr double kRed[3] = {0.412456, 0.212673, 0.019334};
constexpr double kGreen[3] = {0.357576, 0.715152, 0.119192};
constexpr double kBlue[3] = {0.180437, 0.072175, 0.950304};

// Gains that put the panel white on (tx, ty) at the brightest white the
// primaries allow, gamma-encoded; worked out here from first principles.
Gains ReaderGains(const double target[2]) {
    const double* p[3] = {kRed, kGreen, kBlue};
    double x[3], y[3], lum[3];
    for (int c = 0; c < 3; ++c) {
        const double sum = p[c][0] + p[c][1] + p[c][2];
        x[c] = p[c][0] / sum;
        y[c] = p[c][1] / sum;
        lum[c] = p[c][1];
    }
    double dx[3], dy[3];
    for (int c = 0; c < 3; ++c) {
        dx[c] = (target[0] - x[c]) / y[c];
        dy[c] = (target[1] - y[c]) / y[c];
    }
    const double w[3] = {dy[2] * dx[1] - dx[2] * dy[1], dx[2] * dy[0] - dy[2] * dx[0],
                         dy[1] * dx[0] - dx[1] * dy[0]};
    const double s = w[0] + w[1] + w[2];
    double k[3], full[3];
    for (int c = 0; c < 3; ++c) {
        k[c] = w[c] / s;
        full[c] = lum[c] / k[c];
    }
    const double m = std::fmin(full[0], std::fmin(full[1], full[2]));
    double g[3];
    for (int c = 0; c < 3; ++c) g[c] = std::pow(k[c] * m / lum[c], 1.0 / 2.2);
    for (int c = 0; c < 3; ++c) {
        if (full[c] == m) {
            g[c] = 1.0;
            break;
        }
    }
    return {g[0], g[1], g[2]};
}

Ramp Resampled(const Ramp& source, const Gains& gains) {
    const double g[3] = {gains.r, gains.g, gains.b};
    Ramp out;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) out.plane[c][i] = source.plane[c][int(i * g[c] + 0.5)];
    }
    return out;
}

Ramp Identity() {
    Ramp r;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) r.plane[c][i] = uint16_t(i * 256);
    }
    return r;
}

Ramp ReadRamp(const DisplayColorContext* c, size_t at) {
    Ramp r;
    std::memcpy(&r, Bytes(c) + at, sizeof r);
    return r;
}

Gains ReadGains(const DisplayColorContext* c, size_t at) {
    return {ReadDouble(c, at), ReadDouble(c, at + 8), ReadDouble(c, at + 16)};
}

void ExpectGainsNear(const Gains& got, const Gains& want) {
    EXPECT_NEAR(got.r, want.r, 1e-12);
    EXPECT_NEAR(got.g, want.g, 1e-12);
    EXPECT_NEAR(got.b, want.b, 1e-12);
}

bool SameRamp(const Ramp& a, const Ramp& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SentRampIs(const DriverCall* call, const Ramp& want) {
    return call != nullptr && call->bytes.size() == sizeof want &&
           std::memcmp(call->bytes.data(), &want, sizeof want) == 0;
}

// A host-owned record with the built-in characterisation and every gain
// triple filled with a marker value, so untouched bytes can be told apart.
void FillRecord(RecordBuffer& record) {
    std::memset(record.bytes, 0, sizeof record.bytes);
    WriteDefaultColorimetry(record.context());
    for (size_t at = offset::warmGains; at < offset::recordSize; at += 8) {
        WriteDouble(record.context(), at, 0.123);
    }
    WriteTriple(record.context(), offset::neutralGains, 1.0, 1.0, 1.0);
    WriteInt32(record.context(), offset::statusFlags, 0x40);
    std::memset(record.bytes + offset::outputRamp, 0xEE, sizeof(Ramp));
}

class ReaderPresets : public ::testing::Test {
protected:
    void SetUp() override {
        const HostLibrary& lib = TestHooksLibrary();
        registerClass = reinterpret_cast<RegisterFn>(lib.Symbol("AmbrelTest_RegisterClass"));
        resetRegistry = reinterpret_cast<void (*)()>(lib.Symbol("AmbrelTest_ResetClassRegistry"));
        comInitDepth = reinterpret_cast<int (*)()>(lib.Symbol("AmbrelTest_ComInitDepth"));
        liveBstrs = reinterpret_cast<long (*)()>(lib.Symbol("AmbrelTest_LiveBstrCount"));
        ASSERT_TRUE(registerClass && resetRegistry && comInitDepth && liveBstrs);
        resetRegistry();
        ambrel_platform::ClassFactory factory = server.Factory();
        registerClass(&kFakeDriverClsid, L"IgfxExt.CUIExternal", &factory);
        bstrsBefore = liveBstrs();
    }
    void TearDown() override {
        resetRegistry();
        lib().Close(nullptr);
    }
    const HostLibrary& lib() const { return TestHooksLibrary(); }

    // After any call: the driver object released, COM left, the name freed.
    void ExpectBalanced() {
        EXPECT_EQ(server.liveObjects, 0);
        EXPECT_EQ(comInitDepth(), 0);
        EXPECT_EQ(liveBstrs(), bstrsBefore);
    }
    const DriverCall* Sent() const { return server.Find(M::WriteGammaRamp); }
    const DriverCall* WrittenBlock() const { return server.Find(M::WriteSettingsBlock); }

    using RegisterFn = void (*)(const CLSID*, const wchar_t*, ambrel_platform::ClassFactory*);
    RegisterFn registerClass = nullptr;
    void (*resetRegistry)() = nullptr;
    int (*comInitDepth)() = nullptr;
    long (*liveBstrs)() = nullptr;
    long bstrsBefore = 0;
    FakeDriverServer server;
};

}  // namespace

TEST_F(ReaderPresets, NeutralOnDefaultsSendsTheIdentityRampAtLevelZero) {
    DisplayColorContext* c = lib().Open("/nonexistent/profile.icm", nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(lib().Setting(c, 0), 0);
    EXPECT_EQ(server.Order(), (std::vector<M>{M::LookupDisplay, M::ReadSettingsBlock,
                                              M::WriteSettingsBlock, M::WriteGammaRamp}));
    EXPECT_TRUE(SentRampIs(Sent(), Identity()));
    ASSERT_NE(WrittenBlock(), nullptr);
    EXPECT_EQ(WrittenBlock()->level, 0.0f);
    EXPECT_TRUE(SameRamp(ReadRamp(c, offset::outputRamp), Identity()));
    ExpectBalanced();
}

TEST_F(ReaderPresets, ReadingPresetsSolveTheirTargetsOnTheDefaults) {
    struct Case { int32_t mode; const double* target; size_t gainsAt; float level; };
    const Case cases[] = {
        {1, kMildTarget, offset::mildReaderGains, -10.0f},
        {2, kStrongTarget, offset::strongReaderGains, -25.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        server.calls.clear();
        DisplayColorContext* c = lib().Open("/nonexistent/profile.icm", nullptr);
        ASSERT_NE(c, nullptr);
        const Gains want = ReaderGains(k.target);
        const Ramp wantRamp = Resampled(Identity(), want);

        EXPECT_EQ(lib().Setting(c, k.mode), 0);
        ExpectGainsNear(ReadGains(c, k.gainsAt), want);
        EXPECT_TRUE(SameRamp(ReadRamp(c, offset::outputRamp), wantRamp));
        EXPECT_TRUE(SentRampIs(Sent(), wantRamp));
        ASSERT_NE(WrittenBlock(), nullptr);
        EXPECT_EQ(WrittenBlock()->level, k.level);
        ExpectBalanced();
    }
    // Both targets are warmer than D65, so blue gives way most and red least.
    const Gains strong = ReaderGains(kStrongTarget);
    EXPECT_EQ(strong.r, 1.0);
    EXPECT_LT(strong.b, strong.g);
}

TEST_F(ReaderPresets, EveryModeOtherThanZeroAndOneIsTheStrongPreset) {
    RecordBuffer reference;
    FillRecord(reference);
    ASSERT_EQ(lib().Setting(reference.context(), 2), 0);
    const std::vector<uint8_t> referenceRamp = Sent()->bytes;

    for (int32_t mode : {7, -1, 1000000, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(mode);
        server.calls.clear();
        RecordBuffer record;
        FillRecord(record);
        EXPECT_EQ(lib().Setting(record.context(), mode), 0);
        EXPECT_EQ(std::memcmp(record.bytes, reference.bytes, sizeof record.bytes), 0);
        ASSERT_NE(Sent(), nullptr);
        EXPECT_EQ(Sent()->bytes, referenceRamp);
        EXPECT_EQ(WrittenBlock()->level, -25.0f);
    }
    ExpectBalanced();
}

// Each preset writes outputRamp and its own gains, and no other byte.
TEST_F(ReaderPresets, EachPresetChangesOnlyItsOwnPartOfTheRecord) {
    struct Case { int32_t mode; size_t gainsAt; };
    const Case cases[] = {{0, 0}, {1, offset::mildReaderGains}, {2, offset::strongReaderGains}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        RecordBuffer before, record;
        FillRecord(before);
        FillRecord(record);
        ASSERT_EQ(lib().Setting(record.context(), k.mode), 0);
        for (size_t at = 0; at < offset::recordSize; ++at) {
            const bool ramp = at >= offset::outputRamp && at < offset::outputRamp + sizeof(Ramp);
            const bool gains = k.gainsAt != 0 && at >= k.gainsAt && at < k.gainsAt + 24;
            if (ramp || gains) continue;
            ASSERT_EQ(record.bytes[at], before.bytes[at]) << "byte " << at;
        }
        EXPECT_NE(std::memcmp(record.bytes + offset::outputRamp, before.bytes + offset::outputRamp,
                              sizeof(Ramp)),
                  0);
    }
    ExpectBalanced();
}

TEST_F(ReaderPresets, NeutralResamplesTheBaseRampAndTheDriverGetsHighBytes) {
    RecordBuffer record;
    FillRecord(record);
    Ramp base;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) base.plane[c][i] = uint16_t(i * 256 + 0x80 + c);
    }
    std::memcpy(record.bytes + offset::baseRamp, &base, sizeof base);
    const Gains neutral = {0.5, 1.0, 0.75};  // as a host might have written them
    WriteTriple(record.context(), offset::neutralGains, neutral.r, neutral.g, neutral.b);

    ASSERT_EQ(lib().Setting(record.context(), 0), 0);
    const Ramp want = Resampled(base, neutral);
    EXPECT_TRUE(SameRamp(ReadRamp(record.context(), offset::outputRamp), want));
    Ramp masked = want;
    for (auto& plane : masked.plane) {
        for (uint16_t& v : plane) v = uint16_t(v & 0xFF00);
    }
    EXPECT_TRUE(SentRampIs(Sent(), masked));
}

TEST_F(ReaderPresets, ResetAllSendsIdentityAndLeavesTheContextAlone) {
    // No context open.
    EXPECT_EQ(lib().ResetAll(), 0);
    EXPECT_TRUE(SentRampIs(Sent(), Identity()));
    ASSERT_NE(WrittenBlock(), nullptr);
    EXPECT_EQ(WrittenBlock()->level, 0.0f);
    ExpectBalanced();

    DisplayColorContext* c = lib().Open("/nonexistent/profile.icm", nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(lib().Setting(c, 1), 0);
    const Ramp mild = ReadRamp(c, offset::outputRamp);
    server.calls.clear();
    EXPECT_EQ(lib().ResetAll(), 0);
    EXPECT_TRUE(SentRampIs(Sent(), Identity()));
    EXPECT_TRUE(SameRamp(ReadRamp(c, offset::outputRamp), mild));
    ExpectBalanced();
}

TEST_F(ReaderPresets, RefusedSettingsReadGivesMinusElevenWithTheRecordUpdated) {
    server.script.readStatus = 1;
    DisplayColorContext* c = lib().Open("/nonexistent/profile.icm", nullptr);
    ASSERT_NE(c, nullptr);
    std::memset(Bytes(c) + offset::outputRamp, 0xEE, sizeof(Ramp));

    EXPECT_EQ(lib().Setting(c, 1), -11);
    const Gains want = ReaderGains(kMildTarget);
    ExpectGainsNear(ReadGains(c, offset::mildReaderGains), want);
    EXPECT_TRUE(SameRamp(ReadRamp(c, offset::outputRamp), Resampled(Identity(), want)));
    EXPECT_EQ(server.Order(), (std::vector<M>{M::LookupDisplay, M::ReadSettingsBlock}));
    EXPECT_EQ(lib().ResetAll(), -11);
    ExpectBalanced();
}

TEST_F(ReaderPresets, NullContextIsRefusedAndNothingIsSent) {
    for (int32_t mode : {0, 1, 2}) EXPECT_EQ(lib().Setting(nullptr, mode), -1) << mode;
    EXPECT_TRUE(server.calls.empty());
    EXPECT_EQ(server.objectsCreated, 0);
    ExpectBalanced();
}

// The library as shipped has no driver server to talk to without an X display.
TEST(ReaderPresetsWithoutDriver, EveryPresetGivesMinusElevenWithTheRecordUpdated) {
    unsetenv("DISPLAY");
    const HostLibrary& lib = Library();
    DisplayColorContext* c = lib.Open("/nonexistent/profile.icm", nullptr);
    ASSERT_NE(c, nullptr);
    struct Case { int32_t mode; const double* target; size_t gainsAt; };
    const Case cases[] = {{0, nullptr, 0},
                          {1, kMildTarget, offset::mildReaderGains},
                          {2, kStrongTarget, offset::strongReaderGains},
                          {-7, kStrongTarget, offset::strongReaderGains}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        std::memset(Bytes(c) + offset::outputRamp, 0xEE, sizeof(Ramp));
        if (k.gainsAt != 0) WriteTriple(c, k.gainsAt, 0.5, 0.5, 0.5);
        EXPECT_EQ(lib.Setting(c, k.mode), -11);
        const Gains want = k.target != nullptr ? ReaderGains(k.target) : Gains{1.0, 1.0, 1.0};
        if (k.gainsAt != 0) ExpectGainsNear(ReadGains(c, k.gainsAt), want);
        EXPECT_TRUE(SameRamp(ReadRamp(c, offset::outputRamp), Resampled(Identity(), want)));
    }
    EXPECT_EQ(lib.ResetAll(), -11);
    EXPECT_EQ(lib.Setting(nullptr, 1), -1);
    EXPECT_EQ(lib.Close(c), 0);
}
