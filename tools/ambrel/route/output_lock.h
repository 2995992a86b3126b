// set and reset take an output through colord one command at a time: an
// exclusive lock on a file beside the route's state, holding the holder's
// process id, taken before the command reads the state and kept until it is
// done with the output. Without it two commands each take the other's
// reading profile for an earlier copy of their own and remove it.
#pragma once

#include <chrono>
#include <string>

namespace ambrel_tool {

class OutputLock {
public:
    OutputLock() = default;
    ~OutputLock() { Release(); }
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

    // Waits at most wait for the output's lock; false with one line naming
    // the output and, where the lock file says, the process that holds it.
    bool Take(const std::string& output, std::chrono::milliseconds wait, std::string* why);
    void Release();
    // Whether the last Take failed because another process held the lock
    // all the while (rather than for want of the file).
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
};

}  // namespace ambrel_tool
