/*
 * Shows one kind of card as a check box and a folding panel of numbers, and moves those numbers
 * between the boxes and the game's settings. Build lays out the rows for all kinds, hides those
 * this kind does not use, and has MakeSpecificVM wrap the boxes in getters and setters before it
 * registers callbacks with _vm. Filling sets the check box and lets _specificVM fill the boxes;
 * reading back asks _specificVM for a card, or gives null while the check box is off.
 * KeptNumberBox remembers what it was filled with, so an untouched decimal comes back unrounded.
 */
#include "client/screens/create/settings/card_settings_control.hpp"

#include <cmath>

#include "client/ui/animation/panel_animations.hpp"
#include "client/ui/animation/tween.hpp"
#include "client/ui/cards/card_render.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/input/selectable.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/viewmodels/create/settings_pages/card_kind_settings.hpp"
#include "shared/viewmodels/create/settings_pages/card_settings.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kCardImageHeight = 56;
constexpr float kChevronSeconds = 0.2f;
constexpr float kFoldedChevronDegrees = 180;

constexpr const char* kSanctionsExplanation =
    "Percentage that the income will be reduced by.  1.0 will remove all of the target player's income, 0.5 will "
    "remove half.";
constexpr const char* kBlockadeExplanation =
    "Armies will be multipled by this number. For example, 3.0 will cause the armies to triple.";

// min is both the lower end and the slider's starting value. The row does not tie the slider to
// its box: Build does that for all nine numbers once the widgets exist.
Node NumberRow(std::string name, KeptNumberBox& number, float min, float max, bool decimal) {
    const Node bar =
        decimal ? FractionSlider(number.Slider, min, max, min)
                : SliderBar(number.Slider, static_cast<int>(min), static_cast<int>(max), static_cast<int>(min));
    return FormRow(
        std::move(name),
        Row(bar.Grow(), (decimal ? DecimalField(number.Box) : NumberField(number.Box))).Gap(Theme::kItemGap));
}

bool IsIn(CardIDType id, std::initializer_list<const CardType*> types) {
    return std::ranges::any_of(types, [id](const CardType* type) { return type->CardID == id; });
}

}  // namespace

// Fills the box and records the exact value next to the text that stands for it. SetText goes
// first because its change notice is what moves the linked slider; the silent second write
// restores the text without starting that round again.
void KeptNumberBox::Set(double value, int decimals) {
    std::string text = ZkUtility::FormatFloat(value, decimals);
    Box->SetText(text);
    // The slider writes its own rounding back into the box.
    Box->SetTextSilently(text);
    Shown.emplace(value, std::move(text));
}

// An untouched box is recognised by its text alone. A weight of 0.3333 filled with one decimal is
// shown shortened, yet Read returns 0.3333 until the text differs; a player who edits the box and
// then types the same text again also gets 0.3333 back.
std::optional<double> KeptNumberBox::Read() const {
    if (Shown && Shown->second == Box->Text()) {
        return Shown->first;
    }
    const std::optional<double> typed = SharedUtility::TryParseDouble(Box->Text());
    // Text that parses to infinity or NaN counts as no number, just like text that does not parse.
    return typed && std::isfinite(*typed) ? typed : std::nullopt;
}

// Ignores Shown: whole values are filled with zero decimals, so there is no rounding to undo.
std::optional<int> KeptNumberBox::ReadWhole() const {
    return SharedUtility::TryParseInt(Box->Text());
}

CardSettings::CardSettings(StackRef stack, CardSettingsVM& vm)
    : _stack(std::move(stack)), _vm(vm), _carrotRotationTween(std::make_unique<TweenRunnerZk>()) {}

// Defined here, where GenericCardSettingsVM and TweenRunnerZk are complete types; the header only
// declares them, and the unique_ptr members cannot delete an incomplete type.
CardSettings::~CardSettings() = default;

// The order after the layout matters: sliders are linked before values arrive, so that Set can
// move them; the chevron icon is looked up before ExpandCustomize turns it; and _specificVM exists
// before InitVMI receives callbacks that use it.
void CardSettings::Build() {
    const CardType& type = *_vm.Type;
    const CardIDType id = type.CardID;
    const bool sanctions = id == CardType::Sanctions.CardID;
    Content(
        Column(
            Row(Picture(CardImage, CardRender::GetCardImage(id))
                    .Size(kCardImageHeight * CardRender::AspectRatio, kCardImageHeight)
                    .PlaceVertically(Placement::Start),
                Column(Row(CheckBox(Check, std::string(type.Name)).Grow(),
                           GhostButton(WikiBtn, "Wiki").WithIcon("menu_book").Small(),
                           GhostButton(CustomizeBtn, "Customize").WithIcon("expand_less").Small())
                           .Gap(Theme::kItemGap),
                       Caption(std::string(type.Description)))
                    .Gap(Theme::kTightGap)
                    .Grow())
                .Gap(Theme::kItemGap),
            SlidingPanel(
                CustomizeSlideAnimation,
                Column(NumberRow("Pieces in a card", NumPieces, 1, 20, false), NumberRow("Weight", Weight, 0, 10, true),
                       NumberRow("Least pieces each turn", MinPieces, 0, 10, false),
                       NumberRow("Pieces at the start", InitialPieces, 0, 20, false),
                       RadioGroup(RadioButton(ReinforcementFixedToggle, "A fixed number of armies"),
                                  NumberRow("Armies", ReinforcementFixed, 1, 100, false),
                                  RadioButton(ReinforcementProgressiveByTerritoriesToggle,
                                              "Grows with the territories you hold"),
                                  NumberRow("Armies per territory", ReinforcementByTerritories, 0, 5, true),
                                  RadioButton(ReinforcementProgressiveByTurnsToggle, "Grows with the turn number"),
                                  NumberRow("Armies per turn", ReinforcementByTurns, 0, 5, true))
                           .As(ReinforcementContainer),
                       NumberRow("Turns it lasts", Duration, 1, 10, false).As(DurationRow),
                       SwitchRow(SpyOnNeutralToggle, "May spy on neutral").As(SpyOnNeutralRow),
                       Column(Caption(sanctions ? kSanctionsExplanation : kBlockadeExplanation),
                              NumberRow(sanctions ? "Income share" : "Multiplier", Multiplier, 0, sanctions ? 1 : 10,
                                        true))
                           .As(MultiplierRow))
                    .Gap(Theme::kItemGap)
                    .Padding(Insets{.Left = Theme::kSectionGap, .Top = Theme::kItemGap})))
            .Gap(Theme::kTightGap));

    for (KeptNumberBox* number : {&NumPieces, &Weight, &MinPieces, &InitialPieces, &ReinforcementFixed,
                                  &ReinforcementByTerritories, &ReinforcementByTurns, &Duration, &Multiplier}) {
        Utility::LinkSliderAndTextBox(*number->Slider, *number->Box);
    }
    ReinforcementContainer->SetActive(id == CardType::Reinforcement.CardID);
    // Validate checks a duration or a multiplier for the same kinds as the two lists here. A kind
    // added to one of them must be added there too, or its box is shown but goes unchecked.
    DurationRow->SetActive(IsIn(id, {&CardType::Spy, &CardType::Diplomacy, &CardType::Sanctions,
                                     &CardType::Reconnaissance, &CardType::Surveillance}));
    MultiplierRow->SetActive(IsIn(id, {&CardType::Blockade, &CardType::EmergencyBlockade, &CardType::Sanctions}));
    SpyOnNeutralRow->SetActive(id == CardType::Spy.CardID);
    Utility::MakeLink(*WikiBtn, _stack, ZkUtility::WikiURL(std::string(type.Name), ""));

    // Leaves just the number of the chosen mode open to editing. It looks at all three toggles
    // each time, so the result is right whichever of them reported the change.
    const auto modeChanged = [this] {
        for (const auto& [toggle, number] : {std::pair{ReinforcementFixedToggle, &ReinforcementFixed},
                                             {ReinforcementProgressiveByTerritoriesToggle, &ReinforcementByTerritories},
                                             {ReinforcementProgressiveByTurnsToggle, &ReinforcementByTurns}}) {
            number->Slider->SetInteractable(toggle->IsOn());
            number->Box->SetInteractable(toggle->IsOn());
        }
    };
    for (const ToggleRef& toggle : {ReinforcementFixedToggle, ReinforcementProgressiveByTerritoriesToggle,
                                    ReinforcementProgressiveByTurnsToggle}) {
        toggle->ValueChanged.Add([modeChanged](bool) { modeChanged(); });
    }
    // The silent call raises no ValueChanged, so modeChanged is run by hand to lock the two
    // progressive numbers. One mode must be on from the start, because the getter for the mode
    // fails when none is.
    ReinforcementFixedToggle->SetIsOnSilently(true);
    modeChanged();

    Check->ValueChanged.Add([this](bool on) {
        CustomizeBtn->SetInteractable(on);
        // Until the first fill is over, a change of the check box comes from loading the page and
        // is not passed on as a card added or removed.
        if (_firstSetComplete) {
            _vm.CardAddedOrRemoved(!on);
        }
        if (!on) {
            // A card taken out of the game folds its numbers away, since CustomizeBtn is now
            // disabled and could not close the panel.
            ExpandCustomize(false, true);
        }
    });
    CustomizeBtnImage = *CustomizeBtn->Owner().GetInChildren<Icon>();
    CustomizeBtn->Clicked.Add([this] { ExpandCustomize(!_isExpanded, true); });
    ExpandCustomize(false, false);

    MakeSpecificVM();
    _vm.InitVMI(
        [this]() -> std::unique_ptr<CardGame> { return Check->IsOn() ? _specificVM->CreateCardGame() : nullptr; },
        [this](const CardGame* card) {
            // This can run the handler above, which is why _firstSetComplete is set only at the
            // end of the fill.
            Check->SetIsOn(card != nullptr);
            CustomizeBtn->SetInteractable(card != nullptr);
            _specificVM->SetValuesHelper(card);
            _firstSetComplete = true;
        },
        [this](StackRef stack, const GameTemplate&, bool showAlerts) { return Validate(stack, showAlerts); });
}

void CardSettings::ExpandCustomize(bool expand, bool animate) {
    _isExpanded = expand;
    CustomizeSlideAnimation->ExpandOrCollapse(expand, animate);
    // Folded away, the chevron is turned half round, to point down.
    const float target = expand ? 0.f : kFoldedChevronDegrees;
    const ObjectRef chevron = CustomizeBtnImage->Owner();
    const auto turn = [chevron](float degrees) {
        if (chevron) {
            chevron->Transform().SetLocalRotation(EulerRotation({0, 0, degrees}));
        }
    };
    if (!animate) {
        // A running tween is ended first; otherwise its next step would turn the chevron away from
        // the angle set here.
        _carrotRotationTween->Stop(true, true);
        turn(target);
        return;
    }
    _carrotRotationTween->StartTween(
        FloatTweenZk(kChevronSeconds, EaseType::EaseOutQuad, expand ? kFoldedChevronDegrees : 0.f, target, turn), this);
}

// The two progressive modes share one percentage in the view-model, and the toggles decide which
// box it means. The mode must therefore be set before the percentage is read or written; with the
// fixed mode on, the assertion fails.
KeptNumberBox& CardSettings::SelectedPercentage() {
    if (ReinforcementProgressiveByTerritoriesToggle->IsOn()) {
        return ReinforcementByTerritories;
    }
    Assert::Fatal(ReinforcementProgressiveByTurnsToggle->IsOn(), "Fixed");
    return ReinforcementByTurns;
}

// Builds the view-model for this kind from getters and setters that hold references to the boxes.
// _specificVM is declared after the boxes, so it is destroyed before them.
void CardSettings::MakeSpecificVM() {
    // Get falls back to 0 for text that is not a whole number; it is Validate that reports such
    // text to the player.
    const auto whole = [](KeptNumberBox& number) {
        return CardValue<int>{.Set = [&number](int value) { number.Set(value, 0); },
                              .Get = [&number] { return number.ReadWhole().value_or(0); }};
    };
    const auto decimal = [](KeptNumberBox& number) {
        return CardValue<double>{.Set = [&number](double value) { number.Set(value, 1); },
                                 .Get = [&number] { return number.Read().value_or(0); }};
    };
    const auto common = [=, this] {
        return GenericCardSettingsVM::Common{.NumPieces = whole(NumPieces),
                                             .Weight = decimal(Weight),
                                             .MinPieces = whole(MinPieces),
                                             .InitialPieces = whole(InitialPieces)};
    };
    const CardValue<bool> spyOnNeutral{.Set = [this](bool on) { SpyOnNeutralToggle->SetIsOn(on); },
                                       .Get = [this] { return SpyOnNeutralToggle->IsOn(); }};
    const CardValue<ReinforcementCardMode> mode{
        .Set =
            [this](ReinforcementCardMode value) {
                switch (value) {
                    case ReinforcementCardMode::Fixed: return ReinforcementFixedToggle->SetIsOn(true);
                    case ReinforcementCardMode::ProgressiveByNumberOfTerritories:
                        return ReinforcementProgressiveByTerritoriesToggle->SetIsOn(true);
                    case ReinforcementCardMode::ProgressiveByTurnNumber:
                        return ReinforcementProgressiveByTurnsToggle->SetIsOn(true);
                }
                Assert::Fail("Mode");
            },
        .Get =
            [this] {
                if (ReinforcementFixedToggle->IsOn()) {
                    return ReinforcementCardMode::Fixed;
                }
                if (ReinforcementProgressiveByTerritoriesToggle->IsOn()) {
                    return ReinforcementCardMode::ProgressiveByNumberOfTerritories;
                }
                Assert::Fatal(ReinforcementProgressiveByTurnsToggle->IsOn(), "No reinforcement mode is on");
                return ReinforcementCardMode::ProgressiveByTurnNumber;
            }};
    // Two decimals are shown here against one for the other decimal numbers. The box is looked up
    // on each call and not bound once, since the chosen mode can change.
    const CardValue<double> percentage{.Set = [this](double value) { SelectedPercentage().Set(value, 2); },
                                       .Get = [this] { return SelectedPercentage().Read().value_or(0); }};
    // The factories capture locals such as common by reference, so they must be called before this
    // method returns, not stored. A kind's view-model is handed only the numbers it uses.
    _specificVM = CreateSpecificCardSettingsVM(
        _vm.Type->CardID, [&] { return std::make_unique<GenericCardSettingsVM>(common()); },
        [&] { return std::make_unique<DurationCardSettingsVM>(common(), whole(Duration)); },
        [&] { return std::make_unique<MultiplierCardSettingsVM>(common(), decimal(Multiplier)); },
        [&] { return std::make_unique<SpyCardSettingsVM>(common(), whole(Duration), spyOnNeutral); },
        [&] { return std::make_unique<SanctionsCardSettingVM>(common(), whole(Duration), decimal(Multiplier)); },
        [&] {
            return std::make_unique<ReinforcementCardSettingsVM>(common(), mode, percentage, whole(ReinforcementFixed));
        });
}

bool CardSettings::Validate(StackRef stack, bool showAlerts) const {
    const auto refuse = [&](const char* message) {
        if (showAlerts) {
            AlertVM::DoPopup(stack, message);
        }
        return false;
    };
    if (!NumPieces.ReadWhole()) {
        return refuse("Number of pieces must be an integer");
    }
    if (!MinPieces.ReadWhole()) {
        return refuse("Minimum pieces must be an integer");
    }
    if (!InitialPieces.ReadWhole()) {
        return refuse("Initial pieces must be an integer");
    }
    const CardIDType id = _vm.Type->CardID;
    // Reinforcement is decided here in full: it is in neither list below, and only the box of the
    // chosen mode is checked, so odd text in a disabled box does not block the page.
    if (id == CardType::Reinforcement.CardID) {
        if (ReinforcementFixedToggle->IsOn()) {
            return ReinforcementFixed.ReadWhole() ? true : refuse("Reinforcement fixed size must be an integer");
        }
        const KeptNumberBox& selected =
            ReinforcementProgressiveByTerritoriesToggle->IsOn() ? ReinforcementByTerritories : ReinforcementByTurns;
        return selected.Read() ? true : refuse("Reinforcement card percent must be a number");
    }
    if (IsIn(id, {&CardType::Spy, &CardType::Diplomacy, &CardType::Reconnaissance, &CardType::Surveillance,
                  &CardType::Sanctions}) &&
        !Duration.ReadWhole()) {
        return refuse("Card duration must be an integer");
    }
    if (IsIn(id, {&CardType::Blockade, &CardType::EmergencyBlockade, &CardType::Sanctions}) && !Multiplier.Read()) {
        return refuse("Multiplier must be a number");
    }
    return true;
}

}  // namespace quorvel
