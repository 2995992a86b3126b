// The colorimetry engine as a host reaches it: libambrel.so loaded with
// dlopen, CCTAPI called on a host-owned record with the built-in
// characterisation. Each engine benchmark runs in turns with the floor any
// resampling has (a plain 768-entry table look-up, indices known), both timed
// in the same loop, and reports its time beside the floor's and their ratio,
// so that a busy machine slows both alike:
//   us          the command's time per call, in microseconds
//   lookup_us   the look-up's, measured in turns with it
//   vs_lookup   the ratio of the two
// (the Time column is that of one turn of kTurn calls). BM_ResampleKernel
// times each resampling kernel the same way, the engine library linked in.
// AMBREL_BENCH_LIBRARY names another build of the library to measure (an
// older engine, for a before-and-after in the same conditions).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "colorimetry/ramp_resample.h"
#include "support/host_library.h"

using namespace ambrel_test;

namespace {

using Clock = std::chrono::steady_clock;

const HostLibrary& BenchLibrary() {
    static const HostLibrary lib = [] {
        const char* path = std::getenv("AMBREL_BENCH_LIBRARY");
        if (path == nullptr || *path == '\0') return Library();
        HostLibrary other;
        other.handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        void* cctapi = other.handle != nullptr ? dlsym(other.handle, "CCTAPI") : nullptr;
        if (cctapi == nullptr) {
            std::fprintf(stderr, "cannot load CCTAPI from %s\n", path);
            std::exit(2);
        }
        other.Cctapi = reinterpret_cast<decltype(other.Cctapi)>(cctapi);
        return other;
    }();
    return lib;
}
constexpr int kTurn = 32;  // calls of each kind per turn, one benchmark iteration

// The built-in colorimetry, an identity base ramp, prepared once.
struct Record {
    RecordBuffer buffer;
    DisplayColorContext* c = buffer.context();
    Record(int32_t absoluteTargets, double strength) {
        WriteDefaultColorimetry(c);
        WriteInt32(c, offset::absoluteTargets, absoluteTargets);
        WriteDouble(c, offset::strength, strength);
        BenchLibrary().Cctapi(1, c);
    }
};

// The gains of the look-up's indices, and of the kernels timed beside it.
constexpr GainTriple kFloorGains{1.0, 0.985674, 0.934938};

// The least any resampling can do: one indexed read per entry, indices known,
// level by level as the engine's loops ran before (on this machine also the
// faster order of the two, so the stricter floor).
struct LookupFloor {
    uint8_t index[3][256];
    uint16_t source[3][256];
    uint16_t destination[3][256];
    LookupFloor() {
        const double g[3] = {kFloorGains.red, kFloorGains.green, kFloorGains.blue};
        for (int p = 0; p < 3; ++p) {
            for (int i = 0; i < 256; ++i) {
                index[p][i] = static_cast<uint8_t>(i * g[p] + 0.5);
                source[p][i] = static_cast<uint16_t>(i << 8);
            }
        }
    }
    void Run() {
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(index);
        for (int i = 0; i < 256; ++i) {
            for (int p = 0; p < 3; ++p) destination[p][i] = source[p][index[p][i]];
        }
        benchmark::DoNotOptimize(destination);
        benchmark::ClobberMemory();
    }
};

// kTurn calls of the measured operation, then kTurn look-ups, each turn.
void InTurnsWithTheLookup(benchmark::State& state, void (*call)(void*), void* data) {
    LookupFloor floor;
    double commandSeconds = 0.0, lookupSeconds = 0.0;
    int64_t calls = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int k = 0; k < kTurn; ++k) {
            call(data);
            benchmark::ClobberMemory();
        }
        const Clock::time_point middle = Clock::now();
        for (int k = 0; k < kTurn; ++k) floor.Run();
        const Clock::time_point end = Clock::now();
        const double commandTime = std::chrono::duration<double>(middle - start).count();
        commandSeconds += commandTime;
        lookupSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(commandTime);
        calls += kTurn;
    }
    state.counters["us"] = commandSeconds / static_cast<double>(calls) * 1e6;
    state.counters["lookup_us"] = lookupSeconds / static_cast<double>(calls) * 1e6;
    state.counters["vs_lookup"] = commandSeconds / lookupSeconds;
}

struct CommandCall {
    int32_t command;
    Record* record;
};

void CallCommand(void* data) {
    const CommandCall* call = static_cast<const CommandCall*>(data);
    benchmark::DoNotOptimize(BenchLibrary().Cctapi(call->command, call->record->c));
}

void InTurnsWithTheLookup(benchmark::State& state, int32_t command, Record& record) {
    CommandCall call{command, &record};
    InTurnsWithTheLookup(state, CallCommand, &call);
}

void BM_PrepareGains(benchmark::State& state) {
    Record r(0, 0.75);
    InTurnsWithTheLookup(state, 1, r);
}
void BM_PrepareGains_AbsoluteTargets(benchmark::State& state) {
    Record r(1, 0.75);
    InTurnsWithTheLookup(state, 1, r);
}
// Strength 0.75: halfway to warm, the blend path rather than the plain copy.
void BM_Command2_BlendByStrength(benchmark::State& state) {
    Record r(0, 0.75);
    InTurnsWithTheLookup(state, 2, r);
}
void BM_Command3_BoostedWarm(benchmark::State& state) {
    Record r(0, 0.75);
    InTurnsWithTheLookup(state, 3, r);
}
void BM_Command4_BoostedNeutral(benchmark::State& state) {
    Record r(0, 0.75);
    InTurnsWithTheLookup(state, 4, r);
}
// Each resampling kernel alone, from the engine library linked in (no export
// chooses one): the portable kernel is what command 2 takes on a processor
// without AVX-512BW, and in the 32-bit DLL.
struct KernelCall {
    ambrel::ResampleKernel kernel;
    ColorRamp source;
    ColorRamp destination;
    GainTriple gains;
};

void CallKernel(void* data) {
    KernelCall* call = static_cast<KernelCall*>(data);
    benchmark::DoNotOptimize(call->gains);
    ambrel::ResampleRampWith(call->kernel, call->destination, call->gains, 1.0, call->source);
}

void BM_ResampleKernel(benchmark::State& state) {
    KernelCall call{static_cast<ambrel::ResampleKernel>(state.range(0)), {}, {}, kFloorGains};
    if (!ambrel::IsResampleKernelAvailable(call.kernel)) {
        state.SkipWithError("this processor lacks the kernel");
        return;
    }
    ambrel::FillIdentityRamp(call.source);
    InTurnsWithTheLookup(state, CallKernel, &call);
}

BENCHMARK(BM_PrepareGains)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrepareGains_AbsoluteTargets)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Command2_BlendByStrength)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Command3_BoostedWarm)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Command4_BoostedNeutral)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResampleKernel)
    ->ArgName("kernel")
    ->Arg(ambrel::PortableResample)
    ->Arg(ambrel::WideResample)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
