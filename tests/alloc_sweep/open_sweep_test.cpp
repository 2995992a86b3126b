// Every allocation of one Ambrel_Open failed in turn, on the library as a
// host loads it: the host goes on, nothing leaks, and the open ends as the
// sound one does, or with the defaults and -2 (memory cut the load short), or
// with no context at all (the record itself could not be had).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "alloc_sweep/allocation_sweep.h"
#include "alloc_sweep/failing_allocator.h"
#include "support/host_library.h"
#include "support/icc_writer.h"
#include "support/temp_folder.h"

using namespace ambrel_test;

namespace {

struct Opened {
    bool context = false;
    int32_t source = 0;
    int32_t error = 0;
    std::vector<unsigned char> record;
};

bool operator==(const Opened& a, const Opened& b) {
    return a.context == b.context && a.source == b.source && a.error == b.error &&
           a.record == b.record;
}

std::string Describe(const Opened& o) {
    return "context " + std::string(o.context ? "yes" : "no") + ", source " +
           std::to_string(o.source) + ", error " + std::to_string(o.error) +
           (o.context ? ", record as expected: no" : "");
}

// k = 0: nothing fails.
Opened Open(const std::string& path, size_t k) {
    const HostLibrary& lib = Library();
    Opened o;
    ArmAllocationFailure(k);
    DisplayColorContext* c = lib.Open(path.c_str(), &o.source);
    DisarmAllocationFailure();
    o.error = lib.GetErrorType();
    o.context = c != nullptr;
    if (c != nullptr) o.record = RecordBytes(c);
    lib.Close(c);
    return o;
}

// An open's outcome as text, to come back from a child process.
std::string Encode(const Opened& o) {
    return std::string(o.context ? "1 " : "0 ") + std::to_string(o.source) + " " +
           std::to_string(o.error) + " " + std::string(o.record.begin(), o.record.end());
}

IccBytes WithTag(const char* sig, const IccBytes& data) {
    IccProfileLayout layout = MakerProfileLayout();
    IccTagEntry entry;
    entry.signature = Sig(sig);
    entry.data = data;
    layout.tags.push_back(entry);
    return WriteIcc(layout);
}

// Panel metadata as long as a calibration tool's record of its whole run:
// 1234 name-value pairs, every fiftieth with a display name.
IccBytes LargeMetadataProfile() {
    std::vector<DictEntry> entries(1234);
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string key = "CALIB_KEY_" + std::to_string(i);
        const std::string value = std::to_string(0.5 + double(i) * 0.25);
        entries[i].name.assign(key.begin(), key.end());
        entries[i].value.assign(value.begin(), value.end());
        if (i % 50 == 0) entries[i].displayName = {Localized("en", "US", u"Calibration key")};
    }
    return WithTag("meta", DictTag(entries, 24));
}

IccBytes MlucDescriptionProfile() {
    IccProfileLayout layout = MakerProfileLayout();
    layout.tags[FindEntry(layout, "desc")].data =
        MlucTag({Localized("en", "US", u"QALU panel"), Localized("de", "DE", u"QALU Bildschirm"),
                 Localized("ja", "JP", u"QALU \u30D1\u30CD\u30EB")});
    layout.tags[FindEntry(layout, "cprt")].data =
        MlucTag({Localized("en", "US", u"Copyright QALU")});
    return WriteIcc(layout);
}

// A display name cut short inside its record: Little CMS fails the dict
// after reading the strings before it.
IccBytes DamagedMetadataProfile() {
    IccBytes meta = PanelMetadataTag(32);
    SetBe32(meta, DictField(32, 1, 5), 12);
    return WithTag("meta", meta);
}

class OpenSweep : public ::testing::TestWithParam<const char*> {};

TEST_P(OpenSweep, EveryFailedAllocationEndsInAnAllowedOpen) {
    const std::string name = GetParam();
    // "folder": the maker's profile in a folder, under a name that is not
    // this machine's, so the BIOS query and the display enumeration run.
    const bool folder = name == "folder";
    const IccBytes bytes = name == "maker" || folder  ? MakerProfileBytes()
                           : name == "large_meta"     ? LargeMetadataProfile()
                           : name == "mluc"           ? MlucDescriptionProfile()
                                                      : DamagedMetadataProfile();
    TempFolder dir;
    const std::string path = dir.At(name + ".icm");
    WriteFile(path, bytes);

    Opened sound = Open(path, 0);
    ASSERT_TRUE(sound.context);
    if (name == "damaged") {
        ASSERT_EQ(sound.error, -2);
    } else {
        ASSERT_EQ(sound.source, 1);
        ASSERT_EQ(sound.error, 0);
    }
    // A foreign profile leaves -3 behind, so an open cut short before it
    // tries a load shows by keeping it.
    IccProfileLayout foreign = MakerProfileLayout();
    foreign.creator = Sig("ABCD");
    WriteFile(dir.At("foreign.icm"), WriteIcc(foreign));
    // The defaults, after a load cut short (-2) or before any load (-3 kept).
    Opened defaults = Open(dir.At("missing.icm"), 0);
    defaults.error = -2;
    Opened defaultsBeforeLoad = defaults;
    defaultsBeforeLoad.error = -3;
    ASSERT_EQ(Open(dir.At("foreign.icm"), 0).error, -3);
    if (folder) {
        sound = Open(dir.path(), 0);
        ASSERT_EQ(sound.source, 2);
        ASSERT_EQ(sound.error, -3);
    }

    const SweepResult result = SweepAllocationFailures([&](size_t k) -> std::string {
        const Opened o = Open(folder ? dir.path() : path, k);
        if (o == sound || o == defaults || o == defaultsBeforeLoad) return "";
        if (!o.context && o.source == -1) return "";
        return Describe(o);
    });
    std::printf("%s\n", Summary(("Ambrel_Open of " + name).c_str(), result).c_str());
    EXPECT_GT(result.allocations, 0u);
    EXPECT_TRUE(result.failures.empty()) << Summary(name.c_str(), result);
}

// The first call of a process reaches the library's per-thread data for the
// first time, which must need no allocation then either. Nothing runs in this
// process but the host's dlopen: every open below runs in a child.
TEST(FirstOpenSweep, EveryFailedAllocationEndsInAnAllowedOpen) {
    TempFolder dir;
    const std::string path = dir.At("maker.icm");
    WriteFile(path, MakerProfileBytes());
    Library();
    const std::string sound = InChild([&] { return Encode(Open(path, 0)); });
    ASSERT_EQ(sound.substr(0, 6), "1 1 0 ");
    const std::string defaultsText = InChild([&] { return Encode(Open(dir.At("none.icm"), 0)); });
    // Before any load the last error is 0; a load cut short makes it -2.
    const std::string cutShort = "1 2 -2 " + defaultsText.substr(6);
    ASSERT_EQ(defaultsText.substr(0, 6), "1 2 0 ");

    const SweepResult result = SweepAllocationFailures([&](size_t k) -> std::string {
        const Opened o = Open(path, k);
        const std::string text = Encode(o);
        if (text == sound || text == defaultsText || text == cutShort) return "";
        if (!o.context && o.source == -1) return "";
        return Describe(o);
    });
    std::printf("%s\n", Summary("first Ambrel_Open of a process", result).c_str());
    EXPECT_GT(result.allocations, 0u);
    EXPECT_TRUE(result.failures.empty()) << Summary("first open", result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, OpenSweep,
                         ::testing::Values("maker", "large_meta", "mluc", "damaged", "folder"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param);
                         });

}  // namespace
