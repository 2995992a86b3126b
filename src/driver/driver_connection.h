// COM and the driver object, held for the length of one send.
#pragma once

#include "platform/gamma_servers/driver_com_interface.h"

namespace ambrel {

// What CreateDriverObject acquired. Leaving the scope releases the interface
// first and then leaves COM, so every path out of a send is balanced.
struct DriverConnection {
    bool comEntered = false;
    ambrel_platform::DriverInterface* driver = nullptr;

    DriverConnection() = default;
    DriverConnection(const DriverConnection&) = delete;
    DriverConnection& operator=(const DriverConnection&) = delete;
    ~DriverConnection();
};

// Enters COM on the calling thread and creates the driver object: the server
// registered under the driver's ProgID, or the platform's built-in one when
// that server is missing or cannot make its object. True when
// connection.driver is usable. On false no interface is held (COM may have
// been entered; the connection still leaves it).
bool CreateDriverObject(DriverConnection& connection);

}  // namespace ambrel
