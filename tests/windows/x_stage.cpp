// The X stage: presets reach an X screen through the DLL's built-in GDI
// server when no driver server is registered. scripts/test-windows.sh runs
// one step a host process with DISPLAY on an Xorg of its own, and after each
// step reads the screen's XF86VidMode ramp on Linux (ambrel_vidmode_ramp)
// and compares it with the ramp the step wrote to WORK\x\STEP.ramp:
//   setting0 | setting1 | setting2   Ambrel_Setting(c, n) on the panel's
//             profile gives 0; the screen must show the record's outputRamp
//   reset     Ambrel_ResetAll gives 0; the screen must show the identity
//   driver    with the test driver server registered, Ambrel_Setting(c, 1)
//             gives 0 and the server logs the send as the driver stage
//             expects; the script checks that the screen kept its ramp
#include "windows/x_stage.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "windows/record_cases.h"
#include "windows/send_log.h"

namespace ambrel_wine {
namespace {

constexpr size_t kRampBytes = 3 * ambrel_test::offset::planeBytes;

int failures = 0;

void Check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "FAIL x %s\n", what.c_str());
    ++failures;
}

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteRamp(const std::string& work, const std::string& step,
               const std::vector<unsigned char>& ramp) {
    CreateDirectoryA((work + "\\x").c_str(), nullptr);
    std::ofstream file(work + "\\x\\" + step + ".ramp", std::ios::binary);
    file.write(reinterpret_cast<const char*>(ramp.data()), static_cast<std::streamsize>(ramp.size()));
    Check(static_cast<bool>(file), step + ": ramp not written");
}

std::vector<unsigned char> OutputRamp(DisplayColorContext* c) {
    const unsigned char* record = reinterpret_cast<const unsigned char*>(c);
    return std::vector<unsigned char>(record + ambrel_test::offset::outputRamp,
                                      record + ambrel_test::offset::outputRamp + kRampBytes);
}

// Sends preset mode on the panel's profile; the record's outputRamp, or
// nothing when the profile did not open.
std::vector<unsigned char> SendPreset(const ambrel_test::HostLibrary& lib, const std::string& work,
                                      int32_t mode, const std::string& step) {
    int32_t source = 0;
    DisplayColorContext* c = lib.Open((work + "\\profiles\\" + kXStageProfile).c_str(), &source);
    Check(c != nullptr && source == 1, step + ": the profile did not open (source " +
                                           std::to_string(source) + ")");
    if (c == nullptr) return {};
    const int32_t result = lib.Setting(c, mode);
    Check(result == 0, step + ": Ambrel_Setting gave " + std::to_string(result));
    std::vector<unsigned char> ramp = OutputRamp(c);
    lib.Close(c);
    return ramp;
}

}  // namespace

int XStageStep(const ambrel_test::HostLibrary& lib, const std::string& work,
               const std::string& step) {
    if (step == "setting0" || step == "setting1" || step == "setting2") {
        const std::vector<unsigned char> ramp = SendPreset(lib, work, step.back() - '0', step);
        if (!ramp.empty()) WriteRamp(work, step, ramp);
    } else if (step == "reset") {
        const int32_t result = lib.ResetAll();
        Check(result == 0, "reset: Ambrel_ResetAll gave " + std::to_string(result));
        std::vector<unsigned char> identity(kRampBytes);
        for (size_t i = 0; i < identity.size() / 2; ++i) {
            identity[2 * i + 1] = static_cast<unsigned char>(i % 256);  // entry i = i x 256
        }
        WriteRamp(work, step, identity);
    } else if (step == "driver") {
        const std::string logPath = work + "\\driver.log";
        const size_t before = Lines(ReadText(logPath)).size();
        const std::vector<unsigned char> ramp = SendPreset(lib, work, 1, step);
        float level = 0.0f;
        for (const DriverSend& send : DriverSends()) {
            if (send.mode == 1) level = send.level;
        }
        const std::vector<std::string> log = Lines(ReadText(logPath));
        const std::vector<std::string> sent(log.begin() + static_cast<long>(std::min(before, log.size())),
                                            log.end());
        Check(!ramp.empty() && sent == ExpectedSendLog(ramp, level),
              "driver: the server's log of the send has " + std::to_string(sent.size()) +
                  " lines, not the driver stage's send");
    } else {
        Check(false, "no step " + step);
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace ambrel_wine
