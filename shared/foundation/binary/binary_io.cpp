/*
 * Implements the primitives beneath the header's templates, with the same members serving both
 * directions. Reading consumes bytes only through Take, which checks the size and shortens the
 * unread span; writing appends to an owned buffer. Larger values are built from smaller ones, so
 * the order of calls is the wire format. Malformed or truncated input ends in an exception, which
 * can leave the reader partway through a value.
 */
#include "shared/foundation/binary/binary_io.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "shared/foundation/core/guid.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel {
namespace {

static_assert(std::endian::native == std::endian::little, "Numbers are copied to and from the wire as they are");

/// Records can hold their own kind, so hostile data could otherwise nest them until the stack overflows.
constexpr int kMaxDepth = 100;
// Accepted when reading, but never produced by WriteCount, whose counts start at zero.
constexpr std::int32_t kAbsentCount = -1;
// The largest signed 32-bit value, so that a count that passes the check survives the cast in
// WriteCount.
constexpr std::uint64_t kMaxLength = std::numeric_limits<std::int32_t>::max();

/// The first three groups of a GUID travel little-endian.
void SwapGroups(Guid& guid) {
    // Octets 00 11 22 33, 44 55, 66 77 become 33 22 11 00, 55 44, 77 66. Applying it twice
    // restores the original, so one function serves both directions.
    const auto first = guid.Octets.begin();
    std::reverse(first, first + 4);
    std::reverse(first + 4, first + 6);
    std::reverse(first + 6, first + 8);
}

}  // namespace

BinaryIO::BinaryIO(bool reading, ByteSpan data, std::uint16_t version)
    : _reading(reading), _version(version), _unread(data) {}

BinaryIO BinaryIO::Writer(std::uint16_t version) {
    return {false, {}, version};
}

BinaryIO BinaryIO::Reader(ByteSpan data, std::uint16_t version) {
    return {true, data, version};
}

void BinaryIO::UnexpectedToken(std::uint8_t token) {
    throw FormatError(fmt::format("Unexpected token {}", token));
}

void BinaryIO::Primitive(bool& value) {
    if (_reading) {
        value = Flag(false);
    } else {
        Flag(value);
    }
}

void BinaryIO::Primitive(std::uint8_t& value) {
    Raw(&value, sizeof value);
}

void BinaryIO::Primitive(std::uint16_t& value) {
    Raw(&value, sizeof value);
}

void BinaryIO::Primitive(std::int32_t& value) {
    Raw(&value, sizeof value);
}

void BinaryIO::Primitive(float& value) {
    Raw(&value, sizeof value);
}

void BinaryIO::Primitive(double& value) {
    Raw(&value, sizeof value);
}

// The text brings its own presence flag and length: 42 travels as the bytes 01 02 34 32.
void BinaryIO::Primitive(std::int64_t& value) {
    if (_reading) {
        value = SharedUtility::ParseLongSafe(Read<std::string>());
    } else {
        Write(fmt::to_string(value));
    }
}

// Incoming text goes through ToValidUtf8, while invalid outgoing text throws before its length is
// written.
void BinaryIO::Primitive(std::string& value) {
    if (_reading) {
        value = ToValidUtf8(AsText(Take(ReadTextLength())));
        return;
    }
    if (!IsValidUtf8(value)) {
        throw FormatError("Unable to write a text that is not valid Unicode");
    }
    WriteTextLength(value.size());
    Raw(value.data(), value.size());
}

// Works on a copy, so writing leaves the caller's value alone. When reading, the first swap has no
// effect, since Raw overwrites the copy.
void BinaryIO::Primitive(Guid& value) {
    Guid wire = value;
    SwapGroups(wire);
    Raw(wire.Octets.data(), wire.Octets.size());
    if (_reading) {
        SwapGroups(wire);
        value = wire;
    }
}

bool BinaryIO::ByteArray(Bytes& value) {
    if (!_reading) {
        WriteCount(value.size());
        Raw(value.data(), value.size());
        return true;
    }
    // An absent count takes no bytes, empties the value and returns false; a count of zero also
    // empties it but returns true.
    const std::optional<std::size_t> count = ReadCount();
    const ByteSpan data = Take(count.value_or(0));
    value.assign(data.begin(), data.end());
    return count.has_value();
}

// A writer gets its argument back and a reader gets what the data says, so callers can treat the
// result alike. Any byte but zero counts as present.
bool BinaryIO::Flag(bool present) {
    std::uint8_t flag = present;
    Primitive(flag);
    return flag != 0;
}

// Leaves the token unread, because RecordFields consumes and checks it once the right kind has
// been created.
std::uint8_t BinaryIO::PeekToken() const {
    if (_unread.empty()) {
        throw EndOfDataException();
    }
    return _unread.front();
}

// When writing, the token keeps its expected value, so the check can fail only for a reader.
void BinaryIO::Token(std::uint8_t expected) {
    std::uint8_t token = expected;
    Primitive(token);
    if (token != expected) {
        UnexpectedToken(token);
    }
}

// RecordFields lowers the depth again after the fields. A hundred nested records pass and the next
// one throws, in writing as in reading.
void BinaryIO::EnterRecord() {
    if (++_depth > kMaxDepth) {
        throw FormatError("Records are nested too deeply");
    }
}

void BinaryIO::WriteCount(std::size_t count) {
    Assert::Fatal(count <= kMaxLength, "Collection too large to write");
    Write(static_cast<std::int32_t>(count));
}

std::optional<std::size_t> BinaryIO::ReadCount() {
    const auto count = Read<std::int32_t>();
    // Must precede the test for negative counts, which would refuse the absent marker as invalid.
    if (count == kAbsentCount) {
        return std::nullopt;
    }
    if (count < 0) {
        throw FormatError(fmt::format("Invalid element count {}", count));
    }
    // Every element takes at least a byte.
    if (static_cast<std::size_t>(count) > _unread.size()) {
        throw EndOfDataException();
    }
    return count;
}

// A text's length takes seven bits to a byte, lowest first; the top bit says that more follow.
void BinaryIO::WriteTextLength(std::size_t length) {
    Assert::Fatal(length <= kMaxLength, "Text too long to write");
    // A length of 300 goes out as AC 02: its low seven bits, 2C, with the top bit set, then the
    // remaining 2.
    for (; length >= 0x80; length >>= 7) {
        _written.push_back(static_cast<std::uint8_t>(length | 0x80));
    }
    _written.push_back(static_cast<std::uint8_t>(length));
}

std::size_t BinaryIO::ReadTextLength() {
    std::uint64_t length = 0;
    // Five groups carry up to 35 bits, which is why the length is gathered in 64 bits and checked
    // against the limit after each group.
    for (int shift = 0; shift < 35; shift += 7) {
        const std::uint64_t group = Take(1).front();
        length |= (group & 0x7F) << shift;
        if (length > kMaxLength) {
            throw FormatError("Invalid text length");
        }
        if (group < 0x80) {
            return length;
        }
    }
    throw FormatError("A text length takes more than five bytes");
}

void BinaryIO::Raw(void* value, std::size_t size) {
    if (_reading) {
        std::memcpy(value, Take(size).data(), size);
    } else {
        const auto* first = static_cast<const std::uint8_t*>(value);
        _written.insert(_written.end(), first, first + size);
    }
}

// Throws before the span changes, so a failed take consumes nothing. The result points into the
// reader's data and is not a copy.
ByteSpan BinaryIO::Take(std::size_t size) {
    if (size > _unread.size()) {
        throw EndOfDataException();
    }
    const ByteSpan taken = _unread.first(size);
    _unread = _unread.subspan(size);
    return taken;
}

}  // namespace quorvel
