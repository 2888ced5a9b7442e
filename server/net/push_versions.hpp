#pragma once

#include <cstdint>

#include "shared/foundation/core/bytes.hpp"

// A device reads only frames of its own protocol version, and while a farm is upgraded one process at a time its
// devices speak two: each push is framed for each socket at the version that its device spoke.

namespace quorvel::server {

/// The protocol version in a frame's header; 0 for bytes too few to hold one.
std::uint16_t FrameVersion(ByteSpan frame);

/// The pushed frame at `version`: its extras and arguments read at its own version and written at that one, so that
/// a field that one of them lacks takes its default. The same bytes when the two agree. Throws `FormatError` for a
/// frame of a version above `newest`, the newest that this server reads, which it could read only short, for a
/// `version` above it, and for a frame that does not read whole.
Bytes PushAtVersion(ByteSpan frame, std::uint16_t version, std::uint16_t newest);

}  // namespace quorvel::server
