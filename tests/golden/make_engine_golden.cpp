// Prints the engine's golden table (engine_golden_cases.h) of a built library:
//   ambrel_engine_golden [LIBRARY [RANDOM_COUNT]]
// With no arguments, the library of this build and the count of the checked-in
// table, which this program made:
//   build/tests/ambrel_engine_golden > tests/golden/engine_golden.txt
// Two libraries (an older engine and a newer one) compared on millions of
// random colorimetries: run both with the same large count and compare.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "golden/engine_golden_cases.h"
#include "support/host_library.h"

namespace {

ambrel_test::HostLibrary LoadFrom(const char* path) {
    ambrel_test::HostLibrary lib;
    std::string why;
    if (!ambrel_test::LoadHostLibrary(path, &lib, &why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::exit(2);
    }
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
