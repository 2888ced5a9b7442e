/*
 * Turns the errors that the server gives for a new game or tournament into messages for the
 * player. Two tables map an error type to its text, and the handlers form a chain:
 * HandleCreateTournamentError looks in the tournament table, then passes what it does not find to
 * HandleCreateGameError, which sets two types apart and hands the rest to
 * StaticHandleCreateGameError. That last step shows the text from the game table or throws the
 * error on. The settings are read for a report but not changed.
 */
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/viewmodels/account/coin_sales.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel {
namespace {

// Fills the wording of CannotSpamOpenGamesMessage and nothing else here: changing it changes what
// the player reads, while no code here refuses a game on its account.
constexpr int kMaxOpenGames = 4;
// This too only fills a message, the one for MegaGameSizeTooBig; the lower bound of 50 is written
// out in the text of MegaGameSizeTooSmall.
constexpr int kMaxMegaGamePlayers = 400;

using Texts = Dictionary<ErrorTypes, std::string>;

// The table for games, which also serves tournaments for the errors that their own table lacks. It
// returns a reference to one table that lives until the program ends, so an iterator from one call
// can be compared with the end from another. A type that is missing here is not shown to the
// player: StaticHandleCreateGameError throws it on.
const Texts& CreateGameTexts() {
    using enum ErrorTypes;
    // Built on the first call only, and C++ makes other threads wait until it is complete. The
    // lambda lets a text that serves several types be named once. Whatever it calls must not come
    // back to CreateGameTexts, since entering this initialization again from inside is undefined;
    // CannotSpamOpenGamesMessage only formats a string.
    static const Texts texts = [] {
        // Three error types share this text, since a map that is missing, not public or not usable
        // leaves the player with the same step to take.
        const std::string mapGone = "Sorry, the requested map is no longer available.  Please pick a different map.";
        // Shared by seven types of boot time and bank errors.
        // AutoBootMustEqualDirectBootWithBankingBoot is not among them: it has a text of its own
        // that says which two times must match.
        const std::string badBoot = "The boot time settings are invalid.  Please check the boot settings";
        // The strings are copied into the table, so mapGone and badBoot may go out of scope when
        // the lambda returns. Each type stands here once, and a new type needs a row of its own,
        // as there is no fallback text.
        return Texts{
            {TooFewPlayers,
             "You've invited too few players for these game settings.  Please add more players or change the "
             "settings."},
            {PlayerAlreadyInvited,
             "You've invited the same player more than once.  Please verify that each person you are inviting by "
             "e-mail is not a duplicate of someone else already in the list of players you've invited and try "
             "again."},
            {TooManyPlayers,
             "You have invited too many players for the selected map and distribution.  Please pick a bigger map, "
             "bigger distribution, or invite fewer players."},
            {InvalidEmail,
             "One of the e-mail addresses you invited does not appear to be a valid e-mail.  Please verify all of "
             "the e-mail addresses are typed correctly and try again."},
            {TooManyWastelands,
             "Whoops!  It appears that there are so many wastelands that players wouldn't have any room to start!  "
             "Please reduce the number of wastelands and try again."},
            {ServerMapKeyNotFound, mapGone},
            {MapIsNotPublicOrTesting, mapGone},
            {MapIsNotUsable, mapGone},
            {CannotUseAnotherPlayersTestingMap,
             "This map is in 'Testing' mode.  Until it is public, it can only be used by the map creator.  Please "
             "pick a different map."},
            {CannotUseOpenSeatsOnTestingMap,
             "You cannot use open seats on a testing map.  Please invite the players who will test directly or "
             "change to a public map."},
            {CannotPassMinimumPiecesPerTurnGreaterThanPiecesReceivedPerTurn,
             "Please review the Card settings.  You need to increase the number of card received per turn, or "
             "decrease the minimum number of card pieces given out for each card."},
            {CannotUseAIInRankedGames,
             "The computer-controlled AI can only be used in practice games.  Please click Customize Settings and "
             "check the 'Practice Game' box."},
            {Blacklisted,
             "One or more players you have invited have you on their block list.  You cannot invite them to a game"},
            {BankingPercentageCannotBeNegative, badBoot},
            {DirectBootTimeTooLow, badBoot},
            {DirectBootTimeTooHigh, badBoot},
            {AutoBootCannotBeLessThanDirectBootTime, badBoot},
            {AutoBootCannotBeLessThan1Minute, badBoot},
            {InitialBankCannotBeNegative, badBoot},
            {InitialBankTooHigh, badBoot},
            {SlotNotInScenario,
             "One of the slots you have a player assigned to does not exist in the scenario you're using.  Please go "
             "back to the players section and ensure all players are assigned a valid slot."},
            {CannotAssignSameSlotToMoreThanOneSeat,
             "You have the same scenario slot defined for more than one player.  Please click Change Players and "
             "ensure all of the slots are unique."},
            {YouCannotInviteThatMany,
             "You have invited too many players.  Please use 'Change Players' to remove players from the game."},
            {CustomScenariosInMultiplayerLocked,
             "Sorry, you haven't unlocked custom scenarios in multi-player yet. Please adjust the settings."},
            {CannotSpamOpenGames, CreateVM::CannotSpamOpenGamesMessage()},
            {OrderPriorityAndOrderDelayCardsLocked,
             "Sorry, you haven't unlocked the order priority or order delay card yet. Please adjust the settings."},
            {GiftCardLocked, "Sorry, you haven't unlocked the gift card yet. Please adjust the settings."},
            {AirliftCardLocked, "Sorry, you haven't unlocked the airlift card yet. Please check the card settings."},
            {SanctionsCardLocked, "Sorry, you haven't unlocked the sanctions card yet. Please adjust the settings."},
            {SpyLikeCardsLocked, "Sorry, you haven't unlocked the the spying cards yet. Please adjust the settings."},
            {DiplomacyCardLocked, "Sorry, you haven't unlocked the diplomacy card yet. Please adjust the settings."},
            {BlockadeCardLocked, "Sorry, you haven't unlocked the blockade card yet. Please adjust the settings."},
            {AbandonCardLocked,
             "Sorry, you haven't unlocked the emergency blockade card yet.  Please check the card settings."},
            {OpenSeatPrerequisitesLocked,
             "Sorry, you haven't unlocked open seat prerequisites yet. Please adjust the settings."},
            {OverriddenBonusesLocked,
             "Sorry, you haven't unlocked overridden bonuses yet. Please adjust the settings."},
            {BonusArmyPerLocked,
             "Sorry, you haven't unlocked the bonus armies feature yet. Please adjust the settings."},
            {ChangeKillRatesLocked,
             "Sorry, you haven't unlocked the ability to change kill rates yet. Please adjust the settings."},
            {WastelandsLocked, "Sorry, you haven't unlocked wastelands yet. Please adjust the settings."},
            {AttackOnlyTransferOnlyLocked,
             "Sorry, you haven't unlocked the attack-only and transfer-only feature yet. Please adjust the settings."},
            {HighFogLocked, "Sorry, you haven't unlocked high fog levels yet. Please adjust the settings."},
            {MultiAttackAndAttackByPercentageLocked,
             "Sorry, you haven't unlocked the multi-attack or attack-by-percentages yet. Please adjust the settings."},
            {LocalDeploymentsLocked, "Sorry, you haven't unlocked local deployments yet. Please adjust the settings."},
            {CannotUseLocalDeploymentsWithOverlappingBonuses,
             "Games with the Local Deployments setting cannot be used on maps with overlapping bonuses.  You should "
             "pick a different map, turn off Local Deployments, or override any overlapping bonuses to 0."},
            {NoSplitModeLocked, "Sorry, you haven't unlocked the no-split mode yet. Please adjust the settings."},
            {DisposableEmailNotAllowed, std::string(Constants::DisposableEmailErrorMessage)},
            {InsufficientCoins,
             "You don't have enough coins to create this game.  Please deposit coins into your account and try "
             "again."},
            {BombCardLocked, "Sorry, you haven't unlocked the bomb card yet. Please adjust the settings."},
            {CommandersLocked, "Sorry, you haven't unlocked commanders yet. Please adjust the settings."},
            {CannotHaveOnlyOneTeam, "All players cannot be on the same team"},
            {ModKeyNotFound,
             "These game settings reference a mod that does not exist anymore.  Please revisit the mod settings."},
            {CannotUseDevelopmentModInMultiPlayer,
             "One or more of the mods are in development mode, which cannot be used in multi-player games."},
            {AutoBootMustEqualDirectBootWithBankingBoot,
             "When using banking boot times, auto boot and direct boot must be the same."},
            {GameInviteCodeKeyNotFound,
             "This invite code has expired.  Either change to manual invites, or save the settings as a template and "
             "re-load them from scratch to get a new code."},
            {GameInviteCodeUsedAlready,
             "This invite code has already been used on another game.  Either change to manual invites, or save the "
             "settings as a template and re-load them from scratch to get a new code."},
            {MegaGameSizeTooSmall, "Mega games cannot contain fewer than 50 players"},
            {MegaGameSizeTooBig, fmt::format("Mega games cannot contain more than {} players", kMaxMegaGamePlayers)},
        };
    }();
    return texts;
}

// Holds only what is particular to tournaments. InsufficientCoins is the one type that both tables
// contain, and because this one is searched first, a tournament's creator reads about the
// tournament and not about a game.
const Texts& CreateTournamentTexts() {
    using enum ErrorTypes;
    static const Texts texts = {
        {TooManyPlayersForEachTournamentGame,
         "The number of players in each tournament game is larger than the template supports.  Please lower the "
         "number of players per game or pick a different template."},
        {CannotCreateTournamentWithTestingMap, "Tournaments cannot use testing maps.  Please pick a public map"},
        {OverTournamentCreationLimit,
         "You've reached the limit of the number of tournaments you can create.  You should wait for your existing "
         "ones to finish, or level up to unlock the ability to create more."},
        {TournamentGameSizeOverCreateLimit,
         "The size of each tournament game would be larger than the maximum number of players you are allowed to "
         "invite to a game.  Lower the number of players per game, or level up to unlock bigger games."},
        {InsufficientCoins,
         "Sorry, you don't have enough coins to create this tournament.  Please deposit some coins and try again."},
        {StartDateMustBeInTheFuture,
         "The start date of your real-time tournament must be in the future.  Please adjust the start date and try "
         "again."},
        {CannotCreateEmptyTournamentWhenTournamentListIsNotEmpty,
         "Sorry, the open tournaments list is not empty.   The 'Entry fee and prize, free to create' coin type can "
         "only be used when the open tournaments list is empty.  It is likely that someone else just made an open "
         "tournament.  Please go back and select a different coin type."},
        {EntryFeeTooLowForOpenTournament,
         "Entry fee is too low for open tournaments.   Please increase the entry fee and try again."},
        {CannotUseNonTrustedMod, "You cannot use an un-trusted mod in a tournament."},
        {CannotUseModsInPrivateTournaments,
         "You cannot use mods in private tournaments.  Please make it public or remove the mods"},
        {TournamentCannotUseNonApprovedMod, "Tournaments can only use mods that are public."},
    };
    return texts;
}

/// A shortfall of coins says where coins come from.
void Tell(StackRef stack, const ServerException& error, const std::string& text) {
    // Both tables have a text for InsufficientCoins, so shortfalls from games and from tournaments
    // pass here, each with its own wording.
    if (error.ErrorType == ErrorTypes::InsufficientCoins) {
        CoinSales::TellShortfall(stack, text);
    } else {
        AlertVM::DoPopup(stack, text);
    }
}

}  // namespace

// Can be called without an error at hand, to give the same sentence that the game table holds for
// CannotSpamOpenGames. With kMaxOpenGames at 4 it begins "You may only have 4 open games at a
// time."
std::string CreateVM::CannotSpamOpenGamesMessage() {
    return fmt::format(
        "You may only have {} open games at a time.  Please wait until some start or delete ones you don't want.",
        kMaxOpenGames);
}

// Works from the stack and the error alone, which lets CheckFeatureCompliance2 use it for errors
// raised by its own checks. It returns normally once the message has been handed over; for a type
// without a text the caller must be ready for an exception.
void CreateVM::StaticHandleCreateGameError(StackRef stack, const ServerException& error) {
    const auto text = CreateGameTexts().find(error.ErrorType);
    if (text == CreateGameTexts().end()) {
        // Thrown as a ServerException again, so code further up can still tell its type; returning
        // here would drop the error without a sign.
        throw error;
    }
    Tell(stack, error, text->second);
}

// Adds the invited players to the report for InvalidTeams and GameWithAIsHasTooFewHumans. Neither
// has a text in the game table, so without BuildingSettings they still end as exceptions, thrown
// by StaticHandleCreateGameError without the players.
void CreateVM::HandleCreateGameError(const ServerException& error) {
    // The create screens never let these through, so they are reported as faults, with the players.
    if (BuildingSettings &&
        (error.ErrorType == ErrorTypes::InvalidTeams || error.ErrorType == ErrorTypes::GameWithAIsHasTooFewHumans)) {
        std::vector<std::string> invites;
        for (const PlayerInvite& invite : BuildingSettings->InvitedPlayers) {
            invites.push_back(invite.ToString());
        }
        // With two invites that print as A and B and no ExtraInfo, the message ends in
        // "invitedPlayers=A,B extra=". The type thrown is std::runtime_error, so a handler for
        // ServerException further up does not catch it as an ordinary refusal.
        throw std::runtime_error(fmt::format("{}, invitedPlayers={} extra={}", ToString(error.ErrorType),
                                             fmt::join(invites, ","), error.ExtraInfo.value_or("")));
    }
    StaticHandleCreateGameError(Stack, error);
}

// TooManyPlayersForEachTournamentGame, for example, is found in the first lookup and shown.
// TooFewPlayers is not, goes on to HandleCreateGameError and is shown with the text of the game
// table. A type in neither table ends as an exception.
void CreateVM::HandleCreateTournamentError(const ServerException& error) {
    if (const auto text = CreateTournamentTexts().find(error.ErrorType); text != CreateTournamentTexts().end()) {
        Tell(Stack, error, text->second);
        // Without this return the error would also go through the game table, and a shortfall of
        // coins would be told twice.
        return;
    }
    HandleCreateGameError(error);
}

}  // namespace quorvel
