// A display that takes connections and never answers: a listening socket
// where an X server's would be (the abstract or the file socket of
// /tmp/.X11-unix, or TCP on the loopback), whose queue the kernel fills
// while nothing ever reads from it.
#pragma once

#include <string>

namespace ambrel_x11_test {

// kFullQueue: an abstract socket whose queue of connections not yet
// accepted is already full, so a connect is refused with EAGAIN for as long
// as the server does not accept.
enum class SilentKind { kAbstractSocket, kSocketFile, kTcpLoopback, kFullQueue };

class SilentDisplay {
public:
    SilentDisplay() = default;
    ~SilentDisplay();
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    // Listens on a display number nothing else uses; false with the reason.
    bool Listen(SilentKind kind, std::string* why);
    // The number alone (":105"), or with the loopback host for TCP.
    const std::string& name() const { return name_; }
    int number() const { return number_; }

private:
    int fd_ = -1;
    int filler_ = -1;  // the connection that fills the queue
    int number_ = -1;
    std::string name_;
    std::string socketFile_;
    std::string lockFile_;
};

}  // namespace ambrel_x11_test
