/*
 * Turns taps on a map into a selection, and writes slot, armies and special units for that
 * selection into the editor's own copy of a scenario. Init makes the screen and starts the map
 * load; once the map is ready, MapLoaded paints it and hooks up the taps, and then the screen is
 * pushed. Taps change _selection and refresh the panel, while the panel's handlers write to
 * Scenario for the selected territories and repaint them. Because the same controls both show and
 * edit values, _updatingControls marks writes that come from the code. The copy reaches the caller
 * through the save callback only after validation.
 */
#include "client/screens/scenarios/custom_scenario_editor.hpp"

#include <algorithm>

#include "client/map/view/map_render_root.hpp"
#include "client/screens/scenarios/add_special_unit_dialog.hpp"
#include "client/screens/scenarios/scenario_map.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/keyboard.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/dropdown.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/units/special_unit.hpp"
#include "shared/viewmodels/create/settings_pages/distribution_settings.hpp"

namespace quorvel {

using namespace engine;

namespace {

// The dropdown offers slots 0 to 49. The letter keys reach only the first 26 of them, so later
// slots have to be picked from the list.
constexpr int kSlotOptions = 50;
constexpr int kMaxArmies = 100'000;
constexpr float kHighlightSeconds = 0.2f;
constexpr float kPanelWidth = 320;
/// On a phone the panel stands below the map and leaves its upper half in view.
constexpr float kPhonePanelHeight = 340;
constexpr int kNeutralOption = 0;
/// The key N stands for slot N as well as for neutral.
constexpr int kSlotNOption = 14;

// The position in this list is the value the dropdown works with: neutral at 0, then slot n at n +
// 1, so 50 slots give 51 entries. ShowSlot, SlotChanged and AddHotkeys all count on this order, so
// a new entry may not go in front or in between without changing them.
std::vector<std::string> SlotOptions() {
    std::vector<std::string> options{"Neutral"};
    for (int slot = 0; slot < kSlotOptions; ++slot) {
        options.push_back(ScenarioMap::SlotLetters(SlotType(slot)));
    }
    return options;
}

// Raises a first letter from a to z only, so "dragon" becomes "Dragon". Empty text, a digit, a
// capital or the first byte of an accented letter comes back unchanged.
std::string Capitalized(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

}  // namespace

// The scenario behind startWith is copied during construction, so the caller need not keep it once
// this returns. StartLoading uses _map, which Build creates, so Build has to have run before that
// call.
CustomScenarioEditor& CustomScenarioEditor::Init(std::shared_ptr<const MapDetails> map, const CustomScenario* startWith,
                                                 SaveFn save, ResolveBonusFn resolveBonus, bool isAutomaticDistribution,
                                                 bool isLevel, StackRef stack) {
    auto& editor = MakeScreen<CustomScenarioEditor>(stack, std::move(map), startWith, std::move(save),
                                                    std::move(resolveBonus), isAutomaticDistribution, isLevel);
    editor.StartLoading();
    return editor;
}

// Scenario reads *map while _mapDetails moves the pointer away. Members are initialized in the
// order the class declares them, whatever the order here, so Scenario must stay declared above
// _mapDetails. A null startWith, or one made for another map, gives a fresh scenario built from
// the map.
CustomScenarioEditor::CustomScenarioEditor(StackRef stack, std::shared_ptr<const MapDetails> map,
                                           const CustomScenario* startWith, SaveFn save, ResolveBonusFn resolveBonus,
                                           bool isAutomaticDistribution, bool isLevel)
    : Screen(std::move(stack), "Custom Scenario Editor"),
      Scenario(startWith && startWith->IsForMap(*map) ? *startWith : CustomScenario(*map)),
      _mapDetails(std::move(map)),
      _save(std::move(save)),
      _resolveBonus(std::move(resolveBonus)),
      _isAutomaticDistribution(isAutomaticDistribution),
      _isLevel(isLevel) {}

// Defined here because the header only forward-declares ScenarioMap, and the unique_ptr that owns
// it needs the complete type to delete it.
CustomScenarioEditor::~CustomScenarioEditor() = default;

// False as long as the toggle has not been built. Holding Shift counts too, since AddHotkeys makes
// that key drive the same toggle.
bool CustomScenarioEditor::MultiSelectMode() const {
    return MultiSelectToggle && MultiSelectToggle->IsOn();
}

// Besides laying out the panel, this ties the member refs such as ArmiesBox, SlotDropdown and
// SaveBtn to their controls. Build dereferences them right afterwards, so a control dropped from
// here must also lose its handler there.
Node CustomScenarioEditor::PanelNode() {
    return FloatingPanel(
               Row(IconButton(CloseBtn, "arrow_back"), Subheading("Custom Scenario").Grow()).Gap(Theme::kItemGap),
               Scroll(Column(Paragraph(SelectedObjectLabel, ""),
                             Row(Column(Caption("Slot"), DropdownBox(SlotDropdown, SlotOptions()))
                                     .Gap(Theme::kTightGap)
                                     .Share(),
                                 Column(Caption("Armies"), NumberField(ArmiesBox)).Gap(Theme::kTightGap).Share())
                                 .Gap(Theme::kGroupGap),
                             Subheading("Special units"), Column().Gap(Theme::kTightGap).As(SpecialUnitsContainer),
                             Row(SecondaryButton(AddSpecialUnitBtn, "Add Special Unit").WithIcon("add").Small(),
                                 SecondaryButton(CopyToAllBtn, "Copy to All").WithIcon("select_all").Small())
                                 .Gap(Theme::kItemGap),
                             Divider(), SwitchRow(MultiSelectToggle, "Select many", "Or hold Shift while you tap"),
                             Caption("Tap a territory to select it, or a bonus to select all of its territories. "
                                     "Keys A to Z set the slot; N makes it neutral."))
                          .Gap(Theme::kItemGap))
                   .GrowHeight(),
               Row(Spacer(), GhostButton(CancelBtn, "Cancel").Cancels(), PrimaryButton(SaveBtn, "Save").Default())
                   .Gap(Theme::kItemGap))
        .Gap(Theme::kItemGap)
        .Named("Panel")
        .As(Panel);
}

void CustomScenarioEditor::Build() {
    // Has to come first: it fills MapArea and the panel's refs, which the lines below dereference.
    Content(ScenarioMap::MapWithPanel(MapArea, PanelNode(), kPanelWidth, kPhonePanelHeight));
    _map = std::make_unique<ScenarioMap>(*MapArea, *GetScene(), Stack(), "CustomScenarioEditorWorldRoot");
    PmqExtenz::DisableLetters(*ArmiesBox);
    AddHotkeys();
    AddSpecialUnitBtn->Owner().SetActive(true);
    AddSpecialUnitBtn->Clicked.Add([this] { AddSpecialUnitClicked(); });
    CopyToAllBtn->Clicked.Add([this] { CopyToAllClicked(); });
    SaveBtn->Clicked.Add([this] { SaveClicked(); });
    CancelBtn->Clicked.Add([this] { Close(); });
    SlotDropdown->ValueChanged.Add([this](int option) { SlotChanged(option); });
    ArmiesBox->ValueChanged.Add([this](const std::string& text) { ArmiesBoxChanged(text); });
    // Nothing has been picked by the player yet, so false keeps this from highlighting territories
    // or moving the focus.
    RefreshSelection(false);
}

void CustomScenarioEditor::StartLoading() {
    _map->Load(
        _mapDetails,
        [this](const BonusDetails& bonus) {
            // Without a resolver the label falls back to the bonus's plain amount from the map.
            return BonusLinkLabel{.Label = _resolveBonus ? _resolveBonus(bonus) : std::to_string(bonus.Amount)};
        },
        Bind([this](ModifierKeys keys) { UnhandledClick(keys); }), Bind([this] {
            // Painting and hooking up the taps come before Push, so the screen is shown with a map
            // that already reflects the scenario and responds.
            MapLoaded();
            Push();
        }));
}

void CustomScenarioEditor::MapLoaded() {
    MapRenderVM& vm = _map->VM();
    for (TerritorySvgObjectVM* territory : Values(vm.Territories())) {
        // The listener keeps the territory's ID rather than the view object, and looks up the rest
        // when the tap comes.
        territory->RegisterMouseClickListener([this, id = territory->TerritoryID](VMEventArgs& args) {
            // Stops the tap here, so that it does not go on to UnhandledClick, which would clear
            // the selection just made.
            args.StopPropagation = true;
            SelectTerritory(id);
        });
        UpdateTerritory(territory->TerritoryID);
    }
    for (const auto& link : vm.BonusLinks()) {
        link->RegisterMouseClickListener([this, id = link->BonusID](VMEventArgs& args) {
            args.StopPropagation = true;
            SelectBonus(_mapDetails->Bonuses.at(id));
        });
    }
    // Comes last, when each territory has its paint and its listener.
    vm.RevealMap();
}

void CustomScenarioEditor::LateUpdate() {
    // Build fills all three, so this does nothing until then.
    if (_map && Panel && MapArea) {
        _map->KeepBeside(*MapArea, *Panel);
    }
}

void CustomScenarioEditor::OnDestroy() {
    // The map is taken down while the screen still exists, before the base class does its own
    // cleanup.
    _map->Dispose();
    Screen::OnDestroy();
}

// Brings the map in line with one territory of Scenario. Changing the scenario does not repaint by
// itself, so each edit in this class calls this for the territories it touched. An ID the scenario
// does not hold makes at() throw.
void CustomScenarioEditor::UpdateTerritory(TerritoryIDType territoryID) {
    _map->Paint(Scenario.Territories.at(territoryID));
}

// SlotChanged and ArmiesBoxChanged return at once while the flag is up. Without it, showing a
// mixed selection would feed the displayed values back into the territories. The flag is lowered
// on an exception too, or the controls would ignore the player from then on. Calls must not be
// nested: the inner one would lower the flag while the outer one is still writing.
void CustomScenarioEditor::WhileUpdatingControls(const std::function<void()>& write) {
    _updatingControls = true;
    try {
        write();
    } catch (...) {
        _updatingControls = false;
        throw;
    }
    _updatingControls = false;
}

// Slot 0 shows as option 1, and no slot as option 0. Both callers wrap this in
// WhileUpdatingControls, since SetValue alone would count as a choice by the player.
void CustomScenarioEditor::ShowSlot(std::optional<SlotType> slot) {
    SlotDropdown->SetValue(slot ? slot->GetValue() + 1 : kNeutralOption);
}

// In single mode a tap replaces the selection, and tapping the same territory again keeps it. In
// multi-select mode a tap toggles: with 4 and 7 selected, tapping 7 leaves 4 and shows its name,
// and tapping 4 then leaves nothing and an empty label.
void CustomScenarioEditor::SelectTerritory(TerritoryIDType territoryID) {
    if (!_map->RootOpt()) {
        return;
    }
    if (!MultiSelectMode()) {
        _selection.clear();
        _selection.insert(territoryID);
    } else if (_selection.contains(territoryID)) {
        _selection.erase(territoryID);
    } else {
        _selection.insert(territoryID);
    }
    if (_selection.size() > 1) {
        SelectedObjectLabel->SetText(std::to_string(_selection.size()) + " territories");
        UpdateControlsForMultiSelection();
    } else if (_selection.size() == 1) {
        const CustomScenarioTerritory& only = Scenario.Territories.at(*_selection.begin());
        WhileUpdatingControls([&] {
            ArmiesBox->SetText(std::to_string(only.InitialArmies));
            ShowSlot(only.Slot);
        });
        // Literal has the name shown as it is written, so characters in a map's names are not
        // taken for text markup.
        SelectedObjectLabel->SetText("Selected: " +
                                     RichTextUtility::Literal(_mapDetails->Territories.at(only.TerritoryID).Name));
    } else {
        SelectedObjectLabel->SetText("");
    }
    RefreshSelection(true);
}

// In multi-select mode the bonus toggles as a whole. With territories 3, 5 and 8 in the bonus and
// only 3 and 5 selected, the first tap adds 8; a second tap finds all three selected and removes
// them. Other selected territories stay. In single mode the bonus replaces the selection.
void CustomScenarioEditor::SelectBonus(const BonusDetails& bonus) {
    if (MultiSelectMode()) {
        // Worked out before the loop, because the loop changes the selection it is based on.
        const bool allSelected =
            std::ranges::all_of(bonus.Territories, [this](TerritoryIDType id) { return _selection.contains(id); });
        for (TerritoryIDType id : bonus.Territories) {
            if (allSelected) {
                _selection.erase(id);
            } else {
                _selection.insert(id);
            }
        }
        SelectedObjectLabel->SetText(std::to_string(_selection.size()) + " territories");
    } else {
        _selection.clear();
        _selection.insert(bonus.Territories.begin(), bonus.Territories.end());
        SelectedObjectLabel->SetText("Bonus: " + RichTextUtility::Literal(bonus.Name));
    }
    UpdateControlsForMultiSelection();
    RefreshSelection(true);
}

// Shows a value only where the whole selection agrees: armies 5 and 5 show "5", while 5 and 3
// leave the box empty. The sets drop duplicates, so a size of one means agreement; an empty
// selection gives size zero and an empty box.
void CustomScenarioEditor::UpdateControlsForMultiSelection() {
    HashSet<int> armies;
    HashSet<int> slots;
    for (TerritoryIDType id : _selection) {
        const CustomScenarioTerritory& territory = Scenario.Territories.at(id);
        armies.insert(territory.InitialArmies);
        // Neutral is counted as -1, which no real slot uses, so a mix of neutral and slot 0 is
        // seen as two different values.
        slots.insert(territory.Slot ? territory.Slot->GetValue() : -1);
    }
    WhileUpdatingControls([&] {
        ArmiesBox->SetText(armies.size() == 1 ? std::to_string(*armies.begin()) : "");
        if (slots.size() == 1) {
            const int slot = *slots.begin();
            ShowSlot(slot < 0 ? std::nullopt : std::optional(SlotType(slot)));
        }
    });
}

// Brings the panel in line with _selection. Pass true when the selection itself has changed, which
// also highlights it and moves the focus; pass false when only the units of the selected territory
// differ.
void CustomScenarioEditor::RefreshSelection(bool justChanged) {
    if (!_map->RootOpt()) {
        return;
    }
    if (justChanged && _map->VM().IsLoaded()) {
        _map->VM().HighlightTerritories(std::vector<TerritoryIDType>(_selection.begin(), _selection.end()),
                                        kHighlightSeconds);
    }
    const bool one = _selection.size() == 1;
    // Both actions work on exactly one territory, while slot and armies can be set for many at
    // once.
    AddSpecialUnitBtn->SetInteractable(one);
    CopyToAllBtn->SetInteractable(one);
    ArmiesBox->SetInteractable(!_selection.empty());
    SlotDropdown->SetInteractable(!_selection.empty());

    // The rows are rebuilt from nothing each time, so they cannot drift from the territory's list
    // of units.
    SpecialUnitsContainer->DestroyChildren();
    if (one) {
        CustomScenarioTerritory& territory = Scenario.Territories.at(*_selection.begin());
        for (const auto& unit : territory.Units()) {
            ImageRef picture;
            Append(Node(*SpecialUnitsContainer),
                   {Row(Picture(picture, ScenarioMap::UnitPicture(*unit)).Size(Theme::kRowPictureSize),
                        Line(Capitalized(unit->ReadableString(true, {}, false))).Grow(),
                        IconButton("close", [this, id = territory.TerritoryID,
                                             raw = unit.get()] { RemoveSpecialUnit(id, raw); }))
                        .Gap(Theme::kItemGap)
                        .Named("CustomScenarioEditorSpecialUnit")});
        }
        if (territory.Units().empty()) {
            Append(Node(*SpecialUnitsContainer), {Caption("None")});
        }
    } else {
        Append(Node(*SpecialUnitsContainer), {Caption("Select one territory to place special units.")});
    }
    // Away from mobile, a number can be typed right after the tap that selects.
    if (justChanged && !App().Profile.IsMobile() && !_selection.empty()) {
        ArmiesBox->Focus();
    }
}

// Finds the unit by its address, not by its contents, so of two units that look alike the one
// whose row was pressed goes. A unit no longer in the list is logged and nothing changes.
void CustomScenarioEditor::RemoveSpecialUnit(TerritoryIDType territoryID, const SpecialUnit* unit) {
    auto& units = Scenario.Territories.at(territoryID).EditUnits();
    const auto found = std::ranges::find(units, unit, &std::shared_ptr<const SpecialUnit>::get);
    if (found == units.end()) {
        LoggingVM::Log("CustomScenarioEditor", "No special unit was found in the list");
        return;
    }
    units.erase(found);
    UpdateTerritory(territoryID);
    RefreshSelection(false);
}

void CustomScenarioEditor::UnhandledClick(ModifierKeys keys) {
    // A tap that misses while several territories are being gathered must not throw the selection
    // away.
    if (MultiSelectMode() || keys.Shift || keys.Ctrl) {
        return;
    }
    _selection.clear();
    SelectedObjectLabel->SetText("");
    RefreshSelection(true);
}

void CustomScenarioEditor::SlotChanged(int option) {
    if (_updatingControls) {
        return;
    }
    // Undoes the shift made by ShowSlot: option 3 is slot 2, and option 0 clears the slot.
    const std::optional<SlotType> slot = option == kNeutralOption ? std::nullopt : std::optional(SlotType(option - 1));
    for (TerritoryIDType id : _selection) {
        Scenario.Territories.at(id).Slot = slot;
        UpdateTerritory(id);
    }
}

void CustomScenarioEditor::ArmiesBoxChanged(const std::string& text) {
    if (_updatingControls) {
        return;
    }
    // Text that does not parse leaves the armies as they were.
    const std::optional<std::int64_t> typed = SharedUtility::TryParseLong(text);
    if (!typed) {
        return;
    }
    // Clamped while still 64 bits wide, so the cast cannot overflow: 3000000000 becomes 100000,
    // and -5 becomes 0.
    const int armies = static_cast<int>(std::clamp<std::int64_t>(*typed, 0, kMaxArmies));
    for (TerritoryIDType id : _selection) {
        Scenario.Territories.at(id).InitialArmies = armies;
        UpdateTerritory(id);
    }
}

void CustomScenarioEditor::CopyToAllClicked() {
    if (_selection.size() != 1) {
        return;
    }
    const CustomScenarioTerritory& source = Scenario.Territories.at(*_selection.begin());
    // Slot and armies are copied out, so the answer applies the values named in the prompt even if
    // the selection or the territory changes while it is open.
    const std::optional<SlotType> slot = source.Slot;
    const int armies = source.InitialArmies;
    AlertVM::DoPrompt(Stack(), {.Message = CustomScenarioSettingVM::CopyToAllPromptText(slot, armies),
                                .Buttons = {"Yes, set the entire map", "Cancel"},
                                .Destructive = 0,
                                .Chosen = Bind([this, slot, armies](int button) {
                                    // Button 0 is the confirming one, by its place in Buttons;
                                    // reordering them means changing this and Destructive as well.
                                    if (button != 0) {
                                        return;
                                    }
                                    // Only the slot and the armies are passed on; the source's
                                    // special units are not.
                                    Scenario.SetAll(slot, armies);
                                    for (TerritoryIDType id : Keys(Scenario.Territories)) {
                                        UpdateTerritory(id);
                                    }
                                })});
}

void CustomScenarioEditor::AddSpecialUnitClicked() {
    // A dialog that is still open is closed first, so that two do not stand side by side.
    if (AddSpecialUnitDialog* open = _addDialog.Get()) {
        open->Close();
    }
    _addDialog = AddSpecialUnitDialog::Init(
        GenericContainer(), Stack(), _isLevel,
        [this](const std::shared_ptr<const SpecialUnit>& unit) { return AddSpecialUnit(unit); });
}

// The territory is looked up when the unit is chosen, not when the dialog opens, so the unit goes
// to whichever one is selected by then. The result tells the dialog whether the unit was placed.
bool CustomScenarioEditor::AddSpecialUnit(const std::shared_ptr<const SpecialUnit>& unit) {
    if (_selection.size() != 1) {
        return false;
    }
    CustomScenarioTerritory& territory = Scenario.Territories.at(*_selection.begin());
    // A filled result is the reason for refusing, which is shown to the player; the list is left
    // untouched.
    if (const auto refusal = CustomScenarioSettingVM::CanAddSpecialUnit(&territory.EditUnits(), unit.get())) {
        AlertVM::DoPopup(Stack(), *refusal, 20);
        return false;
    }
    territory.EditUnits().push_back(unit);
    UpdateTerritory(territory.TerritoryID);
    RefreshSelection(false);
    return true;
}

void CustomScenarioEditor::SaveClicked() {
    // On failure the editor stays open with all edits in place.
    if (!CustomScenarioSettingVM::ValidateScenario(Stack(), true, Scenario, _isAutomaticDistribution, _isLevel)) {
        return;
    }
    if (_save) {
        _save(Scenario);
    }
    Close();
}

void CustomScenarioEditor::AddHotkeys() {
    // Relies on the key codes for A to Z being consecutive. A is letter 0 and gives option 1,
    // which is slot 0; Z gives option 26, slot 25.
    for (int letter = 0; letter < 26; ++letter) {
        const auto key = static_cast<KeyCode>(static_cast<int>(KeyCode::A) + letter);
        // The armies box keeps the focus while slots are given, and takes no letters.
        AddHotkey(Hotkey{.Key = key,
                         .Callback =
                             [this, letter, key] {
                                 // Ctrl+A and the like belong to the text box.
                                 if (_selection.empty() || Utility::CtrlDown() || Utility::AltDown()) {
                                     return;
                                 }
                                 int option = letter + 1;
                                 // N alternates: from option 3 it goes to neutral, pressed again
                                 // it gives option 14, and once more it returns to neutral.
                                 if (key == KeyCode::N && SlotDropdown->Value() != kNeutralOption) {
                                     option = kNeutralOption;
                                 } else if (key == KeyCode::N) {
                                     option = kSlotNOption;
                                 }
                                 // Left outside WhileUpdatingControls, so that SlotChanged treats
                                 // it as the player's choice and writes it to the selection.
                                 SlotDropdown->SetValue(option);
                             },
                         .InNumberBoxes = true});
    }
    PmqExtenz::ShiftKeyUpOrDown(*this, [this](bool down) {
        if (MultiSelectToggle) {
            MultiSelectToggle->SetIsOn(down);
        }
    });
}

}  // namespace quorvel
