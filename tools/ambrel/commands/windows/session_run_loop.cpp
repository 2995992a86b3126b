#include "commands/windows/session_run_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "cli/terminal_text.h"
#include "commands/windows/command_report.h"
#include "commands/windows/monitor_choice.h"
#include "commands/windows/range_limit.h"
#include "platform/win32/monitors.h"
#include "platform/win32/session_window.h"
#include "platform/win32/single_instance.h"
#include "route/gdi_route.h"
#include "run/fade_plan.h"
#include "run/schedule_ramp.h"
#include "schedule/schedule.h"
#include "schedule/schedule_clock.h"

namespace ambrel_tool {
namespace {

using ambrel_platform::SessionEvent;

constexpr char kInstanceName[] = "Local\\ambrel-run";
// Drivers settle after a display change: the ramps are tried again this long.
constexpr double kSettleSeconds = 10.0;
constexpr double kRetrySeconds = 0.5;
// The schedule moves through a transition: its ramp is looked at this often.
constexpr double kTickSeconds = 1.0;
constexpr double kForever = std::numeric_limits<double>::infinity();

void Say(const std::string& line) {
    PrintLine(stdout, "ambrel run: " + line);
    std::fflush(stdout);
}

struct KeptMonitor {
    ChosenMonitor chosen;
    ColorRamp saved{};  // what it showed at start, put back at the end
    ColorRamp shown{};  // what was last set and read back
    bool shownKnown = false;
};

struct Fade {
    bool active = false;
    FadePlan plan;
    double start = 0.0;
    int step = 0;
    std::vector<ColorRamp> from, to;
};

bool SameRamp(const ColorRamp& a, const ColorRamp& b) { return LargestRampChange(a, b) == 0; }

class SessionRun {
public:
    explicit SessionRun(const SessionRunSettings& settings) : settings_(settings), options_(settings.options) {}
    int Run();

private:
    double Instant() const {
        return startInstant_ + (ambrel_platform::MonotonicSeconds() - startMonotonic_) * options_.run.speed;
    }
    bool Paused(double instant) const { return instant < pausedUntil_; }
    ColorRamp Target(const KeptMonitor& m, double instant) const;
    bool Start(std::string* why);
    bool Characterise(std::vector<KeptMonitor>* kept, std::string* why) const;
    bool Set(KeptMonitor& m, const ColorRamp& ramp, std::string* why);
    void FadeTo(const std::vector<ColorRamp>& to, double seconds);
    void FadeToTargets();
    void Track();
    void Reapply(const char* reason);
    void Retry();
    void Poll();
    void Relist();
    void OnEvent(SessionEvent event);
    void Stop(bool fade);
    bool PutBack();
    std::string Label(double instant) const;

    const SessionRunSettings& settings_;
    SessionRunOptions options_;
    RangeLimit limit_;
    std::vector<ProfileOption> profiles_;
    std::vector<KeptMonitor> kept_;
    ambrel_platform::SessionWindow* window_ = nullptr;
    double startInstant_ = 0.0, startMonotonic_ = 0.0;
    double pausedUntil_ = -kForever;
    Fade fade_;
    bool stopping_ = false, ended_ = false, putBackFailed_ = false;
    double settleUntil_ = -1.0, nextRetry_ = -1.0, nextPoll_ = kForever;
    std::string label_;
};

ColorRamp SessionRun::Target(const KeptMonitor& m, double instant) const {
    const OutputCharacterisation& c = m.chosen.characterisation;
    const ColorRamp asked =
        Paused(instant) ? c.calibration : ScheduleRamp(c, ScheduleAt(options_.run.schedule, SystemUtcOffset, instant));
    return FitForLimit(limit_, asked, c.calibration).ramp;
}

std::string SessionRun::Label(double instant) const {
    if (Paused(instant)) return "paused: each monitor's own calibration";
    const ScheduleState s = ScheduleAt(options_.run.schedule, SystemUtcOffset, instant);
    if (s.showsCalibration) return std::string(PeriodName(s.period)) + ": each monitor's own calibration";
    return std::string(PeriodName(s.period)) + ": " + std::to_string(std::lround(s.temperature)) + " K";
}

bool SessionRun::Characterise(std::vector<KeptMonitor>* kept, std::string* why) const {
    try {
        for (const ChosenMonitor& m : SelectNamedMonitors(options_.run.outputs, profiles_, true)) {
            KeptMonitor k;
            k.chosen = m;
            kept->push_back(k);
        }
    } catch (const std::exception& e) {
        *why = e.what();
        return false;
    }
    return true;
}

bool SessionRun::Set(KeptMonitor& m, const ColorRamp& ramp, std::string* why) {
    if (!WriteMonitorRamp(m.chosen.monitor.device, ramp, why)) return false;
    m.shown = ramp;
    m.shownKnown = true;
    return true;
}

void SessionRun::FadeTo(const std::vector<ColorRamp>& to, double seconds) {
    fade_ = Fade{};
    int largest = 0;
    for (size_t i = 0; i < kept_.size(); ++i) {
        fade_.from.push_back(kept_[i].shown);
        largest = std::max(largest, LargestRampChange(kept_[i].shown, to[i]));
    }
    fade_.to = to;
    fade_.plan = PlanRampFade(seconds, largest);
    fade_.start = ambrel_platform::MonotonicSeconds();
    fade_.active = true;
}

// From what each monitor shows to what the schedule (or a pause) asks now.
void SessionRun::FadeToTargets() {
    std::vector<ColorRamp> to;
    const double at = Instant();
    for (const KeptMonitor& m : kept_) to.push_back(Target(m, at));
    FadeTo(to, options_.run.fadeSeconds);
}

// Puts the fade's due step, or each monitor's target where it moved.
void SessionRun::Track() {
    const double now = ambrel_platform::MonotonicSeconds();
    if (fade_.active) {
        int due = fade_.step;
        while (due < fade_.plan.steps && FadeStepTime(fade_.plan, due + 1) <= now - fade_.start) ++due;
        if (due == fade_.step) return;
        fade_.step = due;
        const double share = due == 0 ? 0.0 : FadeStepFraction(fade_.plan, due);
        for (size_t i = 0; i < kept_.size(); ++i) {
            std::string why;
            if (!Set(kept_[i], MixedRamp(fade_.from[i], fade_.to[i], share), &why) && settleUntil_ < 0) Say(why);
        }
        if (due >= fade_.plan.steps) fade_.active = false;
        return;
    }
    if (stopping_) return;
    const double instant = Instant();
    std::string failure;
    for (KeptMonitor& m : kept_) {
        const ColorRamp target = Target(m, instant);
        if (m.shownKnown && SameRamp(target, m.shown)) continue;
        std::string why;
        if (!Set(m, target, &why)) failure += (failure.empty() ? "" : "; ") + why;
    }
    const std::string label = Label(instant);
    if (label != label_) {
        label_ = label;
        Say(label);
        if (window_ != nullptr) ambrel_platform::SetTrayTip(window_, "ambrel: " + label);
    }
    if (!failure.empty() && settleUntil_ < 0) {
        // A monitor that refuses may be settling: tried again for a while.
        settleUntil_ = now + kSettleSeconds;
        nextRetry_ = now + kRetrySeconds;
    }
}

void SessionRun::Reapply(const char* reason) {
    Say(std::string(reason) + ": the ramps again");
    const double now = ambrel_platform::MonotonicSeconds();
    settleUntil_ = now + kSettleSeconds;
    nextRetry_ = now;
}

// While drivers settle, every monitor's ramp is set and read back until
// each holds, at most kSettleSeconds.
void SessionRun::Retry() {
    const double now = ambrel_platform::MonotonicSeconds();
    if (settleUntil_ < 0 || now < nextRetry_) return;
    const double instant = Instant();
    std::string failure;
    for (KeptMonitor& m : kept_) {
        std::string why;
        if (!Set(m, fade_.active ? m.shown : Target(m, instant), &why)) failure += (failure.empty() ? "" : "; ") + why;
    }
    if (failure.empty()) {
        settleUntil_ = -1.0;
    } else if (now >= settleUntil_) {
        Say("after " + std::to_string(static_cast<int>(kSettleSeconds)) + " s: " + failure);
        settleUntil_ = -1.0;
    } else {
        nextRetry_ = now + kRetrySeconds;
    }
}

void SessionRun::Poll() {
    const double now = ambrel_platform::MonotonicSeconds();
    if (now < nextPoll_) return;
    nextPoll_ = now + options_.pollSeconds;
    for (KeptMonitor& m : kept_) {
        ColorRamp read{};
        std::string why;
        if (!m.shownKnown || !ReadMonitorRamp(m.chosen.monitor.device, &read, &why) || SameHighBytes(m.shown, read)) {
            continue;
        }
        Say(m.chosen.monitor.device + " shows another ramp: set again");
        if (!Set(m, m.shown, &why)) Say(why);
    }
}

// After a display change: monitors gone are let go, new ones taken.
void SessionRun::Relist() {
    std::vector<KeptMonitor> now;
    std::string why;
    if (!Characterise(&now, &why)) {
        Say("the monitors cannot be listed again: " + why);
        return;
    }
    std::vector<KeptMonitor> next;
    for (KeptMonitor& m : now) {
        bool known = false;
        for (const KeptMonitor& k : kept_) {
            if (k.chosen.monitor.device == m.chosen.monitor.device) {
                next.push_back(k);
                known = true;
            }
        }
        if (known) continue;
        if (!ReadMonitorRamp(m.chosen.monitor.device, &m.saved, &why)) {
            Say(m.chosen.monitor.device + " is left alone: " + why);
            continue;
        }
        m.shown = m.saved;
        Say(m.chosen.monitor.device + " is new: taken");
        next.push_back(m);
    }
    for (const KeptMonitor& k : kept_) {
        bool still = false;
        for (const KeptMonitor& n : next) still = still || n.chosen.monitor.device == k.chosen.monitor.device;
        if (!still) Say(k.chosen.monitor.device + " is gone");
    }
    if (fade_.active && next.size() != kept_.size()) fade_.active = false;
    kept_ = next;
}

bool SessionRun::PutBack() {
    std::string failure;
    for (KeptMonitor& m : kept_) {
        std::string why;
        if (!Set(m, m.saved, &why)) failure += (failure.empty() ? "" : "; ") + why;
    }
    if (failure.empty()) return true;
    SayFailure("run", "not put back: " + failure);
    return false;
}

void SessionRun::Stop(bool fade) {
    if (stopping_ || !fade || options_.run.fadeSeconds <= 0.0) {
        // A second stop skips the fade.
        fade_.active = false;
        stopping_ = true;
        return;
    }
    stopping_ = true;
    std::vector<ColorRamp> saved;
    for (const KeptMonitor& m : kept_) saved.push_back(m.saved);
    FadeTo(saved, options_.run.fadeSeconds);
}

void SessionRun::OnEvent(SessionEvent event) {
    const double instant = Instant();
    switch (event) {
        case SessionEvent::kTimeout: break;
        case SessionEvent::kDisplayChange:
            Relist();
            Reapply("the display changed");
            break;
        case SessionEvent::kResume: Reapply("resumed"); break;
        case SessionEvent::kUnlock: Reapply("the session was unlocked"); break;
        case SessionEvent::kDisplayOn: Reapply("the display came on"); break;
        case SessionEvent::kHotkey:
            pausedUntil_ = Paused(instant) ? -kForever : kForever;
            FadeToTargets();
            break;
        case SessionEvent::kPauseHour:
            pausedUntil_ = instant + 3600.0;
            FadeToTargets();
            break;
        case SessionEvent::kPauseMorning: {
            pausedUntil_ = kForever;
            for (const ScheduleChange& c : NextChanges(options_.run.schedule, SystemUtcOffset, instant, 4)) {
                if (c.period == SchedulePeriod::kDay) {
                    pausedUntil_ = c.time;
                    break;
                }
            }
            FadeToTargets();
            break;
        }
        case SessionEvent::kResumeSchedule:
            pausedUntil_ = -kForever;
            FadeToTargets();
            break;
        case SessionEvent::kReload: {
            SessionRunOptions reloaded;
            std::string why;
            if (!settings_.reload || !settings_.reload(&reloaded, &why)) {
                Say("the configuration is kept as it was: " + why);
                break;
            }
            // The clock goes on where it is; the schedule and the rest are the file's.
            const double at = Instant();
            reloaded.run.speed = options_.run.speed;
            options_ = reloaded;
            startInstant_ = at;
            startMonotonic_ = ambrel_platform::MonotonicSeconds();
            Say("the configuration read again");
            FadeToTargets();
            break;
        }
        case SessionEvent::kQuit:
        case SessionEvent::kClose:
        case SessionEvent::kConsoleStop: Stop(true); break;
    }
}

bool SessionRun::Start(std::string* why) {
    if (!ReadRunProfiles(options_.run.profiles, &profiles_, why)) return false;
    if (!Characterise(&kept_, why)) return false;
    for (KeptMonitor& m : kept_) {
        // A ramp not read is a ramp that could not be put back.
        if (!ReadMonitorRamp(m.chosen.monitor.device, &m.saved, why)) {
            *why = m.chosen.monitor.device + "'s ramp at start cannot be read, so it could not be put back: " + *why;
            return false;
        }
        m.shown = m.saved;
        m.shownKnown = true;
    }
    limit_ = CurrentRangeLimit();
    window_ = ambrel_platform::OpenSessionWindow(
        [this]() {
            // The session ends the process after this: the ramps back at once.
            if (!ended_) putBackFailed_ = !PutBack();
            ended_ = true;
        },
        why);
    return window_ != nullptr;
}

int SessionRun::Run() {
    ambrel_platform::InstanceHold hold;
    std::string why;
    switch (ambrel_platform::ClaimSessionInstance(kInstanceName, &hold, &why)) {
        case ambrel_platform::InstanceClaim::kOurs: break;
        case ambrel_platform::InstanceClaim::kTaken:
            SayFailure("run", std::string("another ambrel run keeps this session's monitors (") + kInstanceName + ")");
            return kExitFailed;
        case ambrel_platform::InstanceClaim::kFailed:
            SayFailure("run", why);
            return kExitFailed;
    }
    startInstant_ = options_.run.hasStart ? options_.run.startInstant : ambrel_platform::WallSeconds();
    startMonotonic_ = ambrel_platform::MonotonicSeconds();
    if (!Start(&why)) {
        SayFailure("run", why);
        if (window_ != nullptr) ambrel_platform::CloseSessionWindow(window_);
        ambrel_platform::ReleaseSessionInstance(&hold);
        return kExitFailed;
    }
    Say(std::to_string(kept_.size()) + " monitor" + (kept_.size() == 1 ? "" : "s") + ", the schedule at " +
        FormatInstant(Instant()) + (limit_.limited ? ", ramps fitted to the range Windows takes by default" : ""));
    // Under Wine or without Explorer there may be no tray: said, not a failure.
    if (!ambrel_platform::ShowTrayIcon(window_, "ambrel", &why)) Say(why);
    if (options_.hasHotkey) {
        ambrel_platform::Hotkey key;
        key.ctrl = options_.hotkey.ctrl;
        key.alt = options_.hotkey.alt;
        key.shift = options_.hotkey.shift;
        key.win = options_.hotkey.win;
        key.key = options_.hotkey.key;
        if (ambrel_platform::RegisterToggleHotkey(window_, key, &why) != ambrel_platform::HotkeyClaim::kRegistered) {
            Say("the hotkey is not taken (" + why + "): the tray's menu pauses and resumes");
        }
    }
    if (options_.pollSeconds > 0.0) nextPoll_ = ambrel_platform::MonotonicSeconds() + options_.pollSeconds;
    FadeToTargets();
    while (!ended_) {
        Track();
        Retry();
        if (options_.pollSeconds > 0.0 && !fade_.active) Poll();
        if (stopping_ && !fade_.active) break;
        const double now = ambrel_platform::MonotonicSeconds();
        double wake = now + kTickSeconds;
        if (fade_.active && fade_.step < fade_.plan.steps) {
            wake = std::min(wake, fade_.start + FadeStepTime(fade_.plan, fade_.step + 1));
        }
        if (settleUntil_ >= 0) wake = std::min(wake, nextRetry_);
        wake = std::min(wake, nextPoll_);
        const int waitMs = static_cast<int>(std::max(0.0, std::ceil((wake - now) * 1000.0)));
        OnEvent(ambrel_platform::WaitSessionEvent(window_, waitMs));
    }
    if (!ended_) putBackFailed_ = !PutBack();
    Say(putBackFailed_ ? "stopped" : "stopped: each monitor shows what it showed before");
    ambrel_platform::CloseSessionWindow(window_);
    ambrel_platform::ReleaseSessionInstance(&hold);
    return putBackFailed_ ? kExitFailed : kExitSuccess;
}

}  // namespace

int RunSessionLoop(const SessionRunSettings& settings) {
    SessionRun run(settings);
    return run.Run();
}

}  // namespace ambrel_tool
