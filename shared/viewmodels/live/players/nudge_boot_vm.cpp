#include "shared/viewmodels/live/players/nudge_boot_vm.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/game_action_message_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

std::string Friendly(TimeSpan span, bool capitalize = false) {
    return SharedUtility::TurnForFriendlyString(span, capitalize, true, false, false);
}

std::function<DateTime()> VacationEndOf(const GamePlayer& player) {
    const DateTime end = player.Player ? player.Player->OnVacationUntil : DateTime::MinValue;
    return [end] { return end; };
}

bool Active(const GamePlayer& player) {
    return player.State == GamePlayerState::Playing;
}

/// Throws the errors that are not to be expected.
std::string BootErrorText(const ServerException& error) {
    switch (error.ErrorType) {
        case ErrorTypes::InvalidGameState: return "Cannot boot because the game is over.";
        case ErrorTypes::InvalidPlayerState:
            return "Cannot boot because either you or that player are no longer active in the game.";
        case ErrorTypes::CannotDirectBootYet:
            return "This player cannot be booted yet. This most likely means that the turn just advanced.";
        case ErrorTypes::CannotBootComitted: return "This player just took their turn, so they cannot be booted.";
        case ErrorTypes::HumanTurnedIntoAICannotDoThat:
            return "Cannot boot becuase you are no longer active in the game.";
        case ErrorTypes::CannotDoubleBoot:
            return "This player was just booted and turned into an AI.  Please wait a moment while the AI calculates "
                   "its orders.";
        default: throw error;
    }
}

std::string NudgeErrorText(const ServerException& error) {
    switch (error.ErrorType) {
        case ErrorTypes::InvalidGameState: return "Cannot nudge because the game has ended.";
        case ErrorTypes::InvalidPlayerState:
            return "Cannot nudge because either you or this player are no longer in the game.";
        case ErrorTypes::CannotNudge:
            return "Cannot nudge because another player just nudged this player or the turn just advanced.";
        default: throw error;
    }
}

/// The row shows the time since the nudge at once. The seats' profiles come with the game only when it is opened,
/// and each refresh puts the known ones back, so the nudge is kept among them too.
void RecordNudge(GameLinks& links, PlayerIDType nudged) {
    GameZk& game = links.GameDetails();
    GamePlayer* player = SharedUtility::GetValueOrNull(game.Players, nudged);
    if (!player || !player->Player) {
        return;
    }
    player->Player->LastNudge = game.ServerTime;
    std::vector<GamePlayerPlayer> profiles;
    for (const GamePlayer& seat : Values(game.Players)) {
        if (seat.Player) {
            profiles.push_back(*seat.Player);
        }
    }
    links.UpdatePlayersCache(std::move(profiles));
}

}  // namespace

// One player.

NudgeBootPlayerVM::NudgeBootPlayerVM(LiveVM& root, const GamePlayer& player) : PlayerID(player.ID()), Root(root) {
    Refresh();
}

void NudgeBootPlayerVM::Refresh() {
    RefreshNudge();
    RefreshDirectBoot();
}

std::pair<bool, std::string> NudgeBootPlayerVM::NudgeState(const GameLinks& links, const GamePlayer& player) {
    const GamePlayer* us = links.Us();
    if (!player.Player || player.HasCommittedOrders || links.IsFinished()) {
        return {false, ""};
    }
    if (!us) {
        return {false, "Cannot nudge since you are not in the game"};
    }
    if (us->ID() == player.ID()) {
        return {false, ""};
    }
    if (!Active(*us)) {
        return {false, "Cannot nudge since you are not active in the game"};
    }
    if (!Active(player)) {
        return {false, ZkUtility::ToFriendlyStringGamePlayerState(player.State)};
    }
    const GameZk& game = links.GameDetails();
    const TimeSpan elapsed = game.ServerTime - player.Player->LastNudge;
    if (elapsed.TotalHours() < 24.0) {
        return {false, "Player was nudged " + Friendly(elapsed) + " ago"};
    }
    if (player.CanNudge(game, player.Player->LastNudge)) {
        return {true, ""};
    }
    return {false, "Cannot nudge yet"};
}

std::pair<bool, std::string> NudgeBootPlayerVM::DirectBootState(const GameLinks& links, const GamePlayer& player) {
    const GameSettings& settings = *links.Settings;
    const bool banking = settings.BankingBootTimes.has_value();
    const std::function<DateTime()> vacationEnd = VacationEndOf(player);
    const GamePlayer* us = links.Us();
    if (player.HasCommittedOrders || links.IsFinished()) {
        return {false, ""};
    }
    if (!us) {
        return {false, "Cannot boot since you are not in the game"};
    }
    if (us->ID() == player.ID()) {
        return {false, banking
                           ? "You will be bootable after " + Friendly(player.BootableAt(BootTimer::Direct, vacationEnd))
                           : ""};
    }
    if (!Active(*us) || us->HumanTurnedIntoAI) {
        return {false, "Cannot boot because you are not active in the game"};
    }
    if (!Active(player)) {
        return {false, ZkUtility::ToFriendlyStringGamePlayerState(player.State)};
    }
    if (settings.DirectBootTime == TimeSpan::MaxValue) {
        return {false, "Direct booting disabled"};
    }
    if (vacationEnd() > TimeZk::Now() && settings.AllowVacations) {
        return {false, "On vacation until " + ToString(vacationEnd())};
    }
    if (player.CanBoot(BootTimer::Direct, vacationEnd)) {
        return {true, "Can directly boot"};
    }
    if (banking) {
        return {false, "Bootable after " + Friendly(player.BootableAt(BootTimer::Direct, vacationEnd))};
    }
    return {false, "Cannot directly boot yet"};
}

void NudgeBootPlayerVM::RefreshNudge() {
    std::tie(CanNudge, NudgeText) = NudgeState(Root.Links, Root.Links.GameDetails().Players.at(PlayerID));
}

void NudgeBootPlayerVM::RefreshDirectBoot() {
    std::tie(CanDirectBoot, DirectBootText) =
        DirectBootState(Root.Links, Root.Links.GameDetails().Players.at(PlayerID));
}

std::string NudgeBootPlayerVM::TimingData() const {
    return TimingData(*Root.Links.Settings, Root.Links.GameDetails().Players.at(PlayerID));
}

std::string NudgeBootPlayerVM::TimingData(const GameSettings& settings, const GamePlayer& player) {
    const std::vector<int>& samples = player.SpeedSamplesForBoot;
    std::string text = "This shows how fast " + player.DisplayName() + " has been playing this game over the last " +
                       std::to_string(std::max<std::size_t>(samples.size(), 50)) + " turns.\n\n";
    if (samples.empty()) {
        return text + "No data yet.\n\n";
    }
    float sum = 0;
    for (const int sample : samples) {
        sum += static_cast<float>(sample);
    }
    text += "Average: " + Friendly(TimeSpan::FromSeconds(sum / static_cast<float>(samples.size())), true) + "\n";
    if (settings.BankingBootTimes) {
        if (settings.DirectBootTime != TimeSpan::MaxValue) {
            text += "Banked (direct boot): " + Friendly(player.TimeBanked) + "\n";
        }
        if (settings.AutoBootTime != TimeSpan::MaxValue) {
            text += "Banked (auto boot): " + Friendly(player.TimeBanked) + "\n";
        }
    }
    text += "\n";
    for (const int sample : samples) {
        text += "  " + Friendly(TimeSpan::FromSeconds(sample)) + "\n";
    }
    return text;
}

void NudgeBootPlayerVM::DirectBootClicked(std::function<void()> contOpt) {
    AlertVM::DoPrompt(Root.Stack,
                      "Are you sure you wish to boot this player? They will be immediately kicked out of the game.",
                      {"Yes, I am tired of waiting", "Cancel"},
                      Root.Bind(_lifetime.Bind([this, contOpt = std::move(contOpt)](int button) {
                          if (button == 0) {
                              Boot(contOpt);
                          }
                      })));
}

void NudgeBootPlayerVM::Boot(const std::function<void()>& contOpt) {
    Message::BootPlayerAsync(
        SignIn::AuthOpt(), Root.Links.GameID, PlayerID, Root.Links.UsesMods(MessageTypes::BootPlayer),
        WaitDialogVM::During(
            Root.Stack, "Booting player...", "EndBoot",
            Root.Bind(_lifetime.Bind([this, contOpt](const Reply<>& reply) { EndBoot(contOpt, reply); }))));
}

void NudgeBootPlayerVM::EndBoot(const std::function<void()>& contOpt, const Reply<>& reply) {
    if (reply.Error) {
        AlertVM::DoPopup(Root.Stack, BootErrorText(*reply.Error));
    }
    if (contOpt) {
        contOpt();
    }
    Root.Refresh(RefreshSource::VMEvent, true, true);
}

// The game.

std::string NudgeBootVM::BootRulesText(const GameSettings& settings) {
    std::string text = "Players who have abandoned the game can be booted.";
    if (settings.DirectBootTime != TimeSpan::MaxValue) {
        text += " Players can be directly booted by any player if they don't move for " +
                Friendly(settings.DirectBootTime) + ".";
    }
    if (settings.BankingBootTimes) {
        text +=
            "  Please note that \"banking boot times\" is enabled, meaning that players can bank additional time and "
            "may not all be bootable at the same time.";
    }
    return text;
}

NudgeBootVM::NudgeBootVM(LiveVM& root, std::function<void()> refreshCBOpt)
    : BootMessage(BootRulesText(*root.Links.Settings)), Root(root), _refreshCBOpt(std::move(refreshCBOpt)) {
    for (const GamePlayer& player : Values(root.Links.GameDetails().Players)) {
        if (!player.IsAI() && !ZkUtility::RemovedAtLobby(player.State)) {
            Players.push_back(std::make_unique<NudgeBootPlayerVM>(root, player));
        }
    }
}

void NudgeBootVM::Refresh() {
    const GameZk& game = Root.Links.GameDetails();
    for (const auto& row : Players) {
        // A refresh may come before the record holds a player who was in the one before.
        if (game.Players.contains(row->PlayerID)) {
            row->Refresh();
        }
    }
    if (_refreshCBOpt) {
        _refreshCBOpt();
    }
}

NudgeBootPlayerVM* NudgeBootVM::Find(PlayerIDType playerID) const {
    for (const auto& row : Players) {
        if (row->PlayerID == playerID) {
            return row.get();
        }
    }
    return nullptr;
}

// A nudge.

void NudgeVM::NudgePlayer(int messageID) {
    LiveVM& root = Root;
    const PlayerIDType nudged = PlayerToNudge;
    Message::NudgeAsync(
        SignIn::AuthOpt(), nudged, root.Links.GameID, messageID,
        WaitDialogVM::During(root.Stack, "Nudging...", "EndNudge", root.Bind([&root, nudged](const Reply<>& reply) {
            if (reply.Error) {
                AlertVM::DoPopup(root.Stack, NudgeErrorText(*reply.Error));
            } else {
                RecordNudge(root.Links, nudged);
            }
            root.Refresh(RefreshSource::VMEvent, true, true);
        })));
}

}  // namespace quorvel
