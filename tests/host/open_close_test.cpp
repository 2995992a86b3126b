// Ambrel_Open, Ambrel_Close and Ambrel_GetErrorType as a host uses them: the
// shared library loaded with dlopen, the record read by byte offset, a fake
// machine (DMI, DRM tree) under the test-hook copy for the folder case.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/class_registry.h"
#include "support/address_sanitizer.h"
#include "support/host_library.h"
#include "support/icc_writer.h"
#include "support/open_files.h"
#include "support/sysfs_tree.h"
#include "support/temp_folder.h"

using namespace ambrel_test;

namespace {

// The worked example's machine and the base name the library composes for it.
const char* const kBaseName = "K3P7Z_1A2B_8D2D4C21";
const CLSID kWbemLocator = {0x4590F811, 0x1D3A, 0x11D0,
                            {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};

long ResidentPages() {
    long size = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return -1;
    if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2) resident = -1;
    std::fclose(statm);
    return resident;
}

// The record holds exactly the built-in characterisation.
void ExpectDefaults(const DisplayColorContext* c) {
    RecordBuffer expected;
    WriteDefaultColorimetry(expected.context());
    EXPECT_EQ(std::memcmp(Bytes(c) + offset::redXYZ, expected.bytes + offset::redXYZ,
                          offset::reserved0 - offset::redXYZ),
              0);
    EXPECT_EQ(std::memcmp(Bytes(c) + offset::baseRamp, expected.bytes + offset::baseRamp,
                          3 * offset::planeBytes),
              0);
    EXPECT_EQ(ReadRampEntry(c, offset::baseRamp, 2, 255), 65280);
}

// A second, private copy of the library: its state is that of a fresh load.
struct FreshLibrary {
    TempFolder folder;
    void* handle = nullptr;
    FreshLibrary() {
        const std::string copy = folder.At("libambrel_fresh.so");
        std::ifstream in(AmbrelLibraryPath(), std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
        out.close();
        handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~FreshLibrary() {
        if (handle != nullptr) dlclose(handle);
    }
    static std::string AmbrelLibraryPath() {
        Dl_info info{};
        dladdr(reinterpret_cast<void*>(Library().Open), &info);
        return info.dli_fname != nullptr ? info.dli_fname : "";
    }
};

// ------------------------------------------------------------ plain library

class OpenClose : public ::testing::Test {
protected:
    void TearDown() override { lib().Close(nullptr); }
    const HostLibrary& lib() const { return Library(); }
    TempFolder dir;
};

TEST_F(OpenClose, ErrorTypeIsZeroBeforeAnyOpen) {
    FreshLibrary fresh;
    ASSERT_NE(fresh.handle, nullptr) << dlerror();
    auto getErrorType = reinterpret_cast<int32_t (*)()>(dlsym(fresh.handle, "Ambrel_GetErrorType"));
    ASSERT_NE(getErrorType, nullptr);
    EXPECT_EQ(getErrorType(), 0);
}

TEST_F(OpenClose, NullPathReleasesTheOpenContextAndGivesNone) {
    int32_t source = 99;
    DisplayColorContext* first = lib().Open("/nonexistent/profile.icm", &source);
    ASSERT_NE(first, nullptr);
    source = 99;
    EXPECT_EQ(lib().Open(nullptr, &source), nullptr);
    EXPECT_EQ(source, -1);
    EXPECT_EQ(lib().Close(nullptr), 0);
    EXPECT_EQ(lib().Close(first), 0);  // already released: frees nothing
}

TEST_F(OpenClose, ANullSourcePointerIsNotWrittenThrough) {
    DisplayColorContext* c = lib().Open("/nonexistent/profile.icm", nullptr);
    ASSERT_NE(c, nullptr);
    ExpectDefaults(c);
    EXPECT_EQ(lib().Open(nullptr, nullptr), nullptr);
}

TEST_F(OpenClose, CloseThenOpenAndOpenTwiceThenCloseTheFirst) {
    int32_t source = 99;
    DisplayColorContext* a = lib().Open("/nonexistent/a.icm", &source);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(lib().Close(a), 0);
    DisplayColorContext* b = lib().Open("/nonexistent/b.icm", &source);
    ASSERT_NE(b, nullptr);
    DisplayColorContext* c = lib().Open("/nonexistent/c.icm", &source);
    ASSERT_NE(c, nullptr);
    // Were c to reuse b's address, closing b would release c.
    EXPECT_NE(c, b);
    EXPECT_EQ(lib().Close(b), 0);  // b was released by the second open; c lives on
    EXPECT_EQ(lib().Cctapi(0, c), 0);
    EXPECT_EQ(ReadInt32(c, offset::apiVersion), 769);
    ExpectDefaults(c);
    EXPECT_EQ(lib().Close(c), 0);
}

TEST_F(OpenClose, PathsThatNameNothingUsableGiveTheDefaults) {
    dir.MakeFolder("sub");
    const std::string longFile = dir.path() + "/" + std::string(300, 'p') + ".icm";
    const std::string longFolder = dir.path() + "/" + std::string(250, 'f');
    const std::string cases[] = {
        dir.At("missing.icm"),
        dir.path() + "\\missing.icm",
        dir.At("sub") + "\\",  // a folder given with a trailing separator is still a folder
        longFile,
        longFolder,
        "",
    };
    for (const std::string& path : cases) {
        int32_t source = 99;
        const int32_t errorBefore = lib().GetErrorType();
        DisplayColorContext* c = nullptr;
        // Folders are searched on this machine, whatever it has.
        CaptureStdout([&] { c = lib().Open(path.c_str(), &source); });
        ASSERT_NE(c, nullptr) << path;
        EXPECT_EQ(source, 2) << path;
        EXPECT_EQ(lib().GetErrorType(), errorBefore) << path;
        ExpectDefaults(c);
        EXPECT_GT(ReadDouble(c, offset::warmGains), 0.0) << "gains prepared";
    }
}

TEST_F(OpenClose, ClosingTheFirstOfTwoOpensClosesTheHeldFileOnly) {
    const std::string profile = dir.At("panel.icm");
    dir.Write("panel.icm", MakerProfileBytes());
    int32_t source = 99;
    DisplayColorContext* first = lib().Open(profile.c_str(), &source);
    DisplayColorContext* second = lib().Open(profile.c_str(), &source);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(source, 1);
    EXPECT_NE(first, second);
    const double redX = ReadDouble(second, offset::redXYZ);
    EXPECT_GT(OpenDescriptorsOn(profile), 0);
    EXPECT_EQ(lib().Close(first), 0);
    EXPECT_EQ(OpenDescriptorsOn(profile), 0);
    EXPECT_EQ(lib().Cctapi(0, second), 0);
    EXPECT_EQ(ReadInt32(second, offset::apiVersion), 769);
    EXPECT_EQ(ReadDouble(second, offset::redXYZ), redX);
    EXPECT_EQ(lib().Close(second), 0);
}

// Many cycles leave memory and descriptors where they were: every record
// freed once, every held file closed.
TEST_F(OpenClose, HundredThousandCyclesDoNotGrow) {
    const std::string profile = dir.At("panel.icm");
    dir.Write("panel.icm", MakerProfileBytes());
    auto cycle = [&](int count) {
        for (int i = 0; i < count; ++i) {
            int32_t source = 99;
            DisplayColorContext* c = lib().Open(profile.c_str(), &source);
            if (c == nullptr || source != 1) return false;
            if (i % 2 == 0) lib().Close(c);  // odd rounds are ended by the next open
        }
        lib().Close(nullptr);
        return true;
    };
    ASSERT_TRUE(cycle(2000));  // warm up allocator and stdio
    const long pagesBefore = ResidentPages();
    const size_t filesBefore = OpenFiles().size();
    ASSERT_TRUE(cycle(100000));
    EXPECT_EQ(OpenFiles().size(), filesBefore);
    EXPECT_EQ(OpenDescriptorsOn(profile), 0);
    // A leaked record alone would be 3408 bytes a cycle, over 300 MB in all.
    const long grownKiB = (ResidentPages() - pagesBefore) * (sysconf(_SC_PAGESIZE) / 1024);
#if AMBREL_TEST_UNDER_ASAN
    // AddressSanitizer keeps freed blocks in quarantine, so resident memory
    // grows anyway; its leak check at exit stands in for this one.
    (void)grownKiB;
#else
    EXPECT_LT(grownKiB, 2048);
#endif
}

// ------------------------------------------------------------ fake machine

class OpenFolder : public ::testing::Test {
protected:
    void SetUp() override {
        setSysfsRoot = reinterpret_cast<void (*)(const char*)>(
            lib().Symbol("AmbrelTest_SetSysfsRoot"));
        registerClass = reinterpret_cast<RegisterFn>(lib().Symbol("AmbrelTest_RegisterClass"));
        resetRegistry = reinterpret_cast<void (*)()>(lib().Symbol("AmbrelTest_ResetClassRegistry"));
        comInitDepth = reinterpret_cast<int (*)()>(lib().Symbol("AmbrelTest_ComInitDepth"));
        liveWmiObjects =
            reinterpret_cast<long (*)()>(lib().Symbol("AmbrelTest_LiveWmiObjectCount"));
        ASSERT_TRUE(setSysfsRoot && registerClass && resetRegistry && comInitDepth &&
                    liveWmiObjects);
        resetRegistry();
        tree.SetBiosVersion("K3P7Z.204");
        tree.AddCard(0, PciIds{0x1A2B, 0x0C3D, 0, 0, 0x01});
        tree.AddConnector(0, "eDP-1", true, true, EdidBytes("KLM", 0x4C21));
        setSysfsRoot(tree.root().c_str());
    }
    void TearDown() override {
        lib().Close(nullptr);
        setSysfsRoot(nullptr);
        resetRegistry();
        EXPECT_EQ(comInitDepth(), 0);
        EXPECT_EQ(liveWmiObjects(), 0);
    }
    const HostLibrary& lib() const { return TestHooksLibrary(); }

    // Opens the folder; the console line of the BIOS query is kept apart.
    DisplayColorContext* OpenQuietly(const std::string& path, int32_t* source) {
        DisplayColorContext* c = nullptr;
        printed = CaptureStdout([&] { c = lib().Open(path.c_str(), source); });
        return c;
    }

    using RegisterFn = void (*)(const CLSID*, const wchar_t*, ambrel_platform::ClassFactory*);
    void (*setSysfsRoot)(const char*) = nullptr;
    RegisterFn registerClass = nullptr;
    void (*resetRegistry)() = nullptr;
    int (*comInitDepth)() = nullptr;
    long (*liveWmiObjects)() = nullptr;
    SysfsTree tree;
    TempFolder dir;
    std::string printed;
};

TEST_F(OpenFolder, TheProfileFoundInTheFolderCharacterisesAndIsHeld) {
    const std::string plain = dir.path() + "\\" + kBaseName + ".icm";
    const std::string prefixed = dir.path() + "\\QALU_" + kBaseName + ".icm";
    // The maker's prefix alone, then both: the plain name wins.
    WriteFile(dir.At(std::string("QALU_") + kBaseName + ".icm"), MakerProfileBytes());
    MakerProfileOptions other;
    other.red = {0.5, 0.25, 0.02};
    for (const std::string& held : {prefixed, plain}) {
        if (held == plain) {
            WriteFile(dir.At(std::string(kBaseName) + ".icm"), MakerProfileBytes(other));
        }
        int32_t source = 99;
        DisplayColorContext* c = OpenQuietly(dir.path(), &source);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(source, 0) << held;
        EXPECT_EQ(lib().GetErrorType(), 0);
        EXPECT_NE(ReadDouble(c, offset::redXYZ), 0.412456) << "not the defaults";
        EXPECT_GT(ReadDouble(c, offset::warmGains), 0.0);
        std::string native = held;
        for (char& ch : native) {
            if (ch == '\\') ch = '/';
        }
        EXPECT_GT(OpenDescriptorsOn(native), 0) << held;
        lib().Close(c);
        EXPECT_EQ(OpenDescriptorsOn(native), 0);
    }
}

TEST_F(OpenFolder, AFolderWithoutTheProfileGivesTheDefaults) {
    dir.Write("OTHER_1A2B_8D2D4C21.icm", std::string("icc"));
    int32_t source = 99;
    const int32_t errorBefore = lib().GetErrorType();
    DisplayColorContext* c = OpenQuietly(dir.path(), &source);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(source, 2);
    EXPECT_EQ(lib().GetErrorType(), errorBefore);
    EXPECT_EQ(printed, "Connected to ROOT\\CIMV2 WMI namespace\n");
    ExpectDefaults(c);
}

// The candidate is there, so a search would try to load it and change the
// error type; a folder whose attribute word is not exactly 0x10 is not searched.
TEST_F(OpenFolder, AReadOnlyFolderIsNotSearched) {
    dir.Write(std::string(kBaseName) + ".icm", std::string("not a profile"));
    int32_t source = 99;
    ASSERT_NE(OpenQuietly(dir.path(), &source), nullptr);
    EXPECT_EQ(source, 2);
    EXPECT_EQ(lib().GetErrorType(), -2);  // searched, found, failed to load

    lib().Open("/nonexistent/reset.icm", &source);
    ::chmod(dir.path().c_str(), 0555);
    const int32_t errorBefore = lib().GetErrorType();
    DisplayColorContext* c = OpenQuietly(dir.path(), &source);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(source, 2);
    EXPECT_EQ(printed, "");  // no BIOS query either
    EXPECT_EQ(lib().GetErrorType(), errorBefore);
    ::chmod(dir.path().c_str(), 0755);
}

TEST_F(OpenFolder, MissingBiosOrPanelMakesTheSearchFindNothing) {
    dir.Write(std::string(kBaseName) + ".icm", std::string("not a profile"));
    dir.Write("_1A2B_8D2D4C21.icm", std::string("not a profile"));
    lib().Open("/nonexistent/reset.icm", nullptr);
    const int32_t errorBefore = lib().GetErrorType();

    tree.RemoveBiosVersion();
    int32_t source = 99;
    ASSERT_NE(OpenQuietly(dir.path(), &source), nullptr);
    EXPECT_EQ(source, 2);
    EXPECT_EQ(lib().GetErrorType(), errorBefore);

    tree.SetBiosVersion("K3P7Z");
    SysfsTree noPanel;
    noPanel.SetBiosVersion("K3P7Z");
    setSysfsRoot(noPanel.root().c_str());
    ASSERT_NE(OpenQuietly(dir.path(), &source), nullptr);
    EXPECT_EQ(source, 2);
    EXPECT_EQ(lib().GetErrorType(), errorBefore);
}

TEST_F(OpenFolder, AFailingBiosQueryEndsInTheDefaults) {
    dir.Write(std::string(kBaseName) + ".icm", std::string("not a profile"));
    lib().Open("/nonexistent/reset.icm", nullptr);
    const int32_t errorBefore = lib().GetErrorType();
    ambrel_platform::ClassFactory failing = [](REFIID, void** object) {
        *object = nullptr;
        return HRESULT(0x80004005u);
    };
    registerClass(&kWbemLocator, L"", &failing);
    int32_t source = 99;
    DisplayColorContext* c = OpenQuietly(dir.path(), &source);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(source, 2);
    EXPECT_EQ(lib().GetErrorType(), errorBefore);
    EXPECT_EQ(printed, "");
    ExpectDefaults(c);
    EXPECT_GT(ReadDouble(c, offset::coolGains + 16), 0.0);
}

TEST_F(OpenFolder, ALongFolderPlusBaseNameCountsAsMissing) {
    // The folder fits the buffer, the candidate does not.
    std::string relative(240 - dir.path().size(), 'f');
    dir.Write(relative + "/" + kBaseName + ".icm", std::string("not a profile"));
    lib().Open("/nonexistent/reset.icm", nullptr);
    const int32_t errorBefore = lib().GetErrorType();
    int32_t source = 99;
    ASSERT_NE(OpenQuietly(dir.At(relative), &source), nullptr);
    EXPECT_EQ(source, 2);
    EXPECT_EQ(lib().GetErrorType(), errorBefore);
}

}  // namespace
