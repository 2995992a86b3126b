// A context opened through Ambrel_Open for the length of one subcommand, with
// what became of the PATH it was given.
#pragma once

#include <cstdint>
#include <string>

#include "ambrel/ambrel.h"
#include "report/path_report.h"
#include "screen/profile_findings.h"

namespace ambrel_tool {

// What a command does with a display profile the library refuses only
// because it is not the maker's, which set and run take for an output.
enum class OtherMakers {
    kRefuse,    // the library's verdict: the defaults, a failure
    kDescribe,  // the record characterised as ambrel's outputs take it
};

// Such a profile, described as the outputs take it.
struct OutputsProfile {
    std::string file;
    std::string libraryRefusal;  // why the library refuses it
    bool whiteFromChad = false;
    bool hasVcgt = false;
};

class ContextSession {
public:
    // An empty path gives the built-in defaults.
    explicit ContextSession(const std::string& path, OtherMakers others = OtherMakers::kRefuse);
    ~ContextSession();
    ContextSession(const ContextSession&) = delete;
    ContextSession& operator=(const ContextSession&) = delete;

    const std::string& path() const { return path_; }
    DisplayColorContext* context() const { return context_; }
    int32_t source() const { return source_; }
    // Ambrel_GetErrorType right after the open: this process's only load.
    int32_t errorType() const { return errorType_; }
    bool LoadFailed() const { return source_ == AMBREL_SOURCE_DEFAULTS && errorType_ != AMBREL_OK; }
    const FolderSearch& folder() const { return folder_; }
    // A PATH was given and the built-in defaults came instead (or no context).
    const Failure& failure() const { return failure_; }
    // With OtherMakers::kDescribe and another maker's display profile: the
    // record holds its primaries, white and 'vcgt', the gains prepared on
    // them (the library's source and error type stay what it gave).
    bool describesOtherMaker() const { return !outputs_.file.empty(); }
    const OutputsProfile& outputsProfile() const { return outputs_; }

private:
    std::string path_;
    DisplayColorContext* context_ = nullptr;
    int32_t source_ = AMBREL_SOURCE_NONE;
    int32_t errorType_ = AMBREL_OK;
    FolderSearch folder_;
    Failure failure_;
    OutputsProfile outputs_;
};

// The one line that says the library would not take the profile, and what is
// shown instead.
std::string OtherMakerNote(const OutputsProfile& profile);

}  // namespace ambrel_tool
