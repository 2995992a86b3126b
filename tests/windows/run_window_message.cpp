// Sends ambrel.exe run's window what Windows sends it, for the X stage:
//   ambrel_run_message displaychange | resume | close
// The window is found by its class (waited for up to 10 s); exit 0 once
// the message is posted, 1 when there is no such window.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s displaychange|resume|close\n", argv[0]);
        return 2;
    }
    HWND window = nullptr;
    for (int tries = 0; tries < 100 && window == nullptr; ++tries) {
        window = FindWindowW(L"AmbrelRunWindow", nullptr);
        if (window == nullptr) Sleep(100);
    }
    if (window == nullptr) {
        std::fprintf(stderr, "run_message: no window of class AmbrelRunWindow\n");
        return 1;
    }
    BOOL posted = FALSE;
    if (std::strcmp(argv[1], "displaychange") == 0) {
        posted = PostMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    } else if (std::strcmp(argv[1], "resume") == 0) {
        posted = PostMessageW(window, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    } else if (std::strcmp(argv[1], "close") == 0) {
        posted = PostMessageW(window, WM_CLOSE, 0, 0);
    } else {
        std::fprintf(stderr, "run_message: unknown message %s\n", argv[1]);
        return 2;
    }
    return posted ? 0 : 1;
}
