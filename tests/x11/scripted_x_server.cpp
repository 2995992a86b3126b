#include "x11/scripted_x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <xcb/randr.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace ambrel_x11_test {
namespace {

// The numbers SilentDisplay takes too; each side skips the other's lock files.
constexpr int kFirstNumber = 150;
constexpr int kLastNumber = 249;

constexpr uint32_t kRoot = 0x100;
constexpr uint32_t kColormap = 0x20;
constexpr uint32_t kVisual = 0x21;
constexpr uint8_t kRandrOpcode = 140;
constexpr uint8_t kRandrFirstEvent = 89;
constexpr uint8_t kRandrFirstError = 147;
constexpr uint32_t kFirstFreeAtom = 69;  // after the core protocol's predefined atoms
constexpr char kIccProfileName[] = "_ICC_PROFILE";

size_t Pad4(size_t n) { return (n + 3) & ~size_t(3); }

uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
    return at + 2 <= b.size() ? uint16_t(b[at] | (b[at + 1] << 8)) : 0;
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return at + 4 <= b.size() ? uint32_t(Get16(b, at)) | (uint32_t(Get16(b, at + 2)) << 16) : 0;
}

// Little-endian bytes of a reply, an event or the setup answer.
struct Bytes {
    std::vector<uint8_t> b;
    explicit Bytes(size_t size = 0) : b(size, 0) {}
    void Put8(size_t at, uint32_t v) { b[at] = uint8_t(v); }
    void Put16(size_t at, uint32_t v) {
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    }
    void Put32(size_t at, uint32_t v) {
        Put16(at, v & 0xFFFF);
        Put16(at + 2, v >> 16);
    }
    void Append16(uint32_t v) {
        b.resize(b.size() + 2);
        Put16(b.size() - 2, v);
    }
    void Append32(uint32_t v) {
        b.resize(b.size() + 4);
        Put32(b.size() - 4, v);
    }
    void Append(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
    void PadTo4() { b.resize(Pad4(b.size())); }
};

// A reply's first 32 bytes; Finish writes the length its extra bytes take.
Bytes Reply(uint16_t sequence, uint8_t data = 0) {
    Bytes r(32);
    r.Put8(0, 1);
    r.Put8(1, data);
    r.Put16(2, sequence);
    return r;
}
std::vector<uint8_t> Finish(Bytes& r) {
    r.PadTo4();
    r.Put32(4, uint32_t((r.b.size() - 32) / 4));
    return r.b;
}
std::vector<uint8_t> Error(uint16_t sequence, uint8_t code, uint32_t value, uint8_t major,
                           uint16_t minor) {
    Bytes e(32);
    e.Put8(1, code);
    e.Put16(2, sequence);
    e.Put32(4, value);
    e.Put16(8, minor);
    e.Put8(10, major);
    return e.b;
}

uint16_t Claim(size_t carried, bool lies, uint32_t by) {
    return uint16_t(std::min<size_t>(carried + (lies ? by : 0), 0xFFFF));
}

bool ReadAll(int fd, uint8_t* to, size_t n) {
    while (n > 0) {
        const ssize_t got = ::read(fd, to, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        to += got;
        n -= size_t(got);
    }
    return true;
}

socklen_t UnixAddress(const std::string& path, bool abstract, sockaddr_un* at) {
    *at = sockaddr_un();
    at->sun_family = AF_UNIX;
    const size_t skip = abstract ? 1 : 0;
    std::memcpy(at->sun_path + skip, path.data(), path.size());
    return socklen_t(offsetof(sockaddr_un, sun_path) + skip + path.size() + (abstract ? 0 : 1));
}

int ListenUnix(const std::string& path, bool abstract) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un at;
    const socklen_t length = UnixAddress(path, abstract, &at);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), length) == 0 && ::listen(fd, 16) == 0) return fd;
    ::close(fd);
    return -1;
}

Gamma Identity(int size) {
    Gamma g;
    for (auto& p : g.plane) {
        p.resize(size_t(std::max(size, 0)));
        for (int i = 0; i < size; ++i) p[size_t(i)] = uint16_t(size > 1 ? i * 65535 / (size - 1) : 0);
    }
    return g;
}

}  // namespace

struct ScriptedXServer::Client {
    int fd = -1;
    std::thread thread;
    std::mutex writing;
    std::atomic<bool> selected{false};
    std::atomic<uint16_t> sequence{0};

    bool Send(const std::vector<uint8_t>& bytes) {
        std::lock_guard<std::mutex> hold(writing);
        size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t sent = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) return false;
            at += size_t(sent);
        }
        return true;
    }
};

ScriptedXServer::ScriptedXServer() = default;
ScriptedXServer::~ScriptedXServer() { Stop(); }

bool ScriptedXServer::Start(const ScriptedScreen& screen, std::string* why) {
    Stop();
    screen_ = screen;
    gamma_.clear();
    writes_.clear();
    atoms_.clear();
    atoms_["PRIMARY"] = 1;
    atoms_["CARDINAL"] = XCB_ATOM_CARDINAL;
    atoms_[kIccProfileName] = kFirstFreeAtom;
    connections_ = 0;
    for (const ScriptedCrtc& c : screen_.crtcs) ResetGamma(c.id, c.gammaSize);

    for (int after = kFirstNumber; after < kLastNumber; ++after) {
        const int number = UnusedDisplayNumber(after);
        if (number < 0 || number > kLastNumber) break;
        after = number;
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        listeners_[0] = ListenUnix(path, true);
        if (listeners_[0] < 0) continue;
        ::unlink(path.c_str());  // a stale file of a server long gone
        listeners_[1] = ListenUnix(path, false);
        if (listeners_[1] < 0) {
            ::close(listeners_[0]);
            listeners_[0] = -1;
            continue;
        }
        number_ = number;
        name_ = ":" + std::to_string(number);
        socketFile_ = path;
        // Held as an X server holds it, so no suite's Xorg starts on it.
        lockFile_ = "/tmp/.X" + std::to_string(number) + "-lock";
        std::ofstream lock(lockFile_);
        char pid[16];
        std::snprintf(pid, sizeof pid, "%10d\n", int(::getpid()));
        lock << pid;
        break;
    }
    if (number_ < 0) {
        *why = "no display number to listen on";
        return false;
    }
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        *why = "no pipe to wake the server";
        Stop();
        return false;
    }
    acceptor_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void ScriptedXServer::Stop() {
    if (acceptor_.joinable()) {
        const char stop = 's';
        (void)!::write(wake_[1], &stop, 1);
        acceptor_.join();
    }
    {
        std::lock_guard<std::mutex> hold(mutex_);
        for (auto& c : clients_) ::shutdown(c->fd, SHUT_RDWR);
    }
    for (auto& c : clients_) {
        if (c->thread.joinable()) c->thread.join();
        ::close(c->fd);
    }
    clients_.clear();
    for (int& fd : listeners_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    for (int& fd : wake_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    if (!socketFile_.empty()) ::unlink(socketFile_.c_str());
    if (!lockFile_.empty()) ::unlink(lockFile_.c_str());
    socketFile_.clear();
    lockFile_.clear();
    number_ = -1;
    name_.clear();
}

void ScriptedXServer::AcceptLoop() {
    for (;;) {
        pollfd p[3] = {{listeners_[0], POLLIN, 0}, {listeners_[1], POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(p, 3, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[2].revents != 0) return;
        for (int i = 0; i < 2; ++i) {
            if ((p[i].revents & POLLIN) == 0) continue;
            const int fd = ::accept4(listeners_[i], nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard<std::mutex> hold(mutex_);
            clients_.push_back(std::make_unique<Client>());
            Client* client = clients_.back().get();
            client->fd = fd;
            client->thread = std::thread([this, client] { Serve(client); });
        }
    }
}

bool ScriptedXServer::Setup(Client* client) {
    std::vector<uint8_t> head(12);
    if (!ReadAll(client->fd, head.data(), head.size()) || head[0] != 'l') return false;
    const size_t nameLength = Get16(head, 6);
    const size_t dataLength = Get16(head, 8);
    std::vector<uint8_t> auth(Pad4(nameLength) + Pad4(dataLength));
    if (!ReadAll(client->fd, auth.data(), auth.size())) return false;
    const std::string authName(auth.begin(), auth.begin() + long(nameLength));
    const std::string authData(auth.begin() + long(Pad4(nameLength)),
                               auth.begin() + long(Pad4(nameLength) + dataLength));

    std::string refusal;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        refusal = screen_.refuseSetup;
        if (refusal.empty() && !screen_.requiredCookie.empty() &&
            (authName != "MIT-MAGIC-COOKIE-1" || authData != screen_.requiredCookie)) {
            refusal = "Invalid MIT-MAGIC-COOKIE-1 key";
        }
    }
    if (!refusal.empty()) {
        Bytes r(8);
        r.Put8(1, uint32_t(std::min<size_t>(refusal.size(), 255)));
        r.Put16(2, 11);
        r.Append(refusal.substr(0, 255));
        r.PadTo4();
        r.Put16(6, uint32_t((r.b.size() - 8) / 4));
        client->Send(r.b);
        return false;
    }

    // Of whole 4-byte units: a vendor_len one beyond it moves every screen.
    const std::string vendor = "Ambrel's scripted server";
    uint32_t vendorClaim = 0;
    Bytes r(8 + 32);
    r.Put8(0, 1);
    r.Put16(2, 11);
    r.Put32(8, 1);              // release
    r.Put32(12, 0x00400000);    // resource id base
    r.Put32(16, 0x001FFFFF);    // resource id mask
    {
        std::lock_guard<std::mutex> hold(mutex_);
        vendorClaim = Claim(vendor.size(), screen_.overclaim == Overclaim::kSetupVendor,
                            screen_.overclaimBy);
    }
    r.Put16(24, vendorClaim);
    r.Put16(26, 0xFFFF);        // maximum request length: no BIG-REQUESTS needed
    r.Put8(28, 1);              // screens
    r.Put8(29, 1);              // pixmap formats
    r.Put8(32, 32);             // bitmap scanline unit
    r.Put8(33, 32);             // bitmap scanline pad
    r.Put8(34, 8);              // min keycode
    r.Put8(35, 255);            // max keycode
    r.Append(vendor);
    r.PadTo4();
    const size_t format = r.b.size();
    r.b.resize(format + 8);
    r.Put8(format, 24);
    r.Put8(format + 1, 32);
    r.Put8(format + 2, 32);
    const size_t s = r.b.size();
    r.b.resize(s + 40 + 8 + 24);
    r.Put32(s, kRoot);
    r.Put32(s + 4, kColormap);
    r.Put32(s + 8, 0xFFFFFF);
    r.Put16(s + 20, 1024);
    r.Put16(s + 22, 768);
    r.Put16(s + 24, 270);
    r.Put16(s + 26, 203);
    r.Put16(s + 28, 1);
    r.Put16(s + 30, 1);
    r.Put32(s + 32, kVisual);
    r.Put8(s + 38, 24);         // root depth
    r.Put8(s + 39, 1);          // depths
    r.Put8(s + 40, 24);
    r.Put16(s + 42, 1);         // visuals of that depth
    r.Put32(s + 48, kVisual);
    r.Put8(s + 52, XCB_VISUAL_CLASS_TRUE_COLOR);
    r.Put8(s + 53, 8);
    r.Put16(s + 54, 256);
    r.Put32(s + 56, 0xFF0000);
    r.Put32(s + 60, 0x00FF00);
    r.Put32(s + 64, 0x0000FF);
    r.Put16(6, uint32_t((r.b.size() - 8) / 4));
    if (!client->Send(r.b)) return false;
    std::lock_guard<std::mutex> hold(mutex_);
    ++connections_;
    return true;
}

void ScriptedXServer::Serve(Client* client) {
    if (!Setup(client)) {
        ::shutdown(client->fd, SHUT_RDWR);
        return;
    }
    uint16_t sequence = 0;
    for (;;) {
        std::vector<uint8_t> request(4);
        if (!ReadAll(client->fd, request.data(), 4)) break;
        const size_t units = Get16(request, 2);
        if (units == 0) break;  // BIG-REQUESTS was never offered
        request.resize(units * 4);
        if (!ReadAll(client->fd, request.data() + 4, request.size() - 4)) break;
        client->sequence = ++sequence;
        if (!Answer(client, request, sequence)) break;
    }
    ::shutdown(client->fd, SHUT_RDWR);
}

bool ScriptedXServer::Answer(Client* client, const std::vector<uint8_t>& request,
                             uint16_t sequence) {
    const uint8_t major = request[0];
    if (major == kRandrOpcode) return AnswerRandr(client, request, sequence);
    std::lock_guard<std::mutex> hold(mutex_);
    switch (major) {
    case XCB_QUERY_EXTENSION: {
        const size_t length = Get16(request, 4);
        const std::string name(request.begin() + 8,
                               request.begin() + long(std::min(request.size(), 8 + length)));
        Bytes r = Reply(sequence);
        if (name == "RANDR") {
            r.Put8(8, 1);
            r.Put8(9, kRandrOpcode);
            r.Put8(10, kRandrFirstEvent);
            r.Put8(11, kRandrFirstError);
        }
        return client->Send(Finish(r));
    }
    case XCB_GET_INPUT_FOCUS: {
        Bytes r = Reply(sequence, XCB_INPUT_FOCUS_POINTER_ROOT);
        r.Put32(8, kRoot);
        return client->Send(Finish(r));
    }
    case XCB_INTERN_ATOM: {
        const size_t length = Get16(request, 4);
        const std::string name(request.begin() + 8,
                               request.begin() + long(std::min(request.size(), 8 + length)));
        uint32_t atom = 0;
        auto known = atoms_.find(name);
        if (known != atoms_.end()) {
            atom = known->second;
        } else if (request[1] == 0) {
            atom = kFirstFreeAtom + uint32_t(atoms_.size());
            atoms_[name] = atom;
        }
        Bytes r = Reply(sequence);
        r.Put32(8, atom);
        return client->Send(Finish(r));
    }
    case XCB_GET_PROPERTY: {
        const uint32_t window = Get32(request, 4);
        if (window != kRoot) return client->Send(Error(sequence, XCB_WINDOW, window, major, 0));
        const bool icc = Get32(request, 8) == atoms_[kIccProfileName];
        const std::string value = icc ? screen_.rootIccProfile : std::string();
        Bytes r = Reply(sequence);
        if (!value.empty()) {
            const size_t offset = std::min<size_t>(size_t(Get32(request, 16)) * 4, value.size());
            const size_t length = std::min<size_t>(size_t(Get32(request, 20)) * 4, value.size() - offset);
            r.Put8(1, 8);
            r.Put32(8, XCB_ATOM_CARDINAL);
            r.Put32(12, uint32_t(value.size() - offset - length));
            r.Put32(16, uint32_t(length) +
                            (screen_.overclaim == Overclaim::kRootIccItems ? screen_.overclaimBy : 0));
            r.Append(value.substr(offset, length));
        }
        return client->Send(Finish(r));
    }
    default:
        return client->Send(Error(sequence, XCB_REQUEST, 0, major, 0));
    }
}

bool ScriptedXServer::AnswerRandr(Client* client, const std::vector<uint8_t>& request,
                                  uint16_t sequence) {
    const uint8_t minor = request[1];
    std::lock_guard<std::mutex> hold(mutex_);
    const ScriptedScreen& s = screen_;
    const auto lies = [&s](Overclaim which) { return s.overclaim == which; };
    const auto refuse = [&](uint8_t code, uint32_t value) {
        return client->Send(Error(sequence, code, value, kRandrOpcode, minor));
    };
    const auto crtcOf = [&s](uint32_t id) -> const ScriptedCrtc* {
        for (const ScriptedCrtc& c : s.crtcs) {
            if (c.id == id) return &c;
        }
        return nullptr;
    };
    const auto outputOf = [&s](uint32_t id) -> const ScriptedOutput* {
        for (const ScriptedOutput& o : s.outputs) {
            if (o.id == id) return &o;
        }
        return nullptr;
    };
    const uint8_t badOutput = kRandrFirstError + XCB_RANDR_BAD_OUTPUT;
    const uint8_t badCrtc = kRandrFirstError + XCB_RANDR_BAD_CRTC;

    switch (minor) {
    case XCB_RANDR_QUERY_VERSION: {
        Bytes r = Reply(sequence);
        r.Put32(8, 1);
        r.Put32(12, 5);
        return client->Send(Finish(r));
    }
    case XCB_RANDR_SELECT_INPUT:
        client->selected = Get16(request, 8) != 0;
        return true;
    case XCB_RANDR_GET_SCREEN_RESOURCES:
    case XCB_RANDR_GET_SCREEN_RESOURCES_CURRENT: {
        if (Get32(request, 4) != kRoot) return client->Send(Error(sequence, XCB_WINDOW, Get32(request, 4), kRandrOpcode, minor));
        Bytes r = Reply(sequence);
        r.Put32(8, 1);   // timestamp
        r.Put32(12, 1);  // configuration timestamp
        r.Put16(16, Claim(s.crtcs.size(), lies(Overclaim::kResourcesCrtcs), s.overclaimBy));
        r.Put16(18, Claim(s.outputs.size(), lies(Overclaim::kResourcesOutputs), s.overclaimBy));
        r.Put16(20, Claim(0, lies(Overclaim::kResourcesModes), s.overclaimBy));
        r.Put16(22, Claim(0, lies(Overclaim::kResourcesNames), s.overclaimBy));
        for (const ScriptedCrtc& c : s.crtcs) r.Append32(c.id);
        for (const ScriptedOutput& o : s.outputs) r.Append32(o.id);
        return client->Send(Finish(r));
    }
    case XCB_RANDR_GET_OUTPUT_INFO: {
        const ScriptedOutput* o = outputOf(Get32(request, 4));
        if (o == nullptr) return refuse(badOutput, Get32(request, 4));
        Bytes r = Reply(sequence);
        r.Put32(8, 1);
        r.Put32(12, o->crtc);
        r.Put32(16, 520);
        r.Put32(20, 320);
        r.Put8(24, o->connected ? XCB_RANDR_CONNECTION_CONNECTED : XCB_RANDR_CONNECTION_DISCONNECTED);
        std::vector<uint32_t> possible;
        if (o->crtc != 0) {
            possible.push_back(o->crtc);
        } else {
            for (const ScriptedCrtc& c : s.crtcs) possible.push_back(c.id);
        }
        r.Put16(26, Claim(possible.size(), lies(Overclaim::kOutputCrtcs), s.overclaimBy));
        r.Put16(28, Claim(0, lies(Overclaim::kOutputModes), s.overclaimBy));
        if (lies(Overclaim::kOutputInfoShort)) return client->Send(Finish(r));
        r.b.resize(36);
        r.Put16(32, Claim(0, lies(Overclaim::kOutputClones), s.overclaimBy));
        r.Put16(34, Claim(o->name.size(), lies(Overclaim::kOutputName), s.overclaimBy));
        for (uint32_t c : possible) r.Append32(c);
        r.Append(o->name);
        return client->Send(Finish(r));
    }
    case XCB_RANDR_GET_OUTPUT_PRIMARY: {
        Bytes r = Reply(sequence);
        r.Put32(8, s.primary);
        return client->Send(Finish(r));
    }
    case XCB_RANDR_GET_OUTPUT_PROPERTY: {
        const ScriptedOutput* o = outputOf(Get32(request, 4));
        if (o == nullptr) return refuse(badOutput, Get32(request, 4));
        const bool icc = Get32(request, 8) == atoms_[kIccProfileName];
        const std::string value = icc ? o->iccProfile : std::string();
        Bytes r = Reply(sequence);
        if (!value.empty()) {
            const size_t offset = std::min<size_t>(size_t(Get32(request, 16)) * 4, value.size());
            const size_t length = std::min<size_t>(size_t(Get32(request, 20)) * 4, value.size() - offset);
            r.Put8(1, 8);
            r.Put32(8, XCB_ATOM_CARDINAL);
            r.Put32(12, uint32_t(value.size() - offset - length));
            r.Put32(16, uint32_t(length) + (lies(Overclaim::kOutputIccItems) ? s.overclaimBy : 0));
            r.Append(value.substr(offset, length));
        }
        return client->Send(Finish(r));
    }
    case XCB_RANDR_GET_CRTC_GAMMA_SIZE: {
        const ScriptedCrtc* c = crtcOf(Get32(request, 4));
        if (c == nullptr) return refuse(badCrtc, Get32(request, 4));
        Bytes r = Reply(sequence);
        r.Put16(8, uint32_t(c->gammaSize));
        return client->Send(Finish(r));
    }
    case XCB_RANDR_GET_CRTC_GAMMA: {
        const ScriptedCrtc* c = crtcOf(Get32(request, 4));
        if (c == nullptr || c->refuseGamma) return refuse(badCrtc, Get32(request, 4));
        const int size = c->gammaReplySize >= 0 ? c->gammaReplySize : c->gammaSize;
        Gamma held = gamma_[c->id];
        if (held.plane[0].size() != size_t(size)) held = Identity(size);
        Bytes r = Reply(sequence);
        r.Put16(8, Claim(size_t(size), lies(Overclaim::kGammaSize), s.overclaimBy));
        for (const auto& p : held.plane) {
            for (uint16_t v : p) r.Append16(v);
        }
        return client->Send(Finish(r));
    }
    case XCB_RANDR_SET_CRTC_GAMMA: {
        const ScriptedCrtc* c = crtcOf(Get32(request, 4));
        if (c == nullptr) return refuse(badCrtc, Get32(request, 4));
        const size_t size = Get16(request, 8);
        if (size != size_t(c->gammaSize) || request.size() < 12 + 6 * size) {
            return refuse(XCB_MATCH, 0);
        }
        Gamma g;
        for (size_t p = 0; p < 3; ++p) {
            g.plane[p].resize(size);
            for (size_t i = 0; i < size; ++i) g.plane[p][i] = Get16(request, 12 + 2 * (p * size + i));
        }
        gamma_[c->id] = g;
        ++writes_[c->id];
        return true;
    }
    default:
        return refuse(XCB_REQUEST, 0);
    }
}

void ScriptedXServer::ResetGamma(uint32_t crtc, int size) { gamma_[crtc] = Identity(size); }

void ScriptedXServer::Change(const std::function<void(ScriptedScreen&)>& change) {
    std::vector<Client*> told;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        change(screen_);
        for (const ScriptedCrtc& c : screen_.crtcs) {
            if (gamma_[c.id].plane[0].size() != size_t(c.gammaSize)) ResetGamma(c.id, c.gammaSize);
        }
        for (auto& c : clients_) {
            if (c->selected) told.push_back(c.get());
        }
    }
    for (Client* c : told) {
        Bytes e(32);
        e.Put8(0, kRandrFirstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY);
        e.Put16(2, c->sequence);
        e.Put32(4, 2);
        e.Put32(8, 2);
        e.Put32(12, kRoot);
        e.Put32(16, kRoot);
        e.Put16(24, 1024);
        e.Put16(26, 768);
        e.Put16(28, 270);
        e.Put16(30, 203);
        c->Send(e.b);
    }
}

Gamma ScriptedXServer::CrtcGamma(uint32_t crtc) const {
    std::lock_guard<std::mutex> hold(mutex_);
    auto held = gamma_.find(crtc);
    return held != gamma_.end() ? held->second : Gamma();
}

void ScriptedXServer::SetCrtcGamma(uint32_t crtc, const Gamma& gamma) {
    std::lock_guard<std::mutex> hold(mutex_);
    gamma_[crtc] = gamma;
}

int ScriptedXServer::GammaWrites(uint32_t crtc) const {
    std::lock_guard<std::mutex> hold(mutex_);
    auto counted = writes_.find(crtc);
    return counted != writes_.end() ? counted->second : 0;
}

int ScriptedXServer::Connections() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return connections_;
}

}  // namespace ambrel_x11_test
