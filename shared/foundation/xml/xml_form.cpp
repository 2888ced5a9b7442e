#include "shared/foundation/xml/xml_form.hpp"

#include <cmath>

#include <fmt/format.h>

#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"

namespace quorvel {

std::string ExactDouble::Write(double value) const {
    std::string text = SharedUtility::DoubleToString(value);
    // Not a number never equals itself, and is written as the word that reads back as it.
    return std::isnan(value) || SharedUtility::TryParseDouble(text) == value ? text : fmt::format("{}", value);
}

double ExactDouble::Read(std::string_view text) const {
    return SharedUtility::ParseDoubleOr(text, Fallback);
}

}  // namespace quorvel
