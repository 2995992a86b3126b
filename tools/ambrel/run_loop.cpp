#include "run_loop.h"

#include <stdexcept>

namespace ambrel_tool {

int RunScheduleLoop(const RunLoopSettings&) {
    throw std::runtime_error("keeping the screens is not built yet: use --print");
}

}  // namespace ambrel_tool
