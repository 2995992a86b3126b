// A 32-bit Windows host for ambrel.dll, run under Wine: it loads the DLL with
// LoadLibraryA, finds the six exports with GetProcAddress and reads records by
// byte offset, comparing each with the Linux library's snapshot.
//   ambrel_wine_host MODE DLL WORK
// WORK holds profiles\ and expected\ (written on Linux); the host writes
// actual\ there. Modes:
//   records       every shared case; the driver server is registered
//   driver        the server's call log of the records run, call by call
//   folder        opening by folder (name from Wine's WMI and display
//                 devices) and by file, and the file held until close
//   unregistered  the presets with no server under the driver's ProgID and
//                 no display: nothing reaches a screen
//   x STEP        one step of the X stage (x_stage.cpp)
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <wbemidl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/host_library.h"
#include "windows/driver_script.h"
#include "windows/record_cases.h"
#include "windows/send_log.h"
#include "windows/x_stage.h"

using namespace ambrel_test;
using namespace ambrel_wine;

namespace {

int failures = 0;

void Fail(const std::string& what) {
    std::fprintf(stderr, "FAIL %s\n", what.c_str());
    ++failures;
}

void Check(bool ok, const std::string& what) {
    if (!ok) Fail(what);
}

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
    const std::string text = ReadText(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

HostLibrary Load(const char* path) {
    HostLibrary lib;
    HMODULE module = LoadLibraryA(path);
    if (module == nullptr) {
        std::fprintf(stderr, "FAIL LoadLibraryA(%s): error %lu\n", path, GetLastError());
        std::exit(1);
    }
    lib.handle = module;
    auto need = [module](const char* name) {
        FARPROC p = GetProcAddress(module, name);
        if (p == nullptr) {
            std::fprintf(stderr, "FAIL ambrel.dll does not export %s\n", name);
            std::exit(1);
        }
        return reinterpret_cast<void*>(p);
    };
    lib.Open = reinterpret_cast<decltype(lib.Open)>(need("Ambrel_Open"));
    lib.Close = reinterpret_cast<decltype(lib.Close)>(need("Ambrel_Close"));
    lib.GetErrorType = reinterpret_cast<decltype(lib.GetErrorType)>(need("Ambrel_GetErrorType"));
    lib.Setting = reinterpret_cast<decltype(lib.Setting)>(need("Ambrel_Setting"));
    lib.ResetAll = reinterpret_cast<decltype(lib.ResetAll)>(need("Ambrel_ResetAll"));
    lib.Cctapi = reinterpret_cast<decltype(lib.Cctapi)>(need("CCTAPI"));
    return lib;
}

bool Expected(const std::string& work, const std::string& name, Snapshot& s) {
    s.name = name;
    if (DecodeSnapshot(ReadBytes(work + "\\expected\\" + name + ".bin"), s)) return true;
    Fail(name + ": no Linux snapshot");
    return false;
}

// Byte-for-byte comparison of a record with the Linux one; a difference is
// reported by field, with both values where the field is a double.
void CompareRecord(const std::string& what, const std::vector<unsigned char>& onLinux,
                   const std::vector<unsigned char>& windows) {
    if (onLinux.size() != windows.size()) {
        Fail(what + ": record of " + std::to_string(windows.size()) + " bytes, Linux " +
             std::to_string(onLinux.size()));
        return;
    }
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < onLinux.size(); ++i) {
        if (onLinux[i] != windows[i] && differing++ == 0) first = i;
    }
    if (differing == 0) return;
    std::string detail = what + ": " + std::to_string(differing) + " bytes differ, first in " +
                         FieldAt(first);
    const size_t doubles[][2] = {{offset::strength, 1},    {offset::redXYZ, 12},
                                 {offset::warmGains, 15}};
    for (const auto& d : doubles) {
        if (first >= d[0] && first < d[0] + 8 * d[1]) {
            const size_t at = d[0] + (first - d[0]) / 8 * 8;
            double a, b;
            std::memcpy(&a, onLinux.data() + at, 8);
            std::memcpy(&b, windows.data() + at, 8);
            char values[96];
            std::snprintf(values, sizeof values, " (Linux %.17g, Windows %.17g)", a, b);
            detail += values;
        }
    }
    Fail(detail);
}

int Records(const HostLibrary& lib, const std::string& work) {
    CreateDirectoryA((work + "\\actual").c_str(), nullptr);
    int compared = 0;
    RunRecordCases(lib, work + "\\profiles\\", [&](const Snapshot& s) {
        WriteBytes(work + "\\actual\\" + s.name + ".bin", EncodeSnapshot(s));
        Snapshot onLinux;
        if (!Expected(work, s.name, onLinux)) return;
        ++compared;
        if (s.resultCompared) {
            Check(s.result == onLinux.result, s.name + ": result " + std::to_string(s.result) +
                                                ", Linux " + std::to_string(onLinux.result));
            Check(s.aux == onLinux.aux, s.name + ": source " + std::to_string(s.aux) + ", Linux " +
                                          std::to_string(onLinux.aux));
        } else {
            // With the test server registered every send is accepted.
            Check(s.result == 0, s.name + ": send gave " + std::to_string(s.result));
        }
        CompareRecord(s.name, onLinux.record, s.record);
        for (const ProfileCase& p : ProfileCases()) {
            if (s.name == std::string("open.") + p.file) {
                Check(s.result == p.errorType, s.name + ": error type " + std::to_string(s.result));
            }
        }
    });
    std::fprintf(stderr, "records: %d snapshots compared with Linux\n", compared);
    return compared > 0 ? 0 : 1;
}

// ------------------------------------------------------------ the driver log

int Driver(const std::string& work) {
    std::vector<std::string> expected;
    for (const DriverSend& send : DriverSends()) {
        std::vector<unsigned char> ramp(offset::planeBytes * 3);
        if (send.mode == kResetAll) {
            for (int p = 0; p < 3; ++p) {
                for (int i = 0; i < 256; ++i) {
                    const uint16_t v = static_cast<uint16_t>(i * 256);
                    std::memcpy(ramp.data() + p * offset::planeBytes + i * 2, &v, 2);
                }
            }
        } else {
            Snapshot onLinux;
            if (!Expected(work, send.snapshot, onLinux)) return 1;
            std::memcpy(ramp.data(), onLinux.record.data() + offset::outputRamp, ramp.size());
        }
        for (std::string& line : ExpectedSendLog(ramp, send.level)) expected.push_back(line);
    }
    const std::vector<std::string> log = Lines(ReadText(work + "\\driver.log"));
    for (size_t i = 0; i < expected.size() || i < log.size(); ++i) {
        const std::string want = i < expected.size() ? expected[i] : "(end of log)";
        const std::string got = i < log.size() ? log[i] : "(end of log)";
        if (want != got) {
            size_t column = 0;
            while (column < want.size() && column < got.size() && want[column] == got[column]) ++column;
            const size_t from = column < 40 ? 0 : column - 40;
            Fail("driver log line " + std::to_string(i + 1) + " from column " + std::to_string(column + 1) +
                 ": expected \"" + want.substr(from, 80) + "\", got \"" + got.substr(from, 80) + "\"");
            break;
        }
    }
    std::fprintf(stderr, "driver: %zu log lines checked for %zu sends\n", log.size(),
                 DriverSends().size());
    return 0;
}

int Unregistered(const HostLibrary& lib, const std::string& work) {
    const std::string logPath = work + "\\driver.log";
    const std::string before = ReadText(logPath);
    int32_t source = 0;
    DisplayColorContext* c = lib.Open((work + "\\profiles\\" + kMakerProfile).c_str(), &source);
    Check(c != nullptr && source == 1, "unregistered: profile not opened");
    if (c == nullptr) return 1;
    Check(lib.Setting(c, 1) == -11, "unregistered: Ambrel_Setting(c, 1) did not give -11");
    // The record is updated before the send fails.
    Snapshot onLinux;
    if (Expected(work, "send.setting1", onLinux)) CompareRecord("unregistered setting1", onLinux.record, RecordBytes(c));
    Check(lib.ResetAll() == -11, "unregistered: Ambrel_ResetAll() did not give -11");
    lib.Close(c);
    Check(ReadText(logPath) == before, "unregistered: the server was still called");
    return 0;
}

// ------------------------------------------------------- folder and held file

// SMBIOSBIOSVersion as Wine's WMI gives it, asked for independently of the
// library (SELECT *, the property by name).
bool WmiBiosVersion(std::string& version) {
    bool ok = false;
    const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(entered)) return false;
    IWbemLocator* locator = nullptr;
    IWbemServices* services = nullptr;
    IEnumWbemClassObject* rows = nullptr;
    IWbemClassObject* row = nullptr;
    BSTR ns = SysAllocString(L"ROOT\\CIMV2");
    BSTR language = SysAllocString(L"WQL");
    BSTR query = SysAllocString(L"SELECT * FROM Win32_BIOS");
    if (SUCCEEDED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWbemLocator, reinterpret_cast<void**>(&locator))) &&
        SUCCEEDED(locator->ConnectServer(ns, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services)) &&
        SUCCEEDED(CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                    RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                                    EOAC_NONE)) &&
        SUCCEEDED(services->ExecQuery(language, query,
                                      WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                      nullptr, &rows))) {
        ULONG returned = 0;
        if (rows->Next(WBEM_INFINITE, 1, &row, &returned) == WBEM_S_NO_ERROR && returned == 1) {
            VARIANT value;
            VariantInit(&value);
            if (SUCCEEDED(row->Get(L"SMBIOSBIOSVersion", 0, &value, nullptr, nullptr)) &&
                V_VT(&value) == VT_BSTR) {
                char text[512] = "";
                WideCharToMultiByte(CP_ACP, 0, V_BSTR(&value), -1, text, sizeof text, nullptr, nullptr);
                version = text;
                ok = true;
            }
            VariantClear(&value);
        }
    }
    if (row) row->Release();
    if (rows) rows->Release();
    if (services) services->Release();
    if (locator) locator->Release();
    SysFreeString(query);
    SysFreeString(language);
    SysFreeString(ns);
    CoUninitialize();
    return ok;
}

// The first active, non-mirroring monitor's device ID and its adapter's.
bool DisplayIds(std::string& adapterId, std::string& monitorId) {
    auto narrow = [](const WCHAR* w) {
        char text[256] = "";
        WideCharToMultiByte(CP_ACP, 0, w, -1, text, sizeof text, nullptr, nullptr);
        return std::string(text);
    };
    for (DWORD a = 0;; ++a) {
        DISPLAY_DEVICEW adapter = {};
        adapter.cb = sizeof adapter;
        if (!EnumDisplayDevicesW(nullptr, a, &adapter, 0)) return false;
        std::fprintf(stderr, "adapter %lu: %s, flags 0x%lx\n", a, narrow(adapter.DeviceID).c_str(),
                     adapter.StateFlags);
        for (DWORD m = 0;; ++m) {
            DISPLAY_DEVICEW monitor = {};
            monitor.cb = sizeof monitor;
            if (!EnumDisplayDevicesW(adapter.DeviceName, m, &monitor, 0)) break;
            std::fprintf(stderr, "  monitor %lu: %s, flags 0x%lx\n", m,
                         narrow(monitor.DeviceID).c_str(), monitor.StateFlags);
            if ((monitor.StateFlags & DISPLAY_DEVICE_ACTIVE) &&
                !(monitor.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER)) {
                adapterId = narrow(adapter.DeviceID);
                monitorId = narrow(monitor.DeviceID);
                return true;
            }
        }
    }
}

// BIOS_VENDOR_LLHHPPPP: the BIOS version up to its first '.', the adapter's
// PCI vendor, the EDID packing of the monitor's three letters (low byte
// first) and its product code.
bool ExpectedBaseName(std::string& name) {
    std::string bios, adapter, monitor;
    if (!WmiBiosVersion(bios)) {
        Fail("folder: Wine's WMI gave no Win32_BIOS.SMBIOSBIOSVersion");
        return false;
    }
    if (!DisplayIds(adapter, monitor) || adapter.size() < 12 || monitor.size() < 15) {
        Fail("folder: Wine reports no active monitor with full device IDs");
        return false;
    }
    std::fprintf(stderr, "WMI SMBIOSBIOSVersion: \"%s\"\n", bios.c_str());
    bios = bios.substr(0, bios.find('.'));
    const std::string vendor = adapter.substr(8, 4);
    const std::string letters = monitor.substr(8, 3);
    const unsigned code = (letters[0] & 31u) << 10 | (letters[1] & 31u) << 5 | (letters[2] & 31u);
    char packed[8];
    std::snprintf(packed, sizeof packed, "%02X%02X", code & 0xFF, code >> 8);
    name = bios + "_" + vendor + "_" + packed + monitor.substr(11, 4);
    std::fprintf(stderr, "expected profile base name: %s\n", name.c_str());
    return true;
}

// Whether a handle other than ours has the file open: an exclusive open fails then.
bool HeldOpen(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

int Folder(const HostLibrary& lib, const std::string& work) {
    std::string base;
    if (!ExpectedBaseName(base)) return 1;
    Snapshot onLinux;
    if (!Expected(work, std::string("open.") + kMakerProfile, onLinux)) return 1;
    const std::string profile = work + "\\profiles\\" + kMakerProfile;

    const struct {
        const char* folder;
        std::string file;
    } layouts[] = {{"folder_plain", base + ".icm"}, {"folder_qalu", "QALU_" + base + ".icm"}};
    for (const auto& l : layouts) {
        const std::string folder = work + "\\" + l.folder;
        const std::string path = folder + "\\" + l.file;
        CreateDirectoryA(folder.c_str(), nullptr);
        Check(CopyFileA(profile.c_str(), path.c_str(), FALSE) != 0, "folder: cannot copy the profile");
        int32_t source = 99;
        DisplayColorContext* c = lib.Open(folder.c_str(), &source);
        Check(c != nullptr && source == 0, std::string(l.folder) + ": source " + std::to_string(source));
        Check(lib.GetErrorType() == 0, std::string(l.folder) + ": error type");
        if (c != nullptr) CompareRecord(l.folder, onLinux.record, RecordBytes(c));
        Check(HeldOpen(path), std::string(l.folder) + ": the profile is not held while open");
        lib.Close(c);
        Check(!HeldOpen(path), std::string(l.folder) + ": the profile is still held after close");
    }

    // A folder holding another machine's profile only: the defaults.
    const std::string other = work + "\\folder_other";
    CreateDirectoryA(other.c_str(), nullptr);
    CopyFileA(profile.c_str(), (other + "\\X" + base + ".icm").c_str(), FALSE);
    int32_t source = 99;
    lib.Close(lib.Open(other.c_str(), &source));
    Check(source == 2, "folder_other: source " + std::to_string(source));

    // By file, with '\' separators: held until the next open releases it.
    DisplayColorContext* c = lib.Open(profile.c_str(), &source);
    Check(c != nullptr && source == 1, "by file: source " + std::to_string(source));
    if (c != nullptr) CompareRecord("by file", onLinux.record, RecordBytes(c));
    Check(HeldOpen(profile), "by file: the profile is not held while open");
    lib.Open((work + "\\profiles\\absent.icm").c_str(), &source);
    Check(!HeldOpen(profile), "by file: the next Ambrel_Open did not release the profile");
    lib.Close(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool xStep = argc == 5 && std::strcmp(argv[1], "x") == 0;
    if (argc != 4 && !xStep) {
        std::fprintf(stderr, "usage: %s records|driver|folder|unregistered DLL WORK\n"
                             "       %s x DLL WORK STEP\n", argv[0], argv[0]);
        return 2;
    }
    const std::string mode = xStep ? std::string("x ") + argv[4] : std::string(argv[1]);
    const std::string work = argv[3];
    int status = 2;
    if (mode == "driver") {
        status = Driver(work);
    } else {
        const HostLibrary lib = Load(argv[2]);
        if (mode == "records") status = Records(lib, work);
        else if (mode == "folder") status = Folder(lib, work);
        else if (mode == "unregistered") status = Unregistered(lib, work);
        else if (xStep) status = XStageStep(lib, work, argv[4]);
    }
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", mode.c_str(), failures == 0 && status == 0 ? "passed" : "FAILED");
    return failures == 0 ? status : 1;
}
