#include "colord_route.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/posix/x11/gamma_resample.h"
#include "output_characterisation.h"
#include "reading_profile.h"
#include "user_files.h"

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
constexpr int kArrivalTolerance = 2;

std::string NoDevice(const std::string& output) {
    return "colord has no display device for " + output;
}

}  // namespace

bool ColordRoute::Open(std::string* why) {
    if (!colord_.Connect(why)) return false;
    compositorApplies_ = mutter_.Connect(&compositorProblem_);
    return true;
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
    switch (colord_.FindDisplayDevice(output, &device, why)) {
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
    std::string filename, ignored;
    return colord_.ProfileFilename(profile, &filename, &ignored) &&
           filename == ReadingProfilePath(output);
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
            const int size = static_cast<int>(planes[0].size());
            worst = 0;
            for (int c = 0; c < 3; ++c) {
                std::vector<uint16_t> expected(static_cast<size_t>(size));
                ambrel_platform::ResampleGammaPlane(ramp.plane[c], expected.data(), size);
                for (int i = 0; i < size; ++i) {
                    worst = std::max(worst, std::abs(int(planes[c][size_t(i)]) - int(expected[size_t(i)])));
                }
            }
            if (worst <= kArrivalTolerance) return true;
        }
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPoll);
    }
    *why = std::string(what) + " did not arrive on " + output + "'s CRTC within 2 s through colord (" +
           (worst >= 0 ? "an entry is " + std::to_string(worst) + " off" : problem) + ")";
    return false;
}

bool ColordRoute::Apply(const ColordRequest& request, const GammaReadBack& randrReadBack,
                        std::string* why) {
    std::string device;
    switch (colord_.FindDisplayDevice(request.output, &device, why)) {
        case ColordLookup::kFound: break;
        case ColordLookup::kMissing: *why = NoDevice(request.output); return false;
        case ColordLookup::kFailed: return false;
    }
    ColordRouteState state;
    if (!LoadColordState(request.output, &state, why)) {
        if (!why->empty()) return false;
        // The first set: what reset will give back, kept before anything changes.
        state.output = request.output;
        state.deviceId = device;
        std::vector<std::string> profiles;
        if (!colord_.DeviceProfiles(device, &profiles, why)) return false;
        if (!profiles.empty() && !IsOurs(profiles[0], request.output)) {
            if (!colord_.ProfileId(profiles[0], &state.previousDefaultId, why) ||
                !colord_.ProfileFilename(profiles[0], &state.previousDefaultFile, why)) {
                return false;
            }
        }
        state.source = request.source;
        state.sourceFile = request.sourceFile;
        if (!request.sourceBytes.empty() &&
            !SaveSourceCopy(request.output, request.sourceBytes, &state.sourceFile, why)) {
            return false;
        }
        if (!SaveColordState(state, why)) return false;
    }

    DisplayColorContext characterisation{};
    characterisation.redXYZ = request.red;
    characterisation.greenXYZ = request.green;
    characterisation.blueXYZ = request.blue;
    characterisation.whiteXYZ = request.white;
    ReadingProfile written;
    if (!WriteReadingProfile(request.output, characterisation, request.ramp, request.description,
                             &written, why)) {
        return false;
    }
    std::string profile;
    if (!WaitForProfile(written.path, written.stamp, &profile, why) ||
        !colord_.AddProfile(device, profile, why) ||
        !colord_.MakeProfileDefault(device, profile, why)) {
        return false;
    }
    // One reading profile on the device: the earlier sets' copies go.
    std::vector<std::string> profiles;
    if (!colord_.DeviceProfiles(device, &profiles, why)) return false;
    for (const std::string& other : profiles) {
        if (other != profile && IsOurs(other, request.output) &&
            !colord_.RemoveProfile(device, other, why)) {
            return false;
        }
    }
    state.profile = profile;
    if (!SaveColordState(state, why)) return false;
    return CheckArrived(request.output, request.ramp, "the ramp", randrReadBack, why);
}

bool ColordRoute::Undo(const std::string& output, const ColorRamp& calibration,
                       const GammaWrite& randrWrite, const GammaReadBack& randrReadBack,
                       bool* changed, std::string* why) {
    *changed = false;
    ColordRouteState state;
    if (!LoadColordState(output, &state, why)) return why->empty();
    std::string device;
    switch (colord_.FindDisplayDevice(output, &device, why)) {
        case ColordLookup::kFound: break;
        case ColordLookup::kMissing: *why = NoDevice(output) + "; nothing was undone"; return false;
        case ColordLookup::kFailed: return false;
    }
    std::vector<std::string> profiles;
    if (!colord_.DeviceProfiles(device, &profiles, why)) return false;
    std::vector<std::string> ours;
    for (const std::string& p : profiles) {
        if (IsOurs(p, output)) ours.push_back(p);
    }
    // The earlier default comes back only where ours is still the default:
    // a default the user chose since stays.
    bool restored = false;
    if (!ours.empty() && profiles[0] == ours[0] && !state.previousDefaultId.empty()) {
        std::string previous;
        switch (colord_.FindProfileById(state.previousDefaultId, &previous, why)) {
            case ColordLookup::kFound:
                for (const std::string& p : profiles) {
                    if (p != previous) continue;
                    if (!colord_.MakeProfileDefault(device, previous, why)) return false;
                    restored = true;
                }
                break;
            case ColordLookup::kMissing: break;  // gone from colord: the next one takes over
            case ColordLookup::kFailed: return false;
        }
    }
    for (const std::string& p : ours) {
        if (!colord_.RemoveProfile(device, p, why)) return false;
    }
    ::unlink(ReadingProfilePath(output).c_str());
    ForgetColordState(output);
    *changed = true;
    if (!colord_.DeviceProfiles(device, &profiles, why)) return false;
    if (!profiles.empty()) {
        // The compositor applies the default now; the earlier one's 'vcgt'
        // is waited for (a profile without one: nothing to wait for).
        std::vector<uint8_t> bytes;
        std::string ignored;
        if (!restored || !ReadProfileFile(state.previousDefaultFile, &bytes, &ignored)) return true;
        const OutputCharacterisation earlier =
            CharacteriseProfile(bytes, ProfileSource::kOption, state.previousDefaultFile, "");
        if (!earlier.hasVcgt) return true;
        return CheckArrived(output, earlier.calibration, "the earlier default's calibration",
                            randrReadBack, why);
    }
    // Measured on mutter 43: a device's last 'vcgt' stays on the CRTC when its
    // last profile goes.
    if (!compositorApplies_) return !randrWrite || randrWrite(calibration, why);
    std::vector<uint16_t> planes[3];
    if (!mutter_.CrtcGamma(output, planes, why)) return false;
    const int size = static_cast<int>(planes[0].size());
    for (int c = 0; c < 3; ++c) {
        ambrel_platform::ResampleGammaPlane(calibration.plane[c], planes[c].data(), size);
    }
    return mutter_.SetCrtcGamma(output, planes, why) &&
           CheckArrived(output, calibration, "the calibration", randrReadBack, why);
}

}  // namespace ambrel_tool
