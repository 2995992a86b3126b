// GetFileAttributesA over stat(), on entries made in a temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "platform/win32.h"
#include "support/temp_folder.h"

using namespace ambrel_test;

namespace {

TEST(FileAttributes, KindsOfEntryAsWindowsReportsThem) {
    TempFolder dir;
    dir.MakeFolder("plain");
    dir.MakeFolder("locked");
    ::chmod(dir.At("locked").c_str(), 0555);
    dir.MakeFolder(".hidden");
    dir.Write("file.icm", std::string("x"));
    dir.Write("readonly.icm", std::string("x"));
    ::chmod(dir.At("readonly.icm").c_str(), 0444);
    dir.Write(".dotfile", std::string("x"));

    struct Case {
        std::string path;
        DWORD attributes;
    };
    const Case cases[] = {
        {dir.At("plain"), FILE_ATTRIBUTE_DIRECTORY},
        {dir.At("plain/"), FILE_ATTRIBUTE_DIRECTORY},
        {dir.At("locked"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY},
        {dir.At(".hidden"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
        {dir.At("file.icm"), FILE_ATTRIBUTE_NORMAL},
        {dir.At("readonly.icm"), FILE_ATTRIBUTE_READONLY},
        {dir.At(".dotfile"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
        {dir.path() + "\\plain", FILE_ATTRIBUTE_DIRECTORY},  // '\' separates as on Windows
        {dir.path() + "\\file.icm", FILE_ATTRIBUTE_NORMAL},
        {dir.At("missing.icm"), INVALID_FILE_ATTRIBUTES},
        {dir.At("file.icm/inside"), INVALID_FILE_ATTRIBUTES},
        {"", INVALID_FILE_ATTRIBUTES},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileAttributesA(c.path.c_str()), c.attributes) << c.path;
    }
    EXPECT_EQ(GetFileAttributesA(nullptr), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
