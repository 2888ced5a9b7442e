/*
 * Encodes a value into separate byte parts, starting a fresh writer of the same version after each
 * cut.
 */
#include "server/net/answer_parts.hpp"

#include <utility>

namespace quorvel::server {

AnswerParts::AnswerParts(std::uint16_t version) : _version(version), _io(BinaryIO::Writer(version)) {}

void AnswerParts::Cut() {
    _parts.push_back(_io.TakeBytes());
    _io = BinaryIO::Writer(_version);
}

// The last part is added even without cuts: two cuts give three parts.
std::vector<Bytes> AnswerParts::Take() && {
    _parts.push_back(_io.TakeBytes());
    return std::move(_parts);
}

std::size_t SizeOfParts(const std::vector<Bytes>& parts) {
    std::size_t size = 0;
    for (const Bytes& part : parts) {
        size += part.size();
    }
    return size;
}

}  // namespace quorvel::server
