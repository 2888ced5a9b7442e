#pragma once

namespace quorvel::engine {

/// Hands the pages of freed blocks that the allocator keeps for later back to the system, where the C library allows
/// it; elsewhere it does nothing. Worth its time once a large screen has gone, before a long rest.
void GiveBackFreedMemory();

}  // namespace quorvel::engine
