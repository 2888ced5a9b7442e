#include "shared/viewmodels/live/players/players_summary_vm.hpp"

#include <algorithm>
#include <map>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/game_action_message_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/players/nudge_boot_vm.hpp"
#include "shared/viewmodels/live/players/private_chat_dialog_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/history_state.hpp"
#include "shared/viewmodels/live/states/watching_latest_turn_state.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

constexpr std::string_view kLog = "PlayersSummaryPlayerVM";

bool OwnsAnyTerritory(const GameStanding& standing, PlayerIDType playerID) {
    return std::ranges::any_of(Values(standing.Territories),
                               [playerID](const TerritoryStanding& t) { return t.OwnerPlayerID == playerID; });
}

const GameStanding* DisplayedStandingOpt(const LiveVM& root) {
    return root.IsLoaded() ? &root.Standing().DisplayingStanding() : nullptr;
}

bool ShowsHistoryOrReplay(const LiveVM& root) {
    return root.IsIn(LiveStateKind::History) || root.IsIn(LiveStateKind::WatchingLatestTurn);
}

}  // namespace

// A row.

PlayersSummaryPlayerVM::PlayersSummaryPlayerVM(const GamePlayer& player, LiveVM& root, PlayersSummaryVM& panel)
    : Root(root), PlayerID(player.ID()), _panel(panel) {
    FlashingPMNotification.SetValue(0);
}

PlayersSummaryPlayerVM::~PlayersSummaryPlayerVM() = default;

const GamePlayer& PlayersSummaryPlayerVM::GetPlayer() const {
    const GameZk& game = Root.Links.GameDetails();
    const auto found = game.Players.find(PlayerID);
    if (found == game.Players.end()) {
        throw std::runtime_error(
            fmt::format("PSP Could not find player {} in game {}", PlayerID.GetValue(), Root.Links.GameID.GetValue()));
    }
    return found->second;
}

void PlayersSummaryPlayerVM::Init() {
    StandingManager& standing = Root.Standing();
    standing.UpdateTerritories.Add(_lifetime, [this] { UpdateInfoLabel(); });
    standing.NewStanding.Add(_lifetime, [this] {
        UpdateInfoLabel();
        RefreshDiplomacyIcon();
        RefreshName();
    });
    standing.CardChange.Add(_lifetime, [this] {
        RefreshDiplomacyIcon();
        UpdateInfoLabel();
    });
    standing.StateTransition.Add(_lifetime, [this](PlayerIDType playerID) {
        if (playerID == PlayerID) {
            RefreshName();
            UpdateInfoLabel();
        }
    });

    RefreshColor();
    Refresh();
    RefreshDiplomacyIcon();
    UpdateInfoLabel();

    const GamePlayer& player = GetPlayer();
    BlacklistIcon.SetValue(ConfigurationVM::Settings().IsPlayerBlacklisted(PlayerID));
    if (player.Player && player.Player->OnVacationUntil > TimeZk::Now()) {
        Vacation.SetValue("On vacation until " + ToString(player.Player->OnVacationUntil));
    } else {
        Vacation.SetValue(std::nullopt);
    }
    if (player.Player && player.Player->Level > 0) {
        PlayerLevel.SetValue(player.Player->Level);
    }
}

bool PlayersSummaryPlayerVM::AcceptedBySignedInPlayer() const {
    const GamePlayer* us = Root.Links.Us();
    return us && GetPlayer().PlayersAcceptedMySurrender.contains(us->ID());
}

void PlayersSummaryPlayerVM::Refresh() {
    Breadcrumb::Set("Refresh(): start");
    RefreshName();
    Breadcrumb::Set("Refresh(): 1");
    const GamePlayer& player = GetPlayer();
    const GamePlayer* us = Root.Links.Us();
    Breadcrumb::Set("Refresh(): 2");
    const bool offered = player.Surrendered && player.State == GamePlayerState::Playing && us && us->ID() != PlayerID &&
                         us->State == GamePlayerState::Playing && !us->HumanTurnedIntoAI;
    Breadcrumb::Set("Refresh(): 3");
    if (offered) {
        SurrenderButton.SetValue(AcceptedBySignedInPlayer() ? "Un-accept surrender" : "Accept surrender");
    } else {
        SurrenderButton.SetValue(std::nullopt);
    }
    Breadcrumb::Set("Refresh(): end");
}

void PlayersSummaryPlayerVM::RefreshColor() {
    ColorFill.SetValue(GetPlayer().Color.value_or(GameColor()));
}

bool PlayersSummaryPlayerVM::IsPendingTurn(const GamePlayer& player) const {
    return player.State == GamePlayerState::Playing && !player.HasCommittedOrders;
}

void PlayersSummaryPlayerVM::RefreshName() {
    const GamePlayer& player = GetPlayer();
    const GameStanding* standing = ShowsHistoryOrReplay(Root) ? DisplayedStandingOpt(Root) : nullptr;
    const std::string name = player.DisplayName(standing, false);
    // The star marks a player the game is waiting for. The AIs of a game on the device move the moment its human
    // commits, so only the human is ever waited for there.
    const bool aiOfSinglePlayer = player.IsAI() && Root.Links.Settings->SinglePlayer;
    PlayerName.SetValue(IsPendingTurn(player) && !aiOfSinglePlayer ? "* " + name : name);
}

void PlayersSummaryPlayerVM::RefreshDiplomacyIcon() {
    const GamePlayer* us = Root.Links.Us();
    if (!us || us->ID() == PlayerID) {
        return;
    }
    const GameStanding* standing = DisplayedStandingOpt(Root);
    Assert::Fatal(standing, "Root.Standing.DisplayingStanding is null");
    for (const ActiveCard& active : standing->ActiveCards) {
        const auto* diplomacy = active.Card ? active.Card->TryAs<GameOrderPlayCardDiplomacy>() : nullptr;
        if (diplomacy && diplomacy->AffectsPlayer(PlayerID) && diplomacy->AffectsPlayer(us->ID())) {
            DiplomacyIcon.SetValue(fmt::format("Due to the diplomacy card, you cannot attack this player until turn {}",
                                               active.ExpiresAfterTurnForDisplay(*Root.Links.Settings)));
            return;
        }
    }
    DiplomacyIcon.SetValue(std::nullopt);
}

void PlayersSummaryPlayerVM::UpdateInfoLabel() {
    if (!DisplayedStandingOpt(Root)) {
        LoggingVM::Log(kLog, "Skipping UpdateInfoLabel() since standing is null");
        return;
    }
    InfoLabel.SetValue(InfoLabelContents(GetPlayer()));
}

bool PlayersSummaryPlayerVM::IsSpying(const GamePlayer& player) const {
    const GamePlayer* us = Root.Links.Us();
    if (!us) {
        return false;
    }
    const GameStanding* standing = DisplayedStandingOpt(Root);
    Assert::Fatal(standing, "Root.Standing.DisplayingStanding is null");
    const GameZk& game = Root.Links.GameDetails();
    return std::ranges::any_of(standing->ActiveCards, [&](const ActiveCard& active) {
        const auto* spy = active.Card ? active.Card->TryAs<GameOrderPlayCardSpy>() : nullptr;
        return spy && spy->TargetPlayerID == player.ID() &&
               (spy->PlayerID == us->ID() || game.AreTeammates(spy->PlayerID, us->ID()));
    });
}

PlayersSummaryInfoLabel PlayersSummaryPlayerVM::InfoLabelContents(const GamePlayer& player) const {
    const GameStanding& displayed = *DisplayedStandingOpt(Root);
    GamePlayerState state = player.State;
    // A turn being played back shows each player as they stood at that point of it, so that nobody has won before
    // the winning attack.
    const bool watching =
        Root.IsIn(LiveStateKind::WatchingLatestTurn) && !Root.WatchingLatestTurn().IsDisplayingFinalState();
    if (watching || (Root.IsIn(LiveStateKind::History) && !Root.History().IsDisplayingFinalState())) {
        if (const auto found = displayed.PlayerState.find(player.ID()); found != displayed.PlayerState.end()) {
            state = found->second;
        } else if (!watching && Root.History().IsDisplayingPicks()) {
            state = GamePlayerState::Playing;
        }
    }

    const GameLinks& links = Root.Links;
    const GameZk& game = links.GameDetails();
    const auto incomeText = [&](bool blankWithoutTerritories) -> std::optional<std::string> {
        if (!links.IsFinished() && ZkUtility::ContainsFoggedTerritories(links.Settings->FogLevel)) {
            const GamePlayer* us = links.Us();
            if (!us || (us->ID() != player.ID() && !game.AreTeammates(us->ID(), player.ID()) && !IsSpying(player))) {
                return std::string();
            }
        }
        const bool latest = Root.IsIn(LiveStateKind::BuildingTurn) || Root.IsIn(LiveStateKind::Static);
        const GameStanding* standing = latest && links.LatestStandingOpt() ? links.LatestStandingOpt() : &displayed;
        if (blankWithoutTerritories && !OwnsAnyTerritory(*standing, player.ID())) {
            return std::nullopt;
        }
        const int total = player.Income(0, *standing).Total();
        if (links.Settings->CommerceGame()) {
            if (standing->Resources.contains(player.ID())) {
                return fmt::format(
                    "Has {} gold.  {} gold per turn",
                    SharedUtility::ToCommaString(standing->NumResources(player.ID(), ResourceType::Gold)), total);
            }
            return fmt::format("{} gold per turn", total);
        }
        return total == 1 ? std::string("1 army per turn") : fmt::format("{} armies per turn", total);
    };

    switch (state) {
        case GamePlayerState::Playing: return {std::nullopt, incomeText(false)};
        case GamePlayerState::Eliminated:
            if (OwnsAnyTerritory(displayed, player.ID())) {
                return {std::nullopt, incomeText(false)};
            }
            return {"Eliminated", std::nullopt};
        case GamePlayerState::Won: return {"Winner!", incomeText(true)};
        case GamePlayerState::SurrenderAccepted: return {"Surrendered", incomeText(true)};
        case GamePlayerState::Booted: return {"Booted from game", incomeText(true)};
        case GamePlayerState::EndedByVote: return {"Voted to end the game", incomeText(true)};
        default: throw std::runtime_error("Unexpected state: " + std::string(EnumName(state)));
    }
}

PrivateChatDialogVM& PlayersSummaryPlayerVM::EnsurePrivateChat() {
    if (!PrivateChatDialog) {
        PrivateChatDialog = _panel.MakePrivateChat(*this);
    }
    Assert::Fatal(PrivateChatDialog != nullptr, "No private chat");
    return *PrivateChatDialog;
}

void PlayersSummaryPlayerVM::GotNewMessage(const GameMessage& message) {
    const bool isNew = EnsurePrivateChat().GotNewMessage(message);
    if (isNew && !(PrivateChatIsUp && PrivateChatIsUp())) {
        FlashingPMNotification.SetValue(FlashingPMNotification.CurrentValue() + 1);
    }
}

void PlayersSummaryPlayerVM::PrivateMessageClicked() {
    Assert::Fatal(!Root.Links.IsUs(PlayerID), "PrivateMessageClicked() for ourself");
    const int unread = FlashingPMNotification.CurrentValue();
    FlashingPMNotification.SetValue(0);
    PrivateChatDialogVM& chat = EnsurePrivateChat();
    _panel.OpenPrivateChat(*this);
    if (unread > 0) {
        chat.Register();
    }
}

void PlayersSummaryPlayerVM::SurrenderClick() {
    const std::string question =
        AcceptedBySignedInPlayer()
            ? "Are you sure you want to un-accept this player's surrender?"
            : "Are you sure you want to accept this player's surrender?  Remember, just because someone is losing "
              "doesn't mean they can't have an impact on the game.";
    AlertVM::DoPrompt(Root.Stack, question, {"Yes", "Cancel"}, _lifetime.Bind([this](int choice) {
        if (!Root.IsDisposed()) {
            DoSurrender(choice);
        }
    }));
}

void PlayersSummaryPlayerVM::DoSurrender(int choice) {
    if (choice != 0) {
        return;
    }
    const bool accepted = AcceptedBySignedInPlayer();
    Message::AcceptSurrenderAsync(
        SignIn::AuthOpt(), Root.Links.GameID, PlayerID, !accepted, Root.Links.UsesMods(MessageTypes::AcceptSurrender),
        WaitDialogVM::During(Root.Stack, accepted ? "Un-accepting surrender..." : "Accepting surrender...",
                             "EndAcceptSurrender",
                             Root.Bind(_lifetime.Bind([this](const Reply<>& reply) { EndAcceptSurrender(reply); }))));
}

void PlayersSummaryPlayerVM::EndAcceptSurrender(const Reply<>& reply) {
    if (reply.Error) {
        const StackRef stack = Root.Stack;
        HandleAcceptSurrenderError(*reply.Error, [stack](const std::string& text) { AlertVM::DoPopup(stack, text); });
    }
    Root.Refresh(RefreshSource::VMEvent, true, true);
}

void PlayersSummaryPlayerVM::HandleAcceptSurrenderError(const ServerException& error,
                                                        const std::function<void(const std::string&)>& show) {
    switch (error.ErrorType) {
        case ErrorTypes::InvalidGameState: return show("The surrender could not be accepted because the game is over.");
        case ErrorTypes::InvalidPlayerState:
            return show("The surrender could not be accepted because either you or them are no longer in the game.");
        case ErrorTypes::CannotAcceptSurrenderOfPlayerNotSurrendered:
            return show("The surrender could not be accepted because that player has un-surrendered.");
        case ErrorTypes::HumanTurnedIntoAICannotDoThat:
            return show("The surrender could not be accepted because you are no longer active in the game.");
        default: throw error;
    }
}

// A team.

PlayersSummaryTeamVM::PlayersSummaryTeamVM(TeamIDType teamID, std::vector<const GamePlayer*> players, LiveVM& root,
                                           PlayersSummaryVM& panel)
    : TeamID(teamID), Root(root) {
    for (const GamePlayer* player : players) {
        Players.push_back(std::make_unique<PlayersSummaryPlayerVM>(*player, root, panel));
    }
}

void PlayersSummaryTeamVM::Refresh() {
    for (const auto& row : Players) {
        row->Refresh();
        row->UpdateInfoLabel();
    }
}

// The panel.

PlayersSummaryVM::PlayersSummaryVM(LiveVM& root, CreatePrivateChat createPrivateChat,
                                   OpenPrivateChatWindow openPrivateChatWindow)
    : Root(root),
      _createPrivateChat(std::move(createPrivateChat)),
      _openPrivateChatWindow(std::move(openPrivateChatWindow)) {
    PreInit();
}

PlayersSummaryVM::~PlayersSummaryVM() = default;

PlayersSummaryVM* PlayersSummaryVM::Of(const LiveVM& root) {
    return dynamic_cast<PlayersSummaryVM*>(root.Companions.PlayersSummary);
}

std::vector<std::pair<TeamIDType, std::vector<const GamePlayer*>>> PlayersSummaryVM::GroupAndSort(
    const std::vector<const GamePlayer*>& players) {
    std::map<int, std::vector<const GamePlayer*>> byTeam;
    for (const GamePlayer* player : players) {
        if (!ZkUtility::RemovedAtLobby(player->State)) {
            byTeam[player->Team.GetValue()].push_back(player);
        }
    }
    std::vector<std::pair<TeamIDType, std::vector<const GamePlayer*>>> teams;
    for (auto& [team, members] : byTeam) {
        // Those invited first, then those playing by their id, then the eliminated, the winners, the surrendered,
        // the booted and those who voted the game to its end. A stable sort keeps equal states in the game's order.
        std::ranges::stable_sort(members, [](const GamePlayer* a, const GamePlayer* b) {
            if (a->State == GamePlayerState::Playing && b->State == GamePlayerState::Playing) {
                return a->ID().GetValue() < b->ID().GetValue();
            }
            return static_cast<int>(a->State) < static_cast<int>(b->State);
        });
        teams.emplace_back(TeamIDType(team), std::move(members));
    }
    return teams;
}

void PlayersSummaryVM::PreInit() {
    std::vector<const GamePlayer*> players;
    for (const GamePlayer& player : Values(Root.Links.GameDetails().Players)) {
        players.push_back(&player);
    }
    for (auto& [team, members] : GroupAndSort(players)) {
        Teams.push_back(std::make_unique<PlayersSummaryTeamVM>(team, std::move(members), Root, *this));
    }
}

void PlayersSummaryVM::Init() {
    for (const auto& team : Teams) {
        for (const auto& row : team->Players) {
            row->Init();
        }
    }
    RefreshWaitText();
    if (!_nudgeBoot) {
        _nudgeBoot = std::make_unique<NudgeBootVM>(Root);
    }
    Initialized = true;
    Changed.Raise();
}

void PlayersSummaryVM::Refresh() {
    if (!Initialized) {
        return;
    }
    for (const auto& team : Teams) {
        team->Refresh();
    }
    RefreshWaitText();
    if (_nudgeBoot) {
        _nudgeBoot->Refresh();
    }
    Changed.Raise();
}

void PlayersSummaryVM::RefreshColor(PlayerIDType playerID) {
    FindPlayer(playerID).RefreshColor();
}

std::string PlayersSummaryVM::WaitTextOf(const LiveVM& root) {
    const GameLinks& links = root.Links;
    if (links.Settings->SinglePlayer || links.IsFinished()) {
        return {};
    }
    return "* = we are waiting for this player to submit orders.  We have been waiting for " +
           SharedUtility::TurnForFriendlyString(links.GameDetails().TurnFor(), false, true, false, false);
}

void PlayersSummaryVM::RefreshWaitText() {
    WaitText.SetValue(WaitTextOf(Root));
}

PlayersSummaryPlayerVM& PlayersSummaryVM::FindPlayer(PlayerIDType playerID) const {
    for (const auto& team : Teams) {
        for (const auto& row : team->Players) {
            if (row->PlayerID == playerID) {
                return *row;
            }
        }
    }
    throw std::runtime_error(fmt::format("PlayersSummary.FindPlayer() Could not find player {}", playerID.GetValue()));
}

std::optional<Dictionary<PlayerIDType, std::int64_t>> PlayersSummaryVM::PrivateMessageChatViews() const {
    Dictionary<PlayerIDType, std::int64_t> views;
    for (const auto& team : Teams) {
        for (const auto& row : team->Players) {
            const PrivateChatDialogVM* chat = row->PrivateChatDialog.get();
            if (chat && row->PrivateChatIsUp && row->PrivateChatIsUp() && chat->HighestKnown > 0) {
                views.emplace(row->PlayerID, chat->HighestKnown);
            }
        }
    }
    return views;
}

std::unique_ptr<PrivateChatDialogVM> PlayersSummaryVM::MakePrivateChat(PlayersSummaryPlayerVM& row) const {
    if (_createPrivateChat) {
        return _createPrivateChat(row);
    }
    return std::make_unique<PrivateChatDialogVM>(Root, row.PlayerID, PrivateChatDialogVM::Callbacks{});
}

void PlayersSummaryVM::OpenPrivateChat(PlayersSummaryPlayerVM& row) const {
    if (_openPrivateChatWindow) {
        _openPrivateChatWindow(row);
    }
}

}  // namespace quorvel
