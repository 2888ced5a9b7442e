/*
 * Lets the player set how many armies and which special units go from one territory to another,
 * and in which mode, and then sends the order. The controls report to _dialogVM through the
 * handlers of Wire, and it answers through the setters further down, guarded so that a written
 * value is not taken for the player's own. Build makes the controls, applies the settings and adds
 * the handlers before it starts the view model, whose answers need all of these. Each way to
 * confirm ends in OkayClicked: the button, the unseen corner spot, a Cancel during opening and an
 * early double click. The time and the cursor position noted at opening tell that double click
 * from an ordinary release.
 */
#include "client/live/dialogs/attack_transfer_dialog.hpp"

#include "client/map/view/army_number_atlas.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/view/snapshots.hpp"
#include "client/platform/application/device.hpp"
#include "client/platform/openers/live_game.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/links.hpp"
#include "client/ui/widgets/slider_helpers.hpp"
#include "engine/input/input_handler.hpp"
#include "engine/input/input_system.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/layout/layout_pass.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/units/special_unit.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_enums.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/probability_graph_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// Large enough to make out the territory's shape.
constexpr float kTerritoryImageSize = 64;
/// Between the two territories, leaving them the room for their names.
constexpr float kArrowWidth = 80;
/// A release this close to where the dialog was opened, while it opens, is the second click of a double click.
constexpr float kDoubleClickDistance = 30;
/// The corner that confirms, as large as a control is high.
constexpr float kMagicSpotSize = Theme::kControlHeight;

// Seconds on a monotonic clock. Only the difference of two readings means anything, and setting
// the system's time does not disturb it.
double Now() {
    return TimeZk::Monotonic().TotalSeconds();
}

/// An unseen spot of the dialog that confirms it when clicked.
class AttackConfirmSpot final : public InputHandler {
public:
    // The dialog passes its own OkayClicked, so a click here meets the same checks as one on the
    // OK button.
    explicit AttackConfirmSpot(std::function<void()> confirm) : _confirm(std::move(confirm)) {}

    bool OnPointerDown(const PointerEvent&) override { return true; }
    void OnClick(const PointerEvent&) override { _confirm(); }

private:
    std::function<void()> _confirm;
};

}  // namespace

// _dialogVM receives this dialog before any control exists, so it may not write to one until Build
// calls its OnOpen. The map may be null, which leaves the territories without pictures.
AttackTransferDialog::AttackTransferDialog(StackRef stack, LiveVM& vm, MapRenderRoot* mapOpt,
                                           TerritorySvgObjectVM& from, TerritorySvgObjectVM& to,
                                           AttackTransferDialogVMTeamAttack teamAttack)
    : Dialog(stack), _vm(vm), _mapOpt(mapOpt), _from(from), _to(to), _teamAttack(teamAttack), _dialogVM(vm, *this) {
    SetPosition = false;
}

// The picture and both texts start empty; OnOpen fills them once the view model has started.
Node AttackTransferDialog::TerritoryTile(ImageRef& image, LabelRef& name, LabelRef& armies) {
    // Both pictures on one line, whatever the length of the texts below them.
    return Column(Picture(image).Size(kTerritoryImageSize, kTerritoryImageSize), Paragraph(name, "").Bold().Centered(),
                  Caption(armies, "").Centered())
        .Gap(Theme::kItemGap)
        .Align(Alignment::UpperCenter)
        .PlaceVertically(Placement::Start)
        .Share();
}

// Goes from the surest case to the most general: the player's own territory can only be a
// transfer, a teammate's may be either, and the rest, neutral ones included, is an attack. Someone
// without a player in the game also reads "Attack". The target has to be in the displayed
// standing, since at() throws for a missing one.
std::string AttackTransferDialog::Title() const {
    const TerritoryStanding& to = _vm.Standing().DisplayingStanding().Territories.at(_to.TerritoryID);
    const GamePlayer* us = _vm.Links.Us();
    if (us && to.OwnerPlayerID == us->ID()) {
        return "Transfer";
    }
    // A teammate's territory is attacked only when the player says so.
    if (us && !to.IsNeutral() && _vm.Links.GameDetails().AreTeammates(us->ID(), to.OwnerPlayerID)) {
        return "Attack or transfer";
    }
    return "Attack";
}

void AttackTransferDialog::Build() {
    DialogFrame(
        Title(), CloseBtn,
        Row(TerritoryTile(FromTerritoryImage, FromTerritoryName, FromTerritoryArmies),
            Column(Glyph(Arrow, "arrow_forward", Theme::kLeadIconSize), Caption(AttackOrTransferText, "").Centered())
                .Gap(Theme::kItemGap)
                .Width(kArrowWidth),
            TerritoryTile(ToTerritoryImage, ToTerritoryName, ToTerritoryArmies)),
        Caption(InfoLine, ""),
        // The numbers under the slider's ends stand out a little beyond it.
        Row(SliderBar(Slider, 0, 1, 0).Share(), NumberField(ArmiesBox)).Padding(Theme::kItemGap, 0).As(SliderContainer),
        Row(Blank("Mark").Size(Theme::kTightGap, Theme::kSwatchSize).Background(SliderTickMarks::kHighlight),
            Caption(HighlightText, ""))
            .Gap(Theme::kItemGap)
            // Below the labels of the scale, which hang under the slider.
            .Padding({Theme::kItemGap, Theme::kItemGap, SliderTickMarks::kHeight, 0})
            .Named("HighlightLegend")
            .As(HighlightLegend)
            .Hidden(),
        Row(Notice("No-split mode: every army that is free goes, or none.", Tone::Neutral).Share(),
            IconButton(NoSplitHelpBtn, "help_outline"))
            .As(NoSplitContainer),
        Row(CheckBox(AttackByPercentage, "By percentage"), Spacer(), Caption(ArmiesKilledLabel, "")),
        Column().Gap(Theme::kItemGap).As(SpecialUnitsContainer),
        Row(SecondaryButton(AttackTransferModeBtn, "Transfer mode: Attack or Transfer").Small())
            .As(AttackTransferModeContainer),
        CheckBox(AttackTeammates, "Attack teammates"),
        Actions(SecondaryButton(AnalyzeBtn, "Analyze").WithIcon("calculate"), GhostButton(CancelBtn, "Cancel"),
                PrimaryButton(OkayBtn, "OK")))
        .Width(Theme::kDialogWidth)
        .Named("AttackTransferDialog");
    // Armies are whole, so the cast to int in the slider's handler cuts nothing off.
    Slider->SetWholeNumbers(true);
    ShowSettingsControls();
    Wire();
    _timeOpened = Now();
    // Comes after the controls, their visibility and the handlers, because the view model's
    // answers write to the controls and read what was hidden.
    _dialogVM.OnOpen(_from, _to, _teamAttack);
    // With nothing to send the box shows 0, written silently so that it does not count as typed by
    // the player.
    if (Slider->Max() <= 0) {
        Quietly([this] { ArmiesBox->SetTextSilently("0"); });
    }
    // With a keyboard at hand the number is typed at once, and Enter sends it.
    if (!Utility::IsMobile() && !_vm.Links.Settings->NoSplit) {
        ArmiesBox->Focus();
        // Selected, so that the first key replaces the number that is there instead of adding a
        // digit to it.
        ArmiesBox->SelectAll();
    }
    // Without a scene stack the location stays empty, and OnMouseUpCB then takes no release for a
    // double click.
    if (const SceneStack* stack = TryStackOf(Stack())) {
        _cursorLocationWhenOpened = stack->Controller().MousePositionInCanvas();
    }
}

// Applies what the settings fix for the whole life of the dialog. The number box sits inside
// SliderContainer, so no-split mode takes it away together with the slider.
void AttackTransferDialog::ShowSettingsControls() {
    const GameSettings& settings = *_vm.Links.Settings;
    const GamePlayer* us = _vm.Links.Us();
    AttackTeammates->Owner().SetActive(us && us->Team != NoTeam);
    // A percentage needs a number that can be chosen, so no-split mode wins where the settings
    // have both.
    AttackByPercentage->Owner().SetActive(settings.AllowPercentageAttacks && !settings.NoSplit);
    // One of the two settings is enough: with attack-or-transfer it already gives two modes to
    // step between.
    AttackTransferModeContainer->SetActive(settings.AllowAttackOnly || settings.AllowTransferOnly);
    SliderContainer->SetActive(!settings.NoSplit);
    NoSplitContainer->SetActive(settings.NoSplit);
    NoSplitHelpBtn->Owner().Add<ExternalLinkButton>().Init(ZkUtility::WikiURL("No-split mode"));
    AnalyzeBtn->Owner().SetActive(ProbabilityGraphVM::HasLuck(settings));
    // "50%" asks for half of the armies where percentages may be sent; letters are never typed.
    if (settings.AllowPercentageAttacks) {
        ArmiesBox->SetContentType(ContentType::Standard);
    }
    PmqExtenz::DisableLetters(*ArmiesBox);
}

// The handlers for the slider, the number box and the percentage box skip changes made under
// Quietly. Otherwise each value the view model writes would come back to it as input, and the
// slider and the box would keep answering each other.
void AttackTransferDialog::Wire() {
    Slider->ValueChanged.Add([this](float value) {
        if (!_updatingValues) {
            _dialogVM.SliderChanged(static_cast<int>(value));
        }
    });
    ArmiesBox->ValueChanged.Add([this](const std::string& text) {
        if (!_updatingValues) {
            // Remembered for OnMouseUpCB, where a number that was typed must not be replaced by
            // the maximum.
            _armiesBoxTypedInto = true;
            _dialogVM.ArmiesTextBoxChanged(text);
        }
    });
    AttackByPercentage->ValueChanged.Add([this](bool on) {
        if (!_updatingValues) {
            _dialogVM.ByPercentageClicked(on);
            RefreshSliderTicks();
        }
    });
    AttackTransferModeBtn->Clicked.Add([this] { TransferModeClicked(); });
    AnalyzeBtn->Clicked.Add([this] {
        const Armies& defenders = _dialogVM.ToTS().NumArmies;
        // Fogged armies have no known strength, so the analysis then starts from 10 defenders.
        Open::AttackAnalysis(Stack(), _vm, defenders.Fogged() ? 10 : defenders.DefensePower());
    });
    // The order sounds its own attack.
    OkayBtn->IsSilent = true;
    OkayBtn->Clicked.Add([this] { OkayClicked(); });
    CancelBtn->Clicked.Add([this] { CancelClicked(); });
    PmqExtenz::OnKey(
        *this, Stack(), KeyCode::C, [this] { ToggleCommanderIfPresent(); }, false);
    PmqExtenz::OnMouseUp(*this, [this] { OnMouseUpCB(); });
    // A lesson that waits on this dialog goes back a step when it closes without the attack: after one entered,
    // the lesson has already moved on.
    OnClose.Add(*this, [this] {
        // The dialog may also close because the game itself goes away, and then the view model can
        // already be disposed.
        if (!_vm.IsDisposed()) {
            _vm.Trigger(BalloonTrigger::AttackAborted);
        }
    });
}

// Opening lasts until the base dialog has finished and kOpeningSeconds have gone by since Build,
// whichever is later. CancelClicked and OnMouseUpCB rely on this to recognise the second click of
// a double click.
bool AttackTransferDialog::IsOpening() const {
    return Dialog::IsOpening() || Now() - _timeOpened < kOpeningSeconds;
}

// Puts a corner of the dialog under the pointer, so that a second click at the same place
// confirms. Needs a parent and the finished content, as the height is measured from the controls
// that are visible.
void AttackTransferDialog::PositionAtPointer() {
    const Vector2 pointer = Input().MousePosition();
    const Rect parent = Owner().Parent()->RectTransform().ScreenRect();
    // Screen pixels for each unit of layout: a parent 1920 pixels across and 960 units wide gives
    // 2. The pointer and the parent's rectangle are in pixels, so the sizes below are multiplied
    // by it. The lower bound of 1 prevents a division by zero when the parent has no width yet.
    const float scale = parent.Width / std::max(1.f, Owner().Parent()->RectTransform().Width());
    const float width = Theme::kDialogWidth * scale;
    const float height = MeasureOf(Owner(), kVertical).Preferred * scale;
    const float buffer = 25 * scale;
    // The preferred side keeps the dialog unless it would stick out there while the other side has room.
    const auto flip = [buffer](float preferred, float opposite) {
        // Both values are the pixels left on a side with the dialog there, negative where it
        // sticks out. With a buffer of 25, -10 stays, since a small shift is enough. -100 flips
        // when the other side has 50. If both stick out, the other side has to be better by more
        // than 50: against -100, -40 flips and -60 does not.
        return preferred <= -buffer && (opposite > -buffer || opposite - 2 * buffer > preferred);
    };
    // The preferred place is left of the pointer. In a parent from 0 to 1000, a pointer at 300 and
    // a width of 400 leave -100 there and 300 on the right, so it flips.
    const bool flipX = flip(pointer.x - parent.X - width, parent.XMax() - pointer.x - width);
    // The preferred place is above. Heights count upwards here, so the room above is the parent's
    // top less the pointer.
    const bool flipY = flip(parent.YMax() - pointer.y - height, pointer.y - parent.Y - height);
    const float pivotY = flipY ? 1.f : 0.f;
    // A spot from an earlier placement goes first, as the dialog may now have another corner under
    // the pointer, or the OK button.
    if (MagicSpot) {
        MagicSpot->Destroy();
    }
    // A screen too narrow to hold the dialog beside the pointer, with a margin on both sides, has it in the middle.
    if (width + 2 * Theme::kPageMargin * scale >= parent.Width) {
        // With the dialog centred the pointer is at none of its corners, so this returns before a
        // confirming spot is made.
        return PlaceAt({parent.Center().x, pointer.y}, {0.5f, pivotY});
    }
    // By default the OK button, at the bottom right, is under the pointer and the dialog is above it to the left.
    const Vector2 corner{flipX ? 0.f : 1.f, pivotY};
    // The corner serves as the dialog's pivot and later as the place of the spot: {1, 0} is the
    // bottom right, where the OK button is, and {0, 1} the top left.
    PlaceAt(pointer, corner);
    if (flipX || flipY) {
        // Over the corner, a little beyond it each way, so that it is still under the pointer where the dialog has
        // been moved a few pixels to keep in sight.
        Object& spot = Blank("MagicSpot").Size(kMagicSpotSize, kMagicSpotSize).AddTo(Owner());
        spot.Add<AttackConfirmSpot>([this] { OkayClicked(); });
        // Kept out of the layout; otherwise it would become one more row of the dialog and make it
        // taller than was measured.
        spot.GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
        spot.RectTransform().Pin(corner);
        spot.RectTransform().SetPivot({0.5f, 0.5f});
        MagicSpot = spot;
    }
}

// One gesture can arrive here twice, as the release of a double click and as a click on whatever
// lies under the pointer. _okayClicked lets only the first accepted one send an order, and a
// dialog that is already closing takes none.
void AttackTransferDialog::OkayClicked() {
    if (_okayClicked || !IsOpenOrOpening()) {
        return;
    }
    // A refused order leaves the dialog open, to be changed and confirmed again.
    if (_dialogVM.OkayClicked()) {
        _okayClicked = true;
        CloseDialog();
    }
}

void AttackTransferDialog::CancelClicked() {
    // During opening the click is read as the second half of a double click that happened to land
    // on Cancel. Automated tests are left out of this, so their Cancel cancels at any moment.
    if (IsOpening() && !ConfigurationVM::IsAutomatedTest()) {
        LoggingVM::Log("AttackTransferDialog", "CancelClicked while opening, considering it an OK click");
        return OkayClicked();
    }
    Close();
}

// Tells whether a mouse release is the end of the double click that opened the dialog. It has to
// come while the dialog is opening and near the place where the cursor was then; the rest are
// ignored.
void AttackTransferDialog::OnMouseUpCB() {
    LoggingVM::Log("AttackTransferDialog", "OnMouseUpCB");
    if (!IsOpening()) {
        // For the log only: releases in the first three seconds that came too late to count are
        // noted, later ones are not.
        if (const double openFor = Now() - _timeOpened; openFor < 3) {
            LoggingVM::Log("AttackTransferDialog", "Mouse up but not opening. openFor={}", openFor);
        }
        return;
    }
    if (!_cursorLocationWhenOpened) {
        return;
    }
    const SceneStack* stack = TryStackOf(Stack());
    if (!stack) {
        return;
    }
    // Both positions are in canvas units, so the threshold does not depend on the screen's
    // resolution.
    const Vector2 offset = stack->Controller().MousePositionInCanvas() - *_cursorLocationWhenOpened;
    // Squares are compared, which spares the root. A move of 18 across and 24 up gives 324 + 576 =
    // 900, the square of 30, and is already too far.
    const float distanceSquared = offset.x * offset.x + offset.y * offset.y;
    if (distanceSquared >= kDoubleClickDistance * kDoubleClickDistance) {
        LoggingVM::Log("AttackTransferDialog", "Mouse up and opening, but mouseDist={} threshold={}", distanceSquared,
                       kDoubleClickDistance);
        return;
    }
    LoggingVM::Log("AttackTransferDialog", "Detected early double click mouseDistSqr={}", distanceSquared);
    // An order that is being changed keeps its mode and its number. A new one goes out as attack
    // or transfer, with all armies unless a number was typed.
    if (!_dialogVM.AssumingExistingOrder()) {
        SetTransferMode(AttackTransferEnum::AttackTransfer);
        if (!_armiesBoxTypedInto) {
            // Not the silent write that SetSlider uses: the change has to reach the view model
            // through the slider's handler before OkayClicked sends the order.
            Slider->SetValue(Slider->Max());
        }
    }
    OkayClicked();
}

// Steps through the modes that the settings allow. With both settings it goes from attack or
// transfer to transfer, then to attack, and round again; with only one of them it goes back and
// forth between that mode and attack or transfer.
void AttackTransferDialog::TransferModeClicked() {
    const GameSettings& settings = *_vm.Links.Settings;
    Assert::Fatal(settings.AllowAttackOnly || settings.AllowTransferOnly,
                  "Can't transfer or attack, yet button was clicked");
    switch (_currentTransferMode) {
        case AttackTransferEnum::Transfer:
            SetTransferMode(settings.AllowAttackOnly ? AttackTransferEnum::Attack : AttackTransferEnum::AttackTransfer);
            break;
        case AttackTransferEnum::AttackTransfer:
            SetTransferMode(settings.AllowTransferOnly ? AttackTransferEnum::Transfer : AttackTransferEnum::Attack);
            break;
        case AttackTransferEnum::Attack: SetTransferMode(AttackTransferEnum::AttackTransfer); break;
        default: Assert::Fail("Assert failed");
    }
}

// Finds the commander by the end of its text, so it depends on the wording that ReadableString
// gives, and stops at the first match. The box is not set silently, so UnitsChanged runs and the
// view model learns of it.
void AttackTransferDialog::ToggleCommanderIfPresent() {
    for (UnitBox& box : _units) {
        if (box.Text.ends_with(" (commander)")) {
            box.Box->SetIsOn(!box.Box->IsOn());
            return;
        }
    }
}

// The flag is cleared even when the write throws, or the controls would ignore the player from
// then on. Calls must not be nested: the end of the inner one clears the flag while the outer is
// still writing.
void AttackTransferDialog::Quietly(const std::function<void()>& write) {
    _updatingValues = true;
    try {
        write();
    } catch (...) {
        _updatingValues = false;
        throw;
    }
    _updatingValues = false;
}

void AttackTransferDialog::OnOpen(TerritorySvgObjectVM& from, TerritorySvgObjectVM& to) {
    const PlayerNameFn names = _vm.Links.PlayerNames();
    const auto fill = [&](const TerritorySvgObjectVM& territory, const TerritoryStanding& standing, Image& image,
                          Label& name, Label& armies) {
        name.SetText(RichTextUtility::Literal(territory.Details().Name));
        armies.SetText(
            RichTextUtility::Literal(standing.NumArmies.FormatArmies(true, false, names, standing.OwnerPlayerID)));
        image.SetFit(ImageFit::Contain);
        // Without a map only the picture is left out; the name and the armies are already set.
        if (_mapOpt) {
            _mapOpt->Snapshots().GetFromTerritory(territory.TerritoryID).Apply(image);
        }
    };
    // Both territories are announced together before fill asks for the picture of each.
    if (_mapOpt) {
        const std::array both{from.TerritoryID, to.TerritoryID};
        _mapOpt->Snapshots().PreCache(both, {});
    }
    fill(from, _dialogVM.FromTS(), *FromTerritoryImage, *FromTerritoryName, *FromTerritoryArmies);
    fill(to, _dialogVM.ToTS(), *ToTerritoryImage, *ToTerritoryName, *ToTerritoryArmies);
}

// The first text is not shown, as the heading comes from Title. An empty info text hides its line
// instead of leaving a gap.
void AttackTransferDialog::SetTopAndInfoMessage(const std::string&, const std::string& info) {
    InfoLine->SetText(RichTextUtility::Literal(info));
    InfoLine->Owner().SetActive(!info.empty());
}

// Rebuilds everything that depends on what the territory can send. The slider's range, the unit
// rows and the ticks change together, so that the scale does not describe an earlier maximum.
void AttackTransferDialog::SetAvailableArmies(int maximum, const SpecialUnitList& units,
                                              const HashSet<Guid>& tickedUnits) {
    // A maximum below zero counts as zero. The write is guarded because a shorter range can move
    // the value, as from 8 when only 5 are left, and that is no choice of the player.
    Quietly([&] { Slider->SetRange(0, static_cast<float>(std::max(0, maximum))); });
    // The list is emptied along with its rows, so no entry remains for a check box that has been
    // removed.
    _units.clear();
    ReplaceChildren(*SpecialUnitsContainer, {});
    const PlayerNameFn names = _vm.Links.PlayerNames();
    for (const SpecialUnitPtr& unit : units) {
        UnitBox& box = _units.emplace_back(UnitBox{.Unit = unit, .Text = unit->ReadableString(true, names, true)});
        SpecialUnitCheckbox(_vm, *unit, box.Box).AddTo(*SpecialUnitsContainer);
        // Ticked silently and before the handler is added, so filling the list does not report a
        // change to the view model.
        box.Box->SetIsOnSilently(tickedUnits.contains(unit->ID));
        box.Box->ValueChanged.Add([this](bool) { UnitsChanged(); });
    }
    SpecialUnitsContainer->SetActive(!_units.empty());
    RefreshSliderTicks();
}

Node AttackTransferDialog::SpecialUnitCheckbox(const LiveVM& vm, const SpecialUnit& unit, ToggleRef& box) {
    ImageRef image;
    const Node row =
        Row(Picture(image),
            CheckBox(box, RichTextUtility::Literal(unit.ReadableString(true, vm.Links.PlayerNames(), true))).Share())
            .Named("SpecialUnitInATD");
    // As the map draws the unit, 28 high and as wide as that makes it.
    constexpr float kHeight = 28;
    const ArmyNumberTextureCoords& picture = ArmyNumberTextureCoords::GetForSpecialUnit(unit);
    // Where the picture's size is not known there are no proportions to work from, and the width
    // is a fixed 20.
    const float width = picture.DimensionsKnown ? picture.WidthAtHeight(kHeight) : 20;
    image->Owner().GetOrAdd<LayoutElement>().SetFixed(kHorizontal, width);
    image->Owner().GetOrAdd<LayoutElement>().SetFixed(kVertical, kHeight);
    image->SetFit(ImageFit::Contain);
    // A mod's picture comes from the pages that the map's numbers draw it from.
    ArmyNumbersExtenz::AssignToRawImage(picture, *image);
    return row;
}

// Collects the ticked units afresh and passes the whole list, so the view model does not have to
// follow single changes. The ticks are redrawn because the units can alter how many armies are
// needed.
void AttackTransferDialog::UnitsChanged() {
    if (_updatingValues) {
        return;
    }
    SpecialUnitList ticked;
    for (const UnitBox& box : _units) {
        if (box.Box->IsOn()) {
            ticked.push_back(box.Unit);
        }
    }
    _dialogVM.SpecialsChanged(std::move(ticked));
    RefreshSliderTicks();
}

// Has to run after a change of the range, the ticked units or the percentage mode, as the scale
// and the legend are derived from all three.
void AttackTransferDialog::RefreshSliderTicks() {
    // A percentage has no armies to count; otherwise the fewest that take a neutral territory are marked.
    const bool percent = _dialogVM.InPercentageMode();
    const std::optional<int> highlight = percent ? std::nullopt : _dialogVM.Highlight();
    PmqExtenz::SetSliderTicks(*Slider, !percent, 10, 16, {}, std::nullopt, highlight);
    // A count beyond the slider's end cannot be chosen: 7 needed with a maximum of 5 shows no
    // legend.
    const bool marked = highlight && *highlight <= static_cast<int>(Slider->Max());
    // The legend explains a mark on the slider, so it also goes when no-split mode has hidden the
    // slider.
    HighlightLegend->SetActive(marked && SliderContainer->IsActiveSelf());
    if (marked) {
        HighlightText->SetText(
            fmt::format("{} {} sure to take it", *highlight, *highlight == 1 ? "army is" : "armies are"));
    }
}

void AttackTransferDialog::SetSlider(int value) {
    Quietly([&] { Slider->SetValueSilently(static_cast<float>(value)); });
}

void AttackTransferDialog::SetArmiesBox(const std::string& text) {
    Quietly([&] { ArmiesBox->SetTextSilently(text); });
}

// The silent write skips the handler in Wire that would redraw the ticks, so they are redrawn
// here.
void AttackTransferDialog::SetPercentCheckbox(bool ticked) {
    Quietly([&] { AttackByPercentage->SetIsOnSilently(ticked); });
    RefreshSliderTicks();
}

// None clears the text, while a known result of zero still reads "Kills 0".
void AttackTransferDialog::SetKilled(std::optional<int> killed) {
    ArmiesKilledLabel->SetText(killed ? fmt::format("Kills {}", *killed) : std::string());
}

AttackTransferEnum AttackTransferDialog::GetTransferMode() const {
    return _currentTransferMode;
}

// Only the display and the stored mode change here; the view model reads the mode through
// GetTransferMode. The button names the mode that was chosen, while the caption at the arrow says
// what it amounts to for this target.
void AttackTransferDialog::SetTransferMode(AttackTransferEnum mode) {
    _currentTransferMode = mode;
    const std::string text = ZkUtility::ToFriendlyStringAttackTransfer(mode);
    AttackTransferModeBtn->SetText("Transfer mode: " + text);
    // Into the player's own territory there is nobody to attack: the armies move, and the arrow says so.
    const bool intoOurOwn = _vm.Links.IsUs(_dialogVM.ToTS().OwnerPlayerID);
    // Attack or transfer into the player's own territory gets the accent colour and the caption
    // "Transfer"; into another's it gets the danger colour. A pure attack keeps the danger colour
    // and its own name whoever owns the target.
    const bool moves =
        mode == AttackTransferEnum::Transfer || (intoOurOwn && mode == AttackTransferEnum::AttackTransfer);
    AttackOrTransferText->SetText(intoOurOwn && mode == AttackTransferEnum::AttackTransfer ? "Transfer" : text);
    Arrow->SetColor(moves ? Theme::kAccent : ColorOf(Tone::Danger));
}

bool AttackTransferDialog::GetAttackTeammatesBox() const {
    return AttackTeammates->IsOn();
}

// No handler in Wire listens to this box; its state is read through GetAttackTeammatesBox.
void AttackTransferDialog::SetAttackTeammatesBox(bool ticked) {
    Quietly([&] { AttackTeammates->SetIsOnSilently(ticked); });
}

}  // namespace quorvel
