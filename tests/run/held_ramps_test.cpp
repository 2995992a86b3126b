// The state `ambrel run` keeps of what each output held: its text both
// ways, a damaged file refused whole, and a state left by a live run or a
// dead one told apart.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "run/held_ramps.h"

namespace ambrel_tool {
namespace {

ambrel_platform::CrtcGammaPlanes Planes(int size, int seed) {
    ambrel_platform::CrtcGammaPlanes planes;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < size; ++i) planes.plane[c].push_back(static_cast<uint16_t>((seed + c * 977 + i * 131) % 65536));
    }
    return planes;
}

TEST(HeldRamps, TheTextReadsBackAsWritten) {
    HeldRampsFile file;
    file.pid = 4242;
    file.held["DUMMY0"] = Planes(256, 1);
    file.held[std::string("odd name\n\x1b", 11)] = Planes(1024, 7);
    HeldRampsFile read;
    std::string why;
    ASSERT_TRUE(ParseHeldRampsText(HeldRampsText(file), &read, &why)) << why;
    EXPECT_EQ(read.pid, 4242);
    ASSERT_EQ(read.held.size(), 2u);
    for (const auto& entry : file.held) {
        ASSERT_EQ(read.held.count(entry.first), 1u);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(read.held[entry.first].plane[c], entry.second.plane[c]);
    }
}

TEST(HeldRamps, ADamagedTextIsRefusedWhole) {
    HeldRampsFile file;
    file.pid = 77;
    file.held["DUMMY0"] = Planes(4, 3);
    const std::string good = HeldRampsText(file);
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"another header", "ambrel-run-held 2" + good.substr(good.find('\n'))},
        {"no pid", "ambrel-run-held 1\n"},
        {"a pid of words", "ambrel-run-held 1\npid x\n"},
        {"cut short", good.substr(0, good.size() - 8)},
        {"a value too large", "ambrel-run-held 1\npid 77\noutput 41 1\n65536\n0\n0\n"},
        {"fewer values than its size", "ambrel-run-held 1\npid 77\noutput 41 2\n1\n1 2\n1 2\n"},
        {"more values than its size", "ambrel-run-held 1\npid 77\noutput 41 1\n1 2\n1\n1\n"},
        {"a name not hex", "ambrel-run-held 1\npid 77\noutput 4g 1\n1\n1\n1\n"},
        {"a size of 0", "ambrel-run-held 1\npid 77\noutput 41 0\n\n\n\n"},
        {"a size beyond 16 bits", "ambrel-run-held 1\npid 77\noutput 41 65536\n"},
        {"one output twice", "ambrel-run-held 1\npid 77\noutput 41 1\n1\n1\n1\noutput 41 1\n1\n1\n1\n"},
    };
    for (const auto& c : cases) {
        HeldRampsFile read;
        read.pid = 1;
        std::string why;
        EXPECT_FALSE(ParseHeldRampsText(c.text, &read, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_TRUE(read.held.empty()) << c.what;
    }
}

TEST(HeldRamps, OnlyAStateLeftByARunNoLongerAliveIsRead) {
    char folder[] = "/tmp/ambrel-held-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv("XDG_RUNTIME_DIR", folder, 1);
    const std::string display = ":7";
    EXPECT_EQ(HeldRampsPath(display), std::string(folder) + "/ambrel-run-local-7.held");

    HeldRampsFile file, read;
    std::string why;
    file.held["DUMMY1"] = Planes(256, 9);
    EXPECT_FALSE(ReadLeftHeldRamps(display, &read, &why));  // none yet
    EXPECT_TRUE(why.empty()) << why;

    // Its writer alive (our parent here): another run's, not a crashed one.
    file.pid = static_cast<long>(getppid());
    ASSERT_TRUE(WriteHeldRamps(display, file, &why)) << why;
    EXPECT_FALSE(ReadLeftHeldRamps(display, &read, &why));

    // A child that has ended: its state is the one to go by.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    file.pid = static_cast<long>(child);
    ASSERT_TRUE(WriteHeldRamps(display, file, &why)) << why;
    ASSERT_TRUE(ReadLeftHeldRamps(display, &read, &why)) << why;
    EXPECT_EQ(read.held["DUMMY1"].plane[2], file.held["DUMMY1"].plane[2]);

    // Damaged: said, and not used.
    std::ofstream(HeldRampsPath(display)) << "ambrel-run-held 1\npid 12\noutput zz 1\n";
    EXPECT_FALSE(ReadLeftHeldRamps(display, &read, &why));
    EXPECT_NE(why.find("is not used"), std::string::npos) << why;

    RemoveHeldRamps(display);
    EXPECT_FALSE(ReadLeftHeldRamps(display, &read, &why));
    rmdir(folder);
    unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace ambrel_tool
