// The RandR route: the ramp fitted to the CRTC's gamma size, put on it over
// the tool's X connection. One request and its reply.
#pragma once

#include "route/output_route.h"
#include "screen/screen_connection.h"

namespace ambrel_tool {

class RandrRoute : public ScreenRoute {
public:
    // confirm: each write is read back and compared (ramp_read_back.h), so
    // that a server that takes the request but keeps its own gamma (a
    // compositor's Xwayland) is said, not taken for success. run reads back
    // on its own schedule instead.
    RandrRoute(ScreenConnection& screen, bool confirm) : screen_(screen), confirm_(confirm) {}

    OutputRoute kind() const override { return OutputRoute::kRandr; }
    bool LastsOnlyWhileRunning() const override { return false; }
    double StepSeconds() const override;
    bool Write(const ChosenOutput& chosen, const ColorRamp& ramp, int kelvin, std::string* note,
               std::string* why) override;
    // The output's calibration on its CRTC.
    bool Reset(const ChosenOutput& chosen, std::string* note, std::string* why) override;
    bool ReadBack(const ScreenOutput& output, std::vector<uint16_t> (&planes)[3], std::string* why) override;

    // Write without a chosen output: the ramp onto the output's CRTC.
    bool Put(const ScreenOutput& output, const ColorRamp& ramp, std::string* why);

private:
    ScreenConnection& screen_;
    bool confirm_;
};

}  // namespace ambrel_tool
