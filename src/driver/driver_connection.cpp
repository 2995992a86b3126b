#include "driver/driver_connection.h"

namespace ambrel {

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
    if (FAILED(CLSIDFromProgID(kDriverProgId, &clsid))) return false;

    void* object = nullptr;
    const HRESULT created =
        CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_DriverInterface, &object);
    if (FAILED(created) || object == nullptr) return false;
    connection.driver = static_cast<DriverInterface*>(object);
    return true;
}

}  // namespace ambrel
