// A context opened through Ambrel_Open for the length of one subcommand.
#pragma once

#include <cstdint>
#include <string>

#include "ambrel/ambrel.h"

namespace ambrel_tool {

class ContextSession {
public:
    // An empty path gives the built-in defaults.
    explicit ContextSession(const std::string& path);
    ~ContextSession();
    ContextSession(const ContextSession&) = delete;
    ContextSession& operator=(const ContextSession&) = delete;

    DisplayColorContext* context() const { return context_; }
    int32_t source() const { return source_; }
    // Ambrel_GetErrorType right after the open: this process's only load.
    int32_t errorType() const { return errorType_; }
    bool LoadFailed() const { return source_ == AMBREL_SOURCE_DEFAULTS && errorType_ != AMBREL_OK; }

private:
    DisplayColorContext* context_ = nullptr;
    int32_t source_ = AMBREL_SOURCE_NONE;
    int32_t errorType_ = AMBREL_OK;
};

}  // namespace ambrel_tool
