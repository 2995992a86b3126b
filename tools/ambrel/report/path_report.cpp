#include "report/path_report.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>

#include "ambrel/ambrel.h"
#include "cli/console_capture.h"
#include "profile/profile_name_discovery.h"
#include "profile/text_buffers.h"
#include "screen/profile_findings.h"

namespace ambrel_tool {
namespace {

const char kDefaultsApply[] = "; the built-in defaults apply, as without PATH";

// The library takes '\' as a folder separator, as on Windows.
std::string NativePath(const std::string& path) {
    std::string native = path;
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    return native;
}

bool Stat(const std::string& path, struct stat& info) {
    return !path.empty() && stat(NativePath(path).c_str(), &info) == 0;
}

std::string LastName(const std::string& path) {
    const std::string native = NativePath(path);
    const size_t end = native.find_last_not_of('/');
    if (end == std::string::npos) return std::string();
    const size_t slash = native.find_last_of('/', end);
    return native.substr(slash == std::string::npos ? 0 : slash + 1,
                         end - (slash == std::string::npos ? 0 : slash + 1) + 1);
}

std::string Quote(const std::string& text) { return "'" + text + "'"; }

std::string CandidateList(const FolderSearch& folder) {
    std::string list;
    for (size_t i = 0; i < folder.candidates.size(); ++i) {
        if (i > 0) list += " and ";
        list += Quote(folder.candidates[i].path);
    }
    return list;
}

std::string RefusedProfile(const std::string& file) {
    return RefusalDetail(ExamineProfile(file));
}

}  // namespace

FolderSearch ExamineFolder(const std::string& path) {
    FolderSearch folder;
    struct stat info;
    if (!Stat(path, info) || !S_ISDIR(info.st_mode)) return folder;
    folder.isFolder = true;
    // As the platform layer derives the attribute word: the library searches
    // only a folder that is neither read-only nor hidden.
    const std::string name = LastName(path);
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        folder.notSearched = "read-only";
    } else if (!name.empty() && name[0] == '.' && name != "." && name != "..") {
        folder.notSearched = "hidden";
    }

    // The tool's own run of the discovery prints the library's WMI line again.
    ConsoleCapture quiet;
    char baseName[ambrel::kTextBufferSize] = "";
    try {
        if (ambrel::ComposeProfileBaseName(baseName) == 0) {
            folder.baseName = baseName;
        } else {
            folder.baseNameProblem = "no BIOS version or no connected panel was found";
        }
    } catch (const std::exception& e) {
        folder.baseNameProblem = e.what();
    }
    quiet.Finish();
    if (folder.baseName.empty()) return folder;
    // The names the library's probe tries, in its order.
    for (int index = 0; index < ambrel::kProfileCandidateCount; ++index) {
        char composed[ambrel::kTextBufferSize];
        ProfileCandidate candidate;
        const bool fits = ambrel::ComposeProfileCandidate(path.c_str(), baseName, index, composed);
        struct stat file;
        candidate.libraryPath = fits ? std::string(composed) : std::string();
        // What the library opens, written as this system writes paths.
        candidate.path = fits ? NativePath(composed)
                              : "(a name longer than the library's 255 characters)";
        candidate.exists = fits && Stat(candidate.path, file) && !S_ISDIR(file.st_mode);
        folder.candidates.push_back(candidate);
    }
    return folder;
}

Failure PathFailure(const std::string& path, int32_t source, int32_t errorType,
                    const FolderSearch& folder) {
    if (path.empty() || source != AMBREL_SOURCE_DEFAULTS) return {};
    struct stat info;
    if (!Stat(path, info)) return {"path", Quote(path) + " names no file or folder"};
    if (path.size() >= ambrel::kTextBufferSize) {
        return {"path", Quote(path) + " is longer than the 255 characters the library takes" +
                            kDefaultsApply};
    }
    if (folder.isFolder) {
        if (errorType != AMBREL_OK) {
            for (const ProfileCandidate& c : folder.candidates) {
                if (!c.exists) continue;
                return {"profile", "the profile " + Quote(c.path) + " found for this panel is refused: " +
                                       RefusedProfile(c.path) + kDefaultsApply};
            }
        }
        if (folder.baseName.empty()) {
            return {"folder", "no profile for this panel in " + Quote(path) +
                                  ": the library could not compose this machine's profile name (" +
                                  folder.baseNameProblem + ")" + kDefaultsApply};
        }
        if (!folder.notSearched.empty()) {
            return {"folder", "the library does not search " + Quote(path) + ": a " +
                                  folder.notSearched + " folder counts as a file path (base name " +
                                  folder.baseName + ", candidates " + CandidateList(folder) + ")" +
                                  kDefaultsApply};
        }
        return {"folder", "no profile for this panel in " + Quote(path) + ": looked for " +
                              CandidateList(folder) + " (base name " + folder.baseName + ")" +
                              kDefaultsApply};
    }
    if (errorType != AMBREL_OK) {
        return {"profile", "the profile " + Quote(path) + " is refused: " + RefusedProfile(path) +
                               kDefaultsApply};
    }
    return {"path", Quote(path) + " was not taken as a profile" + kDefaultsApply};
}

void PrintFolderSearch(const FolderSearch& folder) {
    if (!folder.isFolder) return;
    if (folder.baseName.empty()) {
        std::printf("profile base name: not composed (%s)\n", folder.baseNameProblem.c_str());
        return;
    }
    std::printf("profile base name: %s%s\n", folder.baseName.c_str(),
                folder.notSearched.empty()
                    ? ""
                    : (" (the folder is " + folder.notSearched + ": not searched)").c_str());
    for (const ProfileCandidate& c : folder.candidates) {
        std::printf("  %s  %s\n", c.exists ? "found  " : "missing", c.path.c_str());
    }
}

void WriteFolderJson(JsonWriter& json, const FolderSearch& folder) {
    if (!folder.isFolder) {
        json.Null("folder");
        return;
    }
    json.BeginObject("folder");
    if (folder.baseName.empty()) {
        json.Null("baseName");
        json.String("baseNameProblem", folder.baseNameProblem);
    } else {
        json.String("baseName", folder.baseName);
        json.Null("baseNameProblem");
    }
    json.Bool("searched", folder.notSearched.empty());
    json.BeginArray("candidates");
    for (const ProfileCandidate& c : folder.candidates) {
        json.BeginObject();
        json.String("path", c.path);
        json.String("libraryPath", c.libraryPath);
        json.Bool("exists", c.exists);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

}  // namespace ambrel_tool
