#include "driver/driver_connection.h"

#include "platform/gamma_servers/builtin_driver_server.h"

namespace ambrel {

using ambrel_platform::DriverInterface;

DriverConnection::~DriverConnection() {
    if (driver != nullptr) {
        driver->Release();
        driver = nullptr;
    }
    if (comEntered) {
        CoUninitialize();
        comEntered = false;
    }
}

bool CreateDriverObject(DriverConnection& connection) {
    // S_FALSE (COM already entered on this thread) succeeds too and needs its
    // own CoUninitialize.
    if (FAILED(CoInitialize(nullptr))) return false;
    connection.comEntered = true;

    CLSID clsid;
    void* object = nullptr;
    const bool registered =
        SUCCEEDED(CLSIDFromProgID(ambrel_platform::kDriverProgId, &clsid)) &&
        SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER,
                                   ambrel_platform::IID_DriverInterface, &object)) &&
        object != nullptr;
    if (!registered) {
        // No maker's server answers: the platform's own takes its place.
        object = nullptr;
        const HRESULT builtIn = ambrel_platform::CreateBuiltInDriverServer(
            ambrel_platform::IID_DriverInterface, &object);
        if (FAILED(builtIn) || object == nullptr) return false;
    }
    connection.driver = static_cast<DriverInterface*>(object);
    return true;
}

}  // namespace ambrel
