// Prints the engine's golden table (tests/golden/engine_golden_cases.h) of
// ambrel.dll, loaded with LoadLibraryA as a host loads it; the Wine suite
// compares the text with the checked-in table.
//   ambrel_wine_golden DLL
#include <windows.h>

#include <cstdio>

#include "golden/engine_golden_cases.h"
#include "support/host_library.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DLL\n", argv[0]);
        return 2;
    }
    HMODULE module = LoadLibraryA(argv[1]);
    if (module == nullptr) {
        std::fprintf(stderr, "FAIL LoadLibraryA(%s): error %lu\n", argv[1], GetLastError());
        return 1;
    }
    ambrel_test::HostLibrary lib;
    lib.handle = module;
    FARPROC cctapi = GetProcAddress(module, "CCTAPI");
    if (cctapi == nullptr) {
        std::fprintf(stderr, "FAIL ambrel.dll does not export CCTAPI\n");
        return 1;
    }
    lib.Cctapi = reinterpret_cast<decltype(lib.Cctapi)>(reinterpret_cast<void*>(cctapi));
    ambrel_golden::PrintEngineGolden(lib, ambrel_golden::kGoldenRandomCount);
    return 0;
}
