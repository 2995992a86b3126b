#include "support/wayland/test_compositor.h"

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "support/temp_folder.h"
#include "wlr-gamma-control-unstable-v1-server-protocol.h"
#include "xdg-output-unstable-v1-server-protocol.h"

namespace ambrel_test {
namespace {

struct FakeOutput {
    TestOutputSpec spec;
    wl_global* global = nullptr;
    bool removed = false;
    wl_resource* holder = nullptr;  // the control that has the output
    int restores = 0;
    std::vector<ReceivedGammaTable>* received = nullptr;
};

struct FakeControl {
    FakeOutput* output = nullptr;
    bool inert = false;  // refused or withdrawn: set_gamma does nothing
};

// ---------------------------------------------------------------- wl_output

void OutputRelease(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }
const struct wl_output_interface kOutputImpl = {OutputRelease};

void BindOutput(wl_client* client, void* data, uint32_t version, uint32_t id) {
    auto* output = static_cast<FakeOutput*>(data);
    wl_resource* resource = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
    if (resource == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &kOutputImpl, output, nullptr);
    wl_output_send_geometry(resource, 0, 0, 600, 340, WL_OUTPUT_SUBPIXEL_UNKNOWN,
                            output->spec.make.c_str(), output->spec.model.c_str(),
                            WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT, 1920, 1080, 60000);
    if (version >= WL_OUTPUT_SCALE_SINCE_VERSION) wl_output_send_scale(resource, 1);
    if (version >= WL_OUTPUT_NAME_SINCE_VERSION) {
        wl_output_send_name(resource, output->spec.name.c_str());
        wl_output_send_description(resource, output->spec.description.c_str());
    }
    if (version >= WL_OUTPUT_DONE_SINCE_VERSION) wl_output_send_done(resource);
}

// ---------------------------------------------------------------- xdg-output

void XdgOutputDestroy(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }
const struct zxdg_output_v1_interface kXdgOutputImpl = {XdgOutputDestroy};

void XdgManagerDestroy(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

void GetXdgOutput(wl_client* client, wl_resource* manager, uint32_t id, wl_resource* outputResource) {
    auto* output = static_cast<FakeOutput*>(wl_resource_get_user_data(outputResource));
    const int version = wl_resource_get_version(manager);
    wl_resource* resource = wl_resource_create(client, &zxdg_output_v1_interface, version, id);
    if (resource == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &kXdgOutputImpl, output, nullptr);
    zxdg_output_v1_send_logical_position(resource, 0, 0);
    zxdg_output_v1_send_logical_size(resource, 1920, 1080);
    if (version >= ZXDG_OUTPUT_V1_NAME_SINCE_VERSION) {
        const std::string& name = output->spec.xdgName.empty() ? output->spec.name : output->spec.xdgName;
        zxdg_output_v1_send_name(resource, name.c_str());
        zxdg_output_v1_send_description(resource, output->spec.description.c_str());
    }
    if (version < 3) {
        zxdg_output_v1_send_done(resource);
    } else if (wl_resource_get_version(outputResource) >= WL_OUTPUT_DONE_SINCE_VERSION) {
        wl_output_send_done(outputResource);
    }
}

const struct zxdg_output_manager_v1_interface kXdgManagerImpl = {XdgManagerDestroy, GetXdgOutput};

void BindXdgManager(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource =
        wl_resource_create(client, &zxdg_output_manager_v1_interface, static_cast<int>(version), id);
    if (resource == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &kXdgManagerImpl, nullptr, nullptr);
}

// ---------------------------------------------------------------- gamma control

std::vector<uint16_t> Entries(const std::vector<char>& bytes, ssize_t got) {
    std::vector<uint16_t> entries(got > 0 ? static_cast<size_t>(got) / 2 : 0);
    if (!entries.empty()) std::memcpy(entries.data(), bytes.data(), entries.size() * 2);
    return entries;
}

void SetGamma(wl_client*, wl_resource* resource, int32_t fd) {
    auto* control = static_cast<FakeControl*>(wl_resource_get_user_data(resource));
    if (control->inert) {
        ::close(fd);
        return;
    }
    FakeOutput* output = control->output;
    const size_t tableBytes = size_t{output->spec.gammaSize} * 3 * sizeof(uint16_t);
    std::vector<char> bytes(tableBytes);
    ReceivedGammaTable table;
    table.output = output->spec.name;
    const ssize_t fromOffset = ::read(fd, bytes.data(), tableBytes);
    table.readFromOffset = Entries(bytes, fromOffset);
    const ssize_t atZero = ::pread(fd, bytes.data(), tableBytes, 0);
    table.readAtZero = Entries(bytes, atZero);
    ::close(fd);
    output->received->push_back(table);
    if (output->spec.rejectTables || fromOffset < 0 || static_cast<size_t>(fromOffset) != tableBytes) {
        wl_resource_post_error(resource, ZWLR_GAMMA_CONTROL_V1_ERROR_INVALID_GAMMA,
                               "The gamma ramps don't have the correct size");
    }
}

void ControlDestroy(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }
const struct zwlr_gamma_control_v1_interface kControlImpl = {SetGamma, ControlDestroy};

void ControlGone(wl_resource* resource) {
    auto* control = static_cast<FakeControl*>(wl_resource_get_user_data(resource));
    if (!control->inert && control->output->holder == resource) {
        control->output->holder = nullptr;
        ++control->output->restores;
    }
    delete control;
}

void GetGammaControl(wl_client* client, wl_resource* manager, uint32_t id, wl_resource* outputResource) {
    auto* output = static_cast<FakeOutput*>(wl_resource_get_user_data(outputResource));
    wl_resource* resource =
        wl_resource_create(client, &zwlr_gamma_control_v1_interface, wl_resource_get_version(manager), id);
    if (resource == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    auto* control = new FakeControl{output, false};
    wl_resource_set_implementation(resource, &kControlImpl, control, ControlGone);
    if (output->removed || output->spec.refuseGamma || output->holder != nullptr) {
        control->inert = true;
        zwlr_gamma_control_v1_send_failed(resource);
        return;
    }
    output->holder = resource;
    zwlr_gamma_control_v1_send_gamma_size(resource, output->spec.gammaSize);
}

void GammaManagerDestroy(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }
const struct zwlr_gamma_control_manager_v1_interface kGammaManagerImpl = {GetGammaControl,
                                                                         GammaManagerDestroy};

void BindGammaManager(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource =
        wl_resource_create(client, &zwlr_gamma_control_manager_v1_interface, static_cast<int>(version), id);
    if (resource == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &kGammaManagerImpl, nullptr, nullptr);
}

}  // namespace

// ---------------------------------------------------------------- the server and its thread

struct TestCompositor::Server {
    TempFolder folder;
    std::string runtimeDir;
    std::string socketName = "wayland-test";
    std::string socketPath;
    TestCompositorSpec spec;
    wl_display* display = nullptr;
    int wake = -1;
    wl_event_source* wakeSource = nullptr;
    bool running = true;  // the thread's own
    std::thread thread;
    bool stopped = false;
    std::vector<std::unique_ptr<FakeOutput>> outputs;
    std::vector<ReceivedGammaTable> received;

    std::mutex mutex;
    std::deque<std::function<void()>> commands;

    FakeOutput* Find(const std::string& name) const {
        for (const auto& o : outputs) {
            if (!o->removed && o->spec.name == name) return o.get();
        }
        return nullptr;
    }

    void Add(const TestOutputSpec& spec) {
        auto output = std::make_unique<FakeOutput>();
        output->spec = spec;
        output->received = &received;
        output->global = wl_global_create(display, &wl_output_interface,
                                          static_cast<int>(this->spec.outputVersion), output.get(), BindOutput);
        outputs.push_back(std::move(output));
    }

    static int OnWake(int fd, uint32_t, void* data) {
        auto* server = static_cast<Server*>(data);
        uint64_t count = 0;
        if (::read(fd, &count, sizeof count) < 0) return 0;
        for (;;) {
            std::function<void()> command;
            {
                std::lock_guard<std::mutex> lock(server->mutex);
                if (server->commands.empty()) break;
                command = std::move(server->commands.front());
                server->commands.pop_front();
            }
            command();
            wl_display_flush_clients(server->display);
        }
        return 0;
    }

    // Runs fn on the compositor's thread (on the caller's once it stopped).
    void Run(const std::function<void()>& fn) {
        if (stopped) {
            fn();
            return;
        }
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        {
            std::lock_guard<std::mutex> lock(mutex);
            commands.push_back([fn, done] {
                fn();
                done->set_value();
            });
        }
        const uint64_t one = 1;
        if (::write(wake, &one, sizeof one) != sizeof one) throw std::runtime_error("cannot wake the compositor");
        finished.wait();
    }
};

TestCompositor::TestCompositor(const TestCompositorSpec& spec) : server_(std::make_unique<Server>()) {
    Server& s = *server_;
    s.spec = spec;
    s.runtimeDir = s.folder.path();
    s.socketPath = s.runtimeDir + "/" + s.socketName;
    s.display = wl_display_create();
    if (s.display == nullptr) throw std::runtime_error("wl_display_create failed");

    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (s.socketPath.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
    std::memcpy(address.sun_path, s.socketPath.c_str(), s.socketPath.size() + 1);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 || wl_display_add_socket_fd(s.display, listener) != 0) {
        throw std::runtime_error("cannot listen at " + s.socketPath);
    }
    s.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    wl_event_loop* loop = wl_display_get_event_loop(s.display);
    if (s.wake >= 0) s.wakeSource = wl_event_loop_add_fd(loop, s.wake, WL_EVENT_READABLE, Server::OnWake, &s);
    if (s.wakeSource == nullptr) {
        throw std::runtime_error("cannot make the compositor's wake-up");
    }
    if (spec.gammaControl) {
        wl_global_create(s.display, &zwlr_gamma_control_manager_v1_interface, 1, nullptr, BindGammaManager);
    }
    if (spec.xdgOutputVersion > 0) {
        wl_global_create(s.display, &zxdg_output_manager_v1_interface,
                         static_cast<int>(spec.xdgOutputVersion), nullptr, BindXdgManager);
    }
    for (const TestOutputSpec& output : spec.outputs) s.Add(output);

    s.thread = std::thread([&s] {
        while (s.running) {
            wl_display_flush_clients(s.display);
            wl_event_loop_dispatch(wl_display_get_event_loop(s.display), -1);
        }
    });
}

TestCompositor::~TestCompositor() {
    Stop();
    if (server_->wake >= 0) ::close(server_->wake);
}

const std::string& TestCompositor::socketPath() const { return server_->socketPath; }
const std::string& TestCompositor::runtimeDir() const { return server_->runtimeDir; }
const std::string& TestCompositor::socketName() const { return server_->socketName; }

void TestCompositor::AddOutput(const TestOutputSpec& output) {
    server_->Run([this, output] {
        if (server_->display != nullptr) server_->Add(output);
    });
}

void TestCompositor::RemoveOutput(const std::string& name) {
    server_->Run([this, name] {
        FakeOutput* output = server_->Find(name);
        if (output == nullptr || server_->display == nullptr) return;
        // As wlroots does: the global is withdrawn, and a client that binds
        // it before it heard so is not ended for it; the display destroys it.
        wl_global_remove(output->global);
        output->removed = true;
    });
}

void TestCompositor::SendGammaFailed(const std::string& name) {
    server_->Run([this, name] {
        FakeOutput* output = server_->Find(name);
        if (output == nullptr || output->holder == nullptr) return;
        auto* control = static_cast<FakeControl*>(wl_resource_get_user_data(output->holder));
        control->inert = true;
        zwlr_gamma_control_v1_send_failed(output->holder);
        output->holder = nullptr;
    });
}

std::vector<ReceivedGammaTable> TestCompositor::ReceivedTables() const {
    std::vector<ReceivedGammaTable> tables;
    server_->Run([this, &tables] { tables = server_->received; });
    return tables;
}

bool TestCompositor::ControlHeld(const std::string& name) const {
    bool held = false;
    server_->Run([this, &name, &held] {
        const FakeOutput* output = server_->Find(name);
        held = output != nullptr && output->holder != nullptr;
    });
    return held;
}

int TestCompositor::Restores(const std::string& name) const {
    int restores = 0;
    server_->Run([this, &name, &restores] {
        for (const auto& o : server_->outputs) {
            if (o->spec.name == name) restores += o->restores;
        }
    });
    return restores;
}

void TestCompositor::Stop() {
    Server& s = *server_;
    if (s.stopped) return;
    s.Run([&s] {
        s.running = false;
        wl_display_destroy_clients(s.display);
    });
    s.thread.join();
    s.stopped = true;
    wl_event_source_remove(s.wakeSource);
    wl_display_destroy(s.display);
    s.display = nullptr;
}

}  // namespace ambrel_test
