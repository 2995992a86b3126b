#include "screen/reading_profile.h"

#include <unistd.h>

#include <ctime>

#include "cli/user_files.h"
#include "icc/icc_types.h"
#include "screen/icc_export.h"
#include "screen/profile_findings.h"

namespace ambrel_tool {
namespace {

constexpr size_t kCreatorOffset = 80;

std::string NewStamp() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::to_string(::getpid()) + "-" + std::to_string(now.tv_sec) + "." +
           std::to_string(now.tv_nsec);
}

}  // namespace

std::string ReadingProfileFolder() {
    const std::string data = UserDataFolder();
    return data.empty() ? data : data + "/icc";
}

std::string ReadingProfilePath(const std::string& output) {
    const std::string folder = ReadingProfileFolder();
    return folder.empty() ? folder : folder + "/ambrel-reading-" + FileNamePart(output) + ".icc";
}

bool WriteReadingProfile(const std::string& output, const DisplayColorContext& characterisation,
                         const ColorRamp& ramp, const std::string& description,
                         ReadingProfile* written, std::string* why) {
    const std::string folder = ReadingProfileFolder();
    if (folder.empty()) {
        *why = "no folder for the reading profile (neither XDG_DATA_HOME nor HOME is set)";
        return false;
    }
    if (!MakeFolders(folder, why)) return false;
    const std::string stamp = NewStamp();
    std::string failure;
    const std::vector<uint8_t> bytes = DisplayProfileBytes(
        characterisation, ramp, description, {{kReadingOutputKey, output}, {kReadingStampKey, stamp}},
        &failure);
    const std::string path = ReadingProfilePath(output);
    if (bytes.empty()) {
        *why = "cannot write the profile '" + path + "': " + failure;
        return false;
    }
    // Written beside the watched folder and moved in: the profile store sees
    // the finished file arrive, never a part of it.
    if (!WriteFileAtomically(path, UserDataFolder(), bytes, why)) return false;
    written->path = path;
    written->stamp = stamp;
    return true;
}

bool IsOwnProfile(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < kCreatorOffset + 4) return false;
    uint32_t creator = 0;
    for (size_t i = 0; i < 4; ++i) creator = (creator << 8) | bytes[kCreatorOffset + i];
    return creator == ambrel::icGetSigVal(kExportCreator);
}

}  // namespace ambrel_tool
