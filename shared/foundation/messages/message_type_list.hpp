#pragma once

#include <array>
#include <string_view>

#include "shared/foundation/messages/message_type_fwd.hpp"

namespace quorvel {

/// A message type with its name, for logs.
struct MessageTypeName {
    MessageType Type;
    std::string_view Name;
};

namespace message_types {

/// The signature names the constant: "[with const quorvel::MessageType& Constant = quorvel::MessageTypes::Ping; …]".
template <const MessageType& Constant>
constexpr std::string_view Signature() {
    return std::string_view(__PRETTY_FUNCTION__);
}

constexpr std::string_view ConstantName(std::string_view signature) {
    const std::size_t end = signature.find_first_of(";]", signature.find("Constant = "));
    const std::size_t begin = signature.rfind(':', end) + 1;
    return signature.substr(begin, end - begin);
}

}  // namespace message_types

/// The types that a feature declares, each named as its constant is, so that no table repeats the names.
template <const MessageType&... Constants>
constexpr std::array<MessageTypeName, sizeof...(Constants)> ListMessageTypes() {
    return {MessageTypeName{Constants, message_types::ConstantName(message_types::Signature<Constants>())}...};
}

}  // namespace quorvel
