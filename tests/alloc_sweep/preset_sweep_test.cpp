// Every allocation of Ambrel_Setting, Ambrel_ResetAll and CCTAPI failed in
// turn: the host goes on, nothing leaks, the result is one the header allows
// (0, -1 or -11), and the record holds what the call computes, memory or not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "alloc_sweep/allocation_sweep.h"
#include "alloc_sweep/failing_allocator.h"
#include "alloc_sweep/preset_sweep.h"
#include "support/host_library.h"

using namespace ambrel_test;

namespace {

TEST(PresetSweep, WithNoDisplayEveryFailedAllocationEndsInAnAllowedResult) {
    // The COM stand-in's own paths: no display, so no gamma server is found.
    unsetenv("DISPLAY");
    ExpectSweptPresets("no display");
}

TEST(PresetSweep, CctapiCommandsNeverDependOnMemory) {
    const HostLibrary& lib = Library();
    RecordBuffer start;
    WriteDefaultColorimetry(start.context());
    WriteDouble(start.context(), offset::strength, 1.2);
    for (int32_t command : {0, 1, 2, 3, 4, 9999, 5}) {
        SCOPED_TRACE(command);
        RecordBuffer expected = start;
        const int32_t sound = lib.Cctapi(command, expected.context());
        const SweepResult result = SweepAllocationFailures([&](size_t k) -> std::string {
            RecordBuffer record = start;
            ArmAllocationFailure(k);
            const int32_t r = lib.Cctapi(command, record.context());
            DisarmAllocationFailure();
            if (r != sound) return "result " + std::to_string(r);
            if (RecordBytes(record.context()) != RecordBytes(expected.context())) {
                return "record differs";
            }
            return "";
        });
        std::printf("%s\n", Summary(("CCTAPI " + std::to_string(command)).c_str(), result).c_str());
        EXPECT_TRUE(result.failures.empty()) << Summary("CCTAPI", result);
    }
}

}  // namespace
