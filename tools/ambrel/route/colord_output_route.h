// The colord route in the route table: the output's reading profile made
// its display's default (colord_route.h), under the output's lock
// (output_lock.h), so that two commands on one output take turns. A step is
// a profile written, registered, made the default and waited for on the
// CRTC: a tenth of a second and more, so one a second at most.
#pragma once

#include <string>

#include "route/colord_route.h"
#include "route/output_route.h"
#include "route/randr_route.h"

namespace ambrel_tool {

class ColordOutputRoute : public ScreenRoute {
public:
    // fallBack: a write that fails through colord goes through randr instead
    // (--via auto), and the note says so.
    ColordOutputRoute(ColordRoute& colord, RandrRoute& randr, bool fallBack)
        : colord_(colord), randr_(randr), fallBack_(fallBack) {}

    OutputRoute kind() const override { return OutputRoute::kColord; }
    bool LastsOnlyWhileRunning() const override { return false; }
    // The slowest write so far, and never under a second.
    double StepSeconds() const override;
    // The reading profile carries the output's characterisation and names
    // kelvin; the lock is waited for 30 s at most. A default another program
    // chose meanwhile stays (no fallback then).
    bool Write(const ChosenOutput& chosen, const ColorRamp& ramp, int kelvin, std::string* note,
               std::string* why) override;
    // Undoes the colord route's sets: the display's earlier default back,
    // our profile gone (nothing when there is nothing to undo, and note says
    // so). Falls back as Write does, except while colord's default is still
    // ours: then it fails, as the next login would be warm again.
    bool Reset(const ChosenOutput& chosen, std::string* note, std::string* why) override;
    // The compositor's own gamma where it applies colord's profiles, else RandR's.
    bool ReadBack(const ScreenOutput& output, std::vector<uint16_t> (&planes)[3], std::string* why) override;

    // A default neither ours nor the one kept to give back: the user's
    // choice, kept in the route's state in its place (and as the output's
    // source when it characterises). Not looked for while another command
    // holds the output.
    bool TakeUserDefault(const std::string& output, UserDefault* chosen) override;

private:
    bool FallBack(const ScreenOutput& output, const ColorRamp& ramp, const std::string& colordWhy,
                  std::string* note, std::string* why);

    ColordRoute& colord_;
    RandrRoute& randr_;
    bool fallBack_;
    double slowest_ = 0.0;
};

}  // namespace ambrel_tool
