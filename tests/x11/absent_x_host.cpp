// A host for whom the X libraries do not exist: this program defines dlopen
// itself, so every dlopen in the process (the library's too) comes here, and
// no X library (libX11, libXrandr, libxcb) is ever found. It loads the
// shared library given as its argument and opens a context, applies a preset
// and resets, as a host does; the exit code says which step went wrong (0: none).
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

struct DisplayColorContext;

namespace {

using OpenFunction = void* (*)(const char*, int);

int refusedLoads = 0;

OpenFunction RealDlopen() {
    static OpenFunction real = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "dlopen"));
    return real;
}

bool IsXLibrary(const char* name) {
    return name != nullptr &&
           (std::strstr(name, "libX11.so") != nullptr || std::strstr(name, "libXrandr.so") != nullptr ||
            std::strstr(name, "libxcb") != nullptr);
}

}  // namespace

// Default visibility: the build hides symbols, and this one must be seen.
extern "C" __attribute__((visibility("default"))) void* dlopen(const char* name, int flags) {
    if (IsXLibrary(name)) {
        ++refusedLoads;
        return nullptr;
    }
    return RealDlopen()(name, flags);
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 3;
    }
    auto open = reinterpret_cast<DisplayColorContext* (*)(const char*, int32_t*)>(
        dlsym(library, "Ambrel_Open"));
    auto setting = reinterpret_cast<int32_t (*)(DisplayColorContext*, int32_t)>(
        dlsym(library, "Ambrel_Setting"));
    auto reset = reinterpret_cast<int32_t (*)()>(dlsym(library, "Ambrel_ResetAll"));
    auto close = reinterpret_cast<int32_t (*)(DisplayColorContext*)>(dlsym(library, "Ambrel_Close"));
    if (open == nullptr || setting == nullptr || reset == nullptr || close == nullptr) return 4;

    int32_t source = -1;
    DisplayColorContext* context = open("/nonexistent/profile.icm", &source);
    if (context == nullptr) return 5;
    const int32_t mild = setting(context, 1);
    const int32_t identity = reset();
    const int32_t closed = close(context);
    // Whether an X library came into the process some other way after all.
    const bool xLoaded = RealDlopen()("libX11.so.6", RTLD_NOW | RTLD_NOLOAD) != nullptr ||
                         RealDlopen()("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD) != nullptr;
    std::printf("source %d setting %d reset %d close %d refused %d x-loaded %d\n", source,
                mild, identity, closed, refusedLoads, xLoaded ? 1 : 0);
    dlclose(library);
    return 0;
}
