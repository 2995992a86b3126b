// A D-Bus bus of a test's own (dbus-daemon with a configuration that lets
// every client do everything), and the test's own look at it.
#pragma once

#include <string>

struct sd_bus;

namespace ambrel_desktop_test {

// The configuration of a bus that listens on the unix socket.
std::string PrivateBusConfig(const std::string& socket);

// A client connection to the bus at address ("unix:path=..."), or nullptr.
sd_bus* OpenBus(const std::string& address);

// Whether the name has an owner on the bus at address (false when the bus
// does not answer).
bool BusNameOwned(const std::string& address, const char* name);

// Whether colord on the bus at address has the device of that id (the one
// the compositor creates for its output).
bool ColordHasDevice(const std::string& address, const std::string& id);

}  // namespace ambrel_desktop_test
