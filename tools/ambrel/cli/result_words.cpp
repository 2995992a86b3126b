#include "cli/result_words.h"

#include "ambrel/ambrel.h"

namespace ambrel_tool {

const char kRefusedColorimetry[] =
    "a colorimetry component is not a finite number, or a luminance Y or a sum X + Y + Z is "
    "not positive";
const char kUnusableGains[] =
    "the gains it uses are not all finite and positive (never prepared, or the colorimetry "
    "gives none); outputRamp is left as it was";

const char* SourceText(int32_t source) {
    switch (source) {
        case AMBREL_SOURCE_FOLDER: return "the panel's profile, found in the given folder";
        case AMBREL_SOURCE_FILE: return "the given profile file";
        case AMBREL_SOURCE_DEFAULTS: return "the built-in defaults (sRGB primaries, D65 white, identity ramp)";
        case AMBREL_SOURCE_NONE: return "no context";
        default: return "unknown source";
    }
}

const char* LoadResultText(int32_t code) {
    switch (code) {
        case AMBREL_OK: return "accepted: the profile loads";
        case AMBREL_NO_PROFILE:
            return "no acceptable profile could be read (unreadable, damaged or non-compliant)";
        case AMBREL_FOREIGN_PROFILE:
            return "the profile is not the maker's (device manufacturer or creator is not 'QALU')";
        case AMBREL_MISSING_TAG:
            return "a colorant or white-point tag (rXYZ, gXYZ, bXYZ or wtpt) is missing";
        default: return "unknown result code";
    }
}

const char* SendResultText(int32_t code) {
    switch (code) {
        case AMBREL_OK: return "sent: the driver accepted the settings read and took the ramp";
        case AMBREL_REFUSED: return "refused: no context was given; nothing was sent";
        case AMBREL_DRIVER_REFUSED:
            return "nothing was sent: the graphics driver refused the settings read, or no driver "
                   "server (IgfxExt.CUIExternal) is registered on this machine";
        default: return "unknown result code";
    }
}

const std::vector<WarningBit>& WarningBits() {
    static const std::vector<WarningBit> bits = {
        {TargetOutsideGamut, "TargetOutsideGamut",
         "the target white lay outside the primaries' triangle and was moved toward the "
         "panel's own colour temperature"},
        {CctBelowRange, "CctBelowRange", "a requested colour temperature was below 4000 K; 4000 K used"},
        {CctAboveRange, "CctAboveRange",
         "a requested colour temperature was above 25000 K; 25000 K used"},
        {EstimateBelowRange, "EstimateBelowRange",
         "the panel's estimated colour temperature was below 2222 K; 2222 K used"},
        {EstimateAboveRange, "EstimateAboveRange",
         "the panel's estimated colour temperature was above 13000 K; 13000 K used"},
    };
    return bits;
}

std::vector<WarningBit> WarningsIn(int32_t flags) {
    std::vector<WarningBit> present;
    for (const WarningBit& w : WarningBits()) {
        if ((flags & w.bit) != 0) present.push_back(w);
    }
    return present;
}

}  // namespace ambrel_tool
