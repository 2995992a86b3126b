#include <gtest/gtest.h>

#include "support/host_library.h"

using namespace ambrel_test;

TEST(HostRecord, OpenWithoutProfileGivesDefaults) {
    const HostLibrary& lib = Library();
    int32_t source = 99;
    DisplayColorContext* c = lib.Open("/nonexistent/profile.icm", &source);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(source, 2);
    EXPECT_EQ(ReadDouble(c, offset::redXYZ), 0.412456);
    EXPECT_EQ(ReadRampEntry(c, offset::baseRamp, 2, 255), 65280);
    EXPECT_NEAR(ReadDouble(c, offset::warmGains + 8), 0.971348, 5e-7);
    EXPECT_EQ(lib.Close(c), 0);
}
