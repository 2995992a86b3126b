// A real X server for one test suite: Xorg with the dummy video driver on the
// first free display number from :90, with its own configuration and log in a
// temporary folder. It goes away with the fixture, or with the test process
// if that dies first.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/temp_folder.h"

namespace ambrel_x11_test {

class XorgServer {
public:
    XorgServer() = default;
    ~XorgServer() { Stop(); }
    XorgServer(const XorgServer&) = delete;
    XorgServer& operator=(const XorgServer&) = delete;

    // Whether the Xorg binary and the dummy driver are installed.
    static bool Installed();

    // Starts the server and waits until it takes connections; false with
    // the reason (and the end of its log) in why.
    bool Start(std::string* why);
    // Before Start: the server lets in only clients that present a cookie
    // of this authority file (Xorg's -auth), as a desktop's server does.
    // XAUTHORITY must name a file that lets the fixture in while it starts.
    void RequireCookies(const std::string& authorityFile) { authority_ = authorityFile; }
    void Stop();

    // SIGSTOP and SIGCONT: a server that stops answering mid-way, and
    // answers again as if nothing happened.
    void Pause();
    void Resume();

    bool running() const { return pid_ > 0; }
    // ":90" and the like.
    const std::string& name() const { return name_; }
    int number() const { return number_; }

private:
    bool StartOn(int number, std::string* why, bool* taken);

    ambrel_test::TempFolder folder_;
    std::string authority_;
    pid_t pid_ = -1;
    int number_ = -1;
    std::string name_;
};

// A display number from :90 on with no server and no lock file, for a
// display where nothing listens.
int UnusedDisplayNumber(int after);

}  // namespace ambrel_x11_test
