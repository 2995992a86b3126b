// The OLE Automation pieces of the platform layer: ANSI conversion, BSTR
// arrays and VARIANT clean-up.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/posix/class_registry.h"
#include "platform/win32.h"

namespace {

TEST(WideToAnsi, CountsConvertsAndRefusesShortBuffers) {
    char out[8];
    // -1: terminator included, in the count and in the text.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"K3P7Z", -1, nullptr, 0, nullptr, nullptr), 6);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"K3P7Z", -1, out, 8, nullptr, nullptr), 6);
    EXPECT_STREQ(out, "K3P7Z");
    // An explicit count converts exactly that many and adds no terminator.
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"1A2B&DEV", 4, out, 7, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(out, 5), "1A2B#");
    // Too small: fails (the buffer is not a terminated text afterwards).
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"TOOLONGTEXT", -1, out, 8, nullptr, nullptr), 0);
    // Outside the code page: the default character, and the caller is told.
    BOOL usedDefault = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"A\u0100\u00e9", -1, out, 8, nullptr, &usedDefault),
              4);
    EXPECT_STREQ(out, "A?\xe9");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(WideCharToMultiByte(65001, 0, L"A", -1, out, 8, nullptr, nullptr), 0);
}

TEST(BstrArray, BoundsCopiesAndRelease) {
    const long bstrsBefore = ambrel_platform::LiveBstrCount();
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 5, 2);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    BSTR name = SysAllocString(L"SMBIOSBIOSVersion");
    LONG index = 6;
    EXPECT_EQ(SafeArrayPutElement(array, &index, name), S_OK);  // stores a copy
    SysFreeString(name);

    LONG lower = 0, upper = 0;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(lower, 5);
    EXPECT_EQ(upper, 6);
    EXPECT_EQ(SafeArrayGetUBound(array, 2, &upper), DISP_E_BADINDEX);

    BSTR copy = nullptr;
    EXPECT_EQ(SafeArrayGetElement(array, &index, &copy), S_OK);
    EXPECT_STREQ(copy, L"SMBIOSBIOSVersion");
    SysFreeString(copy);
    index = 5;
    EXPECT_EQ(SafeArrayGetElement(array, &index, &copy), S_OK);
    EXPECT_EQ(copy, nullptr);  // never set
    for (LONG outside : {4, 7}) {
        EXPECT_EQ(SafeArrayGetElement(array, &outside, &copy), DISP_E_BADINDEX);
    }
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
    EXPECT_EQ(ambrel_platform::LiveBstrCount(), bstrsBefore);
    EXPECT_EQ(ambrel_platform::LiveSafeArrayCount(), 0);
}

TEST(Variant, ClearFreesAStringAndEmptiesTheValue) {
    const long bstrsBefore = ambrel_platform::LiveBstrCount();
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(value.vt, VT_EMPTY);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(L"K3P7Z.204");
    EXPECT_EQ(VariantClear(&value), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(ambrel_platform::LiveBstrCount(), bstrsBefore);
}

}  // namespace
