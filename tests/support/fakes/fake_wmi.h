// A scriptable WMI locator for the class registry: each step of the BIOS query
// answers as the test says, every call and its arguments are recorded, and
// every object counts its references, so a test sees what was released, in
// which order, and whether COM was still entered at the time.
#pragma once

#include <string>
#include <vector>

#include "platform/posix/class_registry.h"
#include "platform/win32.h"
#include "support/fakes/scoped_class.h"

namespace ambrel_test {

struct FakeProperty {
    std::wstring name;
    VARTYPE type = VT_BSTR;  // VT_BSTR, VT_I4 or VT_NULL
    std::wstring text;       // VT_BSTR
    LONG number = 0;         // VT_I4
    HRESULT getResult = S_OK;
};

struct FakeWmiScript {
    HRESULT createResult = S_OK;
    bool createGivesNull = false;  // success without an object
    HRESULT connectResult = S_OK;
    bool connectGivesNull = false;
    HRESULT blanketResult = S_OK;
    HRESULT queryResult = S_OK;
    bool queryGivesNull = false;
    HRESULT resetResult = S_OK;
    HRESULT nextResult = S_OK;
    bool nextGivesNull = false;
    HRESULT namesResult = S_OK;
    bool namesGivesNull = false;
    LONG namesLowerBound = 0;
    std::vector<FakeProperty> properties = {{L"SMBIOSBIOSVersion", VT_BSTR, L"K3P7Z.204"}};
};

struct FakeWmiLog {
    std::vector<std::string> calls;     // "create", "ConnectServer", ... in order
    std::vector<std::string> released;  // objects in the order they went away
    int liveObjects = 0;
    int addRefs = 0;
    int releases = 0;
    int objectsCreated = 0;
    // COM nesting depth when each object went away (0 would mean after COM was left).
    std::vector<int> depthAtRelease;
    // SAFEARRAYs alive when the class object went away (the names array must be gone).
    long arraysAliveAtObjectRelease = -1;

    std::wstring connectNamespace;
    bool connectOtherArgumentsNull = false;
    LONG connectSecurityFlags = -1;
    std::wstring queryLanguage;
    std::wstring queryText;
    LONG queryFlags = -1;
    bool queryContextNull = false;
    LONG nextTimeout = 0;
    ULONG nextCount = 0;
    LONG namesFlags = -1;
    bool namesQualifierNull = false;
    std::vector<std::wstring> getNames;  // property names passed to Get
    bool getArgumentsAsExpected = true;  // flags 0, value VT_EMPTY, type and flavour null
    DWORD blanket[6] = {};               // authn, authz, level, impersonation, capabilities, 0
    bool blanketPointersNull = false;
};

class FakeWmi {
public:
    FakeWmiScript script;
    FakeWmiLog log;

    // Registers the fake under CLSID_WbemLocator until the object goes.
    FakeWmi();
    ambrel_platform::ClassFactory Factory();

private:
    ScopedClass registration_;
};

}  // namespace ambrel_test
