#pragma once

#include <functional>
#include <string_view>

namespace quorvel {

/// Told once for each source that raises or cuts a quantity, with the source's label and its fraction, so that a
/// breakdown can show where a total comes from.
using ModifierAdd = std::function<void(std::string_view label, double value)>;

}  // namespace quorvel
