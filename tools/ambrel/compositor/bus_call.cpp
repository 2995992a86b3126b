#include "compositor/bus_call.h"

#include <cstring>

namespace ambrel_platform {

std::string DescribeBusFailure(const BusError& error, int r) {
    if (error.e.message != nullptr && error.e.message[0] != '\0') return error.e.message;
    if (error.e.name != nullptr) return error.e.name;
    return std::strerror(r < 0 ? -r : r);
}

bool BusNameOwned(sd_bus* bus, const char* name, bool* owned, std::string* why) {
    BusError error;
    BusMessage reply;
    int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "NameHasOwner", &error.e, &reply.m, "s",
                               name);
    int has = 0;
    if (r >= 0) r = sd_bus_message_read(reply.m, "b", &has);
    if (r < 0) {
        *why = "the bus does not say whether " + std::string(name) + " runs (" +
               DescribeBusFailure(error, r) + ")";
        return false;
    }
    *owned = has != 0;
    return true;
}

}  // namespace ambrel_platform
