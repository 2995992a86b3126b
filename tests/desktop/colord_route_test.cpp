// ambrel set, reset and outputs through colord on the desktop session, as a
// GNOME user runs them: the reading profile goes to colord, mutter puts its
// 'vcgt' on the CRTC, and the test reads the CRTC back over its own X
// connection. The ramp expected there is the one the tests work out
// themselves (reference_ramp.h), as the RandR route's tests do, and the one
// the RandR route writes for the same output and temperature: mutter fits
// it, so within 2 per entry.
#include "desktop/desktop_fixture.h"
#include "support/running_tool.h"
#include "support/x11/reference_ramp.h"
#include "support/x11/x11_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <systemd/sd-bus.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>

#include "route/colord_client.h"
#include "support/icc_writer.h"
#include "support/tool_runner.h"

namespace ambrel_desktop_test {
namespace {

using ambrel_cli_test::ReadFileBytes;
using ambrel_cli_test::RunTool;
using ambrel_cli_test::StartProgram;
using ambrel_cli_test::ToolRun;
using ambrel_platform::ColordClient;
using ambrel_platform::ColordLookup;
using ambrel_x11_test::DefaultGains;
using ambrel_x11_test::ExpectedRamp;
using ambrel_x11_test::Farthest;
using ambrel_x11_test::Gamma;
using ambrel_x11_test::StoredColorants;
using ambrel_x11_test::TestDisplay;
using ambrel_x11_test::kSrgb;

constexpr char kDevicePath[] = "/org/freedesktop/ColorManager/devices/xrandr_DUMMY0";
// mutter samples the 'vcgt' curve and rounds; the tool's check allows 2 too.
constexpr int kTolerance = 2;

// Display P3's colorants adapted to D50, as a profiling tool stores them,
// and its white, D65.
const StoredColorants kUserColorants = {
    {0.5151, 0.2412, -0.0011}, {0.2920, 0.6922, 0.0419}, {0.1571, 0.0666, 0.7841}, {0.9505, 1.0, 1.089}};

// The gains for kelvin on the user's panel, solved on the primaries a reader
// of its profile finds: from the values as the profile stores them.
ambrel_x11_test::Vec3 GainsOn(const StoredColorants& s, int kelvin) {
    using ambrel_x11_test::AsStored;
    return ambrel_x11_test::GainsOn(
        ambrel_x11_test::ProfilePrimaries({AsStored(s.red), AsStored(s.green), AsStored(s.blue), AsStored(s.white)}),
        kelvin);
}

ambrel_x11_test::Vec3 UserGains(int kelvin) { return GainsOn(kUserColorants, kelvin); }

// sRGB's colorants adapted to D50, and D65: the panel as a second profiling
// of it found it.
const StoredColorants kChosenColorants = {
    {0.4361, 0.2225, 0.0139}, {0.3851, 0.7169, 0.0971}, {0.1431, 0.0606, 0.7141}, {0.9505, 1.0, 1.089}};

// A user's own calibrated profile of the panel, from a profiling tool: a
// Display P3 panel (D65) with a warm calibration of its own in 'vcgt'.
// tops: each channel's top of the calibration; deviceClass another class
// makes it a profile of something else than a display.
ambrel_test::IccBytes UserProfile(uint16_t (&table)[3][256], const StoredColorants& colorants = kUserColorants,
                                  const std::array<double, 3>& tops = {1.0, 0.97, 0.91},
                                  uint32_t deviceClass = ambrel_test::Sig("mntr")) {
    ambrel_test::MakerProfileOptions options;
    options.red = colorants.red;
    options.green = colorants.green;
    options.blue = colorants.blue;
    options.white = colorants.white;
    options.vcgt.entries.clear();
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            table[c][i] = uint16_t(std::lround(tops[size_t(c)] * 65535.0 * std::pow(i / 255.0, 1.05)));
            options.vcgt.entries.push_back(table[c][i]);
        }
    }
    ambrel_test::IccProfileLayout layout = ambrel_test::MakerProfileLayout(options);
    layout.deviceClass = deviceClass;
    layout.manufacturer = ambrel_test::Sig("APPL");
    layout.creator = ambrel_test::Sig("argl");
    return ambrel_test::WriteIcc(layout);
}

class ColordRouteTest : public DesktopSuite {
protected:
    void SetUp() override {
        DesktopSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        x_ = std::make_unique<TestDisplay>(session->display());
        ASSERT_NE(x_->GammaOutput(&crtc_, nullptr), 0u);
        std::string why;
        ASSERT_TRUE(colord_.Connect(&why)) << why;
    }

    void TearDown() override {
        x_.reset();  // before its server goes
        DesktopSuite::TearDown();
    }

    Gamma Crtc() const { return x_->ReadGamma(crtc_); }

    std::vector<std::string> DeviceProfiles() {
        std::vector<std::string> profiles;
        std::string why;
        EXPECT_TRUE(colord_.DeviceProfiles(kDevicePath, &profiles, &why)) << why;
        return profiles;
    }

    std::string Filename(const std::string& profile) {
        std::string filename, why;
        EXPECT_TRUE(colord_.ProfileFilename(profile, &filename, &why)) << why;
        return filename;
    }

    // The ramp the RandR route writes for kelvin, the CRTC put back after.
    Gamma RandrRamp(const std::string& kelvin) {
        const Gamma before = Crtc();
        const ToolRun run = RunTool({"set", kelvin, "--via", "randr"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const Gamma ramp = Crtc();
        x_->WriteGamma(crtc_, before);
        return ramp;
    }

    // The ambrel files in the session's icc folder.
    std::vector<std::string> OurFiles() const {
        std::vector<std::string> names;
        DIR* dir = opendir(session->IccFolder().c_str());
        for (dirent* e = dir ? readdir(dir) : nullptr; e != nullptr; e = readdir(dir)) {
            if (std::string(e->d_name).find("ambrel") != std::string::npos) names.push_back(e->d_name);
        }
        if (dir != nullptr) closedir(dir);
        return names;
    }

    // The route's state of DUMMY0, and the lock beside it.
    std::string StatePath() const { return session->StateFolder() + "/ambrel/colord-DUMMY0"; }
    std::string LockPath() const { return session->StateFolder() + "/ambrel/colord-DUMMY0.lock"; }

    // Moves the user's profile into the icc folder (whole, as the store would
    // otherwise read a part of it), waits until colord has
    // it and makes it the device's default; colord's object of it ("" when
    // that fails).
    std::string MakeUserProfileDefault(const ambrel_test::IccBytes& user, const std::string& name = "user-p3.icc") {
        const std::string file = session->IccFolder() + "/" + name;
        ambrel_test::WriteFile(session->folder().At(name), user);
        EXPECT_EQ(std::rename(session->folder().At(name).c_str(), file.c_str()), 0);
        std::string profile, why;
        if (!Eventually([&] {
                return colord_.FindProfileByFilename(file, &profile, &why) == ColordLookup::kFound;
            }) ||
            !colord_.AddProfile(kDevicePath, profile, &why) ||
            !colord_.MakeProfileDefault(kDevicePath, profile, &why)) {
            ADD_FAILURE() << "the user's profile is not the default: " << why;
            return "";
        }
        return profile;
    }

    std::unique_ptr<TestDisplay> x_;
    RRCrtc crtc_ = 0;
    ColordClient colord_;
};

// Several runs of the tool started together, each with its own streams.
struct ConcurrentRuns {
    ambrel_test::TempFolder capture;
    std::vector<pid_t> pids;
    std::vector<ToolRun> runs;

    void Start(const std::vector<std::vector<std::string>>& argsEach) {
        for (size_t i = 0; i < argsEach.size(); ++i) {
            std::vector<std::string> argv = {ambrel_cli_test::ToolPath()};
            argv.insert(argv.end(), argsEach[i].begin(), argsEach[i].end());
            pids.push_back(StartProgram(argv, capture.At("out" + std::to_string(i)),
                                        capture.At("err" + std::to_string(i))));
        }
    }
    void Wait() {
        for (size_t i = 0; i < pids.size(); ++i) {
            int status = 0;
            ToolRun run;
            if (pids[i] > 0 && waitpid(pids[i], &status, 0) == pids[i]) {
                run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            run.out = ReadFileBytes(capture.At("out" + std::to_string(i)));
            run.err = ReadFileBytes(capture.At("err" + std::to_string(i)));
            runs.push_back(run);
        }
    }
};

TEST_F(ColordRouteTest, SetPutsTheRampOnTheCrtcAndASecondSetReplacesOurProfile) {
    // No profile anywhere yet: the built-in defaults characterise the panel,
    // over the identity calibration.
    const ToolRun outputs = RunTool({"outputs", "--json"});
    ASSERT_EQ(outputs.exitCode, 0) << outputs.err;
    ASSERT_EQ(outputs.Json()["outputs"][0]["profile"]["source"].String(), "defaults");
    const int size = int(Crtc().plane[0].size());
    const Gamma want3400 = ExpectedRamp(kSrgb, DefaultGains(3400), 1.0, size);
    const Gamma want4500 = ExpectedRamp(kSrgb, DefaultGains(4500), 1.0, size);
    const Gamma at3400 = RandrRamp("3400");
    const Gamma at4500 = RandrRamp("4500");
    ASSERT_GT(Farthest(at3400, at4500), 100) << "the two temperatures must differ";

    const ToolRun first = RunTool({"set", "3400", "--via", "colord"});
    ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
    EXPECT_LE(Farthest(Crtc(), want3400), kTolerance) << first.out;
    EXPECT_LE(Farthest(Crtc(), at3400), kTolerance) << first.out;
    std::vector<std::string> profiles = DeviceProfiles();
    ASSERT_EQ(profiles.size(), 1u);
    const std::string file = session->IccFolder() + "/ambrel-reading-DUMMY0.icc";
    EXPECT_EQ(Filename(profiles[0]), file);

    const ToolRun second = RunTool({"set", "4500", "--via", "colord"});
    ASSERT_EQ(second.exitCode, 0) << second.err << second.out;
    EXPECT_LE(Farthest(Crtc(), want4500), kTolerance);
    EXPECT_LE(Farthest(Crtc(), at4500), kTolerance);
    profiles = DeviceProfiles();
    ASSERT_EQ(profiles.size(), 1u) << "our earlier profile must leave the device";
    EXPECT_EQ(Filename(profiles[0]), file);
    EXPECT_EQ(OurFiles(), std::vector<std::string>{"ambrel-reading-DUMMY0.icc"});

    // mutter now shows our profile as the screen's: solving on it again
    // would compound the ramps, so the same temperature gives the same ramp.
    const ToolRun again = RunTool({"set", "3400", "--via", "colord", "--json"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_LE(Farthest(Crtc(), want3400), kTolerance);
    EXPECT_LE(Farthest(Crtc(), at3400), kTolerance);
    EXPECT_EQ(again.Json()["route"].String(), "colord");
    EXPECT_EQ(again.Json()["outputs"][0]["route"].String(), "colord");
}

TEST_F(ColordRouteTest, OutputsShowTheColordRouteUnderAuto) {
    const ToolRun run = RunTool({"outputs", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Json()["outputs"][0]["name"].String(), "DUMMY0");
    EXPECT_EQ(run.Json()["outputs"][0]["route"].String(), "colord");
}

// reset gives the device the default it had before the first set, and the
// CRTC the calibration under it: none (the identity ramp), or the user's
// own profile, made default by the test before the set.
TEST_F(ColordRouteTest, ResetGivesTheDeviceItsEarlierDefaultAndTheCrtcItsCalibration) {
    for (const bool userDefault : {false, true}) {
        SCOPED_TRACE(userDefault ? "the user's profile the default" : "no default");
        uint16_t table[3][256];
        const ambrel_test::IccBytes user = UserProfile(table);
        std::vector<std::string> before;
        if (userDefault) {
            before = {MakeUserProfileDefault(user)};
            ASSERT_FALSE(before[0].empty());
        } else {
            for (int c = 0; c < 3; ++c) {
                for (int i = 0; i < 256; ++i) table[c][i] = uint16_t(i * 256);
            }
        }
        const int size = int(Crtc().plane[0].size());
        const Gamma calibration = ambrel_x11_test::ExpectedGamma(table, size);
        const Gamma want = ExpectedRamp(table, userDefault ? UserGains(3400) : DefaultGains(3400), 1.0, size);
        // mutter puts the user's calibration on and shows the profile on the root window.
        if (userDefault) {
            ASSERT_TRUE(Eventually([&] { return Farthest(Crtc(), calibration) <= 1; }));
            ASSERT_TRUE(Eventually([&] {
                const ToolRun o = RunTool({"outputs", "--json"});
                return o.exitCode == 0 && o.Json()["outputs"][0]["profile"]["source"].String() == "root-window";
            }));
        }
        ASSERT_EQ(DeviceProfiles(), before);

        // Solved on the user's profile (the root window's) over its calibration;
        // the second set solves on it again, not on our profile in its place.
        const Gamma at3400 = RandrRamp("3400");
        for (int round = 0; round < 2; ++round) {
            const ToolRun set = RunTool({"set", "3400"});
            ASSERT_EQ(set.exitCode, 0) << set.err << set.out;
            EXPECT_NE(set.out.find("route: colord"), std::string::npos) << set.out;
            EXPECT_LE(Farthest(Crtc(), want), kTolerance) << "round " << round;
            EXPECT_LE(Farthest(Crtc(), at3400), kTolerance) << "round " << round;
        }
        EXPECT_GT(Farthest(Crtc(), calibration), 100);
        // The reading profile is the panel's own: its colorants and white as
        // the user's profile holds them (through the same Bradford adaptation,
        // each stored to 1/65536), and a 'desc' that names the temperature.
        const std::string reading = session->IccFolder() + "/ambrel-reading-DUMMY0.icc";
        EXPECT_NE(ambrel_cli_test::ReadFileBytes(reading).find("ambrel 3400 K, DUMMY0"),
                  std::string::npos);
        if (userDefault) {
            const std::string userFile = session->IccFolder() + "/user-p3.icc";
            const auto ours = RunTool({"check-profile", reading, "--json"}).Json()["items"];
            const auto theirs = RunTool({"check-profile", userFile, "--json"}).Json()["items"];
            for (const char* tag : {"rXYZ", "gXYZ", "bXYZ", "wtpt"}) {
                for (const char* c : {"X", "Y", "Z"}) {
                    EXPECT_NEAR(ours[tag]["stored"][c].Number(), theirs[tag]["stored"][c].Number(), 1e-4)
                        << tag << " " << c;
                }
            }
        }

        const ToolRun reset = RunTool({"reset"});
        ASSERT_EQ(reset.exitCode, 0) << reset.err << reset.out;
        EXPECT_EQ(DeviceProfiles(), before);
        EXPECT_LE(Farthest(Crtc(), calibration), kTolerance);
        EXPECT_TRUE(OurFiles().empty());

        // Nothing to undo: nothing changes, and that is said.
        const Gamma afterReset = Crtc();
        const ToolRun nothing = RunTool({"reset", "--via", "colord"});
        ASSERT_EQ(nothing.exitCode, 0) << nothing.err;
        EXPECT_NE(nothing.out.find("nothing to undo"), std::string::npos) << nothing.out;
        EXPECT_EQ(DeviceProfiles(), before);
        EXPECT_EQ(Crtc(), afterReset);
    }
}

// Sets started together are taken one at a time on the output: each says
// "written" only when its own profile is the default at its end, and what
// stays is the profile and the ramp of the last one, which the lock names.
// Each round starts from a device without our profile, so the first set's
// state is raced for too.
TEST_F(ColordRouteTest, ConcurrentSetsAreTakenInTurnAndTheLastOneStays) {
    const int size = int(Crtc().plane[0].size());
    const std::vector<int> kelvins = {2700, 3400, 4500, 5600};
    std::map<int, Gamma> want;
    for (int k : kelvins) want[k] = ExpectedRamp(kSrgb, DefaultGains(k), 1.0, size);
    ASSERT_GT(Farthest(want[3400], want[4500]), 100) << "the temperatures must differ";
    const std::string reading = session->IccFolder() + "/ambrel-reading-DUMMY0.icc";
    for (const size_t together : {size_t(2), size_t(4)}) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::to_string(together) + " together, round " + std::to_string(round));
            ConcurrentRuns sets;
            std::vector<std::vector<std::string>> args;
            for (size_t i = 0; i < together; ++i) {
                args.push_back({"set", std::to_string(kelvins[i]), "--via", "colord"});
            }
            sets.Start(args);
            sets.Wait();
            std::map<int, pid_t> writtenBy;
            for (size_t i = 0; i < together; ++i) {
                const ToolRun& run = sets.runs[i];
                const bool written = run.out.find("\n  written\n") != std::string::npos;
                EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode;
                EXPECT_EQ(written, run.exitCode == 0) << run.out << run.err;
                if (run.exitCode != 0) {
                    EXPECT_EQ(run.ErrLines().size(), 1u) << run.err;
                }
                if (written) writtenBy[kelvins[i]] = sets.pids[i];
            }
            // The default is our one profile, and the one of a set that said so.
            const std::vector<std::string> profiles = DeviceProfiles();
            ASSERT_EQ(profiles.size(), 1u);
            EXPECT_EQ(Filename(profiles[0]), reading);
            const std::string bytes = ReadFileBytes(reading);
            int shown = 0;
            for (int k : kelvins) {
                if (bytes.find("ambrel " + std::to_string(k) + " K, DUMMY0") != std::string::npos) shown = k;
            }
            ASSERT_EQ(writtenBy.count(shown), 1u) << "the default is of " << shown << " K";
            EXPECT_LE(Farthest(Crtc(), want[shown]), kTolerance) << shown << " K";
            // The lock's last holder, which names itself in the lock file.
            EXPECT_EQ(std::atol(ReadFileBytes(LockPath()).c_str()), long(writtenBy[shown]));

            const ToolRun reset = RunTool({"reset", "--via", "colord"});
            ASSERT_EQ(reset.exitCode, 0) << reset.err << reset.out;
            ASSERT_TRUE(DeviceProfiles().empty());
        }
    }
}

// While another command holds the output, set waits for it and then writes.
TEST_F(ColordRouteTest, SetWaitsForTheOutputsLockAndThenWrites) {
    const int size = int(Crtc().plane[0].size());
    session->folder().MakeFolder("home/.local/state/ambrel");
    const int fd = ::open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ConcurrentRuns set;
    set.Start({{"set", "3400", "--via", "colord"}});
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(DeviceProfiles().empty()) << "set must wait for the lock";
    ::close(fd);
    set.Wait();
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(800));
    ASSERT_EQ(set.runs[0].exitCode, 0) << set.runs[0].err << set.runs[0].out;
    EXPECT_LE(Farthest(Crtc(), ExpectedRamp(kSrgb, DefaultGains(3400), 1.0, size)), kTolerance);
}

// Without its state (gone, emptied, cut short) reset still takes our
// profile off the device and says that the default before the first set
// cannot be named; colord's default is then the next profile of the device,
// the user's own where it had one.
TEST_F(ColordRouteTest, ResetWithoutAnIntactStateStillTakesOurProfileOff) {
    struct Case {
        const char* name;
        bool userDefault;
        long keep;  // bytes of the state left; -1: the file removed
        const char* said;
    };
    const Case cases[] = {
        {"removed", false, -1, "no state"},
        {"emptied", false, 0, "damaged"},
        {"cut short", false, 140, "damaged"},
        {"cut short over the user's default", true, 200, "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> before;
        uint16_t table[3][256];
        const ambrel_test::IccBytes user = UserProfile(table);
        if (c.userDefault) {
            before = {MakeUserProfileDefault(user)};
            ASSERT_FALSE(before[0].empty());
        }
        const int size = int(Crtc().plane[0].size());
        if (!c.userDefault) {
            for (int ch = 0; ch < 3; ++ch) {
                for (int i = 0; i < 256; ++i) table[ch][i] = uint16_t(i * 256);
            }
        }
        const Gamma calibration = ambrel_x11_test::ExpectedGamma(table, size);
        if (c.userDefault) {
            ASSERT_TRUE(Eventually([&] { return Farthest(Crtc(), calibration) <= 1; }));
        }

        const ToolRun set = RunTool({"set", "3400", "--via", "colord"});
        ASSERT_EQ(set.exitCode, 0) << set.err << set.out;
        ASSERT_GT(Farthest(Crtc(), calibration), 100);
        if (c.keep < 0) {
            ASSERT_EQ(::unlink(StatePath().c_str()), 0);
        } else {
            ASSERT_EQ(::truncate(StatePath().c_str(), c.keep), 0);
        }

        const ToolRun reset = RunTool({"reset"});
        EXPECT_EQ(reset.exitCode, 0) << reset.err << reset.out;
        EXPECT_NE(reset.out.find("route: colord"), std::string::npos) << reset.out;
        EXPECT_NE(reset.out.find("cannot be named"), std::string::npos) << reset.out;
        EXPECT_NE(reset.out.find(c.said), std::string::npos) << reset.out;
        EXPECT_EQ(reset.out.find("nothing to undo"), std::string::npos) << reset.out;
        EXPECT_EQ(DeviceProfiles(), before);
        EXPECT_TRUE(OurFiles().empty());
        EXPECT_TRUE(Eventually([&] { return Farthest(Crtc(), calibration) <= kTolerance; }));
        // The damaged state is gone with what it described: a set starts anew.
        EXPECT_TRUE(ReadFileBytes(StatePath()).empty());
        const ToolRun again = RunTool({"reset", "--via", "colord"});
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_NE(again.out.find("nothing to undo"), std::string::npos) << again.out;
    }
}

TEST_F(ColordRouteTest, ColordStoppedFailsWithOneLineAndAutoTakesRandr) {
    const Gamma at3400 = RandrRamp("3400");
    session->StopColord();
    const Gamma untouched = Crtc();
    const ToolRun viaColord = RunTool({"set", "3400", "--via", "colord"});
    EXPECT_EQ(viaColord.exitCode, 1);
    ASSERT_EQ(viaColord.ErrLines().size(), 1u) << viaColord.err;
    EXPECT_NE(viaColord.err.find("colord is not running"), std::string::npos) << viaColord.err;
    EXPECT_NE(viaColord.err.find("route colord"), std::string::npos) << viaColord.err;
    EXPECT_EQ(Crtc(), untouched);

    const ToolRun outputs = RunTool({"outputs", "--json"});
    ASSERT_EQ(outputs.exitCode, 0) << outputs.err;
    EXPECT_EQ(outputs.Json()["outputs"][0]["route"].String(), "randr");
    const ToolRun viaAuto = RunTool({"set", "3400"});
    ASSERT_EQ(viaAuto.exitCode, 0) << viaAuto.err;
    EXPECT_EQ(Crtc(), at3400);
    EXPECT_EQ(viaAuto.out.find("Wayland"), std::string::npos) << viaAuto.out;

    // On a Wayland session RandR, asked for by name, reaches Xwayland only:
    // written, and said. The session's own compositor is not there.
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    const ToolRun onWayland = RunTool({"set", "3400", "--via", "randr", "--json"});
    const ToolRun noCompositor = RunTool({"set", "3400"});
    unsetenv("WAYLAND_DISPLAY");
    ASSERT_EQ(onWayland.exitCode, 0) << onWayland.err;
    const std::string note = onWayland.Json()["outputs"][0]["routeNote"].String();
    EXPECT_NE(note.find("reaches Xwayland only"), std::string::npos) << note;
    EXPECT_EQ(noCompositor.exitCode, 1);
    ASSERT_EQ(noCompositor.ErrLines().size(), 1u) << noCompositor.err;
    EXPECT_NE(noCompositor.err.find("no Wayland compositor at wayland-0"), std::string::npos) << noCompositor.err;
}

// The display device of DUMMY0 as a desktop other than GNOME creates it,
// held for as long as the connection lives.
struct ForeignDevice {
    sd_bus* bus = nullptr;
    bool Create(std::string* why) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        int r = sd_bus_open_system(&bus);
        if (r >= 0) {
            r = sd_bus_call_method(bus, "org.freedesktop.ColorManager", "/org/freedesktop/ColorManager",
                                   "org.freedesktop.ColorManager", "CreateDevice", &error, &reply,
                                   "ssa{ss}", "xrandr-DUMMY0", "temp", 2, "Kind", "display",
                                   "XRANDR_name", "DUMMY0");
        }
        if (r < 0) *why = error.message != nullptr ? error.message : "no system bus";
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        return r >= 0;
    }
    ~ForeignDevice() { sd_bus_flush_close_unref(bus); }
};

TEST_F(ColordRouteTest, NoDeviceAndARampThatNeverArrivesEachFailWithOneLine) {
    session->StopMutter();
    std::string device, why;
    ASSERT_TRUE(Eventually([&] {
        return colord_.FindDisplayDevice("DUMMY0", &device, &why) == ColordLookup::kMissing;
    })) << "colord keeps mutter's device";
    const Gamma untouched = Crtc();
    const ToolRun noDevice = RunTool({"set", "3400", "--via", "colord"});
    EXPECT_EQ(noDevice.exitCode, 1);
    ASSERT_EQ(noDevice.ErrLines().size(), 1u) << noDevice.err;
    EXPECT_NE(noDevice.err.find("colord has no display device for DUMMY0"), std::string::npos)
        << noDevice.err;
    EXPECT_EQ(Crtc(), untouched);

    // A device, but no compositor that applies its default: the RandR
    // read-back sees the CRTC unchanged.
    ForeignDevice foreign;
    ASSERT_TRUE(foreign.Create(&why)) << why;
    const ToolRun never = RunTool({"set", "3400", "--via", "colord"});
    EXPECT_EQ(never.exitCode, 1);
    ASSERT_EQ(never.ErrLines().size(), 1u) << never.err;
    EXPECT_NE(never.err.find("did not arrive"), std::string::npos) << never.err;
    EXPECT_NE(never.err.find("route colord"), std::string::npos) << never.err;

    // auto takes RandR where no mutter applies colord's profiles.
    const ToolRun outputs = RunTool({"outputs", "--json"});
    ASSERT_EQ(outputs.exitCode, 0) << outputs.err;
    EXPECT_EQ(outputs.Json()["outputs"][0]["route"].String(), "randr");
}

// Another program makes its own profile the default while set waits for its
// ramp: set fails naming the output, though the ramp arrived. The device is
// a foreign one (no mutter), so the test plays the compositor and puts the
// ramp on the CRTC itself, after the other default was chosen.
TEST_F(ColordRouteTest, ADefaultAnotherProgramChoseMeanwhileIsNoWrite) {
    const Gamma at3400 = RandrRamp("3400");
    session->StopMutter();
    std::string device, why;
    ASSERT_TRUE(Eventually([&] {
        return colord_.FindDisplayDevice("DUMMY0", &device, &why) == ColordLookup::kMissing;
    }));
    ForeignDevice foreign;
    ASSERT_TRUE(foreign.Create(&why)) << why;
    ASSERT_EQ(colord_.FindDisplayDevice("DUMMY0", &device, &why), ColordLookup::kFound) << why;
    uint16_t table[3][256];
    const std::string file = session->folder().At("other.icc");
    ambrel_test::WriteFile(file, UserProfile(table));
    std::string other;
    ASSERT_TRUE(colord_.CreateProfile("other-program", file, &other, &why)) << why;
    ASSERT_TRUE(colord_.AddProfile(device, other, &why)) << why;

    ConcurrentRuns set;
    set.Start({{"set", "3400", "--via", "colord"}});
    std::vector<std::string> profiles;
    const bool oursDefault = Eventually([&] {
        return colord_.DeviceProfiles(device, &profiles, &why) && !profiles.empty() &&
               profiles[0] != other;
    });
    if (oursDefault) {
        EXPECT_TRUE(colord_.MakeProfileDefault(device, other, &why)) << why;
        x_->WriteGamma(crtc_, at3400);
    }
    set.Wait();
    ASSERT_TRUE(oursDefault) << set.runs[0].err;
    EXPECT_EQ(set.runs[0].exitCode, 1) << set.runs[0].out;
    ASSERT_EQ(set.runs[0].ErrLines().size(), 1u) << set.runs[0].err;
    EXPECT_NE(set.runs[0].err.find("another program changed the default profile of DUMMY0"),
              std::string::npos)
        << set.runs[0].err;
    EXPECT_EQ(set.runs[0].out.find("\n  written\n"), std::string::npos) << set.runs[0].out;
}

// A failure of the colord route after it was chosen (here: no folder for the
// reading profile, a file in its place): under auto RandR writes instead and
// says so; named by --via colord it is exit 1 with one line.
TEST_F(ColordRouteTest, AFailingColordRouteFallsBackToRandrUnderAutoAndSaysSo) {
    const Gamma at3400 = RandrRamp("3400");
    ASSERT_EQ(::rmdir(session->IccFolder().c_str()), 0);
    session->folder().Write("home/.local/share/icc", std::string("in the way"));
    const Gamma untouched = Crtc();

    const ToolRun viaColord = RunTool({"set", "3400", "--via", "colord"});
    EXPECT_EQ(viaColord.exitCode, 1);
    ASSERT_EQ(viaColord.ErrLines().size(), 1u) << viaColord.err;
    EXPECT_NE(viaColord.err.find("route colord"), std::string::npos) << viaColord.err;
    EXPECT_EQ(Crtc(), untouched);

    const ToolRun viaAuto = RunTool({"set", "3400", "--json"});
    ASSERT_EQ(viaAuto.exitCode, 0) << viaAuto.err << viaAuto.out;
    EXPECT_EQ(Crtc(), at3400);
    const std::string note = viaAuto.Json()["outputs"][0]["routeNote"].String();
    EXPECT_NE(note.find("written through RandR instead"), std::string::npos) << note;
}

TEST_F(ColordRouteTest, ViaTakesOnlyItsThreeWords) {
    const ToolRun run = RunTool({"set", "3400", "--via", "wayland"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.ErrLines().size(), 1u) << run.err;
}

// run on this desktop goes through colord as set does: the user's profile,
// the device's default, characterises the panel, also after a set left our
// reading profile in its place; while it runs our profile is the default,
// and SIGTERM gives the device the user's profile back and the CRTC its
// calibration.
TEST_F(ColordRouteTest, RunGoesThroughColordOnTheUsersProfileAndGivesItBackAtStop) {
    uint16_t table[3][256];
    const ambrel_test::IccBytes user = UserProfile(table);
    const std::vector<std::string> before = {MakeUserProfileDefault(user)};
    ASSERT_FALSE(before[0].empty());
    const int size = int(Crtc().plane[0].size());
    const Gamma calibration = ambrel_x11_test::ExpectedGamma(table, size);
    ASSERT_TRUE(Eventually([&] { return Farthest(Crtc(), calibration) <= 1; }));
    const std::string reading = session->IccFolder() + "/ambrel-reading-DUMMY0.icc";

    // --via randr leaves colord as it is, and puts the same ramp on the CRTC.
    struct Round {
        const char* what;
        bool afterSet;
        const char* via;
    };
    for (const Round& round : {Round{"the user's profile the default", false, "auto"},
                               Round{"right after a set", true, "auto"}, Round{"--via randr", false, "randr"}}) {
        SCOPED_TRACE(round.what);
        if (round.afterSet) {
            const ToolRun set = RunTool({"set", "5000"});
            ASSERT_EQ(set.exitCode, 0) << set.err << set.out;
            ASSERT_EQ(Filename(DeviceProfiles().at(0)), reading);
        }
        const Gamma want = ExpectedRamp(table, UserGains(3400), 1.0, size);
        ambrel_x11_test::RunningTool run({"run", "--location", "52.52:13.40", "--at", "2026-12-24T23:00:00Z",
                                          "--temperatures", "6500:3400", "--fade", "0", "--via", round.via});
        EXPECT_TRUE(Eventually([&] { return Farthest(Crtc(), want) <= kTolerance; }, std::chrono::seconds(8)))
            << "farthest " << Farthest(Crtc(), want) << "\n" << run.Err();
        if (std::string(round.via) == "randr") {
            EXPECT_EQ(DeviceProfiles(), before) << run.Err();
        } else {
            const std::vector<std::string> during = DeviceProfiles();
            ASSERT_FALSE(during.empty());
            EXPECT_EQ(Filename(during[0]), reading) << run.Err();
            EXPECT_NE(ambrel_cli_test::ReadFileBytes(reading).find("ambrel 3400 K, DUMMY0"), std::string::npos);
        }
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(std::chrono::seconds(15)), 0) << run.Err();
        EXPECT_EQ(DeviceProfiles(), before) << run.Err();
        EXPECT_TRUE(Eventually([&] { return Farthest(Crtc(), calibration) <= kTolerance; }))
            << "farthest " << Farthest(Crtc(), calibration);
        EXPECT_TRUE(OurFiles().empty());
    }
}

// While run runs, the user makes another profile the display's default (in
// the desktop's colour settings): a display profile characterises the
// output from then on, and the reading ramp is built on its calibration; one
// that cannot characterise leaves the characterisation as it was. Either is
// said once, our reading profile is the default again, and SIGTERM gives the
// device the user's choice, not the default from before the run; so does
// reset after the run was killed.
TEST_F(ColordRouteTest, RunTakesTheDefaultTheUserChoosesWhileItRuns) {
    uint16_t table[3][256];
    const ambrel_test::IccBytes user = UserProfile(table);
    const std::string first = MakeUserProfileDefault(user);
    ASSERT_FALSE(first.empty());
    const int size = int(Crtc().plane[0].size());
    const std::string reading = session->IccFolder() + "/ambrel-reading-DUMMY0.icc";
    const Gamma before = ExpectedRamp(table, UserGains(3400), 1.0, size);

    struct Case {
        const char* what;
        uint32_t deviceClass;
        bool characterises;
        bool killed;
    };
    for (const Case& c : {Case{"a display profile", ambrel_test::Sig("mntr"), true, false},
                          Case{"a printer profile", ambrel_test::Sig("prtr"), false, false},
                          Case{"a display profile, the run killed", ambrel_test::Sig("mntr"), true, true}}) {
        SCOPED_TRACE(c.what);
        // mutter shows the user's profile on the root window some time after
        // its calibration reached the CRTC: a run started in between would
        // characterise what the root window showed before.
        ASSERT_TRUE(Eventually([&] { return x_->RootIccProfile() == std::string(user.begin(), user.end()); }));
        ambrel_x11_test::RunningTool run({"run", "--location", "52.52:13.40", "--at", "2026-12-24T23:00:00Z",
                                          "--temperatures", "6500:3400", "--fade", "0"});
        ASSERT_TRUE(Eventually([&] { return Farthest(Crtc(), before) <= kTolerance; }, std::chrono::seconds(8)))
            << "farthest " << Farthest(Crtc(), before) << "\n" << run.Err();

        uint16_t chosenTable[3][256];
        const std::string name = std::string("chosen-") + (c.characterises ? "display" : "printer") + ".icc";
        const std::string chosen = MakeUserProfileDefault(
            UserProfile(chosenTable, kChosenColorants, {0.94, 1.0, 0.86}, c.deviceClass), name);
        ASSERT_FALSE(chosen.empty());
        const std::string file = session->IccFolder() + "/" + name;
        const std::string said = c.characterises
                                     ? "DUMMY0: the display's default profile is now " + file +
                                           " (chosen by the user); it characterises DUMMY0 from now on"
                                     : "DUMMY0: the display's default profile is now " + file +
                                           " (chosen by the user), which cannot characterise DUMMY0";
        const Gamma want = c.characterises ? ExpectedRamp(chosenTable, GainsOn(kChosenColorants, 3400), 1.0, size)
                                           : before;
        EXPECT_TRUE(Eventually([&] {
            const std::vector<std::string> now = DeviceProfiles();
            return run.Err().find(said) != std::string::npos && !now.empty() && Filename(now[0]) == reading &&
                   Farthest(Crtc(), want) <= kTolerance;
        })) << "farthest " << Farthest(Crtc(), want) << "\n" << run.Err();
        EXPECT_NE(ambrel_cli_test::ReadFileBytes(reading).find("ambrel 3400 K, DUMMY0"), std::string::npos);
        std::this_thread::sleep_for(std::chrono::seconds(3));  // a read-back more: said once
        const std::string err = run.Err();
        EXPECT_EQ(err.find(said), err.rfind(said)) << err;
        EXPECT_EQ(err.find("was changed by another program"), std::string::npos) << err;

        if (c.killed) {
            run.Signal(SIGKILL);
            EXPECT_EQ(run.Wait(std::chrono::seconds(5)), 128 + SIGKILL);
            const ToolRun reset = RunTool({"reset"});
            EXPECT_EQ(reset.exitCode, 0) << reset.err << reset.out;
        } else {
            run.Signal(SIGTERM);
            EXPECT_EQ(run.Wait(std::chrono::seconds(15)), 0) << run.Err();
        }
        EXPECT_EQ(DeviceProfiles().at(0), chosen) << run.Err();
        if (c.characterises) {
            const Gamma calibration = ambrel_x11_test::ExpectedGamma(chosenTable, size);
            EXPECT_TRUE(Eventually([&] { return Farthest(Crtc(), calibration) <= kTolerance; }))
                << "farthest " << Farthest(Crtc(), calibration);
        }
        EXPECT_TRUE(OurFiles().empty());
        // The next round starts again from the first user's profile.
        std::string why;
        ASSERT_TRUE(colord_.MakeProfileDefault(kDevicePath, first, &why)) << why;
        ASSERT_TRUE(colord_.RemoveProfile(kDevicePath, chosen, &why)) << why;
        ASSERT_TRUE(Eventually([&] { return Farthest(Crtc(), ambrel_x11_test::ExpectedGamma(table, size)) <= 1; }));
    }
}

// A default the user chooses while run's first write still waits for the
// CRTC: that write fails (the default changed meanwhile), and the choice is
// then taken as any later one is, instead of the output being left on it
// with the run's own characterisation forgotten.
TEST_F(ColordRouteTest, RunTakesADefaultChosenDuringItsFirstWrite) {
    uint16_t table[3][256];
    ASSERT_FALSE(MakeUserProfileDefault(UserProfile(table)).empty());
    const int size = int(Crtc().plane[0].size());
    const std::string reading = session->IccFolder() + "/ambrel-reading-DUMMY0.icc";
    ambrel_x11_test::RunningTool run({"run", "--location", "52.52:13.40", "--at", "2026-12-24T23:00:00Z",
                                      "--temperatures", "6500:3400", "--fade", "0"});
    // The reading profile's file is written before it is registered and
    // waited for on the CRTC: the choice lands inside that write.
    ASSERT_TRUE(Eventually([&] { return access(reading.c_str(), F_OK) == 0; }, std::chrono::seconds(8)))
        << run.Err();
    uint16_t chosenTable[3][256];
    const std::string name = "chosen-display.icc";
    ASSERT_FALSE(MakeUserProfileDefault(UserProfile(chosenTable, kChosenColorants, {0.94, 1.0, 0.86},
                                                    ambrel_test::Sig("mntr")),
                                        name)
                     .empty());
    const std::string said = "DUMMY0: the display's default profile is now " + session->IccFolder() + "/" + name +
                             " (chosen by the user); it characterises DUMMY0 from now on";
    const Gamma want = ExpectedRamp(chosenTable, GainsOn(kChosenColorants, 3400), 1.0, size);
    EXPECT_TRUE(Eventually([&] {
        const std::vector<std::string> now = DeviceProfiles();
        return run.Err().find(said) != std::string::npos && !now.empty() && Filename(now[0]) == reading &&
               Farthest(Crtc(), want) <= kTolerance;
    }, std::chrono::seconds(10))) << "farthest " << Farthest(Crtc(), want) << "\n" << run.Err();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::seconds(15)), 0) << run.Err();
}

// Through colord a step is a profile written and made the default: a fade
// takes one a second, in larger steps, and still ends on time; SIGUSR1 puts
// the calibration on and takes it off again, and SIGHUP's new night comes
// through the same route.
TEST_F(ColordRouteTest, RunPacesItsColordWritesAndTakesSignalsThere) {
    const int size = int(Crtc().plane[0].size());
    const std::string reading = session->IccFolder() + "/ambrel-reading-DUMMY0.icc";
    const std::string config = session->folder().At("ambrel.conf");
    const auto writeConfig = [&config](const std::string& text) {
        ambrel_test::WriteFile(config, ambrel_test::IccBytes(text.begin(), text.end()));
    };
    writeConfig("[run]\nlocation = 52.52:13.40\ntemperatures = 6500:3400\n");
    const auto start = std::chrono::steady_clock::now();
    ambrel_x11_test::RunningTool run(
        {"run", "--config", config, "--at", "2026-12-24T23:00:00Z", "--fade", "3"});
    // Every temperature the reading profile names while the fade runs.
    std::vector<std::string> named;
    const auto deadline = start + std::chrono::seconds(6);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string bytes = ambrel_cli_test::ReadFileBytes(reading);
        const size_t at = bytes.find("ambrel ");
        const size_t end = at == std::string::npos ? at : bytes.find(" K,", at);
        if (end != std::string::npos) {
            const std::string kelvin = bytes.substr(at + 7, end - at - 7);
            if (named.empty() || named.back() != kelvin) named.push_back(kelvin);
            if (kelvin == "3400") break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_FALSE(named.empty()) << run.Err();
    EXPECT_EQ(named.back(), "3400") << run.Err();
    // 3 s at one write a second: three steps (a poll may miss one), the
    // last on time give or take a write.
    EXPECT_GE(named.size(), 2u);
    EXPECT_LE(named.size(), 3u);
    EXPECT_GT(took, 2.5);
    EXPECT_LT(took, 4.5);
    const Gamma night = ExpectedRamp(kSrgb, DefaultGains(3400), 1.0, size);
    EXPECT_TRUE(Eventually([&] { return Farthest(Crtc(), night) <= kTolerance; })) << run.Err();

    // The identity calibration, entry i = i x 256.
    uint16_t table[3][256];
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) table[c][i] = uint16_t(i * 256);
    }
    const Gamma identity = ambrel_x11_test::ExpectedGamma(table, size);
    run.Signal(SIGUSR1);
    EXPECT_TRUE(Eventually([&] { return Farthest(Crtc(), identity) <= kTolerance; }, std::chrono::seconds(8)))
        << "farthest " << Farthest(Crtc(), identity) << "\n" << run.Err();
    EXPECT_EQ(Filename(DeviceProfiles().at(0)), reading);
    run.Signal(SIGUSR1);
    EXPECT_TRUE(Eventually([&] { return Farthest(Crtc(), night) <= kTolerance; }, std::chrono::seconds(8)))
        << run.Err();

    writeConfig("[run]\nlocation = 52.52:13.40\ntemperatures = 6500:4500\n");
    run.Signal(SIGHUP);
    const Gamma milder = ExpectedRamp(kSrgb, DefaultGains(4500), 1.0, size);
    EXPECT_TRUE(Eventually([&] { return Farthest(Crtc(), milder) <= kTolerance; }, std::chrono::seconds(8)))
        << run.Err();
    EXPECT_EQ(Filename(DeviceProfiles().at(0)), reading);

    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::seconds(15)), 0) << run.Err();
    EXPECT_TRUE(DeviceProfiles().empty());
    EXPECT_TRUE(OurFiles().empty());
}

// run takes the output's lock for each write through colord: it waits for
// a set that holds it, and a set while it runs is taken in turn, then put
// right by run's read-back.
TEST_F(ColordRouteTest, RunTakesTheOutputsLockForEachWrite) {
    const int size = int(Crtc().plane[0].size());
    const Gamma held = Crtc();
    const Gamma night = ExpectedRamp(kSrgb, DefaultGains(3400), 1.0, size);
    session->folder().MakeFolder("home/.local/state/ambrel");
    const int fd = ::open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ambrel_x11_test::RunningTool run({"run", "--location", "52.52:13.40", "--at", "2026-12-24T23:00:00Z",
                                      "--temperatures", "6500:3400", "--fade", "0"});
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(DeviceProfiles().empty()) << "run must wait for the lock";
    EXPECT_EQ(Crtc(), held);
    ::close(fd);
    EXPECT_TRUE(Eventually([&] { return Farthest(Crtc(), night) <= kTolerance; })) << run.Err();

    const ToolRun set = RunTool({"set", "4500"});
    EXPECT_EQ(set.exitCode, 0) << set.err << set.out;
    EXPECT_TRUE(Eventually([&] { return Farthest(Crtc(), night) <= kTolerance; }, std::chrono::seconds(8)))
        << run.Err();
    EXPECT_NE(run.Err().find("changed by another program: put back"), std::string::npos) << run.Err();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(std::chrono::seconds(15)), 0) << run.Err();
    EXPECT_TRUE(DeviceProfiles().empty());
}

}  // namespace
}  // namespace ambrel_desktop_test
