#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "shared/foundation/errors/error_types_fwd.hpp"

namespace quorvel {

class BinaryIO;

/// Marks a failure that is worth trying again, and may carry the way to do so.
struct RetryData {
    std::function<void()> RetryCallback;
};

/// The one error of server calls, whether the server is remote or runs on this device.
class ServerException : public std::runtime_error {
public:
    ErrorTypes ErrorType;
    std::optional<std::string> ExtraInfo;
    std::optional<RetryData> RetryOpt;  ///< Set for connection failures. Never sent.

    explicit ServerException(ErrorTypes type, std::optional<std::string> extraInfo = std::nullopt,
                             std::optional<RetryData> retry = std::nullopt);

    /// A passing failure: the work can be kept for later or dropped quietly.
    bool IsResultOfHeavyServerLoad() const;

    /// The body of an error reply.
    static ServerException DeserializeBinary(BinaryIO& reader);
    void SerializeBinary(BinaryIO& writer) const;
};

/// Refuses with a `ServerException` unless the rule holds.
inline void Require(bool rule, ErrorTypes error) {
    if (!rule) {
        throw ServerException(error);
    }
}

/// A reply that matches no request, or a message of an unknown type.
class CorruptMessageException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The other side broke the protocol. It gets no error reply for that.
class ProtocolException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A type token that names no kind of record.
class InvalidTokenException : public std::runtime_error {
public:
    explicit InvalidTokenException(std::uint8_t token);
};

}  // namespace quorvel
