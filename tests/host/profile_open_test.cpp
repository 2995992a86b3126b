// Ambrel_Open on written profile files, through the built shared library.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "support/host_library.h"
#include "support/icc_writer.h"
#include "support/open_files.h"

using namespace ambrel_test;

namespace {

class ProfileOpen : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const ambrel_test::IccBytes& bytes) {
        const std::string path = dir.At(name);
        WriteFile(path, bytes);
        return path;
    }
    // The record a host gets when no profile is found at all.
    std::vector<unsigned char> DefaultRecord() {
        int32_t source = 0;
        DisplayColorContext* c = lib.Open(dir.At("absent.icm").c_str(), &source);
        EXPECT_EQ(source, 2);
        std::vector<unsigned char> bytes = RecordBytes(c);
        lib.Close(c);
        return bytes;
    }
    void TearDown() override { lib.Close(nullptr); }

    const HostLibrary& lib = Library();
    TempFolder dir;
};

}  // namespace

TEST_F(ProfileOpen, AcceptedProfileCharacterisesTheContext) {
    MakerProfileOptions o;
    const std::string path = Write("panel.icm", MakerProfileBytes(o));
    int32_t source = 99;
    DisplayColorContext* c = lib.Open(path.c_str(), &source);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(source, 1);
    EXPECT_EQ(lib.GetErrorType(), 0);
    EXPECT_EQ(ReadRampEntry(c, offset::baseRamp, 0, 1), VcgtPattern(0, 1));
    EXPECT_EQ(ReadRampEntry(c, offset::baseRamp, 2, 254), VcgtPattern(2, 254));
    EXPECT_EQ(ReadDouble(c, offset::whiteXYZ), static_cast<float>(S15(0.9505)) / 65536.0f);
    EXPECT_NE(ReadDouble(c, offset::redXYZ), 0.412456);
    // The gains were prepared from the profile's characterisation.
    EXPECT_GT(ReadDouble(c, offset::neutralGains), 0.0);
    lib.Close(c);
}

TEST_F(ProfileOpen, FailedLoadsGiveExactlyTheDefaultsAndTheirCode) {
    const std::vector<unsigned char> defaults = DefaultRecord();

    MakerProfileOptions formula;
    formula.vcgt.gammaType = 1;
    IccProfileLayout foreign = MakerProfileLayout();
    foreign.creator = Sig("lcms");
    MakerProfileOptions noWhite;
    noWhite.omit = {"wtpt"};  // 'vcgt' is copied before the white is missed

    const struct {
        const char* name;
        ambrel_test::IccBytes bytes;
        int32_t code;
    } cases[] = {
        {"not a profile", ambrel_test::IccBytes(200, 0x20), -2},
        {"non-compliant", MakerProfileBytes(formula), -2},
        {"foreign", WriteIcc(foreign), -3},
        {"no white", MakerProfileBytes(noWhite), -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("failing.icm", c.bytes);
        int32_t source = 99;
        DisplayColorContext* context = lib.Open(path.c_str(), &source);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(source, 2);
        EXPECT_EQ(lib.GetErrorType(), c.code);
        EXPECT_EQ(RecordBytes(context), defaults);
        EXPECT_EQ(OpenDescriptorsOn(path), 0);
        lib.Close(context);
    }
}

TEST_F(ProfileOpen, ErrorTypeKeepsTheLastLoadAcrossAMissingPath) {
    IccProfileLayout foreign = MakerProfileLayout();
    foreign.manufacturer = Sig("ABCD");
    const std::string path = Write("foreign.icm", WriteIcc(foreign));
    int32_t source = 0;
    lib.Close(lib.Open(path.c_str(), &source));
    ASSERT_EQ(lib.GetErrorType(), -3);

    lib.Open(dir.At("missing.icm").c_str(), &source);
    EXPECT_EQ(source, 2);
    EXPECT_EQ(lib.GetErrorType(), -3);
    lib.Open(dir.path().c_str(), &source);  // a folder with nothing to find
    EXPECT_EQ(source, 2);
    EXPECT_EQ(lib.GetErrorType(), -3);

    const std::string good = Write("panel.icm", MakerProfileBytes());
    lib.Open(good.c_str(), &source);
    EXPECT_EQ(lib.GetErrorType(), 0);
    lib.Open(dir.At("missing.icm").c_str(), &source);
    EXPECT_EQ(lib.GetErrorType(), 0);
}

TEST_F(ProfileOpen, ProfileFileIsHeldUntilCloseOrTheNextOpen) {
    const std::string path = Write("panel.icm", MakerProfileBytes());
    int32_t source = 0;
    DisplayColorContext* c = lib.Open(path.c_str(), &source);
    ASSERT_EQ(source, 1);
    EXPECT_EQ(OpenDescriptorsOn(path), 1);
    lib.Close(c);
    EXPECT_EQ(OpenDescriptorsOn(path), 0);

    lib.Open(path.c_str(), &source);
    EXPECT_EQ(OpenDescriptorsOn(path), 1);
    c = lib.Open(path.c_str(), &source);  // the old handle goes, a new one is taken
    EXPECT_EQ(OpenDescriptorsOn(path), 1);
    lib.Open(dir.At("missing.icm").c_str(), &source);
    EXPECT_EQ(OpenDescriptorsOn(path), 0);

    lib.Open(path.c_str(), &source);
    lib.Open(nullptr, &source);
    EXPECT_EQ(source, -1);
    EXPECT_EQ(OpenDescriptorsOn(path), 0);
}

TEST_F(ProfileOpen, PathLongerThan255CharactersCountsAsMissing) {
    // An existing profile whose full path needs 256 characters or more.
    std::string folder = dir.path();
    while (folder.size() < 300) {
        folder += "/" + std::string(40, 'd');
        std::filesystem::create_directory(folder);
    }
    const std::string path = folder + "/panel.icm";
    WriteFile(path, MakerProfileBytes());

    IccProfileLayout foreign = MakerProfileLayout();
    foreign.creator = Sig("ABCD");
    int32_t source = 0;
    lib.Open(Write("foreign.icm", WriteIcc(foreign)).c_str(), &source);
    ASSERT_EQ(lib.GetErrorType(), -3);

    DisplayColorContext* c = lib.Open(path.c_str(), &source);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(source, 2);
    EXPECT_EQ(lib.GetErrorType(), -3);
    EXPECT_EQ(OpenDescriptorsOn(path), 0);
}
