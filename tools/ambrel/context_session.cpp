#include "context_session.h"

namespace ambrel_tool {

ContextSession::ContextSession(const std::string& path) {
    context_ = Ambrel_Open(path.c_str(), &source_);
    errorType_ = Ambrel_GetErrorType();
}

ContextSession::~ContextSession() { Ambrel_Close(context_); }

}  // namespace ambrel_tool
