/*
 * Runs the tournament wizard: public or private, pace, kind, size, coins if public, template, boot
 * time, start time, and a last page that creates the tournament. Steps are built on first use,
 * kept in StepContainer and shown by their Launch methods. Their buttons check the page, write to
 * the shared CreateVM or a step's view model, and launch the next step. CreateVM reaches those
 * view models through hooks set in Build. Going back moves one child left, so the order of
 * children is the order of steps. Earlier choices can change, so launching a step again refreshes
 * what depends on them.
 */
#include "client/screens/tournaments/create_tournament_scene.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/platform/openers/create.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/screens/settings_view/settings_icons.hpp"
#include "client/screens/tournaments/tournament_scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/paging.hpp"
#include "client/ui/utility/text.hpp"
#include "client/ui/widgets/sliding_tabs.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/slider.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/layout/linear_layout_group.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/protocol/tournaments/tournament.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/create/main_screen_vm.hpp"
#include "shared/viewmodels/create/settings_pages/boot_simplifier_vm.hpp"
#include "shared/viewmodels/create/tournaments/tournament_steps.hpp"
#include "shared/viewmodels/create/tournaments/tournament_template_step.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr int kTemplatesPerPage = 50;

// Fills the boot time and bank boxes. Next parses the box's text, so what this prints is also what
// gets stored when the player changes nothing.
std::string OneDecimal(double value) {
    return ZkUtility::FormatFloat(value, 1, false, false);
}

/// A step's page: its title, what it is for, and its controls.
Node StepPage(std::string title, std::string explanation, Node body) {
    return Scroll(Column(Heading(std::move(title)), Paragraph(std::move(explanation)), std::move(body))
                      .Gap(Theme::kGroupGap)
                      .Padding(Theme::kGroupGap));
}

/// Where a template's row is narrower than this, its buttons go under its name rather than squeeze the name.
constexpr float kTemplateRowStackingWidth = 360;

/// The name and settings of a template with its buttons: beside them on a wide page, above them on a phone, so that
/// the buttons stay beside the map's picture either way.
Node TemplateRowBody(Node summary, Node buttons) {
    const Node body = Row(summary.Grow(), buttons).Named("TemplateRowBody").Gap(Theme::kItemGap).Grow();
    auto& group = body.Get().Require<LinearLayoutGroup>();
    // With wrapping off, the stacking width alone decides whether the buttons stand beside the
    // name or under it.
    group.SetWrapping(Wrapping::Never);
    group.SetStackingWidth(kTemplateRowStackingWidth);
    return body;
}

/// Wide enough for the longest unit, "minutes", so that the boxes of a step line up whatever their units.
constexpr float kWizardUnitWidth = 56;

/// A slider and its box, with the unit that the box is in after it.
Node WithUnit(Node sliderPair, LabelRef& unit) {
    // The unit starts empty because it depends on the pace; SetPace and RefreshStartTime write it
    // when their step is launched.
    return Row(sliderPair.Grow(), Caption({unit, ""}).Width(kWizardUnitWidth)).Gap(Theme::kItemGap);
}

/// A large choice of a step: an icon, what it is and what it means.
Node Choice(ButtonRef& member, std::string icon, std::string title, std::string subtitle) {
    return NavigationRow(member, std::move(icon), std::move(title), std::move(subtitle));
}

}  // namespace

CreateTournamentScene::CreateTournamentScene(StackRef stack) : Screen(stack, "Create Tournament") {}

// Defaulted here rather than in the class because the unique_ptr members need their view-model
// types complete in order to delete them.
CreateTournamentScene::~CreateTournamentScene() = default;

// Makes the screen, starts its CreateVM, then asks for the server's time. Build must have run by
// the time MakeScreen returns, since _vm is created there and used on the next line.
void CreateTournamentScene::Init(StackRef stack) {
    CreateTournamentScene& scene = MakeScreen<CreateTournamentScene>(stack);
    scene._vm->Init(stack, CreateMode::Tournament, nullptr, false);
    // Created before the request goes out, so that ServerTimeVM can take the time spent waiting
    // into account. It is shared because the reply handler runs after Init has returned.
    auto watch = std::make_shared<Stopwatch>();
    Message::GetServerTimeAsync(WaitDialogVM::During(stack, "Syncing time...", "GetServerTime",
                                                     scene.Bind([&scene, watch](Reply<DateTime> reply) {
                                                         // Comes before Push, so the wizard does not appear
                                                         // until the server's time has been taken in.
                                                         ServerTimeVM::GotServerTime(reply.Require(), *watch);
                                                         scene.Push();
                                                     })));
}

// Creates the view models that must exist from the start and connects CreateVM to the wizard. The
// first step is not built here: it waits for PostStartOpt.
void CreateTournamentScene::Build() {
    _vm = std::make_unique<CreateVM>();
    // Made here although its step comes late, because StartNextClicked writes the start time into
    // it and no Launch method creates it.
    _paceVM = std::make_unique<TournamentPaceScreenVM>(*_vm);
    _vm->PostStartOpt = [this] { LaunchPublicOrPrivateStep(); };
    // These hooks look the pointer up when called, so CreateVM gets null for a step not yet
    // reached, and null again for coins after DropCoinStep.
    _vm->TournamentPublicOrPrivate = [this] { return _publicVM.get(); };
    _vm->TournamentSettingsScreen = [this] { return _settingsVM.get(); };
    _vm->TournamentCoinSettingsScreen = [this] { return _coinVM.get(); };
    _vm->TournamentPaceScreen = [this] { return _paceVM.get(); };
    FixedScreenPage(Blank("StepContainer").GrowHeight().Clipped().With<HorizontalSlidingTabs>().As(StepContainer));
    _tabs = StepContainer->Get<HorizontalSlidingTabs>();
    SetPageWidth(Theme::kPageWidth);
    GetScene()->OverrideBackButtonOpt = [this] {
        BackButton();
        return false;
    };
}

// Closing counts as going back one step, so the screen really closes only from the first step.
void CreateTournamentScene::Close() {
    BackButton();
}

// Gives 0 before Build has found the tabs, the same answer as for the first step.
int CreateTournamentScene::ActiveStep() const {
    return _tabs ? _tabs->ActiveChild() : 0;
}

bool CreateTournamentScene::IsSliding() const {
    return _tabs && _tabs->IsAnimating();
}

// From child 3 it slides to child 2; from child 0 it leaves the wizard.
void CreateTournamentScene::BackButton() {
    if (_tabs && _tabs->ActiveChild() > 0) {
        _tabs->SetActive(_tabs->ActiveChild() - 1, true);
        return;
    }
    // The qualified call matters: a plain Close() would come back to this method and never end.
    Screen::Close();
}

// Acts only when the wizard is returned to from a screen on top of it while the template step is
// showing. The test of _templateStep comes before it is dereferenced, as that step may not have
// been built.
void CreateTournamentScene::SceneActivated(SceneAnimation animation) {
    // A screen pushed over the wizard may have changed the player's templates.
    if (animation == SceneAnimation::FromLeft && _templateStep && _tabs->TabIsActive(*_templateStep)) {
        // Both copies are dropped, the wizard's and the view model's. If the built-in list is
        // showing, nothing is fetched now; the empty _myTemplates makes CategoryClicked fetch the
        // list when it is next wanted.
        _myTemplates.reset();
        VM().ResetMyTemplates();
        if (_showingMyTemplates) {
            GetMyTemplates();
        }
    }
}

// Appends the step as the last child. StepContainer holds the object and the step members merely
// point to it, so a step that is destroyed must also have its pointer cleared, as DropCoinStep
// does.
Object& CreateTournamentScene::AddStep(Node step) {
    return step.Stretched().AddTo(*StepContainer);
}

// Expects a step that is already a child of StepContainer, which AddStep sees to.
void CreateTournamentScene::ShowStep(Object& step) {
    // The step slides in alone: the others are kept, out of sight, with what was entered in them.
    for (const auto& child : StepContainer->Children()) {
        child->SetActive(child == &step);
    }
    _tabs->SetChild(step, !ConfigurationVM::IsAutomatedTest(), false);
}

// Lays the slider and box side by side but does not connect them: the caller has to pass the two
// to LinkSliderAndTextBox after the page is built. The bounds are whole numbers here; steps that
// need fractions, such as half a day, set their range later.
Node CreateTournamentScene::SliderPair(Out<Slider> slider, Out<InputField> box, int min, int max, int value) {
    return Row(SliderBar(slider, min, max, value).Grow(), NumberField(box).Width(Theme::kNumberFieldWidth))
        .Gap(Theme::kItemGap);
}

// False until the first step has made its view model, so an undecided tournament counts as
// private.
bool CreateTournamentScene::IsPublic() const {
    return _publicVM && _publicVM->IsPublicTournament;
}

// Read from the settings on each call instead of being stored, so a change made by going back to
// the pace step shows at once.
bool CreateTournamentScene::RealTime() const {
    return _vm->Settings().RealTimeGame;
}

// Public or private, pace and kind.

void CreateTournamentScene::LaunchPublicOrPrivateStep() {
    // The pattern of the steps: build the page and connect its buttons once, then show it on each
    // launch. Handlers added outside this block would pile up with each visit.
    if (!_publicStep) {
        _publicVM = std::make_unique<TournamentPublicOrPrivateScreenVM>(*_vm);
        _publicStep = &AddStep(StepPage(
            "Who may join?", "A public tournament is open to anyone; a private one only to those you invite.",
            List(Choice(PublicBtn, "public", "Public", "Anyone may join, and it may carry coin prizes")
                     .Named("PublicBtn"),
                 Choice(PrivateBtn, "lock", "Private", "Only the players you invite may join").Named("PrivateBtn"))));
        PublicBtn->Clicked.Add(*this, [this] { _publicVM->Submit(true, Bind([this] { LaunchPaceStep(); })); });
        PrivateBtn->Clicked.Add(*this, [this] { _publicVM->Submit(false, Bind([this] { LaunchPaceStep(); })); });
        // Done after the first step has been added, so that index 0 refers to an existing child.
        _tabs->Init(0);
    }
    ShowStep(*_publicStep);
}

void CreateTournamentScene::LaunchPaceStep() {
    if (!_paceStep) {
        _paceStep = &AddStep(StepPage(
            "Pace", "How fast the tournament's games are played.",
            List(Choice(MultiDayBtn, "calendar_month", "Multi-day", "A turn a day or so; play whenever you like")
                     .Named("MultiDayBtn"),
                 Choice(RealTimeBtn, "bolt", "Real-time", "Everyone plays at once, a turn in minutes")
                     .Named("RealTimeBtn"))));
        MultiDayBtn->Clicked.Add(*this, [this] {
            // Goes straight into the shared settings. The coin, boot time and start time steps
            // compare or read it again when launched, which is how a changed pace reaches pages
            // built earlier.
            _vm->Settings().RealTimeGame = false;
            LaunchTypeStep();
        });
        RealTimeBtn->Clicked.Add(*this, [this] {
            _vm->Settings().RealTimeGame = true;
            LaunchTypeStep();
        });
    }
    ShowStep(*_paceStep);
}

// The round robin button is shown or hidden on each launch and not just when the page is built,
// since the player may have gone back and changed public to private.
void CreateTournamentScene::LaunchTypeStep() {
    if (!_typeStep) {
        _typeStep = &AddStep(StepPage(
            "Kind of tournament", "How the players are paired and knocked out.",
            List(Choice(SEButton, "emoji_events", "Single elimination", "Lose once and you are out").Named("SEButton"),
                 Choice(DEButton, "account_tree", "Double elimination",
                        "A loss drops you to a second bracket; lose twice and you are out")
                     .Named("DEButton"),
                 Choice(RRButton, "autorenew", "Round robin", "Everyone plays everyone once").Named("RRButton"))));
        SEButton->Clicked.Add(*this, [this] { LaunchSettingsStep(TournamentType::SingleElimination); });
        DEButton->Clicked.Add(*this, [this] { LaunchSettingsStep(TournamentType::DoubleElimination); });
        RRButton->Clicked.Add(*this, [this] { LaunchSettingsStep(TournamentType::RoundRobin); });
    }
    // Round robin is offered for private tournaments only.
    RRButton->Owner().SetActive(!IsPublic());
    ShowStep(*_typeStep);
}

// The shape.

void CreateTournamentScene::LaunchSettingsStep(TournamentType type) {
    // Controls for the three kinds are all built on one page; SetType then picks the rows that
    // fit, so switching kind keeps what was entered.
    if (!_settingsStep) {
        _settingsStep = &AddStep(
            StepPage("Size", "How many play, and how.",
                     Column(FormRow("Rounds", SliderPair(NumberOfRoundsSlider, NumberOfRoundsBox, 1, 10, 4))
                                .As(NumberOfRoundsRow)
                                .Named("NumberOfRoundsRow"),
                            SwitchRow(TeamsToggle, "Teams", "Players play in teams").Named("TeamsToggle"),
                            FormRow("Players per team", SliderPair(TeamSizeSlider, TeamSizeBox, 2, 10, 2))
                                .As(TeamSizeRow)
                                .Named("TeamSizeRow"),
                            FormRow({SEGameSizeLabel, ""}, SliderPair(SEGameSizeSlider, SEGameSizeBox, 2, 10, 2))
                                .As(SEGameSizeRow)
                                .Named("SEGameSizeRow"),
                            FormRow("Most players or teams", SliderPair(RRMaxSizeSlider, RRMaxSizeBox, 2, 20, 10))
                                .As(RRMaxSizeRow)
                                .Named("RRMaxSizeRow"),
                            FormRow("Games at once", SliderPair(RRMaxGamesAtOnceSlider, RRMaxGamesAtOnceBox, 1, 10, 1))
                                .As(RRMaxGamesAtOnceRow)
                                .Named("RRMaxGamesAtOnceRow"),
                            SwitchRow(CanForwardToggle, "Players may forward invites").Named("CanForwardToggle"),
                            Row(Glyph("groups"), Paragraph({NumPlayersLabel, ""}).Bold().Named("NumPlayersLabel"))
                                .Gap(Theme::kItemGap)
                                .As(NumPlayersRow)
                                .Named("NumPlayersRow"),
                            Actions(PrimaryButton(SettingsNextBtn, "Next").Named("NextBtn")))
                         .Gap(Theme::kItemGap)));
        // The refs are bound while the page is built, so this loop has to follow it. The box is
        // filled from its slider because submitting reads the boxes: the rounds slider starts at
        // 4, so its box starts as "4".
        for (auto [slider, box] : {std::pair{NumberOfRoundsSlider, NumberOfRoundsBox},
                                   {TeamSizeSlider, TeamSizeBox},
                                   {SEGameSizeSlider, SEGameSizeBox},
                                   {RRMaxSizeSlider, RRMaxSizeBox},
                                   {RRMaxGamesAtOnceSlider, RRMaxGamesAtOnceBox}}) {
            slider->SetWholeNumbers(true);
            Utility::LinkSliderAndTextBox(*slider, *box);
            box->SetText(ZkUtility::FormatFloat(slider->Value(), 0));
        }
        // The box for games at once is left out, as that figure has no part in the player count.
        for (const auto& box : {NumberOfRoundsBox, TeamSizeBox, SEGameSizeBox, RRMaxSizeBox}) {
            box->ValueChanged.Add(*this, [this](const std::string&) { UpdateStats(); });
        }
        TeamsToggle->ValueChanged.Add(*this, [this](bool) {
            RefreshTeams();
            UpdateStats();
        });
        // Called once by hand, as no toggle event has come yet: the label of the game size row
        // starts empty, and the team size row must be hidden while Teams is off.
        RefreshTeams();
        SettingsNextBtn->Clicked.Add(*this, [this] { SettingsSubmit(); });
    }
    // Runs on each launch and after the page is built, because it shows and hides rows through
    // refs that the page fills.
    SetType(type);
    ShowStep(*_settingsStep);
}

// Makes the settings view model on first use and reuses it afterwards. _type has to be set before
// UpdateStats, which decides by it whether there is a count to work out.
void CreateTournamentScene::SetType(TournamentType type) {
    if (!_settingsVM) {
        _settingsVM = std::make_unique<TournamentSettingsScreenVM>(*_vm);
    }
    _type = type;
    _settingsVM->TournType = type;
    const bool rr = type == TournamentType::RoundRobin;
    NumberOfRoundsRow->SetActive(!rr);
    SEGameSizeRow->SetActive(type == TournamentType::SingleElimination);
    RRMaxSizeRow->SetActive(rr);
    RRMaxGamesAtOnceRow->SetActive(rr);
    NumPlayersRow->SetActive(!rr);
    // The least number of rounds depends on the kind, so the lower end moves with each change of
    // kind while the upper end stays at 10.
    NumberOfRoundsSlider->SetRange(static_cast<float>(_settingsVM->MinRounds(type)), 10);
    UpdateStats();
}

// The label follows the switch, because what meets in a game is teams when Teams is on and single
// players otherwise.
void CreateTournamentScene::RefreshTeams() {
    SEGameSizeLabel->SetText(std::string(TeamsToggle->IsOn() ? "Teams" : "Players") +
                             " per game\n(more than 2 will make each game a FFA)");
    TeamSizeRow->SetActive(TeamsToggle->IsOn());
}

void CreateTournamentScene::UpdateStats() {
    // For round robin the row with the count is hidden, so there is nothing to update.
    if (_type == TournamentType::RoundRobin) {
        return;
    }
    const int perGame =
        _type == TournamentType::SingleElimination ? SharedUtility::TryParseInt(SEGameSizeBox->Text()).value_or(2) : 2;
    const int rounds = SharedUtility::TryParseInt(NumberOfRoundsBox->Text()).value_or(2);
    const int teamSize = TeamsToggle->IsOn() ? SharedUtility::TryParseInt(TeamSizeBox->Text()).value_or(1) : 1;
    // Typed numbers may be far beyond the sliders: the count stops growing rather than wrap.
    const int players = Tournament::IdealStartPlayerCountSEDE(perGame, rounds, teamSize);
    NumPlayersLabel->SetText(fmt::format("{} players", SharedUtility::ToCommaString(players)));
}

// Copies the page into the view model, then lets its Submit decide whether to go on. The figures
// come from the boxes, so 25 rounds typed by hand gets this far although the slider ends at 10;
// this method itself refuses only text that is not a whole number.
void CreateTournamentScene::SettingsSubmit() {
    const auto parse = [](const InputFieldRef& box) { return SharedUtility::TryParseInt(box->Text()); };
    TournamentSettingsScreenVM& vm = *_settingsVM;
    if (TeamsToggle->IsOn()) {
        const auto size = parse(TeamSizeBox);
        if (!size) {
            AlertVM::DoPopup(Stack(), "Team size must be a valid number", 20);
            return;
        }
        vm.TeamSize = *size;
    } else {
        // Set outright and not skipped: the view model outlives a visit, so a team size from an
        // earlier pass would otherwise remain. The zeros below serve the same end.
        vm.TeamSize = 1;
    }
    if (_type == TournamentType::SingleElimination) {
        const auto perGame = parse(SEGameSizeBox);
        if (!perGame) {
            AlertVM::DoPopup(Stack(), "Teams per game must be valid number", 20);
            return;
        }
        vm.TeamsPerGame = *perGame;
    } else {
        vm.TeamsPerGame = 0;
    }
    // One field carries two meanings: NumRoundsOrNumTeams holds the number of teams for round
    // robin and the number of rounds for the elimination kinds, so it must be read together with
    // TournType.
    if (_type == TournamentType::RoundRobin) {
        const auto teams = parse(RRMaxSizeBox);
        if (!teams) {
            AlertVM::DoPopup(Stack(), "Number of teams must be a valid number", 20);
            return;
        }
        vm.NumRoundsOrNumTeams = *teams;
        const auto atOnce = parse(RRMaxGamesAtOnceBox);
        if (!atOnce) {
            AlertVM::DoPopup(Stack(), "Games at once must be a valid number", 20);
            return;
        }
        vm.RoundRobinGamesAtOnce = *atOnce;
    } else {
        const auto rounds = parse(NumberOfRoundsBox);
        if (!rounds) {
            AlertVM::DoPopup(Stack(), "Number of rounds must be a valid number", 20);
            return;
        }
        vm.NumRoundsOrNumTeams = *rounds;
        vm.RoundRobinGamesAtOnce = 0;
    }
    vm.CanForwardInvites = CanForwardToggle->IsOn();
    // Runs once the view model accepts the figures. Public tournaments go by way of the coin step,
    // private ones straight to the templates.
    vm.Submit(Bind([this] {
        if (IsPublic()) {
            return LaunchCoinSettingsStep();
        }
        // A private tournament has no coins: a coin step from an earlier public pass goes.
        DropCoinStep();
        LaunchTemplateStep();
    }));
}

// Coins.

void CreateTournamentScene::DropCoinStep() {
    if (_coinStep) {
        // This is the view model's own Reset, not the pointer's, so it has to run while the object
        // still exists. The step's controls go next, and the view model that their handlers use
        // goes last.
        _coinVM->Reset();
        _coinStep->Destroy();
        _coinStep = nullptr;
        _coinVM.reset();
    }
}

void CreateTournamentScene::LaunchCoinSettingsStep() {
    // The least entry fee is the server's for one pace: after the pace has changed, it is asked again.
    if (_coinStep && _coinStepRealTime != RealTime()) {
        DropCoinStep();
    }
    // A step kept from an earlier visit has its buttons connected already. The status is worked
    // out again before it is shown, and what the player entered stays.
    if (_coinStep) {
        UpdateStatus();
        ShowStep(*_coinStep);
        return;
    }
    // Remembers the pace for which this step is built, so that the test above can tell when it has
    // gone stale.
    _coinStepRealTime = RealTime();
    _coinStep = &AddStep(StepPage(
        "Coins", "What joining costs, and what you add to the prizes.",
        Column(SwitchRow(FreeToggle, "Free to join").Named("FreeToggle"),
               Notice("Open tournaments that are free to join already exist.  Add 500 extra coins to make this one "
                      "free too.")
                   .As(AlreadyFreeTournamentMessage)
                   .Named("AlreadyFreeTournamentMessage"),
               FormRow("Entry fee", SliderPair(EntryFeeSlider, EntryFeeBox, 1, TournamentCoinStructure::MaxEntryFee, 1))
                   .As(EntryFeeContainer)
                   .Named("EntryFeeContainer"),
               FormRow("Extra coins", SliderPair(ExtraCoinsSlider, ExtraCoinsBox, 0, 100, 0)).Named("ExtraCoins"),
               CardPanel(Paragraph({CoinStatusLabel, ""}).Named("StatusLabel")),
               Actions(PrimaryButton(CoinNextBtn, "Next").Named("NextBtn")))
            .Gap(Theme::kItemGap)));
    // A rebuilt step is appended at the end, behind templates made on an earlier pass. Moving it
    // to the template step's place puts it in front of that step again, so going back from
    // templates leads to coins.
    if (_templateStep) {
        _coinStep->SetSiblingIndex(_templateStep->SiblingIndex());
    }
    // The callback finishes the page once the view model is ready, and uses _coinVM itself, so it
    // has to run after this assignment. The step is shown at its end; until then the previous page
    // stays.
    _coinVM = std::make_unique<TournamentCoinSettingsScreenVM>(*_vm, Bind([this] {
        // The slider starts at 1 even when the minimum is 0, because a free tournament is
        // expressed by the switch. A minimum of 0 gives a range from 1, a minimum of 25 a range
        // from 25.
        EntryFeeSlider->SetRange(static_cast<float>(std::max(1, _coinVM->MinEntryFee())),
                                 static_cast<float>(TournamentCoinStructure::MaxEntryFee));
        // The range reaches at least 100: a player with 30 coins gets 0 to 100, one with 2500 gets
        // 0 to 2500.
        ExtraCoinsSlider->SetRange(0, static_cast<float>(std::max(100, SignIn::CurrentPlayer().CachedAvailableCoins)));
        // The ranges are set before this loop, so each box takes its first text from a slider
        // whose limits are final.
        for (auto [slider, box] : {std::pair{EntryFeeSlider, EntryFeeBox}, {ExtraCoinsSlider, ExtraCoinsBox}}) {
            slider->SetWholeNumbers(true);
            Utility::LinkSliderAndTextBox(*slider, *box);
            box->SetText(ZkUtility::FormatFloat(slider->Value(), 0));
            box->ValueChanged.Add(*this, [this](const std::string&) { UpdateStatus(); });
        }
        FreeToggle->ValueChanged.Add(*this, [this](bool on) {
            EntryFeeContainer->SetActive(!on);
            UpdateStatus();
        });
        FreeToggle->SetIsOn(_coinVM->MinEntryFee() == 0);
        // Set directly, so that the row is right even if setting the switch changed nothing and
        // raised no event.
        EntryFeeContainer->SetActive(!FreeToggle->IsOn());
        AlreadyFreeTournamentMessage->SetActive(false);
        UpdateStatus();
        CoinNextBtn->Clicked.Add(*this, [this] { _coinVM->Submit(Bind([this] { LaunchTemplateStep(); })); });
        ShowStep(*_coinStep);
    }));
}

// Carries the controls into the view model and shows the terms that result. It runs on each edit,
// so unreadable text counts as 0 instead of raising an alert.
void CreateTournamentScene::UpdateStatus() {
    Assert::Fatal(IsPublic(), "Not public");
    TournamentCoinSettingsScreenVM& vm = *_coinVM;
    vm.EntryFee = FreeToggle->IsOn() ? 0 : SharedUtility::ParseOrZero(EntryFeeBox->Text());
    vm.ExtraCoins = SharedUtility::ParseOrZero(ExtraCoinsBox->Text());
    // Asked after the extra coins have been stored, so that the answer can take the figure just
    // typed into account.
    const int minimum = vm.MinEntryFee();
    FreeToggle->SetInteractable(minimum == 0);
    // Turning the switch off raises ValueChanged, which runs this method a second time and stores
    // the fee from the box. That inner run finds the switch off and goes no deeper, and the outer
    // one then builds its terms from the stored fee.
    if (minimum > 0 && FreeToggle->IsOn()) {
        FreeToggle->SetIsOn(false);
    }
    AlreadyFreeTournamentMessage->SetActive(minimum > 0);
    const TournamentCoinStructure terms = vm.CreateCoinStructure();
    // Each term ends its line, the last too: the card ends with the text rather than with an empty line.
    CoinStatusLabel->SetText(TrimEnd(TournamentCoinStructure::ToText(
        TournamentState::WaitingForPlayers, terms.CreationCost, terms.EntryFee, terms.Prizes, false, true, true)));
}

// Templates.

void CreateTournamentScene::LaunchTemplateStep() {
    // The built-in list is requested once, when the page is made. Later visits show the page as it
    // was left, including which of the two lists was chosen.
    if (!_templateStep) {
        _templateStep = &AddStep(StepPage("Template", "The settings of every game of the tournament.",
                                          Column(Row(Subheading({StepHeader, ""}).Grow().Named("StepHeader"),
                                                     SecondaryButton(CategoryBtn, "").Named("CategoryBtn"))
                                                     .Gap(Theme::kItemGap),
                                                 List().As(TemplatesContainer).Named("TemplatesContainer"),
                                                 Column().As(PagingContainer).Named("PagingContainer"))
                                              .Gap(Theme::kItemGap)));
        _templateVM = std::make_unique<TournamentTemplateScreenVM>(*_vm);
        _showingMyTemplates = false;
        RefreshCategoryBtnText();
        CategoryBtn->Clicked.Add(*this, [this] { CategoryClicked(); });
        _templateVM->GetBuiltInTemplates(Bind([this](std::vector<GameTemplateInfo> templates) {
            _builtInTemplates = std::move(templates);
            PopulateTemplates();
        }));
    }
    ShowStep(*_templateStep);
}

// The two texts are opposites: the heading names the list on show, the button the one it switches
// to.
void CreateTournamentScene::RefreshCategoryBtnText() {
    CategoryBtn->SetText(_showingMyTemplates ? "Built-in Templates" : "My Templates");
    StepHeader->SetText(_showingMyTemplates ? "My Templates" : "Built-in Templates");
}

void CreateTournamentScene::CategoryClicked() {
    _showingMyTemplates = !_showingMyTemplates;
    RefreshCategoryBtnText();
    // Built-in templates are already held, and so are the player's own after a first load; only a
    // missing list of the player's own has to be fetched.
    if (!_showingMyTemplates || _myTemplates) {
        return PopulateTemplates();
    }
    GetMyTemplates();
}

void CreateTournamentScene::GetMyTemplates() {
    VM().LoadMyTemplates(true, Bind([this] {
                             // No templates is stored as an empty list and not as nullopt: nullopt
                             // means not loaded, and PopulateTemplates asserts against it.
                             _myTemplates = VM().MyTemplates.value_or(std::vector<GameTemplateInfo>());
                             PopulateTemplates();
                         }));
}

// Redraws the list chosen by _showingMyTemplates. The list must have been loaded before this is
// called; an empty one is allowed and shows a message in place of rows.
void CreateTournamentScene::PopulateTemplates() {
    const std::optional<std::vector<GameTemplateInfo>>& shown = _showingMyTemplates ? _myTemplates : _builtInTemplates;
    Assert::Fatal(shown.has_value(), "templates is null");
    // The pager is cleared along with the rows, as it belongs to the list shown before.
    TemplatesContainer->DestroyChildren();
    PagingContainer->DestroyChildren();
    if (shown->empty()) {
        EmptyState("view_list", "No templates to show").Named("NoTemplatesLabel").AddTo(*TemplatesContainer);
        return;
    }
    CreateView<Paging>(PagingContainer.Get())
        .Init<GameTemplateInfo>(
            Stack(), "Templates", *shown, kTemplatesPerPage,
            [this](std::span<const GameTemplateInfo> page) {
                // This callback draws one page, so the rows of the page before have to go first.
                TemplatesContainer->DestroyChildren();
                for (const GameTemplateInfo& info : page) {
                    ImageRef thumbnail;
                    // Refs local to one row: they serve to connect its buttons and fill its
                    // picture, and nothing outside the loop keeps them.
                    ButtonRef select, viewEdit;
                    ObjectRef icons;
                    ListRow(Picture(thumbnail)
                                .Width(Theme::kThumbnailWidth)
                                .Aspect(Theme::kThumbnailAspect)
                                .Radius(Theme::kControlRadius)
                                .Named("MapThumbnail"),
                            TemplateRowBody(
                                Column(Paragraph(RichTextUtility::Literal(info.Name)).Named("TemplateNameLabel"),
                                       Wrap().Gap(Theme::kTightGap).As(icons).Named("SettingsIconsContainer"))
                                    .Gap(Theme::kTightGap),
                                Row(SecondaryButton(viewEdit, "View").Small().Named("ViewEditBtn"),
                                    PrimaryButton(select, "Select").Small().Named("SelectBtn"))
                                    .Gap(Theme::kItemGap)))
                        .Named("TemplatesStepTemplate")
                        .AddTo(*TemplatesContainer);
                    ShowFogMapImage(*thumbnail, info.MapID, info.MapRevision);
                    SettingsIcons::AddIcons(Stack(), *icons, SettingsIcons::IconsOf(info, false), false);
                    // The template opens in the create-game screen, to look at or edit.
                    viewEdit->Clicked.Add(*this, [this, id = info.ID] {
                        // The list holds a GameTemplateInfo, while the create-game screen takes a
                        // full GameTemplate, so the details are fetched first.
                        Message::GetTemplateAsync(
                            id, false,
                            WaitDialogVM::During(Stack(), "Getting template details...", "GetTemplate",
                                                 Bind([this](Reply<std::optional<GameTemplate>> reply) {
                                                     Open::CreateGameFromTemplate(Stack(), CreateMode::MultiPlayer,
                                                                                  reply.Require(), false, true);
                                                 })));
                    });
                    select->Clicked.Add(
                        *this, [this, info] { _templateVM->Submit(info, Bind([this] { LaunchBootTimeStep(); })); });
                }
            },
            true, true);
}

// Boot time.

void CreateTournamentScene::LaunchBootTimeStep() {
    // The sliders are not set to whole numbers here, since half days and parts of minutes are
    // allowed.
    if (!_bootStep) {
        _bootStep = &AddStep(StepPage(
            "Boot time",
            "How long a player may take over a turn before being booted, and the time banked at the start.",
            Column(FormRow("Boot time",
                           WithUnit(SliderPair(DirectBootSlider, DirectBootBox, 1, 60, 3), BootMinutesOrDaysLabel)),
                   FormRow("Initial bank",
                           WithUnit(SliderPair(InitialBankSlider, InitialBankBox, 0, 20, 0), BootMinutesOrHoursLabel)),
                   Actions(PrimaryButton(BootNextBtn, "Next").Named("NextBtn")))
                .Gap(Theme::kItemGap)));
        Utility::LinkSliderAndTextBox(*DirectBootSlider, *DirectBootBox);
        Utility::LinkSliderAndTextBox(*InitialBankSlider, *InitialBankBox);
        BootNextBtn->Clicked.Add(*this, [this] { BootNextClicked(); });
    }
    // Done on each launch, because the pace or the template may have changed since the last visit
    // and the template brings its own boot times.
    SetPace();
    ShowStep(*_bootStep);
}

// Turns the stored time spans into the units of the pace: minutes for real-time, days and hours
// for multi-day. BootNextClicked does the reverse, so the units of the two have to agree.
void CreateTournamentScene::SetPace() {
    const bool rt = RealTime();
    const GameTemplate& settings = _vm->Settings();
    BootMinutesOrDaysLabel->SetText(rt ? "minutes" : "days");
    BootMinutesOrHoursLabel->SetText(rt ? "minutes" : "hours");
    // Ranges come before the box texts, so that the linked sliders already have the limits of this
    // pace when the boxes are filled.
    DirectBootSlider->SetRange(rt ? 2.f : 0.5f, rt ? 15.f : 10.f);
    InitialBankSlider->SetRange(0, rt ? 20.f : 48.f);
    InitialBankSlider->SetValue(rt ? 5.f : 0.f);
    const TimeSpan boot = settings.DirectBootTime;
    // A template's time may not suit the pace. In real time, 20 minutes becomes "3", 1 minute
    // becomes "2", and 7.5 minutes is kept.
    if (rt) {
        DirectBootBox->SetText(boot > TimeSpan::FromMinutes(15)  ? "3"
                               : boot < TimeSpan::FromMinutes(2) ? "2"
                                                                 : OneDecimal(boot.TotalMinutes()));
    } else {
        // Anything under a day counts as unsuited to multi-day play: 12 hours becomes "1.5", while
        // 3 days is kept.
        DirectBootBox->SetText(boot < TimeSpan::FromDays(1) ? "1.5" : OneDecimal(boot.TotalDays()));
    }
    // Without banking the stored bank is passed over and the box shows 0, the same figure that
    // switches banking off on Next.
    InitialBankBox->SetText(!settings.BankingBootTimes ? "0"
                            : rt                       ? OneDecimal(settings.InitialBank.TotalMinutes())
                                                       : OneDecimal(settings.InitialBank.TotalHours()));
}

// Checks in stages: text to number, number within bounds, then time span against the game's rules.
// Nothing is written to the settings until all of them have passed.
void CreateTournamentScene::BootNextClicked() {
    const bool rt = RealTime();
    // Empty or unreadable text becomes 0. In real time that is refused right below; for multi-day
    // it is left to BootSimplifierVM to judge.
    const double typed = SharedUtility::TryParseDouble(DirectBootBox->Text()).value_or(0);
    if (rt && typed < 2) {
        AlertVM::DoPopup(Stack(), "Boot time must be at least 2 minutes", 20);
        return;
    }
    const double banked = SharedUtility::TryParseDouble(InitialBankBox->Text()).value_or(0);
    // Spans are checked as numbers first, so that a typed figure too large for a span is refused, not wrapped.
    const double bootMinutes = rt ? typed : typed * 24 * 60;
    // Both figures are brought to minutes so that one limit serves them: a boot time of 1.5 days
    // is 2160 minutes and a bank of 6 hours is 360.
    const double bankMinutes = rt ? banked : banked * 60;
    // 144,000 minutes is 100 days.
    constexpr double kLongestMinutes = 144'000;
    // The isfinite tests are needed besides the comparisons, because a comparison with NaN is
    // false and would let it through.
    if (!std::isfinite(bootMinutes) || bootMinutes > kLongestMinutes || !std::isfinite(bankMinutes) ||
        bankMinutes > kLongestMinutes || bankMinutes < 0) {
        AlertVM::DoPopup(
            Stack(),
            bankMinutes < 0 ? "Initial bank cannot be negative" : "That time is longer than the settings allow", 20);
        return;
    }
    const TimeSpan boot = TimeSpan::FromMinutes(bootMinutes);
    const TimeSpan bank = TimeSpan::FromMinutes(bankMinutes);
    // The second check is skipped when the first refuses, so the bank is judged only for an
    // accepted boot time.
    if (!BootSimplifierVM::Validate(Stack(), BootTimer::Direct, boot, rt, true) ||
        !BootSimplifierVM::ValidateInitialBank(Stack(), rt, bank, true)) {
        return;
    }
    GameTemplate& settings = _vm->Settings();
    settings.DirectBootTime = settings.AutoBootTime = boot;
    // An empty optional means no banking, so a bank of zero turns the feature off. SetPace reads
    // it the same way, which brings the box back as "0".
    settings.BankingBootTimes = bank != TimeSpan::Zero ? std::optional(0) : std::nullopt;
    settings.InitialBank = bank;
    LaunchStartTimeStep();
}

// Start time.

void CreateTournamentScene::LaunchStartTimeStep() {
    if (!_startStep) {
        _startStep = &AddStep(StepPage(
            "Start time", "How long players have to join before the tournament starts.",
            Column(
                FormRow("Starts in", WithUnit(SliderPair(StartSlider, StartBox, 5, 60, 30), StartMinutesOrDaysLabel)),
                Caption({MDText,
                         "As the host you may also start a multi-day tournament early, once enough "
                         "players have joined."})
                    .Named("MDText"),
                Actions(PrimaryButton(StartNextBtn, "Next").Named("NextBtn")))
                .Gap(Theme::kItemGap)));
        Utility::LinkSliderAndTextBox(*StartSlider, *StartBox);
        StartNextBtn->Clicked.Add(*this, [this] { StartNextClicked(); });
    }
    // Writes the unit, range and starting value of the current pace on each launch, so a time
    // typed on an earlier visit is replaced.
    RefreshStartTime();
    ShowStep(*_startStep);
}

void CreateTournamentScene::RefreshStartTime() {
    const bool rt = RealTime();
    MDText->Owner().SetActive(!rt);
    StartMinutesOrDaysLabel->SetText(rt ? "minutes" : "days");
    // Real time counts in whole minutes. Multi-day needs fractions, since its range starts at 0.1
    // days, or 2.4 hours.
    StartSlider->SetWholeNumbers(rt);
    // Multi-day tournaments may wait up to 1 day on this slider when public and up to 30 when
    // private. StartTimeCheck sets the binding limit, as the box takes typed figures too.
    StartSlider->SetRange(rt ? 5.f : 0.1f, rt ? 60.f : IsPublic() ? 1.f : 30.f);
    StartBox->SetText(rt ? "30" : "0.7");
}

// Returns the reason for a refusal, or an empty string when the time is accepted. It takes all it
// needs as arguments, with t in minutes for real time and in days otherwise.
std::string CreateTournamentScene::StartTimeCheck(double t, bool rt, bool isPublic) {
    // NaN is caught by isfinite, as no comparison would stop it. Zero passes here, and with it an
    // empty box, and is refused further down as too short.
    if (!std::isfinite(t) || t < 0) {
        return "Time must be positive.";
    }
    const TimeSpan longest = Tournament::MaxStartIn(rt, isPublic);
    const double most = rt ? longest.TotalMinutes() : longest.TotalDays();
    if (t > most) {
        return fmt::format("Time cannot be longer than {}{}", ZkUtility::FormatFloat(most, 2),
                           rt ? " minutes" : " days");
    }
    const TimeSpan shortest = rt ? TimeSpan::FromMinutes(1) : TimeSpan::FromMinutes(5);
    // Converted only after the upper limit has been checked, so a huge figure does not get as far
    // as a time span. For multi-day, 0.003 days is about 4.3 minutes and is refused, while 0.004
    // days is about 5.8 and passes.
    if ((rt ? TimeSpan::FromMinutes(t) : TimeSpan::FromDays(t)) < shortest) {
        return "Time cannot be shorter than " + SharedUtility::TurnForFriendlyString(shortest, false, true, false) +
               " or people would not have time to join the tournament";
    }
    return {};
}

void CreateTournamentScene::StartNextClicked() {
    const bool rt = RealTime();
    const double t = SharedUtility::TryParseDouble(StartBox->Text()).value_or(0);
    if (const std::string refusal = StartTimeCheck(t, rt, IsPublic()); !refusal.empty()) {
        AlertVM::DoPopup(Stack(), refusal, 20);
        return;
    }
    const TimeSpan startIn = rt ? TimeSpan::FromMinutes(t) : TimeSpan::FromDays(t);
    // Captures the time by value because it may run later, from the prompt's answer, when this
    // method has already returned.
    const auto go = [this, startIn] {
        _paceVM->StartIn = startIn;
        LaunchConfirmationStep();
    };
    // An allowed but short time needs a yes first: 0.1 days is 2.4 hours and asks, 3 hours exactly
    // does not. In real time 9 minutes asks and 10 does not.
    if (startIn < (rt ? TimeSpan::FromMinutes(10) : TimeSpan::FromHours(3))) {
        AlertVM::DoPrompt(Stack(),
                          "Such a short start time would make it difficult for people to have a chance to join "
                          "before the tournament starts.  Are you sure this is what you want?",
                          {"Yes", "Cancel"}, Bind([go](int choice) {
                              // Choices count from 0 in the order given, so 0 is "Yes". Any other
                              // answer leaves the player on this step with nothing stored.
                              if (choice == 0) {
                                  go();
                              }
                          }));
        return;
    }
    go();
}

// The last look.

void CreateTournamentScene::LaunchConfirmationStep() {
    if (!_confirmStep) {
        _confirmStep = &AddStep(StepPage(
            "Name your tournament", "Players see its name and description in the lists of tournaments.",
            Column(FormRow("Name", TextField(NameBox, "Tournament name").Named("NameBox")),
                   FormRow("Description", TextArea(DescriptionBox, "What players should know").Named("DescriptionBox")),
                   CardPanel(Paragraph({SummaryLabel, ""}).Named("SummaryLabel")),
                   Actions(PrimaryButton(CreateBtn, "Create tournament").WithIcon("emoji_events").Named("CreateBtn")))
                .Gap(Theme::kItemGap)));
        NameBox->SetCharacterLimit(MainScreenVM::kLongestGameName);
        _mainVM = std::make_unique<MainScreenVM>();
        // Connected before Populate, which starts the main view model on this CreateVM.
        _vm->Main = [this] { return _mainVM.get(); };
        CreateBtn->Clicked.Add(*this, [this] { CreateClicked(); });
    }
    // Repeated on each launch, so that the summary shows the template and boot time as they are
    // now.
    Populate();
    ShowStep(*_confirmStep);
}

// Connects the main view model to this page's controls through callbacks, then has it fill them
// in.
void CreateTournamentScene::Populate() {
    MainScreenVM::Callbacks callbacks;
    // The name box on this page cannot be hidden, so a request to hide it stops the program
    // instead of being quietly ignored.
    callbacks.SetGameNameVisible = [](bool visible) { Assert::Fatal(visible, "Assert failed"); };
    callbacks.SetGameName = [this](const std::string& text) { NameBox->SetText(text); };
    callbacks.SetPersonalMessageOpt = [this](const std::optional<std::string>& header, const std::string& text) {
        SetPersonalMessage(header, text);
    };
    // Reads the template name and boot time when called, not when connected. A map without a
    // family gets an empty name.
    callbacks.RefreshMap = [this](const MapDetails& map) {
        SummaryLabel->SetText(RichTextUtility::Literal(
            fmt::format("Map: {}\nSettings: {}\nBoot time: {}",
                        map.FamilyForClient ? map.FamilyForClient->Name : std::string(), _vm->Settings().TemplateName,
                        SharedUtility::BootTimeFriendlyString(_vm->Settings().DirectBootTime, true, true, false))));
    };
    callbacks.ShowCreatedTournamentOpt = [this](int tournamentID) { ShowCreatedTournament(tournamentID); };
    // The callbacks are moved away here, so all of them have to be set above this line. Refresh
    // comes after Init, as it works through them.
    _mainVM->Init(*_vm, std::move(callbacks));
    _mainVM->Refresh({});
}

void CreateTournamentScene::SetPersonalMessage(const std::optional<std::string>&, const std::string& text) {
    // The description box stands under its own label, so the header is not shown.
    DescriptionBox->SetText(text);
}

// Reached through the callback given in Populate, once there is a tournament ID to show.
void CreateTournamentScene::ShowCreatedTournament(int tournamentID) {
    // The page takes the wizard's place, so that going back leads to where the wizard was opened.
    const ScenePtr wizard = GetScene();
    TournamentScene::Init(Stack(), tournamentID, [wizard](TournamentScene& page) { page.SwapIn(wizard); });
}

void CreateTournamentScene::CreateClicked() {
    // CreateGameClicked takes no arguments, so both texts have to be in the settings before it is
    // called. Trimming turns a name of nothing but spaces into an empty one.
    _vm->Settings().Name = Trim(NameBox->Text());
    _vm->Settings().PersonalMessage = Trim(DescriptionBox->Text());
    _mainVM->CreateGameClicked();
}

}  // namespace quorvel
