// Ambrel_Open when memory runs out while the profile is read.
#include <gtest/gtest.h>

#include <string>

#include "ambrel/ambrel.h"
#include "failing_allocation.h"
#include "support/icc_writer.h"
#include "support/temp_folder.h"

using namespace ambrel_test;

namespace {

TEST(OpenMemoryExhaustion, ALoadCutShortGivesTheDefaultsAndSaysNoProfileWasRead) {
    TempFolder dir;
    IccProfileLayout layout = MakerProfileLayout();
    layout.trailingBytes = 4099;  // a buffer size nothing else asks for
    const IccBytes bytes = WriteIcc(layout);
    const std::string path = dir.At("panel.icm");
    WriteFile(path, bytes);

    int32_t source = -9;
    DisplayColorContext* c = Ambrel_Open(path.c_str(), &source);
    ASSERT_EQ(source, AMBREL_SOURCE_FILE);
    ASSERT_EQ(Ambrel_GetErrorType(), 0);

    FailNextAllocationOf(bytes.size());
    c = Ambrel_Open(path.c_str(), &source);
    EXPECT_TRUE(AllocationFailed());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(source, AMBREL_SOURCE_DEFAULTS);
    EXPECT_EQ(Ambrel_GetErrorType(), AMBREL_NO_PROFILE);
    EXPECT_EQ(c->baseRamp.plane[2][255], 65280);  // the identity of the defaults
    Ambrel_Close(c);
}

}  // namespace
