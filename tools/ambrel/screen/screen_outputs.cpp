#include "screen/screen_outputs.h"

namespace ambrel_tool {

int RootProfileOutput(const Screen& screen) {
    for (size_t i = 0; i < screen.outputs.size(); ++i) {
        if (screen.outputs[i].primary) return static_cast<int>(i);
    }
    return screen.outputs.empty() ? -1 : 0;
}

int FindOutput(const Screen& screen, const std::string& name) {
    for (size_t i = 0; i < screen.outputs.size(); ++i) {
        if (screen.outputs[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace ambrel_tool
