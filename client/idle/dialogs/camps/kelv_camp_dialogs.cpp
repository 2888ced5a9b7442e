/*
 * Shows the upgrade figures of mines, army camps, the SuperCamp and hospitals, and sells a
 * mercenary camp's armies. The upgrade dialogs set the current level beside the next through
 * Columns and write the figures once, while building. The mercenary dialog links a text box and a
 * slider: a change in either updates the other under the _linking flag and then runs Refresh,
 * which recomputes the slider's maximum and the button. Hospitals and mercenary camps are looked
 * up again through the session player at each use, so the code has to expect that one is no longer
 * held.
 */
#include "client/idle/dialogs/camps/kelv_camp_dialogs.hpp"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "client/idle/dialogs/artifacts/kelv_panel_text.hpp"
#include "client/idle/tabs/mines/kelv_tab_body_mines.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/assets.hpp"
#include "client/ui/utility/idle_pictures.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"

namespace quorvel {
namespace {

using namespace engine;
namespace Text = KelvPanelText;
namespace Large = LargeNumberFormatter;

// Shortening also rounds, and it can round up: 39,600 reads as "40K". The mercenary dialog parses
// such text back into numbers, so its limits have to allow for the difference.
std::string Compact(double number) {
    return Large::FormatNumber(number, false, 2, 0, false);
}

/// "L3", then an arrow, then "L4": the two columns of an upgrade dialog.
Node Columns(LabelRef& level1, LabelRef& level2, ObjectRef& now, ObjectRef& after, ObjectRef* arrowOpt,
             ObjectRef* afterColumnOpt) {
    Node arrow = Glyph("arrow_forward", Theme::kLeadIconSize).Tint(Theme::kMutedText);
    Node afterColumn =
        Column(Subheading(level2).Centered(), Column().As(after).Gap(Theme::kTightGap)).Gap(Theme::kItemGap).Grow();
    // The hospital dialog passes both pointers so that it can hide the arrow and the second column
    // at the last level; the mine and camp dialog passes null and keeps them visible.
    if (arrowOpt) {
        Node(arrow).As(*arrowOpt);
    }
    if (afterColumnOpt) {
        afterColumn.As(*afterColumnOpt);
    }
    return CardPanel(
        Row(Column(Subheading(level1).Centered(), Column().As(now).Gap(Theme::kTightGap)).Gap(Theme::kItemGap).Grow(),
            arrow, afterColumn)
            .Gap(Theme::kGroupGap));
}

}  // namespace

// ---- Mine or camp -------------------------------------------------------------------------------------------------

KelvMineOrCampUpgradeDialog::KelvMineOrCampUpgradeDialog(StackRef stack, KelvPanelHost& root, const KelvAsset* asset,
                                                         bool isSuperCamp)
    : Dialog(stack), _root(root), _asset(asset), _isSuperCamp(isSuperCamp) {}

void KelvMineOrCampUpgradeDialog::Build() {
    const auto* mine = dynamic_cast<const KelvAssetMine*>(_asset);
    const auto* camp = dynamic_cast<const KelvAssetArmyCamp*>(_asset);
    // A SuperCamp needs no asset: both casts of a null pointer give null, and the later reads of
    // _asset stand behind _isSuperCamp. Without that flag, an asset that is neither a mine nor an
    // army camp is refused before a window is built.
    if (!_isSuperCamp && !mine && !camp) {
        throw std::runtime_error("Asset type");
    }
    const KelvSessionPlayer& sessionPlayer = _root.SessionPlayer();
    const int level = _isSuperCamp ? sessionPlayer.SupercampLevel : _asset->Level();
    DialogWindow("Upgrade",
                 Row(Picture(MineIcon, Assets::GetSprite(IdlePictures::Glyph(StructureType::Mine)))
                         .Size(Theme::kLeadIconSize)
                         .Hidden(!mine),
                     Picture(ArmyCampIcon, Assets::GetSprite(IdlePictures::Glyph(StructureType::ArmyCamp)))
                         .Size(Theme::kLeadIconSize)
                         .Hidden(!camp),
                     Picture(SuperCampIcon, Assets::GetSprite(IdlePictures::Glyph(StructureType::ArmyCamp)))
                         .Size(Theme::kLeadIconSize)
                         .Tint(Theme::kPrize)
                         .Hidden(!_isSuperCamp),
                     Heading(NameLabel, _isSuperCamp ? "SuperCamp" : _asset->ID))
                     .Gap(Theme::kItemGap),
                 Columns(LevelLabel1, LevelLabel2, Resources1, Resources2, nullptr, nullptr))
        .Width(Theme::kDialogWidth);
    LevelLabel1->SetText(fmt::format("L{}", level));
    LevelLabel2->SetText(fmt::format("L{}", level + 1));
    if (mine) {
        // The mines tab's own figures, in ascending order of the resource types, at the level now and at the next;
        // each is written once, as the dialog is a snapshot.
        std::vector<KelvResourceType> types;
        for (const auto& [type, share] : mine->Resources) {
            types.push_back(type);
        }
        std::ranges::sort(types);
        // The column number doubles as the level offset: for a mine at level 3, column 0 shows the
        // figures of level 3 and column 1 those of level 4.
        for (int column = 0; column < 2; ++column) {
            Object& figures = column == 0 ? *Resources1 : *Resources2;
            for (const KelvResourceType type : types) {
                KelvTabBodyMineRow::CreateResourceLabel(_root, *mine, figures, type, level + column)();
                // Under its level, as an army camp's figure stands.
                Node(*figures.Children().back()).Hug(Placement::Center);
            }
        }
    } else {
        // The two sources count differently: the SuperCamp takes a level, while an army camp takes
        // an offset from its own, so 0 is now and 1 is after the upgrade. Passing the level to the
        // camp would show the wrong figure.
        const double now =
            _isSuperCamp ? sessionPlayer.SuperCampArmiesPerSecond(level) : camp->ArmiesPerSecond(sessionPlayer, 0);
        const double next =
            _isSuperCamp ? sessionPlayer.SuperCampArmiesPerSecond(level + 1) : camp->ArmiesPerSecond(sessionPlayer, 1);
        Node(Line(Text::Armies(Large::FormatNumber(now, false, 2, 1, false)) + " / sec").Centered()).AddTo(*Resources1);
        Node(Line(Text::Armies(Large::FormatNumber(next, false, 2, 1, false)) + " / sec").Centered())
            .AddTo(*Resources2);
    }
}

// ---- Hospital -----------------------------------------------------------------------------------------------------

KelvHospitalUpgradeDialog::KelvHospitalUpgradeDialog(StackRef stack, KelvPanelHost& root,
                                                     const KelvAssetHospital& hospital)
    : Dialog(stack), _root(root), _hospital(root.SessionPlayer(), hospital) {}

std::string KelvHospitalUpgradeDialog::EffectText(double savedClose) {
    // The figure passed in is the one for a close territory, and a far one keeps half of it: 100
    // gives 100 and 50.
    return "Retain " + Text::ArmiesRichText(savedClose) + " armies when territory is close, and " +
           Text::ArmiesRichText(savedClose * 0.5) + " when the territory is far away";
}

void KelvHospitalUpgradeDialog::Build() {
    DialogWindow("Hospital", Paragraph(UpgradeTimeLabel),
                 Columns(LevelLabel1, LevelLabel2, Resources1, Resources2, &UpgradesToContainer, &ContainerAfter),
                 Actions(SecondaryButton(FindBtn, "Find on map").WithIcon("my_location")))
        .Width(Theme::kDialogWidth);
    // The tick count is passed as seconds, so the text takes one tick as one second.
    UpgradeTimeLabel->SetText("Hospitals take " +
                              SharedUtility::TurnForFriendlyString(
                                  TimeSpan::FromSeconds(KelvAssetHospital::TicksToUpgrade), false, true, false, false) +
                              " to upgrade");
    const KelvSessionPlayer& player = _root.SessionPlayer();
    const KelvAssetHospital* hospital = _hospital.In(player);
    // A missing hospital is an error while building, as there is nothing to show; later, in
    // FindClicked, it just closes the dialog.
    if (!hospital) {
        throw std::logic_error("Hospital not held");
    }
    const int level = hospital->HospitalLevel;
    LevelLabel1->SetText(fmt::format("L{}", level));
    LevelLabel2->SetText(fmt::format("L{}", level + 1));
    Node(Paragraph(EffectText(hospital->ArmiesSaved(player, true, level))).Centered()).AddTo(*Resources1);
    Node(Paragraph(EffectText(hospital->ArmiesSaved(player, true, level + 1))).Centered()).AddTo(*Resources2);
    // Having no upgrade cost means there is no next level. The second column is filled in
    // regardless and then hidden together with the arrow.
    const bool hasNext = hospital->CostToUpgrade(player).has_value();
    UpgradesToContainer->SetActive(hasNext);
    ContainerAfter->SetActive(hasNext);
    FindBtn->Clicked.Add(*this, [this] { FindClicked(); });
}

void KelvHospitalUpgradeDialog::FindClicked() {
    const KelvAssetHospital* hospital = _hospital.In(_root.SessionPlayer());
    if (!hospital) {
        CloseDialog();
        return;
    }
    // The hospital itself is not asked where it lies, so the level's assets are searched for the
    // same ID. The first match ends the search; with no match nothing happens and the dialog stays
    // open.
    for (const auto& [location, asset] : _root.Session().Level().AllAssetsWithLocations()) {
        if (asset->ID == hospital->ID) {
            const KelvRewardLocation where(location);
            Assert::Fatal(where.IsTerritory(), "not terr");
            _root.LocateTerritory(where.TerritoryID());
            return;
        }
    }
}

// ---- Mercenary camp -----------------------------------------------------------------------------------------------

KelvMercenaryCampDialog::KelvMercenaryCampDialog(StackRef stack, KelvPanelHost& root, KelvAssetMercenaryCamp& camp)
    : Dialog(stack), _root(root), _camp(root.SessionPlayer(), camp) {}

// The result can be null once the camp is no longer held. Build throws on that, Refresh and
// PurchaseClicked close the dialog, and CanPayForAllLeft answers false.
KelvAssetMercenaryCamp* KelvMercenaryCampDialog::Camp() const {
    return _camp.In(_root.SessionPlayer());
}

void KelvMercenaryCampDialog::Build() {
    DialogWindow("Mercenary camp", Paragraph(StatsLabel),
                 FormRow("Armies to purchase", DecimalField(ArmiesToPurchaseBox, "0")),
                 FractionSlider(ArmiesToPurchaseSlider, 0, 1, 0),
                 Actions(Text::FigureButton(PurchaseBtn, "Purchase").Named("PurchaseBtn").Default()))
        .Width(Theme::kDialogWidth);
    const KelvAssetMercenaryCamp* camp = Camp();
    if (!camp) {
        throw std::logic_error("Mercenary camp not held");
    }
    const double cost = camp->ActualCostPerArmy(_root.SessionPlayer());
    StatsLabel->SetText(Text::Armies(Compact(camp->NumArmiesLeft)) + " available for purchase for " +
                        Text::Money(Compact(cost)) + " each");
    // The handlers go on before the first Refresh, because that call moves the slider to its end
    // and relies on SliderMoved to write the matching amount into the box.
    ArmiesToPurchaseSlider->ValueChanged.Add(*this, [this](float fraction) { SliderMoved(fraction); });
    ArmiesToPurchaseBox->ValueChanged.Add(*this, [this](const std::string& text) { BoxChanged(text); });
    Refresh(true);
    // Enter reaches PurchaseClicked without passing through the button, even while the button is
    // disabled, which is why PurchaseClicked repeats the checks on the number, the camp's stock
    // and the money.
    PmqExtenz::OnEnter(*ArmiesToPurchaseBox, [this] { PurchaseClicked(); });
    // A purchase is heard by the sound of the armies bought, not by the button's tick.
    PurchaseBtn->IsSilent = true;
    PurchaseBtn->Clicked.Add(*this, [this] { PurchaseClicked(); });
}

void KelvMercenaryCampDialog::SliderMoved(float fraction) {
    if (_linking) {
        return;
    }
    // Writing the box raises its own change event. Without the flag, BoxChanged would set the
    // slider again from the rounded text and pull it away from where the player put it.
    _linking = true;
    ArmiesToPurchaseBox->SetText(Compact(static_cast<double>(fraction) * _sliderMax));
    _linking = false;
    // BoxChanged returned early because of the flag, so the button has to be updated from here,
    // after the new text is in place.
    Refresh(false);
}

void KelvMercenaryCampDialog::BoxChanged(const std::string& text) {
    if (_linking) {
        return;
    }
    // Text that doesn't parse leaves the slider where it is, and the test on _sliderMax keeps an
    // empty maximum from dividing by zero.
    if (const auto number = Large::TryParse(text); number && _sliderMax > 0) {
        _linking = true;
        // An amount beyond the range is clamped for the slider while the box keeps what was typed.
        // Typing more than the maximum puts the slider at 1, which AdjustNumArmiesPurchasing reads
        // as all that is left when the player can pay for it.
        ArmiesToPurchaseSlider->SetValueSilently(static_cast<float>(std::clamp(*number / _sliderMax, 0.0, 1.0)));
        _linking = false;
    }
    Refresh(false);
}

std::string KelvMercenaryCampDialog::Decrement(const std::string& formatted) {
    // Splits the text after its last digit: "1.5M" becomes "1.5" and "M". The step is taken on the
    // number alone and the suffix is put back unchanged.
    const std::size_t lastDigit = formatted.find_last_of("0123456789");
    if (lastDigit == std::string::npos) {
        throw std::runtime_error("Decrement " + formatted);
    }
    const std::string number = formatted.substr(0, lastDigit + 1);
    const std::string suffix = formatted.substr(lastDigit + 1);
    const std::size_t point = number.find('.');
    const std::size_t wholeDigits = point == std::string::npos ? number.size() : point;
    // Amounts with one digit before the point show two decimals, so "2K" steps down to "1.99K" rather than to "1K";
    // longer ones and plain amounts show none and step by a whole unit.
    const bool showsDecimals = point != std::string::npos || (wholeDigits == 1 && !suffix.empty());
    const double step = showsDecimals ? 0.01 : 1;
    // Rounding to hundredths clears the binary error of the subtraction, which "{}" would
    // otherwise print as a long tail of digits. "1.5K" gives "1.49K" and "40K" gives "39K".
    const double lowered = std::round((Large::Parse(number) - step) * 100) / 100;
    return fmt::format("{}", lowered) + suffix;
}

// Finds an amount that survives being shown and parsed again without passing the limit. For 39,600
// the text is "40K", which parses to 40,000 and is too much; one step down gives "39K", and 39,000
// is returned.
double KelvMercenaryCampDialog::LargestDisplayableAtMost(double limit) {
    std::string shown = Compact(std::floor(limit));
    double amount = Large::Parse(shown);
    for (int tested = 1; amount > limit; ++tested) {
        // Up to 500 steps are allowed; a text that still reads too high after that raises an error
        // instead of looping on.
        if (tested > 500) {
            throw std::runtime_error(fmt::format("Mercenary camp dialog timeout {}", limit));
        }
        shown = Decrement(shown);
        amount = Large::Parse(shown);
    }
    return amount;
}

void KelvMercenaryCampDialog::Refresh(bool initing) {
    const KelvAssetMercenaryCamp* camp = Camp();
    if (!camp) {
        CloseDialog();
        return;
    }
    const KelvSessionPlayer& player = _root.SessionPlayer();
    const double cost = camp->ActualCostPerArmy(player);
    // The lower of what the money buys and what the camp holds: 1,000 money at 3 each buys 333.3,
    // so a camp with 500 left gives a limit of 333.3.
    const double limit = std::min(player.Money / cost, camp->NumArmiesLeft);
    // With money for all that is left, the most offered is all of it, which reads as the camp's line does and is
    // bought to the last army; short of money, the most offered must not read as more than can be paid for.
    _sliderMax = CanPayForAllLeft(cost) ? camp->NumArmiesLeft : LargestDisplayableAtMost(limit);
    // Done after _sliderMax is set, since SliderMoved multiplies by it. The dialog therefore opens
    // with the largest amount on offer.
    if (initing) {
        ArmiesToPurchaseSlider->SetValue(1);
    }
    const auto number = Large::TryParse(ArmiesToPurchaseBox->Text());
    // The text is read after the slider step above, which may just have changed it.
    if (!number || *number < 0) {
        PurchaseBtn->SetText("(enter a number)");
        PurchaseBtn->SetInteractable(false);
        return;
    }
    const double n = AdjustNumArmiesPurchasing(cost, *number);
    if (n > camp->NumArmiesLeft) {
        PurchaseBtn->SetText("(camp doesn't have this many armies)");
        PurchaseBtn->SetInteractable(false);
        return;
    }
    PurchaseBtn->SetText("Purchase " + Text::Armies(Compact(n)) + " for " + Text::Money(Compact(cost * n)));
    PurchaseBtn->SetInteractable(cost * n <= player.Money && !_root.ReadOnly());
}

bool KelvMercenaryCampDialog::CanPayForAllLeft(double costPerArmy) const {
    const KelvAssetMercenaryCamp* camp = Camp();
    // The comparison is strict: with money for exactly what is left the answer is false, and the
    // maximum comes from LargestDisplayableAtMost.
    return camp && _root.SessionPlayer().Money > camp->NumArmiesLeft * costPerArmy;
}

double KelvMercenaryCampDialog::AdjustNumArmiesPurchasing(double costPerArmy, double number) const {
    if (!CanPayForAllLeft(costPerArmy)) {
        return number;
    }
    // Camp() can't be null here, because CanPayForAllLeft has already answered true, which it does
    // only for a camp that is held.
    const double left = Camp()->NumArmiesLeft;
    const bool atMaximum = ArmiesToPurchaseSlider && ArmiesToPurchaseSlider->Value() >= 1;
    // Two things mean "all of it": the slider at its end, or an amount that reads the same as the
    // stock. With 39,600 left, "40K" parses to 40,000 and would be refused as too many if it were
    // not turned into 39,600 here.
    return atMaximum || Compact(number) == Compact(left) ? left : number;
}

void KelvMercenaryCampDialog::PurchaseClicked() {
    Assert::Fatal(!_root.ReadOnly(), "Assert failed");
    KelvAssetMercenaryCamp* camp = Camp();
    if (!camp) {
        CloseDialog();
        return;
    }
    const StackRef stack = _root.Stack();
    const auto number = Large::TryParse(ArmiesToPurchaseBox->Text());
    if (!number) {
        AlertVM::DoPopup(stack, "Enter a valid number of armies to purchase");
        return;
    }
    const KelvSessionPlayer& player = _root.SessionPlayer();
    const double cost = camp->ActualCostPerArmy(player);
    // Zero is dropped without a message, while a negative amount gets one; both are settled before
    // the amount is adjusted.
    if (*number == 0) {
        return;
    }
    if (*number < 0) {
        AlertVM::DoPopup(stack, "Cannot purchase negative armies");
        return;
    }
    // What is left, as it reads, is what is left: "40K" buys the camp's 39,600.
    const double n = AdjustNumArmiesPurchasing(cost, *number);
    // Tested on the adjusted amount, as Refresh does, so the button and the purchase agree on what
    // can be bought.
    if (n > camp->NumArmiesLeft) {
        AlertVM::DoPopup(stack, "The mercenary camp does not have that many armies remaining to purchase");
        return;
    }
    if (player.Money < cost * n) {
        AlertVM::DoPopup(stack, "Not enough money");
        return;
    }
    // The action captures the adjusted amount by value, so it buys the number that was checked and
    // doesn't read the box again.
    _root.TakeAction("PurchasedMercenaries", [this, camp, n] {
        camp->PurchaseArmies(_root.SessionPlayer(), n);
        Audio::Play("Audio_KelvBuyArmies");
        CloseDialog();
    });
}

}  // namespace quorvel
