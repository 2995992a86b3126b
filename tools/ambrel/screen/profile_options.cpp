#include "screen/profile_options.h"

#include <set>
#include <stdexcept>

#include "cli/value_parsers.h"

namespace ambrel_tool {

std::vector<ProfileOption> ReadProfileOptions(const CommandLine& line) {
    std::vector<ProfileOption> profiles;
    std::set<std::string> names;
    for (const std::string& text : line.Values(kProfileOption.name)) {
        const ProfileValue value = ParseProfileValue(text);
        ProfileOption p;
        p.output = value.output;
        p.path = value.path;
        if (!names.insert(p.output).second) {
            throw UsageError("--profile given twice for output '" + p.output + "'");
        }
        profiles.push_back(p);
    }
    // Files after the usage checks: a mistake on the command line is said first.
    for (ProfileOption& p : profiles) {
        std::string why;
        if (!ReadProfileOption(&p, &why)) {
            throw std::runtime_error("the profile for " + p.output + " cannot be read: " + why);
        }
    }
    return profiles;
}

}  // namespace ambrel_tool
