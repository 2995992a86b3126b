// The platform layer's own WMI over a fake DMI tree: the answers and failure
// codes WMI gives, and every object released.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/class_registry.h"
#include "platform/posix/sysfs_root.h"
#include "platform/posix/wmi_locator.h"
#include "platform/win32.h"
#include "support/sysfs_tree.h"

using namespace ambrel_test;

namespace {

class PlatformWmi : public ::testing::Test {
protected:
    void SetUp() override {
        ambrel_platform::ResetClassRegistry();
        ambrel_platform::SetSysfsRoot(tree.root());
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWbemLocator, reinterpret_cast<void**>(&locator)),
                  S_OK);
    }
    void TearDown() override {
        if (services != nullptr) services->Release();
        if (locator != nullptr) locator->Release();
        CoUninitialize();
        ambrel_platform::ResetSysfsRoot();
        EXPECT_EQ(ambrel_platform::LiveWmiObjectCount(), 0);
        EXPECT_EQ(ambrel_platform::LiveSafeArrayCount(), 0);
    }

    HRESULT Connect(const wchar_t* space) {
        BSTR name = SysAllocString(space);
        const HRESULT hr =
            locator->ConnectServer(name, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services);
        SysFreeString(name);
        return hr;
    }

    HRESULT Query(const wchar_t* language, const wchar_t* text, IEnumWbemClassObject** result) {
        BSTR l = SysAllocString(language);
        BSTR q = SysAllocString(text);
        const HRESULT hr = services->ExecQuery(l, q, WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, result);
        SysFreeString(l);
        SysFreeString(q);
        return hr;
    }

    // The SMBIOSBIOSVersion value of the one Win32_BIOS object, or "<type N>".
    std::wstring BiosVersion() {
        IEnumWbemClassObject* found = nullptr;
        EXPECT_EQ(Query(L"WQL", L"Select SMBIOSBIOSVersion from Win32_BIOS", &found), S_OK);
        if (found == nullptr) return L"<no enumerator>";
        IWbemClassObject* objects[2] = {};
        ULONG returned = 0;
        EXPECT_EQ(found->Reset(), S_OK);
        EXPECT_EQ(found->Next(WBEM_INFINITE, 2, objects, &returned), WBEM_S_FALSE);
        EXPECT_EQ(returned, 1u);
        std::wstring text = L"<no object>";
        if (returned == 1) {
            SAFEARRAY* names = nullptr;
            EXPECT_EQ(objects[0]->GetNames(nullptr, 0x70, nullptr, &names), S_OK);
            LONG lower = 0, upper = 0;
            SafeArrayGetLBound(names, 1, &lower);
            SafeArrayGetUBound(names, 1, &upper);
            EXPECT_EQ(upper - lower, 0);  // only the selected property
            BSTR name = nullptr;
            SafeArrayGetElement(names, &lower, &name);
            EXPECT_STREQ(name, L"SMBIOSBIOSVersion");
            VARIANT value;
            VariantInit(&value);
            EXPECT_EQ(objects[0]->Get(name, 0, &value, nullptr, nullptr), S_OK);
            text = value.vt == VT_BSTR ? std::wstring(value.bstrVal)
                                       : L"<type " + std::to_wstring(value.vt) + L">";
            VariantClear(&value);
            SysFreeString(name);
            SafeArrayDestroy(names);
            objects[0]->Release();
        }
        found->Release();
        return text;
    }

    SysfsTree tree;
    IWbemLocator* locator = nullptr;
    IWbemServices* services = nullptr;
};

TEST_F(PlatformWmi, AnswersTheBiosVersionWithoutTheLineEnd) {
    tree.SetBiosVersion("K3P7Z.204");
    ASSERT_EQ(Connect(L"root\\cimv2"), S_OK);
    EXPECT_EQ(CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                                EOAC_NONE),
              S_OK);
    EXPECT_EQ(BiosVersion(), L"K3P7Z.204");
}

TEST_F(PlatformWmi, AMissingDmiAttributeIsANullValue) {
    ASSERT_EQ(Connect(L"ROOT\\CIMV2"), S_OK);
    EXPECT_EQ(BiosVersion(), L"<type 1>");
}

TEST_F(PlatformWmi, FailsAsWmiDoesForOtherNamespacesQueriesAndClasses) {
    EXPECT_EQ(Connect(L"root\\default"), WBEM_E_INVALID_NAMESPACE);
    EXPECT_EQ(services, nullptr);
    ASSERT_EQ(Connect(L"\\\\.\\root\\cimv2"), S_OK);
    IEnumWbemClassObject* result = reinterpret_cast<IEnumWbemClassObject*>(this);
    EXPECT_EQ(Query(L"WQL", L"Select Name from Win32_Processor", &result), WBEM_E_INVALID_CLASS);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(Query(L"WQL", L"Select Nonsense from Win32_BIOS", &result), WBEM_E_INVALID_QUERY);
    EXPECT_EQ(Query(L"WQL", L"Win32_BIOS", &result), WBEM_E_INVALID_QUERY);
    EXPECT_EQ(Query(L"SQL", L"Select SMBIOSBIOSVersion from Win32_BIOS", &result),
              WBEM_E_INVALID_QUERY_TYPE);
    EXPECT_EQ(result, nullptr);
}

TEST_F(PlatformWmi, ProxyBlanketNeedsAProxy) {
    // The locator is an in-process object, not a proxy.
    EXPECT_EQ(CoSetProxyBlanket(locator, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                                EOAC_NONE),
              E_NOINTERFACE);
    EXPECT_EQ(CoSetProxyBlanket(nullptr, 0, 0, nullptr, 0, 0, nullptr, 0), E_INVALIDARG);
}

TEST(PlatformCom, CreationNeedsComAndARegisteredClass) {
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IWbemLocator, &object),
              CO_E_NOTINITIALIZED);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IWbemServices, &object),
              E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    CoUninitialize();
    EXPECT_EQ(ambrel_platform::LiveWmiObjectCount(), 0);
}

}  // namespace
