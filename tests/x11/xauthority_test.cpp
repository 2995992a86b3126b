// A server that lets in only clients with a cookie, as a desktop's does: the
// module finds the cookie in the authority file the way libXau does
// (XAUTHORITY, else ~/.Xauthority; the local host name and the display
// number, or a wild entry) and is refused without it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "x11/scripted_x_server.h"
#include "support/x11/xorg_server.h"
#include "support/tool_runner.h"
#include "platform/x11/session.h"
#include "support/temp_folder.h"

using namespace ambrel_x11_test;
namespace x11 = ambrel_platform;

namespace {

constexpr uint16_t kLocal = 256;
constexpr uint16_t kWild = 65535;

struct Entry {
    uint16_t family;
    std::string address;
    std::string number;
    std::string name;
    std::string data;
};

// The authority file format: big-endian 16-bit family and counted strings.
std::string AuthorityFile(const std::vector<Entry>& entries) {
    std::string bytes;
    auto put16 = [&](size_t v) {
        bytes += char((v >> 8) & 0xFF);
        bytes += char(v & 0xFF);
    };
    auto counted = [&](const std::string& s) {
        put16(s.size());
        bytes += s;
    };
    for (const Entry& e : entries) {
        put16(e.family);
        counted(e.address);
        counted(e.number);
        counted(e.name);
        counted(e.data);
    }
    return bytes;
}

std::string HostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

const std::string kCookie("\x5a\x01\xc3\x7e\x00\x99\x42\x10\xfe\x27\x8b\x33\x61\x0d\xa4\x5c", 16);
const std::string kOtherCookie(16, '\x11');
const char kMit[] = "MIT-MAGIC-COOKIE-1";

// Restores an environment variable as it was.
class EnvironmentKept {
public:
    explicit EnvironmentKept(const char* name) : name_(name) {
        const char* value = std::getenv(name);
        had_ = value != nullptr;
        if (had_) value_ = value;
    }
    ~EnvironmentKept() {
        if (had_) {
            setenv(name_, value_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_ = false;
    std::string value_;
};

}  // namespace

TEST(XAuthority, TheModulePresentsTheCookieTheAuthorityFileHoldsForTheDisplay) {
    if (!XorgServer::Installed()) {
        if (std::getenv("AMBREL_X11_TESTS_REQUIRED") != nullptr) FAIL() << "Xorg is not installed";
        GTEST_SKIP() << "Xorg or its dummy video driver is not installed";
    }
    EnvironmentKept display("DISPLAY"), authority("XAUTHORITY"), home("HOME");
    ambrel_test::TempFolder folder;
    // The server's own file: one wild entry, which also lets the fixture in.
    folder.Write("server", AuthorityFile({{kWild, "", "", kMit, kCookie}}));
    setenv("XAUTHORITY", folder.At("server").c_str(), 1);
    XorgServer server;
    server.RequireCookies(folder.At("server"));
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    setenv("DISPLAY", server.name().c_str(), 1);
    const std::string n = std::to_string(server.number());
    const std::string other = std::to_string(server.number() + 1);

    struct Case {
        const char* what;
        std::vector<Entry> entries;
        bool viaHome;  // ~/.Xauthority, XAUTHORITY unset
        bool opens;
    };
    const Case cases[] = {
        {"local entry for the display", {{kLocal, HostName(), n, kMit, kCookie}}, false, true},
        {"wild entry", {{kWild, "", "", kMit, kCookie}}, false, true},
        {"local entry without a number", {{kLocal, HostName(), "", kMit, kCookie}}, false, true},
        {"other display's entry first",
         {{kLocal, HostName(), other, kMit, kOtherCookie}, {kLocal, HostName(), n, kMit, kCookie}},
         false, true},
        {"other host's entry first",
         {{kLocal, "elsewhere", n, kMit, kOtherCookie}, {kLocal, HostName(), n, kMit, kCookie}},
         false, true},
        {"another protocol's entry first",
         {{kLocal, HostName(), n, "XDM-AUTHORIZATION-1", std::string(16, '\x01')},
          {kLocal, HostName(), n, kMit, kCookie}},
         false, true},
        {"~/.Xauthority", {{kLocal, HostName(), n, kMit, kCookie}}, true, true},
        {"wrong cookie", {{kLocal, HostName(), n, kMit, kOtherCookie}}, false, false},
        {"only another display's entry", {{kLocal, HostName(), other, kMit, kCookie}}, false, false},
        {"no entry", {}, false, false},
        {"entry cut short", {{kLocal, HostName(), n, kMit, kCookie.substr(0, 7)}}, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::string file = AuthorityFile(k.entries);
        if (std::string(k.what) == "entry cut short") file.resize(file.size() - 3);
        if (k.viaHome) {
            folder.Write("home/.Xauthority", file);
            unsetenv("XAUTHORITY");
            setenv("HOME", folder.At("home").c_str(), 1);
        } else {
            folder.Write("client", file);
            setenv("XAUTHORITY", folder.At("client").c_str(), 1);
        }
        x11::XSession session;
        std::string reason;
        EXPECT_EQ(session.Open(&reason), k.opens) << reason;
        if (!k.opens) {
            EXPECT_EQ(session.failure(), x11::XOpenFailure::kCannotOpen);
            EXPECT_EQ(reason, "X display " + server.name() + " cannot be opened");
        }
    }
}

// libXau reads the file entry by entry whatever its size: a desktop's file
// grown past 1 MiB of stale entries still lets the tool in with the entry
// that follows them.
TEST(XAuthority, TheCookieAfterAMebibyteOfOtherEntriesStillLetsTheToolIn) {
    EnvironmentKept display("DISPLAY"), authority("XAUTHORITY");
    ScriptedScreen screen;
    screen.crtcs = {{0x41, 256}};
    screen.outputs = {{0x51, "eDP-1", 0x41, true, ""}};
    screen.requiredCookie = kCookie;
    ScriptedXServer server;
    std::string why;
    ASSERT_TRUE(server.Start(screen, &why)) << why;
    setenv("DISPLAY", server.name().c_str(), 1);
    const std::string n = server.name().substr(1);

    // Another host's entries for the same display, then the one that fits.
    const std::string other = AuthorityFile({{kLocal, std::string(200, 'h'), n, kMit, kOtherCookie}});
    std::string stale;
    while (stale.size() <= (1u << 20)) stale += other;
    ambrel_test::TempFolder folder;
    folder.Write("client", stale + AuthorityFile({{kLocal, HostName(), n, kMit, kCookie}}));
    setenv("XAUTHORITY", folder.At("client").c_str(), 1);

    const ambrel_cli_test::ToolRun run = ambrel_cli_test::RunTool({"outputs"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("eDP-1"), std::string::npos) << run.out;

    // Without the entry at its end the same file is refused.
    folder.Write("client", stale);
    const ambrel_cli_test::ToolRun refused = ambrel_cli_test::RunTool({"outputs"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("X display " + server.name() + " cannot be opened"), std::string::npos)
        << refused.err;
}
