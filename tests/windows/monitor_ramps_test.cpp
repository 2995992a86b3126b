// Which monitor gets which ramp, for ambrel.exe's set and reset: Wine keeps
// one ramp for the whole X screen, so here the GDI route's table of calls is
// swapped for a fake that keeps a ramp per device context's device. Built
// for Windows from the tool's Windows commands and run under Wine.
//   ambrel_monitor_ramps_test
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "commands/windows/monitor_choice.h"
#include "commands/windows/monitor_writes.h"
#include "platform/gamma_servers/gdi/gdi_calls.h"
#include "screen/output_ramp.h"

namespace {

int failures = 0;
std::string currentCase;

void Check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "FAIL %s: %s\n", currentCase.c_str(), what.c_str());
    ++failures;
}

// Refuses: FALSE without a last error, as Wine's driver refuses a ramp.
enum class SetAnswer { Applies, KeepsEightBits, TrueButIgnores, Refuses };

struct FakeDevice {
    SetAnswer answer = SetAnswer::Applies;
    WORD ramp[3][256] = {};
    int sets = 0;
};

std::map<std::wstring, FakeDevice> devices;
std::vector<std::wstring> dcs;  // the device of each DC made, index + 1 its handle
int openDcs = 0;

FakeDevice* ByDc(HDC dc) {
    const size_t at = reinterpret_cast<size_t>(dc) - 1;
    if (at >= dcs.size()) return nullptr;
    const auto found = devices.find(dcs[at]);
    return found == devices.end() ? nullptr : &found->second;
}

HDC WINAPI FakeCreateDc(LPCWSTR driver, LPCWSTR device, LPCWSTR, const DEVMODEW*) {
    // One DC a monitor: its own name as driver and device, never the screen's.
    if (driver == nullptr || device == nullptr || std::wcscmp(driver, device) != 0) return nullptr;
    if (devices.count(device) == 0) return nullptr;
    dcs.push_back(device);
    ++openDcs;
    return reinterpret_cast<HDC>(dcs.size());
}
BOOL WINAPI FakeDeleteDc(HDC dc) {
    if (ByDc(dc) == nullptr) return FALSE;
    --openDcs;
    return TRUE;
}
BOOL WINAPI FakeGet(HDC dc, LPVOID ramp) {
    FakeDevice* d = ByDc(dc);
    if (d == nullptr) return FALSE;
    std::memcpy(ramp, d->ramp, sizeof d->ramp);
    return TRUE;
}
BOOL WINAPI FakeSet(HDC dc, LPVOID ramp) {
    FakeDevice* d = ByDc(dc);
    if (d == nullptr) return FALSE;
    ++d->sets;
    if (d->answer == SetAnswer::Refuses) return FALSE;
    if (d->answer == SetAnswer::TrueButIgnores) return TRUE;
    std::memcpy(d->ramp, ramp, sizeof d->ramp);
    if (d->answer == SetAnswer::KeepsEightBits) {
        for (auto& plane : d->ramp) {
            for (WORD& e : plane) e = static_cast<WORD>(e & 0xFF00);
        }
    }
    return TRUE;
}

std::vector<ambrel_tool::MonitorProfileFinding> NoSystemProfiles(const std::string&) { return {}; }

bool Holds(const FakeDevice& d, const ColorRamp& ramp) {
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            if ((d.ramp[c][i] & 0xFF00) != (ramp.plane[c][i] & 0xFF00)) return false;
        }
    }
    return true;
}

const char kFirst[] = "\\\\.\\DISPLAY1";
const char kSecond[] = "\\\\.\\DISPLAY2";

// Two monitors characterised apart: the second's calibration pulls blue in.
std::vector<ambrel_tool::ChosenMonitor> TwoMonitors() {
    ambrel_platform::DesktopMonitor first, second;
    first.device = kFirst;
    first.primary = true;
    second.device = kSecond;
    ambrel_tool::ProfileOption calibrated;
    calibrated.output = kSecond;
    calibrated.path = "calibrated.icc";
    calibrated.characterised = true;
    calibrated.characterisation = ambrel_tool::DefaultCharacterisation();
    for (int i = 0; i < 256; ++i) calibrated.characterisation.calibration.plane[2][i] = static_cast<uint16_t>(i * 230);
    return ambrel_tool::ChooseMonitors({first, second}, {}, {calibrated}, true, NoSystemProfiles);
}

void Reset(SetAnswer first, SetAnswer second) {
    devices.clear();
    dcs.clear();
    devices[L"\\\\.\\DISPLAY1"].answer = first;
    devices[L"\\\\.\\DISPLAY2"].answer = second;
}

void EachMonitorGetsItsOwnRamp() {
    currentCase = "each monitor its own ramp";
    Reset(SetAnswer::Applies, SetAnswer::KeepsEightBits);
    const std::vector<ambrel_tool::ChosenMonitor> monitors = TwoMonitors();
    Check(monitors.size() == 2, "two monitors chosen");
    if (monitors.size() != 2) return;
    Check(monitors[1].source == ambrel_tool::MonitorProfileSource::kOption, "the option characterises DISPLAY2");
    std::vector<ColorRamp> ramps;
    for (const ambrel_tool::ChosenMonitor& m : monitors) {
        ramps.push_back(ambrel_tool::ComputeOutputRamp(m.characterisation, 3400, 1.0).ramp);
    }
    Check(std::memcmp(&ramps[0], &ramps[1], sizeof ramps[0]) != 0, "the two ramps differ");
    std::vector<ambrel_tool::MonitorWrite> written;
    const std::string failure = ambrel_tool::WriteMonitorRamps(monitors, ramps, &written);
    Check(failure.empty(), "no failure (" + failure + ")");
    Check(Holds(devices[L"\\\\.\\DISPLAY1"], ramps[0]), "DISPLAY1 holds its own ramp");
    Check(Holds(devices[L"\\\\.\\DISPLAY2"], ramps[1]), "DISPLAY2 holds its own ramp (8 bits kept)");
    Check(devices[L"\\\\.\\DISPLAY1"].sets == 1 && devices[L"\\\\.\\DISPLAY2"].sets == 1, "one set each");
    Check(openDcs == 0, "every DC deleted");
}

void ARampDroppedFailsNamingItsMonitor() {
    currentCase = "a dropped ramp";
    Reset(SetAnswer::Applies, SetAnswer::TrueButIgnores);
    const std::vector<ambrel_tool::ChosenMonitor> monitors = TwoMonitors();
    if (monitors.size() != 2) return;
    std::vector<ColorRamp> ramps;
    for (const ambrel_tool::ChosenMonitor& m : monitors) {
        ramps.push_back(ambrel_tool::ComputeOutputRamp(m.characterisation, 2700, 0.8).ramp);
    }
    std::vector<ambrel_tool::MonitorWrite> written;
    const std::string failure = ambrel_tool::WriteMonitorRamps(monitors, ramps, &written);
    Check(written.size() == 2 && written[0].ok && !written[1].ok, "DISPLAY1 set, DISPLAY2 not");
    Check(failure.find(kSecond) != std::string::npos && failure.find(kFirst) == std::string::npos,
          "the failure names DISPLAY2 alone: " + failure);
    Check(Holds(devices[L"\\\\.\\DISPLAY1"], ramps[0]), "DISPLAY1 still got its ramp");
    Check(openDcs == 0, "every DC deleted");
}

// An error left by an earlier call (run's hotkey taken elsewhere) is no
// reason for the refusal.
void ARefusalWithoutAReasonSaysSo() {
    currentCase = "a refusal without a reason";
    Reset(SetAnswer::Applies, SetAnswer::Refuses);
    const std::vector<ambrel_tool::ChosenMonitor> monitors = TwoMonitors();
    if (monitors.size() != 2) return;
    const std::vector<ColorRamp> ramps(2, monitors[1].characterisation.calibration);
    std::vector<ambrel_tool::MonitorWrite> written;
    SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
    const std::string failure = ambrel_tool::WriteMonitorRamps(monitors, ramps, &written);
    Check(failure == std::string(kSecond) + " refused its gamma ramp: no reason given", "the reason: " + failure);
}

}  // namespace

int main() {
    ambrel_platform::GdiCalls& active = ambrel_platform::ActiveGdiCalls();
    active.createDc = FakeCreateDc;
    active.deleteDc = FakeDeleteDc;
    active.getDeviceGammaRamp = FakeGet;
    active.setDeviceGammaRamp = FakeSet;
    EachMonitorGetsItsOwnRamp();
    ARampDroppedFailsNamingItsMonitor();
    ARefusalWithoutAReasonSaysSo();
    if (failures == 0) std::printf("monitor ramps: every case passed\n");
    return failures == 0 ? 0 : 1;
}
