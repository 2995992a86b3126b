#include "platform/posix/x11/entry_points.h"

#include <dlfcn.h>

#include <mutex>

namespace ambrel_platform {
namespace {

constexpr char kXlibName[] = "libX11.so.6";
constexpr char kRandrName[] = "libXrandr.so.2";

struct LoadedLibraries {
    std::mutex lock;
    bool loaded = false;
    XEntryPoints entries{};
};

LoadedLibraries& Libraries() {
    static LoadedLibraries libraries;
    return libraries;
}

template <typename Function>
bool Resolve(void* library, const char* name, Function& into, std::string& missing) {
    into = reinterpret_cast<Function>(dlsym(library, name));
    if (into == nullptr && missing.empty()) missing = name;
    return into != nullptr;
}

bool ResolveAll(void* xlib, void* randr, XEntryPoints& e, std::string& missing) {
    Resolve(xlib, "XOpenDisplay", e.openDisplay, missing);
    Resolve(xlib, "XCloseDisplay", e.closeDisplay, missing);
    Resolve(xlib, "XDisplayString", e.displayString, missing);
    Resolve(xlib, "XDefaultScreen", e.defaultScreen, missing);
    Resolve(xlib, "XRootWindow", e.rootWindow, missing);
    Resolve(xlib, "XSync", e.sync, missing);
    Resolve(xlib, "XSetErrorHandler", e.setErrorHandler, missing);
    Resolve(xlib, "XSetIOErrorHandler", e.setIOErrorHandler, missing);
    Resolve(xlib, "XConnectionNumber", e.connectionNumber, missing);
    Resolve(xlib, "XFlush", e.flush, missing);
    Resolve(xlib, "XPending", e.pending, missing);
    Resolve(xlib, "XNextEvent", e.nextEvent, missing);
    Resolve(xlib, "XInternAtom", e.internAtom, missing);
    Resolve(xlib, "XGetWindowProperty", e.getWindowProperty, missing);
    Resolve(xlib, "XFree", e.freeData, missing);
    Resolve(randr, "XRRQueryExtension", e.queryRandr, missing);
    Resolve(randr, "XRRQueryVersion", e.queryRandrVersion, missing);
    Resolve(randr, "XRRGetScreenResourcesCurrent", e.getScreenResourcesCurrent, missing);
    Resolve(randr, "XRRFreeScreenResources", e.freeScreenResources, missing);
    Resolve(randr, "XRRGetOutputInfo", e.getOutputInfo, missing);
    Resolve(randr, "XRRFreeOutputInfo", e.freeOutputInfo, missing);
    Resolve(randr, "XRRGetCrtcGammaSize", e.getCrtcGammaSize, missing);
    Resolve(randr, "XRRAllocGamma", e.allocGamma, missing);
    Resolve(randr, "XRRSetCrtcGamma", e.setCrtcGamma, missing);
    Resolve(randr, "XRRFreeGamma", e.freeGamma, missing);
    Resolve(randr, "XRRGetCrtcGamma", e.getCrtcGamma, missing);
    Resolve(randr, "XRRGetOutputProperty", e.getOutputProperty, missing);
    Resolve(randr, "XRRSelectInput", e.selectInput, missing);
    if (!missing.empty()) return false;
    std::string optional;
    Resolve(xlib, "XSetIOErrorExitHandler", e.setIOErrorExitHandler, optional);
    Resolve(randr, "XRRGetOutputPrimary", e.getOutputPrimary, optional);
    return true;
}

}  // namespace

const XEntryPoints* LoadXEntryPoints(std::string* why) {
    LoadedLibraries& l = Libraries();
    std::lock_guard<std::mutex> guard(l.lock);
    if (l.loaded) return &l.entries;

    // A failed load is tried again next time: the libraries may be installed meanwhile.
    void* xlib = dlopen(kXlibName, RTLD_NOW | RTLD_LOCAL);
    if (xlib == nullptr) {
        if (why != nullptr) *why = std::string(kXlibName) + " cannot be loaded";
        return nullptr;
    }
    void* randr = dlopen(kRandrName, RTLD_NOW | RTLD_LOCAL);
    if (randr == nullptr) {
        dlclose(xlib);
        if (why != nullptr) *why = std::string(kRandrName) + " cannot be loaded";
        return nullptr;
    }
    XEntryPoints entries{};
    std::string missing;
    if (!ResolveAll(xlib, randr, entries, missing)) {
        dlclose(randr);
        dlclose(xlib);
        if (why != nullptr) *why = "the X libraries lack " + missing;
        return nullptr;
    }
    l.entries = entries;
    l.loaded = true;
    return &l.entries;
}

}  // namespace ambrel_platform
