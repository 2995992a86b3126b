#include "run/run_loop.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "cli/command_line.h"
#include "run/fade_plan.h"
#include "screen/output_characterisation.h"
#include "screen/output_ramp.h"
#include "screen/kept_profiles.h"
#include "screen/output_choice.h"
#include "screen/output_selection.h"
#include "platform/x11/crtc_gamma.h"
#include "icc/icc_profile.h"
#include "platform/x11/icc_profile_property.h"
#include "platform/x11/outputs.h"
#include "platform/x11/randr_events.h"
#include "screen/ramp_read_back.h"
#include "route/colord_display_profile.h"
#include "route/route_choice.h"
#include "run/held_ramps.h"
#include "run/ramp_origin.h"
#include "run/schedule_ramp.h"
#include "run/run_status.h"
#include "run/run_lock.h"
#include "schedule/schedule_clock.h"
#include "screen/screen_connection.h"
#include "screen/screen_outputs.h"
#include "cli/terminal_text.h"
#include "compositor/wayland_display.h"
#include "run/wayland_hold.h"

namespace ambrel_tool {
namespace {

using ambrel_platform::CrtcGammaPlanes;

// Another program's ramp is put back within this and one step; reading a
// CRTC back is one small round trip.
constexpr double kReadBackSeconds = 2.0;
// The schedule's own transitions step when the temperature has moved this
// far (or the brightness): far below what one sees, far above a write a frame.
constexpr double kScheduleStepKelvin = 2.0;
constexpr double kScheduleStepBrightness = 0.002;
// On a route whose step costs a profile write (colord), the schedule steps
// in larger strides: still below what one sees beside a second.
constexpr double kPacedScheduleStepKelvin = 20.0;
constexpr double kPacedScheduleStepBrightness = 0.02;
// A wall clock that moves against the monotonic one by more than this was
// set, or the machine slept.
constexpr double kClockJumpSeconds = 2.0;
// A program whose own ramp is found twice within this is one that keeps
// writing it: fighting it would only flip the screen.
constexpr double kRepeatedChangeSeconds = 60.0;

double Now(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Every line the loop says goes through here: output names are the X
// server's to choose, so what would act on the terminal is escaped.
void Say(const std::string& line) {
    PrintLine(stderr, "ambrel run: " + line);
    std::fflush(stderr);
}

// What an output shows, or is to show: a temperature and brightness, or its
// calibration itself (at the brightness), or a share of the way from the
// first to the second.
struct Look {
    double kelvin = 6500.0;
    double brightness = 1.0;
    bool calibration = true;
    double share = 0.0;  // of the calibration, mixed into the temperature's ramp
    // A step of a fade between ramps: what was written is its ramp, and
    // kelvin and brightness are only the way's estimate.
    bool mixed = false;
};

struct Fade {
    bool active = false;
    Look from;
    FadePlan plan;
    double start = 0.0;  // monotonic seconds
    // From or to a calibration: each step is the two ramps mixed entry by
    // entry, so the first step leaves the calibration by one step.
    bool byRamp = false;
    ColorRamp fromRamp{};
};

// One kept CRTC, under the output whose characterisation it takes (the
// primary among the outputs it drives, else the first): a CRTC holds one
// ramp, however many outputs show it.
struct KeptOutput {
    ChosenOutput chosen;
    RoutePlan plan;                    // its route, chosen when it was first kept
    std::vector<uint8_t> profileSeen;  // the property bytes it was characterised from
    bool recharacterise = false;       // characterised afresh at the next reconcile (SIGHUP)
    std::string sharing;               // the sharing line last said; empty when it drives one output
    CrtcGammaPlanes saved;             // what its CRTC held when it was first seen
    // Why saved could not be read (refused, gone, a reply of another size);
    // empty when it was. Such a CRTC is not put back at stop.
    std::string unsaved;
    CrtcGammaPlanes written;  // what it holds from us; empty before the first write
    ColorRamp writtenRamp{};  // the ramp of written, for the read-back
    Look shown;
    // A route that takes its time (colord) is written no faster than it
    // allows: a write due earlier waits, and takes the look of its time.
    double nextWrite = 0.0;  // monotonic seconds
    bool pending = false;
    bool pendingForce = false;
    std::string routeNote;  // what the route said last (a fallback), said once
    bool shownComputed = false;  // written holds the ramp of shown, as computed from this characterisation
    Fade fade;
    bool reportedFailure = false;
    bool reportedUnreadable = false;  // a read-back that could not be compared, said once
    // Another program's own ramp was last found (monotonic seconds); a
    // second one within kRepeatedChangeSeconds leaves the output to it
    // until it resets the ramp, or the user asks (SIGUSR1, SIGHUP).
    double foreignAt = -HUGE_VAL;
    bool leftAlone = false;
};

// The same characterisation from the same place: nothing new to say or solve.
bool SameSource(const OutputCharacterisation& a, const OutputCharacterisation& b) {
    return SameCharacterisation(a, b) && a.origin == b.origin && a.refusal == b.refusal && a.hasVcgt == b.hasVcgt;
}

bool SamePlanes(const CrtcGammaPlanes& a, const CrtcGammaPlanes& b) {
    return a.plane[0] == b.plane[0] && a.plane[1] == b.plane[1] && a.plane[2] == b.plane[2];
}

CrtcGammaPlanes Fitted(const ColorRamp& ramp, int size) {
    CrtcGammaPlanes planes;
    FitRampToSize(ramp, size, planes.plane);
    return planes;
}

std::string Kelvin(double kelvin) { return std::to_string(std::lround(kelvin)) + " K"; }

// A route whose step costs more than a fade step (colord): its writes are paced.
bool Paced(const KeptOutput& o) { return o.plan.way->StepSeconds() > 1.0 / kMaxWritesPerSecond; }

class RunLoop {
public:
    explicit RunLoop(const RunLoopSettings& settings)
        : settings_(settings), options_(settings.options),
          screen_(SessionFor(options_.via)),
          planner_(std::make_unique<RoutePlanner>(options_.via, screen_, false)) {
        screen_.SetProfileLookup([this](ScreenOutput* o) { displayProfiles_.Fill(o); });
    }
    ~RunLoop() {
        // However the run ends: a record of a run that is gone answers nothing.
        if (published_) RemoveRunStatus(screen_.name());
    }
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;
    int Run();

private:
    bool Start(std::string* why);
    bool StartOnWayland(std::string* why);
    std::string GoneText() const;
    bool DrainDisplay(bool* changed);
    int DisplayDescriptor();
    bool Reconcile(bool first, std::string* why);
    bool NamesWaylandOutputs(const Screen& screen, std::string* why) const;
    Look Target(const KeptOutput& o) const;
    ColorRamp RampOf(const KeptOutput& o, const Look& look) const;
    bool Write(KeptOutput& o, const Look& look, const ColorRamp& ramp, bool force);
    void SaveHeld();
    void TakeBackAll();
    bool RootProfileChanged();
    void PublishStatus(double instant);
    void StartFade(KeptOutput& o, double monotonic);
    bool Step(KeptOutput& o, double monotonic, double* wake);
    bool Apply(KeptOutput& o, const Look& look, bool force);
    bool GiveBack(KeptOutput& o, std::string* why);
    bool ReadBack();
    bool TakeUserDefault(KeptOutput& o);
    bool ReadSaved(KeptOutput& o, std::string* why);
    bool Restore(std::vector<std::string>* unrestored);
    int Stop();
    void OnSignal(int signal, double monotonic);
    void Reload(double monotonic);

    const RunLoopSettings& settings_;
    RunOptions options_;
    std::vector<ProfileOption> profiles_;
    ScreenConnection screen_;
    ColordDisplayProfiles displayProfiles_;  // a wlroots output's profile, from colord
    std::unique_ptr<RoutePlanner> planner_;  // the routes the kept outputs hold
    RunLock lock_;
    WaylandHold waylandHold_;  // the lock of a run on a Wayland display
    std::vector<KeptOutput> kept_;
    std::set<uint64_t> reportedNoGamma_;
    std::set<std::string> reportedDark_;
    ScheduleClock clock_;
    ScheduleState now_;
    int signalFd_ = -1;
    bool calibrationMode_ = false;
    int stopSignals_ = 0;
    double lastReadBack_ = 0.0;
    double clockOffset_ = 0.0;
    double nextChange_ = 0.0;  // schedule time of the next change, by day or night
    bool periodKnown_ = false;
    SchedulePeriod period_ = SchedulePeriod::kDay;
    // What each output held when first seen, by name, for the stop: kept
    // when it goes dark, and in the state file for the run after a crash.
    HeldRamps held_;
    bool reportedHeldFile_ = false;
    std::vector<uint8_t> rootProfile_;  // the root window's _ICC_PROFILE at the last reconcile
    // What ambrel status reads: due after each event that changes it, and
    // at each read-back while the temperature moves.
    bool statusDue_ = true;
    bool published_ = false;
    bool reportedStatus_ = false;
};

Look RunLoop::Target(const KeptOutput& o) const {
    const double white = static_cast<double>(o.chosen.characterisation.whiteKelvin);
    if (calibrationMode_ || stopSignals_ > 0) return {white, 1.0, true, 1.0, false};
    if (now_.showsCalibration) return {white, now_.brightness, true, 1.0, false};
    const double share = std::max(0.0, std::min(now_.calibrationShare, 1.0));
    return {now_.temperature + (white - now_.temperature) * share, now_.brightness, false, share, false};
}

ColorRamp RunLoop::RampOf(const KeptOutput& o, const Look& look) const {
    if (look.mixed) return o.writtenRamp;
    const OutputCharacterisation& c = o.chosen.characterisation;
    const ColorRamp calibration = CalibrationAt(c, look.brightness);
    if (look.calibration) return calibration;
    // A share's kelvin is the way's estimate; the ramp mixed is the period's own temperature's.
    const double kelvin = look.share > 0.0 && look.share < 1.0
                              ? (look.kelvin - c.whiteKelvin * look.share) / (1.0 - look.share)
                              : look.kelvin;
    const ColorRamp ramp = ComputeOutputRamp(c, static_cast<int32_t>(std::lround(kelvin)), look.brightness).ramp;
    return look.share > 0.0 ? MixedRamp(ramp, calibration, look.share) : ramp;
}

void RunLoop::StartFade(KeptOutput& o, double monotonic) {
    Look from = o.shown;
    // The calibration stands for the output's own white in the plan's kelvin.
    if (from.calibration) from.kelvin = static_cast<double>(o.chosen.characterisation.whiteKelvin);
    const Look to = Target(o);
    o.fade.active = true;
    o.fade.from = from;
    o.fade.start = monotonic;
    o.fade.plan = PlanFade(options_.fadeSeconds, from.kelvin, to.kelvin, from.brightness, to.brightness);
    o.fade.byRamp = from.mixed || from.calibration || to.calibration || from.share > 0.0 || to.share > 0.0;
    if (o.fade.byRamp) {
        o.fade.fromRamp = RampOf(o, from);
        // The calibration and the locus point of its white differ by a tint:
        // the ramps' own distance sets the steps too.
        const FadePlan entries = PlanRampFade(options_.fadeSeconds, LargestRampChange(o.fade.fromRamp, RampOf(o, to)));
        if (entries.steps > o.fade.plan.steps && o.fade.plan.duration <= options_.fadeSeconds) o.fade.plan = entries;
    }
    if (Paced(o)) {
        // Fewer, larger steps, so that the fade still ends on time.
        const double step = o.plan.way->StepSeconds();
        const int most = std::max(1, static_cast<int>(std::floor(o.fade.plan.duration / step)));
        o.fade.plan.steps = std::min(o.fade.plan.steps, most);
    }
}

// Writes what the output is to show now; wake is lowered to its next step.
bool RunLoop::Step(KeptOutput& o, double monotonic, double* wake) {
    Look look = Target(o);
    if (o.fade.active) {
        const FadePlan& plan = o.fade.plan;
        int done = plan.steps;
        if (plan.duration > 0.0) {
            done = static_cast<int>(std::floor((monotonic - o.fade.start) / plan.duration * plan.steps + 1e-9));
            done = std::max(0, std::min(done, plan.steps));
        }
        if (done >= plan.steps) {
            o.fade.active = false;
        } else {
            *wake = std::min(*wake, o.fade.start + FadeStepTime(plan, done + 1));
            if (done == 0) return true;  // the first step is not due yet
            const double f = FadeStepFraction(plan, done);
            const Look to = look;
            look = {o.fade.from.kelvin + (to.kelvin - o.fade.from.kelvin) * f,
                    o.fade.from.brightness + (to.brightness - o.fade.from.brightness) * f, false, 0.0, false};
            if (o.fade.byRamp) {
                look.mixed = true;
                return Write(o, look, MixedRamp(o.fade.fromRamp, RampOf(o, to), f), false);
            }
        }
    }
    return Apply(o, look, false);
}

bool RunLoop::Apply(KeptOutput& o, const Look& look, bool force) {
    const ScreenOutput& out = o.chosen.output;
    if (out.gammaSize <= 0 || o.leftAlone) return true;
    force = force || o.pendingForce;
    // The same look on the same characterisation: the same ramp, nothing to compute.
    if (!force && o.shownComputed && !look.mixed && !o.shown.mixed &&
        std::lround(look.kelvin) == std::lround(o.shown.kelvin) && look.brightness == o.shown.brightness &&
        look.calibration == o.shown.calibration && look.share == o.shown.share) {
        return true;
    }
    return Write(o, look, RampOf(o, look), force);
}

// Puts the ramp of the look on the output, unless it holds it already.
bool RunLoop::Write(KeptOutput& o, const Look& look, const ColorRamp& ramp, bool force) {
    const ScreenOutput& out = o.chosen.output;
    if (out.gammaSize <= 0 || o.leftAlone) return true;
    force = force || o.pendingForce;
    const CrtcGammaPlanes planes = Fitted(ramp, out.gammaSize);
    // A ramp is written only when it changes, or when the screen lost it.
    if (!force && SamePlanes(planes, o.written)) {
        o.shown = look;
        o.shownComputed = true;
        o.pending = false;
        return true;
    }
    const double start = Now(CLOCK_MONOTONIC);
    if (Paced(o) && start < o.nextWrite) {
        o.pending = true;
        o.pendingForce = force;
        return true;
    }
    // A default the user chose since our last write (the desktop's colour
    // settings) is the output's calibration from now on: the ramp is solved
    // on it, not written over it from what was there before. Said and taken
    // once; the write after it finds none.
    if (o.plan.route == OutputRoute::kColord && stopSignals_ == 0 && TakeUserDefault(o)) {
        if (look.mixed) {
            StartFade(o, start);
            return true;
        }
        return Apply(o, look, true);
    }
    o.shown = look;
    o.shownComputed = false;
    o.pending = false;
    o.pendingForce = false;
    std::string note, why;
    const int kelvin = static_cast<int>(std::lround(look.kelvin));
    // Not WriteThroughRoute: run said once at its start that Xwayland's gamma
    // may not reach the screen.
    bool written = false;
    if (o.plan.route == OutputRoute::kColord && !o.plan.colordProblem.empty()) {
        why = "route colord: " + o.plan.colordProblem;
    } else {
        written = o.plan.way->Write(o.chosen, ramp, kelvin, &note, &why);
    }
    if (Paced(o)) o.nextWrite = start + o.plan.way->StepSeconds();
    if (!written) {
        if (screen_.lost()) return false;
        if (!o.reportedFailure) {
            Say(o.plan.route == OutputRoute::kRandr ? "the CRTC of " + out.name + " refused its ramp"
                                                    : out.name + ": " + why);
        }
        o.reportedFailure = true;
        return true;
    }
    if (note != o.routeNote && !note.empty()) Say(out.name + ": " + note);
    o.routeNote = note;
    o.written = planes;
    o.writtenRamp = ramp;
    o.shownComputed = true;
    return true;
}

bool RunLoop::ReadBack() {
    for (KeptOutput& o : kept_) {
        const ScreenOutput& out = o.chosen.output;
        if (out.gammaSize <= 0) continue;
        // Looked for before anything was written too: a user who chose a
        // default while our first write waited for the CRTC made that write
        // fail ("changed meanwhile"), and it is the choice that counts.
        if (stopSignals_ == 0 && TakeUserDefault(o)) {
            if (!Apply(o, o.shown, true)) return false;
            continue;
        }
        if (o.written.size() == 0 || o.pending) continue;
        std::vector<uint16_t> held[3];
        std::string why;
        // The compositor keeps a wlroots output's ramp for us alone.
        if (o.plan.route == OutputRoute::kWlroots) continue;
        const bool read = o.plan.way->ReadBack(out, held, &why);
        if (!read && screen_.lost()) return false;
        // Nothing to compare with is no sign of another program: said once, not put back.
        if (!read || held[0].size() != static_cast<size_t>(out.gammaSize)) {
            if (!o.reportedUnreadable) {
                std::string reason = "the X server answered " + std::to_string(held[0].size()) +
                                     " entries for gamma size " + std::to_string(out.gammaSize);
                if (!read) {
                    reason = o.plan.route == OutputRoute::kRandr ? "the X server refused it or sent no ramp" : why;
                }
                Say("the ramp of " + out.name + " cannot be read back (" + reason +
                    "): another program's change to it goes unseen");
            }
            o.reportedUnreadable = true;
            continue;
        }
        o.reportedUnreadable = false;
        const bool ours = ReadBackMatches(o.writtenRamp, held);
        if (ours && !o.leftAlone) continue;
        const OutputCharacterisation& c = o.chosen.characterisation;
        // A reset (a program done with the screen, a mode change) is put
        // back however often; another program's own ramp once a minute.
        const bool reset = !ours && IsResetRamp(c, held);
        if (o.leftAlone) {
            if (!ours && !reset && !IsOwnRamp(c, held)) continue;
            o.leftAlone = false;
            o.foreignAt = -HUGE_VAL;
            Say(out.name + ": its ramps were reset: kept again");
        } else if (reset) {
            Say("the ramp of " + out.name + " was reset by another program: put back");
        } else {
            const double now = Now(CLOCK_MONOTONIC);
            if (now - o.foreignAt < kRepeatedChangeSeconds) {
                o.leftAlone = true;
                Say(out.name +
                    ": another program keeps setting its ramps; leaving it alone until it resets them, or until "
                    "SIGUSR1/SIGHUP");
                continue;
            }
            o.foreignAt = now;
            Say("the ramp of " + out.name + " was changed by another program: put back");
        }
        if (!Apply(o, o.shown, true)) return false;
    }
    return true;
}

// A default profile the user chose for the display (the desktop's colour
// settings) is the user's calibration of the panel: the reading ramp is
// built on it from then on, and it is what the route gives back at stop.
bool RunLoop::TakeUserDefault(KeptOutput& o) {
    UserDefault chosen;
    if (!o.plan.way->TakeUserDefault(o.chosen.output.name, &chosen)) return false;
    const std::string& name = o.chosen.output.name;
    if (!chosen.refusal.empty()) {
        Say(name + ": the display's default profile is now " + chosen.file + " (chosen by the user), which cannot "
            "characterise " + name + " (" + chosen.refusal + "): its characterisation stays; that default is "
            "given back at stop");
        return true;
    }
    o.chosen.characterisation =
        CharacteriseProfile(chosen.bytes, ProfileSource::kOption, chosen.file, "'" + chosen.file + "'");
    o.shownComputed = false;
    // A write the choice overtook was said; one that fails from the new
    // characterisation is said too.
    o.reportedFailure = false;
    Say(name + ": the display's default profile is now " + chosen.file + " (chosen by the user); it characterises " +
        name + " from now on");
    statusDue_ = true;
    return true;
}

// SIGUSR1 or SIGHUP: the user wants the screen back, whoever set it last.
void RunLoop::TakeBackAll() {
    for (KeptOutput& o : kept_) {
        if (o.leftAlone) Say(o.chosen.output.name + ": taken back");
        o.leftAlone = false;
        o.foreignAt = -HUGE_VAL;
        o.pendingForce = true;
    }
}

// The root window's profile is no RandR property: read every read-back.
bool RunLoop::RootProfileChanged() {
    if (screen_.kind() != SessionKind::kX11) return false;
    std::vector<uint8_t> bytes;
    const ambrel_platform::PropertyRead read =
        ambrel_platform::ReadRootIccProfile(screen_.session(), ambrel::kMaxProfileBytes, &bytes);
    if (read == ambrel_platform::PropertyRead::kFailed) return false;
    if (read != ambrel_platform::PropertyRead::kRead) bytes.clear();
    return bytes != rootProfile_;
}

void RunLoop::PublishStatus(double instant) {
    statusDue_ = false;
    RunStatusRecord record;
    record.pid = static_cast<long>(getpid());
    record.display = screen_.name();
    for (const KeptOutput& o : kept_) record.outputs.push_back({o.chosen.output.name, OutputRouteName(o.plan.route)});
    record.calibration = calibrationMode_;
    record.period = PeriodName(now_.period);
    record.progress = ScheduleProgress(options_.schedule, settings_.utcOffset, now_);
    record.temperature = now_.temperature;
    record.brightness = now_.brightness;
    for (const ScheduleChange& c : NextChanges(options_.schedule, settings_.utcOffset, instant, 2)) {
        record.next.push_back({PeriodName(c.period), FormatInstant(c.time)});
    }
    std::string why;
    if (WriteRunStatus(record, &why)) {
        published_ = true;
    } else if (!reportedStatus_) {
        Say(why + ": ambrel status cannot tell what this run shows");
        reportedStatus_ = true;
    }
}

void RunLoop::SaveHeld() {
    HeldRampsFile file;
    file.pid = static_cast<long>(getpid());
    file.held = held_;
    std::string why;
    if (!WriteHeldRamps(screen_.name(), file, &why) && !reportedHeldFile_) {
        Say(why + ": after a crash, the next run cannot know what the outputs held");
        reportedHeldFile_ = true;
    }
}

// What each CRTC held at start, back on it. A CRTC whose ramp could not be
// read then is named in unrestored and gets its calibration instead, the
// nearest we know to what it showed.
bool RunLoop::Restore(std::vector<std::string>* unrestored) {
    bool ok = true;
    for (KeptOutput& o : kept_) {
        if (o.chosen.output.gammaSize <= 0) continue;
        if (o.plan.route == OutputRoute::kColord) {
            std::string why;
            if (o.written.size() == 0) continue;  // nothing of ours to give back
            if (!GiveBack(o, &why)) {
                Say(o.chosen.output.name + ": not given back through colord: " + why);
                unrestored->push_back(std::string());
            }
            continue;
        }
        // The compositor restores what it had once we let go.
        if (o.plan.route == OutputRoute::kWlroots) {
            screen_.Release(o.chosen.output);
            continue;
        }
        // Another program's now: what it set stays.
        if (o.leftAlone) continue;
        const uint32_t crtc = static_cast<uint32_t>(o.chosen.output.crtc);
        if (!o.unsaved.empty()) {
            unrestored->push_back(o.chosen.output.name);
            ambrel_platform::WriteCrtcGammaPlanes(screen_.session(), crtc,
                                                  Fitted(o.chosen.characterisation.calibration, o.chosen.output.gammaSize));
            continue;
        }
        if (!ambrel_platform::WriteCrtcGammaPlanes(screen_.session(), crtc, o.saved)) ok = false;
    }
    return ok;
}

// The colord route's undo, as reset does: the display's earlier default
// back, our reading profile gone.
bool RunLoop::GiveBack(KeptOutput& o, std::string* why) {
    std::string note;
    const bool done = ResetThroughRoute(o.plan, o.chosen, &note, why);
    if (done && !note.empty() && note.find("nothing to undo") == std::string::npos) {
        Say(o.chosen.output.name + ": " + note);
    }
    return done;
}

int RunLoop::Stop() {
    std::vector<std::string> unrestored;
    if (!Restore(&unrestored)) throw std::runtime_error("the ramps held at start could not all be put back");
    // Put back: nothing left for a next run to undo.
    RemoveHeldRamps(screen_.name());
    RemoveRunStatus(screen_.name());
    published_ = false;
    if (unrestored.empty()) return kExitSuccess;
    for (const std::string& name : unrestored) {
        if (name.empty()) continue;  // said where it failed
        Say(name + ": not restored (what its CRTC held at start could not be read); its calibration is left on it");
    }
    return kExitFailed;
}

// What the CRTC holds before our first ramp, for the stop. False only when
// the connection is gone; a CRTC that cannot be read is said and marked.
bool RunLoop::ReadSaved(KeptOutput& o, std::string* why) {
    const std::string& name = o.chosen.output.name;
    // Seen before (lit again, or by a run that crashed): its CRTC may hold
    // our ramp now; what it held then is what goes back.
    const auto known = held_.find(name);
    if (known != held_.end() && known->second.size() == o.chosen.output.gammaSize) {
        o.saved = known->second;
        return true;
    }
    const bool read =
        ambrel_platform::ReadCrtcGamma(screen_.session(), static_cast<uint32_t>(o.chosen.output.crtc), &o.saved);
    if (!read && screen_.session().lost()) {
        *why = "X display " + screen_.session().name() + " went away: " +
               ambrel_platform::ConnectionLossReason(screen_.session());
        return false;
    }
    if (!read) {
        o.unsaved = "the X server refused it or sent no ramp";
    } else if (o.saved.size() != o.chosen.output.gammaSize) {
        o.unsaved = "the X server answered " + std::to_string(o.saved.size()) + " entries for gamma size " +
                    std::to_string(o.chosen.output.gammaSize);
    }
    if (!o.unsaved.empty()) {
        o.saved = CrtcGammaPlanes();
        Say(o.chosen.output.name + ": what its CRTC held could not be read (" + o.unsaved +
            "); it will not be restored at stop");
        return true;
    }
    std::vector<uint16_t> planes[3] = {o.saved.plane[0], o.saved.plane[1], o.saved.plane[2]};
    if (IsOwnRamp(o.chosen.characterisation, planes) && !IsResetRamp(o.chosen.characterisation, planes)) {
        // Left by an earlier run or set: not what the user had; the calibration is.
        o.saved = Fitted(o.chosen.characterisation.calibration, o.chosen.output.gammaSize);
        Say(name + ": its CRTC holds a ramp of ambrel's; its calibration is put back at stop");
    }
    held_[name] = o.saved;
    SaveHeld();
    return true;
}

// Reads the screen and brings the kept outputs in line with it: a new
// output (or one on another CRTC) is characterised and its CRTC read before
// its first ramp; one that went away is forgotten; one whose profile changed
// is characterised again. Every ramp is written again afterwards, as a
// mode change may have reset it.
bool RunLoop::Reconcile(bool first, std::string* why) {
    // On a wlroots compositor the outputs not kept stay another program's to take.
    screen_.KeepControlsOf(options_.outputs);
    Screen screen;
    if (!screen_.ReadScreen(&screen, why)) {
        if (screen_.lost()) *why = GoneText();
        return false;
    }
    if (first && screen_.kind() != SessionKind::kX11 && !NamesWaylandOutputs(screen, why)) return false;
    const double monotonic = Now(CLOCK_MONOTONIC);
    rootProfile_ = screen.rootProfile;
    const int root = RootProfileOutput(screen);
    std::vector<KeptOutput> next;
    OutputRequest request;
    request.names = options_.outputs;
    request.profiles = profiles_;
    request.kept = LoadKeptProfiles(screen);
    for (const ChosenOutput& chosen : ChooseOutputs(screen, request, SelectionEntries::kEachCrtc)) {
        const ScreenOutput& out = chosen.output;
        reportedDark_.erase(out.name);
        std::vector<uint8_t> profileSeen = out.iccProfile;
        if (static_cast<int>(chosen.index) == root) {
            profileSeen.insert(profileSeen.end(), screen.rootProfile.begin(), screen.rootProfile.end());
        }
        const std::string sharing = SharingText(chosen);
        // A CRTC is known by its id: what it held at start stays with it,
        // whichever of its outputs it is characterised by now.
        auto known = std::find_if(kept_.begin(), kept_.end(), [&out](const KeptOutput& k) {
            return k.chosen.output.crtc == out.crtc && k.chosen.output.gammaSize == out.gammaSize;
        });
        if (known != kept_.end()) {
            KeptOutput o = *known;
            // Through colord the desktop shows our reading profile in the
            // output's place after each write: the characterisation kept
            // from before stays, and nothing is said.
            const OutputCharacterisation held = o.chosen.characterisation;
            const bool recharacterise =
                o.recharacterise || o.chosen.output.name != out.name ||
                (o.profileSeen != profileSeen && !SameSource(held, chosen.characterisation));
            o.chosen = chosen;
            o.profileSeen = profileSeen;
            o.recharacterise = false;
            if (recharacterise) {
                o.shownComputed = false;
                Say(out.name + ": " + ProfileText(o.chosen.characterisation));
            } else {
                o.chosen.characterisation = held;
            }
            if (sharing != o.sharing && !sharing.empty()) Say(out.name + ": " + sharing);
            o.sharing = sharing;
            next.push_back(o);
            continue;
        }
        KeptOutput o;
        o.chosen = chosen;
        o.plan = planner_->Plan(out.name);
        o.profileSeen = profileSeen;
        o.sharing = sharing;
        o.shown = {static_cast<double>(o.chosen.characterisation.whiteKelvin), 1.0, true};
        Say(std::string(first ? "" : "lit: ") + OutputHeading(out) + ", " + ProfileText(o.chosen.characterisation));
        if (!sharing.empty()) Say(out.name + ": " + sharing);
        const std::string refusal = RefusalText(o.chosen.characterisation);
        if (!refusal.empty()) Say(out.name + ": " + refusal);
        if (o.plan.route == OutputRoute::kColord && !o.plan.colordProblem.empty()) {
            // Asked for by name (--via colord): as set, nothing is written
            // then; an output lit later says it at its first write.
            if (first) {
                *why = out.name + ": route colord: " + o.plan.colordProblem;
                return false;
            }
        } else if (o.plan.route == OutputRoute::kColord) {
            Say(out.name + ": route colord");
        }
        if (out.gammaSize <= 0) {
            if (reportedNoGamma_.insert(out.crtc).second) {
                Say(out.name + (out.gammaProblem.empty() ? std::string(" takes no gamma ramp (gamma size 0)")
                                                          : ": " + out.gammaProblem) +
                    ": skipped");
            }
        } else if (o.plan.route == OutputRoute::kRandr && !ReadSaved(o, why)) {
            return false;
        }
        StartFade(o, monotonic);
        next.push_back(o);
    }
    for (KeptOutput& o : kept_) {
        const bool still = std::any_of(next.begin(), next.end(),
                                       [&o](const KeptOutput& k) { return k.chosen.output.crtc == o.chosen.output.crtc; });
        if (still) continue;
        const bool lit = std::any_of(screen.outputs.begin(), screen.outputs.end(),
                                     [&o](const ScreenOutput& s) { return s.crtc == o.chosen.output.crtc; });
        if (lit && o.chosen.output.gammaSize > 0 && o.plan.route == OutputRoute::kColord) {
            std::string undone;
            if (GiveBack(o, &undone)) {
                Say(o.chosen.output.name + " is no longer kept: its earlier default is back");
            } else {
                Say(o.chosen.output.name + " is no longer kept, and not given back through colord: " + undone);
            }
        } else if (lit && o.chosen.output.gammaSize > 0 && o.plan.route == OutputRoute::kWlroots) {
            screen_.Release(o.chosen.output);
            Say(o.chosen.output.name + " is no longer kept: the compositor has its own ramp back");
        } else if (lit && o.chosen.output.gammaSize > 0) {
            // No longer chosen (the configuration changed): it gets back what it held.
            const uint32_t crtc = static_cast<uint32_t>(o.chosen.output.crtc);
            if (o.unsaved.empty()) {
                ambrel_platform::WriteCrtcGammaPlanes(screen_.session(), crtc, o.saved);
                Say(o.chosen.output.name + " is no longer kept: what it held is back");
            } else {
                ambrel_platform::WriteCrtcGammaPlanes(screen_.session(), crtc,
                                                      Fitted(o.chosen.characterisation.calibration, o.chosen.output.gammaSize));
                Say(o.chosen.output.name + " is no longer kept: what it held could not be read, its calibration is on it");
            }
        } else {
            Say(o.chosen.output.name + " went dark or away: forgotten");
        }
    }
    kept_ = next;
    statusDue_ = true;
    for (const std::string& name : options_.outputs) {
        if (FindOutput(screen, name) < 0 && reportedDark_.insert(name).second) {
            Say(name + " is not lit: it gets its ramp once it is");
        }
    }
    if (!first) {
        for (KeptOutput& o : kept_) {
            if (o.fade.active) continue;
            // The compositor keeps colord's default through a mode change.
            if (!Apply(o, o.shown, o.plan.route != OutputRoute::kColord)) {
                *why = GoneText();
                return false;
            }
        }
    }
    return true;
}

void RunLoop::OnSignal(int signal, double monotonic) {
    if (signal == SIGINT || signal == SIGTERM) {
        ++stopSignals_;
        if (stopSignals_ == 1) {
            for (KeptOutput& o : kept_) StartFade(o, monotonic);
        }
        return;
    }
    if (stopSignals_ > 0) return;
    statusDue_ = true;
    TakeBackAll();
    if (signal == SIGUSR1) {
        calibrationMode_ = !calibrationMode_;
        Say(calibrationMode_ ? "SIGUSR1: the outputs' calibration" : "SIGUSR1: the schedule");
        for (KeptOutput& o : kept_) StartFade(o, monotonic);
    } else if (signal == SIGHUP) {
        Reload(monotonic);
    }
}

void RunLoop::Reload(double monotonic) {
    RunOptions reloaded;
    std::string why;
    if (!settings_.reload || !settings_.reload(&reloaded, &why)) {
        Say("SIGHUP: the configuration is not used: " + why);
        return;
    }
    std::vector<ProfileOption> profiles;
    if (!ReadRunProfiles(reloaded.profiles, &profiles, &why)) {
        Say("SIGHUP: the configuration is not used: " + why);
        return;
    }
    if (reloaded.hasStart != options_.hasStart || reloaded.startInstant != options_.startInstant ||
        reloaded.speed != options_.speed) {
        clock_ = MakeScheduleClock(reloaded.hasStart, reloaded.startInstant, reloaded.speed, Now(CLOCK_REALTIME),
                                   monotonic);
    }
    if (reloaded.via != options_.via) {
        // Another route: every output is given back through the one it
        // holds, and taken anew through the one planned now.
        std::vector<std::string> unrestored;
        if (!Restore(&unrestored)) Say("SIGHUP: a ramp held at start could not be put back");
        kept_.clear();
        planner_ = std::make_unique<RoutePlanner>(reloaded.via, screen_, false);
    }
    options_ = reloaded;
    profiles_ = profiles;
    nextChange_ = 0.0;
    // Every output characterised afresh, from the profiles as they are now.
    for (KeptOutput& o : kept_) o.recharacterise = true;
    std::string lost;
    if (!Reconcile(false, &lost)) return;
    for (KeptOutput& o : kept_) StartFade(o, monotonic);
    Say("SIGHUP: the configuration read again");
}

bool RunLoop::Start(std::string* why) {
    if (!screen_.Open(why)) return false;
    if (screen_.kind() != SessionKind::kX11) return StartOnWayland(why);
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && wayland[0] != '\0') {
        Say("X display " + screen_.name() +
            " is Xwayland's on a Wayland session: its gamma may not reach this compositor's screens");
    }
    if (!lock_.Take(screen_.name(), why)) return false;
    HeldRampsFile left;
    std::string reason;
    if (ReadLeftHeldRamps(screen_.name(), &left, &reason)) {
        held_ = left.held;
        SaveHeld();  // ours now, should this run end without stopping too
        Say("a run that ended without stopping (process " + std::to_string(left.pid) +
            ") left what the outputs held: that is what goes back at stop");
    } else if (!reason.empty()) {
        Say(reason);
    }
    if (!ReadRunProfiles(options_.profiles, &profiles_, why)) return false;
    // A named output must be one of the screen's, lit or not.
    const std::vector<ambrel_platform::RandrOutput> all = ambrel_platform::ListOutputs(screen_.session());
    for (const std::string& name : options_.outputs) {
        const bool exists = std::any_of(all.begin(), all.end(),
                                        [&name](const ambrel_platform::RandrOutput& o) { return o.name == name; });
        if (exists) continue;
        std::string names;
        for (const ambrel_platform::RandrOutput& o : all) names += (names.empty() ? "" : ", ") + o.name;
        *why = "--output names no output '" + name + "' on X display " + screen_.name() + " (outputs: " +
               (names.empty() ? "none" : names) + ")";
        return false;
    }
    if (!ambrel_platform::SelectOutputChanges(screen_.session())) {
        *why = "X display " + screen_.name() + " refused RandR's notify events";
        return false;
    }
    return true;
}

// A Wayland compositor restores its outputs itself when we let go (wlroots)
// or keeps colord's default (mutter): nothing is read or kept for a crash.
// The --output names are checked on the first reconcile's outputs.
bool RunLoop::StartOnWayland(std::string* why) {
    if (screen_.kind() == SessionKind::kWaylandBare) {
        *why = "no route reaches the " + screen_.DisplayText() + " yet: " + screen_.missing();
        return false;
    }
    // An earlier set holding a wlroots compositor's ramps gives way to the run.
    if (!waylandHold_.Take(screen_.name(), "run", true, why)) return false;
    return ReadRunProfiles(options_.profiles, &profiles_, why);
}

// An --output names an output of the compositor's, as it names them now.
bool RunLoop::NamesWaylandOutputs(const Screen& screen, std::string* why) const {
    for (const std::string& name : options_.outputs) {
        if (FindOutput(screen, name) >= 0) continue;
        std::string names;
        for (const ScreenOutput& o : screen.outputs) names += (names.empty() ? "" : ", ") + o.name;
        *why = "--output names no output '" + name + "' on " + screen_.DisplayText() + " (outputs: " +
               (names.empty() ? "none" : names) + ")";
        return false;
    }
    return true;
}

std::string RunLoop::GoneText() const {
    if (screen_.kind() == SessionKind::kX11) return "X display " + screen_.name() + " went away: " + screen_.LossReason();
    return screen_.LossReason();
}

// What arrived from the display: whether the outputs or their profiles
// changed. False when the display went away.
bool RunLoop::DrainDisplay(bool* changed) {
    if (screen_.kind() == SessionKind::kX11) {
        const ambrel_platform::OutputChanges changes = ambrel_platform::DrainOutputChanges(screen_.session());
        *changed = changes.outputs || changes.properties;
        return !changes.lost && !screen_.lost();
    }
    ambrel_platform::WaylandDisplay* wayland = screen_.wayland();
    if (wayland == nullptr) return true;
    std::vector<ambrel_platform::WaylandChange> changes;
    wayland->Dispatch(&changes);
    for (const ambrel_platform::WaylandChange& c : changes) {
        if (c.kind == ambrel_platform::WaylandChangeKind::kGammaFailed) {
            // The reason says what the compositor did ("withdrew the gamma control (...)").
            Say(TerminalText(c.output) + ": " + TerminalText(c.reason));
        }
        *changed = *changed || c.kind != ambrel_platform::WaylandChangeKind::kConnectionLost;
    }
    return !screen_.lost();
}

int RunLoop::DisplayDescriptor() {
    if (screen_.kind() == SessionKind::kX11) return ambrel_platform::ConnectionDescriptor(screen_.session());
    return screen_.wayland() != nullptr ? screen_.wayland()->fd() : -1;
}

int RunLoop::Run() {
    // The signals arrive through a descriptor the loop polls, so that every
    // reaction happens in the loop; blocked before any thread starts.
    sigset_t mask;
    sigemptyset(&mask);
    for (const int s : {SIGINT, SIGTERM, SIGUSR1, SIGHUP}) sigaddset(&mask, s);
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signalFd_ = signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalFd_ < 0) throw std::runtime_error("no signal descriptor");

    std::string why;
    // A reason may name outputs, and main prints it as it is.
    if (!Start(&why)) throw std::runtime_error(TerminalText(why));

    double monotonic = Now(CLOCK_MONOTONIC);
    double wall = Now(CLOCK_REALTIME);
    clock_ = MakeScheduleClock(options_.hasStart, options_.startInstant, options_.speed, wall, monotonic);
    clockOffset_ = wall - monotonic;
    now_ = ScheduleAt(options_.schedule, settings_.utcOffset, ScheduleTime(clock_, wall, monotonic));
    if (!Reconcile(true, &why)) throw std::runtime_error(TerminalText(why));
    if (kept_.empty()) Say("no lit output to keep yet on " + screen_.DisplayText());
    lastReadBack_ = monotonic;

    for (;;) {
        monotonic = Now(CLOCK_MONOTONIC);
        wall = Now(CLOCK_REALTIME);
        const double offset = wall - monotonic;
        const bool jumped = std::fabs(offset - clockOffset_) > kClockJumpSeconds;
        if (jumped) {
            Say("the clock moved by " + std::to_string(std::lround(offset - clockOffset_)) +
                " s (a suspend, or the time was set): every ramp written again");
            clockOffset_ = offset;
        }
        const double instant = ScheduleTime(clock_, wall, monotonic);
        now_ = ScheduleAt(options_.schedule, settings_.utcOffset, instant);
        if (!periodKnown_ || now_.period != period_) {
            Say(std::string(PeriodName(now_.period)) + " at " + FormatInstant(instant) + ": " +
                Kelvin(now_.temperature));
            period_ = now_.period;
            periodKnown_ = true;
            statusDue_ = true;
        }

        bool lost = false;
        double wake = lastReadBack_ + kReadBackSeconds;
        bool fading = false;
        for (KeptOutput& o : kept_) {
            if (jumped && !o.fade.active) {
                lost = lost || !Apply(o, o.shown, true);
                continue;
            }
            lost = lost || !Step(o, monotonic, &wake);
            fading = fading || o.fade.active;
        }
        bool paced = false;
        for (const KeptOutput& o : kept_) {
            if (o.pending) wake = std::min(wake, o.nextWrite);
            paced = paced || Paced(o);
        }
        bool rootChanged = false;
        if (!lost && (jumped || monotonic >= lastReadBack_ + kReadBackSeconds)) {
            lost = !ReadBack();
            rootChanged = !lost && stopSignals_ == 0 && RootProfileChanged();
            lastReadBack_ = monotonic;
            wake = std::min(wake, lastReadBack_ + kReadBackSeconds);
            const bool moving = now_.period == SchedulePeriod::kDusk || now_.period == SchedulePeriod::kDawn;
            statusDue_ = statusDue_ || fading || moving;
        }
        if (!lost && stopSignals_ == 0 && statusDue_) PublishStatus(instant);
        if (stopSignals_ > 0 && !fading) return Stop();
        if (!calibrationMode_ && stopSignals_ == 0) {
            double step = SecondsUntilStep(options_.schedule, settings_.utcOffset, instant,
                                           paced ? kPacedScheduleStepKelvin : kScheduleStepKelvin,
                                           paced ? kPacedScheduleStepBrightness : kScheduleStepBrightness);
            if (!std::isfinite(step)) {
                // Day or night: nothing moves until the next change, looked
                // up once a period (a year's search at the poles).
                if (jumped || !(nextChange_ > instant)) {
                    const std::vector<ScheduleChange> next =
                        NextChanges(options_.schedule, settings_.utcOffset, instant, 1);
                    nextChange_ = next.empty() ? HUGE_VAL : next[0].time;
                }
                step = nextChange_ - instant;
            }
            if (std::isfinite(step)) {
                wake = std::min(wake, monotonic + std::max(step / options_.speed, 1.0 / kMaxWritesPerSecond));
            }
        }

        // Events read in along with replies count too: drain before sleeping.
        bool changed = false;
        if (!DrainDisplay(&changed) || lost || screen_.lost()) throw std::runtime_error(TerminalText(GoneText()));
        if (changed || rootChanged) {
            if (!Reconcile(false, &why)) throw std::runtime_error(TerminalText(why));
            continue;
        }

        pollfd fds[2] = {{DisplayDescriptor(), POLLIN, 0}, {signalFd_, POLLIN, 0}};
        // A Wayland client keeps what came in during its own round trips.
        const bool waiting = screen_.wayland() != nullptr && screen_.wayland()->changesWaiting();
        const double seconds = waiting ? 0.0 : std::max(0.0, wake - Now(CLOCK_MONOTONIC));
        const int timeout = static_cast<int>(std::min(std::ceil(seconds * 1000.0), 60000.0));
        if (poll(fds, 2, timeout) < 0 && errno != EINTR) throw std::runtime_error("poll failed");
        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info{};
            while (read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                const double at = Now(CLOCK_MONOTONIC);
                if (stopSignals_ >= 1 && (info.ssi_signo == SIGINT || info.ssi_signo == SIGTERM)) {
                    // A second stop: no fade.
                    return Stop();
                }
                OnSignal(static_cast<int>(info.ssi_signo), at);
            }
        }
    }
}

}  // namespace

int RunScheduleLoop(const RunLoopSettings& settings) {
    RunLoop loop(settings);
    return loop.Run();
}

}  // namespace ambrel_tool
