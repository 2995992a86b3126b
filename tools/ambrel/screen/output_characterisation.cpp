#include "screen/output_characterisation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "api/builtin_defaults.h"
#include "cli/path_open.h"
#include "colorimetry/cct_conversions.h"
#include "colorimetry/white_point_solver.h"
#include "icc/icc_profile.h"
#include "profile/display_profile.h"
#include "screen/colorimetry_check.h"
#include "screen/profile_findings.h"
#include "screen/reading_profile.h"

namespace ambrel_tool {
namespace {

OutputCharacterisation FromContext(const DisplayColorContext& c) {
    OutputCharacterisation out;
    out.red = c.redXYZ;
    out.green = c.greenXYZ;
    out.blue = c.blueXYZ;
    out.white = c.whiteXYZ;
    out.calibration = c.baseRamp;
    out.whiteXy = ambrel::ChromaticityFromXYZ(c.whiteXYZ);
    // The estimate without its console line and flag: a held value is
    // reported as such by the commands instead.
    const ambrel::CctEstimate estimate = ambrel::ComputeCctEstimate(out.whiteXy);
    out.whiteKelvin = estimate.cct;
    out.whiteKelvinHeld = estimate.warning != 0;
    return out;
}

// No gains move a white from outside the primaries' triangle.
bool WhiteInsidePrimaries(const DisplayColorContext& c) {
    return ambrel::IsInsidePrimaryTriangle(
        ambrel::ChromaticityFromXYZ(c.redXYZ), ambrel::ChromaticityFromXYZ(c.greenXYZ),
        ambrel::ChromaticityFromXYZ(c.blueXYZ), ambrel::ChromaticityFromXYZ(c.whiteXYZ));
}

}  // namespace

const char* ProfileSourceName(ProfileSource source) {
    switch (source) {
        case ProfileSource::kOption: return "option";
        case ProfileSource::kOutputProperty: return "output-property";
        case ProfileSource::kRootWindow: return "root-window";
        case ProfileSource::kDefaults: break;
    }
    return "defaults";
}

OutputCharacterisation DefaultCharacterisation() {
    DisplayColorContext c{};
    ambrel::ApplyBuiltInDefaults(c);
    OutputCharacterisation out = FromContext(c);
    out.origin = "the built-in sRGB defaults";
    return out;
}

namespace {

OutputCharacterisation Refused(ProfileSource source, const std::string& origin,
                               const std::string& refusal) {
    OutputCharacterisation out = DefaultCharacterisation();
    out.refusedSource = source;
    out.refusedOrigin = origin;
    out.refusal = refusal;
    return out;
}

}  // namespace

OutputCharacterisation CharacteriseProfile(const std::vector<uint8_t>& bytes, ProfileSource source,
                                           const std::string& path, const std::string& origin) {
    // A profile of another class may be a valid one (colord's Crayons.icc is
    // a named colour profile): said as what it is, not as a damaged file.
    const std::string otherClass = ambrel::NotDisplayClass(bytes.data(), bytes.size());
    if (!otherClass.empty()) return Refused(source, origin, "it is " + otherClass);
    const ProfileFindings findings = ExamineDisplayProfile(bytes);
    std::string refusal;
    if (findings.loadResult != AMBREL_OK) {
        refusal = RefusalDetail(findings);
        // The reader's words for it ("Reserved Value must be zero") do not say
        // that the calibration is a formula the reader does not take.
        for (const TagFinding& t : findings.tags) {
            if (t.name == "vcgt" && t.present && t.usable && t.gammaType != 0) {
                refusal = "its 'vcgt' is " +
                          std::string(t.gammaType == 1 ? "in the formula form" : "of an unknown form") +
                          " (gamma type " + std::to_string(t.gammaType) +
                          "), which the reader refuses; only a table is taken (" + refusal + ")";
            }
        }
    } else {
        const std::string unusable = UnusableComponent(findings.loaded);
        if (!unusable.empty()) {
            refusal = "the engine cannot solve on its colorimetry: " + unusable;
        } else if (!WhiteInsidePrimaries(findings.loaded)) {
            const Chromaticity w = ambrel::ChromaticityFromXYZ(findings.loaded.whiteXYZ);
            char xy[64];
            std::snprintf(xy, sizeof xy, "x %.6f y %.6f", w.x, w.y);
            refusal = std::string("its white (") + xy + ") lies outside its primaries' triangle";
        }
    }
    if (!refusal.empty()) return Refused(source, origin, refusal);
    OutputCharacterisation out = FromContext(findings.loaded);
    out.source = source;
    out.path = path;
    out.origin = origin;
    for (const TagFinding& t : findings.tags) {
        if (t.name == "vcgt") out.hasVcgt = t.usable;
    }
    return out;
}

const char kOwnProfile[] = "it is a reading profile ambrel wrote, never a characterisation";

namespace {

OutputCharacterisation FromKept(const KeptProfile& k, const std::string& output) {
    if (k.source == ProfileSource::kDefaults) return DefaultCharacterisation();
    if (k.source == ProfileSource::kOption) {
        return CharacteriseProfile(k.bytes, k.source, k.file, "'" + k.file + "'");
    }
    const std::string origin =
        std::string(k.source == ProfileSource::kRootWindow ? "the root window's _ICC_PROFILE"
                                                           : output + "'s _ICC_PROFILE") +
        " as it was before the first set (kept in " + k.file + ")";
    if (IsOwnProfile(k.bytes)) return Refused(k.source, origin, kOwnProfile);
    return CharacteriseProfile(k.bytes, k.source, std::string(), origin);
}

}  // namespace

OutputCharacterisation CharacteriseOutput(const Screen& screen, size_t index,
                                          const std::vector<ProfileOption>& options,
                                          const std::vector<KeptProfile>& kept) {
    const ScreenOutput& output = screen.outputs.at(index);
    for (const ProfileOption& o : options) {
        if (o.output == output.name) {
            if (o.characterised) return o.characterisation;
            return CharacteriseProfile(o.bytes, ProfileSource::kOption, o.path, "'" + o.path + "'");
        }
    }
    // A source whose profile cannot characterise is passed over for the next
    // one; the first refusal is the one reported beside what was used.
    OutputCharacterisation first;
    const auto used = [&first](OutputCharacterisation c) {
        if (c.refusal.empty()) return true;
        if (first.refusal.empty()) first = c;
        return false;
    };
    const auto withFirstRefusal = [&first](OutputCharacterisation c) {
        if (!first.refusal.empty()) {
            c.refusedSource = first.refusedSource;
            c.refusedOrigin = first.refusedOrigin;
            c.refusal = first.refusal;
        }
        return c;
    };
    for (const KeptProfile& k : kept) {
        if (k.output != output.name) continue;
        const OutputCharacterisation c = FromKept(k, output.name);
        if (used(c)) return c;
    }
    const std::string outputOrigin =
        output.iccProfileOrigin.empty() ? output.name + "'s _ICC_PROFILE" : output.iccProfileOrigin;
    if (!output.iccProfileProblem.empty()) {
        used(Refused(ProfileSource::kOutputProperty, outputOrigin, output.iccProfileProblem));
    } else if (IsOwnProfile(output.iccProfile)) {
        // The desktop shows the default profile in the output's place, and
        // after a set through colord that is our reading profile: solving on
        // it again would compound the ramps.
        used(Refused(ProfileSource::kOutputProperty, outputOrigin, kOwnProfile));
    } else if (!output.iccProfile.empty()) {
        const OutputCharacterisation c =
            CharacteriseProfile(output.iccProfile, ProfileSource::kOutputProperty, output.iccProfileFile, outputOrigin);
        if (used(c)) return withFirstRefusal(c);
    }
    const bool rootsOutput = RootProfileOutput(screen) == static_cast<int>(index);
    const std::string rootOrigin = "the root window's _ICC_PROFILE";
    if (rootsOutput && !screen.rootProfileProblem.empty()) {
        used(Refused(ProfileSource::kRootWindow, rootOrigin, screen.rootProfileProblem));
    } else if (rootsOutput && IsOwnProfile(screen.rootProfile)) {
        used(Refused(ProfileSource::kRootWindow, rootOrigin, kOwnProfile));
    } else if (rootsOutput && !screen.rootProfile.empty()) {
        const OutputCharacterisation c =
            CharacteriseProfile(screen.rootProfile, ProfileSource::kRootWindow, std::string(), rootOrigin);
        if (used(c)) return withFirstRefusal(c);
    }
    return withFirstRefusal(DefaultCharacterisation());
}

bool ReadProfileBytes(const std::string& path, std::vector<uint8_t>* bytes, std::string* why) {
    // Opened without waiting, so that a FIFO in a profile's place is refused
    // below rather than holding the command (and a run's signals) up.
    const int fd = OpenPath(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        *why = "'" + path + "': " + std::strerror(errno);
        return false;
    }
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok) {
        *why = "'" + path + "': " + std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        *why = "'" + path + "' is not a regular file";
        ok = false;
    } else if (static_cast<uint64_t>(info.st_size) > ambrel::kMaxProfileBytes) {
        *why = "'" + path + "' is larger than a profile may be (16 MiB)";
        ok = false;
    }
    if (ok) {
        bytes->resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (ok && done < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                *why = "'" + path + "': " + (n < 0 ? std::strerror(errno) : "the file got shorter while read");
                ok = false;
            } else {
                done += static_cast<size_t>(n);
            }
        }
    }
    ::close(fd);
    return ok;
}

namespace {

// A profile the user names for an output is used or is an error: the
// defaults standing in for it would look like success.
bool ReadCharacterising(const std::string& path, std::vector<uint8_t>* bytes, OutputCharacterisation* c,
                        std::string* why) {
    if (!ReadProfileBytes(path, bytes, why)) return false;
    *c = CharacteriseProfile(*bytes, ProfileSource::kOption, path, "'" + path + "'");
    if (c->refusal.empty()) return true;
    *why = "'" + path + "' cannot characterise an output: " + c->refusal;
    bytes->clear();
    return false;
}

}  // namespace

bool ReadProfileFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* why) {
    OutputCharacterisation c;
    return ReadCharacterising(path, bytes, &c, why);
}

bool ReadProfileOption(ProfileOption* option, std::string* why) {
    option->characterised = ReadCharacterising(option->path, &option->bytes, &option->characterisation, why);
    return option->characterised;
}

}  // namespace ambrel_tool
