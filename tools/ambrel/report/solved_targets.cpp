#include "report/solved_targets.h"

#include <cmath>

#include "api/reader_presets.h"
#include "cli/console_capture.h"
#include "colorimetry/cct_conversions.h"
#include "colorimetry/warning_flags.h"
#include "colorimetry/white_point_solver.h"
#include "screen/output_ramp.h"

namespace ambrel_tool {
namespace {

using ambrel::WhitePointSolution;

constexpr int32_t kEstimateBits = EstimateBelowRange | EstimateAboveRange;

// One solve of the engine with the working values kept.
struct Solve {
    GainTriple gains;
    WhitePointSolution solution;
    int32_t flags;
};

Solve RunSolve(const DisplayColorContext& c, ambrel::TargetMode mode, const Chromaticity& fixed,
               int32_t offset, int32_t absoluteCct) {
    Solve s{};
    ambrel::warningFlags = 0;
    s.gains = ambrel::SolveWhitePointGains(c.redXYZ, c.greenXYZ, c.blueXYZ, c.whiteXYZ, mode, fixed,
                                           offset, absoluteCct, nullptr, nullptr, &s.solution);
    s.flags = ambrel::warningFlags;
    return s;
}

std::string Kelvin(int32_t k) { return std::to_string(k) + " K"; }

SolvedTarget CctTarget(const char* key, const std::string& how, int32_t requested, const Solve& s) {
    SolvedTarget t;
    t.key = key;
    t.requestedKelvin = requested;
    t.kelvin = s.solution.currentCct;
    t.xy = s.solution.target;
    t.moved = (s.flags & TargetOutsideGamut) != 0;
    t.gains = s.gains;
    std::vector<std::string> notes;
    if (!how.empty()) notes.push_back(how);
    // The solver walks a relative target toward the panel's temperature; what
    // is still outside, and every absolute target outside, becomes the white.
    const bool white = t.xy.x == s.solution.whiteChromaticity.x &&
                       t.xy.y == s.solution.whiteChromaticity.y;
    if (t.moved && white) {
        notes.push_back("outside the primaries: the panel white");
    } else if (t.moved) {
        notes.push_back("from " + Kelvin(requested) + ", moved into the primaries' triangle");
    }
    // The target white of a temperature is that of the temperature held in 4000..25000 K.
    const int32_t held = t.kelvin < 4000 ? 4000 : (t.kelvin > 25000 ? 25000 : t.kelvin);
    if (held != t.kelvin) notes.push_back("as " + Kelvin(held));
    t.label = std::string(key) + " target " + Kelvin(t.kelvin);
    for (size_t i = 0; i < notes.size(); ++i) t.label += (i == 0 ? " (" : "; ") + notes[i];
    if (!notes.empty()) t.label += ")";
    return t;
}

SolvedTarget FixedTarget(const char* key, const std::string& name, const Solve& s) {
    SolvedTarget t;
    t.key = key;
    t.xy = s.solution.target;
    t.moved = (s.flags & TargetOutsideGamut) != 0;
    t.gains = s.gains;
    t.label = name + (t.moved ? " (outside the primaries: the panel white)" : "");
    return t;
}

}  // namespace

SolvedTargets SolveTargets(const DisplayColorContext& c, bool absolute) {
    SolvedTargets out;
    // The library's own solves have printed these lines already.
    ConsoleCapture quiet;
    const Chromaticity none{0.0, 0.0};
    if (absolute) {
        ambrel::warningFlags = 0;
        out.estimateKelvin = ambrel::EstimateCct(ambrel::ChromaticityFromXYZ(c.whiteXYZ));
        out.estimateHeld = (ambrel::warningFlags & kEstimateBits) != 0;
        out.targets.push_back(CctTarget("warm", "", kAbsoluteWarmKelvin,
                                        RunSolve(c, ambrel::AbsoluteCct, none, 0, kAbsoluteWarmKelvin)));
        out.targets.push_back(CctTarget("cool", "", kAbsoluteCoolKelvin,
                                        RunSolve(c, ambrel::AbsoluteCct, none, 0, kAbsoluteCoolKelvin)));
        out.targets.push_back(FixedTarget(
            "neutral", "neutral target x 0.3127 y 0.329",
            RunSolve(c, ambrel::FixedChromaticity, kAbsoluteNeutralTarget, 0, 0)));
    } else {
        const Solve warm = RunSolve(c, ambrel::RelativeCct, none, -kRelativeOffsetKelvin, 0);
        const Solve cool = RunSolve(c, ambrel::RelativeCct, none, kRelativeOffsetKelvin, 0);
        out.estimateKelvin = warm.solution.referenceCct;
        out.estimateHeld = (warm.flags & kEstimateBits) != 0;
        out.targets.push_back(CctTarget("warm", "estimate - 1000 K",
                                        out.estimateKelvin - kRelativeOffsetKelvin, warm));
        out.targets.push_back(CctTarget("cool", "estimate + 1000 K",
                                        out.estimateKelvin + kRelativeOffsetKelvin, cool));
        SolvedTarget neutral;
        neutral.key = "neutral";
        neutral.label = "neutral target (panel white)";
        neutral.xy = ambrel::ChromaticityFromXYZ(c.whiteXYZ);
        neutral.gains = {1.0, 1.0, 1.0};
        out.targets.push_back(neutral);
    }
    out.targets.push_back(FixedTarget("mildReader", "mild reader preset",
                                      RunSolve(c, ambrel::FixedChromaticity,
                                               ambrel::kMildReaderTarget, 0, 0)));
    out.targets.push_back(FixedTarget("strongReader", "strong reader preset",
                                      RunSolve(c, ambrel::FixedChromaticity,
                                               ambrel::kStrongReaderTarget, 0, 0)));
    quiet.Finish();
    for (SolvedTarget& t : out.targets) {
        t.targetKelvin = t.requestedKelvin != 0 ? t.kelvin : EstimatedKelvin(t.xy);
        t.coolerThanPanel = std::string(t.key) != "cool" && t.targetKelvin > out.estimateKelvin;
    }
    return out;
}

int32_t EstimatedKelvin(const Chromaticity& xy) {
    const int32_t saved = ambrel::warningFlags;
    ConsoleCapture quiet;
    const int32_t kelvin = ambrel::EstimateCct(xy);
    quiet.Finish();
    ambrel::warningFlags = saved;
    return kelvin;
}

std::vector<std::string> CoolerTargetNotes(const SolvedTargets& solved) {
    std::vector<std::string> notes;
    for (const SolvedTarget& t : solved.targets) {
        if (!t.coolerThanPanel) continue;
        const std::string name = std::string(t.key) == "mildReader"     ? "the mild reader preset"
                                 : std::string(t.key) == "strongReader" ? "the strong reader preset"
                                                                        : "the " + std::string(t.key) + " target";
        notes.push_back(name + ": " + CoolerThanPanelText(t.targetKelvin, solved.estimateKelvin));
    }
    return notes;
}

PresetRamp ComputePresetRamp(const DisplayColorContext& context, int32_t mode) {
    PresetRamp preset;
    preset.mode = mode;
    DisplayColorContext copy = context;
    WhitePointSolution solution{};
    ConsoleCapture capture;
    ambrel::warningFlags = 0;
    preset.refused = !ambrel::ComputeReaderPreset(copy, mode, preset.level, &solution);
    preset.targetOutsideGamut = (ambrel::warningFlags & TargetOutsideGamut) != 0;
    preset.console = capture.Finish();
    preset.target = mode == 0 ? ambrel::ChromaticityFromXYZ(context.whiteXYZ) : solution.target;
    preset.gains = mode == 0 ? copy.neutralGains : (mode == 1 ? copy.mildReaderGains
                                                              : copy.strongReaderGains);
    preset.ramp = copy.outputRamp;
    return preset;
}

}  // namespace ambrel_tool
