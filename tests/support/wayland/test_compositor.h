// A small Wayland compositor on a thread of the test process, on
// libwayland-server: wl_output (at the version a test chooses), xdg-output
// names, and zwlr_gamma_control_manager_v1 with one control an output at a
// time, as wlroots keeps them. Every table a client sets is read from the
// descriptor twice, the way wlroots 0.15 reads it (read() from the file's
// offset) and the way later ones do (pread() at 0), so a client that leaves
// the offset past its table is caught; a short read() ends that client's
// connection with invalid_gamma, as 0.15 does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ambrel_test {

struct TestOutputSpec {
    std::string name;         // wl_output's (version 4) and, unless xdgName is set, xdg-output's
    std::string xdgName;
    std::string description;
    std::string make = "Ambrel Test";
    std::string model = "Panel";
    uint32_t gammaSize = 256;
    bool refuseGamma = false;  // every control asked for is answered with failed
    bool rejectTables = false; // every table set ends the client's connection with invalid_gamma
};

struct TestCompositorSpec {
    uint32_t outputVersion = 4;
    uint32_t xdgOutputVersion = 0;  // zxdg_output_manager_v1's; 0 offers none
    bool gammaControl = true;       // offers zwlr_gamma_control_manager_v1
    std::vector<TestOutputSpec> outputs;
};

// One set_gamma as the compositor received it.
struct ReceivedGammaTable {
    std::string output;
    std::vector<uint16_t> readFromOffset;  // read() of the table's size from the file's offset
    std::vector<uint16_t> readAtZero;      // pread() of the table's size at 0
};

class TestCompositor {
public:
    // Serves on a socket in a folder of its own until Stop or destruction.
    explicit TestCompositor(const TestCompositorSpec& spec);
    ~TestCompositor();
    TestCompositor(const TestCompositor&) = delete;
    TestCompositor& operator=(const TestCompositor&) = delete;

    // An absolute path, for WAYLAND_DISPLAY.
    const std::string& socketPath() const;
    // The folder holding it and its name in there (XDG_RUNTIME_DIR's form).
    const std::string& runtimeDir() const;
    const std::string& socketName() const;

    // Each of these runs on the compositor's thread and has been sent to
    // every client when it returns.
    void AddOutput(const TestOutputSpec& output);
    void RemoveOutput(const std::string& name);
    // Withdraws the control held on the output (failed to its holder).
    void SendGammaFailed(const std::string& name);
    std::vector<ReceivedGammaTable> ReceivedTables() const;
    // Whether some client holds the output's control, and how often a held
    // control was given back (the compositor restoring the output).
    bool ControlHeld(const std::string& name) const;
    int Restores(const std::string& name) const;

    // Ends every client's connection and stops serving, as a compositor that
    // dies does.
    void Stop();

    struct Server;

private:
    std::unique_ptr<Server> server_;
};

}  // namespace ambrel_test
