// The wlroots route: the ramp, fitted to the output's gamma size, handed to
// the compositor through its gamma-control protocol. The compositor keeps it
// only while this connection holds the output's control, so whoever writes
// through it stays running (set in the foreground, run for its life).
#pragma once

#include "route/output_route.h"
#include "screen/screen_connection.h"

namespace ambrel_tool {

class WlrootsRoute : public ScreenRoute {
public:
    explicit WlrootsRoute(ScreenConnection& screen) : screen_(screen) {}

    OutputRoute kind() const override { return OutputRoute::kWlroots; }
    bool LastsOnlyWhileRunning() const override { return true; }
    double StepSeconds() const override;
    bool Write(const ChosenOutput& chosen, const ColorRamp& ramp, int kelvin, std::string* note,
               std::string* why) override;
    // The output's calibration, still held: the compositor puts back its own
    // (which knows no profile) only when the control is let go.
    bool Reset(const ChosenOutput& chosen, std::string* note, std::string* why) override;
    // Fails: the protocol gives nothing back, so run never reads a wlroots output.
    bool ReadBack(const ScreenOutput& output, std::vector<uint16_t> (&planes)[3], std::string* why) override;

private:
    ScreenConnection& screen_;
};

}  // namespace ambrel_tool
