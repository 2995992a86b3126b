#include "gnome_wayland/fake_display_config.h"

#include <systemd/sd-bus.h>

#include <chrono>

#include "support/desktop/private_bus.h"

namespace ambrel_gnome_wayland_test {
namespace {

constexpr uint32_t kSerial = 7;

FakeDisplayConfig* Self(void* userdata) { return static_cast<FakeDisplayConfig*>(userdata); }

int GetResources(sd_bus_message* call, void* userdata, sd_bus_error*) {
    const FakeDisplayConfigReplies& replies = Self(userdata)->replies();
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(call, &reply);
    if (replies.resourcesOfOtherTypes) {
        if (r >= 0) r = sd_bus_message_append(reply, "s", "resources");
    } else {
        if (r >= 0) r = sd_bus_message_append(reply, "u", kSerial);
        if (r >= 0) r = sd_bus_message_open_container(reply, SD_BUS_TYPE_ARRAY, "(uxiiiiiuaua{sv})");
        const size_t listed = replies.listedCrtcs < 0 ? replies.gammaSizes.size() : size_t(replies.listedCrtcs);
        for (size_t i = 0; i < listed && r >= 0; ++i) {
            r = sd_bus_message_append(reply, "(uxiiiiiuaua{sv})", uint32_t(i), int64_t(100 + i), 0, 0,
                                      800, 600, 0, 0u, 1, 0u, 0);
        }
        if (r >= 0) r = sd_bus_message_close_container(reply);
        if (r >= 0) r = sd_bus_message_open_container(reply, SD_BUS_TYPE_ARRAY, "(uxiausauaua{sv})");
        for (size_t i = 0; i < replies.outputs.size() && r >= 0; ++i) {
            const FakeOutput& o = replies.outputs[i];
            // The output's own properties say nothing true of primary: the
            // listing must go by the logical monitors.
            r = sd_bus_message_append(reply, "(uxiausauaua{sv})", uint32_t(i), int64_t(200 + i), o.crtc,
                                      0, o.name.c_str(), 1, 0u, 0, 1, "primary", "b", 0);
        }
        if (r >= 0) r = sd_bus_message_close_container(reply);
        if (r >= 0) {
            r = sd_bus_message_append(reply, "a(uxuudu)ii", 1, 0u, int64_t(300), 800u, 600u, 60.0,
                                      0u, 800, 600);
        }
    }
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

int GetCurrentState(sd_bus_message* call, void* userdata, sd_bus_error*) {
    FakeDisplayConfig* self = Self(userdata);
    const FakeDisplayConfigReplies& replies = self->replies();
    const uint32_t calls = ++self->stateCalls;
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(call, &reply);
    if (r >= 0) r = sd_bus_message_append(reply, "u", replies.serialKeepsChanging ? kSerial + calls : kSerial);
    if (replies.stateOfOtherTypes) {
        if (r >= 0) r = sd_bus_message_append(reply, "a(sss)", 1, "DP-1", "vendor", "product");
    } else {
        if (r >= 0) r = sd_bus_message_open_container(reply, SD_BUS_TYPE_ARRAY, "((ssss)a(siiddada{sv})a{sv})");
        for (const FakeOutput& o : replies.outputs) {
            if (r >= 0) {
                r = sd_bus_message_append(reply, "((ssss)a(siiddada{sv})a{sv})", o.name.c_str(),
                                          o.vendor.c_str(), o.product.c_str(), o.serial.c_str(), 0, 0);
            }
        }
        if (r >= 0) r = sd_bus_message_close_container(reply);
        if (r >= 0) r = sd_bus_message_open_container(reply, SD_BUS_TYPE_ARRAY, "(iiduba(ssss)a{sv})");
        int x = 0;
        for (const FakeOutput& o : replies.outputs) {
            if (o.crtc < 0 || r < 0) continue;
            r = sd_bus_message_append(reply, "(iiduba(ssss)a{sv})", x, 0, 1.0, 0u, o.primary ? 1 : 0, 1,
                                      o.name.c_str(), o.vendor.c_str(), o.product.c_str(),
                                      o.serial.c_str(), 0);
            x += 800;
        }
        if (r >= 0) r = sd_bus_message_close_container(reply);
        if (r >= 0) r = sd_bus_message_append(reply, "a{sv}", 0);
    }
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

int GetCrtcGamma(sd_bus_message* call, void* userdata, sd_bus_error* error) {
    const FakeDisplayConfigReplies& replies = Self(userdata)->replies();
    uint32_t serial = 0, crtc = 0;
    int r = sd_bus_message_read(call, "uu", &serial, &crtc);
    if (r < 0) return r;
    // As mutter answers: any index it holds, whatever the listing said.
    if (serial != kSerial || crtc >= replies.gammaSizes.size()) {
        return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "Invalid crtc id");
    }
    const std::vector<uint16_t> plane(size_t(replies.gammaSizes[crtc]), 0x8000);
    sd_bus_message* reply = nullptr;
    r = sd_bus_message_new_method_return(call, &reply);
    for (int p = 0; p < 3 && r >= 0; ++p) {
        const size_t n = plane.size() - (p == 1 && int(crtc) == replies.unequalCrtc ? 1 : 0);
        r = sd_bus_message_append_array(reply, 'q', plane.data(), n * sizeof(uint16_t));
    }
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetResources", "", "ua(uxiiiiiuaua{sv})a(uxiausauaua{sv})a(uxuudu)ii",
                  GetResources, 0),
    SD_BUS_METHOD("GetCurrentState", "", "ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv}",
                  GetCurrentState, 0),
    SD_BUS_METHOD("GetCrtcGamma", "uu", "aqaqaq", GetCrtcGamma, 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

bool FakeDisplayConfig::Start(const FakeDisplayConfigReplies& replies, std::string* why) {
    replies_ = replies;
    const std::string socket = folder_.At("bus.socket");
    folder_.Write("bus.conf", ambrel_desktop_test::PrivateBusConfig(socket));
    ambrel_desktop_test::ChildStart start;
    start.argv = {"/usr/bin/dbus-daemon", "--config-file=" + folder_.At("bus.conf"), "--nofork"};
    start.log = folder_.At("bus.log");
    address_ = "unix:path=" + socket;
    if (!bus_.Start(start)) {
        *why = "dbus-daemon does not start";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ambrel_desktop_test::BusNameOwned(address_, "org.freedesktop.DBus")) {
        if (std::chrono::steady_clock::now() > deadline || !bus_.Running()) {
            *why = "dbus-daemon did not come up";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    connection_ = ambrel_desktop_test::OpenBus(address_);
    if (connection_ == nullptr ||
        sd_bus_add_object_vtable(connection_, &slot_, "/org/gnome/Mutter/DisplayConfig",
                                 "org.gnome.Mutter.DisplayConfig", kVtable, this) < 0 ||
        sd_bus_request_name(connection_, "org.gnome.Mutter.DisplayConfig", 0) < 0) {
        *why = "the stand-in cannot take mutter's name";
        return false;
    }
    server_ = std::thread([this] { Serve(); });
    return true;
}

void FakeDisplayConfig::Serve() {
    while (!stop_) {
        const int r = sd_bus_process(connection_, nullptr);
        if (r < 0) break;
        if (r == 0) sd_bus_wait(connection_, 50 * 1000);
    }
}

void FakeDisplayConfig::Stop() {
    stop_ = true;
    if (server_.joinable()) server_.join();
    sd_bus_slot_unref(slot_);
    slot_ = nullptr;
    sd_bus_flush_close_unref(connection_);
    connection_ = nullptr;
    bus_.Stop();
}

}  // namespace ambrel_gnome_wayland_test
