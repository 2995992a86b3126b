// The colorimetry engine on the built-in characterisation, beside two floors
// measured in the same run: a plain ramp copy and a plain 768-entry look-up.
#include <benchmark/benchmark.h>

#include <cstring>

#include "ambrel/ambrel.h"
#include "api/builtin_defaults.h"
#include "colorimetry/white_point_solver.h"

namespace {

DisplayColorContext DefaultContext() {
    DisplayColorContext c{};
    ambrel::ApplyBuiltInDefaults(c);
    ambrel::PrepareGains(c);
    return c;
}

void BM_PrepareGains(benchmark::State& state) {
    DisplayColorContext c = DefaultContext();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ambrel::PrepareGains(c));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PrepareGains);

void RunCommand(benchmark::State& state, int32_t command) {
    DisplayColorContext c = DefaultContext();
    c.strength = 0.75;  // halfway to warm: the blend path, not the plain copy
    for (auto _ : state) {
        benchmark::DoNotOptimize(CCTAPI(command, &c));
        benchmark::ClobberMemory();
    }
}
void BM_Command2_BlendByStrength(benchmark::State& state) { RunCommand(state, 2); }
void BM_Command3_BoostedWarm(benchmark::State& state) { RunCommand(state, 3); }
void BM_Command4_BoostedNeutral(benchmark::State& state) { RunCommand(state, 4); }
BENCHMARK(BM_Command2_BlendByStrength);
BENCHMARK(BM_Command3_BoostedWarm);
BENCHMARK(BM_Command4_BoostedNeutral);

void BM_Floor_RampCopy(benchmark::State& state) {
    DisplayColorContext c = DefaultContext();
    for (auto _ : state) {
        benchmark::DoNotOptimize(&c.baseRamp);
        std::memcpy(&c.outputRamp, &c.baseRamp, sizeof(ColorRamp));
        benchmark::DoNotOptimize(&c.outputRamp);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Floor_RampCopy);

// The least any resampling can do: one indexed read per entry, indices known.
void BM_Floor_TableLookup768(benchmark::State& state) {
    DisplayColorContext c = DefaultContext();
    static uint8_t index[AMBREL_RAMP_PLANES][AMBREL_RAMP_LEVELS];
    const double g[AMBREL_RAMP_PLANES] = {1.0, 0.985674, 0.934938};
    for (int p = 0; p < AMBREL_RAMP_PLANES; ++p) {
        for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) index[p][i] = uint8_t(i * g[p] + 0.5);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(&c.baseRamp);
        benchmark::DoNotOptimize(&index);
        // Level by level, as the engine's loops run (on this machine also the
        // faster order of the two, so the stricter floor).
        for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
            for (int p = 0; p < AMBREL_RAMP_PLANES; ++p) {
                c.outputRamp.plane[p][i] = c.baseRamp.plane[p][index[p][i]];
            }
        }
        benchmark::DoNotOptimize(&c.outputRamp);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Floor_TableLookup768);

}  // namespace
