/*
 * Turns the server's refusal of picks or orders into a message for the player, or into an
 * exception where no message fits. ExplainRefusedPicks only returns its text, while
 * ReportRefusedOrders shows the popup itself. The latter first handles the errors whose treatment
 * depends on the team or on single player, or that need the orders written out; these may throw or
 * return early. What is left goes to ExplainRefusedOrders, which throws for a type it has no text
 * for.
 */
#include "shared/viewmodels/live/states/commit_errors.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"

namespace quorvel {
namespace {

// Shared by both explanations, so that picks and orders get the same words for this error.
constexpr const char* kOutOfSync =
    "Sorry, your can't play this game because the save file is out of sync.  Please reload the game and try again.";

// The settings are needed for the card limit alone.
std::string ExplainRefusedOrders(const GameSettings& settings, const ServerException& error) {
    switch (error.ErrorType) {
        using enum ErrorTypes;
        case InvalidGameState: return "Cannot commit orders because the game is over.";
        case InvalidPlayerState:
        case HumanTurnedIntoAICannotDoThat: return "Cannot commit orders because you are no longer active in the game.";
        case OrdersInIncorrectOrder:
            return "Sorry, your orders are in an invalid sequence.  Please try re-ordering them, or clear your orders "
                   "and try entering them again.";
        case OrdersDeployIncorrectNumberOfUnits:
            return "Your orders deploy more or fewer armies than you are receiving this turn.  Please verify your "
                   "orders deploy the correct number.";
        case CardInstanceUnavailable:
            return "You attempted to use a card that your teammate already used. Try to delete the cards from your "
                   "orders list and re-play them.";
        case CardInstanceDiscardedNotAvailable:
            return "You attempted to discard a card that your teammate already used. It's a good idea to coordinate "
                   "card usage with your teammate, since you share the same pool of cards.";
        case MustUseCard:
            // The limit fills both places: with MaxCardsHold at 3, the player reads that they may
            // hold 3 cards and must get down to 3.
            return fmt::format(
                "You may only hold {0} cards at a time.  Please play or discard enough cards so that you only have {0} "
                "and try again.",
                settings.MaxCardsHold);
        case CannotSpyOnThatPlayer:
            return "You attempted to play a spy card on a player that you can't spy on.  Please review your spy cards "
                   "and try again.";
        case SendOrdersInvalidTurn: return "The game has already advanced to the next turn.  Please refresh.";
        case CannotGiftToNonPlayingPlayer:
            return "The player you're gifting a territory to is no longer in the game, likely due to them getting "
                   "booted or surrendering.  You should delete the gift card from your orders list and try again.";
        case CannotSanctionPlayer:
            return "The player you're playing a sanction card on is no longer in the game, likely due to them getting "
                   "booted or surrendering.   Try playing the sanction card on someone else.";
        case DiplomacyPlayerInvalid:
            return "One of the players you're playing a diplomacy card on is no longer in the game, likely due to "
                   "getting booted or surrendering.  You should delete the diplomacy card from your orders list and "
                   "try again.";
        case ArmiesNotDeployedLocally:
            return "Your orders deploy more armies to a bonus than you're allowed to per the Local Deployment rules.  "
                   "Please ensure you're only deploying as many armies as allowed.";
        case SinglePlayerGameOutOfSync: return kOutOfSync;
        case InsufficientGold: return "You don't have enough gold to commit those orders!  Try deploying fewer armies.";
        // Throws a copy of the argument. A bare rethrow would need an exception that is being
        // handled at this moment, which the signature does not promise.
        default: throw error;
    }
}

[[noreturn]] void ReportUnavailableCard(const LiveVM& live, const OrderRows& orders) {
    // The popup comes first, since the function ends by throwing and the text at the end of
    // ReportRefusedOrders is not reached.
    AlertVM::DoPopup(live.Stack,
                     "Oops!  One or more of the cards you are playing or discarding is not available.  Please try "
                     "deleting your cards from the orders list and re-playing them.");
    // The report sets the orders beside the cards held in the latest standing, so that a card ID
    // in the orders can be looked up among those at hand.
    std::string report = "CardInstanceUnavailable info: \n" + ToOrderStrings(orders) + "\n\nDumping cards hold:\n";
    const GameLinks& links = live.Links;
    const PlayerCards held = links.GameDetails().CountCards(links.RequireUs().ID(), links.LatestStanding());
    for (const CardInstance& card : Values(held.WholeCards)) {
        report += fmt::format("Card: {}, ID={}\n", card.CardID, card.ID);
    }
    throw SilentException("Got CardInstanceUnavailable on non-team player: " + report);
}

[[noreturn]] void ReportForeignDeployment(const LiveVM& live, const OrderRows& orders, const ServerException& error) {
    std::string report = fmt::format("{}: \n{}", ToString(error.ErrorType), ToOrderStrings(orders));
    for (const TerritoryStanding& territory : Values(live.Links.LatestStanding().Territories)) {
        report += "Terr: " + territory.ToString() + "\n";
    }
    // Thrown and caught on the spot to make it the current exception, which is what
    // throw_with_nested stores inside the new one. What leaves here is a runtime_error with the
    // report as its text, so a handler for ServerException does not match it; the server's error
    // has to be unwrapped.
    try {
        throw error;
    } catch (const ServerException&) {
        std::throw_with_nested(std::runtime_error(report));
    }
}

}  // namespace

std::string ExplainRefusedPicks(const ServerException& error) {
    switch (error.ErrorType) {
        using enum ErrorTypes;
        case InvalidGameState: return "Could not send your picks because the game has ended.";
        case InvalidPlayerState: return "Sorry, your picks could not be recorded since you are no longer in the game.";
        case NotEnoughPicks: return "Please pick more territories and try again.";
        case HumanTurnedIntoAICannotDoThat: return "Could not send picks because you are no longer active in the game.";
        case SinglePlayerGameOutOfSync: return kOutOfSync;
        // As with orders, a type without a text goes back to the caller as an exception, so the
        // caller must be ready for both.
        default: throw error;
    }
}

void ReportRefusedOrders(const LiveVM& live, const OrderRows& orders, const ServerException& error) {
    const GameSettings& settings = *live.Links.Settings;
    // Decides who can have used up a card: teammates share one pool, a player without a team does
    // not.
    const bool onTeam = live.Links.RequireUs().Team != NoTeam;
    switch (error.ErrorType) {
        using enum ErrorTypes;
        // Needs no break, because the function does not return. The player gets no popup for this
        // one.
        case CannotDeployWhereYouDoNotOwn: ReportForeignDeployment(live, orders, error);
        case CannotOrderSameTerritoryTwice:
            // Only leaves a trace of the orders. ExplainRefusedOrders has no case for this type,
            // so the call at the end throws it.
            Breadcrumb::Set("CannotOrderSameTerritoryTwice info: \n" + ToOrderStrings(orders));
            break;
        case CardInstanceDiscardedNotAvailable:
            // The text for this error blames a teammate, which can only be true in a team.
            Assert::Fatal(onTeam, "Got CardInstanceDiscardedNotAvailable on non-team player");
            break;
        case CardInstanceUnavailable:
            // In a team the ordinary popup follows; without one, the call below throws and the
            // switch is not left by the break.
            if (!onTeam) {
                ReportUnavailableCard(live, orders);
            }
            break;
        case SendOrdersInvalidTurn:
            // A single-player game returns without a word; in other games the player is told to
            // refresh.
            if (settings.SinglePlayer) {
                return;
            }
            break;
        default: break;
    }
    // The text is made before DoPopup is called, so when ExplainRefusedOrders throws, no popup
    // appears.
    AlertVM::DoPopup(live.Stack, ExplainRefusedOrders(settings, error));
}

}  // namespace quorvel
