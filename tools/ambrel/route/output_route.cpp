#include "route/output_route.h"

namespace ambrel_tool {

const char* OutputRouteName(OutputRoute route) {
    switch (route) {
        case OutputRoute::kRandr: break;
        case OutputRoute::kColord: return "colord";
        case OutputRoute::kWlroots: return "wlroots";
        case OutputRoute::kNone: return "none";
    }
    return "randr";
}

}  // namespace ambrel_tool
