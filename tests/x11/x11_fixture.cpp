#include "x11/x11_fixture.h"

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
