// VARIANT and one-dimensional SAFEARRAY for the POSIX build: the BSTR and
// LONG element types that the WMI layer hands out.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/posix/class_registry.h"
#include "platform/posix/oleaut_api.h"

namespace {

std::atomic<long> liveSafeArrays{0};

bool ElementAt(SAFEARRAY* array, LONG* indices, void** element, HRESULT* failure) {
    if (array == nullptr || indices == nullptr) {
        *failure = E_INVALIDARG;
        return false;
    }
    const SAFEARRAYBOUND& bound = array->rgsabound[0];
    // 64-bit arithmetic: lLbound + cElements may pass LONG's range.
    const int64_t offset = int64_t(indices[0]) - int64_t(bound.lLbound);
    if (offset < 0 || offset >= int64_t(bound.cElements)) {
        *failure = DISP_E_BADINDEX;
        return false;
    }
    *element = static_cast<char*>(array->pvData) + offset * array->cbElements;
    return true;
}

bool HoldsBstrs(const SAFEARRAY* array) { return (array->fFeatures & FADF_BSTR) != 0; }

}  // namespace

namespace ambrel_platform {

long LiveSafeArrayCount() { return liveSafeArrays.load(); }

}  // namespace ambrel_platform

void WINAPI VariantInit(VARIANTARG* value) {
    if (value == nullptr) return;
    value->vt = VT_EMPTY;
}

HRESULT WINAPI VariantClear(VARIANTARG* value) {
    if (value == nullptr) return E_INVALIDARG;
    switch (value->vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
        break;
    case VT_BSTR:
        SysFreeString(value->bstrVal);
        break;
    case VT_ARRAY | VT_BSTR:
    case VT_ARRAY | VT_I4:
        SafeArrayDestroy(value->parray);
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    value->vt = VT_EMPTY;
    return S_OK;
}

SAFEARRAY* WINAPI SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
    size_t elementSize = 0;
    if (vt == VT_BSTR) {
        elementSize = sizeof(BSTR);
    } else if (vt == VT_I4) {
        elementSize = sizeof(LONG);
    } else {
        return nullptr;
    }
    SAFEARRAY* array = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (array == nullptr) return nullptr;
    array->pvData = std::calloc(elements == 0 ? 1 : elements, elementSize);
    if (array->pvData == nullptr) {
        std::free(array);
        return nullptr;
    }
    array->cDims = 1;
    array->fFeatures = (vt == VT_BSTR) ? FADF_BSTR : 0;
    array->cbElements = static_cast<ULONG>(elementSize);
    array->rgsabound[0].cElements = elements;
    array->rgsabound[0].lLbound = lowerBound;
    ++liveSafeArrays;
    return array;
}

HRESULT WINAPI SafeArrayDestroy(SAFEARRAY* array) {
    if (array == nullptr) return S_OK;
    if (HoldsBstrs(array)) {
        BSTR* items = static_cast<BSTR*>(array->pvData);
        for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) SysFreeString(items[i]);
    }
    std::free(array->pvData);
    std::free(array);
    --liveSafeArrays;
    return S_OK;
}

UINT WINAPI SafeArrayGetDim(SAFEARRAY* array) { return array == nullptr ? 0 : array->cDims; }

HRESULT WINAPI SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* lowerBound) {
    if (array == nullptr || lowerBound == nullptr) return E_INVALIDARG;
    if (dimension != 1) return DISP_E_BADINDEX;
    *lowerBound = array->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT WINAPI SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* upperBound) {
    if (array == nullptr || upperBound == nullptr) return E_INVALIDARG;
    if (dimension != 1) return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& bound = array->rgsabound[0];
    *upperBound = static_cast<LONG>(int64_t(bound.lLbound) + int64_t(bound.cElements) - 1);
    return S_OK;
}

HRESULT WINAPI SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value) {
    if (value == nullptr) return E_INVALIDARG;
    void* element = nullptr;
    HRESULT failure = S_OK;
    if (!ElementAt(array, indices, &element, &failure)) return failure;
    if (HoldsBstrs(array)) {
        const BSTR stored = *static_cast<BSTR*>(element);
        BSTR copy = nullptr;
        if (stored != nullptr) {
            copy = SysAllocString(stored);
            if (copy == nullptr) return E_OUTOFMEMORY;
        }
        *static_cast<BSTR*>(value) = copy;
        return S_OK;
    }
    std::memcpy(value, element, array->cbElements);
    return S_OK;
}

HRESULT WINAPI SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value) {
    void* element = nullptr;
    HRESULT failure = S_OK;
    if (!ElementAt(array, indices, &element, &failure)) return failure;
    if (HoldsBstrs(array)) {
        // value is the BSTR itself, as on Windows.
        const BSTR given = static_cast<BSTR>(value);
        BSTR copy = nullptr;
        if (given != nullptr) {
            copy = SysAllocString(given);
            if (copy == nullptr) return E_OUTOFMEMORY;
        }
        BSTR* slot = static_cast<BSTR*>(element);
        SysFreeString(*slot);
        *slot = copy;
        return S_OK;
    }
    if (value == nullptr) return E_INVALIDARG;
    std::memcpy(element, value, array->cbElements);
    return S_OK;
}
