// What ambrel.exe run hears from the session: a hidden top-level window
// (WM_DISPLAYCHANGE and WM_ENDSESSION reach only top-level windows, never a
// message-only one), the session's unlock, the display coming on, the
// machine's resume, the tray icon's menu, one global hotkey and the
// console's Ctrl-C. Plain data and free functions; no Windows types.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ambrel_platform {

// The class of run's window, by which a test finds it.
inline constexpr char kSessionWindowClass[] = "AmbrelRunWindow";
// The tray menu's command ids (WM_COMMAND's low word) and the toggle
// hotkey's id (WM_HOTKEY's wParam), which a test posts as Windows does.
enum TrayCommand : unsigned {
    kTrayPauseHour = 1,
    kTrayPauseMorning,
    kTrayResume,
    kTrayReload,
    kTrayQuit,
};
inline constexpr int kToggleHotkeyId = 1;

enum class SessionEvent {
    kTimeout,
    kDisplayChange,  // WM_DISPLAYCHANGE
    kResume,         // WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC
    kUnlock,         // WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK
    kDisplayOn,      // GUID_CONSOLE_DISPLAY_STATE changed (on, and also off or dimmed)
    kHotkey,
    kPauseHour,      // the tray's menu
    kPauseMorning,
    kResumeSchedule,
    kReload,
    kQuit,
    kClose,          // WM_CLOSE
    kConsoleStop,    // Ctrl-C, Ctrl-Break or the console closed
};

struct SessionWindow;

// The window and the notifications it registers for; nullptr with the
// reason. onEndSession runs inside WM_ENDSESSION, before the session ends
// the process: it puts the screen back.
SessionWindow* OpenSessionWindow(std::function<void()> onEndSession, std::string* why);
void CloseSessionWindow(SessionWindow* window);

// The tray icon with its menu (pause for an hour, pause until morning,
// resume, reload, quit); false with the reason (a desktop without a tray).
bool ShowTrayIcon(SessionWindow* window, const std::string& tip, std::string* why);
void SetTrayTip(SessionWindow* window, const std::string& tip);

// A hotkey as ctrl, alt, shift, win and one key: a letter, a digit or F1..F24.
struct Hotkey {
    bool ctrl = false, alt = false, shift = false, win = false;
    std::string key;  // "N", "5", "F9"
};
enum class HotkeyClaim { kRegistered, kTaken, kUnknownKey };
HotkeyClaim RegisterToggleHotkey(SessionWindow* window, const Hotkey& hotkey, std::string* why);

// Waits at most timeoutMs for the next event, handling the window's
// messages meanwhile; kTimeout when none came.
SessionEvent WaitSessionEvent(SessionWindow* window, int timeoutMs);

// Seconds of a clock that never goes back.
double MonotonicSeconds();
// Seconds since 1970 by the system's clock.
double WallSeconds();

}  // namespace ambrel_platform
