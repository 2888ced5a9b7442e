#pragma once

#include "shared/foundation/xml/xml_document.hpp"

namespace quorvel::KelvDocumentChecks {

/// Play assumes that every number of an Idle document is finite: a rate, an age or an amount that is infinite or not
/// a number breaks every step that it enters. Each document keeps its numbers in attributes, alone or in lists, and
/// writes one that is not finite as a word that reads back as it. A number too large or too small to hold, and one
/// in hexadecimal, are refused too, where a lenient reader would take them for no number. Throws `FormatError` for
/// the first such number.
void RequireFiniteNumbers(XmlElement root);

/// A lenient reader takes what is not wholly a number (a word, a number with letters after it, an empty attribute,
/// an entity left unexpanded) for its default where the document meant a number. `read` is the document as given and
/// `written` what its writer makes of what was read from it: an attribute that the writer writes as a number, read
/// from one that is not, is refused. Throws `FormatError` naming the document (`what`), the element and the
/// attribute.
void RequireNumbersWhereRead(XmlElement read, XmlElement written, std::string_view what);

/// A document that is UTF-16 rather than UTF-8 is refused as such, naming the document (`what`), before it is read.
void RequireUtf8(std::string_view document, std::string_view what);

}  // namespace quorvel::KelvDocumentChecks
