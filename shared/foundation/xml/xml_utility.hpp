#pragma once

#include <string>
#include <string_view>

#include "shared/foundation/xml/xml_document.hpp"

namespace quorvel::XmlUtility {

/// Drops what XML cannot hold: control characters other than tab and line breaks, U+FFFE, U+FFFF, lone surrogates
/// and malformed UTF-8. Everything else stays, emoji included, so that names and texts come back as they went in.
std::string ToXmlSafeString(std::string text);

bool IsLegalXmlChar(char32_t character);

/// As `XmlDocument::Parse`, but the error ends with the whole text.
XmlDocument Parse(std::string_view xml);

// Readers of required attributes in files that people write by hand. They throw `UserConsumeableException`.

std::string UserFriendlyAttribute(XmlElement node, const char* attributeName, bool printEntireNode = false);
bool UserFriendlyAttributeBool(XmlElement node, const char* attributeName);
int UserFriendlyAttributeInt(XmlElement node, const char* attributeName);

}  // namespace quorvel::XmlUtility
