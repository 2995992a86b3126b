#include "route/colord_route.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "screen/output_characterisation.h"
#include "screen/ramp_read_back.h"
#include "screen/reading_profile.h"
#include "cli/user_files.h"

namespace ambrel_tool {
namespace {

using ambrel_platform::ColordLookup;
using Clock = std::chrono::steady_clock;

// Measured on mutter 43 with colord 1.4: the session's profile store has a
// file moved into $XDG_DATA_HOME/icc registered within 0.1 s, and mutter puts
// a new default's 'vcgt' on the CRTC within 0.2 s, each entry within 1 of the
// table fitted to the gamma size (it samples the curve and rounds).
// Waited out only when something is wrong, so room for a busy machine.
constexpr auto kRegistrationWait = std::chrono::seconds(5);
// Without a session store that watches the folder, the route registers the
// file itself after this.
constexpr auto kUnwatchedWait = std::chrono::milliseconds(300);
constexpr auto kArrivalWait = std::chrono::seconds(2);
constexpr auto kPoll = std::chrono::milliseconds(20);

std::string NoDevice(const std::string& output) {
    return "colord has no display device for " + output;
}

std::string KeptWarm(const std::string& profile, const std::string& output) {
    return "colord keeps our reading profile " + profile + " as the default of " + output +
           ", so the next login is warm again";
}

}  // namespace

bool ColordRoute::Open(std::string* why) {
    if (!colord_.Connect(why)) return false;
    compositorApplies_ = mutter_.Connect(&compositorProblem_);
    return true;
}

ambrel_platform::DisplayIdentity ColordRoute::Identify(const std::string& output) {
    ambrel_platform::DisplayIdentity display{output, ""};
    // mutter names the monitor on the connector; without it (or when it
    // cannot say) the connector alone finds the device, as on X11 before.
    std::vector<ambrel_platform::MutterMonitor> monitors;
    std::string ignored;
    if (compositorApplies_ && mutter_.ListMonitorNames(&monitors, &ignored)) {
        for (const ambrel_platform::MutterMonitor& monitor : monitors) {
            if (monitor.connector == output) display.serial = monitor.serial;
        }
    }
    return display;
}

bool ColordRoute::Reaches(const std::string& output, std::string* why) {
    if (!compositorApplies_) {
        *why = compositorProblem_;
        return false;
    }
    return HasDevice(output, why);
}

bool ColordRoute::HasDevice(const std::string& output, std::string* why) {
    std::string device;
    switch (colord_.FindDisplayDevice(Identify(output), &device, why)) {
        case ColordLookup::kFound: return true;
        case ColordLookup::kMissing: *why = NoDevice(output); return false;
        case ColordLookup::kFailed: break;
    }
    return false;
}

bool ColordRoute::State(const std::string& output, ColordRouteState* state, std::string* why) {
    return LoadColordState(output, state, why);
}

bool ColordRoute::IsOurs(const std::string& profile, const std::string& output) {
    std::string filename, value, ignored;
    if (colord_.ProfileFilename(profile, &filename, &ignored) && filename == ReadingProfilePath(output)) {
        return true;
    }
    // A copy registered from elsewhere, or one whose file has gone since.
    return colord_.ProfileMetadataValue(profile, kReadingOutputKey, &value, &ignored) ==
               ColordLookup::kFound &&
           value == output;
}

std::string ColordRoute::ProfileName(const std::string& profile) {
    std::string filename, ignored;
    return colord_.ProfileFilename(profile, &filename, &ignored) && !filename.empty() ? filename : profile;
}

bool ColordRoute::CompositorGamma(const std::string& output, std::vector<uint16_t> (&planes)[3],
                                  std::string* why) {
    if (!compositorApplies_) {
        *why = compositorProblem_;
        return false;
    }
    return mutter_.CrtcGamma(output, planes, why);
}

bool ColordRoute::DefaultIsOurs(const std::string& output, std::string* why) {
    std::string device;
    std::vector<std::string> profiles;
    switch (colord_.FindDisplayDevice(Identify(output), &device, why)) {
        case ColordLookup::kFound: break;
        case ColordLookup::kMissing: return false;  // no device: no default of ours
        case ColordLookup::kFailed:
            *why = "whether colord's default of " + output + " is still ours cannot be told: " + *why;
            return true;
    }
    if (!colord_.DeviceProfiles(device, &profiles, why)) {
        *why = "whether colord's default of " + output + " is still ours cannot be told: " + *why;
        return true;
    }
    if (profiles.empty() || !IsOurs(profiles[0], output)) return false;
    *why = KeptWarm(profiles[0], output);
    return true;
}

bool ColordRoute::TakeUserDefault(const std::string& output, UserDefault* chosen) {
    ColordRouteState state;
    std::string device, why;
    std::vector<std::string> profiles;
    if (!LoadColordState(output, &state, &why) ||
        colord_.FindDisplayDevice(Identify(output), &device, &why) != ColordLookup::kFound ||
        !colord_.DeviceProfiles(device, &profiles, &why) || profiles.empty()) {
        return false;
    }
    // Our last write, the usual answer, needs no question of its file.
    if (profiles[0] == state.profile || IsOurs(profiles[0], output)) return false;
    std::string id, filename;
    if (!colord_.ProfileId(profiles[0], &id, &why) || id.empty() || id == state.previousDefaultId ||
        !colord_.ProfileFilename(profiles[0], &filename, &why)) {
        return false;
    }
    UserDefault found;
    found.file = filename;
    if (filename.empty()) {
        found.file = profiles[0];
        found.refusal = "colord holds it without a file";
    } else if (!ReadProfileFile(filename, &found.bytes, &found.refusal)) {
        found.bytes.clear();
    } else if (IsOwnProfile(found.bytes)) {
        found.bytes.clear();
        found.refusal = "it is a reading profile ambrel wrote, never a characterisation";
    }
    state.previousDefaultId = id;
    state.previousDefaultFile = filename;
    if (found.refusal.empty()) {
        state.source = ProfileSourceName(ProfileSource::kOption);
        state.sourceFile = filename;
    }
    // Not kept, it is not taken: the next look finds it again.
    if (!SaveColordState(state, &why)) return false;
    *chosen = found;
    return true;
}

bool ColordRoute::WaitForProfile(const std::string& path, const std::string& stamp,
                                 std::string* profile, std::string* why) {
    const auto deadline = Clock::now() + (compositorApplies_ ? kRegistrationWait : kUnwatchedWait);
    for (;;) {
        // The stamp tells this write from colord's copy of an earlier one of
        // the same file. Measured on mutter 43: a file moved over ours is
        // registered anew (a new id, from its checksum), and the object of
        // the old content stays in colord under the same file name, so
        // FindProfileByFilename may well answer with the old one.
        std::string filename;
        switch (colord_.FindProfileByMetadata(kReadingStampKey, stamp, profile, why)) {
            case ColordLookup::kFound:
                if (colord_.ProfileFilename(*profile, &filename, why) && filename == path) return true;
                break;
            case ColordLookup::kMissing: break;
            case ColordLookup::kFailed: return false;
        }
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPoll);
    }
    // No store watches the folder (a desktop other than GNOME, or none).
    return colord_.CreateProfile("ambrel-reading-" + stamp, path, profile, why);
}

bool ColordRoute::CheckArrived(const std::string& output, const ColorRamp& ramp, const char* what,
                               const GammaReadBack& randrReadBack, std::string* why) {
    GammaReadBack read = randrReadBack;
    if (compositorApplies_) {
        read = [this, &output](std::vector<uint16_t> (&planes)[3], std::string* problem) {
            return mutter_.CrtcGamma(output, planes, problem);
        };
    }
    if (!read) return true;  // nothing offers a read-back here
    const auto deadline = Clock::now() + kArrivalWait;
    int worst = -1;
    std::string problem;
    for (;;) {
        std::vector<uint16_t> planes[3];
        if (read(planes, &problem)) {
            worst = ReadBackDistance(ramp, planes);
            if (worst >= 0 && worst <= kReadBackTolerance) return true;
            if (worst < 0) problem = "no ramp of one size came back";
        }
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPoll);
    }
    *why = std::string(what) + " did not arrive on " + output + "'s CRTC within 2 s through colord (" +
           (worst >= 0 ? "an entry is " + std::to_string(worst) + " off" : problem) + ")";
    return false;
}

ColordRoute::Applied ColordRoute::Apply(const ColordRequest& request,
                                        const GammaReadBack& randrReadBack, std::string* why) {
    const Applied failed = Applied::kFailed;
    std::string device;
    switch (colord_.FindDisplayDevice(Identify(request.output), &device, why)) {
        case ColordLookup::kFound: break;
        case ColordLookup::kMissing: *why = NoDevice(request.output); return failed;
        case ColordLookup::kFailed: return failed;
    }
    ColordRouteState state;
    if (!LoadColordState(request.output, &state, why)) {
        if (!why->empty()) {
            *why += "; 'ambrel reset' takes our profile off the device and starts anew";
            return failed;
        }
        // The first set: what reset will give back, kept before anything changes.
        state.output = request.output;
        state.deviceId = device;
        std::vector<std::string> profiles;
        if (!colord_.DeviceProfiles(device, &profiles, why)) return failed;
        if (!profiles.empty() && !IsOurs(profiles[0], request.output)) {
            if (!colord_.ProfileId(profiles[0], &state.previousDefaultId, why) ||
                !colord_.ProfileFilename(profiles[0], &state.previousDefaultFile, why)) {
                return failed;
            }
        }
        state.source = request.source;
        state.sourceFile = request.sourceFile;
        if (!request.sourceBytes.empty() &&
            !SaveSourceCopy(request.output, request.sourceBytes, &state.sourceFile, why)) {
            return failed;
        }
        if (!SaveColordState(state, why)) return failed;
    }

    DisplayColorContext characterisation{};
    characterisation.redXYZ = request.red;
    characterisation.greenXYZ = request.green;
    characterisation.blueXYZ = request.blue;
    characterisation.whiteXYZ = request.white;
    ReadingProfile written;
    if (!WriteReadingProfile(request.output, characterisation, request.ramp, request.description,
                             &written, why)) {
        return failed;
    }
    std::string profile;
    if (!WaitForProfile(written.path, written.stamp, &profile, why) ||
        !colord_.AddProfile(device, profile, why) ||
        !colord_.MakeProfileDefault(device, profile, why)) {
        return failed;
    }
    // One reading profile on the device: the earlier sets' copies go.
    std::vector<std::string> profiles;
    if (!colord_.DeviceProfiles(device, &profiles, why)) return failed;
    for (const std::string& other : profiles) {
        if (other != profile && IsOurs(other, request.output) &&
            !colord_.RemoveProfile(device, other, why)) {
            return failed;
        }
    }
    state.profile = profile;
    if (!SaveColordState(state, why)) return failed;
    const bool arrived = CheckArrived(request.output, request.ramp, "the ramp", randrReadBack, why);
    // Written only while ours is the default: another program (the
    // desktop's colour settings) may have chosen one since ours, and then
    // its ramp is what stays (or what kept ours from arriving).
    std::string checkWhy;
    if (!colord_.DeviceProfiles(device, &profiles, &checkWhy)) {
        if (arrived) *why = checkWhy;
        return failed;
    }
    if (profiles.empty() || profiles[0] != profile) {
        *why = "another program changed the default profile of " + request.output + " meanwhile (to " +
               (profiles.empty() ? std::string("none") : ProfileName(profiles[0])) + ")";
        return Applied::kOvertaken;
    }
    return arrived ? Applied::kWritten : failed;
}

bool ColordRoute::WaitForDefaultCalibration(const std::string& output, const std::string& profile,
                                            const GammaReadBack& randrReadBack, std::string* why) {
    // A default without a file or without a 'vcgt': nothing to wait for.
    std::string filename, ignored;
    std::vector<uint8_t> bytes;
    if (!colord_.ProfileFilename(profile, &filename, &ignored) || filename.empty() ||
        !ReadProfileBytes(filename, &bytes, &ignored)) {
        return true;
    }
    const OutputCharacterisation now = CharacteriseProfile(bytes, ProfileSource::kOption, filename, "");
    if (!now.hasVcgt) return true;
    return CheckArrived(output, now.calibration, "the default's calibration", randrReadBack, why);
}

bool ColordRoute::Undo(const std::string& output, const ColorRamp& calibration,
                       const GammaWrite& randrWrite, const GammaReadBack& randrReadBack,
                       bool* changed, std::string* note, std::string* why) {
    *changed = false;
    note->clear();
    ColordRouteState state;
    std::string stateProblem;
    const bool kept = LoadColordState(output, &state, &stateProblem);
    std::string device;
    switch (colord_.FindDisplayDevice(Identify(output), &device, why)) {
        case ColordLookup::kFound: break;
        case ColordLookup::kMissing:
            if (!kept && stateProblem.empty()) return true;
            *why = NoDevice(output) + "; nothing was undone";
            return false;
        case ColordLookup::kFailed: return false;
    }
    std::vector<std::string> profiles;
    if (!colord_.DeviceProfiles(device, &profiles, why)) return false;
    std::vector<std::string> ours;
    for (const std::string& p : profiles) {
        if (IsOurs(p, output)) ours.push_back(p);
    }
    const bool oursWasDefault = !ours.empty() && profiles[0] == ours[0];
    if (!kept) {
        if (ours.empty() && stateProblem.empty()) return true;  // no set to undo
        // The state named the default to give back; without it colord's
        // next profile of the device becomes its default.
        *note = (stateProblem.empty() ? "no state of an earlier 'ambrel set' on " + output + " (" +
                                            ColordStatePath(output) + ")"
                                      : stateProblem) +
                ", so the default before the first set cannot be named";
    }
    // The earlier default comes back only where ours is still the default:
    // a default the user chose since stays.
    if (kept && oursWasDefault && !state.previousDefaultId.empty()) {
        std::string previous;
        switch (colord_.FindProfileById(state.previousDefaultId, &previous, why)) {
            case ColordLookup::kFound:
                for (const std::string& p : profiles) {
                    if (p == previous && !colord_.MakeProfileDefault(device, previous, why)) return false;
                }
                break;
            case ColordLookup::kMissing: break;  // gone from colord: the next one takes over
            case ColordLookup::kFailed: return false;
        }
    }
    for (const std::string& p : ours) {
        if (!colord_.RemoveProfile(device, p, why)) return false;
    }
    if (!colord_.DeviceProfiles(device, &profiles, why)) return false;
    if (!profiles.empty() && IsOurs(profiles[0], output)) {
        *why = KeptWarm(profiles[0], output);
        return false;
    }
    ::unlink(ReadingProfilePath(output).c_str());
    ForgetColordState(output);
    *changed = true;
    if (!note->empty()) {
        *note += ours.empty() ? "; no profile of ours was on the device"
                              : "; our profile left the device, whose default is now " +
                                    (profiles.empty() ? std::string("none") : ProfileName(profiles[0]));
    }
    if (!profiles.empty()) {
        // The compositor applies the new default now.
        if (!oursWasDefault) return true;
        return WaitForDefaultCalibration(output, profiles[0], randrReadBack, why);
    }
    // Measured on mutter 43: a device's last 'vcgt' stays on the CRTC when its
    // last profile goes.
    if (!compositorApplies_) return !randrWrite || randrWrite(calibration, why);
    std::vector<uint16_t> planes[3];
    if (!mutter_.CrtcGamma(output, planes, why)) return false;
    FitRampToSize(calibration, static_cast<int>(planes[0].size()), planes);
    return mutter_.SetCrtcGamma(output, planes, why) &&
           CheckArrived(output, calibration, "the calibration", randrReadBack, why);
}

}  // namespace ambrel_tool
