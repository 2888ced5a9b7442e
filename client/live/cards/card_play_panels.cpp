/*
 * Shows the controls for playing a card during a turn: movable panels for most cards, and a plain
 * list of players for spying and sanctions. A panel's Build creates its widgets with Frame,
 * connects them with Wire and only then sets up its picker, whose callbacks write to those
 * widgets. Choices go to the picker's Submit, and a panel closes itself when that returns true.
 * However a panel or list ends, its close callback reaches the playing state once, because it is
 * moved out before it is called.
 */
#include "client/live/cards/card_play_panels.hpp"

#include "client/live/dialogs/attack_transfer_dialog.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/view/snapshots.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "client/ui/widgets/slider_helpers.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/units/special_unit.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kPanelWidth = 360;

// The toggle is an output that refers to the radio button once the node has been added. A player
// without a colour gets the default-constructed one.
Node PlayerRadio(Out<Toggle> toggle, const GamePlayer& player) {
    Utility::ColorOrGameColor color;
    if (player.Color) {
        color = *player.Color;
    }
    return PromptFromList::CreateRadioButton(toggle, RichTextUtility::Literal(player.DisplayName()), color)
        .Named(fmt::format("PlayerRadioButton_{}", player.ID().GetValue()));
}

// Returns the first player whose toggle is on, or nothing when none is. References that are empty
// are passed over.
std::optional<PlayerIDType> Checked(const std::vector<std::pair<PlayerIDType, ToggleRef>>& buttons) {
    for (const auto& [player, toggle] : buttons) {
        if (toggle && toggle->IsOn()) {
            return player;
        }
    }
    return std::nullopt;
}

}  // namespace

// The frame.

CardPlayPanel::CardPlayPanel(StackRef stack, LiveVM& root, Action closed)
    : Dialog(stack), _root(root), _close(std::move(closed)) {
    // The map has to stay usable beneath the panel, since territories and bonuses are picked
    // there. The panel's position is left to Wire.
    IsModal = false;
    SetPosition = false;
}

// Fills CancelBtn and SubmitBtn, so it has to come before Wire, which uses both.
Node CardPlayPanel::Frame(std::string title, Node body, std::string submit) {
    return DialogWindow(
               std::move(title), body,
               Actions(GhostButton(CancelBtn, "Cancel").Cancels(), PrimaryButton(SubmitBtn, std::move(submit))))
        .Width(kPanelWidth);
}

// Connects what the panels have in common. The submit handler decides for itself whether to close
// the panel; Cancel closes it without asking.
void CardPlayPanel::Wire(std::function<void()> submit) {
    SubmitBtn->Clicked.Add(std::move(submit));
    CancelBtn->Clicked.Add([this] { ClosePanel(); });
    OnClose.Add([this] { DialogClosing(); });
    MakeDraggable();
    // Out of the way of the map: over the status panel at the foot of a phone, in the top left corner otherwise.
    const Rect screen = Owner().Parent()->RectTransform().ScreenRect();
    // Screen pixels per layout unit, so that the margins below look the same at each scale: a
    // parent 360 units wide on 1080 pixels gives 3, and a margin of 8 units becomes 24 pixels. The
    // lower bound of 1 avoids dividing by zero while the parent has no width.
    const float pixels = screen.Width / std::max(1.f, Owner().Parent()->RectTransform().Width());
    if (Utility::IsPhonePortrait()) {
        // The second argument is the point of the panel that lands on the position: the middle of
        // its lower edge here, its top left corner in the other case. Screen y grows upwards, so
        // the 72 units are taken off YMax.
        PlaceAt({screen.X + screen.Width / 2, screen.Y + 8 * pixels}, {0.5f, 0.f});
    } else {
        PlaceAt({screen.X + 16 * pixels, screen.YMax() - 72 * pixels}, {0.f, 1.f});
    }
}

void CardPlayPanel::DialogClosing() {
    // However often and however it is closed, the playing state hears of it once.
    if (const Action close = std::exchange(_close, {})) {
        close();
    }
}

void CardPlayPanel::OnDestroy() {
    // Covers a panel that is destroyed without having been closed, for example together with its
    // screen. After a normal close this does nothing.
    DialogClosing();
    Dialog::OnDestroy();
}

// The territory panels.

template <class Picker>
void TerritoryCardPanel<Picker>::Build() {
    // Shared by the four territory cards, which differ in their texts and in the Picker type. The
    // name comes from the dynamic type, so each card's window carries the name of its own class
    // and not of this template.
    Frame(_title,
          Column(Paragraph(_explanation), Line(SelectedTerritoryLabel, "").Named("SelectedTerritoryLabel"))
              .Gap(Theme::kGroupGap),
          "Play")
        .Named(ShortTypeName(typeid(*this)));
    Wire([this] {
        // When Submit returns false the panel stays open and the player can pick again.
        if (_picker->Submit()) {
            ClosePanel();
        }
    });
    // Created last because its callbacks write to SelectedTerritoryLabel, which exists only after
    // Frame.
    _picker = std::make_unique<Picker>(
        _root, _done,
        [this](const std::string& text) { SelectedTerritoryLabel->SetText(RichTextUtility::Literal(text)); }, [] {},
        [this] { ClosePanel(); });
}

// This constructor and the next three supply only the title and the explanation; the widgets and
// the handling are in TerritoryCardPanel::Build.
PlayBlockadeCard::PlayBlockadeCard(StackRef stack, LiveVM& root, std::function<void(TerritoryIDType)> done,
                                   Action closed)
    : TerritoryCardPanel(stack, root, std::move(done), std::move(closed), "Play a Blockade Card",
                         "Pick one of your territories on the map.  At the end of the turn it turns neutral, and its "
                         "armies grow.") {}

PlayEmergencyBlockadeCard::PlayEmergencyBlockadeCard(StackRef stack, LiveVM& root,
                                                     std::function<void(TerritoryIDType)> done, Action closed)
    : TerritoryCardPanel(stack, root, std::move(done), std::move(closed), "Play an Emergency Blockade Card",
                         "Pick one of your territories on the map.  Right after the deployments it turns neutral, and "
                         "its armies grow.") {}

PlayBombCard::PlayBombCard(StackRef stack, LiveVM& root, std::function<void(TerritoryIDType)> done, Action closed)
    : TerritoryCardPanel(stack, root, std::move(done), std::move(closed), "Play a Bomb Card",
                         "Pick a territory next to one of yours on the map.  Half of its armies will be lost.") {}

PlayReconCard::PlayReconCard(StackRef stack, LiveVM& root, std::function<void(TerritoryIDType)> done, Action closed)
    : TerritoryCardPanel(stack, root, std::move(done), std::move(closed), "Play a Reconnaissance Card",
                         "Pick any territory on the map.  Next turn you will see it and its neighbours.") {}

// Airlift.

PlayAirliftCard::PlayAirliftCard(StackRef stack, LiveVM& root,
                                 std::function<void(TerritoryIDType, TerritoryIDType, Armies)> done, Action closed)
    : CardPlayPanel(stack, root, std::move(closed)), _done(std::move(done)) {}

void PlayAirliftCard::Build() {
    // Builds the row for one end of the airlift and fills the references passed in, so both ends
    // look alike and differ only in the members they set.
    const auto end = [](std::string caption, ImageRef& image, LabelRef& name, LabelRef& armies, ButtonRef& select) {
        return Row(Picture(image).Size(Theme::kRowPictureSize),
                   Column(Caption(std::move(caption)), Row(Line(name, "(none)").Grow(), Caption(armies, ""))).Grow(),
                   SecondaryButton(select, "Select").Small())
            .Gap(Theme::kItemGap);
    };
    Frame("Play an Airlift Card",
          Column(Paragraph(InfoLine, std::string(Step1Text)).Named("InfoLine"),
                 end("From", FromTerritoryImage, FromTerritoryName, FromTerritoryArmies, SelectSourceBtn),
                 end("To", ToTerritoryImage, ToTerritoryName, ToTerritoryArmies, SelectDestinationBtn),
                 // Room below the slider for the numbers of its scale, whose ends stand out a little beyond it.
                 Column(Row(SliderBar(Slider, 0, 1, 0).Share(), NumberField(ArmiesBox))
                            .Padding({Theme::kItemGap, 0, 0, SliderTickMarks::kHeight}),
                        Column().Gap(Theme::kItemGap).As(SpecialUnitsContainer))
                     .Gap(Theme::kItemGap)
                     .As(SliderContainer))
              .Gap(Theme::kGroupGap),
          "Play")
        .Named("PlayAirliftCard");
    // SliderChanged casts the value to an int, which loses nothing as long as the slider moves in
    // whole steps.
    Slider->SetWholeNumbers(true);
    SelectSourceBtn->Clicked.Add([this] { SelectSourceClicked(); });
    SelectDestinationBtn->Clicked.Add([this] { SelectDestinationClicked(); });
    Slider->ValueChanged.Add([this](float value) { SliderChanged(value); });
    ArmiesBox->ValueChanged.Add([this](const std::string& text) { ArmiesBoxChanged(text); });
    // A Select button that cannot be pressed marks the end being picked; SelectionChanged reads
    // its state from that. The panel therefore starts out waiting for the source.
    SelectSourceBtn->SetInteractable(false);
    // Hidden until both ends are known, because the number of armies on offer depends on the pair.
    SliderContainer->SetActive(false);
    Wire([this] { PlayClicked(); });
    _picker = std::make_unique<PickAirliftSpotsVM>(
        _root, [this](std::optional<TerritoryIDType> territory) { SelectionChanged(territory); }, _done,
        [this] { ClosePanel(); });
}

// Makes the next territory picked on the map the new source. The present source stays until then,
// so pressing the button alone changes no choice.
void PlayAirliftCard::SelectSourceClicked() {
    SelectDestinationBtn->SetInteractable(true);
    SelectSourceBtn->SetInteractable(false);
    InfoLine->SetText(std::string(Step1Text));
}

// The mirror image of SelectSourceClicked: exactly one of the two buttons is off afterwards, and
// the next territory picked becomes the destination.
void PlayAirliftCard::SelectDestinationClicked() {
    SelectDestinationBtn->SetInteractable(false);
    SelectSourceBtn->SetInteractable(true);
    InfoLine->SetText(std::string(Step2Text));
}

void PlayAirliftCard::SelectionChanged(std::optional<TerritoryIDType> territory) {
    // A cleared selection on the map keeps the ends chosen so far.
    if (!territory) {
        return;
    }
    // With both buttons enabled neither flag is set and clicks on the map are ignored. That is the
    // state after both ends are chosen, until the player presses one of the Select buttons again.
    const bool pickingSource = !SelectSourceBtn->IsInteractable();
    const bool pickingDestination = !pickingSource && !SelectDestinationBtn->IsInteractable();
    if (pickingSource) {
        _source = territory;
        SetTerritory(FromTerritoryArmies, FromTerritoryImage, FromTerritoryName, *territory);
        SelectSourceBtn->SetInteractable(true);
        // On the first pass the panel moves on to the destination by itself. When the source is
        // changed later, the destination is kept and only the offer is worked out anew.
        if (!_destination) {
            SelectDestinationBtn->SetInteractable(false);
            InfoLine->SetText(std::string(Step2Text));
            return;
        }
        SetStep3();
    } else if (pickingDestination) {
        // The source cannot also be the destination; the click is ignored and the panel goes on
        // waiting for another territory.
        if (_source && *territory == *_source) {
            return;
        }
        _destination = territory;
        SetTerritory(ToTerritoryArmies, ToTerritoryImage, ToTerritoryName, *territory);
        SelectDestinationBtn->SetInteractable(true);
        // Reached when the player pressed Select for the destination before choosing a source, so
        // the panel turns back to the source.
        if (!_source) {
            InfoLine->SetText(std::string(Step1Text));
            SelectSourceBtn->SetInteractable(false);
            return;
        }
        SetStep3();
    }
}

// Updates the name, picture and armies of one end. The references passed in have to belong to the
// same end, and Build must have filled them.
void PlayAirliftCard::SetTerritory(const LabelRef& armies, const ImageRef& image, const LabelRef& name,
                                   TerritoryIDType territory) {
    name->SetText(RichTextUtility::Literal(_root.Links.Map->Territories.at(territory).Name));
    // The territory as the map draws it, where the map can take its picture.
    const Live* live = Owner().Parent() ? Owner().Parent()->Get<Live>() : nullptr;
    // Without a live screen or a render root the picture is left as it was, while the name and the
    // armies are still updated.
    if (MapRenderRoot* map = live ? live->Map().RenderRootOpt() : nullptr) {
        const Snapshot& snapshot = map->Snapshots().GetFromTerritory(territory);
        image->SetTexture(snapshot.Tex, snapshot.UVRect);
        image->SetColor(kWhite);
    }
    // Taken from the standing being displayed, so the number of armies matches what the player
    // sees on the map.
    const TerritoryStanding& standing = _root.Standing().DisplayingStanding().Territories.at(territory);
    armies->SetText(RichTextUtility::Literal(
        standing.NumArmies.FormatArmies(true, false, _root.Links.PlayerNames(), standing.OwnerPlayerID, false)));
}

// Sets _updating while write runs, so that the change handlers of the slider and the box ignore
// what the code writes itself. The flag is also reset when write throws; otherwise both handlers
// would stay deaf. Calls must not be nested, because the inner one would clear the flag early.
void PlayAirliftCard::Quietly(const std::function<void()>& write) {
    _updating = true;
    try {
        write();
    } catch (...) {
        _updating = false;
        throw;
    }
    _updating = false;
}

// Runs whenever the pair is complete or one of its ends changes. It starts over with the full
// offer: all armies on the slider and in the box and each special unit checked, which discards
// earlier adjustments for another pair.
void PlayAirliftCard::SetStep3() {
    Assert::Fatal(_source && _destination, "Assert failed");
    InfoLine->SetText("Select Play to finalize your selection");
    const PickAirliftSpotsVM::Offer offer = _picker->Offered(*_source, *_destination);
    const int offered = offer.Armies;
    const std::vector<SpecialUnitPtr>& units = offer.Units;
    SliderContainer->SetActive(true);
    Quietly([&] {
        // The range comes first, so that the full offer lies within it when the value is set. With
        // 12 armies on offer the slider runs from 0 to 12 and stands at 12.
        Slider->SetRange(0, static_cast<float>(offered));
        ArmiesBox->SetTextSilently(std::to_string(offered));
        Slider->SetValueSilently(static_cast<float>(offered));
    });
    PmqExtenz::SetSliderTicks(*Slider, true, 10, 16);
    // The boxes refer to the checkboxes of the previous offer, so they are dropped together with
    // the widgets that are replaced next.
    _specialUnitBoxes.clear();
    ReplaceChildren(*SpecialUnitsContainer, {});
    for (const SpecialUnitPtr& unit : units) {
        // The reference is used only within this pass, before the next emplace_back can move the
        // elements.
        UnitBox& box = _specialUnitBoxes.emplace_back(UnitBox{.Unit = unit});
        AttackTransferDialog::SpecialUnitCheckbox(_root, *unit, box.Box).AddTo(*SpecialUnitsContainer);
        // Possible only after AddTo, when the reference to the checkbox has been filled.
        box.Box->SetIsOnSilently(true);
    }
    // Hidden when no special unit is on offer, so that no empty gap remains below the slider.
    SpecialUnitsContainer->SetActive(!_specialUnitBoxes.empty());
}

// Follows typing in the box: entering 12 moves the slider to 12. The text itself is not rewritten,
// so a number that is half typed is left alone.
void PlayAirliftCard::ArmiesBoxChanged(const std::string& text) {
    if (_updating) {
        return;
    }
    const int count = SharedUtility::ParseOrZero(text);
    Quietly([&] { Slider->SetValueSilently(static_cast<float>(count)); });
}

// The reverse direction: dragging to 7 writes "7" into the box, which is where PlayClicked takes
// the count from.
void PlayAirliftCard::SliderChanged(float value) {
    if (_updating) {
        return;
    }
    Quietly([&] { ArmiesBox->SetTextSilently(std::to_string(static_cast<int>(value))); });
}

// Both ends are checked before anything is read from the slider's part of the panel, which is
// filled only once they are set.
void PlayAirliftCard::PlayClicked() {
    if (!_source) {
        AlertVM::DoPopup(Stack(), "You must set the source territory.");
        return;
    }
    if (!_destination) {
        AlertVM::DoPopup(Stack(), "You must set the destination territory.");
        return;
    }
    // Only units still checked go along; the boxes come from the latest offer, so they belong to
    // the current pair.
    std::vector<SpecialUnitPtr> units;
    for (const UnitBox& box : _specialUnitBoxes) {
        if (box.Box->IsOn()) {
            units.push_back(box.Unit);
        }
    }
    // Read from the box and not the slider, so the count is the one the player typed, even where
    // the slider shows something else.
    const int count = SharedUtility::ParseOrZero(ArmiesBox->Text());
    const Armies armies = units.empty() ? Armies(count) : Armies(count, std::move(units));
    if (_picker->Submit(*_source, *_destination, armies)) {
        ClosePanel();
    }
}

// Gift.

PlayGiftCard::PlayGiftCard(StackRef stack, LiveVM& root, std::function<void(TerritoryIDType, PlayerIDType)> done,
                           Action closed)
    : CardPlayPanel(stack, root, std::move(closed)), _done(std::move(done)) {}

// Follows the same order as the other panels. The picker is a member here and not created through
// a pointer, so Init starts it once the label and the radio group exist.
void PlayGiftCard::Build() {
    Frame("Play a Gift Card",
          Column(Paragraph("Pick one of your territories on the map, and the player who receives it."),
                 Line(SelectedTerritoryLabel, "").Named("SelectedTerritoryLabel"), Caption("Give it to"),
                 RadioGroup().As(RadioButtonContainer))
              .Gap(Theme::kGroupGap),
          "Play")
        .Named("PlayGiftCard");
    Wire([this] { SubmitClicked(); });
    _picker.Init(
        _root, _done, [this](const std::vector<const GamePlayer*>& players) { SetPlayers(players); },
        [this](const std::optional<std::string>& name) {
            SelectedTerritoryLabel->SetText(name ? "Selected: " + RichTextUtility::Literal(*name)
                                                 : "Selected: (please select a territory)");
        },
        [this] { ClosePanel(); });
}

// Each call appends to the radio group and to Receivers and removes nothing, so it is meant to run
// once per panel.
void PlayGiftCard::SetPlayers(const std::vector<const GamePlayer*>& players) {
    for (const GamePlayer* player : players) {
        ToggleRef toggle;
        PlayerRadio(toggle, *player).AddTo(*RadioButtonContainer);
        // Stored after AddTo, because the toggle reference is empty before that and Checked would
        // skip it.
        Receivers.emplace_back(player->ID(), toggle);
    }
}

// Only the receiver is checked here. The picker keeps track of the territory itself, which is why
// Submit is given the player alone.
void PlayGiftCard::SubmitClicked() {
    const std::optional<PlayerIDType> receiver = Checked(Receivers);
    if (!receiver) {
        AlertVM::DoPopup(Stack(), "Please check the player you wish to gift a territory to.");
        return;
    }
    if (_picker.Submit(*receiver)) {
        ClosePanel();
    }
}

// Diplomacy.

PlayDiplomacyCard::PlayDiplomacyCard(StackRef stack, LiveVM& root, std::function<void(PlayerIDType, PlayerIDType)> done,
                                     Action closed)
    : CardPlayPanel(stack, root, std::move(closed)), _done(std::move(done)) {}

// The two radio groups are separate containers, so that a choice on one side does not undo the
// choice on the other.
void PlayDiplomacyCard::Build() {
    Frame("Play a Diplomacy Card",
          Column(
              Paragraph("Neither of these two players will be able to attack the other."),
              Row(RadioGroup().As(RadioButtonContainerLeft).Share(), RadioGroup().As(RadioButtonContainerRight).Share())
                  .Gap(Theme::kItemGap))
              .Gap(Theme::kItemGap),
          "Play")
        .Named("PlayDiplomacyCard");
    Wire([this] { SubmitClicked(); });
    _picker = std::make_unique<DiplomacyVM>(
        _root, _done,
        [this](const std::vector<const GamePlayer*>& players, const GamePlayer* us) { InitPlayers(players, us); },
        [this] { ClosePanel(); });
}

// Both sides list the same players. The player's own entry is checked in advance on the left, as
// the usual first party; us may be null, and then the left starts empty like the right.
void PlayDiplomacyCard::InitPlayers(const std::vector<const GamePlayer*>& players, const GamePlayer* us) {
    for (const GamePlayer* player : players) {
        ToggleRef left;
        ToggleRef right;
        PlayerRadio(left, *player).AddTo(*RadioButtonContainerLeft);
        PlayerRadio(right, *player).AddTo(*RadioButtonContainerRight);
        if (us && player->ID() == us->ID()) {
            left->SetIsOnSilently(true);
        }
        Left.emplace_back(player->ID(), left);
        Right.emplace_back(player->ID(), right);
    }
}

// Makes sure that each side has a player and reports the left side first. Whether the two may be
// paired is left to the picker, and the panel stays open when it returns false.
void PlayDiplomacyCard::SubmitClicked() {
    const std::optional<PlayerIDType> left = Checked(Left);
    if (!left) {
        AlertVM::DoPopup(Stack(), "Please check a player on the left.");
        return;
    }
    const std::optional<PlayerIDType> right = Checked(Right);
    if (!right) {
        AlertVM::DoPopup(Stack(), "Please check a player on the right.");
        return;
    }
    if (_picker->Submit(*left, *right)) {
        ClosePanel();
    }
}

// Surveillance.

PlaySurvCard::PlaySurvCard(StackRef stack, LiveVM& root, std::function<void(BonusIDType)> done, Action closed)
    : CardPlayPanel(stack, root, std::move(closed)), _done(std::move(done)) {}

// The picker reports the bonuses on offer through one callback and the current selection through
// another. The list is kept in _bonuses for PickFromListClicked.
void PlaySurvCard::Build() {
    Frame("Play a Surveillance Card",
          Column(
              Paragraph("Pick a bonus by its link on the map, or from the list.  Next turn you will see all of it."),
              Row(Paragraph(SelectedBonusLabel, "Selected: (please choose a bonus)").Named("SelectedBonusLabel").Grow(),
                  SecondaryButton(PickFromListBtn, "Pick from list").Small()))
              .Gap(Theme::kGroupGap),
          "Play")
        .Named("PlaySurvCard");
    PickFromListBtn->Clicked.Add([this] { PickFromListClicked(); });
    Wire([this] { SubmitClicked(); });
    _picker = std::make_unique<PickSurveillanceVM>(
        _root, _done, [this](const std::vector<const BonusDetails*>& bonuses) { _bonuses = bonuses; },
        [this](const BonusDetails* bonus) { SelectionChanged(bonus); }, [this] { ClosePanel(); });
}

// Called with null when nothing is selected, which puts the request to choose back into the label.
void PlaySurvCard::SelectionChanged(const BonusDetails* bonus) {
    _selectedBonusOpt = bonus;
    SelectedBonusLabel->SetText(
        "Selected: " + (bonus ? RichTextUtility::Literal(bonus->Name) : std::string("(please choose a bonus)")));
}

void PlaySurvCard::PickFromListClicked() {
    std::vector<Node> buttons;
    for (const BonusDetails* bonus : _bonuses) {
        // Choosing an entry submits at once, without a press on Play. The callback is bound to the
        // owner's token because the list hangs under the panel's parent and can outlast the panel.
        buttons.push_back(PromptFromList::CreateButton(RichTextUtility::Literal(bonus->Name), std::nullopt,
                                                       Owner().Token().Bind([this, bonus] {
                                                           _selectedBonusOpt = bonus;
                                                           SubmitClicked();
                                                       })));
    }
    // An earlier list is closed first, so that repeated presses do not stack several lists.
    if (_dlg) {
        _dlg->CloseDialog();
    }
    PromptFromList& list = PromptFromList::Create(*Owner().Parent(), Stack());
    _dlg = list;
    list.Init("Please select the bonus you wish to play the surveillance card on:", std::move(buttons));
}

// Hands over the selection even when it is null and leaves the verdict to the picker; the panel
// closes only when Submit returns true.
void PlaySurvCard::SubmitClicked() {
    if (_picker->Submit(_selectedBonusOpt)) {
        ClosePanel();
    }
}

// Spy and sanctions: a list, over the screen of the game.

PlaySpyCard::PlaySpyCard(LiveVM& root, std::function<void(PlayerIDType)> done, Action onClose)
    : _root(root), _onClose(std::move(onClose)) {
    _picker = std::make_unique<PickSpyOnVM>(
        root, std::move(done),
        [this](const std::vector<const GamePlayer*>& players, bool canSpyOnNeutral) {
            SetPlayers(players, canSpyOnNeutral);
        },
        [this] { Close(); });
}

PlaySpyCard::~PlaySpyCard() {
    // Gone with the screen, it still tells the playing state, so that no picker is left behind.
    Close();
}

// The neutral entry, when allowed, comes before the players. The callbacks are bound through
// _lifetime because the list belongs to the screen's container and can outlast this object.
void PlaySpyCard::SetPlayers(const std::vector<const GamePlayer*>& players, bool canSpyOnNeutral) {
    std::vector<Node> buttons;
    if (canSpyOnNeutral) {
        buttons.push_back(PromptFromList::CreateButton(
            "Neutral", Utility::ColorOrGameColor(Color::FromRgb(StandingManager::NeutralColor)),
            _lifetime.Bind([this] { _picker->Submit(TerritoryStanding::NeutralPlayerID); })));
    }
    for (const GamePlayer* player : players) {
        buttons.push_back(PromptFromList::CreatePlayerButton(
            *player, _lifetime.Bind([this, id = player->ID()] { _picker->Submit(id); })));
    }
    // Without entries only the message is shown, and _list stays empty, so a later Close has no
    // list to close.
    if (buttons.empty()) {
        AlertVM::DoPopup(_root.Stack, "There are no players that you can spy on right now.");
        return;
    }
    PromptFromList& list = PromptFromList::Create(GenericContainerOf(_root.Stack), _root.Stack);
    _list = list;
    list.Init("Please choose the player you wish to spy on.  Next turn, you will be able to see their entire empire.",
              std::move(buttons), _lifetime.Bind([this] { Close(); }));
}

void PlaySpyCard::Close() {
    // _list is emptied before CloseDialog because the list's own close callback calls Close again.
    // That inner call then skips the list and runs _onClose, and the outer call finds _onClose
    // already empty.
    if (const Handle<PromptFromList> list = std::exchange(_list, {})) {
        list->CloseDialog();
    }
    // The list tells of its close as often as it is closed; the playing state hears of it once.
    if (const Action close = std::exchange(_onClose, {})) {
        // Called through the local copy and as the last step, so no member is touched after it,
        // even if the callback releases this object.
        close();
    }
}

// Works like PlaySpyCard: the picker supplies the players, a click submits one of them, and the
// picker's last callback closes the list.
PlaySanctionsCard::PlaySanctionsCard(LiveVM& root, std::function<void(PlayerIDType)> done, Action onClose)
    : _root(root), _onClose(std::move(onClose)) {
    _picker = std::make_unique<PickSanctionsVM>(
        root, std::move(done), [this](const std::vector<const GamePlayer*>& players) { SetPlayers(players); },
        [this] { Close(); });
}

PlaySanctionsCard::~PlaySanctionsCard() {
    // Gone with the screen, it still tells the playing state, so that no picker is left behind.
    Close();
}

// Differs from the spy list in having no neutral entry. Each button captures the player's ID and
// not the pointer, which need not stay valid until the click.
void PlaySanctionsCard::SetPlayers(const std::vector<const GamePlayer*>& players) {
    std::vector<Node> buttons;
    for (const GamePlayer* player : players) {
        buttons.push_back(PromptFromList::CreatePlayerButton(
            *player, _lifetime.Bind([this, id = player->ID()] { _picker->Submit(id); })));
    }
    if (buttons.empty()) {
        AlertVM::DoPopup(_root.Stack, "There are no players you can sanction right now.");
        return;
    }
    PromptFromList& list = PromptFromList::Create(GenericContainerOf(_root.Stack), _root.Stack);
    _list = list;
    list.Init("Please choose the player you wish to invoke sanctions on.", std::move(buttons),
              _lifetime.Bind([this] { Close(); }));
}

// Has the same order as PlaySpyCard::Close, and needs it for the same reason: the list reports its
// closing back to this method.
void PlaySanctionsCard::Close() {
    if (const Handle<PromptFromList> list = std::exchange(_list, {})) {
        list->CloseDialog();
    }
    if (const Action close = std::exchange(_onClose, {})) {
        close();
    }
}

// TerritoryCardPanel::Build is defined in this source file, so other translation units cannot
// instantiate it. A card with a new picker type needs its own line here, or the link fails.
template class TerritoryCardPanel<PickBlockadeSpotVM>;
template class TerritoryCardPanel<PickAbandonSpotVM>;
template class TerritoryCardPanel<PickBombSpotVM>;
template class TerritoryCardPanel<PickReconSpotVM>;

}  // namespace quorvel
