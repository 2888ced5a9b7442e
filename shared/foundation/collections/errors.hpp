#pragma once

#include <string_view>
#include <typeinfo>

/// The collection templates fail through these, which keeps the throwing code out of every instantiation.
namespace quorvel::SharedUtility::detail {

[[noreturn]] void ThrowError(std::string_view message);
[[noreturn]] void ThrowKeyNotFound();
[[noreturn]] void ThrowDuplicateKey();
[[noreturn]] void ThrowIndexOutOfRange();
[[noreturn]] void ThrowWrongType(const std::type_info& actual);

}  // namespace quorvel::SharedUtility::detail
