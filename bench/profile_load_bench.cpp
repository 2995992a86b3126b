// Loading a maker's profile of about 4 KiB (3 x 256 x 2 'vcgt') through
// LoadPanelProfile, beside Little CMS alone opening the same bytes from memory
// and reading every tag: the floor the loader is measured against.
#include <benchmark/benchmark.h>

#include <lcms2.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "icc/icc_profile.h"
#include "profile/profile_loader.h"
#include "support/icc_writer.h"

namespace {

using namespace ambrel_test;

IccBytes BenchProfile() {
    IccProfileLayout layout = MakerProfileLayout();
    // Three curves of their own rather than one shared.
    const IccBytes curve = layout.tags.at(FindEntry(layout, "rTRC")).data;
    for (const char* sig : {"gTRC", "bTRC"}) {
        IccTagEntry& entry = layout.tags.at(FindEntry(layout, sig));
        entry.linkTo = -1;
        entry.data = curve;
    }
    return WriteIcc(layout);
}

struct Fixture {
    Fixture() : bytes(BenchProfile()) {
        WriteFile(dir.At("panel.icm"), bytes);
        path = dir.At("panel.icm");
        DisplayColorContext context{};
        if (ambrel::LoadPanelProfile(path.c_str(), context) != 0) {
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

void BM_LoadPanelProfile(benchmark::State& state) {
    Fixture& f = Shared();
    DisplayColorContext context{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ambrel::LoadPanelProfile(f.path.c_str(), context));
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(f.bytes.size());
}
BENCHMARK(BM_LoadPanelProfile);

void BM_ValidateFromMemory(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        std::string report;
        ambrel::icValidateStatus status;
        delete ambrel::ValidateIccProfileMemory(f.bytes.data(), f.bytes.size(), report, status);
    }
}
BENCHMARK(BM_ValidateFromMemory);

void BM_LittleCmsOpenAndReadAllTags(benchmark::State& state) {
    Fixture& f = Shared();
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    for (auto _ : state) {
        cmsHPROFILE h = cmsOpenProfileFromMemTHR(context, f.bytes.data(),
                                                 static_cast<cmsUInt32Number>(f.bytes.size()));
        const cmsInt32Number count = cmsGetTagCount(h);
        for (cmsInt32Number i = 0; i < count; ++i) {
            benchmark::DoNotOptimize(cmsReadTag(h, cmsGetTagSignature(h, static_cast<cmsUInt32Number>(i))));
        }
        cmsCloseProfile(h);
    }
    cmsDeleteContext(context);
}
BENCHMARK(BM_LittleCmsOpenAndReadAllTags);

}  // namespace
