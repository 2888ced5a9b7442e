/*
 * Checks the wizard steps of a new tournament one by one, first visibility, then shape, then
 * coins, and calls the step's continuation only after its checks pass. The steps reach each other
 * through the shared CreateVM: the shape checks read the public flag, and the coin step prices the
 * tournament from the stored shape. Rules that need no server are tested on the spot, while the
 * private limit, lowest entry fee and coin balance come from requests that hold a wait overlay
 * until the reply arrives.
 */
#include "shared/viewmodels/create/tournaments/tournament_steps.hpp"

#include <fmt/format.h>

#include "shared/foundation/numbers/formatting.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "shared/protocol/tournaments/tournament.hpp"
#include "shared/viewmodels/account/coin_sales.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using AlertVM::DoPopup;

constexpr int kMaxPublicTournamentPlayers = 512;
constexpr int kMaxPrivateTournamentPlayers = 1000;
// The popups in Submit spell out this 8 and the round-robin 20 as plain text, so a change here
// needs the same change there.
constexpr int kMinPublicTournamentPlayers = 8;
constexpr int kMaxPublicGameSize = 40;
constexpr int kMaxRoundRobinTeams = 20;

}  // namespace

// A public choice is accepted at once. A private one first needs a nonzero limit on the player,
// which saves a request, and then the server's consent. The flag is written just before `cont`, so
// the next step already sees the new choice.
void TournamentPublicOrPrivateScreenVM::Submit(bool isPublic, Action cont) {
    const StackRef stack = _create->Stack;
    if (isPublic) {
        IsPublicTournament = true;
        return cont();
    }
    if (SignIn::CurrentPlayer().TournamentLimit == 0) {
        DoPopup(stack,
                "You haven't unlocked the ability to create private tournaments yet.  Level up and try again or "
                "create a public tournament.");
        return;
    }
    // The callback captures `this`, so it is bound to the step's lifetime. During wraps it from
    // the outside, which ends the wait before the bound callback is entered.
    const auto checked = _lifetime.Bind([this, stack, cont](Reply<bool> reply) {
        if (!reply.Require()) {
            DoPopup(stack,
                    "Sorry, you've reached the maximum number of private tournaments you can create.  Wait until "
                    "some of your existing ones finish and try again or create a public tournament.");
            return;
        }
        IsPublicTournament = false;
        cont();
    });
    Message::CanCreateTournamentAsync(SignIn::AuthOpt(),
                                      WaitDialogVM::During(stack, "Checking...", "CanCreateTournament", checked));
}

bool TournamentSettingsScreenVM::IsPublic() const {
    // The step is tested before it is read, so a wizard without that step counts as not public,
    // and the private limits apply.
    return _create->TournamentPublicOrPrivate && _create->TournamentPublicOrPrivate() &&
           _create->TournamentPublicOrPrivate()->IsPublicTournament;
}

// Gives the lowest round count that Submit accepts for the type: 2 for double elimination or
// anything public, otherwise 1.
int TournamentSettingsScreenVM::MinRounds(TournamentType type) const {
    return type == TournamentType::DoubleElimination || IsPublic() ? 2 : 1;
}

int TournamentSettingsScreenVM::IdealStartPlayerCount() const {
    return Tournament::IdealStartPlayerCountSEDE(TeamsPerGame, NumRoundsOrNumTeams, TeamSize);
}

void TournamentSettingsScreenVM::Submit(Action cont) {
    const StackRef stack = _create->Stack;
    if (TournType != TournamentType::SingleElimination) {
        // Only single elimination lets the player choose how many sides meet in a game. The value
        // is fixed at 2 before the player count is worked out from it.
        TeamsPerGame = 2;
        if (TournType == TournamentType::DoubleElimination && NumRoundsOrNumTeams < 2) {
            DoPopup(stack, "Double-elimination tournaments must have at least two rounds");
            return;
        }
        // Here NumRoundsOrNumTeams counts entrants, so 2 and 20 pass while 1 and 21 are refused.
        // The branch always returns, because the checks further down read the same field as a
        // number of rounds.
        if (TournType == TournamentType::RoundRobin) {
            if (RoundRobinGamesAtOnce < 1) {
                DoPopup(stack, "Games at once must be a positive.");
            } else if (NumRoundsOrNumTeams < 2 || NumRoundsOrNumTeams > kMaxRoundRobinTeams) {
                DoPopup(stack, "Maximum players/teams must be between 2 and 20 for round-robin tournaments");
            } else {
                cont();
            }
            return;
        }
    } else if (TeamsPerGame < 2) {
        DoPopup(stack, "You cannot have fewer than 2 players/teams in a game");
        return;
    }
    const bool isPublic = IsPublic();
    const int players = IdealStartPlayerCount();
    // The cap itself is allowed: 512 players pass as a public tournament and 513 do not, while a
    // private one may go up to 1000.
    const int cap = isPublic ? kMaxPublicTournamentPlayers : kMaxPrivateTournamentPlayers;
    if (players > cap) {
        DoPopup(stack, fmt::format("Tournament size cannot be greater than {} players", cap));
        return;
    }
    if (players < 2) {
        DoPopup(stack, "Tournament must involve at least 2 players");
        return;
    }
    // Widened before multiplying, because both factors are typed by the player and an int product
    // could overflow. Ten teams of 4 give 40, which a public tournament still accepts; eleven give
    // 44 and are refused. Private tournaments are measured against the account's own limit
    // instead.
    const long long gameSize = static_cast<long long>(TeamSize) * TeamsPerGame;
    if (isPublic) {
        if (players < kMinPublicTournamentPlayers) {
            DoPopup(stack, "Public tournaments must be at least 8 players");
            return;
        }
        if (NumRoundsOrNumTeams == 1) {
            DoPopup(stack,
                    "Public tournaments must use at least 2 rounds, otherwise it's just a game and not a "
                    "tournament");
            return;
        }
        if (gameSize > kMaxPublicGameSize) {
            DoPopup(stack, fmt::format("Tournament games cannot involve more than {} players.  This tournament is "
                                       "configured to have {} players in each game.",
                                       kMaxPublicGameSize, gameSize));
            return;
        }
    } else if (const int limit = SignIn::CurrentPlayer().EffectiveCreatePlayerLimit(); gameSize > limit) {
        DoPopup(stack, fmt::format("Your account cannot create games with more {} players in each game.  This "
                                   "tournament is configured to have {} players in each game.",
                                   limit, gameSize));
        return;
    }
    cont();
}

// Sends the request while the step is being built. `_minEntryFee` stays 0 until the reply, so the
// step should be shown from `cont`, which runs after the value is stored.
TournamentCoinSettingsScreenVM::TournamentCoinSettingsScreenVM(CreateVM& createVM, Action cont) : _create(&createVM) {
    const auto got = _lifetime.Bind([this, cont](Reply<int> reply) {
        _minEntryFee = reply.Require();
        cont();
    });
    Message::OpenTournamentsStatusAsync(
        createVM.Settings().RealTimeGame,
        WaitDialogVM::During(createVM.Stack, "Checking open tournaments...", "OpenTournamentsStatus", got));
}

int TournamentCoinSettingsScreenVM::MinEntryFee() const {
    // Reaching the threshold exactly already lifts the minimum. The result is then 0 rather than
    // no limit, so a negative fee is still refused.
    return ExtraCoins < Tournament::MinimumExtraCoinsToOverrideEntryFee ? _minEntryFee : 0;
}

void TournamentCoinSettingsScreenVM::Reset() {
    EntryFee = 0;
    ExtraCoins = 0;
}

void TournamentCoinSettingsScreenVM::Submit(Action cont) {
    const StackRef stack = _create->Stack;
    if (EntryFee < MinEntryFee()) {
        DoPopup(stack, fmt::format("Entry fee cannot be less than {}", MinEntryFee()));
    } else if (ExtraCoins < 0) {
        DoPopup(stack, "Extra coins cannot be less than 0");
    } else if (EntryFee > TournamentCoinStructure::MaxEntryFee) {
        DoPopup(stack, fmt::format("Entry fee cannot be greater than {}", TournamentCoinStructure::MaxEntryFee));
    } else if (ExtraCoins > TournamentCoinStructure::MaxExtraCoins) {
        DoPopup(stack, fmt::format("Extra coins cannot be greater than {}", TournamentCoinStructure::MaxExtraCoins));
    } else {
        // The cost is fixed before the request goes out, so the reply is compared with the values
        // that were just checked, even if the fields change while waiting. A balance equal to the
        // cost is enough.
        const int cost = CreateCoinStructure().CreationCost;
        const auto got = _lifetime.Bind([stack, cost, cont](Reply<int> reply) {
            const int balance = reply.Require();
            if (balance >= cost) {
                return cont();
            }
            CoinSales::TellShortfall(
                stack, fmt::format("You have {} coins, yet this tournament will cost {} coins to create.  Please "
                                   "deposit coins and try again.",
                                   SharedUtility::ToCommaString(balance), SharedUtility::ToCommaString(cost)));
        });
        Message::GetCoinsAvailableAsync(SignIn::AuthOpt(),
                                        WaitDialogVM::During(stack, "Checking balance...", "GetCoinsAvailable", got));
    }
}

// Needs the settings step to exist, since its shape is read without a test. The result follows the
// current fields, so call it again after the fee, the extra coins or the shape changes.
TournamentCoinStructure TournamentCoinSettingsScreenVM::CreateCoinStructure() const {
    const TournamentSettingsScreenVM& shape = *_create->TournamentSettingsScreen();
    return TournamentCoinStructure::Create(kClientVersion, shape.TournType, shape.IdealStartPlayerCount(), EntryFee,
                                           ExtraCoins, shape.TeamSize, shape.TeamsPerGame);
}

}  // namespace quorvel
