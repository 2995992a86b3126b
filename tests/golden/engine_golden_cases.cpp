#include "golden/engine_golden_cases.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace ambrel_test;

namespace ambrel_golden {
namespace {

struct Chroma {
    double x, y;
};

struct Tristimulus {
    double X, Y, Z;
};

struct Colorimetry {
    Tristimulus red, green, blue, white;
};

// ------------------------------------------------------------ inputs

// splitmix64: integers only, the same sequence on every target.
struct Random {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In (0, 1]: 53 bits, converted exactly.
    double Unit() { return static_cast<double>(static_cast<int64_t>(Next() >> 11) + 1) * 0x1p-53; }
    double Between(double low, double high) { return low + (high - low) * Unit(); }
};

Tristimulus FromChroma(Chroma c, double luminance) {
    return {c.x / c.y * luminance, luminance, (1.0 - c.x - c.y) / c.y * luminance};
}

double Det(const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// Primaries scaled so that they add up to the white (Cramer's rule), the
// white's luminance being scale. A white outside the primaries' triangle
// gives a negative luminance: a colorimetry the engine refuses.
Colorimetry Panel(const Chroma primaries[3], Chroma white, double scale) {
    double m[3][3];
    for (int k = 0; k < 3; ++k) {
        m[0][k] = primaries[k].x / primaries[k].y;
        m[1][k] = 1.0;
        m[2][k] = (1.0 - primaries[k].x - primaries[k].y) / primaries[k].y;
    }
    const Tristimulus w = FromChroma(white, scale);
    const double wv[3] = {w.X, w.Y, w.Z};
    const double d = Det(m);
    Tristimulus t[3];
    for (int k = 0; k < 3; ++k) {
        double mk[3][3];
        std::memcpy(mk, m, sizeof m);
        for (int r = 0; r < 3; ++r) mk[r][k] = wv[r];
        const double s = Det(mk) / d;
        t[k] = {m[0][k] * s, s, m[2][k] * s};
    }
    return {t[0], t[1], t[2], w};
}

// Gamuts of real panels and standards; whites as colorimeters report them.
struct Gamut {
    const char* name;
    Chroma primaries[3];
};
const Gamut kGamuts[] = {
    {"srgb", {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}}},
    {"p3", {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}}},
    {"adobe", {{0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}}},
    {"rec2020", {{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}}},
    {"ntsc1953", {{0.67, 0.33}, {0.21, 0.71}, {0.14, 0.08}}},
    {"laptop45", {{0.585, 0.350}, {0.335, 0.555}, {0.155, 0.115}}},
    {"laptop72", {{0.640, 0.335}, {0.305, 0.595}, {0.150, 0.065}}},
    {"oled", {{0.6823, 0.3170}, {0.2478, 0.7016}, {0.1388, 0.0510}}},
    {"ips_measured", {{0.6472, 0.3318}, {0.3021, 0.6133}, {0.1497, 0.0588}}},
    {"va_measured", {{0.6521, 0.3388}, {0.2895, 0.6354}, {0.1482, 0.0503}}},
};
const struct {
    const char* name;
    Chroma white;
} kWhites[] = {
    {"d65", {0.3127, 0.3290}},      {"d50", {0.3457, 0.3585}},
    {"d55", {0.3324, 0.3474}},      {"d75", {0.2990, 0.3149}},
    {"9300k", {0.2848, 0.2932}},    {"2700k", {0.4599, 0.4106}},
    {"3500k", {0.4053, 0.3907}},    {"4500k", {0.3611, 0.3659}},
    {"measured6750", {0.3095, 0.3252}}, {"measured6200", {0.3176, 0.3347}},
    {"measured7600", {0.2980, 0.3140}}, {"greenish", {0.3130, 0.3420}},
    {"magenta", {0.3150, 0.3150}},  {"cold12000", {0.2720, 0.2780}},
};

const Colorimetry kBuiltIn = {{0.412456, 0.212673, 0.019334},
                              {0.357576, 0.715152, 0.119192},
                              {0.180437, 0.072175, 0.950304},
                              {0.950469, 1.0, 1.08883}};

// ------------------------------------------------------------ output

uint32_t RampHash(const DisplayColorContext* c) {
    uint32_t h = 2166136261u;  // FNV-1a
    const unsigned char* b = Bytes(c) + offset::outputRamp;
    for (size_t i = 0; i < 3 * offset::planeBytes; ++i) h = (h ^ b[i]) * 16777619u;
    return h;
}

std::string Hex(uint64_t v, int digits) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kDigits[v & 15];
    return s;
}

// A gain as its bits; the exact 1 of the limiting channel as "1".
std::string GainText(double g) {
    if (g == 1.0) return "1";
    uint64_t bits;
    std::memcpy(&bits, &g, sizeof bits);
    return Hex(bits, 16);
}

std::string GainsText(const DisplayColorContext* c, size_t at) {
    return GainText(ReadDouble(c, at)) + "," + GainText(ReadDouble(c, at + 8)) + "," +
           GainText(ReadDouble(c, at + 16));
}

// result/flags/hash, or the hash alone when both are 0.
std::string Outcome(int32_t result, const DisplayColorContext* c, bool withRamp) {
    const int32_t flags = ReadInt32(c, offset::statusFlags);
    std::string s;
    if (result != 0 || flags != 0) {
        s = std::to_string(result) + "/" + Hex(static_cast<uint32_t>(flags), 2);
        if (withRamp) s += "/";
    }
    if (withRamp) s += Hex(RampHash(c), 8);
    return s;
}

void PrintLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// ------------------------------------------------------------ runs

void WriteTristimulus(DisplayColorContext* c, size_t at, const Tristimulus& t) {
    WriteDouble(c, at, t.X);
    WriteDouble(c, at + 8, t.Y);
    WriteDouble(c, at + 16, t.Z);
}

void WriteGains(DisplayColorContext* c, size_t at, double r, double g, double b) {
    WriteDouble(c, at, r);
    WriteDouble(c, at + 8, g);
    WriteDouble(c, at + 16, b);
}

// Entries distinct within each plane, so every changed index changes the ramp.
void WriteDistinctBaseRamp(DisplayColorContext* c) {
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 256; ++i) {
            WriteRampEntry(c, offset::baseRamp, p, i, static_cast<uint16_t>(i * 256 + p * 7 + (i & 3)));
        }
    }
}

void ClearOutputRamp(DisplayColorContext* c) {
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 256; ++i) WriteRampEntry(c, offset::outputRamp, p, i, 0xBEEF);
    }
}

// Strengths of the second blend of a case, refused ones and 1.0 included.
const double kStrengths[] = {0.55, 0.6,   0.625, 0.7, 0.75, 0.8,  0.875,  0.9, 0.95, 1.0,
                             1.05, 1.1,   1.125, 1.2, 1.25, 1.3,  1.375,  1.4, 1.45, 0.4999,
                             1.5001, 0.5, 1.5,   0.51, 1.49, 0.999, 1.001, 0.7071067811865476};

struct Runner {
    const HostLibrary& lib;
    int serial = 0;

    int32_t Command(int32_t command, DisplayColorContext* c) {
        WriteInt32(c, offset::statusFlags, 0x1F);
        return lib.Cctapi(command, c);
    }

    std::string Blend(DisplayColorContext* c, double strength) {
        ClearOutputRamp(c);
        WriteDouble(c, offset::strength, strength);
        return Outcome(Command(2, c), c, true);
    }

    // Commands 1 to 4 on one colorimetry with one setting of absoluteTargets.
    void Case(const std::string& name, const Colorimetry& k, int32_t absolute) {
        const int id = serial++;
        RecordBuffer r;
        DisplayColorContext* c = r.context();
        WriteTristimulus(c, offset::redXYZ, k.red);
        WriteTristimulus(c, offset::greenXYZ, k.green);
        WriteTristimulus(c, offset::blueXYZ, k.blue);
        WriteTristimulus(c, offset::whiteXYZ, k.white);
        WriteDistinctBaseRamp(c);
        // Gains a refused prepare leaves in place.
        WriteGains(c, offset::warmGains, 0.25, 0.5, 0.75);
        WriteGains(c, offset::coolGains, 0.75, 0.5, 0.25);
        WriteGains(c, offset::neutralGains, 0.5, 0.625, 0.875);
        WriteInt32(c, offset::absoluteTargets, absolute);

        std::string line = name + (absolute != 0 ? " a " : " r ");
        line += Outcome(Command(1, c), c, false);
        if (line.back() == ' ') line += "0";
        line += " w:" + GainsText(c, offset::warmGains) + " c:" + GainsText(c, offset::coolGains) +
                " n:" + GainsText(c, offset::neutralGains);
        line += " b:" + Blend(c, id % 2 == 0 ? 0.5 : 1.5);
        line += " b:" + Blend(c, kStrengths[id % (sizeof kStrengths / sizeof kStrengths[0])]);
        ClearOutputRamp(c);
        line += " h:" + Outcome(Command(3, c), c, true);
        ClearOutputRamp(c);
        line += " k:" + Outcome(Command(4, c), c, true);
        PrintLine(line);
    }

    void BothModes(const std::string& name, const Colorimetry& k) {
        Case(name, k, 0);
        Case(name, k, 1);
    }

    // Gains as a host may write them: ties of i * g + 0.5, gains past 1 that
    // need the hold at 255, tiny and unusable ones.
    void Resample(const std::string& name, double g0, double g1, double g2) {
        RecordBuffer r;
        DisplayColorContext* c = r.context();
        WriteTristimulus(c, offset::redXYZ, kBuiltIn.red);
        WriteTristimulus(c, offset::greenXYZ, kBuiltIn.green);
        WriteTristimulus(c, offset::blueXYZ, kBuiltIn.blue);
        WriteTristimulus(c, offset::whiteXYZ, kBuiltIn.white);
        WriteDistinctBaseRamp(c);
        WriteGains(c, offset::warmGains, g0, g1, g2);
        WriteGains(c, offset::coolGains, g2, g0, g1);
        WriteGains(c, offset::neutralGains, g1, g2, g0);
        std::string line = name;
        for (double s : {0.5, 1.5, 0.75, 1.25}) line += " b:" + Blend(c, s);
        WriteInt32(c, offset::absoluteTargets, 1);
        line += " n:" + Blend(c, 1.0);
        ClearOutputRamp(c);
        line += " k:" + Outcome(Command(4, c), c, true);
        PrintLine(line);
    }
};

void NamedPanels(Runner& run) {
    const double scales[] = {1.0, 0.9642, 120.0, 0.0123};
    int n = 0;
    for (const Gamut& g : kGamuts) {
        for (const auto& w : kWhites) {
            const double scale = scales[n++ % 4];
            run.BothModes(std::string(g.name) + "." + w.name, Panel(g.primaries, w.white, scale));
        }
    }
    run.BothModes("builtin", kBuiltIn);
}

// Colorimetries the engine refuses, and the slightly negative X or Z that
// real wide-gamut profiles carry, which it accepts.
void Refusals(Runner& run) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, -1e-9, -0.5, nan, inf, -inf, 1e-300, 1e300};
    const char* names[] = {"zero", "negzero", "tinyneg", "neg", "nan", "inf", "neginf", "tiny", "huge"};
    const char* fields[] = {"rX", "rY", "rZ", "gX", "gY", "gZ", "bX", "bY", "bZ", "wX", "wY", "wZ"};
    for (int f = 0; f < 12; ++f) {
        for (int v = 0; v < 9; ++v) {
            // Every field with the first three values; the rest on a few fields.
            if (v >= 3 && f % 4 != 1 && f % 4 != 2) continue;
            Colorimetry k = kBuiltIn;
            double* slot = &k.red.X + f;
            *slot = values[v];
            run.Case(std::string("refuse.") + fields[f] + "." + names[v], k, f % 2);
        }
    }
}

// Targets outside the triangle (the walks), estimates past both ends of
// their range, targets past both ends of theirs.
void Walks(Runner& run) {
    run.BothModes("walk.narrow", {{0.28125, 0.25, 0.25}, {0.513158, 0.65, 0.547368},
                                  {0.1, 0.1, 0.157143}, {0.894408, 1.0, 0.954511}});
    const Chroma tight[3] = {{0.40, 0.25}, {0.40, 0.418}, {0.25, 0.268}};
    for (const auto& w : kWhites) run.BothModes(std::string("walk.tight.") + w.name, Panel(tight, w.white, 1.0));
    const Chroma whites[] = {{0.52, 0.41}, {0.30, 0.1858}, {0.24, 0.23},   {0.4369, 0.4041},
                             {0.2866, 0.2950}, {0.18, 0.12}, {0.62, 0.33}, {0.33, 0.62},
                             {0.25, 0.26}, {0.2500, 0.2400}, {0.3, 0.18581}, {0.3, 0.1857}};
    int n = 0;
    for (Chroma w : whites) {
        Colorimetry k = kBuiltIn;
        k.white = FromChroma(w, 1.0);
        run.BothModes("walk.white" + std::to_string(n++), k);
    }
    // Slim triangles along and across the loci.
    const Chroma slims[][3] = {
        {{0.34, 0.34}, {0.30, 0.33}, {0.31, 0.30}},
        {{0.50, 0.41}, {0.25, 0.25}, {0.26, 0.27}},
        {{0.60, 0.38}, {0.30, 0.32}, {0.31, 0.315}},
        {{0.45, 0.40}, {0.28, 0.29}, {0.3125, 0.3300}},
    };
    for (const auto& s : slims) {
        for (Chroma w : {Chroma{0.3127, 0.3290}, Chroma{0.33, 0.335}, Chroma{0.30, 0.31}}) {
            run.BothModes("walk.slim" + std::to_string(n++), Panel(s, w, 1.0));
        }
    }
}

void RandomColorimetries(Runner& run, int count) {
    Random rng{0x616D6272656C3232ull};
    for (int i = 0; i < count; ++i) {
        Colorimetry k;
        const std::string name = "random" + std::to_string(i);
        switch (i % 3) {
            case 0: {  // a real gamut, measured: primaries and white off by a little
                const Gamut& g = kGamuts[rng.Next() % (sizeof kGamuts / sizeof kGamuts[0])];
                Chroma p[3];
                for (int c = 0; c < 3; ++c) {
                    p[c] = {g.primaries[c].x + rng.Between(-0.03, 0.03),
                            g.primaries[c].y + rng.Between(-0.03, 0.03)};
                }
                const double x = rng.Between(0.26, 0.45);
                const Chroma w{x, (2.87 * x - 3.0 * (x * x)) - 0.275 + rng.Between(-0.02, 0.02)};
                k = Panel(p, w, rng.Between(0.01, 300.0));
                break;
            }
            case 1: {  // any chromaticities, mostly with the white inside
                for (int attempt = 0; attempt < 8; ++attempt) {
                    Chroma p[3];
                    for (int c = 0; c < 3; ++c) p[c] = {rng.Between(0.05, 0.75), rng.Between(0.02, 0.85)};
                    const Chroma w{rng.Between(0.2, 0.55), rng.Between(0.18, 0.45)};
                    k = Panel(p, w, rng.Between(0.5, 2.0));
                    if (k.red.Y > 0.0 && k.green.Y > 0.0 && k.blue.Y > 0.0) break;
                }
                break;
            }
            default: {  // any positive tristimulus values
                double* v = &k.red.X;
                for (int f = 0; f < 12; ++f) v[f] = rng.Unit();
                break;
            }
        }
        run.Case(name, k, static_cast<int32_t>(rng.Next() % 2));
    }
}

void HostGains(Runner& run) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double gains[][3] = {
        {1.0, 1.0, 1.0},          {0.5, 0.25, 0.75},         {0.125, 0.375, 0.625},
        {1.0 / 3.0, 2.0 / 3.0, 0.1}, {0.9999999999999999, 1.0000000000000002, 0.99},
        {1.5, 2.0, 3.7},          {255.0, 256.5, 1e300},     {1e-300, 0.001, 4.9e-324},
        {0.0019607843137254902, 0.5019607843137255, 0.998046875}, {1.00390625, 1.001953125, 0.00390625},
        {-0.5, 0.5, 0.5},         {nan, 0.5, 0.5},           {0.5, inf, 0.5},
        {0.0, 0.5, 0.5},          {0.7, 0.3, 0.9},           {1.05, 0.95, 1.1},
    };
    int n = 0;
    for (const auto& g : gains) run.Resample("gains" + std::to_string(n++), g[0], g[1], g[2]);
    // Every gain k / 512: ties at every level.
    for (int k = 1; k <= 600; k += 7) {
        run.Resample("ties" + std::to_string(k), k / 512.0, (k + 1) / 512.0, (k + 3) / 512.0);
    }
}

}  // namespace

void PrintEngineGolden(const HostLibrary& lib, int randomCount) {
    Runner run{lib};
    NamedPanels(run);
    Refusals(run);
    Walks(run);
    HostGains(run);
    RandomColorimetries(run, randomCount);
}

}  // namespace ambrel_golden
