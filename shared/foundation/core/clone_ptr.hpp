#pragma once

#include <concepts>
#include <memory>
#include <utility>

#include "shared/foundation/core/assert.hpp"

namespace quorvel {

/// An optional value with an identity. Copying it copies the object (through `Clone` if it has kinds) and a const one
/// gives const access, as with any value; yet a mod's proxy can `Share` the object and keep it alive.
template <class T>
class ClonePtr {
public:
    using element_type = T;

    ClonePtr() = default;
    ClonePtr(std::nullptr_t) {}
    template <std::derived_from<T> Kind>
    ClonePtr(Kind value) : _object(std::make_shared<Kind>(std::move(value))) {}
    /// Takes the very object, which its other owners go on seeing.
    explicit ClonePtr(std::shared_ptr<T> object) : _object(std::move(object)) {}

    ClonePtr(const ClonePtr& other) : _object(other ? Copy(*other) : nullptr) {}
    ClonePtr(ClonePtr&&) noexcept = default;
    ClonePtr& operator=(ClonePtr other) noexcept {
        _object = std::move(other._object);
        return *this;
    }

    explicit operator bool() const { return _object != nullptr; }
    T* get() { return _object.get(); }
    const T* get() const { return _object.get(); }
    T& operator*() { return Checked(); }
    const T& operator*() const { return Checked(); }
    T* operator->() { return &Checked(); }
    const T* operator->() const { return &Checked(); }

    std::shared_ptr<T> Share() { return _object; }
    std::shared_ptr<const T> Share() const { return _object; }

private:
    static std::shared_ptr<T> Copy(const T& object) {
        if constexpr (std::is_polymorphic_v<T>) {
            return object.Clone();
        } else {
            return std::make_shared<T>(object);
        }
    }

    T& Checked() const {
        Assert::Fatal(_object, "The value is absent");
        return *_object;
    }

    std::shared_ptr<T> _object;
};

}  // namespace quorvel
