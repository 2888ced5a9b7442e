#include "client/screens/tournaments/tournament_scene.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/platform/network/sockets.hpp"
#include "client/screens/settings_view/settings_icons.hpp"
#include "client/screens/tournaments/tournament_bracket_scene.hpp"
#include "client/ui/dialogs/pointer_dialogs.hpp"
#include "client/ui/notifications/banner_notification.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/tournament_message_types.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "shared/viewmodels/account/coin_sales.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/toasts/toast_vm.hpp"
#include "shared/viewmodels/tournaments/tournament_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

std::string TypeIcon(TournamentType type) {
    switch (type) {
        case TournamentType::RoundRobin: return "autorenew";
        case TournamentType::DoubleElimination: return "account_tree";
        case TournamentType::SingleElimination: break;
    }
    return "emoji_events";
}

/// What a refused join says; absent for an error that the general handling reports.
std::optional<std::string> JoinRefusal(ErrorTypes error) {
    switch (error) {
        case ErrorTypes::InvalidTeam:
        case ErrorTypes::TeamIsFull: return "Sorry, that team is full. Please try again.";
        case ErrorTypes::InvalidTournamentState:
        case ErrorTypes::TournamentIsFull: return "Sorry, you can't join because the tournament is full.";
        case ErrorTypes::TournamentKeyNotFound: return "Sorry, this tournament has been deleted.";
        case ErrorTypes::NotInvitedToTournament:
            return "Sorry, you can't join this tournament since you were not invited";
        case ErrorTypes::Blacklisted:
            return "Sorry, you can't join this tournament because the tournament host has you on their block list.";
        case ErrorTypes::DoNotMeetPrerequisite:
            return "Sorry, you don't meet the open seat prerequisites that the host has defined for this game.  You "
                   "can view the prerequisites by clicking the Tournament Settings button.";
        case ErrorTypes::JoinTournamentLocked:
            return "You have not yet unlocked the ability to join tournaments. Level up a bit more!";
        case ErrorTypes::InsufficientCoins:
            return "Sorry, you don't have enough coins to join this tournament.  Please deposit some coins and try "
                   "again.";
        default: return std::nullopt;
    }
}

/// The pages on screen, to be brought up to date when their tournament changes.
std::vector<Handle<TournamentScene>>& OpenPages() {
    static std::vector<Handle<TournamentScene>> open;
    std::erase_if(open, [](const auto& scene) { return !scene; });
    return open;
}

std::optional<std::string> TeamsText(const Tournament& t) {
    return t.TeamSize > 1 ? std::optional(fmt::format("Teams of {}", t.TeamSize)) : std::nullopt;
}

}  // namespace

TournamentScene::TournamentScene(StackRef stack, Tournament tourn)
    : Screen(stack, "Tournament"), _shared(std::make_shared<Tournament>(std::move(tourn))), _tourn(*_shared) {}

TournamentScene::~TournamentScene() = default;

void TournamentScene::Follow() {
    _following = std::make_unique<SocketSubscription>(fmt::format("Tournament_{}", _tourn.ID));
    OpenPages().emplace_back(*this);
}

bool TournamentScene::RefreshOpen(int tournamentID) {
    bool any = false;
    for (const auto& scene : OpenPages()) {
        if (scene->_tourn.ID == tournamentID) {
            scene->RefreshQuietly();
            any = true;
        }
    }
    const bool chat = TournamentChatScene::RefreshOpen(tournamentID);
    return TournamentBracketScene::ReloadOpen(tournamentID) || chat || any;
}

void TournamentScene::Init(StackRef stack, int tournamentID, std::function<void(TournamentScene&)> cont) {
    Message::GetTournamentDetailsAsync(
        SignIn::AuthOpt(), tournamentID, std::nullopt,
        WaitDialogVM::During(stack, "Loading tournament...", "GetTournamentDetails",
                             [stack, cont](Reply<std::optional<GetTournamentDetailsReturn>> reply) {
                                 if (reply.Is(ErrorTypes::TournamentKeyNotFound) ||
                                     (!reply.Error && (!reply.Value || !reply.Value->Tournament))) {
                                     AlertVM::DoPopup(stack,
                                                      "Sorry, the tournament has been deleted or does not exist.");
                                     return;
                                 }
                                 Tournament tourn = std::move(*reply.Require().Tournament);
                                 if (!StackToOpenOn(stack)) {
                                     return;
                                 }
                                 TournamentScene& scene = MakeScreen<TournamentScene>(stack, std::move(tourn));
                                 scene.Follow();
                                 if (cont) {
                                     cont(scene);
                                 } else {
                                     scene.Push();
                                 }
                             }));
}

bool TournamentScene::IsHost() const {
    const auto me = SignIn::PlayerIDOrNull();
    return me && _tourn.Settings && _tourn.Settings->StartedBy == *me;
}

void TournamentScene::Build() {
    const TournamentSettings& settings = *_tourn.Settings;
    const bool hasTemplate = settings.TemplateIDUsed && settings.TemplateName;
    ScreenPage(
        HeaderTools(IconButton(RefreshBtn, "refresh").Named("RefreshBtn"), TopRightControlPlaceholder()),
        Column(
            CardPanel(Row(Glyph(Icon, TypeIcon(_tourn.Type), Theme::kLeadIconSize).Named("Icon"),
                          Column(Heading({HeaderLabel, RichTextUtility::Literal(settings.Name)}),
                                 Caption({CreatorLabel,
                                          settings.StartedByInfo
                                              ? "Created by " + RichTextUtility::Literal(settings.StartedByInfo->Name)
                                              : ""})
                                     .Hidden(!settings.StartedByInfo),
                                 Caption({TemplateNameLabel,
                                          hasTemplate ? "Template: " +
                                                            RichTextUtility::Literal(settings.TemplateNameForDisplay())
                                                      : ""})
                                     .Hidden(!hasTemplate),
                                 Wrap().Gap(Theme::kTightGap).As(SettingsIconsContainer))
                              .Gap(Theme::kTightGap)
                              .Grow())
                          .Gap(Theme::kGroupGap),
                      Paragraph({InfoLabel, ""}).Named("InfoLabel"),
                      Caption({CoinInfoLabel, ""}).Tint(Theme::kWarning).Named("CoinInfoLabel"),
                      Wrap(PrimaryButton(JoinBtn, "Join").WithIcon("login").Named("JoinBtn"),
                           SecondaryButton(DeclineBtn, "Decline").Named("DeclineBtn"),
                           PrimaryButton(StartTournamentBtn, "Start now").WithIcon("play_arrow").Named("StartBtn"),
                           SecondaryButton(ForwardInvitesBtn, "Invite players")
                               .WithIcon("person_add")
                               .Named("ForwardInvitesBtn"),
                           DangerButton(DeleteTournamentBtn, "Delete").WithIcon("delete").Named("DeleteBtn"))
                          .Gap(Theme::kItemGap))
                .Gap(Theme::kItemGap),
            Section(
                "Tournament",
                List(NavigationRow(BracketBtn, TypeIcon(_tourn.Type), "Bracket",
                                   "The games of every round and who won them")
                         .Named("BracketBtn"),
                     NavigationRow(PlayersBtn, "group", "Players", "Who joined, and who was invited")
                         .Named("PlayersBtn"),
                     NavigationRow(ChatBtn, "chat", "Chat", "Talk with everyone in the tournament").Named("ChatBtn"),
                     NavigationRow(SettingsBtn, "tune", "Settings", "The rules of every game").Named("SettingsBtn"))))
            .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kWideDialogWidth);
    // The page is the tournament's own, so no icon links to it; what needs the map shows once the map is at hand.
    const std::shared_ptr<const MapDetails> map = MapDetailsCacheManager::TryGetSynchronous(settings.MapID);
    SettingsIcons::AddIcons(Stack(), *SettingsIconsContainer,
                            SettingsIcons::IconsOf(settings, map.get(), TeamsText(_tourn), false), false);
    Wire();
    PostRefresh();
}

void TournamentScene::Wire() {
    JoinBtn->Clicked.Add(*this, [this] { JoinButtonClicked(); });
    DeclineBtn->Clicked.Add(*this, [this] { DeclineButtonClicked(); });
    DeleteTournamentBtn->Clicked.Add(*this, [this] { DeleteTournamentClicked(); });
    RefreshBtn->Clicked.Add(*this, [this] { RefreshButtonClicked(); });
    StartTournamentBtn->Clicked.Add(
        *this, [this] { TournamentVM::StartTournamentClicked(Stack(), _tourn, Bind([this] { Refresh(); })); });
    PlayersBtn->Clicked.Add(*this, [this] { PlayersButtonClicked(); });
    ChatBtn->Clicked.Add(*this, [this] { TournamentChatScene::Init(_tourn, Stack()); });
    SettingsBtn->Clicked.Add(*this, [this] { SettingsButtonClicked(); });
    BracketBtn->Clicked.Add(*this, [this] { BracketClicked(); });
    ForwardInvitesBtn->Clicked.Add(*this, [this] { ForwardInvitesClicked(); });
}

void TournamentScene::PlayersButtonClicked() {
    PushScreen<TournamentPlayersScene>(Stack(), _tourn);
}

void TournamentScene::SettingsButtonClicked() {
    TournamentSettingsScene::Init(_tourn, Stack());
}

void TournamentScene::BracketClicked() {
    TournamentBracketScene::Init(_tourn, Stack());
}

void TournamentScene::ForwardInvitesClicked() {
    PushScreen<TournamentForwardInvitesScene>(Stack(), _shared);
}

void TournamentScene::InitInfoLabels(const Tournament& t) {
    InfoLabel->SetText(RichTextUtility::Literal(TournamentVM::InfoLabel(t)));
}

void TournamentScene::PostRefresh() {
    const auto me = SignIn::PlayerIDOrNull();
    const bool waiting = _tourn.State == TournamentState::WaitingForPlayers;
    const auto record = me ? _tourn.Players.find(*me) : _tourn.Players.end();
    const bool hasRecord = record != _tourn.Players.end();

    ForwardInvitesBtn->Owner().SetActive(me && waiting && (IsHost() || (_tourn.CanForwardInvites && hasRecord)));
    JoinBtn->Owner().SetActive(waiting);
    DeclineBtn->Owner().SetActive(waiting);
    DeleteTournamentBtn->Owner().SetActive(IsHost() && waiting);
    StartTournamentBtn->Owner().SetActive(TournamentVM::CanStartTournament(_tourn));

    bool canJoin = false, canDecline = false;
    if (!hasRecord) {
        canJoin = me && _tourn.IsOpenTournament != OpenTournamentEnum::Closed;
    } else {
        switch (record->second.State) {
            case TournamentPlayerState::Invited:
            case TournamentPlayerState::Removed: canJoin = canDecline = true; break;
            case TournamentPlayerState::Playing: canDecline = true; break;
            case TournamentPlayerState::Declined: canJoin = true; break;
        }
    }
    JoinBtn->SetInteractable(canJoin);
    DeclineBtn->SetInteractable(canDecline);

    CoinInfoLabel->Owner().SetActive(_tourn.IsCoin());
    if (_tourn.IsCoin()) {
        CoinInfoLabel->SetText(TournamentCoinStructure::ToText(_tourn.State, _tourn.CreationCost,
                                                               _tourn.Settings->CoinEntryFee, _tourn.PrizesDict(),
                                                               false, false, false));
    }
    InitInfoLabels(_tourn);
}

void TournamentScene::Refresh() {
    Message::GetTournamentDetailsAsync(
        SignIn::AuthOpt(), _tourn.ID, std::nullopt,
        WaitDialogVM::During(Stack(), "Getting tournament details...", "GetTournamentDetails",
                             Bind([this](Reply<std::optional<GetTournamentDetailsReturn>> reply) {
                                 if (reply.Is(ErrorTypes::TournamentKeyNotFound)) {
                                     AlertVM::DoPopup(Stack(), "This tournament has been deleted");
                                     return;
                                 }
                                 const auto& details = reply.Require();
                                 if (details.Tournament) {
                                     _tourn = *details.Tournament;
                                     PostRefresh();
                                 }
                             })));
}

void TournamentScene::RefreshQuietly() {
    if (_deleting) {
        return;
    }
    Message::GetTournamentDetailsAsync(SignIn::AuthOpt(), _tourn.ID, std::nullopt,
                                       Bind([this](Reply<std::optional<GetTournamentDetailsReturn>> reply) {
                                           if (_deleting) {
                                               return;
                                           }
                                           if (reply.Is(ErrorTypes::TournamentKeyNotFound)) {
                                               AlertVM::DoPopup(Stack(), "This tournament has been deleted");
                                           } else if (!reply.Error && reply.Value && reply.Value->Tournament) {
                                               _tourn = std::move(*reply.Value->Tournament);
                                               PostRefresh();
                                           }
                                       }));
}

void TournamentScene::RefreshButtonClicked() {
    Refresh();
    RefreshBtn->SetInteractable(false);
    TimerVM::Delay(kRefreshTimer, kRefreshLockoutMs, Bind([this] {
                       if (RefreshBtn) {
                           RefreshBtn->SetInteractable(true);
                       }
                   }));
}

void TournamentScene::JoinButtonClicked() {
    if (App().Profile.IsKelv) {
        QuorvelClassicDialog::Show(Stack(), GenericContainer(),
                                   "This is a Quorvel Classic tournament, which can only be played in the main Quorvel "
                                   "app.  This explains how to install the Quorvel app and synchronize your accounts.");
        return;
    }
    const int fee = _tourn.Settings->CoinEntryFee;
    auto next = Bind([this] {
        if (_tourn.TeamSize == 1) {
            FinishJoin(PlayerInvite::NoTeam);
        } else {
            PushScreen<SelectTournamentTeamScene>(Stack(), _tourn, Bind([this](TeamIDType team) { FinishJoin(team); }));
        }
    });
    if (!_tourn.IsCoin() || fee < 1) {
        return next();
    }
    Message::GetCoinsAvailableAsync(
        SignIn::AuthOpt(),
        WaitDialogVM::During(Stack(), "Checking coins...", "GetCoinsAvailable",
                             Bind([this, fee, next](Reply<int> reply) mutable {
                                 const int coins = reply.Require();
                                 if (coins - fee >= 0) {
                                     return next();
                                 }
                                 const TournamentPrizes prizes = _tourn.PrizesDict();
                                 const int first = prizes.contains(1) ? prizes.at(1) : 0;
                                 Utility::LaunchInsufficientCoinsMessage(
                                     Stack(), ZkUtility::InsufficientCoinsMessage("tournament", fee, first, coins));
                             })));
}

void TournamentScene::FinishJoin(TeamIDType teamID) {
    TournamentVM::GetUseMods(
        Stack(), _tourn, MessageTypes::JoinTournament, Bind([this, teamID](bool useMods) {
            Message::JoinTournamentAsync(
                SignIn::AuthOpt(), _tourn.ID, teamID, useMods,
                WaitDialogVM::During(
                    Stack(), "Joining...", "JoinTournament", Bind([this](Reply<> reply) {
                        // The countdown is for a player who is in: a refused join starts none.
                        bool joined = !reply.Error;
                        if (reply.Error) {
                            const std::optional<std::string> refusal = JoinRefusal(reply.Error->ErrorType);
                            if (!refusal) {
                                reply.ThrowIfError();
                            }
                            if (reply.Is(ErrorTypes::InsufficientCoins)) {
                                CoinSales::TellShortfall(Stack(), *refusal);
                            } else {
                                AlertVM::DoPopup(Stack(), *refusal);
                            }
                        }
                        const Tournament before = _tourn;
                        Refresh();
                        if (before.Settings->CoinEntryFee >= 1) {
                            ToastVM::RefreshCoins();
                        }
                        if (joined && before.Settings->RealTimeGame && before.StartDate) {
                            BannerNotification::StartRealTimeTournamentNotification(Stack(), *before.StartDate);
                        }
                    })));
        }));
}

void TournamentScene::DeclineButtonClicked() {
    Message::DeclineTournamentAsync(
        SignIn::AuthOpt(), _tourn.ID,
        WaitDialogVM::During(Stack(), "Declining...", "DeclineTournament", Bind([this](Reply<> reply) {
                                 if (reply.Is(ErrorTypes::TournamentKeyNotFound)) {
                                     AlertVM::DoPopup(Stack(), "The tournament has been deleted");
                                 } else if (!reply.Is(ErrorTypes::InvalidTournamentState)) {
                                     reply.ThrowIfError();
                                 }
                                 const int fee = _tourn.Settings->CoinEntryFee;
                                 Refresh();
                                 if (fee > 0) {
                                     ToastVM::RefreshCoins();
                                 }
                             })));
}

void TournamentScene::DeleteTournamentClicked() {
    AlertVM::DoPrompt(
        Stack(), "Are you sure you want to delete this tournament permanently?  This action cannot be undone.",
        {"Yes, delete it permanently", "Cancel"}, Bind([this](int choice) {
            if (choice != 0) {
                return;
            }
            // The server's word that the tournament changed would only race the reply.
            _deleting = true;
            Message::DeleteTournamentAsync(
                SignIn::AuthOpt(), _tourn.ID,
                WaitDialogVM::During(Stack(), "Deleting...", "DeleteTournament", Bind([this](Reply<> reply) {
                                         _deleting = false;
                                         if (reply.Is(ErrorTypes::CannotDeleteStartedTournament)) {
                                             AlertVM::DoPopup(Stack(),
                                                              "The tournament has already started, "
                                                              "therefore it cannot be deleted.");
                                             return;
                                         }
                                         if (!reply.Is(ErrorTypes::TournamentKeyNotFound)) {
                                             reply.ThrowIfError();
                                             AlertVM::DoPopup(Stack(), "The tournament has been deleted.");
                                             // Its entry fees and what it cost to make are given back.
                                             ToastVM::RefreshCoins();
                                         }
                                         Close();
                                     })));
        }));
}

}  // namespace quorvel
