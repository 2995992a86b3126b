// The BIOS query against a scripted WMI: each step's failure, the exact
// exception texts, the arguments of every call, and the balance of references,
// texts, arrays and COM entry on every path.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/posix/class_registry.h"
#include "platform/win32.h"
#include "profile/bios_version_query.h"
#include "profile/text_buffers.h"
#include "support/fakes/fake_wmi.h"
#include "support/host_library.h"

using namespace ambrel_test;
using ambrel::QueryBiosVersion;

namespace {

const char* const kConnectedLine = "Connected to ROOT\\CIMV2 WMI namespace\n";
using Calls = std::vector<std::string>;

struct Outcome {
    int result = 99;
    std::string error;  // empty when nothing was thrown
    std::string text;
    std::string printed;
};

class BiosQuery : public ::testing::Test {
protected:
    void SetUp() override {
        bstrsBefore_ = ambrel_platform::LiveBstrCount();
        arraysBefore_ = ambrel_platform::LiveSafeArrayCount();
    }

    Outcome Run() {
        Outcome o;
        char text[ambrel::kBiosTextSize];
        std::strcpy(text, "untouched");
        CaptureStdoutBegin();
        try {
            o.result = QueryBiosVersion(text);
        } catch (const std::runtime_error& e) {
            o.error = e.what();
        }
        o.printed = CaptureStdoutEnd();
        o.text = text;
        return o;
    }

    // Every reference given back, every object gone while COM was still
    // entered, every text and array freed, COM left as found.
    void ExpectBalanced(int depthBefore = 0) {
        const FakeWmiLog& log = wmi.log;
        EXPECT_EQ(log.liveObjects, 0);
        EXPECT_EQ(log.releases, log.objectsCreated + log.addRefs);
        for (int depth : log.depthAtRelease) EXPECT_GT(depth, depthBefore);
        EXPECT_EQ(ambrel_platform::ComInitDepth(), depthBefore);
        EXPECT_EQ(ambrel_platform::LiveBstrCount(), bstrsBefore_);
        EXPECT_EQ(ambrel_platform::LiveSafeArrayCount(), arraysBefore_);
    }

    FakeWmi wmi;

private:
    long bstrsBefore_ = 0;
    long arraysBefore_ = 0;
};

TEST_F(BiosQuery, SuccessCallsEveryStepInOrderWithItsArguments) {
    const Outcome o = Run();
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.text, "K3P7Z");
    EXPECT_EQ(o.printed, kConnectedLine);

    const FakeWmiLog& log = wmi.log;
    EXPECT_EQ(log.calls, (Calls{"create", "ConnectServer", "SetBlanket", "ExecQuery", "Reset",
                                "Next", "GetNames", "Get"}));
    EXPECT_EQ(log.connectNamespace, L"root\\cimv2");
    EXPECT_TRUE(log.connectOtherArgumentsNull);
    EXPECT_EQ(log.connectSecurityFlags, 0);
    EXPECT_EQ(log.blanket[0], 10u);  // RPC_C_AUTHN_WINNT
    EXPECT_EQ(log.blanket[1], 0u);   // RPC_C_AUTHZ_NONE
    EXPECT_EQ(log.blanket[2], 3u);   // RPC_C_AUTHN_LEVEL_CALL
    EXPECT_EQ(log.blanket[3], 3u);   // RPC_C_IMP_LEVEL_IMPERSONATE
    EXPECT_EQ(log.blanket[4], 0u);   // EOAC_NONE
    EXPECT_TRUE(log.blanketPointersNull);
    EXPECT_EQ(log.queryLanguage, L"WQL");
    EXPECT_EQ(log.queryText, L"Select SMBIOSBIOSVersion from Win32_BIOS");
    EXPECT_EQ(log.queryFlags, 0x10);
    EXPECT_TRUE(log.queryContextNull);
    EXPECT_EQ(log.nextTimeout, -1);
    EXPECT_EQ(log.nextCount, 1u);
    EXPECT_EQ(log.namesFlags, 0x70);
    EXPECT_TRUE(log.namesQualifierNull);
    EXPECT_EQ(log.getNames, std::vector<std::wstring>{L"SMBIOSBIOSVersion"});
    EXPECT_TRUE(log.getArgumentsAsExpected);

    // Names array first, then object, enumerator, services, locator.
    EXPECT_EQ(log.released, (Calls{"object", "enumerator", "services", "locator"}));
    EXPECT_EQ(log.arraysAliveAtObjectRelease, 0);
    ExpectBalanced();
}

struct FailureCase {
    const char* what;
    std::function<void(FakeWmiScript&)> script;
    const char* error;  // "" when the step fails quietly
    Calls released;
    bool printed;
};

class BiosQueryFailure : public BiosQuery, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BiosQueryFailure, ReleasesWhatItHoldsAndLeavesCom) {
    const FailureCase& c = GetParam();
    c.script(wmi.script);
    const Outcome o = Run();
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(o.text, "untouched");
    if (*c.error == '\0') {
        EXPECT_EQ(o.result, -1);
    }
    EXPECT_EQ(o.printed, c.printed ? kConnectedLine : "");
    EXPECT_EQ(wmi.log.released, c.released);
    ExpectBalanced();
}

const Calls kAfterQuery = {"services", "locator"};
const Calls kAfterEnumerator = {"enumerator", "services", "locator"};
const Calls kAfterObject = {"object", "enumerator", "services", "locator"};

INSTANTIATE_TEST_SUITE_P(
    EachStep, BiosQueryFailure,
    ::testing::Values(
        FailureCase{"create fails", [](FakeWmiScript& s) { s.createResult = E_OUTOFMEMORY; },
                    "Failed to create IWbemLocator object. (Error code 0x8007000e)", {}, false},
        FailureCase{"create gives no locator",
                    [](FakeWmiScript& s) { s.createGivesNull = true; },
                    "Failed to create IWbemLocator object. (Error code 0x80004003)", {}, false},
        FailureCase{"connect fails",
                    [](FakeWmiScript& s) { s.connectResult = WBEM_E_INVALID_NAMESPACE; },
                    "Could not connect. (Error code 0x8004100e)", {"locator"}, false},
        FailureCase{"connect gives no services",
                    [](FakeWmiScript& s) { s.connectGivesNull = true; },
                    "Could not connect. (Error code 0x80004003)", {"locator"}, false},
        FailureCase{"blanket fails",
                    [](FakeWmiScript& s) { s.blanketResult = HRESULT(0x80070005u); },
                    "Could not set proxy blanket (Error code 0x80070005)", kAfterQuery, true},
        FailureCase{"query fails", [](FakeWmiScript& s) { s.queryResult = WBEM_E_INVALID_CLASS; },
                    "", kAfterQuery, true},
        FailureCase{"query answers S_FALSE", [](FakeWmiScript& s) { s.queryResult = S_FALSE; },
                    "", kAfterEnumerator, true},
        FailureCase{"query gives no enumerator",
                    [](FakeWmiScript& s) { s.queryGivesNull = true; }, "", kAfterQuery, true},
        FailureCase{"reset answers S_FALSE", [](FakeWmiScript& s) { s.resetResult = S_FALSE; },
                    "", kAfterEnumerator, true},
        FailureCase{"next finds nothing", [](FakeWmiScript& s) { s.nextResult = WBEM_S_FALSE; },
                    "", kAfterEnumerator, true},
        FailureCase{"next gives no object", [](FakeWmiScript& s) { s.nextGivesNull = true; }, "",
                    kAfterEnumerator, true},
        FailureCase{"names fail", [](FakeWmiScript& s) { s.namesResult = WBEM_E_FAILED; }, "",
                    kAfterObject, true},
        FailureCase{"names missing", [](FakeWmiScript& s) { s.namesGivesNull = true; }, "",
                    kAfterObject, true},
        FailureCase{"get fails",
                    [](FakeWmiScript& s) { s.properties[0].getResult = WBEM_E_NOT_FOUND; }, "",
                    kAfterObject, true},
        FailureCase{"value is a number",
                    [](FakeWmiScript& s) {
                        s.properties[0].type = VT_I4;
                        s.properties[0].number = 204;
                    },
                    "", kAfterObject, true},
        FailureCase{"value is null", [](FakeWmiScript& s) { s.properties[0].type = VT_NULL; }, "",
                    kAfterObject, true},
        FailureCase{"value too long for the buffer",
                    [](FakeWmiScript& s) { s.properties[0].text = std::wstring(128, L'A'); }, "",
                    kAfterObject, true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

struct ValueCase {
    std::vector<FakeProperty> properties;
    std::string text;
};

class BiosQueryValue : public BiosQuery, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(BiosQueryValue, KeepsTheLastStringCutBeforeItsFirstDot) {
    wmi.script.properties = GetParam().properties;
    wmi.script.namesLowerBound = 3;  // the bounds come from the array, not from zero
    const Outcome o = Run();
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.text, GetParam().text);
    ExpectBalanced();
}

INSTANTIATE_TEST_SUITE_P(
    Values, BiosQueryValue,
    ::testing::Values(
        ValueCase{{{L"SMBIOSBIOSVersion", VT_BSTR, L"Q7XT12W"}}, "Q7XT12W"},
        ValueCase{{{L"SMBIOSBIOSVersion", VT_BSTR, L".204"}}, ""},
        ValueCase{{{L"SMBIOSBIOSVersion", VT_BSTR, L"1.2.3"}}, "1"},
        ValueCase{{{L"SMBIOSBIOSVersion", VT_BSTR, std::wstring(127, L'B')}},
                  std::string(127, 'B')},
        // Every name is read; the last string value wins, others are passed over.
        ValueCase{{{L"A", VT_BSTR, L"FIRST.1"}, {L"B", VT_BSTR, L"SECOND.2"}}, "SECOND"},
        ValueCase{{{L"A", VT_BSTR, L"FIRST.1"},
                   {L"B", VT_I4, L"", 7},
                   {L"C", VT_BSTR, L"", 0, WBEM_E_NOT_FOUND}},
                  "FIRST"}));

// COM entry of the calling thread: a multithreaded apartment makes entering
// COM fail, and COM must not be left then; a single-threaded one is joined and
// left once.
TEST_F(BiosQuery, MultithreadedThreadCannotEnterAndDoesNotLeaveCom) {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    const Outcome o = Run();
    EXPECT_EQ(o.error, "Failed to initialize COM library. (Error code 0x80010106)");
    EXPECT_TRUE(wmi.log.calls.empty());
    ExpectBalanced(1);
    CoUninitialize();
    EXPECT_EQ(ambrel_platform::ComInitDepth(), 0);
}

TEST_F(BiosQuery, ApartmentThreadJoinsAndIsLeftAsFound) {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    const Outcome o = Run();
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.text, "K3P7Z");
    ExpectBalanced(1);
    CoUninitialize();
    EXPECT_EQ(ambrel_platform::ComInitDepth(), 0);
}

}  // namespace
