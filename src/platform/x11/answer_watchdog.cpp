#include "platform/x11/answer_watchdog.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <exception>

namespace ambrel_platform {

bool AnswerWatchdog::Start(int fd) {
    Stop();
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (own < 0) return false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        fd_ = own;
        armed_ = quit_ = fired_ = false;
    }
    try {
        thread_ = std::thread(&AnswerWatchdog::Watch, this);
    } catch (const std::exception&) {  // no memory or no thread to be had
        ::close(own);
        fd_ = -1;
        return false;
    }
    return true;
}

void AnswerWatchdog::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
    ::close(fd_);
    fd_ = -1;
}

void AnswerWatchdog::Arm(std::chrono::milliseconds within) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (fd_ < 0) return;
        armed_ = true;
        deadline_ = std::chrono::steady_clock::now() + within;
    }
    wake_.notify_one();
}

void AnswerWatchdog::Disarm() {
    std::lock_guard<std::mutex> guard(lock_);
    armed_ = false;
}

bool AnswerWatchdog::fired() const {
    std::lock_guard<std::mutex> guard(lock_);
    return fired_;
}

void AnswerWatchdog::Watch() {
    std::unique_lock<std::mutex> guard(lock_);
    while (!quit_) {
        if (!armed_) {
            wake_.wait(guard);
            continue;
        }
        if (std::chrono::steady_clock::now() < deadline_) {
            wake_.wait_until(guard, deadline_);
            continue;
        }
        // Both directions: a read waiting for a reply and a write into a full
        // socket buffer end at once.
        ::shutdown(fd_, SHUT_RDWR);
        fired_ = true;
        armed_ = false;
    }
}

}  // namespace ambrel_platform
