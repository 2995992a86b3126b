// CCTAPI: the host's numbered commands into the colorimetry engine.
#include "ambrel/ambrel.h"
#include "colorimetry/ramp_synthesis.h"
#include "colorimetry/warning_flags.h"
#include "colorimetry/white_point_solver.h"

using namespace ambrel;

extern "C" AMBREL_API int32_t AMBREL_CALL CCTAPI(int32_t command, DisplayColorContext* context) {
    if (context == nullptr) return AMBREL_REFUSED;
    warningFlags = 0;
    if (command == 0) {
        context->apiVersion = AMBREL_API_VERSION;
        return 0;
    }
    int32_t result = AMBREL_REFUSED;
    switch (command) {
        case 1: result = PrepareGains(*context); break;
        case 2: result = BlendRampByStrength(*context); break;
        case 3: result = BuildBoostedWarmRamp(*context); break;
        case 4: result = BuildBoostedNeutralRamp(*context); break;
        case 9999:
            // Self-test: lets a host check that it reads the record at the right offsets.
            context->redXYZ.X = context->redXYZ.Y + context->redXYZ.Z;
            result = 0;
            break;
        default: break;
    }
    context->statusFlags = warningFlags;
    return result;
}
