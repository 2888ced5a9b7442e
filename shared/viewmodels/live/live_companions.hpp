#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/live/live_enums.hpp"

// The view-models that stand beside an open game, as much of each as the game itself calls.

namespace quorvel {

class Armies;
class GameOrder;
class TerritorySvgObjectVM;
struct GameMessage;

class ILiveCards {
public:
    virtual ~ILiveCards() = default;

    virtual void LiveStateChanged() = 0;
    /// The hand is to be dealt afresh from the latest standing, without marks.
    virtual void TurnAdvancedOrRedo() = 0;
    virtual void RefreshTeammatePlayed() = 0;

    /// Marks a card as used by an order that is being loaded. False when it is not there to be used.
    virtual bool LoadOrdersFoundCard(bool discard, CardInstanceIDType cardInstanceID) = 0;
    virtual void NotifyDeletedOrder(const GameOrder& order) = 0;

    // While a card waits for its target, the map's clicks are the card's.
    virtual bool IgnoreTerritoryClicks() const = 0;
    virtual bool SetTerritorySelection(TerritorySvgObjectVM& territory) = 0;
    virtual void SelectionChanged() = 0;
    virtual void CloseAllUI() = 0;
};

class ILiveChat {
public:
    virtual ~ILiveChat() = default;

    virtual void GotNewMessages(const std::vector<GameMessage>& messages, bool addToBottom, bool ignoreID,
                                bool soundOnNewMessages) = 0;
    virtual std::int64_t HighestPublicChatIDSeen() const = 0;
    virtual std::int64_t HighestTeamChatIDSeen() const = 0;
};

class ILivePlayers {
public:
    virtual ~ILivePlayers() = default;

    /// The first standing is on the map.
    virtual void Init() = 0;
    virtual void Refresh() = 0;
    virtual void RefreshColor(PlayerIDType playerID) = 0;
    /// The last private message seen from each player.
    virtual std::optional<Dictionary<PlayerIDType, std::int64_t>> PrivateMessageChatViews() const = 0;
};

/// A tutorial. It is asked for permission only while it `IsActive`, and flashes its balloon when it refuses.
class ITutorial {
public:
    virtual ~ITutorial() = default;

    virtual bool IsActive() const = 0;
    virtual void Trigger(BalloonTrigger trigger) = 0;

    /// Whether the current step restricts what the player may do.
    virtual bool TutorialIsActive(bool shouldFlash) = 0;
    virtual bool CanSelectTerritory(TerritoryIDType territoryID) = 0;
    virtual bool CanSubmitAttack(const Armies& armies) = 0;
    virtual bool CanChangeToPhase(TakingTurnPhase phase) = 0;
    virtual bool CanCommit() = 0;
    virtual bool CanSurrender() = 0;
};

/// Each is optional. What is only pointed at must stay until the game is disposed.
struct LiveCompanions {
    /// Called once, when the cards are first needed.
    std::function<ILiveCards*()> CreateCardsDialog;
    std::function<ILiveChat*()> GetChatVM;
    ILivePlayers* PlayersSummary = nullptr;
    /// Called once the first state has been entered. Null for an ordinary game.
    std::function<std::unique_ptr<ITutorial>()> CreateBalloons;
};

}  // namespace quorvel
