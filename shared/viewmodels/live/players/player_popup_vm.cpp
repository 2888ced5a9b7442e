#include "shared/viewmodels/live/players/player_popup_vm.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/viewing_teammate_orders_state.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

PlayerPopupVM::PlayerPopupVM(PlayerIDType playerID, LiveVM& root, const Callbacks& callbacks)
    : PlayerID(playerID), Root(root) {
    Breadcrumb::Set("PlayerPopup.start");
    const GameLinks& links = root.Links;
    const GameZk& game = links.GameDetails();
    const GamePlayer& player = GP();
    const GamePlayer* us = links.Us();
    const bool isUs = us && us->ID() == playerID;

    Breadcrumb::Set("PlayerPopup.1");
    if (callbacks.SetPMEnabled) {
        callbacks.SetPMEnabled(links.Settings->PrivateMessaging && !player.IsAI() && us && !isUs &&
                               !ZkUtility::RemovedAtLobby(us->State) && !ZkUtility::RemovedAtLobby(player.State));
    }
    Breadcrumb::Set("PlayerPopup.2");
    if (callbacks.SetReportEnabled) {
        callbacks.SetReportEnabled(!links.Settings->SinglePlayer && !player.IsAI() && us && !isUs);
    }

    Breadcrumb::Set("PlayerPopup.3");
    Assert::Fatal(root.IsLoaded(), "root.Standing is null");
    const GameStanding& standing = root.Standing().DisplayingStanding();
    int territories = 0;
    int armies = 0;
    for (const TerritoryStanding& territory : Values(standing.Territories)) {
        Breadcrumb::Set("PlayerPopup.3.1");
        if (territory.OwnerPlayerID != playerID) {
            continue;
        }
        Breadcrumb::Set("PlayerPopup.3.2");
        ++territories;
        if (!territory.NumArmies.Fogged()) {
            armies += territory.NumArmies.NumArmies();
        }
        Breadcrumb::Set("PlayerPopup.3.3");
    }

    Breadcrumb::Set("PlayerPopup.4");
    const std::optional<PlayerIDType> signedIn = SignIn::PlayerIDOrNull();
    const bool isTeammate =
        signedIn && *signedIn != playerID && game.Players.contains(*signedIn) && game.AreTeammates(*signedIn, playerID);
    const bool ordersAvailable = isTeammate && !links.IsFinished() && links.Latest && links.Latest->TeammatesOrders &&
                                 links.Latest->TeammatesOrders->contains(playerID);
    if (callbacks.SetTeammatesButton) {
        callbacks.SetTeammatesButton(isTeammate, ordersAvailable);
    }

    Breadcrumb::Set("PlayerPopup.5");
    if (callbacks.SetTotalsLabels) {
        const std::string income = player.State == GamePlayerState::Playing
                                       ? "Visible income: " + std::to_string(player.Income(0, standing).Total())
                                       : std::string();
        callbacks.SetTotalsLabels(income, "Visible territories: " + std::to_string(territories),
                                  "Visible armies: " + std::to_string(armies));
    }

    Breadcrumb::Set("PlayerPopup.6");
    if (!player.IsAI() && links.Settings->MultiPlayer() && callbacks.SetGameSpeed) {
        callbacks.SetGameSpeed("Speed: " +
                               SharedUtility::TurnForFriendlyString(TimeSpan::FromSeconds(player.AverageMoveSpeed()),
                                                                    true, true, false, false));
    }
    Breadcrumb::Set("PlayerPopup.end");
}

const GamePlayer& PlayerPopupVM::GP() const {
    return Root.Links.GameDetails().Players.at(PlayerID);
}

std::string PlayerPopupVM::AcceptSurrenderLabel() const {
    const GameZk& game = Root.Links.GameDetails();
    const GameSettings& settings = *Root.Links.Settings;
    const GamePlayer& player = GP();
    std::string text;
    if (player.BootedBy) {
        text += ZkUtility::BootedMessage(player, game, settings.BootedPlayersTurnIntoAIs) + "\n\n";
    }
    if (player.HumanTurnedIntoAI) {
        text += "This player is being controlled by a computer-controlled AI.\n\n";
    }
    Breadcrumb::Set("PlayerPopup.7");
    if (settings.InstantSurrender) {
        return text;
    }
    if (!player.Surrendered) {
        return text + "Not Surrendered";
    }

    std::vector<const GamePlayer*> accepted;
    std::vector<const GamePlayer*> waiting;
    for (const GamePlayer& other : Values(game.Players)) {
        if (other.ID() == PlayerID || other.State != GamePlayerState::Playing || other.IsAIOrHumanTurnedIntoAI()) {
            continue;
        }
        (player.PlayersAcceptedMySurrender.contains(other.ID()) ? accepted : waiting).push_back(&other);
    }
    if (accepted.empty()) {
        text += "No players have accepted this player's surrender yet.\n\n";
    } else {
        text += "The following players have accepted this player's surrender: \n\n";
        for (const GamePlayer* other : accepted) {
            text += "     " + other->DisplayName(nullptr, true) + " (" +
                    ToString(player.PlayersAcceptedMySurrender.at(other->ID())) + ")\n";
        }
        text += "\n";
    }
    text += "The following players have not yet accepted this player's surrender: \n\n";
    for (const GamePlayer* other : waiting) {
        text += "     " + other->DisplayName(nullptr, true) + "\n";
    }
    return text;
}

bool PlayerPopupVM::ViewTeammatesOrders() const {
    const auto& latest = Root.Links.Latest;
    const TeammateOrders* orders =
        latest && latest->TeammatesOrders ? SharedUtility::GetValueOrNull(*latest->TeammatesOrders, PlayerID) : nullptr;
    if (!orders) {
        return AlertVM::DoPopup(Root.Stack,
                                "Your teammate's orders do not exist anymore.  Either the turn advanced or your "
                                "teammate is re-doing their orders.");
    }
    if (!latest->LatestStanding) {
        return AlertVM::DoPopup(Root.Stack, "You must click Begin before you can view your teammate's orders");
    }
    // A copy: the state keeps it, and the latest information is replaced at the next refresh.
    const TeammateOrders plans = *orders;
    Root.ChangeState(Root.ViewingTeammateOrders());
    Root.ViewingTeammateOrders().ShowOrders(PlayerID, plans);
    return true;
}

}  // namespace quorvel
