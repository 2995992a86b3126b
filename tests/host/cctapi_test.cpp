#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/host_library.h"

using namespace ambrel_test;

namespace {

int32_t Cctapi(int32_t command, DisplayColorContext* c) { return Library().Cctapi(command, c); }

// A host-owned record with the built-in colorimetry, its gains prepared.
struct Record : RecordBuffer {
    Record() {
        WriteDefaultColorimetry(context());
        CaptureStdout([this] { EXPECT_EQ(Cctapi(1, context()), 0); });
    }
    DisplayColorContext* c() { return context(); }
    std::vector<unsigned char> Snapshot() const { return {bytes, bytes + offset::recordSize}; }
};

// Offsets of bytes that differ between two snapshots.
std::vector<size_t> Changed(const std::vector<unsigned char>& a,
                            const std::vector<unsigned char>& b) {
    std::vector<size_t> at;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) at.push_back(i);
    }
    return at;
}

bool WithinRange(size_t at, size_t start, size_t bytes) { return at >= start && at < start + bytes; }

TEST(Cctapi, NullContextIsRefused) {
    std::string out = CaptureStdout([] {
        for (int32_t command : {0, 1, 2, 3, 4, 9999, 5}) EXPECT_EQ(Cctapi(command, nullptr), -1);
    });
    EXPECT_EQ(out, "");
}

TEST(Cctapi, CommandZeroStoresTheVersionOnly) {
    Record r;
    WriteInt32(r.c(), offset::statusFlags, 0x1F);
    const auto before = r.Snapshot();
    EXPECT_EQ(Cctapi(0, r.c()), 0);
    EXPECT_EQ(ReadInt32(r.c(), offset::apiVersion), 769);
    for (size_t at : Changed(before, r.Snapshot())) {
        EXPECT_TRUE(WithinRange(at, offset::apiVersion, 4)) << "byte " << at;
    }
    EXPECT_EQ(ReadInt32(r.c(), offset::statusFlags), 0x1F);
}

TEST(Cctapi, UnlistedCommandsAreRefusedAndClearStatus) {
    for (int32_t command : {5, 9998, 10000, -1, std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max()}) {
        Record r;
        WriteInt32(r.c(), offset::statusFlags, 0x1F);
        WriteInt32(r.c(), offset::apiVersion, 0);
        const auto before = r.Snapshot();
        EXPECT_EQ(Cctapi(command, r.c()), -1) << command;
        EXPECT_EQ(ReadInt32(r.c(), offset::statusFlags), 0) << command;
        for (size_t at : Changed(before, r.Snapshot())) {
            EXPECT_TRUE(WithinRange(at, offset::statusFlags, 4)) << command << " byte " << at;
        }
    }
}

TEST(Cctapi, SelfTestSumsRedYAndZ) {
    Record r;
    WriteTriple(r.c(), offset::redXYZ, 9.0, 0.25, 0.5);
    WriteInt32(r.c(), offset::statusFlags, 0x1F);
    const auto before = r.Snapshot();
    EXPECT_EQ(Cctapi(9999, r.c()), 0);
    EXPECT_EQ(ReadDouble(r.c(), offset::redXYZ), 0.75);
    EXPECT_EQ(ReadInt32(r.c(), offset::statusFlags), 0);
    for (size_t at : Changed(before, r.Snapshot())) {
        EXPECT_TRUE(WithinRange(at, offset::redXYZ, 8) || WithinRange(at, offset::statusFlags, 4))
            << "byte " << at;
    }
}

// Source index that output entry i of a plane came from (the base ramp is the identity).
int SourceIndex(DisplayColorContext* c, int plane, int i) {
    return ReadRampEntry(c, offset::outputRamp, plane, i) / 256;
}

std::vector<int> SourceIndices(DisplayColorContext* c, int plane, int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(SourceIndex(c, plane, i));
    return v;
}

// outputRamp equals baseRamp resampled with gains read from the record at gainsAt.
void ExpectResampledWith(DisplayColorContext* c, size_t gainsAt, const char* what) {
    for (int p = 0; p < 3; ++p) {
        const double g = ReadDouble(c, gainsAt + 8 * p);
        for (int i = 0; i < 256; ++i) {
            const int index = static_cast<int>(i * g + 0.5);
            ASSERT_EQ(ReadRampEntry(c, offset::outputRamp, p, i),
                      ReadRampEntry(c, offset::baseRamp, p, index))
                << what << " plane " << p << " i " << i;
        }
    }
}

TEST(Cctapi, StrengthOutsideHalfToOneAndAHalfIsRefused) {
    for (double s : {0.0, 0.4999, 1.5001, -std::numeric_limits<double>::infinity()}) {
        Record r;
        WriteDouble(r.c(), offset::strength, s);
        WriteInt32(r.c(), offset::statusFlags, 0x1F);
        for (int i = 0; i < 256; ++i) WriteRampEntry(r.c(), offset::outputRamp, 1, i, 0xBEEF);
        const auto before = r.Snapshot();
        EXPECT_EQ(Cctapi(2, r.c()), -1) << s;
        EXPECT_EQ(ReadInt32(r.c(), offset::statusFlags), 0) << s;
        for (size_t at : Changed(before, r.Snapshot())) {
            EXPECT_TRUE(WithinRange(at, offset::statusFlags, 4)) << s << " byte " << at;
        }
    }
}

TEST(Cctapi, StrengthEndsAndMiddle) {
    Record r;
    WriteDouble(r.c(), offset::strength, 0.5);
    EXPECT_EQ(Cctapi(2, r.c()), 0);
    ExpectResampledWith(r.c(), offset::warmGains, "0.5");
    WriteDouble(r.c(), offset::strength, 1.5);
    EXPECT_EQ(Cctapi(2, r.c()), 0);
    ExpectResampledWith(r.c(), offset::coolGains, "1.5");
    EXPECT_EQ(ReadInt32(r.c(), offset::statusFlags), 0);

    // At 1.0 the base ramp is copied, entry for entry, when targets are relative...
    for (int i = 0; i < 256; ++i) WriteRampEntry(r.c(), offset::baseRamp, 2, i, uint16_t(65535 - i));
    WriteDouble(r.c(), offset::strength, 1.0);
    EXPECT_EQ(Cctapi(2, r.c()), 0);
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(ReadRampEntry(r.c(), offset::outputRamp, p, i),
                      ReadRampEntry(r.c(), offset::baseRamp, p, i));
        }
    }
    // ...and resampled with the neutral gains when they are absolute.
    WriteDefaultColorimetry(r.c());
    WriteInt32(r.c(), offset::absoluteTargets, 1);
    ASSERT_EQ(Cctapi(1, r.c()), 0);
    ASSERT_NE(ReadDouble(r.c(), offset::neutralGains), 1.0);
    EXPECT_EQ(Cctapi(2, r.c()), 0);
    ExpectResampledWith(r.c(), offset::neutralGains, "1.0 absolute");
}

TEST(Cctapi, StrengthThreeQuartersBlendsHalfwayToWarm) {
    Record r;
    WriteDouble(r.c(), offset::strength, 0.75);
    EXPECT_EQ(Cctapi(2, r.c()), 0);
    EXPECT_EQ(SourceIndices(r.c(), 2, 250, 255), (std::vector<int>{234, 235, 236, 237, 237, 238}));
    EXPECT_EQ(SourceIndex(r.c(), 0, 255), 255);  // red gain stays 1
}

TEST(Cctapi, BoostedWarmRamp) {
    Record r;
    EXPECT_EQ(Cctapi(3, r.c()), 0);
    EXPECT_EQ(ReadInt32(r.c(), offset::statusFlags), 0);
    EXPECT_EQ(SourceIndices(r.c(), 0, 240, 242), (std::vector<int>{252, 253, 254}));
    EXPECT_EQ(SourceIndices(r.c(), 0, 243, 255), std::vector<int>(13, 255));
    EXPECT_EQ(SourceIndices(r.c(), 2, 250, 255), (std::vector<int>{211, 212, 213, 214, 214, 215}));
}

TEST(Cctapi, BoostedNeutralRamp) {
    Record r;
    EXPECT_EQ(Cctapi(4, r.c()), 0);
    EXPECT_EQ(ReadInt32(r.c(), offset::statusFlags), 0);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(SourceIndices(r.c(), p, 228, 231), (std::vector<int>{251, 252, 253, 254})) << p;
        EXPECT_EQ(SourceIndices(r.c(), p, 232, 255), std::vector<int>(24, 255)) << p;
    }
}

// A base ramp whose planes are told apart by their top byte: an entry read
// from outside its own plane shows up as the wrong plane number.
void WritePlaneTaggedBaseRamp(DisplayColorContext* c) {
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 256; ++i) {
            WriteRampEntry(c, offset::baseRamp, p, i, uint16_t((p + 1) << 8 | i));
        }
    }
}

TEST(Cctapi, HostWrittenGainsKeepRampCommandsInsideTheRamp) {
    // Usable gains far outside 0..1 take indices past the top: held at 255.
    for (double g : {4.0, 1e308, 1e-300}) {
        for (int command : {2, 4}) {
            for (double strength : {0.5, 0.8, 1.0, 1.5}) {
                Record r;
                WritePlaneTaggedBaseRamp(r.c());
                for (size_t at : {offset::warmGains, offset::coolGains, offset::neutralGains}) {
                    WriteTriple(r.c(), at, g, 1.0 / g, g);
                }
                WriteInt32(r.c(), offset::absoluteTargets, 1);
                WriteDouble(r.c(), offset::strength, strength);
                EXPECT_EQ(Cctapi(command, r.c()), 0);
                for (int p = 0; p < 3; ++p) {
                    for (int i = 0; i < 256; ++i) {
                        ASSERT_EQ(ReadRampEntry(r.c(), offset::outputRamp, p, i) >> 8, p + 1)
                            << "command " << command << " gain " << g << " i " << i;
                    }
                }
            }
        }
    }
}

TEST(Cctapi, UnusableGainsAreRefusedAndLeaveTheRamp) {
    // A ramp built from such gains reads index 0 everywhere: a black screen
    // reported as success. Each case names the gains a command uses.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int command;
        double strength;
        int32_t absoluteTargets;
        size_t gains;  // the triple that is spoiled
    };
    const Case cases[] = {
        {2, 0.5, 0, offset::warmGains},    {2, 0.75, 0, offset::warmGains},
        {2, 0.75, 0, offset::neutralGains}, {2, 1.25, 0, offset::coolGains},
        {2, 1.25, 1, offset::neutralGains}, {2, 1.5, 0, offset::coolGains},
        {2, 1.0, 1, offset::neutralGains},  {4, 1.0, 1, offset::neutralGains},
    };
    for (double bad : {0.0, nan, -1.0, inf}) {
        for (const Case& k : cases) {
            int32_t source = 0;
            DisplayColorContext* c = Library().Open("/nonexistent/panel.icm", &source);
            ASSERT_NE(c, nullptr);
            WritePlaneTaggedBaseRamp(c);
            for (int i = 0; i < 256; ++i) WriteRampEntry(c, offset::outputRamp, 1, i, 0x5A5A);
            WriteDouble(c, offset::strength, k.strength);
            WriteInt32(c, offset::absoluteTargets, k.absoluteTargets);
            WriteDouble(c, k.gains + 8, bad);
            const std::vector<unsigned char> before = RecordBytes(c);
            EXPECT_EQ(Cctapi(k.command, c), -1)
                << "command " << k.command << " strength " << k.strength << " gain " << bad;
            std::vector<unsigned char> after = RecordBytes(c);
            EXPECT_EQ(Changed(before, after), std::vector<size_t>{})
                << "command " << k.command << " strength " << k.strength << " gain " << bad;
            Library().Close(c);
        }
    }
}

TEST(Cctapi, GainsNeverPreparedAreRefused) {
    // A host-owned record whose colorimetry is set but command 1 never ran.
    for (int command : {2, 3, 4}) {
        RecordBuffer r;
        WriteTriple(r.context(), offset::redXYZ, 0.0, 0.0, 0.0);
        WriteDouble(r.context(), offset::strength, 0.75);
        WriteInt32(r.context(), offset::absoluteTargets, 1);
        const std::vector<unsigned char> before = RecordBytes(r.context());
        EXPECT_EQ(Cctapi(command, r.context()), -1) << command;
        EXPECT_EQ(Changed(before, RecordBytes(r.context())), std::vector<size_t>{}) << command;
    }
}

TEST(Cctapi, BoostedWarmRefusesColorimetryThatPrepareGainsRefuses) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Offsets of one component each: Y of green, Z of white, X of blue.
    const struct {
        size_t at;
        double value;
    } spoiled[] = {{offset::greenXYZ + 8, 0.0}, {offset::whiteXYZ + 16, nan},
                   {offset::blueXYZ, inf},       {offset::redXYZ + 8, -0.2}};
    for (const auto& s : spoiled) {
        Record r;
        WriteDouble(r.c(), s.at, s.value);
        const std::vector<unsigned char> before = r.Snapshot();
        std::string console = CaptureStdout([&] { EXPECT_EQ(Cctapi(3, r.c()), -1) << s.at; });
        EXPECT_EQ(console, "");
        EXPECT_EQ(Changed(before, r.Snapshot()), std::vector<size_t>{}) << s.at;
    }
}

TEST(Cctapi, EachCallStartsWithClearedWarnings) {
    // White at (0.52, 0.41): clamped estimate and target, bits 0x8 + 0x2.
    Record r;
    WriteTriple(r.c(), offset::whiteXYZ, 0.52 / 0.41, 1.0, 0.07 / 0.41);
    CaptureStdout([&] { EXPECT_EQ(Cctapi(1, r.c()), 0); });
    EXPECT_EQ(ReadInt32(r.c(), offset::statusFlags), 10);
    EXPECT_EQ(Cctapi(0, r.c()), 0);
    EXPECT_EQ(ReadInt32(r.c(), offset::statusFlags), 10);  // command 0 leaves it
    WriteDouble(r.c(), offset::strength, 1.0);
    EXPECT_EQ(Cctapi(2, r.c()), 0);
    EXPECT_EQ(ReadInt32(r.c(), offset::statusFlags), 0);
}

}  // namespace
