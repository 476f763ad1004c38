#pragma once

#include "recorder/core/failure.h"

#include <unknwn.h>

#include <string_view>
#include <utility>

namespace kelo::recorder {

// Every COM and Media Foundation call reports through an HRESULT; a failed one ends the
// step it belongs to.
inline void checkHr(HRESULT result, std::string_view stage) {
    throwIfFailed(static_cast<HResult>(result), stage);
}

// Holds one reference to a COM object and releases it when it goes.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For the out parameter of a call that hands over a new reference.
    T** put() {
        reset();
        return &p_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }
    void reset() {
        if (p_) std::exchange(p_, nullptr)->Release();
    }

private:
    T* p_ = nullptr;
};

}  // namespace kelo::recorder
