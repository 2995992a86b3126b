#include "support/fake_driver.h"

#include <algorithm>
#include <cstring>

namespace ambrel_test {
namespace {

// IUnknown's identifier, spelled here so the fake needs nothing from the library.
constexpr IID kUnknownId = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

constexpr int32_t kLargestCopy = 1 << 16;  // a sane bound on what the fake copies

std::vector<uint8_t> CopyBytes(const BYTE* data, int32_t size) {
    if (data == nullptr || size <= 0 || size > kLargestCopy) return {};
    return std::vector<uint8_t>(data, data + size);
}

#define AMBREL_FAKE_UNUSED(n) \
    HRESULT STDMETHODCALLTYPE Unused##n() override { return Placeholder(1##n - 100); }

class FakeDriverObject final : public ambrel_platform::DriverInterface {
public:
    explicit FakeDriverObject(FakeDriverServer& server) : server_(server) {
        ++server_.objectsCreated;
        ++server_.liveObjects;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == kUnknownId || riid == ambrel_platform::IID_DriverInterface) {
            *object = static_cast<ambrel_platform::DriverInterface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            --server_.liveObjects;
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE LookupDisplay(BSTR deviceName, int32_t index, int32_t* displayId,
                                            int32_t* deviceType) override {
        DriverCall call;
        call.method = DriverMethod::LookupDisplay;
        call.slot = 3;
        if (deviceName != nullptr) call.deviceName = deviceName;
        call.index = index;
        server_.calls.push_back(call);
        const auto& answers = server_.script.lookups;
        if (index < 0 || static_cast<size_t>(index) >= answers.size()) return E_FAIL;
        const LookupAnswer& a = answers[index];
        if (a.writes) {
            if (displayId != nullptr) *displayId = a.displayId;
            if (deviceType != nullptr) *deviceType = a.deviceType;
        }
        return a.result;
    }

    HRESULT STDMETHODCALLTYPE WriteGammaRamp(int32_t displayId, int32_t byteCount, BYTE* ramp,
                                             int32_t* status) override {
        DriverCall call;
        call.method = DriverMethod::WriteGammaRamp;
        call.slot = 26;
        call.displayId = displayId;
        call.size = byteCount;
        call.bytes = CopyBytes(ramp, byteCount);
        server_.calls.push_back(call);
        if (status != nullptr) *status = server_.script.rampStatus;
        return server_.script.rampResult;
    }

    HRESULT STDMETHODCALLTYPE ReadSettingsBlock(const GUID* blockId, int32_t size, BYTE* block,
                                                int32_t* status) override {
        server_.calls.push_back(
            SettingsCall(DriverMethod::ReadSettingsBlock, 43, blockId, size, block));
        const FakeDriverScript& s = server_.script;
        if (SUCCEEDED(s.readResult) && s.readStatus == 0 && block != nullptr && size > 0) {
            const size_t n = std::min(s.readFill.size(), static_cast<size_t>(size));
            if (n > 0) std::memcpy(block, s.readFill.data(), n);
        }
        if (status != nullptr) *status = s.readStatus;
        return s.readResult;
    }

    HRESULT STDMETHODCALLTYPE WriteSettingsBlock(const GUID* blockId, int32_t size, BYTE* block,
                                                 int32_t* status) override {
        server_.calls.push_back(
            SettingsCall(DriverMethod::WriteSettingsBlock, 44, blockId, size, block));
        if (status != nullptr) *status = server_.script.writeStatus;
        return server_.script.writeResult;
    }

    AMBREL_FAKE_UNUSED(04) AMBREL_FAKE_UNUSED(05) AMBREL_FAKE_UNUSED(06) AMBREL_FAKE_UNUSED(07)
    AMBREL_FAKE_UNUSED(08) AMBREL_FAKE_UNUSED(09) AMBREL_FAKE_UNUSED(10) AMBREL_FAKE_UNUSED(11)
    AMBREL_FAKE_UNUSED(12) AMBREL_FAKE_UNUSED(13) AMBREL_FAKE_UNUSED(14) AMBREL_FAKE_UNUSED(15)
    AMBREL_FAKE_UNUSED(16) AMBREL_FAKE_UNUSED(17) AMBREL_FAKE_UNUSED(18) AMBREL_FAKE_UNUSED(19)
    AMBREL_FAKE_UNUSED(20) AMBREL_FAKE_UNUSED(21) AMBREL_FAKE_UNUSED(22) AMBREL_FAKE_UNUSED(23)
    AMBREL_FAKE_UNUSED(24) AMBREL_FAKE_UNUSED(25) AMBREL_FAKE_UNUSED(27) AMBREL_FAKE_UNUSED(28)
    AMBREL_FAKE_UNUSED(29) AMBREL_FAKE_UNUSED(30) AMBREL_FAKE_UNUSED(31) AMBREL_FAKE_UNUSED(32)
    AMBREL_FAKE_UNUSED(33) AMBREL_FAKE_UNUSED(34) AMBREL_FAKE_UNUSED(35) AMBREL_FAKE_UNUSED(36)
    AMBREL_FAKE_UNUSED(37) AMBREL_FAKE_UNUSED(38) AMBREL_FAKE_UNUSED(39) AMBREL_FAKE_UNUSED(40)
    AMBREL_FAKE_UNUSED(41) AMBREL_FAKE_UNUSED(42)

private:
    ~FakeDriverObject() = default;

    HRESULT Placeholder(int slot) {
        DriverCall call;
        call.slot = slot;
        server_.calls.push_back(call);
        return E_NOTIMPL;
    }

    static DriverCall SettingsCall(DriverMethod method, int slot, const GUID* blockId,
                                   int32_t size, const BYTE* block) {
        DriverCall call;
        call.method = method;
        call.slot = slot;
        if (blockId != nullptr) call.blockId = *blockId;
        call.size = size;
        call.bytes = CopyBytes(block, size);
        if (call.bytes.size() >= 36) {
            std::memcpy(&call.displayId, call.bytes.data() + 8, sizeof call.displayId);
            std::memcpy(&call.level, call.bytes.data() + 32, sizeof call.level);
        }
        return call;
    }

    FakeDriverServer& server_;
    ULONG references_ = 1;
};

#undef AMBREL_FAKE_UNUSED

}  // namespace

uint16_t DriverCall::RampEntry(int plane, int i) const {
    const size_t at = (static_cast<size_t>(plane) * 256 + static_cast<size_t>(i)) * 2;
    if (at + 2 > bytes.size()) return 0;
    uint16_t v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

ambrel_platform::ClassFactory FakeDriverServer::Factory() {
    return [this](REFIID riid, void** object) -> HRESULT {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (FAILED(script.createResult)) return script.createResult;
        ambrel_platform::DriverInterface* created = CreateObject();
        const HRESULT result = created->QueryInterface(riid, object);
        created->Release();
        return result;
    };
}

ambrel_platform::DriverInterface* FakeDriverServer::CreateObject() { return new FakeDriverObject(*this); }

std::vector<DriverMethod> FakeDriverServer::Order() const {
    std::vector<DriverMethod> order;
    for (const DriverCall& c : calls) order.push_back(c.method);
    return order;
}

const DriverCall* FakeDriverServer::Find(DriverMethod method) const {
    for (const DriverCall& c : calls) {
        if (c.method == method) return &c;
    }
    return nullptr;
}

int FakeDriverServer::Count(DriverMethod method) const {
    int n = 0;
    for (const DriverCall& c : calls) n += c.method == method ? 1 : 0;
    return n;
}

}  // namespace ambrel_test
