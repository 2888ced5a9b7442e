#pragma once

#include <functional>
#include <vector>

#include "server/net/call.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {
class GameStartSettings;
class GameSettings;
}  // namespace quorvel

namespace quorvel::server {

class ServerCore;
class HostedGame;

/// Makes and starts a game for sides that signed up for it elsewhere, such as a tournament's round or a clan
/// war's time slot, so that nobody has to accept it. The first player of the first side creates it; once a side
/// has more than one player each side is a team. The settings' values are checked, but no player's rights: they were
/// checked against whoever chose them, as a tournament's are when it is made. `link` marks the game as the arranger's
/// (its tournament, ladder or clan war time slot) before it starts, so that its rules, such as no vote to end, hold
/// from the first turn. A game that cannot be made leaves no rows behind and throws. Those seated are told once the
/// change is committed.
GameIDType MakeArrangedGame(ServerCore& core, Transaction& db, AfterCommitActions& after,
                            const GameStartSettings& settings, const std::vector<std::vector<PlayerIDType>>& sides,
                            const std::function<void(GameSettings&)>& link = {});

/// Players seated at once, none choosing before the others, may want one colour: whoever got it denied it to the
/// others, which earns an achievement. For the games that the server arranges, once their colours are chosen.
void EarnColoursDenied(Transaction& db, const HostedGame& game);

}  // namespace quorvel::server
