#include "output_route.h"

namespace ambrel_tool {

const char* OutputRouteName(OutputRoute route) {
    switch (route) {
        case OutputRoute::kRandr: break;
        case OutputRoute::kColord: return "colord";
    }
    return "randr";
}

bool SendOutputRamp(OutputRoute route, ScreenConnection& screen, const ScreenOutput& output,
                    const ColorRamp& ramp, std::string* why) {
    switch (route) {
        case OutputRoute::kRandr: break;
        case OutputRoute::kColord:
            // It needs the output's characterisation: WriteThroughRoute takes it.
            *why = "the colord route takes the output's reading profile, not a bare ramp";
            return false;
    }
    return screen.WriteRamp(output, ramp, why);
}

}  // namespace ambrel_tool
