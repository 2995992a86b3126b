// The record is host memory: a host may write anything into the fields it
// owns. This target fills every one of them from the input (NaN, infinities,
// zeros, negatives and huge values much more often than chance would) and
// runs every CCTAPI command and Ambrel_Setting mode on the result, in an
// order the input chooses.
#include <fuzzer/FuzzedDataProvider.h>

#include <fcntl.h>
#include <unistd.h>

#include <bitset>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "ambrel/ambrel.h"
#include "api/builtin_defaults.h"
#include "colorimetry/white_point_solver.h"

namespace {

DisplayColorContext usual;  // defaults with their prepared gains

double TakeDouble(FuzzedDataProvider& in, double likely) {
    switch (in.ConsumeIntegralInRange<int>(0, 15)) {
        case 0: return std::numeric_limits<double>::quiet_NaN();
        case 1: return -std::numeric_limits<double>::quiet_NaN();
        case 2: return std::numeric_limits<double>::infinity();
        case 3: return -std::numeric_limits<double>::infinity();
        case 4: return 0.0;
        case 5: return -0.0;
        case 6: return DBL_MAX;
        case 7: return -DBL_MAX;
        case 8: return std::numeric_limits<double>::denorm_min();
        case 9: return -likely;
        case 10: return likely * 1e300;
        case 11: return likely * in.ConsumeFloatingPointInRange<double>(0.0, 4.0);
        case 12: {
            // Any bit pattern, signalling NaNs included.
            uint64_t bits = in.ConsumeIntegral<uint64_t>();
            double v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        case 13: return in.ConsumeFloatingPoint<double>();
        default: return likely;
    }
}

void TakeTriple(FuzzedDataProvider& in, XYZ& v) {
    v.X = TakeDouble(in, v.X);
    v.Y = TakeDouble(in, v.Y);
    v.Z = TakeDouble(in, v.Z);
}

void TakeGains(FuzzedDataProvider& in, GainTriple& g) {
    g.red = TakeDouble(in, g.red);
    g.green = TakeDouble(in, g.green);
    g.blue = TakeDouble(in, g.blue);
}

void TakeRamp(FuzzedDataProvider& in, ColorRamp& ramp) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: {
            const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(sizeof ramp);
            if (!bytes.empty()) std::memcpy(&ramp, bytes.data(), bytes.size());
            break;
        }
        case 1: {
            const uint16_t v = in.ConsumeIntegral<uint16_t>();
            for (auto& plane : ramp.plane) {
                for (auto& entry : plane) entry = v;
            }
            break;
        }
        case 2:
            for (auto& plane : ramp.plane) {
                for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) plane[i] = uint16_t(65535 - i * 257);
            }
            break;
        default: break;  // identity
    }
}

int32_t TakeInt(FuzzedDataProvider& in) {
    static const int32_t kNotable[] = {0, 1, 2, -1, 7, 5, 9998, 9999, 10000,
                                       std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()};
    if (in.ConsumeBool()) return in.ConsumeIntegral<int32_t>();
    return kNotable[in.ConsumeIntegralInRange<size_t>(0, std::size(kNotable) - 1)];
}

// Fills every field a host may write.
void TakeHostFields(FuzzedDataProvider& in, DisplayColorContext& c) {
    c.strength = TakeDouble(in, in.ConsumeFloatingPointInRange<double>(0.4, 1.6));
    TakeTriple(in, c.redXYZ);
    TakeTriple(in, c.greenXYZ);
    TakeTriple(in, c.blueXYZ);
    TakeTriple(in, c.whiteXYZ);
    c.absoluteTargets = in.ConsumeBool() ? TakeInt(in) : 0;
    TakeGains(in, c.warmGains);
    TakeGains(in, c.coolGains);
    TakeGains(in, c.neutralGains);
    TakeGains(in, c.strongReaderGains);
    TakeGains(in, c.mildReaderGains);
    TakeRamp(in, c.baseRamp);
}

// Every computed ramp re-indexes baseRamp plane by plane, so each entry that
// an operation changed must be an entry of the same plane of baseRamp. An
// index one past a plane would stay inside the record, unseen by ASan.
void CheckOutputRamp(const DisplayColorContext& c, const ColorRamp& before) {
    for (int p = 0; p < AMBREL_RAMP_PLANES; ++p) {
        if (std::memcmp(c.outputRamp.plane[p], before.plane[p], sizeof before.plane[p]) == 0) {
            continue;
        }
        std::bitset<65536> present;
        for (uint16_t v : c.baseRamp.plane[p]) present.set(v);
        for (int i = 0; i < AMBREL_RAMP_LEVELS; ++i) {
            const uint16_t v = c.outputRamp.plane[p][i];
            if (v != before.plane[p][i] && !present.test(v)) std::abort();
        }
    }
}

void RunCommand(DisplayColorContext& c, int32_t command) {
    const ColorRamp before = c.outputRamp;
    const int32_t result = CCTAPI(command, &c);
    if (result != 0 && result != AMBREL_REFUSED) std::abort();
    CheckOutputRamp(c, before);
}

void RunSetting(DisplayColorContext& c, int32_t mode) {
    const ColorRamp before = c.outputRamp;
    Ambrel_Setting(&c, mode);
    CheckOutputRamp(c, before);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The engine's console warnings would be most of the run's time.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    std::memset(&usual, 0, sizeof usual);
    ambrel::ApplyBuiltInDefaults(usual);
    ambrel::PrepareGains(usual);
    usual.mildReaderGains = usual.strongReaderGains = GainTriple{1.0, 1.0, 1.0};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // A heap record of exactly the ABI size, so ASan sees any access past it.
    auto context = std::make_unique<DisplayColorContext>(usual);
    DisplayColorContext& c = *context;
    TakeHostFields(in, c);

    static const int32_t kCommands[] = {0, 1, 2, 3, 4, 9999, 5, -1};
    for (int32_t command : kCommands) RunCommand(c, command);
    static const int32_t kModes[] = {0, 1, 2, -1};
    for (int32_t mode : kModes) RunSetting(c, mode);
    Ambrel_ResetAll();

    // Then whatever order the input asks for, with fields rewritten in between
    // (a strength or a gain a host sets after the gains were prepared).
    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange<int>(0, 3)) {
            case 0: RunCommand(c, TakeInt(in)); break;
            case 1: RunSetting(c, TakeInt(in)); break;
            case 2: TakeHostFields(in, c); break;
            default: RunCommand(c, in.ConsumeIntegralInRange<int32_t>(0, 4)); break;
        }
    }
    return 0;
}
