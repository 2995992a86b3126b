#include "screen/colord_state.h"

#include <unistd.h>

#include <sstream>
#include <vector>

#include "cli/user_files.h"

namespace ambrel_tool {
namespace {

constexpr char kHeading[] = "# ambrel: what `ambrel set` changed in colord; `ambrel reset` undoes it";
// The last line: a file without it was cut short (a full disk, a crash of
// the file system), and a value before the cut may be cut too.
constexpr char kEnd[] = "# end";
constexpr size_t kStateLimit = 64 * 1024;
// The largest profile an X property may hand us is bounded by the X server;
// a copy larger than this is refused rather than kept.
constexpr size_t kSourceLimit = 64 * 1024 * 1024;

std::string StateFolder() {
    const std::string state = UserStateFolder();
    return state.empty() ? state : state + "/ambrel";
}

std::string SourceCopyPath(const std::string& output) {
    return StateFolder() + "/source-" + FileNamePart(output) + ".icc";
}

bool LineSafe(const std::string& value) {
    for (unsigned char c : value) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

struct Field {
    const char* key;
    std::string ColordRouteState::*member;
};

const Field kFields[] = {
    {"output", &ColordRouteState::output},
    {"device", &ColordRouteState::deviceId},
    {"previous-default", &ColordRouteState::previousDefaultId},
    {"previous-default-file", &ColordRouteState::previousDefaultFile},
    {"profile", &ColordRouteState::profile},
    {"source", &ColordRouteState::source},
    {"source-file", &ColordRouteState::sourceFile},
};

}  // namespace

std::string ColordStatePath(const std::string& output) {
    const std::string folder = StateFolder();
    return folder.empty() ? folder : folder + "/colord-" + FileNamePart(output);
}

std::string ColordLockPath(const std::string& output) {
    const std::string path = ColordStatePath(output);
    return path.empty() ? path : path + ".lock";
}

bool LoadColordState(const std::string& output, ColordRouteState* state, std::string* why) {
    const std::string path = ColordStatePath(output);
    std::string text;
    if (path.empty() || !ReadSmallFile(path, kStateLimit, &text, why)) return false;
    const std::string end = std::string("\n") + kEnd + "\n";
    const bool ended = text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    ColordRouteState read;
    size_t keys = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        for (const Field& field : kFields) {
            if (key == field.key) {
                read.*field.member = line.substr(equals + 1);
                ++keys;
            }
        }
    }
    // Earlier versions wrote no end line; their file is whole when it holds
    // every key and its last line is complete.
    const bool earlierWhole = keys == sizeof kFields / sizeof kFields[0] && !text.empty() && text.back() == '\n';
    if (!ended && !earlierWhole) {
        *why = path + " is damaged (cut short)";
        return false;
    }
    if (read.output != output || read.deviceId.empty()) {
        *why = path + " is damaged (no output " + output + " or no device in it)";
        return false;
    }
    *state = read;
    return true;
}

bool SaveColordState(const ColordRouteState& state, std::string* why) {
    const std::string folder = StateFolder();
    if (folder.empty()) {
        *why = "no folder for the tool's state (neither XDG_STATE_HOME nor HOME is set)";
        return false;
    }
    std::string text = std::string(kHeading) + "\n";
    for (const Field& field : kFields) {
        const std::string& value = state.*field.member;
        if (!LineSafe(value)) {
            *why = std::string("the state's ") + field.key + " holds a control character";
            return false;
        }
        text += std::string(field.key) + "=" + value + "\n";
    }
    text += std::string(kEnd) + "\n";
    if (!MakeFolders(folder, why)) return false;
    return WriteFileAtomically(ColordStatePath(state.output), folder,
                               std::vector<uint8_t>(text.begin(), text.end()), why);
}

bool SaveSourceCopy(const std::string& output, const std::string& bytes, std::string* path,
                    std::string* why) {
    const std::string folder = StateFolder();
    if (folder.empty()) {
        *why = "no folder for the tool's state (neither XDG_STATE_HOME nor HOME is set)";
        return false;
    }
    if (bytes.size() > kSourceLimit) {
        *why = "the output's profile is larger than " + std::to_string(kSourceLimit) + " bytes";
        return false;
    }
    if (!MakeFolders(folder, why)) return false;
    *path = SourceCopyPath(output);
    return WriteFileAtomically(*path, folder, std::vector<uint8_t>(bytes.begin(), bytes.end()), why);
}

void ForgetColordState(const std::string& output) {
    if (StateFolder().empty()) return;
    ::unlink(ColordStatePath(output).c_str());
    ::unlink(SourceCopyPath(output).c_str());
}

}  // namespace ambrel_tool
