#pragma once

#include "shared/foundation/xml/xml_document.hpp"

namespace quorvel::KelvDocumentChecks {

/// Play assumes that every number of an Idle document is finite: a rate, an age or an amount that is infinite or not
/// a number breaks every step that it enters. Each document keeps its numbers in attributes, alone or in lists, and
/// writes one that is not finite as a word that reads back as it. A number too large or too small to hold, and one
/// in hexadecimal, are refused too, where a lenient reader would take them for no number. Throws `FormatError` for
/// the first such number.
void RequireFiniteNumbers(XmlElement root);

}  // namespace quorvel::KelvDocumentChecks
