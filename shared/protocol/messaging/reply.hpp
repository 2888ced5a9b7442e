#pragma once

#include <functional>
#include <optional>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/errors/server_exception.hpp"

namespace quorvel {

template <class Result = void>
struct Reply;

/// How a request ended. A lost connection and a time-out are errors of the type `CouldNotConnect`.
template <>
struct Reply<void> {
    std::optional<ServerException> Error;

    bool Is(ErrorTypes type) const { return Error && Error->ErrorType == type; }

    void ThrowIfError() const {
        if (Error) {
            throw *Error;
        }
    }
};

template <class Result>
struct Reply : Reply<void> {
    /// With an error it is absent, zero or false. Records and lists can be absent from a success too.
    Result Value{};

    /// The result, out of its `std::optional` if it has one. Throws for an error and for an absent result.
    auto& Require() {
        ThrowIfError();
        if constexpr (requires { Value.has_value(); }) {
            Assert::Fatal(Value, "The server's reply is empty");
            return *Value;
        } else {
            return Value;
        }
    }
};

/// Runs exactly once: maybe before the request returns, maybe a minute after its screen has closed. Bind it to a
/// `Lifetime` if it touches anything that can go away.
template <class Result = void>
using MessageReply = std::function<void(Reply<Result>)>;

}  // namespace quorvel
