// Ambrel_Open + Ambrel_Close on a maker's profile file (three one-gamma 'curv'
// TRCs, a 3 x 256 x 2 'vcgt'), beside two references on the same file: reading
// its bytes (open, read all, close), the floor, and stock Little CMS opening it
// in the default context and reading every tag.
#include <benchmark/benchmark.h>

#include <lcms2.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "ambrel/ambrel.h"
#include "support/icc_writer.h"
#include "support/temp_folder.h"

namespace {

using namespace ambrel_test;

IccBytes GammaCurveProfile() {
    IccProfileLayout layout = MakerProfileLayout();
    for (const char* sig : {"rTRC", "gTRC", "bTRC"}) {
        IccTagEntry& entry = layout.tags.at(static_cast<size_t>(FindEntry(layout, sig)));
        entry.linkTo = -1;
        entry.data = CurvGammaTag(2.2);
    }
    return WriteIcc(layout);
}

struct Fixture {
    Fixture() : bytes(GammaCurveProfile()), path(dir.At("panel.icm")) {
        WriteFile(path, bytes);
        int32_t source = 0;
        DisplayColorContext* context = Ambrel_Open(path.c_str(), &source);
        const int32_t error = Ambrel_GetErrorType();
        Ambrel_Close(context);
        if (context == nullptr || source != AMBREL_SOURCE_FILE || error != 0) {
            throw std::runtime_error("bench profile does not load");
        }
    }
    TempFolder dir;
    IccBytes bytes;
    std::string path;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_ReadFileBytes(benchmark::State& state) {
    Fixture& f = Shared();
    std::vector<char> buffer(f.bytes.size() + 1);
    for (auto _ : state) {
        std::FILE* file = std::fopen(f.path.c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError("cannot open the profile");
            break;
        }
        size_t total = 0;
        while (size_t n = std::fread(buffer.data(), 1, buffer.size(), file)) total += n;
        std::fclose(file);
        benchmark::DoNotOptimize(total);
    }
    state.counters["bytes"] = static_cast<double>(f.bytes.size());
}
BENCHMARK(BM_ReadFileBytes);

void BM_AmbrelOpenClose(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        int32_t source = 0;
        DisplayColorContext* context = Ambrel_Open(f.path.c_str(), &source);
        benchmark::DoNotOptimize(context);
        Ambrel_Close(context);
    }
}
BENCHMARK(BM_AmbrelOpenClose);

void BM_LittleCmsOpenFileReadEveryTag(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        cmsHPROFILE profile = cmsOpenProfileFromFile(f.path.c_str(), "r");
        if (profile == nullptr) {
            state.SkipWithError("Little CMS cannot open the profile");
            break;
        }
        const cmsInt32Number count = cmsGetTagCount(profile);
        for (cmsInt32Number i = 0; i < count; ++i) {
            const cmsTagSignature sig = cmsGetTagSignature(profile, static_cast<cmsUInt32Number>(i));
            benchmark::DoNotOptimize(cmsReadTag(profile, sig));
        }
        cmsCloseProfile(profile);
    }
}
BENCHMARK(BM_LittleCmsOpenFileReadEveryTag);

}  // namespace
