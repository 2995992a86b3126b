// One run a user session: a named mutex in the session's namespace
// (Local\...), held for the process's life.
#pragma once

#include <string>

namespace ambrel_platform {

struct InstanceHold {
    void* mutex = nullptr;
};

enum class InstanceClaim { kOurs, kTaken, kFailed };

// kTaken when another process of the session holds name.
InstanceClaim ClaimSessionInstance(const std::string& name, InstanceHold* hold, std::string* why);
void ReleaseSessionInstance(InstanceHold* hold);

}  // namespace ambrel_platform
