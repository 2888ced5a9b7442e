/*
 * Turns failures in the collection templates into exceptions: standard types for keys and indexes,
 * an assertion failure for a wrong type.
 */
#include "shared/foundation/collections/errors.hpp"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include <cxxabi.h>

#include "shared/foundation/core/assert.hpp"

namespace quorvel::SharedUtility::detail {

void ThrowError(std::string_view message) {
    throw std::runtime_error(std::string(message));
}

void ThrowKeyNotFound() {
    throw std::out_of_range("The given key was not present");
}

void ThrowDuplicateKey() {
    throw std::invalid_argument("An item with the same key has already been added");
}

void ThrowIndexOutOfRange() {
    throw std::out_of_range("Index was out of range");
}

void ThrowWrongType(const std::type_info& actual) {
    // The demangler allocates with `malloc`, hence `std::free`; it returns null on failure.
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(actual.name(), nullptr, nullptr, nullptr), std::free);
    const std::string_view name = demangled ? demangled.get() : actual.name();
    // "a::B" gives "B"; without a colon, `npos + 1` wraps to 0 and keeps the whole name.
    Assert::Fail("Passed object is {}", name.substr(name.rfind(':') + 1));
}

}  // namespace quorvel::SharedUtility::detail
