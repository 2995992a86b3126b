#include "alloc_sweep/preset_sweep.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "alloc_sweep/allocation_sweep.h"
#include "alloc_sweep/failing_allocator.h"
#include "support/host_library.h"
#include "support/icc_writer.h"
#include "support/temp_folder.h"

namespace ambrel_test {
namespace {

bool Allowed(int32_t result) { return result == 0 || result == -1 || result == -11; }

}  // namespace

void ExpectSweptPresets(const char* where) {
    const HostLibrary& lib = Library();
    TempFolder dir;
    const std::string path = dir.At("maker.icm");
    WriteFile(path, MakerProfileBytes());
    int32_t source = 0;
    DisplayColorContext* c = lib.Open(path.c_str(), &source);
    ASSERT_EQ(source, 1);
    RecordBuffer start;
    std::memcpy(start.bytes, Bytes(c), offset::recordSize);
    lib.Close(c);

    for (int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        // The record the preset computes, found in a child so that this
        // process never builds the library's lazy state (the class registry,
        // the display's libraries): each sweep's child builds it.
        const std::string expected = InChild([&] {
            RecordBuffer record = start;
            lib.Setting(record.context(), mode);
            const auto bytes = RecordBytes(record.context());
            return std::string(bytes.begin(), bytes.end());
        });
        ASSERT_EQ(expected.size(), offset::recordSize);
        const SweepResult result = SweepAllocationFailures([&](size_t k) -> std::string {
            RecordBuffer record = start;
            ArmAllocationFailure(k);
            const int32_t r = lib.Setting(record.context(), mode);
            DisarmAllocationFailure();
            if (!Allowed(r)) return "result " + std::to_string(r);
            const auto bytes = RecordBytes(record.context());
            if (std::string(bytes.begin(), bytes.end()) != expected) return "record differs";
            return "";
        });
        const std::string name =
            std::string("Ambrel_Setting mode ") + std::to_string(mode) + ", " + where;
        std::printf("%s\n", Summary(name.c_str(), result).c_str());
        EXPECT_TRUE(result.failures.empty()) << Summary(name.c_str(), result);
    }

    const SweepResult reset = SweepAllocationFailures([&](size_t k) -> std::string {
        ArmAllocationFailure(k);
        const int32_t r = lib.ResetAll();
        DisarmAllocationFailure();
        return Allowed(r) ? "" : "result " + std::to_string(r);
    });
    const std::string name = std::string("Ambrel_ResetAll, ") + where;
    std::printf("%s\n", Summary(name.c_str(), reset).c_str());
    EXPECT_TRUE(reset.failures.empty()) << Summary(name.c_str(), reset);
}

}  // namespace ambrel_test
