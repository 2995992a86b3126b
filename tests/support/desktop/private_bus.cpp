#include "support/desktop/private_bus.h"

#include <systemd/sd-bus.h>

namespace ambrel_desktop_test {

std::string PrivateBusConfig(const std::string& socket) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>custom</type>\n"
           "  <listen>unix:path=" + socket + "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow user=\"*\"/>\n"
           "    <allow own=\"*\"/>\n"
           "    <allow send_destination=\"*\"/>\n"
           "    <allow receive_sender=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

sd_bus* OpenBus(const std::string& address) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return nullptr;
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_start(bus) < 0) {
        sd_bus_unref(bus);
        return nullptr;
    }
    return bus;
}

bool BusNameOwned(const std::string& address, const char* name) {
    sd_bus* bus = OpenBus(address);
    if (bus == nullptr) return false;
    sd_bus_message* reply = nullptr;
    int has = 0;
    const bool asked = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus", "NameHasOwner", nullptr, &reply,
                                          "s", name) >= 0 &&
                       sd_bus_message_read(reply, "b", &has) >= 0;
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    return asked && has != 0;
}

bool ColordHasDevice(const std::string& address, const std::string& id) {
    sd_bus* bus = OpenBus(address);
    if (bus == nullptr) return false;
    sd_bus_message* reply = nullptr;
    const bool found = sd_bus_call_method(bus, "org.freedesktop.ColorManager", "/org/freedesktop/ColorManager",
                                          "org.freedesktop.ColorManager", "FindDeviceById", nullptr, &reply, "s",
                                          id.c_str()) >= 0;
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    return found;
}

}  // namespace ambrel_desktop_test
