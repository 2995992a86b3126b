#include "support/host_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>

namespace ambrel_test {
namespace {

HostLibrary Load(const char* path) {
    HostLibrary lib;
    std::string why;
    if (!LoadHostLibrary(path, &lib, &why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::abort();
    }
    return lib;
}

int savedStdout = -1;
std::FILE* captureFile = nullptr;

}  // namespace

bool LoadHostLibrary(const char* path, HostLibrary* lib, std::string* why) {
    *lib = HostLibrary{};
    lib->handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (lib->handle == nullptr) {
        *why = std::string("cannot load ") + path + ": " + dlerror();
        return false;
    }
    bool all = true;
    auto need = [&](const char* name) {
        void* p = dlsym(lib->handle, name);
        if (p == nullptr && all) {
            *why = std::string(path) + " does not export " + name;
            all = false;
        }
        return p;
    };
    lib->Open = reinterpret_cast<decltype(lib->Open)>(need("Ambrel_Open"));
    lib->Close = reinterpret_cast<decltype(lib->Close)>(need("Ambrel_Close"));
    lib->GetErrorType = reinterpret_cast<decltype(lib->GetErrorType)>(need("Ambrel_GetErrorType"));
    lib->Setting = reinterpret_cast<decltype(lib->Setting)>(need("Ambrel_Setting"));
    lib->ResetAll = reinterpret_cast<decltype(lib->ResetAll)>(need("Ambrel_ResetAll"));
    lib->Cctapi = reinterpret_cast<decltype(lib->Cctapi)>(need("CCTAPI"));
    return all;
}

void* HostLibrary::Symbol(const char* name) const { return dlsym(handle, name); }

const HostLibrary& Library() {
    static const HostLibrary lib = Load(AMBREL_LIBRARY_PATH_VALUE);
    return lib;
}

const HostLibrary& TestHooksLibrary() {
    static const HostLibrary lib = Load(AMBREL_TESTHOOKS_LIBRARY_PATH_VALUE);
    return lib;
}

void WriteTriple(DisplayColorContext* c, size_t at, double a, double b, double d) {
    WriteDouble(c, at, a);
    WriteDouble(c, at + 8, b);
    WriteDouble(c, at + 16, d);
}

void WriteDefaultColorimetry(DisplayColorContext* c) {
    WriteTriple(c, offset::redXYZ, 0.412456, 0.212673, 0.019334);
    WriteTriple(c, offset::greenXYZ, 0.357576, 0.715152, 0.119192);
    WriteTriple(c, offset::blueXYZ, 0.180437, 0.072175, 0.950304);
    WriteTriple(c, offset::whiteXYZ, 0.950469, 1.0, 1.08883);
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 256; ++i) WriteRampEntry(c, offset::baseRamp, p, i, uint16_t(i << 8));
    }
}

std::string CaptureStdoutBegin() {
    std::fflush(stdout);
    captureFile = std::tmpfile();
    if (captureFile == nullptr) throw std::runtime_error("tmpfile failed");
    savedStdout = dup(STDOUT_FILENO);
    dup2(fileno(captureFile), STDOUT_FILENO);
    return std::string();
}

std::string CaptureStdoutEnd() {
    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
    savedStdout = -1;
    std::string text;
    std::rewind(captureFile);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, captureFile)) > 0) text.append(buffer, n);
    std::fclose(captureFile);
    captureFile = nullptr;
    return text;
}

}  // namespace ambrel_test
