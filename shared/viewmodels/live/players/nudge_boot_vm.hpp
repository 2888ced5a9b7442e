#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/protocol/messaging/reply.hpp"

namespace quorvel {

class GameLinks;
class GameSettings;
class LiveVM;
struct GamePlayer;

/// Whether the viewer may remind one player to move or boot them, and why not.
class NudgeBootPlayerVM {
public:
    NudgeBootPlayerVM(LiveVM& root, const GamePlayer& player);

    const PlayerIDType PlayerID;
    LiveVM& Root;
    bool CanNudge = false;
    /// Empty when there is nothing to say.
    std::string NudgeText;
    bool CanDirectBoot = false;
    /// Empty when there is nothing to say.
    std::string DirectBootText;

    void Refresh();
    void RefreshNudge();
    void RefreshDirectBoot();
    /// How fast the player has taken their turns in this game.
    std::string TimingData() const;

    /// Asks first. `contOpt` runs after the reply, also after one that is refused.
    void DirectBootClicked(std::function<void()> contOpt = {});

    /// The same rules for any seat of the game, as the signed-in player sees them.
    static std::pair<bool, std::string> NudgeState(const GameLinks& links, const GamePlayer& player);
    static std::pair<bool, std::string> DirectBootState(const GameLinks& links, const GamePlayer& player);
    static std::string TimingData(const GameSettings& settings, const GamePlayer& player);

private:
    void Boot(const std::function<void()>& contOpt);
    void EndBoot(const std::function<void()>& contOpt, const Reply<>& reply);

    Lifetime _lifetime;
};

/// The nudges and boots of an open game: one row for each human who was not removed in the lobby, and the text that
/// explains the game's rules for booting. The rows are made once and recomputed at every refresh of the game.
class NudgeBootVM {
public:
    explicit NudgeBootVM(LiveVM& root, std::function<void()> refreshCBOpt = {});

    std::vector<std::unique_ptr<NudgeBootPlayerVM>> Players;
    const std::string BootMessage;
    LiveVM& Root;

    void Refresh();
    /// Null for an AI or a player who was removed in the lobby.
    NudgeBootPlayerVM* Find(PlayerIDType playerID) const;

    static std::string BootRulesText(const GameSettings& settings);

private:
    std::function<void()> _refreshCBOpt;
};

/// One reminder to a slow player, dropped after its reply.
class NudgeVM {
public:
    NudgeVM(LiveVM& root, PlayerIDType playerToNudge) : Root(root), PlayerToNudge(playerToNudge) {}

    LiveVM& Root;
    const PlayerIDType PlayerToNudge;

    /// `messageID` is a key of `GamePlayer::NudgeMessages`.
    void NudgePlayer(int messageID);
};

}  // namespace quorvel
