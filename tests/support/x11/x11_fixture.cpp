#include "support/x11/x11_fixture.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace ambrel_x11_test {

XorgServer* XorgSuite::server = nullptr;
std::string XorgSuite::startFailure;

bool Gamma::operator==(const Gamma& other) const {
    return plane[0] == other.plane[0] && plane[1] == other.plane[1] && plane[2] == other.plane[2];
}

TestDisplay::TestDisplay(const std::string& name) {
    display_ = XOpenDisplay(name.c_str());
    if (display_ == nullptr) throw std::runtime_error("the test cannot open " + name);
}

TestDisplay::~TestDisplay() { XCloseDisplay(display_); }

RROutput TestDisplay::GammaOutput(RRCrtc* crtc, std::string* name) const {
    *crtc = 0;
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display_, RootWindow(display_, DefaultScreen(display_)));
    RROutput found = 0;
    for (int i = 0; resources != nullptr && i < resources->noutput && found == 0; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display_, resources, resources->outputs[i]);
        if (info->connection == RR_Connected && info->crtc != 0) {
            found = resources->outputs[i];
            *crtc = info->crtc;
            if (name != nullptr) *name = info->name;
        }
        XRRFreeOutputInfo(info);
    }
    if (resources != nullptr) XRRFreeScreenResources(resources);
    return found;
}

Gamma TestDisplay::ReadGamma(RRCrtc crtc) const {
    Gamma g;
    XRRCrtcGamma* gamma = XRRGetCrtcGamma(display_, crtc);
    if (gamma == nullptr) return g;
    g.plane[0].assign(gamma->red, gamma->red + gamma->size);
    g.plane[1].assign(gamma->green, gamma->green + gamma->size);
    g.plane[2].assign(gamma->blue, gamma->blue + gamma->size);
    XRRFreeGamma(gamma);
    return g;
}

void TestDisplay::WriteGamma(RRCrtc crtc, const Gamma& g) const {
    const int size = static_cast<int>(g.plane[0].size());
    XRRCrtcGamma* gamma = XRRAllocGamma(size);
    for (int i = 0; i < size; ++i) {
        gamma->red[i] = g.plane[0][size_t(i)];
        gamma->green[i] = g.plane[1][size_t(i)];
        gamma->blue[i] = g.plane[2][size_t(i)];
    }
    XRRSetCrtcGamma(display_, crtc, gamma);
    XRRFreeGamma(gamma);
    XSync(display_, False);
}

Gamma TestDisplay::Marker(RRCrtc crtc) const {
    const int size = XRRGetCrtcGammaSize(display_, crtc);
    Gamma g;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < size; ++i) g.plane[c].push_back(uint16_t(0x1111 * (c + 1) + i));
    }
    return g;
}

RROutput TestDisplay::OutputNamed(const std::string& name) const {
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display_, RootWindow(display_, DefaultScreen(display_)));
    RROutput found = 0;
    for (int i = 0; resources != nullptr && i < resources->noutput && found == 0; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display_, resources, resources->outputs[i]);
        if (name == std::string(info->name, size_t(info->nameLen))) found = resources->outputs[i];
        XRRFreeOutputInfo(info);
    }
    if (resources != nullptr) XRRFreeScreenResources(resources);
    return found;
}

namespace {

constexpr int kLitWidth = 1024;
constexpr int kLitHeight = 768;

// The right edge of what the CRTCs show, and the height they need.
void LitExtent(Display* d, XRRScreenResources* resources, int* width, int* height) {
    *width = 0;
    *height = 0;
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(d, resources, resources->crtcs[i]);
        if (info->mode != None) {
            *width = std::max(*width, info->x + int(info->width));
            *height = std::max(*height, info->y + int(info->height));
        }
        XRRFreeCrtcInfo(info);
    }
}

// Millimetres at 96 dots an inch, as the server reports for the dummy screen.
int Millimetres(int pixels) { return int(std::lround(pixels * 25.4 / 96.0)); }

}  // namespace

RRCrtc TestDisplay::LightOutput(const std::string& name, std::string* why) const {
    Display* d = display_;
    const Window root = RootWindow(d, DefaultScreen(d));
    const RROutput output = OutputNamed(name);
    if (output == 0) {
        *why = "no output " + name;
        return 0;
    }
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(d, root);
    RRMode mode = None;
    for (int i = 0; i < resources->nmode; ++i) {
        if (resources->modes[i].width == kLitWidth && resources->modes[i].height == kLitHeight) {
            mode = resources->modes[i].id;
        }
    }
    XRROutputInfo* info = XRRGetOutputInfo(d, resources, output);
    RRCrtc crtc = 0;
    for (int i = 0; i < info->ncrtc && crtc == 0; ++i) {
        XRRCrtcInfo* c = XRRGetCrtcInfo(d, resources, info->crtcs[i]);
        if (c->noutput == 0) crtc = info->crtcs[i];
        XRRFreeCrtcInfo(c);
    }
    bool hasMode = false;
    for (int i = 0; i < info->nmode; ++i) hasMode = hasMode || info->modes[i] == mode;
    XRRFreeOutputInfo(info);
    if (mode == None || crtc == 0) {
        XRRFreeScreenResources(resources);
        *why = mode == None ? "no 1024x768 mode on the screen" : "no free CRTC for " + name;
        return 0;
    }
    if (!hasMode) XRRAddOutputMode(d, output, mode);
    int width = 0, height = 0;
    LitExtent(d, resources, &width, &height);
    const int newWidth = width + kLitWidth;
    const int newHeight = std::max(height, kLitHeight);
    XRRSetScreenSize(d, root, newWidth, newHeight, Millimetres(newWidth), Millimetres(newHeight));
    RROutput outputs[] = {output};
    const Status set =
        XRRSetCrtcConfig(d, resources, crtc, CurrentTime, width, 0, mode, RR_Rotate_0, outputs, 1);
    XRRFreeScreenResources(resources);
    XSync(d, False);
    if (set != RRSetConfigSuccess) {
        *why = "the server refused to light " + name;
        return 0;
    }
    return crtc;
}

void TestDisplay::DarkenOutput(const std::string& name) const {
    Display* d = display_;
    const Window root = RootWindow(d, DefaultScreen(d));
    const RROutput output = OutputNamed(name);
    if (output == 0) return;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(d, root);
    XRROutputInfo* info = XRRGetOutputInfo(d, resources, output);
    if (info->crtc != 0) {
        XRRSetCrtcConfig(d, resources, info->crtc, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
    }
    for (int i = 0; i < info->nmode; ++i) {
        if (info->modes[i] != 0) XRRDeleteOutputMode(d, output, info->modes[i]);
    }
    XRRFreeOutputInfo(info);
    XRRFreeScreenResources(resources);
    resources = XRRGetScreenResourcesCurrent(d, root);
    int width = 0, height = 0;
    LitExtent(d, resources, &width, &height);
    XRRFreeScreenResources(resources);
    if (width > 0 && height > 0) {
        XRRSetScreenSize(d, root, width, height, Millimetres(width), Millimetres(height));
    }
    XSync(d, False);
}

void TestDisplay::SetRootIccProfile(const std::string& bytes) const {
    const Atom atom = XInternAtom(display_, "_ICC_PROFILE", False);
    const Window root = RootWindow(display_, DefaultScreen(display_));
    if (bytes.empty()) {
        XDeleteProperty(display_, root, atom);
    } else {
        XChangeProperty(display_, root, atom, XA_CARDINAL, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    }
    XSync(display_, False);
}

std::string TestDisplay::RootIccProfile() const {
    const Atom atom = XInternAtom(display_, "_ICC_PROFILE", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string bytes;
    if (XGetWindowProperty(display_, RootWindow(display_, DefaultScreen(display_)), atom, 0, 1 << 22, False,
                           AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
        data != nullptr && format == 8) {
        bytes.assign(reinterpret_cast<const char*>(data), items);
    }
    if (data != nullptr) XFree(data);
    return bytes;
}

void TestDisplay::SetOutputIccProfile(RROutput output, const std::string& bytes) const {
    const Atom atom = XInternAtom(display_, "_ICC_PROFILE", False);
    if (bytes.empty()) {
        XRRDeleteOutputProperty(display_, output, atom);
    } else {
        XRRChangeOutputProperty(display_, output, atom, XA_CARDINAL, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                int(bytes.size()));
    }
    XSync(display_, False);
}

void XorgSuite::SetUpTestSuite() {
    startFailure.clear();
    if (!XorgServer::Installed()) return;
    server = new XorgServer();
    if (!server->Start(&startFailure)) {
        delete server;
        server = nullptr;
        if (startFailure.empty()) startFailure = "Xorg did not start";
    }
}

void XorgSuite::TearDownTestSuite() {
    delete server;  // stops it
    server = nullptr;
}

void XorgSuite::SetUp() {
    if (!XorgServer::Installed()) {
        // scripts/test.sh installs Xorg and asks for the X tests to run.
        if (std::getenv("AMBREL_X11_TESTS_REQUIRED") != nullptr) {
            FAIL() << "Xorg or its dummy video driver is not installed";
        }
        GTEST_SKIP() << "Xorg (xserver-xorg-core) or its dummy video driver "
                        "(xserver-xorg-video-dummy) is not installed";
    }
    ASSERT_NE(server, nullptr) << startFailure;
    setenv("DISPLAY", server->name().c_str(), 1);
}

Gamma ExpectedGamma(const uint16_t (&planes)[3][256], int size) {
    Gamma g;
    for (int c = 0; c < 3; ++c) {
        for (int j = 0; j < size; ++j) {
            if (size == 1) {
                g.plane[c].push_back(planes[c][0]);
                continue;
            }
            const double at = j * 255.0 / (size - 1);
            const int low = static_cast<int>(std::floor(at));
            const double t = at - low;
            const double high = low < 255 ? planes[c][low + 1] : planes[c][low];
            g.plane[c].push_back(uint16_t(std::lround(planes[c][low] * (1 - t) + high * t)));
        }
    }
    return g;
}

}  // namespace ambrel_x11_test
