#include "report/context_session.h"

namespace ambrel_tool {

ContextSession::ContextSession(const std::string& path) : path_(path) {
    context_ = Ambrel_Open(path.c_str(), &source_);
    errorType_ = Ambrel_GetErrorType();
    if (context_ == nullptr) {
        failure_ = {"context", "no context could be opened"};
        return;
    }
    folder_ = ExamineFolder(path);
    failure_ = PathFailure(path, source_, errorType_, folder_);
}

ContextSession::~ContextSession() { Ambrel_Close(context_); }

}  // namespace ambrel_tool
