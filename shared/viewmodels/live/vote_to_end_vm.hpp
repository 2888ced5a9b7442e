#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/protocol/messaging/reply.hpp"

namespace quorvel {

class GameZk;
class LiveVM;

/// Who has voted to end a game early and who has not, and the viewer's own vote.
class VoteToEndVM {
public:
    using SetStatusLabel = std::function<void(const std::string&)>;
    /// None hides the button.
    using SetVoteButtonLabel = std::function<void(const std::optional<std::string>&)>;

    /// Fills both labels at once.
    VoteToEndVM(LiveVM& root, SetStatusLabel setStatusLabel, SetVoteButtonLabel setVoteButtonLabel);

    LiveVM& Root;

    void Refresh();
    /// Votes, or takes the vote back.
    void VoteClicked();

    static std::string StatusText(const GameZk& game);
    static std::optional<std::string> VoteButtonLabel(const GameZk& game, std::optional<PlayerIDType> viewer);

private:
    void EndVote(bool endGame, const Reply<>& reply);

    SetStatusLabel _setStatusLabel;
    SetVoteButtonLabel _setVoteButtonLabel;
    Lifetime _lifetime;
};

}  // namespace quorvel
