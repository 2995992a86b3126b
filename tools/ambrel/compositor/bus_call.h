// What the colord and mutter clients share over sd-bus: scoped replies and
// errors, and one line for a failed call.
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <string>

namespace ambrel_platform {

// colord and mutter answer at once; a peer that hangs must not hang the tool.
constexpr uint64_t kBusCallTimeoutUsec = 5 * 1000 * 1000;

struct BusError {
    sd_bus_error e = SD_BUS_ERROR_NULL;
    BusError() = default;
    ~BusError() { sd_bus_error_free(&e); }
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;
    bool Named(const char* name) const { return sd_bus_error_has_name(&e, name) != 0; }
};

struct BusMessage {
    sd_bus_message* m = nullptr;
    BusMessage() = default;
    ~BusMessage() { sd_bus_message_unref(m); }
    BusMessage(const BusMessage&) = delete;
    BusMessage& operator=(const BusMessage&) = delete;
};

// The peer's own message where it sent one, else the system's for r.
std::string DescribeBusFailure(const BusError& error, int r);

// Whether a name has an owner on the bus.
bool BusNameOwned(sd_bus* bus, const char* name, bool* owned, std::string* why);

}  // namespace ambrel_platform
