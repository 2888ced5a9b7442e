#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/lobby_message_types.hpp"
#include "shared/model/game/color_distance.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/protocol/games/lobby_records.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/viewmodels/account/coin_sales.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/lobby/lobby_vm.hpp"
#include "shared/viewmodels/lobby/special_colors.hpp"
#include "shared/viewmodels/notices/rules_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using AlertVM::DoPopup;

constexpr const char* kJoining = "Joining game...";

}  // namespace

bool LobbyVM::ColorTaken(const std::optional<GameColor>& color) const {
    return color && std::ranges::any_of(Values(Links->GameDetails().Players),
                                        [&](const GamePlayer& p) { return p.Color && p.Color->Index == color->Index; });
}

bool LobbyVM::StandsApart(const std::optional<GameColor>& color) const {
    if (!color || ColorTaken(color)) {
        return false;
    }
    const GamePlayer* us = Links->Us();
    std::vector<GameColor> used;
    for (const GamePlayer& player : Values(Links->GameDetails().Players)) {
        if (&player != us && player.Color &&
            (player.State == GamePlayerState::Playing || player.State == GamePlayerState::Invited)) {
            used.push_back(*player.Color);
        }
    }
    return NearestDifference(*color, used) > kColorsLookAlike;
}

void LobbyVM::UserClickedJoinBtn() {
    const GameZk& game = Links->GameDetails();
    const bool publicGame =
        !game.OpenSeats.empty() ||
        std::ranges::any_of(Values(game.Players), [](const GamePlayer& p) { return p.WasOpenSeat; });
    if (!publicGame) {
        return JoinInternal();
    }
    RulesVM::Check(Stack, _lifetime.Bind([this] { JoinInternal(); }));
}

void LobbyVM::JoinInternal() {
    const GameSettings& settings = *Links->Settings;
    if (settings.CoinEntryFee >= 1 && !_checkedCoins) {
        const auto got = _lifetime.Bind([this](Reply<int> reply) {
            const int have = reply.Require();
            const GameSettings& s = *Links->Settings;
            if (have < s.CoinEntryFee) {
                _callbacks.LaunchLackOfCoinsMessage(
                    ZkUtility::InsufficientCoinsMessage("game", s.CoinEntryFee, s.CoinPrize, have),
                    s.CoinEntryFee - have);
                return;
            }
            _checkedCoins = true;
            JoinInternal();
        });
        Message::GetCoinsAvailableAsync(SignIn::AuthOpt(),
                                        WaitDialogVM::During(Stack, "Checking coins...", "GetCoinsAvailable", got));
        return;
    }
    const Player& me = SignIn::CurrentPlayer();
    // The player's own colour, or else their alternate, joins with them where it stands apart from those on the map.
    // One that only looks like a colour taken (two greens, dark and light blue) is left to the server, which gives
    // one that stands apart; only when another holds both does the player pick.
    const std::optional<GameColor> preferred = StandsApart(me.DefaultColor)     ? me.DefaultColor
                                               : StandsApart(me.AlternateColor) ? me.AlternateColor
                                                                                : std::nullopt;
    const bool mustPick =
        (!me.DefaultColor || ColorTaken(me.DefaultColor)) && (!me.AlternateColor || ColorTaken(me.AlternateColor));

    if (const GamePlayer* us = Links->Us()) {
        if (mustPick && !us->ColorLockedIn) {
            return PromptForInitialColor(false, NoTeam);
        }
        WaitDialogVM::Start(Stack, kJoining, {.MessageForLog = "LobbyVM.AcceptGame"});
        return SendAcceptGame(us->ColorLockedIn ? std::nullopt : preferred);
    }

    const GameZk& game = Links->GameDetails();
    std::vector<TeamIDType> teams;
    if (game.OpenSeats.empty()) {
        if (!settings.GameInviteCode) {
            DoPopup(Stack, "Oops! Sorry, the last open seat was just taken by someone else.");
            return;
        }
        teams.push_back(NoTeam);
    } else {
        std::set<TeamIDType> distinct;
        for (const GameOpenSeat& seat : game.OpenSeats) {
            distinct.insert(seat.Team);
        }
        teams.assign(distinct.begin(), distinct.end());
    }
    Assert::Fatal(!teams.empty(), "Assert failed");
    if (teams.size() > 1) {
        return OpenTeamSelector(mustPick, preferred, teams);
    }
    if (!mustPick) {
        AcceptOpenSeat(preferred, teams.front());
        WaitDialogVM::Start(Stack, kJoining, {.MessageForLog = "LobbyVM.AcceptOpenSeat"});
        return;
    }
    PromptForInitialColor(true, teams.front());
}

void LobbyVM::OpenTeamSelector(bool mustPick, std::optional<GameColor> preferred, std::vector<TeamIDType> teams) {
    _callbacks.PromptForTeamOpt(std::move(teams), _lifetime.Bind([this, mustPick, preferred](TeamIDType team) {
        if (!mustPick) {
            WaitDialogVM::Start(Stack, kJoining, {.MessageForLog = "LobbyVM.AcceptOpenSeat"});
            AcceptOpenSeat(preferred, team);
        } else {
            PromptForInitialColor(true, team);
        }
    }));
}

void LobbyVM::PromptForInitialColor(bool acceptingOpenSeat, TeamIDType teamID) {
    PromptForColor(ColorSelectorIntroText, std::nullopt,
                   _lifetime.Bind([this, acceptingOpenSeat, teamID](GameColor color) {
                       WaitDialogVM::Start(Stack, kJoining, {.MessageForLog = "LobbyVM.PromptForInitialColor"});
                       if (acceptingOpenSeat) {
                           AcceptOpenSeat(color, teamID);
                       } else {
                           SendAcceptGame(color);
                       }
                   }));
}

void LobbyVM::PromptForColor(const std::string& message, std::optional<GameColor> excludeOpt,
                             std::function<void(GameColor)> cont) {
    std::vector<GameColor> offered = Links->GameDetails().ColorsAvailable();
    // The special colours the player has unlocked, unless someone in the game has taken one.
    for (const GameColor& color : SpecialColors::UnlockedBy(SignIn::CurrentPlayerOpt())) {
        if (std::ranges::none_of(Links->GameDetails().Players, [&](const auto& each) {
                return each.second.Color && each.second.Color->Index == color.Index;
            })) {
            offered.push_back(color);
        }
    }
    std::vector<GameColor> colors;
    for (const GameColor& color : offered) {
        const bool excluded = excludeOpt && color.Index == excludeOpt->Index;
        const bool listed = std::ranges::any_of(colors, [&](const GameColor& c) { return c.Index == color.Index; });
        if (!excluded && !listed) {
            colors.push_back(color);
        }
    }
    _callbacks.PromptForColor(std::move(colors), message, [cont](GameColor chosen) {
        if (Player* me = SignIn::CurrentPlayerOpt(); me && !me->DefaultColor) {
            // Remembered for the next game; joining does not wait for it.
            Message::ChangeDefaultColorAsync(SignIn::AuthOpt(), chosen, std::nullopt,
                                             SignIn::WhileSamePlayer([chosen](Reply<> reply) {
                                                 reply.ThrowIfError();
                                                 SignIn::CurrentPlayer().DefaultColor = chosen;
                                             }));
        }
        cont(chosen);
    });
}

void LobbyVM::SendAcceptGame(std::optional<GameColor> color) {
    auto token = std::make_shared<EndJoinToken>();
    token->ColorJoinedAsOpt = color;
    token->DoJoin = [this](std::shared_ptr<EndJoinToken> t, std::optional<GameColor> c) {
        Message::AcceptGameAsync(
            SignIn::AuthOpt(), Links->GameID, c, Links->UsesMods(MessageTypes::AcceptGame),
            _lifetime.Bind([this, t](Reply<bool> reply) { EndJoin(t, reply.Error, reply.Value); }));
    };
    token->DoJoin(token, color);
}

void LobbyVM::AcceptOpenSeat(std::optional<GameColor> color, TeamIDType teamID) {
    const GameZk& game = Links->GameDetails();
    std::optional<SlotType> slot;
    if (game.OpenSeats.empty()) {
        slot = game.RandomUnfilledSlot();
    } else {
        std::set<SlotType> slots;
        for (const GameOpenSeat& seat : game.OpenSeats) {
            if (seat.Team == teamID && seat.Slot) {
                slots.insert(*seat.Slot);
            }
        }
        if (!slots.empty()) {
            slot = RandomUtility::Random(std::vector<SlotType>(slots.begin(), slots.end()));
        }
    }
    auto token = std::make_shared<EndJoinToken>();
    token->ColorJoinedAsOpt = color;
    token->DoJoin = [this, teamID, slot](std::shared_ptr<EndJoinToken> t, std::optional<GameColor> c) {
        Message::AcceptOpenSeatAsync(SignIn::AuthOpt(), Links->GameID, c, teamID, slot,
                                     Links->UsesMods(MessageTypes::AcceptOpenSeat),
                                     _lifetime.Bind([this, t](Reply<std::optional<AcceptOpenSeatReturn>> reply) {
                                         EndJoinOpenSeat(t, std::move(reply));
                                     }));
    };
    token->DoJoin(token, color);
}

void LobbyVM::EndJoinOpenSeat(std::shared_ptr<EndJoinToken> token, Reply<std::optional<AcceptOpenSeatReturn>> reply) {
    if (reply.Value && reply.Value->RedirectedToGame) {
        WaitDialogVM::Stop(Stack, "EndJoinOpenSeat");
        _callbacks.RedirectToMultiplayerGame(*reply.Value->RedirectedToGame);
        return;
    }
    EndJoin(std::move(token), reply.Error, reply.Value && reply.Value->EndedVacation);
}

void LobbyVM::EndJoin(std::shared_ptr<EndJoinToken> token, const std::optional<ServerException>& error,
                      bool vacationEnded) {
    WaitDialogVM::Stop(Stack, "EndJoin");
    if (error) {
        LoggingVM::Log("LobbyVM", "EndJoin got error {}", ToString(error->ErrorType));
        switch (error->ErrorType) {
            case ErrorTypes::InvalidGameState:
                DoPopup(Stack, "Could not join the game because it has already begun.");
                break;
            case ErrorTypes::ColorInUse:
            case ErrorTypes::ColorMissing:
            case ErrorTypes::ColorReserved:
                PromptForColor("That color is not available.  Please pick a different color", token->ColorJoinedAsOpt,
                               _lifetime.Bind([this, token](GameColor color) {
                                   token->ColorJoinedAsOpt = color;
                                   WaitDialogVM::Start(Stack, "Joining...", {.MessageForLog = "LobbyVM.Retry"});
                                   token->DoJoin(token, color);
                               }));
                break;
            case ErrorTypes::TooManyPlayers: DoPopup(Stack, "Sorry, this game is already full."); break;
            case ErrorTypes::ServerGameKeyNotFound:
                DoPopup(Stack, "Could not join the game because it has been deleted.");
                break;
            case ErrorTypes::NoOpenSeatsAvailableMatchingTeamAndSlot:
                DoPopup(Stack, "Could not join the game because the open seat is no longer available.");
                break;
            case ErrorTypes::CannotJoinOpenSeatWhenAlreadyInGame: break;
            case ErrorTypes::Blacklisted:
                DoPopup(Stack,
                        "Sorry, the creator of this game has added you to their block list.  You cannot join "
                        "this game.");
                break;
            case ErrorTypes::DoNotMeetPrerequisite:
                DoPopup(Stack,
                        "Sorry, you don't meet the prerequisites the host has entered for open seats in this "
                        "game.  If you know the host, you can ask for them to invite you directly.");
                break;
            case ErrorTypes::SlotInUse:
                DoPopup(Stack,
                        "Sorry, your slot was assigned to someone else by the game creator.  Please ask the "
                        "game creator to open up your slot.");
                break;
            case ErrorTypes::InsufficientCoins:
                CoinSales::TellShortfall(
                    Stack, "You don't have enough coins to join this game.  Please deposit some coins and try again.");
                break;
            default: throw *error;
        }
    }
    if (!error && _callbacks.JoinedOpt) {
        _callbacks.JoinedOpt();
    }
    if (vacationEnded) {
        DoPopup(Stack, std::string(Constants::VacationEndedMessage));
    }
    RefreshAfterAction();
}

}  // namespace quorvel
