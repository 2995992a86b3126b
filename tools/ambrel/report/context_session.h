// A context opened through Ambrel_Open for the length of one subcommand, with
// what became of the PATH it was given.
#pragma once

#include <cstdint>
#include <string>

#include "ambrel/ambrel.h"
#include "report/path_report.h"

namespace ambrel_tool {

class ContextSession {
public:
    // An empty path gives the built-in defaults.
    explicit ContextSession(const std::string& path);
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

private:
    std::string path_;
    DisplayColorContext* context_ = nullptr;
    int32_t source_ = AMBREL_SOURCE_NONE;
    int32_t errorType_ = AMBREL_OK;
    FolderSearch folder_;
    Failure failure_;
};

}  // namespace ambrel_tool
