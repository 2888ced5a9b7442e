/*
 * Cleans text for XML and adds messages for people to the parsing and reading of documents.
 * `Parse` wraps the parser of `XmlDocument` to extend its error, and the attribute readers build
 * on `UserFriendlyAttribute`, which throws when the attribute is missing.
 */
#include "shared/foundation/xml/xml_utility.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::XmlUtility {

std::string ToXmlSafeString(std::string text) {
    constexpr char32_t kReplacement = 0xFFFD;
    constexpr std::string_view kEncodedReplacement = "\uFFFD";

    // Printable ASCII needs no decoding and is returned as it is. A tab or line break takes the
    // slow path below, which keeps it.
    if (std::ranges::all_of(text, [](char byte) { return byte >= ' ' && byte <= '~'; })) {
        return text;
    }
    std::string safe;
    safe.reserve(text.size());
    // `NextCodePoint` moves `offset` past what it decoded, so the bytes from `start` up to it are
    // the character's own.
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t start = offset;
        const char32_t character = NextCodePoint(text, offset);
        const std::string_view bytes = std::string_view(text).substr(start, offset - start);
        // Malformed bytes also decode as the replacement character.
        if (character == kReplacement ? bytes == kEncodedReplacement : IsLegalXmlChar(character)) {
            safe += bytes;
        }
    }
    return safe;
}

// The gaps between the ranges are the surrogates, U+D800 to U+DFFF, and U+FFFE and U+FFFF.
bool IsLegalXmlChar(char32_t character) {
    return character == '\t' || character == '\n' || character == '\r' || (character >= 0x20 && character <= 0xD7FF) ||
           (character >= 0xE000 && character <= 0xFFFD) || (character >= 0x10000 && character <= 0x10FFFF);
}

XmlDocument Parse(std::string_view xml) {
    try {
        return XmlDocument::Parse(xml);
    } catch (const XmlParseError& error) {
        // The type stays `XmlParseError`, so callers that catch it need no change; the text may be
        // long and ends up wherever the message is logged.
        throw XmlParseError(fmt::format("{}\n\nXML:\n{}", error.what(), xml));
    }
}

std::string UserFriendlyAttribute(XmlElement node, const char* attributeName, bool printEntireNode) {
    if (const auto text = node.FindAttribute(attributeName)) {
        return std::string(*text);
    }
    throw UserConsumeableException(fmt::format("Attribute {} not found on element {}{}", attributeName, node.Name(),
                                               printEntireNode ? " " + node.ToString() : ""));
}

bool UserFriendlyAttributeBool(XmlElement node, const char* attributeName) {
    return SharedUtility::ParseBool(UserFriendlyAttribute(node, attributeName));
}

int UserFriendlyAttributeInt(XmlElement node, const char* attributeName) {
    const std::string text = UserFriendlyAttribute(node, attributeName);
    if (const auto value = SharedUtility::TryParseInt(text)) {
        return *value;
    }
    // The message names value, attribute and element, so that whoever wrote the file can find the
    // spot.
    throw UserConsumeableException(fmt::format(
        "Value {} in attribute {} on {} did not successfully parse into an integer", text, attributeName, node.Name()));
}

}  // namespace quorvel::XmlUtility
