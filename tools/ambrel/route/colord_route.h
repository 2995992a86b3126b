// The route to a desktop whose compositor owns the CRTCs and applies the
// colour manager's default profile of each display (GNOME's mutter, on X11
// and Wayland alike): the reading ramp in the output's reading profile, made
// the default of the output's display device in colord, and undone again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ambrel/ambrel.h"
#include "route/colord_client.h"
#include "compositor/mutter_display_config.h"
#include "route/output_route.h"
#include "screen/colord_state.h"

namespace ambrel_tool {

// What the route needs to put a ramp on one output.
struct ColordRequest {
    std::string output;
    // The output's characterisation: colorants adapted to its white, and it.
    XYZ red{}, green{}, blue{}, white{};
    ColorRamp ramp{};
    // The profile's 'desc' ("ambrel 3400 K, DUMMY0").
    std::string description;
    // Where the characterisation came from, kept by the first set: the
    // words of `outputs`, the user's file, or the bytes of an X property.
    std::string source;
    std::string sourceFile;
    std::string sourceBytes;
};

// Reads the gamma now on the output's CRTC, for the check that the ramp
// arrived; false with the reason.
using GammaReadBack = std::function<bool(std::vector<uint16_t> (&)[3], std::string*)>;
// Puts a 256-entry ramp on the output's CRTC another way (RandR); false with
// the reason.
using GammaWrite = std::function<bool(const ColorRamp&, std::string*)>;

class ColordRoute {
public:
    // Connects to colord and looks for the compositor; false with the reason
    // when colord does not answer. Without mutter the route still opens.
    bool Open(std::string* why);
    // Whether the session's compositor applies colord's profiles, and why not.
    bool CompositorApplies() const { return compositorApplies_; }
    const std::string& compositorProblem() const { return compositorProblem_; }

    // Whether colord has a display device for the output; why not in why.
    bool HasDevice(const std::string& output, std::string* why);
    // Whether the route reaches the output: colord has a display device for
    // it and the compositor applies colord's profiles; why not in why.
    bool Reaches(const std::string& output, std::string* why);

    // The state the first set kept for the output; false when none (why
    // empty) or damaged (why says).
    bool State(const std::string& output, ColordRouteState* state, std::string* why);

    // Writes the reading profile, waits until colord knows it, adds it to the
    // device and makes it the default; the profile of an earlier set leaves
    // the device. Then waits (at most 2 s) until readBack (mutter's own when
    // the compositor is mutter) shows the ramp (ramp_read_back.h), and checks that our profile is the default
    // still: kOvertaken when another program chose another meanwhile.
    // Anything but kWritten with one line of the reason. The caller holds
    // the output's lock (output_lock.h).
    enum class Applied { kWritten, kFailed, kOvertaken };
    Applied Apply(const ColordRequest& request, const GammaReadBack& randrReadBack, std::string* why);

    // Gives the device back the default it had before the first set and
    // removes our profile (file and all). A device whose default the user
    // changed since keeps it. A device left without profiles gets no new
    // gamma from the compositor, so calibration (the output's own) is put on
    // its CRTC: through mutter where it runs, else through randrWrite.
    // changed says whether there was anything to undo.
    // The new default's calibration (its 'vcgt') is waited for on the CRTC
    // as set waits for its ramp.
    // Without the state (missing, or damaged: note says which) our profiles
    // still leave the device, those of our file or with our output in their
    // metadata, and note says that the earlier default cannot be named:
    // colord's next profile of the device is its default then.
    // False when colord's default is still ours at the end.
    // The caller holds the output's lock.
    bool Undo(const std::string& output, const ColorRamp& calibration,
              const GammaWrite& randrWrite, const GammaReadBack& randrReadBack, bool* changed,
              std::string* note, std::string* why);

    // Whether the device's default is neither ours nor the earlier default
    // the state keeps: then the user chose it, and the state keeps it as the
    // earlier default instead, and as the output's source where its file
    // characterises an output (so that reset and the next run, after a
    // crash too, go by it). False as well when there is no state yet or
    // colord cannot be asked: the next look tells. The caller holds the
    // output's lock.
    bool TakeUserDefault(const std::string& output, UserDefault* chosen);

    // The gamma the compositor holds for the output (mutter's own read-back);
    // false when no compositor that applies colord's profiles answers.
    bool CompositorGamma(const std::string& output, std::vector<uint16_t> (&planes)[3], std::string* why);

    // Whether colord's default profile of the output's device is one of ours
    // (or cannot be told: then why says so); why names it.
    bool DefaultIsOurs(const std::string& output, std::string* why);

private:
    // The output's display as colord's devices name it.
    ambrel_platform::DisplayIdentity Identify(const std::string& output);
    bool WaitForProfile(const std::string& path, const std::string& stamp, std::string* profile,
                        std::string* why);
    bool CheckArrived(const std::string& output, const ColorRamp& ramp, const char* what,
                      const GammaReadBack& randrReadBack, std::string* why);
    bool IsOurs(const std::string& profile, const std::string& output);
    // A profile as a person knows it: its file, else colord's object.
    std::string ProfileName(const std::string& profile);
    // The calibration of the device's default now, waited for on the CRTC.
    bool WaitForDefaultCalibration(const std::string& output, const std::string& profile,
                                   const GammaReadBack& randrReadBack, std::string* why);

    ambrel_platform::ColordClient colord_;
    ambrel_platform::MutterDisplayConfig mutter_;
    bool compositorApplies_ = false;
    std::string compositorProblem_;
};

}  // namespace ambrel_tool
