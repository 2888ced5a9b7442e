#pragma once

#include <optional>
#include <string>
#include <utility>

#include "shared/foundation/text/nullable_text.hpp"

namespace quorvel {

/// A field of a record's list that holds a text which may be null. It travels as an optional text does: absent on the
/// wire and left out of XML when null, and read back as null where it is absent.
template <class IO, class... Option>
void NullableTextField(IO& io, const char* name, NullableText& text, const Option&... options) {
    std::optional<std::string> value = io.IsReading() ? std::nullopt : text.Optional();
    io(name, value, options...);
    if (io.IsReading()) {
        text = std::move(value);
    }
}

}  // namespace quorvel
