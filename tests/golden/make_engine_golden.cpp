// Prints the engine's golden table (engine_golden_cases.h) of a built library:
//   ambrel_engine_golden [LIBRARY [RANDOM_COUNT]]
// With no arguments, the library of this build and the count of the checked-in
// table, which this program made:
//   build/tests/ambrel_engine_golden > tests/golden/engine_golden.txt
// Two libraries (an older engine and a newer one) compared on millions of
// random colorimetries: run both with the same large count and compare.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "golden/engine_golden_cases.h"
#include "support/host_library.h"

namespace {

ambrel_test::HostLibrary LoadFrom(const char* path) {
    ambrel_test::HostLibrary lib;
    lib.handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (lib.handle == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        std::exit(2);
    }
    auto need = [&lib, path](const char* name) {
        void* p = dlsym(lib.handle, name);
        if (p == nullptr) {
            std::fprintf(stderr, "%s does not export %s\n", path, name);
            std::exit(2);
        }
        return p;
    };
    lib.Open = reinterpret_cast<decltype(lib.Open)>(need("Ambrel_Open"));
    lib.Close = reinterpret_cast<decltype(lib.Close)>(need("Ambrel_Close"));
    lib.GetErrorType = reinterpret_cast<decltype(lib.GetErrorType)>(need("Ambrel_GetErrorType"));
    lib.Setting = reinterpret_cast<decltype(lib.Setting)>(need("Ambrel_Setting"));
    lib.ResetAll = reinterpret_cast<decltype(lib.ResetAll)>(need("Ambrel_ResetAll"));
    lib.Cctapi = reinterpret_cast<decltype(lib.Cctapi)>(need("CCTAPI"));
    return lib;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3) {
        std::fprintf(stderr, "usage: %s [LIBRARY [RANDOM_COUNT]]\n", argv[0]);
        return 2;
    }
    const int count = argc == 3 ? std::atoi(argv[2]) : ambrel_golden::kGoldenRandomCount;
    if (argc >= 2) {
        ambrel_golden::PrintEngineGolden(LoadFrom(argv[1]), count);
    } else {
        ambrel_golden::PrintEngineGolden(ambrel_test::Library(), count);
    }
    return 0;
}
