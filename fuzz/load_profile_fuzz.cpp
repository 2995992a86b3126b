// LoadPanelProfile on a file holding the input. Besides the sanitizers'
// checks: the result is one of the loader's codes, only the fields that code
// allows are written, and no file descriptor is left open.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ambrel/ambrel.h"
#include "profile/profile_loader.h"
#include "support/open_files.h"

namespace {

std::string profilePath;

bool SameBytes(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char name[] = "/tmp/ambrel_load_fuzz_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    profilePath = name;
    std::atexit([] { std::remove(profilePath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(profilePath.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);

    // A pattern in every byte, so any write shows.
    auto before = std::make_unique<DisplayColorContext>();
    std::memset(before.get(), 0xA5, sizeof *before);
    auto context = std::make_unique<DisplayColorContext>(*before);

    const size_t descriptors = ambrel_test::OpenFiles().size();
    const int32_t result = ambrel::LoadPanelProfile(profilePath.c_str(), *context);
    if (ambrel_test::OpenFiles().size() != descriptors) std::abort();

    const DisplayColorContext& a = *before;
    const DisplayColorContext& b = *context;
    const bool xyzUntouched = SameBytes(&a.redXYZ, &b.redXYZ, 4 * sizeof(XYZ));
    const bool rampUntouched = SameBytes(&a.baseRamp, &b.baseRamp, sizeof(ColorRamp));
    // Everything outside the five fields is never written.
    if (!SameBytes(&a, &b, offsetof(DisplayColorContext, redXYZ)) ||
        !SameBytes(&a.reserved0, &b.reserved0,
                   offsetof(DisplayColorContext, baseRamp) -
                       offsetof(DisplayColorContext, reserved0)) ||
        !SameBytes(&a.outputRamp, &b.outputRamp,
                   sizeof(DisplayColorContext) - offsetof(DisplayColorContext, outputRamp))) {
        std::abort();
    }
    switch (result) {
        case 0: break;
        case AMBREL_NO_PROFILE:
        case AMBREL_FOREIGN_PROFILE:
            if (!xyzUntouched || !rampUntouched) std::abort();
            break;
        case AMBREL_MISSING_TAG:
            if (!xyzUntouched) std::abort();
            break;
        default: std::abort();
    }
    return 0;
}
