#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "support/host_library.h"
#include "support/icc_writer.h"
#include "support/temp_folder.h"

using namespace ambrel_test;

namespace {

// Every field that nothing in the library writes while opening.
struct ZeroField {
    const char* name;
    size_t at, bytes;
};
const ZeroField kZeroAfterOpen[] = {
    {"apiVersion", offset::apiVersion, 4},
    {"statusFlags", offset::statusFlags, 4},
    {"strength", offset::strength, 8},
    {"reserved0", offset::reserved0, 96},
    {"absoluteTargets", offset::absoluteTargets, 4},
    {"outputRamp", offset::outputRamp, 1536},
    {"reserved1", offset::reserved1, 4},
    {"strongReaderGains", offset::strongReaderGains, 24},
    {"mildReaderGains", offset::mildReaderGains, 24},
};

void ExpectZeroFields(const DisplayColorContext* c, const char* how) {
    for (const ZeroField& f : kZeroAfterOpen) {
        for (size_t i = 0; i < f.bytes; ++i) {
            ASSERT_EQ(Bytes(c)[f.at + i], 0) << how << ": " << f.name << " byte " << i;
        }
    }
}

void ExpectDefaultCharacterisation(const DisplayColorContext* c) {
    struct Value {
        size_t at;
        double v;
    };
    const Value values[] = {
        {offset::redXYZ, 0.412456},     {offset::redXYZ + 8, 0.212673},
        {offset::redXYZ + 16, 0.019334}, {offset::greenXYZ, 0.357576},
        {offset::greenXYZ + 8, 0.715152}, {offset::greenXYZ + 16, 0.119192},
        {offset::blueXYZ, 0.180437},    {offset::blueXYZ + 8, 0.072175},
        {offset::blueXYZ + 16, 0.950304}, {offset::whiteXYZ, 0.950469},
        {offset::whiteXYZ + 8, 1.0},    {offset::whiteXYZ + 16, 1.08883},
    };
    for (const Value& v : values) EXPECT_EQ(ReadDouble(c, v.at), v.v) << "offset " << v.at;
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(ReadRampEntry(c, offset::baseRamp, p, i), i * 256) << p << "," << i;
        }
    }
    EXPECT_EQ(ReadRampEntry(c, offset::baseRamp, 0, 255), 0xFF00);
}

TEST(HostRecord, OpenWithoutProfileGivesDefaults) {
    const HostLibrary& lib = Library();
    int32_t source = 99;
    DisplayColorContext* c = lib.Open("/nonexistent/profile.icm", &source);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(source, 2);
    ExpectDefaultCharacterisation(c);
    ExpectZeroFields(c, "missing file");
    // Opening ends with PrepareGains.
    EXPECT_EQ(ReadDouble(c, offset::warmGains), 1.0);
    EXPECT_NEAR(ReadDouble(c, offset::warmGains + 8), 0.971348, 5e-7);
    EXPECT_EQ(ReadDouble(c, offset::neutralGains + 16), 1.0);
    EXPECT_EQ(lib.Close(c), 0);
}

TEST(HostRecord, FolderWithoutProfileGivesDefaults) {
    char dir[] = "/tmp/ambrel_record_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const HostLibrary& lib = Library();
    int32_t source = 99;
    DisplayColorContext* c = lib.Open(dir, &source);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(source, 2);
    ExpectDefaultCharacterisation(c);
    ExpectZeroFields(c, "empty folder");
    lib.Close(c);
    rmdir(dir);
}

TEST(HostRecord, FieldsAreZeroWhateverTheSource) {
    TempFolder folder;
    const std::string accepted = folder.At("panel.icm");
    WriteFile(accepted, MakerProfileBytes());
    IccProfileLayout foreign = MakerProfileLayout();
    foreign.manufacturer = Sig("ELSE");
    const std::string refused = folder.At("other.icm");
    WriteFile(refused, WriteIcc(foreign));

    struct Case {
        const char* name;
        std::string path;
        int32_t source;
    };
    const Case cases[] = {{"accepted profile", accepted, 1}, {"foreign profile", refused, 2}};
    const HostLibrary& lib = Library();
    for (const Case& k : cases) {
        int32_t source = 99;
        DisplayColorContext* c = lib.Open(k.path.c_str(), &source);
        ASSERT_NE(c, nullptr) << k.name;
        EXPECT_EQ(source, k.source) << k.name;
        ExpectZeroFields(c, k.name);
        lib.Close(c);
    }
}

TEST(HostRecord, ReopeningStartsFromAZeroedRecord) {
    // The next open releases the previous context; the heap may hand the same
    // bytes back, so whatever the host wrote there must not survive.
    const HostLibrary& lib = Library();
    DisplayColorContext* first = lib.Open("/nonexistent", nullptr);
    ASSERT_NE(first, nullptr);
    for (const ZeroField& f : kZeroAfterOpen) std::memset(Bytes(first) + f.at, 0xA5, f.bytes);
    DisplayColorContext* second = lib.Open("/nonexistent", nullptr);
    ASSERT_NE(second, nullptr);
    ExpectZeroFields(second, "reopened");
    lib.Close(second);
}

TEST(HostRecord, NullPathGivesNoContext) {
    int32_t source = 99;
    EXPECT_EQ(Library().Open(nullptr, &source), nullptr);
    EXPECT_EQ(source, -1);
}

}  // namespace
