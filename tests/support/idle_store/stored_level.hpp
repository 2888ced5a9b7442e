#pragma once

#include <memory>

namespace quorvel {
class KelvSession;
}

namespace quorvel::test {

/// A level of three territories in a line, with the id, started by the signed-in player in the slot of the store as
/// the level list does, its map kept on the device so that nothing is asked of a server.
std::shared_ptr<KelvSession> StartStoredLevel(int levelID, int slot);

}  // namespace quorvel::test
