#include "client/screens/games/lobby/lobby.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/chat/panel/chat_panel.hpp"
#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/openers/create.hpp"
#include "client/screens/create/players/manage_players_scene.hpp"
#include "client/screens/games/lobby/lobby_prompts.hpp"
#include "client/screens/settings_view/settings_icons.hpp"
#include "client/screens/settings_view/settings_panel.hpp"
#include "client/ui/dialogs/pointer_dialogs.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/table.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/protocol/players/invited_address.hpp"
#include "shared/viewmodels/live/chat/game_chat_vm.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/session/refresh_button_vm.hpp"
#include "shared/viewmodels/lobby/lobby_players.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The yellow of a slot's name, the colour it has on the slot picker.
constexpr Color kSlotColor = Theme::kPrize;

/// A table's heading, which stays when its rows are rebuilt.
Node TableHeading(std::string text) {
    return Subheading(std::move(text)).Named("Heading");
}

/// Destroys every row of a table but its heading.
void ClearRows(Object& table) {
    const std::vector<Object*> children = table.Children();
    for (std::size_t i = 1; i < children.size(); ++i) {
        children[i]->Destroy();
    }
}

int LiveChildren(const Object& table) {
    return static_cast<int>(
        std::ranges::count_if(table.Children(), [](const Object* child) { return !child->IsDestroyed(); }));
}

}  // namespace

// A row.

PlayerRow::PlayerRow(Lobby& lobby, const GamePlayer& player)
    : _lobby(lobby),
      _vm(std::make_unique<LobbyPlayerVM>(player, lobby.VM)),
      _isMember(player.Player && player.Player->IsMember) {}

PlayerRow::PlayerRow(Lobby& lobby) : _lobby(lobby) {}

PlayerRow::~PlayerRow() = default;

void PlayerRow::Build() {
    Content(ListRow(Row().Gap(Theme::kItemGap).As(PlayerNameRow).Grow(), Caption({LevelLabel, ""}),
                    SecondaryButton(NudgeButton, "Nudge").Small(),
                    SecondaryButton(ForceJoinButton, "Force join").Small()));
    if (_vm) {
        InitPlayer();
    } else {
        InitOpenSeat();
    }
}

void PlayerRow::InitPlayer() {
    const LobbyPlayerVM& vm = *_vm;
    Object& row = *PlayerNameRow;
    // A seat that waits for its address to sign up has no profile yet to look at.
    if (InvitedAddress::IsSeat(vm.PlayerID)) {
        Row(Glyph("mail", Theme::kIconSize + 2).Tint(Theme::kMutedText))
            .Named("InvitedByEmail")
            .Centered()
            .Size(Theme::kControlHeight)
            .AddTo(row);
    } else if (!vm.IsAI) {
        IconButton(InspectButton, "search").Named("InspectImage").AddTo(row);
        InspectButton->Clicked.Add(*this, [this] { ShowMiniProfile(); });
    }
    MiniProfile::AddColorRect(vm.Color, row);
    if (vm.SlotText) {
        Line(RichTextUtility::Literal(*vm.SlotText + ": ")).Tint(kSlotColor).AddTo(row);
    }
    MiniProfile::AddClanOpt(_lobby.Stack(), vm.ClanOpt, row);
    const std::string name = !vm.IsAI && vm.State == GamePlayerState::Invited ? "* " + vm.PlayerName : vm.PlayerName;
    Line(RichTextUtility::Literal(name)).Named("PlayerName").AddTo(row);
    if (_isMember) {
        MiniProfile::AddMemberIcon(row);
    }
    if (vm.IsBlacklisted) {
        MiniProfile::AddBlacklistIcon(row);
    }
    if (vm.VacationLabelOpt) {
        MiniProfile::AddVacationIcon(row, *vm.VacationLabelOpt);
    }
    LevelLabel->SetText(vm.Level != 0 ? fmt::format("L{}", vm.Level) : "");
    NudgeButton->Owner().SetActive(vm.NudgeButtonLabel.has_value());
    if (vm.NudgeButtonLabel) {
        NudgeButton->SetText(*vm.NudgeButtonLabel);
        NudgeButton->Clicked.Add(*this, [this] { _vm->NudgeClicked(); });
    }
    ForceJoinButton->Owner().SetActive(vm.CanForceJoin);
    ForceJoinButton->Clicked.Add(*this, [this] { _vm->ForceJoinClicked(); });
}

void PlayerRow::InitOpenSeat() {
    Glyph("event_seat").Tint(Theme::kMutedText).AddTo(*PlayerNameRow);
    Line("Open Seat").Tint(Theme::kMutedText).Named("OpenSeat").AddTo(*PlayerNameRow);
    LevelLabel->Owner().Destroy();
    NudgeButton->Owner().Destroy();
    ForceJoinButton->Owner().Destroy();
}

void PlayerRow::ShowMiniProfile() {
    Handle<MiniProfile>& showing = _lobby.ShowingMiniProfile();
    if (showing) {
        showing->CloseDialog();
    }
    const LobbyPlayerVM& vm = *_vm;
    showing = MiniProfile::OpenAtPointer(_lobby.GenericContainer(), _lobby.Stack(), vm.PlayerID, vm.PlayerName,
                                         vm.Level, vm.IsAI, _isMember, vm.VacationLabelOpt, vm.ClanOpt);
}

// The lobby.

Lobby::Lobby(StackRef stack, std::shared_ptr<GameRoot> root, std::optional<std::vector<GameMessage>> initialChat)
    : LobbyScreen(stack, "Lobby"), _root(root), _links(root->Links), _initialChat(std::move(initialChat)) {
    Assert::Fatal(root != nullptr, "root is null");
}

Lobby::~Lobby() = default;

void Lobby::Build() {
    FixedScreenPage(HeaderTools(TopRightControlPlaceholder()),
                    TabPages(Tabs, {{"Lobby", LobbyPage()},
                                    {"Chat", Column().As(ChatContainer).GrowHeight()},
                                    {"Settings", Scroll(Column().As(SettingsTabContents)).GrowHeight()}})
                        .GrowHeight());
    Badge({ChatHighlightNumberLabel, "0"}, Tone::Danger)
        .As(ChatHighlightNumberContainer)
        .Named("ChatHighlightNumber")
        .AddTo(Tabs->Tab(kChatTab).Owner());
    ChatHighlightNumberContainer->SetActive(false);

    const auto root = _root.lock();
    VM.Init(Stack(), _links,
            {.InitLobby = Bind([this](const LobbyVM::Header& header) { InitCB(header); }),
             .Refresh = Bind([this](const LobbyVM::Table& table) { RefreshCB(table); }),
             .Chat = [this]() -> ILiveChat* { return ChatPanel ? &ChatPanel->VM() : nullptr; },
             .GoBackToMyGames = Bind([this] { Close(); }),
             .TransitionToLive = Bind([this] {
                 if (const auto root = _root.lock()) {
                     root->TransitionToLive(ChatPanel);
                 }
             }),
             .PromptForColor = Bind(
                 [this](std::vector<GameColor> colors, const std::string& header, std::function<void(GameColor)> cont) {
                     ShowColorPrompt(std::move(colors), header, std::move(cont));
                 }),
             .PromptForTeamOpt = Bind([this](std::vector<TeamIDType> teams, std::function<void(TeamIDType)> cont) {
                 ShowTeamPrompt(std::move(teams), std::move(cont));
             }),
             .RedirectToMultiplayerGame = Bind([this](GameIDType gameID) { RedirectToMultiPlayerGame(gameID); }),
             .LaunchLackOfCoinsMessage = Bind([this](const std::string& message, int) {
                 Utility::LaunchInsufficientCoinsMessage(Stack(), message);
             }),
             .JoinedOpt = Bind([this] {
                 if (const auto root = _root.lock()) {
                     root->Joined();
                 }
             })},
            root && root->AutoJoin);
    BuildChat();
    ListenToTabs();
    if (root && root->GameID) {
        GameRoot::InitNextGameButton(Stack(), *root->GameID, *NextGameBtnContainer, *NextGameBtn);
    }
}

Node Lobby::LobbyPage() {
    return Scroll(
        Column(Column(Title({GameNameLabel, ""}), Caption({BootTimeLabel, ""}), Wrap().As(IconsContainer))
                   .Gap(Theme::kTightGap),
               Notes(),
               CardPanel(
                   Paragraph({IntroLabel, ""}), Subheading({StatusLabel, ""}),
                   Wrap(PrimaryButton(JoinBtn, "Join").WithIcon("login"),
                        SecondaryButton(DeclineBtn, "Decline").WithIcon("logout"),
                        Row(SecondaryButton(NextGameBtn, "Next game").WithIcon("skip_next")).As(NextGameBtnContainer)))
                   .Gap(Theme::kItemGap),
               Tables(), HostControls())
            .Gap(Theme::kGroupGap)
            .Padding(Theme::kPageMargin)
            .MaxWidth(Theme::kWidePageWidth));
}

Node Lobby::Notes() {
    return Column(
               Notice("This game uses a mod that has not been approved.  It may not work as expected.", Tone::Warning)
                   .As(ModWarningLabelContainer),
               Notice({MapTestingLabel, ""}, Tone::Warning).As(MapTestingContainer),
               Notice({OpenSeatsExpiredLabel, ""}, Tone::Warning).As(OpenSeatsExpiredContainer),
               CardPanel(Subheading("Message from the host"), Paragraph({PersonalMessage, ""}))
                   .As(PersonalMessageContainer),
               CardPanel(Subheading("Invite code"),
                         Paragraph("Give this code to the players you want in this game.  They join it from "
                                   "Open Games, with \"I have a code\"."),
                         TextField(CodeBox))
                   .Gap(Theme::kItemGap)
                   .As(CodeInstructionsContainer))
        .Gap(Theme::kItemGap);
}

Node Lobby::HostControls() {
    return CardPanel(Subheading("You are the host"),
                     Wrap(PrimaryButton(StartGameBtn, "Start game").WithIcon("play_arrow"),
                          SecondaryButton(AddRemovePlayersBtn, "Add or remove players").WithIcon("group_add"),
                          DangerButton(DeleteGameBtn, "Delete game").WithIcon("delete")))
        .Gap(Theme::kItemGap)
        .As(HostTable);
}

Node Lobby::Tables() {
    return Column(Column(TableHeading("Players")).Gap(Theme::kItemGap).As(PlayersTable),
                  Caption({PendingPlayerExplanation, "* These players have been invited but have not joined yet."}),
                  Column(TableHeading("Declined")).Gap(Theme::kItemGap).As(DeclinedTable),
                  Column(TableHeading("Removed by the host")).Gap(Theme::kItemGap).As(RemovedByHostTable))
        .Gap(Theme::kGroupGap);
}

void Lobby::BuildChat() {
    Chat& chat = Chat::BuildInto(*ChatContainer, *_links,
                                 ChatOwner{.Stack = Stack(),
                                           .IsOpen = [this] { return Tabs->Value() == kChatTab; },
                                           .IsFullyOpen = [] { return true; },
                                           .LiveOpt = nullptr,
                                           .RefreshButton = VM.RefreshButton.get(),
                                           .RefreshNumber = [this] { RefreshChatNumber(); },
                                           .DialogContainerOpt = &GenericContainer()});
    chat.Owner().RectTransform().Stretch();
    ChatPanel = chat;
    if (_initialChat) {
        chat.VM().GotNewMessages(*_initialChat, true, false, false);
    }
    RefreshChatNumber();
}

void Lobby::ListenToTabs() {
    Tabs->ValueChanged.Add(*this, [this](int tab) {
        if (tab == kChatTab && ChatPanel) {
            ChatPanel->Opening();
        } else if (tab == kSettingsTab) {
            CheckPopulateSettings();
        }
    });
    if (Tabs->Value() == kSettingsTab) {
        CheckPopulateSettings();
    }
    CloseBtn->Clicked.Add(*this, [this] { Close(); });
}

void Lobby::InitCB(const LobbyVM::Header& header) {
    const GameSettings& settings = *_links->Settings;
    GameNameLabel->SetText("Game: " + RichTextUtility::Literal(header.GameName));
    BootTimeLabel->SetText("Boot time: " + settings.DirectBootTimeSummaryString());
    Utility::SetTooltip(BootTimeLabel->Owner(), header.PaceText);
    MapTestingContainer->SetActive(header.TestingMapWarning.has_value());
    MapTestingLabel->SetText(header.TestingMapWarning.value_or(""));
    PersonalMessageContainer->SetActive(header.PersonalMessage && !header.PersonalMessage->empty());
    PersonalMessage->SetText(RichTextUtility::Literal(header.PersonalMessage.value_or("")));
    JoinBtn->Clicked.Add(*this, [this] { JoinClicked(); });
    DeclineBtn->Clicked.Add(*this, [this] { VM.UserClickedDeclineBtn(); });
    const auto me = SignIn::PlayerIDOrNull();
    HostTable->SetActive(settings.StartedBy && me && *settings.StartedBy == *me);
    DeleteGameBtn->Owner().SetActive(header.DeleteGame == ButtonStateVM::Visible);
    AddRemovePlayersBtn->Owner().SetActive(header.AddRemovePlayers == ButtonStateVM::Visible);
    StartGameBtn->Owner().SetActive(header.StartGame == ButtonStateVM::Visible);
    DeleteGameBtn->Clicked.Add(*this, [this] { VM.UserClickedDeleteGame(); });
    AddRemovePlayersBtn->Clicked.Add(*this, [this] { AddRemovePlayersClicked(); });
    StartGameBtn->Clicked.Add(*this, [this] { VM.UserClickedStartGame(); });
    CodeInstructionsContainer->SetActive(settings.GameInviteCode.has_value());
    if (settings.GameInviteCode) {
        CodeBox->SetText(*settings.GameInviteCode);
        CodeBox->SetReadOnly(true);
    }
    IconsContainer->DestroyChildren();
    SettingsIcons::AddCoinPrize(settings, *IconsContainer);
    SettingsIcons::AddIcons(Stack(), *IconsContainer, SettingsIcons::IconsOf(*_links), settings.SinglePlayer);
    ModWarningLabelContainer->SetActive(std::ranges::any_of(Values(_links->Mods), [](const Mod& mod) {
        return mod.Approved != ModApprovedStatus::ApprovedPublic && mod.Approved != ModApprovedStatus::ApprovedPrivate;
    }));
}

void Lobby::RefreshCB(const LobbyVM::Table& table) {
    IntroLabel->SetText(table.IntroText);
    StatusLabel->SetText(table.PersonalStateText);
    StatusLabel->Owner().SetActive(!table.PersonalStateText.empty());
    DeclineBtn->SetInteractable(table.DeclineEnabled);
    JoinBtn->SetInteractable(table.JoinEnabled);
    // Neither button means anything to one who may not join.
    const bool outside = !_links->Us() && !table.JoinEnabled;
    JoinBtn->Owner().SetActive(!outside);
    DeclineBtn->Owner().SetActive(!outside);
    OpenSeatsExpiredContainer->SetActive(table.OpenSeatsExpiredMessage.has_value());
    OpenSeatsExpiredLabel->SetText(table.OpenSeatsExpiredMessage.value_or(""));
    InitPlayersTable(table.Teams);
    if (ChatPanel) {
        // Joining makes the player one who may write in the game's chat.
        ChatPanel->VM().Refresh();
        ChatPanel->RefreshTabsVisibility();
    }
}

void Lobby::InitPlayersTable(const std::vector<LobbyVMTeam>& teams) {
    ClearRows(*PlayersTable);
    ClearRows(*DeclinedTable);
    ClearRows(*RemovedByHostTable);
    bool anyInvited = false;
    for (const LobbyVMTeam& team : teams) {
        TeamRow& heading = CreateView<TeamRow>(PlayersTable.Get()).Init(team.TeamID);
        Object& rows = *heading.PlayerRows;
        for (const GamePlayer& player : team.Players) {
            Object& parent = player.State == GamePlayerState::RemovedByHost ? *RemovedByHostTable
                             : player.State == GamePlayerState::Declined    ? *DeclinedTable
                                                                            : rows;
            anyInvited = anyInvited || player.State == GamePlayerState::Invited;
            CreateView<PlayerRow>(&parent, *this, player);
        }
        for (std::size_t i = 0; i < team.OpenSeats.size(); ++i) {
            CreateView<PlayerRow>(&rows, *this);
        }
        if (LiveChildren(rows) == 0) {
            heading.Owner().Destroy();
        }
    }
    DeclinedTable->SetActive(LiveChildren(*DeclinedTable) > 1);
    RemovedByHostTable->SetActive(LiveChildren(*RemovedByHostTable) > 1);
    PendingPlayerExplanation->Owner().SetActive(anyInvited);
}

void Lobby::JoinClicked() {
    const auto root = _root.lock();
    // The arena's game may be reached by a link or a notice as well as from the arena itself.
    const auto& arenaGame = GameRoot::Installed().KelvArenaGameID;
    const bool isArenaGame = root && (root->IsKelvArena || (arenaGame && root->GameID && arenaGame() == root->GameID));
    if (App().Profile.IsKelv && !isArenaGame) {
        QuorvelClassicDialog::Show(Stack(), GenericContainer(),
                                   "This is a Quorvel Classic game, which can only be played in the main Quorvel app.  "
                                   "This explains how to install the Quorvel app and synchronize your accounts.");
        return;
    }
    VM.UserClickedJoinBtn();
}

void Lobby::AddRemovePlayersClicked() {
    const GameZk& game = _links->GameDetails();
    int largestTeam = -1;
    for (const GamePlayer& player : Values(game.Players)) {
        largestTeam = std::max(largestTeam, player.Team.GetValue());
    }
    for (const GameOpenSeat& seat : game.OpenSeats) {
        largestTeam = std::max(largestTeam, seat.Team.GetValue());
    }
    const int fixedTeams = largestTeam + 1;
    std::shared_ptr<GameLinks> links = _links;
    ManagePlayersScene& scene = MakeScreen<ManagePlayersScene>(
        Stack(), [fixedTeams] { return fixedTeams; },
        [stack = StackRef(Stack()), links](std::function<void(const CustomScenario&)>) {
            if (links->Settings->CustomScenario) {
                Open::CustomScenarioViewer(stack, links->Map, *links->Settings->CustomScenario,
                                           links->SharedGameDetails());
            }
        },
        nullptr);
    Handle<ManagePlayersScene> manager = scene;
    _addRemoveOpt = std::make_shared<LobbyManagePlayersVM>(
        Stack(), _links, scene.VM, Bind([this, manager] {
            if (manager) {
                manager->Close();
            }
            VM.Refresh(RefreshSource::VMEvent, true, true);
        }),
        Bind([this, manager] {
            if (!manager) {
                return;
            }
            manager->Init2(Bind([this, manager] {
                               _addRemoveOpt->Submit(Bind([this, manager] {
                                   VM.Refresh(RefreshSource::VMEvent, true, true);
                                   if (manager) {
                                       manager->Close();
                                   }
                               }));
                           }),
                           nullptr);
        }));
    scene.OwnerKeepAlive = _addRemoveOpt;
}

void Lobby::CheckPopulateSettings() {
    if (_settingsPanelOpt) {
        return;
    }
    _settingsPanelOpt = CreateView<SettingsPanel>(
        SettingsTabContents.Get(), Stack(), GenericContainer(),
        SettingsPanelData::CreateGame(*_links->Settings, *_links->Map, &_links->GameDetails(), &_links->Mods),
        ScriptedModSettings(Stack(), GenericContainer(), _links->Settings->Mods, ModScriptOutsideGame), [] {},
        _links->SharedGameDetails());
}

void Lobby::RefreshChatNumber() {
    if (IsDestroyed() || !ChatPanel) {
        return;
    }
    const int pending = ChatPanel->VM().TotalChatPending();
    ChatHighlightNumberContainer->SetActive(pending > 0);
    ChatHighlightNumberLabel->SetText(std::to_string(pending));
}

void Lobby::RefreshLobby(RefreshSource source, bool chat, bool nonChat) {
    VM.Refresh(source, chat, nonChat);
}

RefreshButtonVM& Lobby::RefreshPace() {
    return *VM.RefreshButton;
}

void Lobby::Close() {
    if (std::exchange(_closed, true)) {
        return;
    }
    StackOf(Stack()).Pop(GetScene());
}

void Lobby::RedirectToMultiPlayerGame(GameIDType gameID) {
    if (_closed) {
        LoggingVM::Log("Lobby", "Skipping RedirectToMultiPlayerGame since we've already closed");
        return;
    }
    StackOf(Stack()).Swap(GetScene(),
                          GameRoot::Create(Stack(), gameID, "Lobby.RedirectToMultiPlayerGame", false, false));
    _closed = true;
}

void Lobby::ShowColorPrompt(std::vector<GameColor> colors, const std::string& header,
                            std::function<void(GameColor)> cont) {
    if (_promptForColorDialog) {
        _promptForColorDialog->CloseDialog();
    }
    _promptForColorDialog =
        ShowDialog<PromptForColor>(GenericContainer(), Stack(), std::move(colors), header, std::move(cont));
}

void Lobby::ShowTeamPrompt(std::vector<TeamIDType> teams, std::function<void(TeamIDType)> cont) {
    if (_promptForTeamDialog) {
        _promptForTeamDialog->CloseDialog();
    }
    _promptForTeamDialog = ShowDialog<PromptForTeam>(GenericContainer(), Stack(), std::move(teams), std::move(cont));
}

void Lobby::OnDestroy() {
    VM.Dispose();
    const auto root = _root.lock();
    if (root && !root->LiveOpt) {
        root->Dispose();
    }
    LobbyScreen::OnDestroy();
}

}  // namespace quorvel
