// A bound on every wait for the X server: while armed, a helper thread
// shuts the connection's socket down once the deadline passes, which wakes
// XCB from its wait with a broken connection instead of leaving the caller
// blocked on a server that stopped answering.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ambrel_platform {

// How long the X server may take to answer anything we wait for.
inline constexpr std::chrono::milliseconds kXAnswerDeadline{3000};

class AnswerWatchdog {
public:
    AnswerWatchdog() = default;
    ~AnswerWatchdog() { Stop(); }
    AnswerWatchdog(const AnswerWatchdog&) = delete;
    AnswerWatchdog& operator=(const AnswerWatchdog&) = delete;

    // Watches the socket behind fd through a duplicate of its own, so that a
    // shutdown never reaches a descriptor number the process reused after
    // XCB closed its own. False when the thread or the duplicate cannot be had.
    bool Start(int fd);
    // Joins the thread and drops the duplicate; the watchdog can start again.
    void Stop();

    // The deadline runs from now; Disarm ends it. Without Start both do nothing.
    void Arm(std::chrono::milliseconds within = kXAnswerDeadline);
    void Disarm();
    // The deadline passed and the socket was shut down.
    bool fired() const;

private:
    void Watch();

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::thread thread_;
    int fd_ = -1;
    bool armed_ = false;
    bool quit_ = false;
    bool fired_ = false;
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace ambrel_platform
