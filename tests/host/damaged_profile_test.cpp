// Damaged profiles handed to Ambrel_Open by path, through the built library as
// a host loads it. Each gives its result code and, when it is refused, exactly
// the defaults; none leaves a descriptor open once the context is closed.
// (Leaks are the business of the sanitizer and Valgrind runs of this suite.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/address_sanitizer.h"
#include "support/host_library.h"
#include "support/icc_writer.h"
#include "support/open_files.h"

using namespace ambrel_test;

namespace {

uint32_t Be32At(const IccBytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

struct Damage {
    std::string name;
    IccBytes bytes;
    int32_t code;             // what Ambrel_GetErrorType reports afterwards
    bool patternRamp = false;  // accepted, and baseRamp holds the first three channels
};

// gtest would otherwise print the raw bytes of the case, padding included.
void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }

IccProfileLayout WithEntry(const char* sig, void (*edit)(IccTagEntry&)) {
    IccProfileLayout layout = MakerProfileLayout();
    edit(layout.tags[FindEntry(layout, sig)]);
    return layout;
}

// The maker's profile cut at every place where one of its structures begins
// or ends: inside the header, after it, after the tag count, after each
// directory entry, and at the first and last byte of every tag.
void AddTruncations(std::vector<Damage>& cases) {
    const IccBytes whole = MakerProfileBytes();
    std::set<size_t> cuts = {0, 1, 4, 40, 127, 128, 131, 132};
    const uint32_t count = Be32At(whole, 128);
    for (uint32_t i = 1; i <= count; ++i) cuts.insert(132 + 12 * i);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = Be32At(whole, 132 + 12 * i + 4);
        const uint32_t size = Be32At(whole, 132 + 12 * i + 8);
        cuts.insert(at);
        cuts.insert(at + size - 1);
    }
    for (size_t cut : cuts) {
        if (cut >= whole.size()) continue;  // not a truncation
        cases.push_back({"cut_at_" + std::to_string(cut),
                         IccBytes(whole.begin(), whole.begin() + cut), -2});
    }
}

// The maker's profile with panel metadata ('meta', last in the file) and the
// damage edit makes to that tag.
IccBytes WithMetadata(void (*edit)(IccBytes& meta)) {
    IccProfileLayout layout = MakerProfileLayout();
    IccTagEntry meta;
    meta.signature = Sig("meta");
    meta.data = PanelMetadataTag(32);
    edit(meta.data);
    layout.tags.push_back(meta);
    return WriteIcc(layout);
}

// The maker's profile with its description as 'mluc' records.
IccBytes WithMlucDescription(const std::vector<MlucRecord>& records) {
    IccProfileLayout layout = MakerProfileLayout();
    layout.tags[FindEntry(layout, "desc")].data = MlucTag(records);
    return WriteIcc(layout);
}

// Damage in tags the library never uses but the validating read reads with
// Little CMS, which leaked on the first three (a string read before a later
// one failed was never freed) and crashed on the fourth.
void AddMetadataDamage(std::vector<Damage>& cases) {
    cases.push_back({"dict_record_cut_in_its_display_name", WithMetadata([](IccBytes& m) {
                         SetBe32(m, DictField(32, 1, 5), 12);  // display name: 12 bytes
                     }),
                     -2});
    cases.push_back({"dict_value_string_past_the_tag", WithMetadata([](IccBytes& m) {
                         SetBe32(m, DictField(32, 1, 3), uint32_t(m.size()));
                     }),
                     -2});
    cases.push_back({"dict_display_name_mluc_string_past_its_element",
                     WithMetadata([](IccBytes& m) {
                         const uint32_t element = Be32At(m, DictField(32, 1, 4));
                         SetBe32(m, element + 8 + 4, 0x400);  // first record's length
                     }),
                     -2});
    // The offset array fits what one validation may hold, the size array
    // then would not; Little CMS 2.19.1 frees the first one twice.
    cases.push_back({"dict_count_beyond_the_tag",
                     WithMetadata([](IccBytes& m) { SetBe32(m, 8, 0x02000000); }), -2});

    MlucRecord pastTag = Localized("en", "US", u"QALU panel");
    pastTag.length = 0x7FFF;
    cases.push_back({"desc_mluc_string_past_the_tag",
                     WithMlucDescription({pastTag, Localized("de", "DE", u"Bildschirm")}), -2});
    cases.push_back({"desc_mluc_lone_surrogate",
                     WithMlucDescription({Localized("en", "US", u"QALU \xD800panel")}), -2});
    cases.push_back({"desc_mluc_record_size_16",
                     WriteIcc([] {
                         IccProfileLayout layout = MakerProfileLayout();
                         layout.tags[FindEntry(layout, "desc")].data =
                             MlucTag({Localized("en", "US", u"QALU panel")}, 16);
                         return layout;
                     }()),
                     -2});

    // Sound metadata and descriptions load.
    cases.push_back({"sound_metadata", WithMetadata([](IccBytes&) {}), 0, true});
    cases.push_back({"sound_mluc_description",
                     WithMlucDescription({Localized("en", "US", u"QALU panel"),
                                          Localized("de", "DE", u"QALU Bildschirm")}),
                     0, true});
    // A maker's private type may hold text in its reserved word.
    IccProfileLayout privateType = MakerProfileLayout();
    IccTagEntry ucmi;
    ucmi.signature = Sig("ucmI");
    ucmi.data = PrivateUcmiTag();
    privateType.tags.push_back(ucmi);
    cases.push_back({"private_type_with_text_in_reserved_word", WriteIcc(privateType), 0, true});
    // A private tag holding a dict with a count far beyond the tag: Little
    // CMS reads dicts only under 'meta', so it is an unknown tag, not damage.
    IccProfileLayout privateDict = MakerProfileLayout();
    IccTagEntry zzzz;
    zzzz.signature = Sig("zzzz");
    zzzz.data = PanelMetadataTag(16);
    SetBe32(zzzz.data, 8, 0x02000000);
    privateDict.tags.push_back(zzzz);
    cases.push_back({"private_tag_holding_a_damaged_dict", WriteIcc(privateDict), 0, true});
}

std::vector<Damage> DamagedProfiles() {
    std::vector<Damage> cases;
    AddTruncations(cases);
    AddMetadataDamage(cases);

    const size_t length = MakerProfileBytes().size();
    // Counts whose table runs past the end: by one entry, and far beyond.
    const uint32_t justTooMany = uint32_t((length - 132) / 12 + 1);
    for (uint32_t count : {justTooMany, 0x10000000u, 0xFFFFFFFFu}) {
        IccProfileLayout layout = MakerProfileLayout();
        layout.tagCount = count;
        cases.push_back({"tag_count_" + std::to_string(count), WriteIcc(layout), -2});
    }
    {
        // No tags at all reads (with warnings) but has no colorants.
        IccProfileLayout layout = MakerProfileLayout();
        layout.tagCount = 0;
        cases.push_back({"tag_count_0", WriteIcc(layout), -4});
    }

    const struct {
        const char* name;
        const char* sig;
        std::optional<uint32_t> offset;
        uint32_t size;
    } outside[] = {
        {"offset_at_end", "rXYZ", uint32_t(length), 20},
        {"offset_max", "rXYZ", 0xFFFFFFFFu, 20},
        {"size_max", "gXYZ", std::nullopt, 0xFFFFFFFFu},  // offset + size wraps in 32 bits
        {"offset_wraps", "wtpt", 0xFFFFFFF0u, 0x20},
    };
    for (const auto& o : outside) {
        IccProfileLayout layout = MakerProfileLayout();
        IccTagEntry& entry = layout.tags[FindEntry(layout, o.sig)];
        entry.offset = o.offset;
        entry.size = o.size;
        cases.push_back({o.name, WriteIcc(layout), -2});
    }
    {
        // The last tag, one byte longer than the file.
        const IccProfileLayout layout = MakerProfileLayout();
        const int last = FindEntry(layout, "vcgt");
        IccProfileLayout longer = layout;
        longer.tags[last].size = uint32_t(layout.tags[last].data.size() + 1);
        cases.push_back({"one_byte_past_end", WriteIcc(longer), -2});
    }

    cases.push_back({"duplicate_rXYZ",
                     WriteIcc(WithEntry("gXYZ", [](IccTagEntry& e) { e.signature = Sig("rXYZ"); })),
                     -2});
    {
        IccProfileLayout layout = MakerProfileLayout();
        IccTagEntry again;
        again.signature = Sig("vcgt");
        again.data = VcgtTableTag(VcgtTable{});
        layout.tags.push_back(again);
        cases.push_back({"duplicate_vcgt", WriteIcc(layout), -2});
    }
    // Overlap without being the same data is only a warning: accepted.
    cases.push_back({"rXYZ_overlaps_gXYZ",
                     WriteIcc(WithEntry("rXYZ", [](IccTagEntry& e) { e.size = 40; })), 0});

    // Only three planes exist; the count fields never size a read or a store.
    std::vector<uint16_t> threeChannels;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) threeChannels.push_back(VcgtPattern(c, i));
    }
    const struct {
        const char* name;
        uint16_t channels, entryCount, entrySize;
    } vcgt[] = {
        {"vcgt_65535_channels", 65535, 256, 2},
        {"vcgt_entry_size_65535", 3, 256, 65535},
        {"vcgt_entry_count_65535", 3, 65535, 2},
    };
    for (const auto& v : vcgt) {
        MakerProfileOptions o;
        o.vcgt.channels = v.channels;
        o.vcgt.entryCount = v.entryCount;
        o.vcgt.entrySize = v.entrySize;
        o.vcgt.entries = threeChannels;
        cases.push_back({v.name, MakerProfileBytes(o), 0, true});
    }

    const IccBytes xyz = XyzTag(0.4361, 0.2225, 0.0139);
    for (size_t n = 0; n < 20; ++n) {
        IccProfileLayout layout = MakerProfileLayout();
        layout.tags[FindEntry(layout, "rXYZ")].data.assign(xyz.begin(), xyz.begin() + n);
        cases.push_back({"rXYZ_of_" + std::to_string(n) + "_bytes", WriteIcc(layout), -2});
    }

    for (uint32_t field : {0u, 0xFFFFFFFFu}) {
        IccProfileLayout layout = MakerProfileLayout();
        layout.sizeField = field;  // only a warning
        cases.push_back({"header_size_field_" + std::to_string(field), WriteIcc(layout), 0, true});
    }
    return cases;
}

class DamagedProfile : public ::testing::TestWithParam<Damage> {
protected:
    void TearDown() override { lib.Close(nullptr); }

    // The record a host gets when no profile is found at all.
    std::vector<unsigned char> DefaultRecord() {
        int32_t source = 0;
        DisplayColorContext* c = lib.Open(dir.At("absent.icm").c_str(), &source);
        std::vector<unsigned char> bytes = RecordBytes(c);
        lib.Close(c);
        return bytes;
    }

    const HostLibrary& lib = Library();
    TempFolder dir;
};

}  // namespace

TEST_P(DamagedProfile, GivesItsCodeAndLeavesNoFileOpen) {
    const Damage& d = GetParam();
    const std::vector<unsigned char> defaults = DefaultRecord();
    const std::string path = dir.At("panel.icm");
    WriteFile(path, d.bytes);

    const size_t descriptors = OpenFiles().size();
    int32_t source = 99;
    DisplayColorContext* c = lib.Open(path.c_str(), &source);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(lib.GetErrorType(), d.code);
    if (d.code == 0) {
        EXPECT_EQ(source, 1);
        EXPECT_EQ(OpenFiles().size(), descriptors + 1);  // the held profile file
        if (d.patternRamp) {
            for (int p = 0; p < 3; ++p) {
                for (int i : {0, 1, 128, 255}) {
                    EXPECT_EQ(ReadRampEntry(c, offset::baseRamp, p, i), VcgtPattern(p, i));
                }
            }
        }
    } else {
        EXPECT_EQ(source, 2);
        EXPECT_EQ(RecordBytes(c), defaults);
        EXPECT_EQ(OpenFiles().size(), descriptors);
    }
    lib.Close(c);
    EXPECT_EQ(OpenFiles().size(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedProfile, ::testing::ValuesIn(DamagedProfiles()),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             return info.param.name;
                         });

namespace {

size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

// Little CMS forgot a few dozen bytes on each read of these; four reads an
// open made the host grow without end.
TEST(DamagedMetadata, TwentyThousandOpensKeepTheResidentSetFlat) {
    const HostLibrary& lib = Library();
    TempFolder dir;
    const struct {
        const char* name;
        IccBytes bytes;
    } fixtures[] = {
        {"record cut in its display name",
         WithMetadata([](IccBytes& m) { SetBe32(m, DictField(32, 1, 5), 12); })},
        {"value string past the tag",
         WithMetadata([](IccBytes& m) { SetBe32(m, DictField(32, 1, 3), uint32_t(m.size())); })},
        {"display name mluc string past its element", WithMetadata([](IccBytes& m) {
             SetBe32(m, Be32At(m, DictField(32, 1, 4)) + 8 + 4, 0x400);
         })},
    };
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.name);
        const std::string path = dir.At("panel.icm");
        WriteFile(path, f.bytes);
        auto open = [&](int times) {
            for (int i = 0; i < times; ++i) {
                int32_t source = 0;
                DisplayColorContext* c = lib.Open(path.c_str(), &source);
                if (c == nullptr || source != 2 || lib.GetErrorType() != -2) return false;
                lib.Close(c);
            }
            return true;
        };
        ASSERT_TRUE(open(500));  // warm up the allocator
        const size_t before = ResidentBytes();
        ASSERT_TRUE(open(20000));
        const size_t grown = ResidentBytes() - std::min(before, ResidentBytes());
#if AMBREL_TEST_UNDER_ASAN
        // AddressSanitizer keeps freed blocks in quarantine, so resident memory
        // grows anyway; its leak check at exit stands in for this one.
        (void)grown;
#else
        // 20000 opens leaking one 24-byte string per read would be 1.9 MB;
        // 256 KiB allows the allocator's own slack and catches 4 bytes an open.
        EXPECT_LT(grown, 256u * 1024u);
#endif
    }
}

namespace {

// The writing end of a FIFO, in a child process so that this one stays
// single-threaded (once a process has threads, ld.so defers part of its
// dlclose bookkeeping, which Valgrind then reports as a leak of ld.so's own).
// After delayMs it opens the FIFO for writing whenever a reader waits on it,
// and reports each such opening; with removeNode it removes the FIFO at the
// first one and ends.
class OtherEnd {
public:
    OtherEnd(const std::string& path, int delayMs, bool removeNode) {
        if (pipe(m_report) != 0) return;
        m_pid = fork();
        if (m_pid != 0) {
            close(m_report[1]);
            return;
        }
        close(m_report[0]);
        usleep(delayMs * 1000);
        for (;;) {
            const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);  // ENXIO until read
            if (writer >= 0) {
                if (removeNode) unlink(path.c_str());
                close(writer);
                if (write(m_report[1], "o", 1) != 1 || removeNode) _exit(0);
            }
            usleep(removeNode ? 100 : 10000);
        }
    }
    ~OtherEnd() { Stop(); }

    // Ends the child; how many times it opened the other end.
    int Stop() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
            char buffer[64];
            ssize_t n;
            while ((n = read(m_report[0], buffer, sizeof buffer)) > 0) m_openings += int(n);
            close(m_report[0]);
        }
        return m_openings;
    }

private:
    pid_t m_pid = -1;
    int m_report[2] = {-1, -1};
    int m_openings = 0;
};

// Loads a foreign profile first, so that an open which attempts no load shows
// by leaving its -3 in place.
class NotAProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        IccProfileLayout foreign = MakerProfileLayout();
        foreign.creator = Sig("ABCD");
        const std::string path = dir.At("foreign.icm");
        WriteFile(path, WriteIcc(foreign));
        int32_t source = 0;
        lib.Close(lib.Open(path.c_str(), &source));
        ASSERT_EQ(lib.GetErrorType(), -3);
        int32_t ignored = 0;
        DisplayColorContext* c = lib.Open(dir.At("absent.icm").c_str(), &ignored);
        defaults = RecordBytes(c);
        lib.Close(c);
    }
    void TearDown() override { lib.Close(nullptr); }

    // Opens path and checks for the defaults with no descriptor left behind.
    void ExpectDefaults(const std::string& path, int32_t code) {
        const size_t descriptors = OpenFiles().size();
        int32_t source = 99;
        DisplayColorContext* c = lib.Open(path.c_str(), &source);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(source, 2);
        EXPECT_EQ(lib.GetErrorType(), code);
        EXPECT_EQ(RecordBytes(c), defaults);
        lib.Close(c);
        EXPECT_EQ(OpenFiles().size(), descriptors);
    }

    const HostLibrary& lib = Library();
    TempFolder dir;
    std::vector<unsigned char> defaults;
};

}  // namespace

TEST_F(NotAProfileFile, DirectoryNamedLikeTheProfileAttemptsNoLoad) {
    const std::string folder = dir.At("panel.icm");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ExpectDefaults(folder, -3);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);  // read-only: the file case, still a directory
    ExpectDefaults(folder, -3);
}

// Only regular files are read: a device gives no profile, while a link to a
// sound profile still loads.
TEST_F(NotAProfileFile, OnlyRegularFilesAreRead) {
    ExpectDefaults("/dev/zero", -2);

    const std::string target = dir.At("panel.icm");
    WriteFile(target, MakerProfileBytes());
    const std::string link = dir.At("link.icm");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    int32_t source = 99;
    DisplayColorContext* c = lib.Open(link.c_str(), &source);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(source, 1);
    EXPECT_EQ(lib.GetErrorType(), 0);
    lib.Close(c);
}

// The path names something at the existence test and is gone by the read.
// The library has no seam between the two, so a FIFO makes the gap: the
// existence test sees the node; the moment the reader opens it, the other end
// removes the node and hangs up, so the first read finds no bytes and every
// later attempt finds no file. A reader that refuses a FIFO outright never
// opens it, and the node is removed after the open; the outcome is the same.
TEST_F(NotAProfileFile, FileThatVanishesBeforeTheReadGivesMinus2) {
    const std::string path = dir.At("vanishing.icm");
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    const size_t descriptors = OpenFiles().size();
    OtherEnd remover(path, 0, /*removeNode=*/true);
    int32_t source = 99;
    DisplayColorContext* c = lib.Open(path.c_str(), &source);
    remover.Stop();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(source, 2);
    EXPECT_EQ(lib.GetErrorType(), -2);
    EXPECT_EQ(RecordBytes(c), defaults);
    lib.Close(c);
    EXPECT_EQ(OpenFiles().size(), descriptors);
    unlink(path.c_str());
}

// A directory of 200000 entries that all lie inside the file: no reader can
// use more than a few dozen tags, and checking each entry against every other
// would keep the host's thread busy for hours.
TEST_F(NotAProfileFile, HugeTagDirectoryIsRefusedQuickly) {
    IccProfileLayout layout = MakerProfileLayout();
    for (uint32_t i = 0; i < 200000; ++i) {
        IccTagEntry entry;
        entry.signature = 0x41000000u + i;
        entry.data = TextTag("x");
        layout.tags.push_back(entry);
    }
    const std::string path = dir.At("many_tags.icm");
    WriteFile(path, WriteIcc(layout));
    const auto start = std::chrono::steady_clock::now();
    ExpectDefaults(path, -2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// A host may hand any path. One that names a FIFO nobody writes to must not
// block the host's thread; should it, the other end is opened after two
// seconds (again and again, one attempt after another) so that the test ends
// and says so.
TEST_F(NotAProfileFile, FifoWithNoWriterDoesNotBlock) {
    const std::string path = dir.At("fifo.icm");
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    OtherEnd watchdog(path, 2000, /*removeNode=*/false);
    int32_t source = 99;
    DisplayColorContext* c = lib.Open(path.c_str(), &source);
    EXPECT_EQ(watchdog.Stop(), 0) << "Ambrel_Open blocked on a FIFO until its other end was opened";
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(source, 2);
    EXPECT_EQ(lib.GetErrorType(), -2);
    EXPECT_EQ(RecordBytes(c), defaults);
    lib.Close(c);
}
