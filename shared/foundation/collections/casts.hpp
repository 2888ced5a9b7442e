#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>

#include "shared/foundation/collections/errors.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::SharedUtility {

/// The object as the derived type that it must be; any other type fails an assertion that names it.
template <class To, class From>
requires std::is_polymorphic_v<From>
auto& As(From& object) {
    auto* derived = dynamic_cast<std::conditional_t<std::is_const_v<From>, const To, To>*>(&object);
    if (!derived) {
        detail::ThrowWrongType(typeid(object));
    }
    return *derived;
}

template <class To, class From>
auto As(const std::shared_ptr<From>& object) {
    if (!object) {
        Assert::Fail("Passed object is null");
    }
    auto& derived = As<To>(*object);
    return std::shared_ptr<std::remove_reference_t<decltype(derived)>>(object, &derived);
}

}  // namespace quorvel::SharedUtility
