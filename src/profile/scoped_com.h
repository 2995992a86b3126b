// Scope guards for what COM and OLE Automation hand out, so that every
// interface, text, value and array is released on every path.
#pragma once

#include "platform/win32.h"

namespace ambrel {

template <typename Interface>
class ScopedInterface {
public:
    ScopedInterface() = default;
    ~ScopedInterface() {
        if (pointer_ != nullptr) pointer_->Release();
    }
    ScopedInterface(const ScopedInterface&) = delete;
    ScopedInterface& operator=(const ScopedInterface&) = delete;

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    // For an out-parameter; the guard must be empty.
    Interface** out() { return &pointer_; }

private:
    Interface* pointer_ = nullptr;
};

class ScopedBstr {
public:
    ScopedBstr() = default;
    explicit ScopedBstr(BSTR text) : text_(text) {}
    ~ScopedBstr() { SysFreeString(text_); }
    ScopedBstr(const ScopedBstr&) = delete;
    ScopedBstr& operator=(const ScopedBstr&) = delete;

    BSTR get() const { return text_; }
    BSTR* out() { return &text_; }

private:
    BSTR text_ = nullptr;
};

class ScopedVariant {
public:
    ScopedVariant() { VariantInit(&value_); }
    ~ScopedVariant() { VariantClear(&value_); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;

    VARIANT* get() { return &value_; }

private:
    VARIANT value_;
};

class ScopedSafeArray {
public:
    ScopedSafeArray() = default;
    ~ScopedSafeArray() {
        if (array_ != nullptr) SafeArrayDestroy(array_);
    }
    ScopedSafeArray(const ScopedSafeArray&) = delete;
    ScopedSafeArray& operator=(const ScopedSafeArray&) = delete;

    SAFEARRAY* get() const { return array_; }
    SAFEARRAY** out() { return &array_; }

private:
    SAFEARRAY* array_ = nullptr;
};

}  // namespace ambrel
