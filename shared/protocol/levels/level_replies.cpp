#include "shared/protocol/levels/level_replies.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

void GetSPEDataReturn::Fields(BinaryIO& io) {
    io(SPEData, Toasts);
}

}  // namespace quorvel
