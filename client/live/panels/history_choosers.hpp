#pragma once

#include <optional>
#include <vector>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class LiveVM;
class HistoryCurrentStatus;
struct GamePlayer;

/// The history's two choosers: whose territory picks the map shows, and through whose fog a finished game is seen.
namespace HistoryChoosers {

/// The game's teams, a player without a team as a team of one, the viewer's own team first.
std::vector<std::vector<const GamePlayer*>> PerspectiveTeams(const LiveVM& root);

void ViewPicksClicked(HistoryCurrentStatus& panel, LiveVM& root);
/// Nothing for no player.
void ViewPicks(HistoryCurrentStatus& panel, LiveVM& root, std::optional<PlayerIDType> playerOpt);

void ViewPerspectiveClicked(HistoryCurrentStatus& panel, LiveVM& root);
/// The view from all players for none.
void SwitchPerspective(HistoryCurrentStatus& panel, LiveVM& root, std::optional<PlayerIDType> playerOpt);
/// 0 sees through every player's eyes at once; 1 to 9 through the first player of that perspective team.
void SwitchPerspectiveByHotkey(HistoryCurrentStatus& panel, LiveVM& root, int digit);
void RefreshPerspectiveLabel(HistoryCurrentStatus& panel, const LiveVM& root);

}  // namespace HistoryChoosers

}  // namespace quorvel
