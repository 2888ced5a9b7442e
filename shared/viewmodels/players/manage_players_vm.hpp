#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/foundation/core/lifetime.hpp"
#include "shared/protocol/players/player_summaries.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/players/player_bubble_vm.hpp"

namespace quorvel {

class GameSettingsBase;

/// The screen on which a game's players are arranged, without the screen: the friends list behind its friends tab,
/// how many may be invited, the search by name, and the check of the list that the screen ends with.
class ManagePlayersVM {
public:
    using Bubbles = std::vector<std::pair<PlayerBubbleVM, TeamIDType>>;
    using GetDefaultBubbles = std::function<void(std::function<void(Bubbles)>)>;

    static constexpr const char* SortMessage = "Please choose how you would like the players sorted.";
    static const std::vector<std::string> SortOptions;

    /// `getFinalList` builds the invites from the screen's bubbles.
    ManagePlayersVM(StackRef stack, std::function<void(Bubbles)> populateDefaultBubbles, Action postPopulateInit,
                    std::function<std::vector<PlayerInvite>()> getFinalList);

    std::function<std::vector<PlayerInvite>()> FinalList;
    std::optional<bool> AllowAIs;
    std::optional<bool> AllowOpenSeats;
    bool IsLevel = false;
    bool SinglePlayer = false;
    StackRef Stack;

    void InitVM(bool getInviteList, bool singlePlayer, bool allowAIs, bool allowOpenSeats, bool isLevel,
                std::function<const GameSettingsBase&()> getSettings, GetDefaultBubbles getDefaultBubbles, Action cont);
    const GameSettingsBase& Settings() const { return _getSettings(); }
    /// The signed-in player's friends, once fetched.
    static const std::optional<std::vector<PlayerInfo>>& InviteList();
    /// For when the friends or the block list have changed.
    static void ClearInviteListCache();
    void RefreshBubbles();
    /// False for "Cancel".
    static bool SortInviteList(std::vector<PlayerInfo>& invites, int choice);
    /// Sorts the friends list itself, which every later scene shows in that order. False for the cancel button.
    static bool SortInviteList(int choice);
    bool IsMapCreator() const;
    int MaxPlayersCanInvite() const;
    /// Where a player who joins a game of slots sits: the lowest slot that none of `taken` holds, or, when every slot
    /// is held, the first, and `Shared`. No slot in a game without slots.
    struct JoiningSlot {
        std::optional<SlotType> Slot;
        bool Shared = false;
    };
    JoiningSlot SlotForNewcomer(const std::vector<SlotType>& taken) const;

    void Validate(bool showAlerts, bool doUnevenTeamCheck, const std::vector<PlayerInvite>& invites,
                  GameSettingsBase& settings, std::function<void(bool usable)> cont) const;
    static void SearchPlayers(StackRef stack, const std::string& query,
                              std::function<void(const std::vector<PlayerSearchResult>&)> complete);

private:
    void Finish(const Action& cont);

    std::function<void(Bubbles)> _populateDefaultBubbles;
    Action _postPopulateInit;
    std::function<const GameSettingsBase&()> _getSettings;
    GetDefaultBubbles _getDefaultBubbles;
    Lifetime _lifetime;
};

}  // namespace quorvel
