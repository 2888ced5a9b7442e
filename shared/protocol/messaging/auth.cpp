#include "shared/protocol/messaging/auth.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/zk_encoding.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/xml/xml_fields.hpp"

namespace quorvel {

EncodedAuth::EncodedAuth(std::string_view email, std::string_view password)
    : EncodedEmail(Encode(email)), EncodedPassword(Encode(password)) {}

EncodedAuth EncodedAuth::CreateSilent(PlayerIDType playerID, std::string_view authToken) {
    return {fmt::format("Silent_{}", playerID), authToken};
}

std::string EncodedAuth::Encode(std::string_view text) {
    return ZkEncoding::ToString(AsBytes(text));
}

std::string EncodedAuth::Decode(std::string_view encoded) {
    return ToValidUtf8(AsText(ZkEncoding::ToBytes(encoded)));
}

const XmlAttributeOrder& FacebookRepeatAuth::XmlOrder() {
    static const XmlAttributeOrder order{.First = {"ID", "t", "tb"}};
    return order;
}

const XmlAttributeOrder& AppleRepeatAuth::XmlOrder() {
    static const XmlAttributeOrder order{.First = {"ID", "t"}};
    return order;
}

}  // namespace quorvel
