#include "shared/foundation/errors/server_exception.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/error_types.hpp"

namespace quorvel {

ServerException::ServerException(ErrorTypes type, std::optional<std::string> extraInfo, std::optional<RetryData> retry)
    : std::runtime_error(
          fmt::format("Quorvel Server returned {} {}", ToString(type), extraInfo ? "x=" + *extraInfo : "nox")),
      ErrorType(type),
      ExtraInfo(std::move(extraInfo)),
      RetryOpt(std::move(retry)) {}

bool ServerException::IsResultOfHeavyServerLoad() const {
    return ErrorType == ErrorTypes::ServerTimeout || ErrorType == ErrorTypes::TransactionRetryTimeout ||
           ErrorType == ErrorTypes::OutOfMemory;
}

ServerException ServerException::DeserializeBinary(BinaryIO& reader) {
    const auto type = reader.Read<ErrorTypes>();
    return ServerException(type, reader.Read<std::optional<std::string>>());
}

void ServerException::SerializeBinary(BinaryIO& writer) const {
    writer.Write(ErrorType, ExtraInfo);
}

InvalidTokenException::InvalidTokenException(std::uint8_t token)
    : std::runtime_error(fmt::format("Invalid token: {}", token)) {}

}  // namespace quorvel
