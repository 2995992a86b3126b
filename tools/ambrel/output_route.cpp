#include "output_route.h"

namespace ambrel_tool {

const char* OutputRouteName(OutputRoute route) {
    switch (route) {
        case OutputRoute::kRandr: break;
    }
    return "randr";
}

bool SendOutputRamp(OutputRoute route, ScreenConnection& screen, const ScreenOutput& output,
                    const ColorRamp& ramp, std::string* why) {
    switch (route) {
        case OutputRoute::kRandr: break;
    }
    return screen.WriteRamp(output, ramp, why);
}

}  // namespace ambrel_tool
