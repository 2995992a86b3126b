#include "platform/win32/session_window.h"

#include <windows.h>
#include <shellapi.h>
#include <wtsapi32.h>

#include <atomic>
#include <cwchar>
#include <deque>

#include "platform/win32/wide_text.h"

namespace ambrel_platform {

struct SessionWindow {
    HWND hwnd = nullptr;
    std::function<void()> onEndSession;
    std::deque<SessionEvent> events;
    bool trayShown = false;
    bool hotkeyRegistered = false;
    bool sessionNotified = false;
    HPOWERNOTIFY displayState = nullptr;
    UINT taskbarCreated = 0;
    std::wstring tip;
};

namespace {

constexpr UINT kTrayMessage = WM_APP + 1;
constexpr UINT kConsoleMessage = WM_APP + 2;
constexpr UINT kTrayId = 1;

// The console's handler runs on a thread of its own: it posts to the window.
std::atomic<HWND> consoleTarget{nullptr};

BOOL WINAPI OnConsole(DWORD) {
    const HWND target = consoleTarget.load();
    if (target != nullptr) PostMessageW(target, kConsoleMessage, 0, 0);
    return TRUE;
}

void AddTrayIcon(SessionWindow* w, DWORD message) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = w->hwnd;
    data.uID = kTrayId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32516));  // IDI_INFORMATION
    std::wcsncpy(data.szTip, w->tip.c_str(), sizeof data.szTip / sizeof data.szTip[0] - 1);
    w->trayShown = Shell_NotifyIconW(message, &data) != FALSE || (message == NIM_MODIFY && w->trayShown);
}

void ShowMenu(SessionWindow* w) {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    AppendMenuW(menu, MF_STRING, kTrayPauseHour, L"Pause for an hour");
    AppendMenuW(menu, MF_STRING, kTrayPauseMorning, L"Pause until morning");
    AppendMenuW(menu, MF_STRING, kTrayResume, L"Resume");
    AppendMenuW(menu, MF_STRING, kTrayReload, L"Reload the configuration");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kTrayQuit, L"Quit");
    POINT at{};
    GetCursorPos(&at);
    // The menu closes when the user clicks elsewhere only while the window is in front.
    SetForegroundWindow(w->hwnd);
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, w->hwnd, nullptr);
    DestroyMenu(menu);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* w = reinterpret_cast<SessionWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (w == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
    switch (message) {
        case WM_DISPLAYCHANGE: w->events.push_back(SessionEvent::kDisplayChange); return 0;
        case WM_POWERBROADCAST:
            if (wparam == PBT_APMRESUMEAUTOMATIC) w->events.push_back(SessionEvent::kResume);
            // The one setting registered is the console display's state. Its
            // lParam is not read: any process of the session may post this
            // message with an address that is no setting's, and applying the
            // ramps again when the display goes off or dims does no harm.
            if (wparam == PBT_POWERSETTINGCHANGE) w->events.push_back(SessionEvent::kDisplayOn);
            return TRUE;
        case WM_WTSSESSION_CHANGE:
            if (wparam == WTS_SESSION_UNLOCK) w->events.push_back(SessionEvent::kUnlock);
            return 0;
        case WM_HOTKEY:
            if (wparam == kToggleHotkeyId) w->events.push_back(SessionEvent::kHotkey);
            return 0;
        case WM_QUERYENDSESSION: return TRUE;
        case WM_ENDSESSION:
            // After this the session may end the process at any moment.
            if (wparam != 0 && w->onEndSession) w->onEndSession();
            return 0;
        case WM_CLOSE: w->events.push_back(SessionEvent::kClose); return 0;
        case kConsoleMessage: w->events.push_back(SessionEvent::kConsoleStop); return 0;
        case kTrayMessage:
            if (LOWORD(lparam) == WM_RBUTTONUP || LOWORD(lparam) == WM_CONTEXTMENU) ShowMenu(w);
            return 0;
        case WM_COMMAND:
            switch (LOWORD(wparam)) {
                case kTrayPauseHour: w->events.push_back(SessionEvent::kPauseHour); break;
                case kTrayPauseMorning: w->events.push_back(SessionEvent::kPauseMorning); break;
                case kTrayResume: w->events.push_back(SessionEvent::kResumeSchedule); break;
                case kTrayReload: w->events.push_back(SessionEvent::kReload); break;
                case kTrayQuit: w->events.push_back(SessionEvent::kQuit); break;
                default: break;
            }
            return 0;
        default: break;
    }
    // Explorer restarted: the tray lost its icons.
    if (message == w->taskbarCreated && w->taskbarCreated != 0 && w->trayShown) AddTrayIcon(w, NIM_ADD);
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

UINT VirtualKey(const std::string& key) {
    if (key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9'))) {
        return static_cast<UINT>(key[0]);
    }
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
        int n = 0;
        for (size_t i = 1; i < key.size(); ++i) {
            if (key[i] < '0' || key[i] > '9') return 0;
            n = n * 10 + (key[i] - '0');
        }
        if (n >= 1 && n <= 24) return static_cast<UINT>(VK_F1 + n - 1);
    }
    return 0;
}

}  // namespace

SessionWindow* OpenSessionWindow(std::function<void()> onEndSession, std::string* why) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring className = WideFromUtf8(kSessionWindowClass);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = className.c_str();
    if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        *why = "the window class cannot be registered: " + SystemErrorText(GetLastError());
        return nullptr;
    }
    // Top-level and never shown: no WS_VISIBLE, no task bar button.
    HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, className.c_str(), L"ambrel run", WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr, instance, nullptr);
    if (hwnd == nullptr) {
        *why = "the session's window cannot be made: " + SystemErrorText(GetLastError());
        return nullptr;
    }
    auto* w = new SessionWindow();
    w->hwnd = hwnd;
    w->onEndSession = std::move(onEndSession);
    w->taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
    // Each of these may be missing (a system without sessions or power
    // settings): the events they give do not come then, the rest still do.
    w->sessionNotified = WTSRegisterSessionNotification(hwnd, NOTIFY_FOR_THIS_SESSION) != FALSE;
    w->displayState = RegisterPowerSettingNotification(hwnd, &GUID_CONSOLE_DISPLAY_STATE, DEVICE_NOTIFY_WINDOW_HANDLE);
    consoleTarget.store(hwnd);
    SetConsoleCtrlHandler(OnConsole, TRUE);
    return w;
}

void CloseSessionWindow(SessionWindow* w) {
    if (w == nullptr) return;
    SetConsoleCtrlHandler(OnConsole, FALSE);
    consoleTarget.store(nullptr);
    if (w->trayShown) {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = w->hwnd;
        data.uID = kTrayId;
        Shell_NotifyIconW(NIM_DELETE, &data);
    }
    if (w->hotkeyRegistered) UnregisterHotKey(w->hwnd, kToggleHotkeyId);
    if (w->sessionNotified) WTSUnRegisterSessionNotification(w->hwnd);
    if (w->displayState != nullptr) UnregisterPowerSettingNotification(w->displayState);
    SetWindowLongPtrW(w->hwnd, GWLP_USERDATA, 0);
    DestroyWindow(w->hwnd);
    delete w;
}

bool ShowTrayIcon(SessionWindow* w, const std::string& tip, std::string* why) {
    w->tip = WideFromUtf8(tip);
    AddTrayIcon(w, NIM_ADD);
    if (!w->trayShown) *why = "no tray icon: the desktop has no notification area";
    return w->trayShown;
}

void SetTrayTip(SessionWindow* w, const std::string& tip) {
    w->tip = WideFromUtf8(tip);
    if (w->trayShown) AddTrayIcon(w, NIM_MODIFY);
}

HotkeyClaim RegisterToggleHotkey(SessionWindow* w, const Hotkey& hotkey, std::string* why) {
    const UINT key = VirtualKey(hotkey.key);
    if (key == 0) {
        *why = "no key '" + hotkey.key + "'";
        return HotkeyClaim::kUnknownKey;
    }
    UINT modifiers = MOD_NOREPEAT;
    if (hotkey.ctrl) modifiers |= MOD_CONTROL;
    if (hotkey.alt) modifiers |= MOD_ALT;
    if (hotkey.shift) modifiers |= MOD_SHIFT;
    if (hotkey.win) modifiers |= MOD_WIN;
    if (!RegisterHotKey(w->hwnd, kToggleHotkeyId, modifiers, key)) {
        *why = SystemErrorText(GetLastError());
        return HotkeyClaim::kTaken;
    }
    w->hotkeyRegistered = true;
    return HotkeyClaim::kRegistered;
}

SessionEvent WaitSessionEvent(SessionWindow* w, int timeoutMs) {
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        MSG msg;
        while (w->events.empty() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!w->events.empty()) {
            const SessionEvent e = w->events.front();
            w->events.pop_front();
            return e;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= until) return SessionEvent::kTimeout;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
    }
}

double MonotonicSeconds() { return static_cast<double>(GetTickCount64()) / 1000.0; }

double WallSeconds() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // 100 ns ticks since 1601.
    return static_cast<double>(ticks) / 1e7 - 11644473600.0;
}

}  // namespace ambrel_platform
