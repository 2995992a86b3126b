// The Xlib and RandR calls of the gamma server, resolved from libX11.so.6 and
// libXrandr.so.2 at run time: the library links neither, so it loads and
// works on a machine that has no X libraries at all.
#pragma once

#include <string>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace ambrel_platform {

// Members are lower camel case: Xlib defines several of the upper-case names
// (DefaultScreen, RootWindow, DisplayString) as macros.
struct XEntryPoints {
    decltype(&XOpenDisplay) openDisplay;
    decltype(&XCloseDisplay) closeDisplay;
    decltype(&XDisplayString) displayString;
    decltype(&XDefaultScreen) defaultScreen;
    decltype(&XRootWindow) rootWindow;
    decltype(&XSync) sync;
    decltype(&XSetErrorHandler) setErrorHandler;
    decltype(&XSetIOErrorHandler) setIOErrorHandler;
    // Null in a libX11 older than 1.7, which ends the process on a lost connection.
    decltype(&XSetIOErrorExitHandler) setIOErrorExitHandler;
    decltype(&XConnectionNumber) connectionNumber;
    decltype(&XFlush) flush;
    decltype(&XPending) pending;
    decltype(&XNextEvent) nextEvent;
    decltype(&XInternAtom) internAtom;
    decltype(&XGetWindowProperty) getWindowProperty;
    decltype(&XFree) freeData;
    decltype(&XRRQueryExtension) queryRandr;
    decltype(&XRRQueryVersion) queryRandrVersion;
    decltype(&XRRGetScreenResourcesCurrent) getScreenResourcesCurrent;
    decltype(&XRRFreeScreenResources) freeScreenResources;
    decltype(&XRRGetOutputInfo) getOutputInfo;
    decltype(&XRRFreeOutputInfo) freeOutputInfo;
    decltype(&XRRGetCrtcGammaSize) getCrtcGammaSize;
    decltype(&XRRAllocGamma) allocGamma;
    decltype(&XRRSetCrtcGamma) setCrtcGamma;
    decltype(&XRRFreeGamma) freeGamma;
    decltype(&XRRGetCrtcGamma) getCrtcGamma;
    decltype(&XRRGetOutputProperty) getOutputProperty;
    decltype(&XRRSelectInput) selectInput;
    // Null in a libXrandr older than 1.3, which knows no primary output.
    decltype(&XRRGetOutputPrimary) getOutputPrimary;
};

// The entry points, or null with the reason in why (when given). Once both
// libraries have loaded they stay loaded for the rest of the process: libX11
// is not made to be unloaded under a host that may use it too.
const XEntryPoints* LoadXEntryPoints(std::string* why);

}  // namespace ambrel_platform
