// Sends ambrel.exe run's window what Windows and its user send it, for the
// X stage:
//   ambrel_run_message displaychange | resume | close | endsession | unlock |
//                      displayon | hotkey |
//                      pause-hour | pause-morning | resume-schedule | reload | quit
//   ambrel_run_message hold-hotkey KEYS SECONDS FILE
//   ambrel_run_message console-run GOFILE OUT ERR PROGRAM ARGS...
// The window is found by its class (waited for up to 10 s). The tray's
// commands arrive as the menu's WM_COMMAND; WM_ENDSESSION and the display's
// power setting are sent, not posted, as Windows sends them, and return once
// the window has handled them. hold-hotkey registers KEYS (ctrl+alt+N) for
// this process, writes "held" to FILE and keeps it SECONDS. console-run
// starts PROGRAM on a console of its own that this process shares (output
// to the files OUT and ERR), raises Ctrl-C on that console once GOFILE
// exists and exits with PROGRAM's exit code. Exit 0 once delivered, 1 when
// it could not be.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/session_window.h"

namespace {

HWND FindRunWindow() {
    for (int tries = 0; tries < 100; ++tries) {
        HWND window = FindWindowA(ambrel_platform::kSessionWindowClass, nullptr);
        if (window != nullptr) return window;
        Sleep(100);
    }
    std::fprintf(stderr, "run_message: no window of class %s\n", ambrel_platform::kSessionWindowClass);
    return nullptr;
}

bool Sent(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG, 10000, &result) == 0) {
        std::fprintf(stderr, "run_message: message %u not handled within 10 s (%lu)\n", message, GetLastError());
        return false;
    }
    return true;
}

// A pointer in a message means nothing in another process: the setting is
// written into run's own memory and its address sent, as the system does.
bool SendDisplayOn(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (process == nullptr) {
        std::fprintf(stderr, "run_message: run's process %lu cannot be opened (%lu)\n", pid, GetLastError());
        return false;
    }
    unsigned char block[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)] = {};
    auto* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(block);
    setting->PowerSetting = GUID_CONSOLE_DISPLAY_STATE;
    setting->DataLength = sizeof(DWORD);
    const DWORD on = 1;
    std::memcpy(setting->Data, &on, sizeof on);
    void* remote = VirtualAllocEx(process, nullptr, sizeof block, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool ok = remote != nullptr && WriteProcessMemory(process, remote, block, sizeof block, nullptr) != FALSE;
    if (!ok) std::fprintf(stderr, "run_message: the setting cannot be written into run (%lu)\n", GetLastError());
    if (ok) ok = Sent(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(remote));
    if (remote != nullptr) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return ok;
}

HANDLE Inheritable(const char* path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// The program shares this process's console (Wine gives one without a
// window to a program started with no terminal; one is made where none is).
int ConsoleRun(int argc, char** argv) {
    const char* go = argv[2];
    std::string line;
    for (int i = 5; i < argc; ++i) line += std::string(line.empty() ? "" : " ") + "\"" + argv[i] + "\"";
    FreeConsole();
    if (!AllocConsole()) {
        std::fprintf(stderr, "run_message: no console (%lu)\n", GetLastError());
        return 1;
    }
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = Inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
    start.hStdOutput = Inheritable(argv[3], GENERIC_WRITE, CREATE_ALWAYS);
    start.hStdError = Inheritable(argv[4], GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child)) {
        std::fprintf(stderr, "run_message: %s cannot be started (%lu)\n", argv[5], GetLastError());
        return 1;
    }
    // Only now: a child inherits the ignoring of Ctrl-C.
    SetConsoleCtrlHandler(nullptr, TRUE);
    while (GetFileAttributesA(go) == INVALID_FILE_ATTRIBUTES) {
        if (WaitForSingleObject(child.hProcess, 100) == WAIT_OBJECT_0) break;
    }
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        std::fprintf(stderr, "run_message: no Ctrl-C event (%lu)\n", GetLastError());
    }
    DWORD code = 1;
    if (WaitForSingleObject(child.hProcess, 30000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "run_message: %s still runs 30 s after Ctrl-C\n", argv[5]);
        TerminateProcess(child.hProcess, 1);
    } else {
        GetExitCodeProcess(child.hProcess, &code);
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return static_cast<int>(code);
}

bool ParseKeys(const char* text, UINT* modifiers, UINT* key) {
    *modifiers = 0;
    *key = 0;
    std::string rest = text;
    for (;;) {
        const size_t plus = rest.find('+');
        const std::string word = rest.substr(0, plus);
        if (plus == std::string::npos) {
            if (word.size() != 1) return false;
            *key = static_cast<UINT>(word[0] >= 'a' && word[0] <= 'z' ? word[0] - 'a' + 'A' : word[0]);
            return true;
        }
        if (word == "ctrl") *modifiers |= MOD_CONTROL;
        else if (word == "alt") *modifiers |= MOD_ALT;
        else if (word == "shift") *modifiers |= MOD_SHIFT;
        else return false;
        rest = rest.substr(plus + 1);
    }
}

int HoldHotkey(const char* keys, const char* seconds, const char* file) {
    UINT modifiers = 0, key = 0;
    if (!ParseKeys(keys, &modifiers, &key)) {
        std::fprintf(stderr, "run_message: keys are ctrl, alt, shift and one letter or digit, not %s\n", keys);
        return 2;
    }
    if (!RegisterHotKey(nullptr, 1, modifiers | MOD_NOREPEAT, key)) {
        std::fprintf(stderr, "run_message: %s cannot be registered (%lu)\n", keys, GetLastError());
        return 1;
    }
    std::FILE* out = std::fopen(file, "w");
    if (out == nullptr) return 1;
    std::fputs("held\n", out);
    std::fclose(out);
    Sleep(static_cast<DWORD>(std::atoi(seconds)) * 1000);
    UnregisterHotKey(nullptr, 1);
    return 0;
}

bool Command(HWND window, unsigned id) { return PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0) != FALSE; }

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "hold-hotkey") == 0) return HoldHotkey(argv[2], argv[3], argv[4]);
    if (argc >= 6 && std::strcmp(argv[1], "console-run") == 0) return ConsoleRun(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MESSAGE | hold-hotkey KEYS SECONDS FILE\n", argv[0]);
        return 2;
    }
    const HWND window = FindRunWindow();
    if (window == nullptr) return 1;
    const std::string what = argv[1];
    bool delivered = false;
    if (what == "displaychange") {
        delivered = PostMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    } else if (what == "resume") {
        delivered = PostMessageW(window, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    } else if (what == "close") {
        delivered = PostMessageW(window, WM_CLOSE, 0, 0);
    } else if (what == "endsession") {
        delivered = Sent(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    } else if (what == "unlock") {
        delivered = PostMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 1);
    } else if (what == "displayon") {
        delivered = SendDisplayOn(window);
    } else if (what == "hotkey") {
        delivered = PostMessageW(window, WM_HOTKEY, ambrel_platform::kToggleHotkeyId, 0);
    } else if (what == "pause-hour") {
        delivered = Command(window, ambrel_platform::kTrayPauseHour);
    } else if (what == "pause-morning") {
        delivered = Command(window, ambrel_platform::kTrayPauseMorning);
    } else if (what == "resume-schedule") {
        delivered = Command(window, ambrel_platform::kTrayResume);
    } else if (what == "reload") {
        delivered = Command(window, ambrel_platform::kTrayReload);
    } else if (what == "quit") {
        delivered = Command(window, ambrel_platform::kTrayQuit);
    } else {
        std::fprintf(stderr, "run_message: unknown message %s\n", argv[1]);
        return 2;
    }
    return delivered ? 0 : 1;
}
