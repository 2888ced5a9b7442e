#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/bytes.hpp"

namespace quorvel::server {

/// The bytes of an answer that is made once and sent many times (`EncodedAnswer`), in parts cut where the fields
/// that each answer writes for itself go: an answer is the parts with those fields written between them, rather than
/// the whole value copied and encoded again. The parts are written as `BinaryIO` writes the value, at one version.
class AnswerParts {
public:
    explicit AnswerParts(std::uint16_t version);

    std::uint16_t Version() const { return _version; }
    /// Where the part under way is written.
    BinaryIO& Io() { return _io; }
    /// Ends the part under way where a field of the moment goes.
    void Cut();
    std::size_t Cuts() const { return _parts.size(); }
    /// Every part, the one under way ended: one more than the cuts.
    std::vector<Bytes> Take() &&;

private:
    std::uint16_t _version;
    BinaryIO _io;
    std::vector<Bytes> _parts;
};

/// Appends a field of the moment as `BinaryIO` writes it at the version, presence flag included.
template <class T>
void AppendAnswerField(Bytes& out, const T& value, std::uint16_t version) {
    BinaryIO io = BinaryIO::Writer(version);
    io.Write(value);
    const Bytes written = io.TakeBytes();
    out.insert(out.end(), written.begin(), written.end());
}

/// The room that the parts take, for an answer to reserve before they and its fields are appended.
std::size_t SizeOfParts(const std::vector<Bytes>& parts);

}  // namespace quorvel::server
