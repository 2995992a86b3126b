// What the library's profile reader and loader make of a file, for
// check-profile and for saying why a PATH's profile was refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ambrel/ambrel.h"
#include "icc/icc_types.h"

namespace ambrel_tool {

struct TagFinding {
    std::string name;
    bool present = false;
    std::string type;
    bool usable = false;      // of the type the library expects under this signature
    uint32_t gammaType = 0;   // vcgt only
    ColorRamp ramp{};         // vcgt only; meaningful in the table form (gamma type 0)
    // vcgt in the formula form (gamma type 1): per channel gamma, minimum and
    // maximum, as the tag's bytes hold them; false when they could not be read.
    bool formula = false;
    double formulaValues[3][3] = {};
    XYZ stored{};             // XYZ-type tags: the first number, as stored
};

struct ProfileFindings {
    int status = -1;
    std::vector<std::string> report;
    bool hasHeader = false;
    ambrel::icHeader header{};
    std::vector<TagFinding> tags;  // vcgt, rXYZ, gXYZ, bXYZ, wtpt
    int32_t loadResult = 0;
    DisplayColorContext loaded{};
    bool whiteFromChad = false;  // the loader undoes 'chad' ('wtpt' is the PCS illuminant)
};

ProfileFindings ExamineProfile(const std::string& path);
// Any display profile's bytes as the tool reads them for its own outputs:
// loadResult and loaded are the maker test skipped (0, -2 or -4).
ProfileFindings ExamineDisplayProfile(const std::vector<uint8_t>& bytes);

// Four characters when they are all printable, else the number in hex.
std::string SignatureText(uint32_t sig);
bool IsMakerSignature(uint32_t sig);
const char* ValidationStatusText(int status);

// One sentence on why the library refuses the profile (load result -2, -3
// or -4): the field or item that failed and what it holds.
std::string RefusalDetail(const ProfileFindings& findings);

// The creator signature of the profiles `ramp --export-icc` writes: not the
// maker's, so the library never takes one for a panel's own profile.
constexpr const char* kExportCreator = "ambr";

}  // namespace ambrel_tool
