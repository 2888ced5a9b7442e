/*
 * Builds and updates the army tab of the idle panel: an optional Supercamp row, then lists of army
 * camps, mercenary camps and hospitals, with a notice for a running bonus. The tab keeps a map
 * from asset ID to row for the three lists, fills them from the session in ResetToSession, and
 * later adds, removes or flashes single rows as the host asks. Refresh passes from the tab down to
 * the rows, which read the session player afresh and rewrite their labels and buttons. Upgrade
 * clicks check the cost again, then change the session inside the host's TakeAction and refresh
 * their own row.
 */
#include "client/idle/tabs/army_camps/kelv_tab_body_army_camps.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/idle/dialogs/artifacts/kelv_panel_text.hpp"
#include "client/idle/dialogs/camps/kelv_camp_dialogs.hpp"
#include "client/idle/tabs/panel_kit/kelv_asset_rows.hpp"
#include "client/idle/tabs/panel_kit/kelv_owned_assets.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/assets.hpp"
#include "client/ui/utility/idle_pictures.hpp"
#include "client/ui/utility/placement.hpp"
#include "engine/layout/layout_pass.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"

namespace quorvel {
namespace {

using namespace engine;
namespace Text = KelvPanelText;
namespace Large = LargeNumberFormatter;

constexpr auto kArea = "KelvTabBodyArmyCamps";
// Yellow at 40% opacity, so that the layer behind a row's content tints it at the peak of a flash.
constexpr Color kFlash{1, 1, 0, 0.4f};
// Shared by the camp, Supercamp and hospital rows, so that their names start at the same distance
// from the picture whatever the level's digits.
constexpr float kLevelWidth = 40;

/// The dialogs that any army camp row, or any hospital row, opened last: at most one of each is open.
struct RowDialogs {
    Handle<KelvMineOrCampUpgradeDialog> ArmyCamp;
    Handle<KelvHospitalUpgradeDialog> Hospital;
};

// Shared by the rows of the tab rather than held in one of them: this is how a click in one row
// finds and closes the dialog that another row opened.
RowDialogs& Dialogs() {
    return RunState<RowDialogs>();
}

// Two thresholds hang on this value: from 1 the army camp rows show their info button, from 2 the
// tab shows its Modifiers button.
double StatisticsValue(const KelvPanelHost& root) {
    return root.Player().GetAdvancementValue(KelvAPType::Statistics);
}

/// The button of the upgrade pattern: its text and whether it can be pressed.
void ShowUpgrade(Button& button, const std::optional<double>& cost, bool affordable, const KelvPanelHost& root) {
    button.SetText(Text::UpgradeButtonText(cost));
    button.SetInteractable(cost && affordable && !root.ReadOnly());
}

// Both arguments are session ages in seconds, not clock times: an end age of 5000 at age 4400
// gives the text for 600 seconds.
std::string ForTheRest(double endAge, double age) {
    return SharedUtility::TurnForFriendlyStringWithSeconds(TimeSpan::FromSeconds(endAge - age), false, false);
}

/// A row of the tab: a highlight behind the content, which a highlight flashes.
Node HighlightableRow(ObjectRef& highlight, Node content) {
    return Overlay(Blank("HighlightImage").Background(kClear).Radius(Theme::kControlRadius).As(highlight), content);
}

// Moves a freshly created row, which may sit anywhere in its container, to the place of its asset
// in the ordered list. With rows A and C shown and B just added, the list A, B, C gives index 1,
// so B lands between them. The index fits only if the container holds one row per owned asset in
// that same order, and the asset must be in the session before its row is added, or the assertion
// fails.
template <class Row, class Asset>
void MoveToOrder(Row& row, const std::vector<std::shared_ptr<Asset>>& ordered, const std::string& id) {
    const auto at = std::ranges::find_if(ordered, [&](const auto& asset) { return asset->ID == id; });
    Assert::Fatal(at != ordered.end(), "Asset not owned");
    row.Owner().SetSiblingIndex(static_cast<int>(at - ordered.begin()));
}

}  // namespace

// ---- The tab ------------------------------------------------------------------------------------------------------

KelvTabBodyArmyCamps::KelvTabBodyArmyCamps(KelvPanelHost& root) : _root(root) {}
KelvTabBodyArmyCamps::~KelvTabBodyArmyCamps() = default;

// Content comes first because it fills the references, such as ModifiersBtn and the containers,
// that the rest of the method and ResetToSession use.
void KelvTabBodyArmyCamps::Build() {
    // The line keeps its height with neither the count nor the button, so that the rows below stay in place.
    Content(Scroll(Row(Caption(NumAvailableLine).Grow(),
                       SecondaryButton(ModifiersBtn, "Modifiers").Small().WithIcon("functions"))
                       .Gap(Theme::kItemGap)
                       .MinHeight(Theme::kCompactControlHeight),
                   Notice(ArmyBonusLabel, Tone::Success).As(ArmyBonusNotice).Hidden(), Embed(SuperCampRow, _root),
                   Section("Army camps", List().As(ArmyCampsContainer)),
                   Section("Mercenary camps", List().As(MercenaryCampsContainer)).As(MercenaryCampsContainerContainer),
                   Section("Hospitals", List().As(HospitalsContainer)).As(HospitalsContainerContainer))
                .Gap(Theme::kGroupGap)
                .Padding(Theme::kPanelPadding)
                .As(ScrollView));
    ModifiersBtn->Clicked.Add(*this, [this] { _root.OpenModifierBreakdown(); });
    // The rows have to exist before the Refresh below, which sets the bonus notice and decides
    // whether the Supercamp row shows.
    ResetToSession();
    InitAndRefresh();
    Refresh();
}

// Throws away the rows of the three lists and makes them again from what the session player owns
// now. The Supercamp row is not rebuilt, as it reads its level from the player on each Refresh.
void KelvTabBodyArmyCamps::ResetToSession() {
    // The maps must be emptied along with the containers: an ID left behind would make the
    // New...Added methods return early, and that asset would get no row.
    _armyCamps.clear();
    _mercCamps.clear();
    _hospitals.clear();
    ArmyCampsContainer->DestroyChildren();
    MercenaryCampsContainer->DestroyChildren();
    HospitalsContainer->DestroyChildren();
    const KelvSessionPlayer& player = _root.SessionPlayer();
    // OwnedAssets already returns the camps in display order, so rows are simply appended; passing
    // true skips the move that a later addition needs.
    for (const auto& camp : OwnedAssets<KelvAssetArmyCamp>(player, &KelvAssetArmyCamp::CampIndex)) {
        NewArmyCampAdded(camp, true);
    }
    // Hidden first and shown again by NewMercenaryCampAdded, so the section with its title stays
    // hidden when the player owns no such camp. Hospitals work the same way, while the army camp
    // section is never hidden here.
    MercenaryCampsContainerContainer->SetActive(false);
    for (const auto& camp : OwnedAssets<KelvAssetMercenaryCamp>(player, &KelvAssetMercenaryCamp::CostPerArmy)) {
        NewMercenaryCampAdded(camp, true);
    }
    HospitalsContainerContainer->SetActive(false);
    for (const auto& hospital : OwnedAssets<KelvAssetHospital>(player, &KelvAssetHospital::HospitalIndex)) {
        NewHospitalAdded(hospital, true);
    }
}

// Called from Refresh as well as Build, so the button appears as soon as the Statistics value
// reaches 2, without the tab being rebuilt.
void KelvTabBodyArmyCamps::InitAndRefresh() {
    ModifiersBtn->Owner().SetActive(StatisticsValue(_root) >= 2);
}

// Returns the text for one bonus at most, or nothing when none is set. A bonus counts as active
// while its field holds a value; the session age serves only to work out the time left.
std::optional<std::string> KelvTabBodyArmyCamps::BonusText() const {
    const KelvSessionPlayer& player = _root.SessionPlayer();
    // The order is the priority: with both the ore and the crafter bonus set, only the ore bonus
    // is named. Pointers are stored so that the loop reads the player's own fields without copying
    // them.
    const std::pair<const std::optional<double>*, const char*> bonuses[] = {
        {&player.ArmyCampProductionUntil, "Army Camp Production Bonus"},
        {&player.OreBonusUntil, "Ore Production Bonus"},
        {&player.SmelterBonusUntil, "Smelter Speed Bonus"},
        {&player.CrafterBonusUntil, "Crafter Speed Bonus"},
    };
    for (const auto& [until, name] : bonuses) {
        if (*until) {
            // The modifier is a fraction and is shared by the four bonuses: 0.5 is shown as 50%,
            // whichever name follows.
            return ZkUtility::FormatFloat(_root.Player().AdWatchModifier() * 100, 0) + "% " + name + " Active (" +
                   ForTheRest(**until, _root.Session().Age) + ")";
        }
    }
    return std::nullopt;
}

// Brings the whole tab in line with the session without creating or removing rows; those changes
// go through ResetToSession and the added and removed methods.
void KelvTabBodyArmyCamps::Refresh() {
    const std::optional<std::string> bonus = BonusText();
    // The notice is switched separately from its text, so a hidden notice may keep the words of
    // the last bonus; they are replaced before it is seen again.
    ArmyBonusNotice->SetActive(bonus.has_value());
    if (bonus) {
        ArmyBonusLabel->SetText(*bonus);
    }
    // A level without Supercamp data has no figures to show, so a hidden row is left as it is.
    const bool superCamp = _root.SessionPlayer().SupercampLevel >= 1 && _root.ShowSuperCamp();
    SuperCampRow->Owner().SetActive(superCamp);
    if (superCamp) {
        SuperCampRow->Refresh();
    }
    for (const auto& [id, row] : _armyCamps) {
        row->Refresh();
    }
    for (const auto& [id, row] : _mercCamps) {
        row->Refresh();
    }
    for (const auto& [id, row] : _hospitals) {
        row->Refresh();
    }
    InitAndRefresh();
}

// Adds one row and records it under the asset's ID. A second call with the same ID does nothing,
// so an asset can't get two rows. Pass false for initialLoad when the list is already filled, as
// the new row must then be moved to its place.
void KelvTabBodyArmyCamps::NewArmyCampAdded(const std::shared_ptr<KelvAssetArmyCamp>& camp, bool initialLoad) {
    if (_armyCamps.contains(camp->ID)) {
        return;
    }
    auto& row = CreateView<KelvTabBodyArmyCampRow>(ArmyCampsContainer.Get(), _root, camp);
    _armyCamps.emplace(camp->ID, row);
    if (!initialLoad) {
        MoveToOrder(row, OwnedAssets<KelvAssetArmyCamp>(_root.SessionPlayer(), &KelvAssetArmyCamp::CampIndex),
                    camp->ID);
    }
}

// Works as for army camps, but the list is ordered by CostPerArmy, so a cheaper camp bought later
// can belong above the rows already there.
void KelvTabBodyArmyCamps::NewMercenaryCampAdded(const std::shared_ptr<KelvAssetMercenaryCamp>& camp,
                                                 bool initialLoad) {
    if (_mercCamps.contains(camp->ID)) {
        return;
    }
    auto& row = CreateView<KelvTabBodyMercenaryCampRow>(MercenaryCampsContainer.Get(), _root, camp);
    _mercCamps.emplace(camp->ID, row);
    if (!initialLoad) {
        MoveToOrder(row,
                    OwnedAssets<KelvAssetMercenaryCamp>(_root.SessionPlayer(), &KelvAssetMercenaryCamp::CostPerArmy),
                    camp->ID);
    }
    // The section may still be hidden from ResetToSession if this is the first mercenary camp, so
    // it is shown on every addition.
    MercenaryCampsContainerContainer->SetActive(true);
}

void KelvTabBodyArmyCamps::NewHospitalAdded(const std::shared_ptr<KelvAssetHospital>& hospital, bool initialLoad) {
    if (_hospitals.contains(hospital->ID)) {
        return;
    }
    auto& row = CreateView<KelvTabBodyHospitalRow>(HospitalsContainer.Get(), _root, hospital);
    _hospitals.emplace(hospital->ID, row);
    if (!initialLoad) {
        MoveToOrder(row, OwnedAssets<KelvAssetHospital>(_root.SessionPlayer(), &KelvAssetHospital::HospitalIndex),
                    hospital->ID);
    }
    // Needed for the first hospital gained during play; for later ones the section is already
    // visible.
    HospitalsContainerContainer->SetActive(true);
}

// Only the ID of the asset is used, to find the row in the map. The two removal methods below do
// the same for their own maps.
void KelvTabBodyArmyCamps::ArmyCampRemoved(const KelvAsset& camp) {
    KelvAssetRows::Remove(_armyCamps, camp.ID);
}

void KelvTabBodyArmyCamps::MercenaryCampRemoved(const KelvAsset& camp) {
    KelvAssetRows::Remove(_mercCamps, camp.ID);
}

void KelvTabBodyArmyCamps::HospitalRemoved(const KelvAsset& hospital) {
    KelvAssetRows::Remove(_hospitals, hospital.ID);
}

// Scrolls a row to the centre and then flashes the layer behind it. A null row means that the
// asset has no row, which is logged and otherwise ignored; when row is set, highlight must be set
// too, as it is dereferenced unchecked.
void KelvTabBodyArmyCamps::Highlight(Object* row, Object* highlight, const std::string& id, bool isHospital) {
    if (!row) {
        Logging::Log(kArea, (isHospital ? "Ignoring call to highlight non-existent hospital "
                                        : "Ignoring call to highlight non-existent asset ") +
                                id);
        return;
    }
    // Rows may have been added or moved since the last layout; the scroll target is worked out
    // from positions, so these have to be current first.
    ForceLayoutPass();
    // The callback gets a reference that can be tested, not the raw pointer, because the row may
    // be destroyed while the scroll is still running.
    ObjectRef flash = *highlight;
    Utility::ScrollItemIntoCenter(_scrollTween, *row, *ScrollView, true, [this, flash] {
        if (!flash) {
            return;
        }
        if (!_defaultBackgroundColor) {
            _defaultBackgroundColor = kClear;
        }
        // The flash starts from the stored resting colour, not from what is on screen. A second
        // highlight during the first would otherwise take a half-faded yellow as the colour to
        // return to.
        const Color from = *_defaultBackgroundColor;
        _highlightTween.StartTween(ColorTweenZk(1, EaseType::ReturnLinear, ColorTweenMode::All, from, kFlash,
                                                [flash](const Color& color) {
                                                    // Tested again at every step, since the row can also
                                                    // go away in the middle of the flash.
                                                    if (flash) {
                                                        Node(*flash).Background(color);
                                                    }
                                                }),
                                   this, true);
    });
}

// A camp counts as found only if the map has its ID and the stored reference still points to a
// live row. Otherwise nulls are passed on, and Highlight logs the ID instead of scrolling.
void KelvTabBodyArmyCamps::HighlightArmyCamp(const KelvAsset& camp) {
    const auto at = _armyCamps.find(camp.ID);
    const bool found = at != _armyCamps.end() && at->second;
    Highlight(found ? &at->second->Owner() : nullptr, found ? at->second->HighlightImage.Get() : nullptr, camp.ID,
              false);
}

void KelvTabBodyArmyCamps::HighlightMercenaryCamp(const KelvAsset& camp) {
    const auto at = _mercCamps.find(camp.ID);
    const bool found = at != _mercCamps.end() && at->second;
    Highlight(found ? &at->second->Owner() : nullptr, found ? at->second->HighlightImage.Get() : nullptr, camp.ID,
              false);
}

// Same lookup as for the camps; the flag only changes the wording of the log line.
void KelvTabBodyArmyCamps::HighlightHospital(const KelvAsset& hospital) {
    const auto at = _hospitals.find(hospital.ID);
    const bool found = at != _hospitals.end() && at->second;
    Highlight(found ? &at->second->Owner() : nullptr, found ? at->second->HighlightImage.Get() : nullptr, hospital.ID,
              true);
}

// Gives an empty text for 0, "1 upgrade available" for 1 and "3 upgrades available" for 3.
std::string KelvTabBodyArmyCamps::UpgradesAvailableText(int count) {
    return count == 0 ? "" : fmt::format("{} upgrade{} available", count, count == 1 ? "" : "s");
}

void KelvTabBodyArmyCamps::SetNumUpgradesAvailable(int count) {
    NumAvailableLine->SetText(UpgradesAvailableText(count));
}

// Leaves out references whose row is gone, so callers get no null entries. The pointers do not own
// the rows and should not be kept beyond a removal or ResetToSession. The order is that of the
// map, which need not match the order on screen.
std::vector<KelvTabBodyArmyCampRow*> KelvTabBodyArmyCamps::Rows() const {
    std::vector<KelvTabBodyArmyCampRow*> rows;
    for (const auto& [id, row] : _armyCamps) {
        if (row) {
            rows.push_back(row.Get());
        }
    }
    return rows;
}

// ---- Army camp row ------------------------------------------------------------------------------------------------

KelvTabBodyArmyCampRow::KelvTabBodyArmyCampRow(KelvPanelHost& root, std::shared_ptr<KelvAssetArmyCamp> camp)
    : _root(root), _camp(std::move(camp)) {}

// The name is written once here and Refresh leaves it alone, whereas level, rate, cost and
// supercharge are filled in by the Refresh at the end.
void KelvTabBodyArmyCampRow::Build() {
    Content(HighlightableRow(
        HighlightImage,
        ListRow(
            Picture({}, Assets::GetSprite(IdlePictures::Glyph(StructureType::ArmyCamp))).Size(Theme::kRowPictureSize),
            Line(LevelLabel).Width(kLevelWidth),
            Column(Row(Line(NameLabel, KelvPanelKit::AssetName(_root, *_camp)),
                       Glyph("bolt", Theme::kIconSize).Tint(Theme::kPrize).As(SuperchargedImage))
                       .Gap(Theme::kTightGap),
                   Caption(ArmiesPerSecondLabel))
                .Grow(),
            IconButton(UpgradeInfo, "info").Small().Named("UpgradeInfo"),
            SecondaryButton(UpgradeBtn).Small().Named("UpgradeBtn"))));
    Node(*ArmiesPerSecondLabel).Tint(Theme::kText);
    UpgradeBtn->SetInteractable(!_root.ReadOnly());
    // A bought upgrade plays its own sound, not the button's tick; so do the hospital and the Supercamp.
    UpgradeBtn->IsSilent = true;
    UpgradeBtn->Clicked.Add(*this, [this] { UpgradeClicked(); });
    UpgradeInfo->Clicked.Add(*this, [this] { UpgradeInfoClicked(); });
    Refresh();
}

// Reads everything again from the camp and the player, so it can be called at any time after
// Build, and repeatedly.
void KelvTabBodyArmyCampRow::Refresh() {
    const KelvSessionPlayer& player = _root.SessionPlayer();
    SuperchargedImage->SetActive(_camp->SuperchargedUntil.has_value());
    // The leading line break puts the remaining time on a second line of the same caption; without
    // a supercharge nothing is appended and the caption stays one line.
    const std::string supercharge =
        _camp->SuperchargedUntil ? "\nSupercharged for " + ForTheRest(*_camp->SuperchargedUntil, _root.Session().Age)
                                 : "";
    LevelLabel->SetText(fmt::format("L{}", _camp->CampLevel));
    ArmiesPerSecondLabel->SetText(
        Text::Armies(Large::FormatNumber(_camp->ArmiesPerSecond(player, 0), false, 2, 1, false)) + " / sec" +
        supercharge);
    const std::optional<double> cost = _camp->CostToUpgrade(player);
    ShowUpgrade(*UpgradeBtn, cost, _camp->CanAffordToUpgrade(player), _root);
    // Hidden, not just disabled, when there is no further upgrade to describe or the Statistics
    // value is below 1.
    UpgradeInfo->Owner().SetActive(cost && StatisticsValue(_root) >= 1);
}

// Affordability is tested again because the button shows the state of the last Refresh, and the
// money may have been spent elsewhere since then.
void KelvTabBodyArmyCampRow::UpgradeClicked() {
    if (!_camp->CanAffordToUpgrade(_root.SessionPlayer())) {
        return;
    }
    _root.TakeAction("UpgradedArmyCamp", [this] {
        // The purchase has to come before Refresh in this action, so that the row shows the new
        // level and the cost of the next one.
        _camp->PurchaseUpgrade(_root.SessionPlayer(), 0);
        Audio::Play("Audio_KelvUpgradeAsset");
        Refresh();
    });
}

// Since the handle is shared, pressing info on camp B closes the dialog opened from camp A, and
// pressing it twice on one row replaces that row's own dialog.
void KelvTabBodyArmyCampRow::UpgradeInfoClicked() {
    // Must stay a reference: the assignment at the end has to reach the shared handle, or the next
    // click would not find this dialog.
    Handle<KelvMineOrCampUpgradeDialog>& open = Dialogs().ArmyCamp;
    if (open) {
        open->CloseDialog();
    }
    open = ShowDialog<KelvMineOrCampUpgradeDialog>(_root.GenericContainer(), _root.Stack(), _root, _camp.get(), false);
}

// ---- Supercamp ----------------------------------------------------------------------------------------------------

KelvTabBodyArmyCampSuper::KelvTabBodyArmyCampSuper(KelvPanelHost& root) : _root(root) {}

// One view for the whole Supercamp, with its own section title. UnlockedContainer covers just the
// list under that title; the tab's Refresh hides the title too by switching off the whole view.
void KelvTabBodyArmyCampSuper::Build() {
    Content(Section(
        "Supercamp",
        List(HighlightableRow(HighlightImage,
                              ListRow(Picture({}, Assets::GetSprite(IdlePictures::Glyph(StructureType::ArmyCamp)))
                                          .Size(Theme::kRowPictureSize)
                                          .Tint(Theme::kPrize),
                                      Line(LevelLabel).Width(kLevelWidth),
                                      Column(Line("SuperCamp"), Caption(ArmiesPerSecondLabel)).Grow(),
                                      IconButton(UpgradeInfo, "info").Small().Named("SuperCampInfo"),
                                      SecondaryButton(UpgradeBtn).Small().Named("SuperCampUpgradeBtn"))))
            .As(UnlockedContainer)));
    Node(*ArmiesPerSecondLabel).Tint(Theme::kText);
    UpgradeBtn->IsSilent = true;
    UpgradeBtn->Clicked.Add(*this, [this] { UpgradeClicked(); });
    // The dialog handle belongs to this view and is separate from the one the army camp rows
    // share, so opening the Supercamp's dialog does not close a camp's. The null camp and the flag
    // true tell the dialog that it is about the Supercamp, which is not an owned asset.
    UpgradeInfo->Clicked.Add(*this, [this] {
        if (_upgradeDialog) {
            _upgradeDialog->CloseDialog();
        }
        _upgradeDialog =
            ShowDialog<KelvMineOrCampUpgradeDialog>(_root.GenericContainer(), _root.Stack(), _root, nullptr, true);
    });
    // The same two conditions as in the tab's Refresh: at level 0 there are no figures to fill in,
    // so the list is hidden instead.
    if (_root.SessionPlayer().SupercampLevel > 0 && _root.ShowSuperCamp()) {
        Refresh();
    } else {
        UnlockedContainer->SetActive(false);
    }
}

// Checks the level but not ShowSuperCamp; that test is left to Build and to the tab. From level 1
// on the list is shown again, even if Build had hidden it.
void KelvTabBodyArmyCampSuper::Refresh() {
    const KelvSessionPlayer& player = _root.SessionPlayer();
    const int level = player.SupercampLevel;
    UnlockedContainer->SetActive(level > 0);
    if (level < 1) {
        return;
    }
    LevelLabel->SetText(fmt::format("L{}", level));
    ArmiesPerSecondLabel->SetText(
        Text::Armies(Large::FormatNumber(player.SuperCampArmiesPerSecond(level), false, 2, 0, false)) + " / sec");
    const std::optional<double> cost = player.CostToUpgradeSuperCamp();
    // The cost is tested before it is read, as it may be empty. Money equal to the cost is enough:
    // 500 buys an upgrade for 500.
    ShowUpgrade(*UpgradeBtn, cost, cost && player.Money >= *cost, _root);
    // Depends on the cost alone, unlike the army camp rows, which also ask for a Statistics value
    // of 1.
    UpgradeInfo->Owner().SetActive(cost.has_value());
}

// Cost and money are read anew at the click and not taken from the button, whose state dates from
// the last Refresh. The condition mirrors the one there, so a click on an up-to-date button goes
// through.
void KelvTabBodyArmyCampSuper::UpgradeClicked() {
    const KelvSessionPlayer& player = _root.SessionPlayer();
    const std::optional<double> cost = player.CostToUpgradeSuperCamp();
    if (!cost || player.Money < *cost) {
        return;
    }
    _root.TakeAction("UpgradeSuperCamp", [this] {
        _root.SessionPlayer().UpgradeSuperCamp();
        Audio::Play("Audio_KelvUpgradeAsset");
        Refresh();
    });
}

// ---- Hospital row -------------------------------------------------------------------------------------------------

KelvTabBodyHospitalRow::KelvTabBodyHospitalRow(KelvPanelHost& root, std::shared_ptr<KelvAssetHospital> hospital)
    : _root(root), _hospital(std::move(hospital)) {}

void KelvTabBodyHospitalRow::Build() {
    Content(HighlightableRow(
        HighlightImage,
        ListRow(
            Picture({}, Assets::GetSprite(IdlePictures::Glyph(StructureType::Hospital))).Size(Theme::kRowPictureSize),
            Line(LevelLabel).Width(kLevelWidth),
            Column(
                Line(NameLabel, KelvPanelKit::AssetName(_root, *_hospital)), Caption(EffectLabel),
                Row(Progress(ProgressSlider).Grow(), Caption(ProgressLabel)).Gap(Theme::kItemGap).As(ProgressContainer))
                .Grow(),
            IconButton(InfoBtn, "info").Small().Named("HospitalInfo"),
            SecondaryButton(UpgradeBtn).Small().Named("HospitalUpgradeBtn"))));
    Node(*EffectLabel).Tint(Theme::kText);
    UpgradeBtn->IsSilent = true;
    UpgradeBtn->Clicked.Add(*this, [this] { UpgradeClicked(); });
    InfoBtn->Clicked.Add(*this, [this] { InfoClicked(); });
    Refresh();
}

// Switches the row between two states by the ticks left: idle, with the upgrade button, or
// upgrading, with the progress bar in its place. The level and the effect are shown in both.
void KelvTabBodyHospitalRow::Refresh() {
    const KelvSessionPlayer& player = _root.SessionPlayer();
    LevelLabel->SetText(fmt::format("L{}", _hospital->HospitalLevel));
    const double left = _hospital->TicksLeftInUpgrade;
    const bool upgrading = left > 0;
    UpgradeBtn->Owner().SetActive(!upgrading);
    ProgressContainer->SetActive(upgrading);
    const double saved = _hospital->ArmiesSaved(player, false, std::nullopt);
    // The second figure is the plain result of ArmiesSaved and the first is twice that: a result
    // of 100 reads as 200 / 100.
    EffectLabel->SetText("Saves " + Text::ArmiesRichText(2 * saved) + " / " + Text::ArmiesRichText(saved));
    if (upgrading) {
        const double total = KelvAssetHospital::TicksToUpgrade;
        // Share of the upgrade already done, from 0 at the start towards 1. With a total of 400
        // ticks and 100 left it is 0.75, which fills three quarters of the bar and shows as 75
        // percent.
        const auto p = static_cast<float>((total - left) / total);
        ProgressSlider->SetFraction(p);
        ProgressLabel->SetText(ZkUtility::FormatFloat(p * 100, 2, false, true) + "%");
        // The button is hidden during an upgrade, so its text and state need no update; the first
        // Refresh with no ticks left shows it and sets both.
        return;
    }
    ShowUpgrade(*UpgradeBtn, _hospital->CostToUpgrade(player), _hospital->CanAffordToUpgrade(player), _root);
}

// The button is hidden while an upgrade runs, but only from the next Refresh on, so the running
// upgrade is tested here as well to keep a second one from being bought on top of it.
void KelvTabBodyHospitalRow::UpgradeClicked() {
    if (!_hospital->CanAffordToUpgrade(_root.SessionPlayer()) || _hospital->UpgradeInProgress()) {
        return;
    }
    _root.TakeAction("UpgradedHospital", [this] {
        _hospital->PurchaseUpgrade(_root.SessionPlayer(), 0);
        Audio::Play("Audio_KelvUpgradeAsset");
        Refresh();
    });
}

// Works as for army camps but with the hospital handle, so a hospital dialog and a camp dialog can
// be open side by side.
void KelvTabBodyHospitalRow::InfoClicked() {
    Handle<KelvHospitalUpgradeDialog>& open = Dialogs().Hospital;
    if (open) {
        open->CloseDialog();
    }
    open = ShowDialog<KelvHospitalUpgradeDialog>(_root.GenericContainer(), _root.Stack(), _root, *_hospital);
}

// ---- Mercenary camp row -------------------------------------------------------------------------------------------

KelvTabBodyMercenaryCampRow::KelvTabBodyMercenaryCampRow(KelvPanelHost& root,
                                                         std::shared_ptr<KelvAssetMercenaryCamp> camp)
    : _root(root), _camp(std::move(camp)) {}

// This row has neither a level nor an upgrade: its one button hands the camp to the host, which
// opens the buying dialog, so no dialog handle is kept here.
void KelvTabBodyMercenaryCampRow::Build() {
    Content(HighlightableRow(
        HighlightImage, ListRow(Picture({}, Assets::GetSprite(IdlePictures::Glyph(StructureType::MercenaryCamp)))
                                    .Size(Theme::kRowPictureSize),
                                Column(Line(NameLabel, KelvPanelKit::AssetName(_root, *_camp)), Caption(Label)).Grow(),
                                SecondaryButton(OpenDialogBtn, "Buy armies").Small().Named("BuyArmiesBtn"))));
    Node(*Label).Tint(Theme::kText);
    OpenDialogBtn->Clicked.Add(*this, [this] { _root.OpenMercenaryCamp(*_camp); });
    Refresh();
}

// The button is disabled once the camp has no armies left or the panel is read-only; the row
// itself stays in the list with a count of 0.
void KelvTabBodyMercenaryCampRow::Refresh() {
    const KelvSessionPlayer& player = _root.SessionPlayer();
    OpenDialogBtn->SetInteractable(_camp->NumArmiesLeft > 0 && !_root.ReadOnly());
    // The price shown is the one worked out for this player, while the list is ordered by
    // CostPerArmy, so the two can differ.
    Label->SetText(Text::Armies(Large::FormatNumber(_camp->NumArmiesLeft, true, 2, 0, false)) + " available for " +
                   Text::Money(Large::FormatNumber(_camp->ActualCostPerArmy(player), false, 2, 0, false)) + " each");
}

}  // namespace quorvel
