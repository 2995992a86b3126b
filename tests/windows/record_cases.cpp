#include "windows/record_cases.h"

#include <cstdio>
#include <cstring>

using namespace ambrel_test;

namespace ambrel_wine {
namespace {

struct Chroma {
    double x, y;
};

struct Panel {
    std::string name;
    Chroma red, green, blue, white;
};

// Real gamuts (sRGB, Display P3, Rec. 2020, Adobe RGB) under D65 and three
// whites of the kind a colorimeter reports for laptop panels.
constexpr Chroma kSrgb[3] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
constexpr Chroma kP3[3] = {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}};
constexpr Chroma kRec2020[3] = {{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}};
constexpr Chroma kAdobe[3] = {{0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}};
constexpr Chroma kWhites[4] = {{0.3127, 0.3290}, {0.3095, 0.3252}, {0.3176, 0.3347}, {0.2980, 0.3140}};

std::vector<Panel> Panels() {
    const struct {
        const char* name;
        const Chroma* primaries;
    } gamuts[] = {{"srgb", kSrgb}, {"p3", kP3}, {"rec2020", kRec2020}, {"adobe", kAdobe}};
    const char* whiteNames[] = {"d65", "6750k", "6200k", "7600k"};
    std::vector<Panel> panels;
    for (const auto& g : gamuts) {
        for (int w = 0; w < 4; ++w) {
            panels.push_back(Panel{std::string(g.name) + "_" + whiteNames[w], g.primaries[0],
                                   g.primaries[1], g.primaries[2], kWhites[w]});
        }
    }
    return panels;
}

void WriteTriple(DisplayColorContext* c, size_t at, double a, double b, double d) {
    WriteDouble(c, at, a);
    WriteDouble(c, at + 8, b);
    WriteDouble(c, at + 16, d);
}

// X, Y, Z of the white at Y = 1.
void WriteWhite(DisplayColorContext* c, Chroma w) {
    WriteTriple(c, offset::whiteXYZ, w.x / w.y, 1.0, (1.0 - w.x - w.y) / w.y);
}

// Primaries scaled so that they add up to the white (Cramer's rule).
void WritePanel(DisplayColorContext* c, const Panel& p) {
    const Chroma prim[3] = {p.red, p.green, p.blue};
    double m[3][3];
    for (int k = 0; k < 3; ++k) {
        m[0][k] = prim[k].x / prim[k].y;
        m[1][k] = 1.0;
        m[2][k] = (1.0 - prim[k].x - prim[k].y) / prim[k].y;
    }
    const double w[3] = {p.white.x / p.white.y, 1.0, (1.0 - p.white.x - p.white.y) / p.white.y};
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    const size_t fields[3] = {offset::redXYZ, offset::greenXYZ, offset::blueXYZ};
    for (int k = 0; k < 3; ++k) {
        double mk[3][3];
        std::memcpy(mk, m, sizeof m);
        for (int r = 0; r < 3; ++r) mk[r][k] = w[r];
        const double s = det(mk) / d;
        WriteTriple(c, fields[k], m[0][k] * s, s, m[2][k] * s);
    }
    WriteTriple(c, offset::whiteXYZ, w[0], w[1], w[2]);
}

// The built-in colorimetry as the record holds it (sRGB primaries, D65).
void WriteDefaultColorimetry(DisplayColorContext* c) {
    WriteTriple(c, offset::redXYZ, 0.412456, 0.212673, 0.019334);
    WriteTriple(c, offset::greenXYZ, 0.357576, 0.715152, 0.119192);
    WriteTriple(c, offset::blueXYZ, 0.180437, 0.072175, 0.950304);
    WriteTriple(c, offset::whiteXYZ, 0.950469, 1.0, 1.08883);
}

// A calibrated-looking ramp, different in each plane, so misplaced indices show.
void WriteBaseRamp(DisplayColorContext* c) {
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 256; ++i) {
            const int v = i * 257 - (i * (255 - i) * (p + 1)) / 8;
            WriteRampEntry(c, offset::baseRamp, p, i, static_cast<uint16_t>(v));
        }
    }
}

// Runs the steps of the cases and hands each snapshot on, named by its step.
struct Runner {
    const HostLibrary& lib;
    const SnapshotSink& sink;
    std::string step;

    // Prints the marker line before the step, so the library's console lines follow it.
    void Begin(const std::string& name) {
        step = name;
        std::printf("== %s\n", name.c_str());
        std::fflush(stdout);
    }
    void Emit(int32_t result, const DisplayColorContext* c, int32_t aux = 0, bool compared = true) {
        Snapshot s;
        s.name = step;
        s.result = result;
        s.aux = aux;
        s.resultCompared = compared;
        if (c != nullptr) s.record = RecordBytes(c);
        sink(s);
    }
    void Command(const std::string& name, int32_t command, DisplayColorContext* c) {
        Begin(name);
        const int32_t result = lib.Cctapi(command, c);
        Emit(result, c);
    }

    // Commands 1 to 4 with relative and then absolute targets.
    void EngineSequence(const std::string& base, DisplayColorContext* c) {
        Begin(base + ".input");
        Emit(0, c);
        Command(base + ".prepare", 1, c);
        for (double s : {0.5, 0.75, 1.0, 1.3, 1.5}) {
            WriteDouble(c, offset::strength, s);
            Command(base + ".blend" + std::to_string(static_cast<int>(s * 100)), 2, c);
        }
        Command(base + ".boosted_warm", 3, c);
        Command(base + ".boosted_neutral", 4, c);
        WriteInt32(c, offset::absoluteTargets, 1);
        Command(base + ".absolute.prepare", 1, c);
        WriteDouble(c, offset::strength, 0.6);
        Command(base + ".absolute.blend60", 2, c);
        Command(base + ".absolute.boosted_warm", 3, c);
        Command(base + ".absolute.boosted_neutral", 4, c);
    }
};

void EngineCases(Runner& run) {
    struct Colorimetry {
        std::string name;
        std::function<void(DisplayColorContext*)> write;
    };
    std::vector<Colorimetry> cases = {
        {"default", [](DisplayColorContext* c) { WriteDefaultColorimetry(c); }},
        {"narrow_triangle",
         [](DisplayColorContext* c) {
             WriteTriple(c, offset::redXYZ, 0.28125, 0.25, 0.25);
             WriteTriple(c, offset::greenXYZ, 0.513158, 0.65, 0.547368);
             WriteTriple(c, offset::blueXYZ, 0.1, 0.1, 0.157143);
             WriteTriple(c, offset::whiteXYZ, 0.894408, 1.0, 0.954511);
         }},
        {"tight_triangle",
         [](DisplayColorContext* c) {
             WriteDefaultColorimetry(c);
             WriteTriple(c, offset::redXYZ, 0.40 / 0.25, 1.0, 0.35 / 0.25);
             WriteTriple(c, offset::greenXYZ, 0.40 / 0.418, 1.0, 0.182 / 0.418);
             WriteTriple(c, offset::blueXYZ, 0.25 / 0.268, 1.0, 0.482 / 0.268);
         }},
    };
    // Whites that reach the conversions' limits and warnings.
    const struct {
        const char* name;
        Chroma white;
    } whites[] = {
        {"white_6504", {0.3127, 0.329}},       {"white_clamped_2222", {0.52, 0.41}},
        {"white_infinite_n", {0.30, 0.1858}},  {"white_above_13000", {0.24, 0.23}},
        {"white_3000", {0.4369, 0.4041}},      {"white_9000", {0.2866, 0.2950}},
    };
    for (const auto& w : whites) {
        const Chroma white = w.white;
        cases.push_back({w.name, [white](DisplayColorContext* c) {
                             WriteDefaultColorimetry(c);
                             WriteWhite(c, white);
                         }});
    }
    for (const Panel& p : Panels()) {
        cases.push_back({std::string("panel_") + p.name,
                         [p](DisplayColorContext* c) { WritePanel(c, p); }});
    }

    for (const auto& k : cases) {
        RecordBuffer r;
        k.write(r.context());
        WriteBaseRamp(r.context());
        WriteInt32(r.context(), offset::statusFlags, 0x1F);
        run.EngineSequence("cct." + k.name, r.context());
    }
}

void CommandCases(Runner& run) {
    RecordBuffer r;
    DisplayColorContext* c = r.context();
    WriteDefaultColorimetry(c);
    WriteBaseRamp(c);
    WriteInt32(c, offset::statusFlags, 0x1F);
    run.Command("cmd.version", 0, c);
    WriteTriple(c, offset::redXYZ, 9.0, 0.25, 0.5);
    run.Command("cmd.self_test", 9999, c);
    for (int32_t command : {5, 9998, 10000, -1}) {
        WriteInt32(c, offset::statusFlags, 0x1F);
        run.Command("cmd.unlisted" + std::to_string(command), command, c);
    }

    WriteDefaultColorimetry(c);
    for (int i = 0; i < 256; ++i) WriteRampEntry(c, offset::outputRamp, 1, i, 0xBEEF);
    for (double s : {0.4999, 1.5001, 0.0}) {
        WriteDouble(c, offset::strength, s);
        run.Command("cmd.strength_refused" + std::to_string(static_cast<int>(s * 10000)), 2, c);
    }
    for (size_t at : {offset::warmGains, offset::coolGains, offset::neutralGains}) {
        WriteTriple(c, at, 0.25, 0.5, 0.75);
    }
    WriteDouble(c, offset::greenXYZ + 8, 0.0);
    run.Command("cmd.prepare_refused", 1, c);
}

void OpenCases(Runner& run, const std::string& folder) {
    const HostLibrary& lib = run.lib;
    int32_t source = 99;
    run.Begin("open.null_path");
    DisplayColorContext* c = lib.Open(nullptr, &source);
    run.Emit(lib.GetErrorType(), c, source);

    run.Begin("open.missing");
    c = lib.Open((folder + "absent.icm").c_str(), &source);
    run.Emit(lib.GetErrorType(), c, source);

    for (const ProfileCase& p : ProfileCases()) {
        const std::string base = std::string("open.") + p.file;
        run.Begin(base);
        c = lib.Open((folder + p.file).c_str(), &source);
        run.Emit(lib.GetErrorType(), c, source);
        if (c == nullptr || source != 1) continue;
        WriteDouble(c, offset::strength, 0.75);
        run.Command(base + ".blend75", 2, c);
        run.Command(base + ".boosted_warm", 3, c);
        run.Command(base + ".boosted_neutral", 4, c);
        run.Command(base + ".prepare", 1, c);
    }
    lib.Close(c);
}

void SendCases(Runner& run, const std::string& folder) {
    const HostLibrary& lib = run.lib;
    int32_t source = 0;
    run.Begin("send.open");
    DisplayColorContext* c = lib.Open((folder + kMakerProfile).c_str(), &source);
    run.Emit(lib.GetErrorType(), c, source);
    if (c == nullptr) return;
    for (const DriverSend& send : DriverSends()) {
        run.Begin(send.snapshot.empty() ? "send.reset_all" : send.snapshot);
        const int32_t result =
            send.mode == kResetAll ? lib.ResetAll() : lib.Setting(c, send.mode);
        run.Emit(result, c, 0, false);
    }
    lib.Close(c);
}

}  // namespace

const std::vector<ProfileCase>& ProfileCases() {
    static const std::vector<ProfileCase> cases = {
        {"maker_srgb.icm", 0},     {"maker_p3.icm", 0},   {"maker_adobe.icm", 0},
        {"maker_no_vcgt.icm", 0},  {"maker_d50_white.icm", 0},  {"not_a_profile.icm", -2}, {"non_compliant.icm", -2},
        {"foreign_creator.icm", -3}, {"foreign_maker.icm", -3}, {"no_white.icm", -4},
        {"no_green.icm", -4},       {"maker_v4_chad.icm", 0},
    };
    return cases;
}

const std::vector<DriverSend>& DriverSends() {
    static const std::vector<DriverSend> sends = {
        {"send.setting0", 0, 0.0f},    {"send.setting1", 1, -10.0f},
        {"send.setting2", 2, -25.0f},  {"send.setting7", 7, -25.0f},
        {"send.setting-1", -1, -25.0f}, {"", kResetAll, 0.0f},
    };
    return sends;
}

void RunRecordCases(const HostLibrary& lib, const std::string& profileFolder,
                    const SnapshotSink& sink) {
    Runner run{lib, sink, {}};
    EngineCases(run);
    CommandCases(run);
    OpenCases(run, profileFolder);
    SendCases(run, profileFolder);
}

std::vector<unsigned char> EncodeSnapshot(const Snapshot& s) {
    std::vector<unsigned char> out(8 + s.record.size());
    std::memcpy(out.data(), &s.result, 4);
    std::memcpy(out.data() + 4, &s.aux, 4);
    if (!s.record.empty()) std::memcpy(out.data() + 8, s.record.data(), s.record.size());
    return out;
}

bool DecodeSnapshot(const std::vector<unsigned char>& bytes, Snapshot& s) {
    if (bytes.size() != 8 && bytes.size() != 8 + offset::recordSize) return false;
    std::memcpy(&s.result, bytes.data(), 4);
    std::memcpy(&s.aux, bytes.data() + 4, 4);
    s.record.assign(bytes.begin() + 8, bytes.end());
    return true;
}

std::string FieldAt(size_t at) {
    const struct {
        size_t start, size;
        const char* name;
    } fields[] = {
        {offset::apiVersion, 4, "apiVersion"},       {offset::statusFlags, 4, "statusFlags"},
        {offset::strength, 8, "strength"},           {offset::redXYZ, 24, "redXYZ"},
        {offset::greenXYZ, 24, "greenXYZ"},          {offset::blueXYZ, 24, "blueXYZ"},
        {offset::whiteXYZ, 24, "whiteXYZ"},          {offset::reserved0, 96, "reserved0"},
        {offset::absoluteTargets, 4, "absoluteTargets"}, {offset::baseRamp, 1536, "baseRamp"},
        {offset::outputRamp, 1536, "outputRamp"},    {offset::reserved1, 4, "reserved1"},
        {offset::warmGains, 24, "warmGains"},        {offset::coolGains, 24, "coolGains"},
        {offset::neutralGains, 24, "neutralGains"},  {offset::strongReaderGains, 24, "strongReaderGains"},
        {offset::mildReaderGains, 24, "mildReaderGains"},
    };
    for (const auto& f : fields) {
        if (at < f.start || at >= f.start + f.size) continue;
        const size_t within = at - f.start;
        if (f.size == 1536) {
            return std::string(f.name) + " plane " + std::to_string(within / 512) + " entry " +
                   std::to_string(within % 512 / 2);
        }
        if (f.size == 24) {
            return std::string(f.name) + "[" + std::to_string(within / 8) + "]";
        }
        return f.name;
    }
    return "offset " + std::to_string(at);
}

}  // namespace ambrel_wine
