#include "route/output_route.h"

namespace ambrel_tool {

const char* OutputRouteName(OutputRoute route) {
    switch (route) {
        case OutputRoute::kRandr: break;
        case OutputRoute::kColord: return "colord";
    }
    return "randr";
}

}  // namespace ambrel_tool
