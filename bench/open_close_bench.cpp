// Ambrel_Open + Ambrel_Close on a file path, as a host calls them, with each
// validation's Little CMS memory in its own heap (heap:1, as shipped) and with
// Little CMS's own allocator (heap:0), in one run: the difference is what the
// heap costs an open. The maker's profile loads at the first validation; the
// one with damaged metadata is read four times and refused.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "ambrel/ambrel.h"
#include "icc/lcms_session.h"
#include "support/icc_writer.h"
#include "support/temp_folder.h"

namespace {

using namespace ambrel_test;

IccBytes DamagedMetadataProfile() {
    IccProfileLayout layout = MakerProfileLayout();
    IccTagEntry meta;
    meta.signature = Sig("meta");
    meta.data = PanelMetadataTag(32);
    SetBe32(meta.data, DictField(32, 1, 5), 12);  // display name cut in its record
    layout.tags.push_back(meta);
    return WriteIcc(layout);
}

struct Profiles {
    Profiles() {
        WriteFile(maker = dir.At("maker.icm"), MakerProfileBytes());
        WriteFile(damaged = dir.At("damaged.icm"), DamagedMetadataProfile());
    }
    TempFolder dir;
    std::string maker;
    std::string damaged;
};

const Profiles& Shared() {
    static Profiles profiles;
    return profiles;
}

void OpenClose(benchmark::State& state, const std::string& path, int32_t expectedSource) {
    ambrel::UseValidationHeap(state.range(0) != 0);
    for (auto _ : state) {
        int32_t source = 0;
        DisplayColorContext* c = Ambrel_Open(path.c_str(), &source);
        if (source != expectedSource) state.SkipWithError("unexpected source");
        benchmark::DoNotOptimize(c);
        Ambrel_Close(c);
    }
    ambrel::UseValidationHeap(true);
}

void BM_OpenCloseMaker(benchmark::State& state) { OpenClose(state, Shared().maker, 1); }
BENCHMARK(BM_OpenCloseMaker)->ArgName("heap")->Arg(1)->Arg(0);

void BM_OpenCloseDamagedMetadata(benchmark::State& state) {
    OpenClose(state, Shared().damaged, 2);
}
BENCHMARK(BM_OpenCloseDamagedMetadata)->ArgName("heap")->Arg(1)->Arg(0);

}  // namespace
