// What an output of the X screen is, for the engine: its primaries, its white
// and its calibration, from the first profile found for it (a --profile
// option, what the colord route kept of it, the output's _ICC_PROFILE, the
// root window's) or the built-in sRGB defaults. Any display profile ('mntr')
// will do: the library's validating reader and extraction, without the maker
// test. Nothing here prints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ambrel/ambrel.h"
#include "screen/screen_outputs.h"

namespace ambrel_tool {

enum class ProfileSource { kOption, kOutputProperty, kRootWindow, kDefaults };

// "option", "output-property", "root-window", "defaults".
const char* ProfileSourceName(ProfileSource source);

// What the colord route's first set kept of an output's characterisation
// (colord_state.h): after that set the desktop shows our reading profile in
// the output's place.
struct KeptProfile {
    std::string output;
    ProfileSource source = ProfileSource::kDefaults;  // kDefaults: the defaults were kept
    std::string file;  // the user's file, or the copy of an X property's bytes
    std::vector<uint8_t> bytes;
};

struct OutputCharacterisation {
    ProfileSource source = ProfileSource::kDefaults;
    std::string path;    // the file of a --profile option; empty for the other sources
    std::string origin;  // where it came from, in words ("DUMMY1's _ICC_PROFILE")
    // A profile was found but not used, and why (the reader's finding, the
    // missing tag, the unusable number); the defaults stand in for it.
    ProfileSource refusedSource = ProfileSource::kDefaults;
    std::string refusedOrigin;
    std::string refusal;
    bool hasVcgt = false;  // the calibration is the profile's 'vcgt'
    XYZ red{}, green{}, blue{}, white{};
    ColorRamp calibration{};  // the profile's 'vcgt', else the identity ramp (i x 256)
    Chromaticity whiteXy{};
    int32_t whiteKelvin = 0;  // the engine's estimate, held in 2222..13000 K
    bool whiteKelvinHeld = false;
};

// A profile file given for one output (--profile NAME=FILE), already read.
struct ProfileOption {
    std::string output;
    std::string path;
    std::vector<uint8_t> bytes;
    // Set by ReadProfileOption, which characterised the file to check it, so
    // the selection takes that instead of validating the bytes again.
    bool characterised = false;
    OutputCharacterisation characterisation{};
};

// The built-in sRGB defaults (sRGB primaries, D65 white, identity ramp).
OutputCharacterisation DefaultCharacterisation();

// A profile's bytes from the given source; one the reader refuses, or whose
// numbers the solver cannot use, gives the defaults with the refusal said.
OutputCharacterisation CharacteriseProfile(const std::vector<uint8_t>& bytes, ProfileSource source,
                                           const std::string& path, const std::string& origin);

// Output index of the screen, from the first source that has a profile for
// it that characterises: its --profile file, what the colord route kept of
// it, its _ICC_PROFILE, the root window's (for the output RootProfileOutput
// names), the defaults. A source whose profile cannot (another class, a
// damaged file, a reading profile ambrel wrote) is passed over, the first
// such kept as the refusal beside the source used.
OutputCharacterisation CharacteriseOutput(const Screen& screen, size_t index,
                                          const std::vector<ProfileOption>& options,
                                          const std::vector<KeptProfile>& kept);

// Reads a profile file's bytes (at most the reader's 16 MiB), whatever they
// hold; false with the reason ("'x.icc': No such file or directory").
bool ReadProfileBytes(const std::string& path, std::vector<uint8_t>* bytes, std::string* why);

// Reads the file of a --profile option or a configuration's profile line:
// as ReadProfileBytes, and false too when the profile cannot characterise an
// output ("'x.icc' cannot characterise an output: it is a printer profile
// ('prtr'), not a display profile"), so that a named profile is never
// silently replaced by the defaults.
bool ReadProfileFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* why);

// ReadProfileFile for an option's path, keeping in it the bytes and the
// characterisation the check made.
bool ReadProfileOption(ProfileOption* option, std::string* why);

}  // namespace ambrel_tool
