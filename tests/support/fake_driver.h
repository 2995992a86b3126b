// A stand-in for the graphics driver's COM server: it records every call the
// library makes (order, display, block and ramp bytes, level) and answers each
// call as the test tells it to. It calls no library code, so unit tests and
// host-level tests (through the test-hook library's class registry) share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gamma_servers/driver_com_interface.h"
#include "platform/posix/class_registry.h"

namespace ambrel_test {

// A class identifier of our own for the fake; the library finds it by ProgID.
inline constexpr CLSID kFakeDriverClsid = {
    0x5A3C91E2, 0x0B7D, 0x4F10, {0x9E, 0x21, 0x6C, 0x44, 0x0D, 0x8A, 0x13, 0x57}};

// Unused: one of the placeholder slots, which the library never calls.
enum class DriverMethod {
    LookupDisplay,
    WriteGammaRamp,
    ReadSettingsBlock,
    WriteSettingsBlock,
    Unused,
};

struct DriverCall {
    DriverMethod method = DriverMethod::Unused;
    int slot = -1;               // position in the method table
    std::wstring deviceName;     // LookupDisplay
    int32_t index = 0;           // LookupDisplay
    int32_t displayId = 0;       // WriteGammaRamp: the argument; settings calls: offset 8 as passed
    GUID blockId{};              // settings calls
    int32_t size = 0;            // the byte-count or block-size argument
    std::vector<uint8_t> bytes;  // the block or ramp as it arrived
    float level = 0.0f;          // settings calls: offset 32 as it arrived

    // Entry i of plane 0..2 of a recorded ramp.
    uint16_t RampEntry(int plane, int i) const;
};

struct LookupAnswer {
    HRESULT result = S_OK;
    bool writes = true;  // whether identifier and type are written
    int32_t displayId = 0;
    int32_t deviceType = 0;
};

struct FakeDriverScript {
    HRESULT createResult = S_OK;  // what the class factory answers
    // Answers by index; an index past the end answers E_FAIL and writes nothing.
    std::vector<LookupAnswer> lookups = {LookupAnswer{S_OK, true, 0x51, 2}};
    HRESULT readResult = S_OK;
    int32_t readStatus = 0;
    // Written over the block by a read that answers success (at most 56 bytes).
    std::vector<uint8_t> readFill;
    HRESULT writeResult = S_OK;
    int32_t writeStatus = 0;
    HRESULT rampResult = S_OK;
    int32_t rampStatus = 0;
};

class FakeDriverServer {
public:
    FakeDriverScript script;
    std::vector<DriverCall> calls;
    int objectsCreated = 0;
    int liveObjects = 0;  // created and not yet released to zero references

    // Creates objects of the fake class; register it under the driver's ProgID.
    ambrel_platform::ClassFactory Factory();
    // An object of the fake class with one reference, outside any registry.
    ambrel_platform::DriverInterface* CreateObject();

    std::vector<DriverMethod> Order() const;
    // The first call of that method, or null.
    const DriverCall* Find(DriverMethod method) const;
    int Count(DriverMethod method) const;
};

}  // namespace ambrel_test
