#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel::test {

/// Bytes worked out by hand. Words are pairs of hexadecimal digits, `#-5` for an Int32, `~1.5` for a Double, and
/// `'text'` for a short text with its length but without its presence flag.
Bytes Hex(std::string_view words);

/// Checks that a record is written as these bytes, that reading them gives a record that is written the same, and
/// that every shorter run of them is refused.
template <class T>
void ExpectWire(const T& record, std::string_view words, std::uint16_t version = Serializer::CurrentVersion) {
    SCOPED_TRACE(words);
    const Bytes bytes = Hex(words);
    EXPECT_EQ(SerializeBinaryHelper(record, version), bytes);
    EXPECT_EQ(SerializeBinaryHelper(DeserializeBinaryHelper<T>(bytes, version), version), bytes);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_THROW(DeserializeBinaryHelper<T>(ByteSpan(bytes).first(length), version), EndOfDataException) << length;
    }
}

}  // namespace quorvel::test
