// The X suites' fixture: one Xorg for the suite, DISPLAY pointing at it in
// every test, and the test's own X connection for reading back and setting
// CRTC gamma independently of the library.
#pragma once

// gtest first: Xlib's None and Bool macros would rename gtest's own names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#undef Bool  // the JSON reader of the tool's tests has a Bool()

#include <cstdint>
#include <string>
#include <vector>

#include "support/x11/xorg_server.h"

namespace ambrel_x11_test {

// Three planes of gamma entries, at the CRTC's own size.
struct Gamma {
    std::vector<uint16_t> plane[3];
    bool operator==(const Gamma& other) const;
    bool operator!=(const Gamma& other) const { return !(*this == other); }
};

// The test's own connection to the suite's server.
class TestDisplay {
public:
    explicit TestDisplay(const std::string& name);
    ~TestDisplay();
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    Display* display() const { return display_; }
    // The first connected output with a CRTC on the default screen, found
    // here by the test's own RandR calls; output 0 / crtc 0 when none.
    RROutput GammaOutput(RRCrtc* crtc, std::string* name) const;
    Gamma ReadGamma(RRCrtc crtc) const;
    void WriteGamma(RRCrtc crtc, const Gamma& gamma) const;
    // A ramp no preset makes, of the CRTC's size.
    Gamma Marker(RRCrtc crtc) const;

    // The output of that name (DUMMY0, DUMMY1, ...), 0 when there is none.
    RROutput OutputNamed(const std::string& name) const;
    // Lights a dark output as `xrandr --addmode NAME 1024x768` and `--output
    // NAME --mode 1024x768 --right-of` the lit ones do: the screen grows to
    // hold it. Its CRTC, or 0 with the reason in why.
    RRCrtc LightOutput(const std::string& name, std::string* why) const;
    // Switches the output's CRTC off, takes the mode back from it and
    // shrinks the screen to the outputs still lit.
    void DarkenOutput(const std::string& name) const;
    // _ICC_PROFILE (CARDINAL, 8-bit items) on the root window or on an
    // output; an empty string deletes the property.
    void SetRootIccProfile(const std::string& bytes) const;
    void SetOutputIccProfile(RROutput output, const std::string& bytes) const;
    // The root window's _ICC_PROFILE as it stands, empty when there is none.
    std::string RootIccProfile() const;

private:
    Display* display_ = nullptr;
};

// Starts the suite's server once; every test skips with the reason when
// Xorg is not installed (and fails then, when the run requires the X tests).
class XorgSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static XorgServer* server;
    static std::string startFailure;
};

// Planes of 256 entries as the library hands them to the driver, fitted to
// size entries by linear interpolation (worked out here in doubles).
Gamma ExpectedGamma(const uint16_t (&planes)[3][256], int size);

}  // namespace ambrel_x11_test
