/*
 * Keeps the gold figure in step with the orders and switches the status panel between its usual
 * rows and the bar for placing cities. RefreshGoldLabel recomputes the figure and writes it to
 * both labels; ShowCityBar flips the mode, tells the owner of the other rows and ends with a
 * refresh. Clicks on the map come in through BuildingCityClick, whose result says whether the
 * click was used. Init has to follow Build, because it hooks up buttons that Build makes, and
 * until it has run RefreshGoldLabel does nothing.
 */
#include "client/live/commerce/commerce_bar.hpp"

#include "client/live/commerce/commerce_purchase_dialog.hpp"
#include "client/live/live_screen.hpp"
#include "client/ui/animation/text_animator.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/phases/commerce.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/map/map_objects.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The flash of the gold while cities are placed, in the colour of coins and prizes.
constexpr Color kGoldFlash = Theme::kPrize;
// Shared by the button's bounce, the changing text in the city bar and the flash for a city that
// cannot be paid, so they keep one pace.
constexpr float kBounceSeconds = 0.2f;
/// How much larger the gold grows as it bounces.
constexpr float kBounceScale = 1.3f;

}  // namespace

void CommerceBar::Build() {
    Content(Column(SecondaryButton(GoldContainer, "0 gold").WithIcon("monetization_on").Small().Named("GoldContainer"),
                   Row(Glyph("location_city"), Caption("Click your territories to build cities on them.").Share(),
                       Subheading(BuildCitiesGoldLabel, ""), PrimaryButton(DoneBuildingCitiesBtn, "Done"))
                       .Named("BuildCityContainer")
                       .As(BuildCityContainer))
                .Gap(Theme::kItemGap));
    // The button's own text, looked up so that the bounce scales the text alone and the button
    // around it stays still.
    GoldLabel = GoldContainer->Owner().GetInChildren<Label>();
    GoldContainer->Owner().SetActive(false);
    BuildCityContainer->SetActive(false);
}

void CommerceBar::Init(Live& live, std::function<void(bool)> showMainRows) {
    _live = &live;
    _vm = live.VM();
    _showMainRows = std::move(showMainRows);
    GoldContainer->Clicked.Add([this] { GoldButtonClicked(); });
    DoneBuildingCitiesBtn->Clicked.Add([this] { DoneBuildingCitiesClicked(); });
    // Placing cities belongs to the turn that is being built.
    _vm->BuildingTurn().StateLeft.Add(Both(*this, *_vm), [this] {
        // Without this the bar would stay up and the main rows hidden when the turn is left
        // without a click on Done.
        if (_buildingCities) {
            ShowCityBar(false);
        }
    });
    RefreshGoldLabel();
}

// Works the figure out anew instead of adjusting the old one, so it may be called at any time. A
// negative result is normal: orders for 510 out of 500 gold give -10, shown in the danger colour,
// while exactly 0 can still be paid.
void CommerceBar::RefreshGoldLabel() {
    if (!_vm) {
        return;
    }
    // Kept for the comparison below. The first figure, or one that comes back after there was
    // none, has nothing to differ from and appears without a bounce.
    const std::optional<int> before = _goldDisplay;
    _goldDisplay = Commerce::GoldAfterOrders(*_vm);
    // While cities are placed the button stays hidden, as the city bar shows the same figure in
    // its own label.
    GoldContainer->Owner().SetActive(_goldDisplay.has_value() && !_buildingCities);
    if (!_goldDisplay) {
        return;
    }
    const std::string text = SharedUtility::ToCommaString(*_goldDisplay) + " gold";
    GoldContainer->SetText(text);
    // It bounces as the orders change it, and keeps the colour that says whether they can be paid.
    if (before && *before != *_goldDisplay && GoldLabel && GoldContainer->Owner().IsActiveInHierarchy()) {
        _goldBounce.StartTween(FloatTweenZk(kBounceSeconds, EaseType::ReturnLinear, 1, kBounceScale,
                                            [label = GoldLabel](float v) {
                                                if (label) {
                                                    label->Owner().Transform().SetLocalScale({v, v, 1});
                                                }
                                            }),
                               this);
    }
    if (BuildCitiesGoldLabel->PlainText() != text) {
        TextAnimatorExtenz::SetTextAnimated(*BuildCitiesGoldLabel, text, kBounceSeconds, kGoldFlash);
    }
    // Orders that cost more than the gold cannot be committed.
    GoldContainer->SetTextColor(*_goldDisplay < 0 ? ColorOf(Tone::Danger) : Theme::kStrongText);
}

void CommerceBar::GoldButtonClicked() {
    if (!_live || !_vm) {
        return;
    }
    // A dialog that is still open is closed first, so that a second click does not stack another
    // on top of it.
    if (_purchaseDialogOpt) {
        _purchaseDialogOpt->CloseDialog();
    }
    // The handle comes back empty when a mod's section failed, which the check above treats like a
    // dialog that was never opened.
    _purchaseDialogOpt = CommercePurchaseDialog::Open(*_live, [this] { StartBuildingCities(); });
}

// Runs from the dialog's button, which may be clicked long after the dialog opened, so whether
// cities can be built is asked at the click.
void CommerceBar::StartBuildingCities() {
    if (!_vm || !Commerce::CanBuildCities(*_vm)) {
        return;
    }
    _vm->Deselect();
    if (_purchaseDialogOpt) {
        _purchaseDialogOpt->CloseDialog();
    }
    ShowCityBar(true);
}

void CommerceBar::DoneBuildingCitiesClicked() {
    if (_vm) {
        _vm->Deselect();
    }
    ShowCityBar(false);
}

// The flag is set first because RefreshGoldLabel, called last, reads it to decide whether the gold
// button may show.
void CommerceBar::ShowCityBar(bool shown) {
    _buildingCities = shown;
    BuildCityContainer->SetActive(shown);
    if (_showMainRows) {
        _showMainRows(!shown);
    }
    RefreshGoldLabel();
}

// False leaves the click to its usual handling. While cities are placed the answer is true even
// when nothing was bought, so a click that fails to buy does not do something else as well.
bool CommerceBar::BuildingCityClick(TerritorySvgObjectVM& territory) {
    if (!_buildingCities || !_vm) {
        return false;
    }
    const Commerce::CityPurchase bought = Commerce::TryBuildCity(_vm->BuildingTurn(), territory.TerritoryID);
    if (bought == Commerce::CityPurchase::CannotAfford) {
        TextAnimatorExtenz::BounceText(*BuildCitiesGoldLabel, kBounceSeconds, kGoldFlash);
    }
    if (bought != Commerce::CityPurchase::Built) {
        _vm->Deselect();
    }
    return true;
}

}  // namespace quorvel
