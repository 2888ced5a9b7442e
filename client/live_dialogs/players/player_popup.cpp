/*
 * Shows a popup for one player beside their row in the players panel, and the dialogs that its
 * buttons lead to. Open keeps one popup at a time; Build lays it out, creates the two view models,
 * wires the buttons and runs the first refresh. After that Msg_LiveRefresh runs on each refresh of
 * the game and whenever the mini profile reports back. Nudge and boot data is looked up afresh
 * through the panel's view model each time, so every user of it must allow for null. Handlers that
 * open another dialog use the popup's stack first and close the popup afterwards.
 */
#include "client/live_dialogs/players/player_popup.hpp"

#include "client/chat/profile/mini_profile.hpp"
#include "client/live_dialogs/info/info_dialogs.hpp"
#include "client/live_dialogs/players/players_panel.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/account.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/image_utility.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/players/nudge_boot_vm.hpp"
#include "shared/viewmodels/live/players/player_popup_vm.hpp"
#include "shared/viewmodels/live/players/players_summary_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/live/states/history_or_watching_latest_turn_state.hpp"
#include "shared/viewmodels/live/states/history_state.hpp"
#include "shared/viewmodels/live/states/watching_latest_turn_state.hpp"
#include "shared/viewmodels/profiles/mini_profile_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// A choice of the popup, tall enough to tap on a phone, in a list that must fit beside the player's name.
constexpr float kOptionHeight = 35;

// A type of its own, so that RunState can hold this one function under it.
struct LocalColorSaver {
    std::function<void(GameIDType, PlayerIDType, GameColor)> Save;
};

// The popup opened last. Open is the one place that changes it, emptying it before the old popup
// closes and filling it with the new one.
Handle<PlayerPopup>& Instance() {
    static Handle<PlayerPopup> open;
    return open;
}

/// The armies that reinforcement cards add to the player's income in the turn on display.
int ArmiesFromReinforcementCards(const LiveVM& root, PlayerIDType playerID, const GameStanding& standing) {
    // Adds up the armies of the reinforcement cards played in these rows. Rows without an order,
    // or with another kind of order, are skipped.
    const auto sum = [&](const OrderRows& rows, bool onlyThePlayers) {
        int armies = 0;
        for (const OrderRow& row : rows) {
            const auto* play = row->Order ? row->Order->TryAs<GameOrderPlayCardReinforcement>() : nullptr;
            if (!play || (onlyThePlayers && play->PlayerID != playerID)) {
                continue;
            }
            // A card that the standing does not hold, or that has no armies set, adds nothing.
            // Cards of 5 and 7 armies and one without a figure give 12.
            if (const CardInstance* card = standing.TryFindCard(play->CardInstanceID)) {
                armies += card->Armies.value_or(0);
            }
        }
        return armies;
    };
    // The orders are summed here without checking who played them, so the IsUs test is what keeps
    // the viewer's cards out of another player's income. For anyone else the answer is 0.
    if (root.IsIn(LiveStateKind::BuildingTurn) || root.IsIn(LiveStateKind::Static)) {
        return root.Links.IsUs(playerID) ? sum(root.BuildingTurn().Orders(), false) : 0;
    }
    // The orders on display can belong to several players, here and in the state below, so only
    // cards played by this player count.
    if (root.IsIn(LiveStateKind::History)) {
        return sum(root.History().DisplayingOrders(), true);
    }
    if (root.IsIn(LiveStateKind::WatchingLatestTurn)) {
        return sum(root.WatchingLatestTurn().DisplayingOrders(), true);
    }
    // In any other state no orders are read, and the cards add nothing.
    return 0;
}

}  // namespace

// Returned by reference so that a saver can be assigned through it. It may be empty, which
// ChangePlayersColor tests before calling.
std::function<void(GameIDType, PlayerIDType, GameColor)>& PlayerPopup::SaveLocalColor() {
    return RunState<LocalColorSaver>().Save;
}

PlayerPopup& PlayerPopup::Open(StackRef stack, LiveVM& root, PlayersSummaryPlayer& row) {
    // The exchange empties the shared handle before the old popup closes, so nothing that runs
    // during the close finds it there as the open one.
    if (const Handle<PlayerPopup> open = std::exchange(Instance(), {})) {
        open->CloseDialog();
    }
    PlayerPopup& popup = MakeDialog<PlayerPopup>(GenericContainerOf(stack), stack, root, row);
    Instance() = popup;
    // Set before the dialog starts, since the popup is placed by hand below.
    popup.SetPosition = false;
    popup.StartDialog();
    // Beside the row that was tapped, as far as the window allows.
    const Rect at = row.Owner().RectTransform().ScreenRect();
    // The anchor is the middle of the row horizontally, at the row's Y. A row at X 100, Y 40 with
    // a width of 300 gives the point (250, 40).
    popup.PlaceAt({at.X + at.Width / 2, at.Y}, {0.5f, 1.f});
    return popup;
}

// The id is copied out of the row because the popup may outlast it: _psp is a handle that later
// code tests before use, while _playerID stays valid throughout.
PlayerPopup::PlayerPopup(StackRef stack, LiveVM& root, PlayersSummaryPlayer& row)
    : Dialog(stack), _root(root), _psp(row), _playerID(row.VM().PlayerID) {}

// Defined where the view models' headers are included, as deleting them needs their complete
// types.
PlayerPopup::~PlayerPopup() = default;

// Null when the game has no players panel, when the panel has no nudge and boot data, or when that
// data has no entry for this player. The result is looked up on each call and not kept, so it
// follows changes in the panel.
NudgeBootPlayerVM* PlayerPopup::NudgeBootVMPlayerOpt() const {
    const PlayersSummaryVM* panel = PlayersSummaryVM::Of(_root);
    const NudgeBootVM* nudgeBoot = panel ? panel->NudgeBoot() : nullptr;
    return nudgeBoot ? nudgeBoot->Find(_playerID) : nullptr;
}

void PlayerPopup::Build() {
    // The player must be in the game at this point, as at() throws otherwise. Later refreshes
    // check for that instead.
    const GamePlayer& gp = _root.Links.GameDetails().Players.at(_playerID);
    const bool singlePlayer = _root.Links.Settings->SinglePlayer;
    // Gives the action buttons a common look. The reference passed as member is filled by the
    // layout, and the handlers are added later in WireButtons.
    const auto action = [](ButtonRef& member, std::string text, std::string icon, std::string name) {
        return SecondaryButton(member, std::move(text)).Small().WithIcon(std::move(icon)).Named(std::move(name));
    };
    DialogWindow(
        "Player",
        Row(MiniProfile::Portrait(Image),
            Column(Row().Gap(Theme::kTightGap).As(PlayerNameContainer), Caption(TaglineLabel, "Loading...").MaxLines(3))
                .Gap(Theme::kItemGap)
                .Grow())
            .Gap(Theme::kGroupGap),
        Column(Line("This player has surrendered.").Named("SurrenderedLine"),
               Caption(SurrenderDetailsLabel, "").Plain(),
               Row(LinkButton(SurrenderDetailsBtn, "Who has accepted").Small(),
                   PrimaryButton(SurrenderBtn, "Accept surrender").Small().Named("SurrenderBtn"), Spacer())
                   .Gap(Theme::kItemGap))
            .Gap(Theme::kItemGap)
            .As(SurrenderDetailsContainer)
            .Hidden(),
        Wrap(action(PrivateMessageBtn, "Message", "chat", "PrivateMessageBtn").Hidden(),
             action(NudgeBtn, "Nudge", "notifications_active", "NudgeBtn"),
             action(BootBtn, "Boot", "person_remove", "BootBtn"),
             action(SpeedBtn, "Speed", "speed", "SpeedBtn").Hidden(),
             action(ViewTeammateOrdersBtn, "Teammate's orders", "visibility", "ViewTeammateOrdersBtn").Hidden(),
             action(IncomeBreakdownBtn, "Income", "payments", "IncomeBreakdownBtn"),
             action(ChangeColorBtn, "Change color", "palette", "ChangeColorBtn"),
             action(ReportBtn, "Report", "flag", "ReportBtn").Hidden())
            .Gap(Theme::kItemGap),
        Actions(PrimaryButton(ViewFullProfileBtn, "View full profile").Hidden()))
        .Width(Theme::kCompactDialogWidth)
        .Named("PlayerPopup");

    // The parts of the name row appear in the order they are added: level, clan, name, then icons.
    // They are made once here; a refresh replaces only the flag.
    Object& names = *PlayerNameContainer;
    // A player without account data counts as level 0, and so gets no level label.
    const int level = gp.Player ? gp.Player->Level : 0;
    if (level > 0) {
        MiniProfile::AddLevelLabel(names, level);
    }
    if (gp.Player) {
        MiniProfile::AddClanOpt(Stack(), gp.Player->ClanOpt, names);
    }
    const std::string nameWithAI = gp.DisplayName(nullptr, true);
    // The name is censored first and then made literal, so that characters in it which look like
    // markup show as typed.
    Line(RichTextUtility::Literal(Utility::Censor(nameWithAI))).Bold().Named("PlayerName").AddTo(names);
    if (gp.Player && gp.Player->IsMember) {
        MiniProfile::AddMemberIcon(names);
    }
    if (ConfigurationVM::Settings().IsPlayerBlacklisted(_playerID)) {
        MiniProfile::AddBlacklistIcon(names);
    }
    // Compared with the time at which the popup is built; the icon is not looked at again while it
    // stays open.
    if (gp.Player && gp.Player->OnVacationUntil > TimeZk::Now()) {
        MiniProfile::AddVacationIcon(names, "On vacation until " + ToShortDateString(gp.Player->OnVacationUntil));
    }

    // Made after the layout, because the callbacks reach straight into the buttons. The message,
    // report, teammate and speed buttons start hidden and appear only when one of these callbacks
    // turns them on.
    _vm = std::make_unique<PlayerPopupVM>(
        _playerID, _root,
        PlayerPopupVM::Callbacks{
            .SetPMEnabled = [this](bool enabled) { PrivateMessageBtn->Owner().SetActive(enabled); },
            .SetReportEnabled = [this](bool enabled) { ReportBtn->Owner().SetActive(enabled); },
            .SetTeammatesButton =
                [this](bool visible, bool enabled) {
                    ViewTeammateOrdersBtn->Owner().SetActive(visible);
                    ViewTeammateOrdersBtn->SetInteractable(enabled);
                },
            .SetGameSpeed =
                [this](const std::string& speed) {
                    SpeedBtn->Owner().SetActive(true);
                    SpeedBtn->SetText(speed);
                    // The speed dialog reads its timing from the nudge and boot entry, so without
                    // one the speed is shown but cannot be clicked.
                    SpeedBtn->SetInteractable(NudgeBootVMPlayerOpt() != nullptr);
                }});
    // The callback is bound to both the popup and the game, so a profile that arrives after either
    // is gone is ignored. One that arrives in time runs the refresh again, which then fills in the
    // photo, the flag and the profile button.
    _miniVM = std::make_unique<MiniProfileVM>(_playerID, nameWithAI, gp.DisplayName(), level, gp.IsAI(),
                                              Both(*this, _root).Bind([this] { Msg_LiveRefresh(); }), false);

    NudgeBtn->Owner().SetActive(!singlePlayer);
    BootBtn->Owner().SetActive(!singlePlayer);
    // Booting needs an entry to act on and a player who is still playing. This is decided once, at
    // build time; a refresh updates the nudge button but not this one.
    BootBtn->SetInteractable(NudgeBootVMPlayerOpt() != nullptr && gp.State == GamePlayerState::Playing);
    const std::optional<std::string>& income = _psp->VM().InfoLabel.CurrentValue().Income;
    // With no income on the player's row, or a blank one, there is nothing to break down, so the
    // button hides.
    IncomeBreakdownBtn->Owner().SetActive(income && !Trim(*income).empty());
    WireButtons();
    // Has to come after both view models exist, as the refresh reads them without a test.
    Msg_LiveRefresh();
    _root.Refreshed.Add(Both(*this, _root), [this] { Msg_LiveRefresh(); });
}

void PlayerPopup::WireButtons() {
    // The buttons act on the game, and go quiet with it.
    const LifetimeToken alive = Both(*this, _root);
    PrivateMessageBtn->Clicked.Add(alive, [this] {
        // The row can be gone by now, and it is the row's view model that starts the message. In
        // that case the click does nothing and the popup stays open.
        if (_psp) {
            _psp->VM().PrivateMessageClicked();
            CloseDialog();
        }
    });
    NudgeBtn->Clicked.Add(alive, [this] { OpenNudgeDialog(); });
    BootBtn->Clicked.Add(alive, [this] { OpenBootDialog(); });
    SpeedBtn->Clicked.Add(alive, [this] { OpenMoveSpeedDialog(); });
    ChangeColorBtn->Clicked.Add(alive, [this] { OpenColorPrompt(); });
    IncomeBreakdownBtn->Clicked.Add(alive, [this] { OpenIncomeBreakdown(); });
    // Reads the text at the time of the click, so it shows what the latest refresh stored, or
    // nothing if that refresh cleared it.
    SurrenderDetailsBtn->Clicked.Add(alive,
                                     [this] { ScrollableTextDialog::Init(Stack(), _surrenderDetails.value_or("")); });
    // The popup stays open here, unlike after most of the other buttons, and the next refresh
    // brings the button's caption up to date.
    SurrenderBtn->Clicked.Add(alive, [this] {
        if (_psp) {
            _psp->VM().SurrenderClick();
        }
    });
    ViewTeammateOrdersBtn->Clicked.Add(alive, [this] {
        // The popup closes only if the view model reports that it went to the teammate's orders;
        // otherwise it stays where it is.
        if (_vm->ViewTeammatesOrders()) {
            CloseDialog();
        }
    });
    ViewFullProfileBtn->Clicked.Add(alive, [this] {
        Open::FullProfile(Stack(), _playerID);
        CloseDialog();
    });
    // A report is filed on the server that hosts the game, which knows both players by their sign-in.
    ReportBtn->Clicked.Add(alive, [this] {
        // The player is looked up again at the time of the click, and one no longer in the game is
        // reported with an empty name rather than causing a throw.
        const GamePlayer* gp = SharedUtility::GetValueOrNull(_root.Links.GameDetails().Players, _playerID);
        Open::ReportPlayer(Stack(), _playerID, gp ? gp->DisplayName(nullptr, false) : std::string(),
                           {.Game = _root.Links.GameID, .Description = _root.Links.Settings->Name});
        CloseDialog();
    });
}

// Brings everything that can change up to date. It may run any number of times, so each step sets
// a state outright or removes what the last run left.
void PlayerPopup::Msg_LiveRefresh() {
    // Stops when the label no longer exists or the player has left the game's list, so the at()
    // below cannot throw.
    if (!TaglineLabel || !_root.Links.GameDetails().Players.contains(_playerID)) {
        return;
    }
    LoggingVM::Log("PlayerPopup", "Refreshing");
    const GamePlayer& gp = _root.Links.GameDetails().Players.at(_playerID);
    // The breadcrumbs record how far the refresh got, so their numbers should keep following the
    // order of the steps.
    Breadcrumb::Set("PlayerPopup.LiveRefresh.1");
    TaglineLabel->SetText(RichTextUtility::Literal(Utility::Censor(_miniVM->TagLineText)));

    Breadcrumb::Set("PlayerPopup.LiveRefresh.2");
    const NudgeBootPlayerVM* nudgeBoot = NudgeBootVMPlayerOpt();
    // Without an entry the button is disabled and its tooltip stays as it was.
    NudgeBtn->SetInteractable(nudgeBoot && nudgeBoot->CanNudge);
    if (nudgeBoot) {
        Utility::SetTooltip(NudgeBtn->Owner(), nudgeBoot->NudgeText);
    }

    Breadcrumb::Set("PlayerPopup.LiveRefresh.3");
    const std::optional<Profile>& profile = _miniVM->Profile();

    Breadcrumb::Set("PlayerPopup.LiveRefresh.4");
    // The section is for a surrender that is still open: once the player is no longer in the
    // playing state it hides again, and the stored details are dropped.
    if (gp.Surrendered && gp.State == GamePlayerState::Playing) {
        SurrenderDetailsContainer->SetActive(true);
        // No caption, or no row to ask, means that the viewer has nothing to accept here, so only
        // the details show.
        const std::optional<std::string> caption = _psp ? _psp->SurrenderButtonTextOpt() : std::nullopt;
        SurrenderBtn->Owner().SetActive(caption.has_value());
        if (caption) {
            SurrenderBtn->SetText(*caption);
        }
        _surrenderDetails = _vm->AcceptSurrenderLabel();
        // Short details stand in the popup itself and longer ones go behind the link, so exactly
        // one of the two is active. The length is counted in UTF-16 units, and a text exactly at
        // the limit still shows in place.
        const bool inline_ = Utf16Length(*_surrenderDetails) <= kSurrenderDetailsInline;
        SurrenderDetailsBtn->Owner().SetActive(!inline_);
        SurrenderDetailsLabel->Owner().SetActive(inline_);
        SurrenderDetailsLabel->SetText(inline_ ? *_surrenderDetails : std::string());
    } else {
        SurrenderDetailsContainer->SetActive(false);
        _surrenderDetails.reset();
    }

    Breadcrumb::Set("PlayerPopup.LiveRefresh.5");
    // The profile may not have arrived yet. Until it has, the button stays hidden and the photo
    // and flag are left alone.
    ViewFullProfileBtn->Owner().SetActive(profile.has_value());
    Breadcrumb::Set("PlayerPopup.LiveRefresh.6");
    if (profile && profile->HasPhoto()) {
        ImageUtility::SetSpriteFromUrl(*Image, profile->PhotoUrl(ConfigurationVM::Settings().DynamicCDNHttpRoot,
                                                                 _playerID, ProfilePhotoSize::InGamePopOut));
    }
    if (profile) {
        // The flag from the last refresh goes first, or each refresh would add one more to the
        // name row.
        if (FlagImage) {
            FlagImage->Owner().Destroy();
        }
        if (Object* flag =
                MiniProfile::TryCreateFlagImage(profile->Country, profile->CountryDisplay, *PlayerNameContainer)) {
            FlagImage = flag->Require<engine::Image>();
        }
    }
    Breadcrumb::Set("PlayerPopup.LiveRefresh.end");
}

// The popup stays open behind this dialog. Once a nudge is sent the callback disables the button;
// it is bound to the popup, so it does nothing if the popup has closed by then.
void PlayerPopup::OpenNudgeDialog() {
    ShowSoleDialog<NudgeDialog>(GenericContainerOf(Stack()), Stack(), _root, _playerID,
                                Bind([this] { NudgeBtn->SetInteractable(false); }));
}

void PlayerPopup::OpenBootDialog() {
    // BootDialog asserts that the entry exists as soon as it is built, so it must not be opened
    // without one.
    if (!NudgeBootVMPlayerOpt()) {
        return;
    }
    ShowSoleDialog<BootDialog>(GenericContainerOf(Stack()), Stack(), _root, _playerID);
    CloseDialog();
}

void PlayerPopup::OpenMoveSpeedDialog() {
    const NudgeBootPlayerVM* nudgeBoot = NudgeBootVMPlayerOpt();
    if (!nudgeBoot) {
        return;
    }
    // The dialog is handed its timing here and does not follow the game, so it keeps showing what
    // held when it was opened.
    ShowSoleDialog<MoveSpeedDialog>(GenericContainerOf(Stack()), Stack(), nudgeBoot->TimingData());
    CloseDialog();
}

void PlayerPopup::OpenColorPrompt() {
    const GameZk& game = _root.Links.GameDetails();
    const GamePlayer& gp = game.Players.at(_playerID);
    // Falls back from the true color known to the game's links, to the color on the player, to a
    // default one, so the list always has a first choice.
    const GameColor trueColor = _root.Links.GetTrueColor(_playerID).value_or(gp.Color.value_or(GameColor()));
    LiveVM& root = _root;
    const PlayerIDType playerID = _playerID;
    // Captures the game and the id rather than the popup, which is closed before any choice can be
    // clicked. The token guards the reference to the game, so a choice made after the game has
    // closed does nothing.
    const auto choose = [&root, playerID](GameColor color) {
        return [&root, playerID, color, alive = root.Token()] {
            if (alive.Alive()) {
                ChangePlayersColor(root, playerID, color);
            }
        };
    };
    std::vector<Node> options{
        PromptFromList::CreateButton(trueColor.Name() + " (true color)", trueColor, choose(trueColor))};
    for (const GameColor color : game.PotentialColors()) {
        // The true color already heads the list, so it is left out here. With colors 1, 2 and 3
        // and a true color of 2, the choices read 2, 1, 3.
        if (color.Index != trueColor.Index) {
            options.push_back(PromptFromList::CreateButton(color.Name(), color, choose(color)));
        }
    }
    PromptFromList& prompt = PromptFromList::Create(GenericContainerOf(Stack()), Stack(), true);
    prompt.Owner().SetName("ChangeColorPrompt");
    const std::string header = "You can change the color that " +
                               RichTextUtility::Literal(gp.DisplayName(nullptr, true)) +
                               " appears as.  This change only affects your own computer; other players will still "
                               "see this player's true color.  This is useful if you're having a hard time telling "
                               "their color apart from others.";
    // The prompt and the header are made before this, as they need the popup's stack and player.
    // What follows uses only locals.
    CloseDialog();
    prompt.Init(header, std::move(options));
}

// Needs no open popup, as the game and the player are passed in. The color changes in the open
// game first, and is then stored for this game and player if a saver has been set.
void PlayerPopup::ChangePlayersColor(LiveVM& root, PlayerIDType playerID, GameColor color) {
    root.ClientColorChange(playerID, color);
    if (SaveLocalColor()) {
        SaveLocalColor()(root.Links.GameID, playerID, color);
    }
}

void PlayerPopup::OpenIncomeBreakdown() {
    // Before the game has loaded there may be no standing to work from.
    if (!_root.IsLoaded()) {
        return;
    }
    // The standing on display is used both for the income and for the cards, so the two belong to
    // the same turn, also when looking back through the history.
    const GameStanding& standing = _root.Standing().DisplayingStanding();
    const GamePlayer& gp = _root.Links.GameDetails().Players.at(_playerID);
    ShowSoleDialog<IncomeBreakdownDialog>(GenericContainerOf(Stack()), Stack(), gp, standing,
                                          ArmiesFromReinforcementCards(_root, _playerID, standing),
                                          gp.DisplayName() + "'s income is calculated from the following factors:");
    CloseDialog();
}

// Nudges.

NudgeDialog::NudgeDialog(StackRef stack, LiveVM& root, PlayerIDType playerID, std::function<void()> nudged)
    : Dialog(stack), _root(root), _playerID(playerID), _nudged(std::move(nudged)) {}

void NudgeDialog::Build() {
    const std::string name = _root.Links.PlayerName(_playerID);
    DialogWindow("Nudge", Paragraph("Remind " + RichTextUtility::Literal(name) + " that the game is waiting for them:"),
                 Column().Gap(Theme::kItemGap).As(OptionsContainer), Actions(CancelButton()))
        .Width(Theme::kCompactDialogWidth)
        .Named("NudgeDialog");
    // One button for each message; its id goes into the nudge and into the button's name.
    for (const auto& [id, text] : GamePlayer::NudgeMessages()) {
        SecondaryButton(text,
                        [this, id = id] {
                            // The dialog closes even when the game has closed meanwhile; only the nudge needs it.
                            if (!_root.IsDisposed()) {
                                NudgeVM(_root, _playerID).NudgePlayer(id);
                            }
                            // Copied out of the dialog before it closes, because the member may be
                            // gone with the dialog by the time it is called.
                            const std::function<void()> nudged = _nudged;
                            CloseDialog();
                            if (nudged) {
                                nudged();
                            }
                        })
            .Height(kOptionHeight)
            .Named("ButtonOption_" + std::to_string(id))
            .AddTo(*OptionsContainer);
    }
}

// Boots.

BootDialog::BootDialog(StackRef stack, LiveVM& root, PlayerIDType playerID)
    : Dialog(stack), _root(root), _playerID(playerID) {}

// Looked up on each call, so a click or a refresh works on the current entry and not on one that
// the panel has since replaced.
NudgeBootPlayerVM* BootDialog::VM() const {
    const PlayersSummaryVM* panel = PlayersSummaryVM::Of(_root);
    return panel && panel->NudgeBoot() ? panel->NudgeBoot()->Find(_playerID) : nullptr;
}

void BootDialog::Build() {
    DialogWindow("Boot a player", Line(PlayerLabel, "").Bold(), Paragraph(InstructionLabel, ""),
                 Caption(DirectBootLabel, ""),
                 Actions(CancelButton("Close"), DangerButton(DirectBootBtn, "Boot now").Named("DirectBootBtn")))
        .Width(Theme::kDialogWidth)
        .Named("BootDialog");
    PlayerLabel->SetText("Boot " + RichTextUtility::Literal(Utility::Censor(_root.Links.PlayerName(_playerID))));
    // The instruction is set once, when the dialog is built; only the button and its caption
    // follow later refreshes.
    if (const PlayersSummaryVM* panel = PlayersSummaryVM::Of(_root); panel && panel->NudgeBoot()) {
        InstructionLabel->SetText(panel->NudgeBoot()->BootMessage);
    }
    DirectBootBtn->Clicked.Add(Both(*this, _root), [this] {
        if (NudgeBootPlayerVM* vm = VM()) {
            // The callback may come after the dialog or the game has closed, so it is bound to
            // both and then does nothing.
            vm->DirectBootClicked(Both(*this, _root).Bind([this] { Msg_LiveRefresh(); }));
        }
    });
    Msg_LiveRefresh();
    _root.Refreshed.Add(Both(*this, _root), [this] { Msg_LiveRefresh(); });
}

void BootDialog::Msg_LiveRefresh() {
    const NudgeBootPlayerVM* vm = VM();
    // The entry has to exist for as long as the dialog refreshes. The popup takes a missing one as
    // a reason to disable its button, but here it is a fatal assertion.
    Assert::Fatal(vm != nullptr, "VM is null");
    LoggingVM::Log("BootDialog", "Refreshing");
    DirectBootBtn->SetInteractable(vm->CanDirectBoot);
    DirectBootLabel->SetText(vm->DirectBootText);
}

// Speed.

void MoveSpeedDialog::Build() {
    // The text is fixed for the life of the dialog, so there is no refresh to subscribe to.
    DialogWindow("Move speed", Paragraph(Label, _text).Plain(), Actions(PrimaryButton("Close", [this] { Close(); })))
        .Width(Theme::kDialogWidth)
        .Named("MoveSpeedDialog");
}

}  // namespace quorvel
