// What became of the PATH a subcommand was given: the folder search the
// library made (the composed base name and the candidate files), and, when the
// built-in defaults came instead, a failure that says why in one sentence.
#pragma once

#include <string>
#include <vector>

#include "cli/error_json.h"
#include "cli/json_writer.h"

namespace ambrel_tool {

struct ProfileCandidate {
    std::string path;         // the file, '/' between folders as on this system
    std::string libraryPath;  // as the library forms it, '\' before the file name
    bool exists = false;
};

struct FolderSearch {
    bool isFolder = false;
    std::string baseName;         // empty when it could not be composed
    std::string baseNameProblem;  // why not
    std::vector<ProfileCandidate> candidates;
    std::string notSearched;      // "read-only" or "hidden" when the library takes it for a file path
};

// The folder search as the library makes it, for a PATH that names a folder.
FolderSearch ExamineFolder(const std::string& path);

// Why the characterisation did not come from path (source 2), or no failure.
Failure PathFailure(const std::string& path, int32_t source, int32_t errorType,
                    const FolderSearch& folder);

void PrintFolderSearch(const FolderSearch& folder);
// "folder": null, or the base name and the candidates.
void WriteFolderJson(JsonWriter& json, const FolderSearch& folder);

}  // namespace ambrel_tool
