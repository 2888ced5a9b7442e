/*
 * Fills the mines tab with one row per owned mine and opens a dialog that sums the output of them
 * all. The tab keeps its rows by mine id: a session reset builds them anew, and later gains and
 * losses add or drop single rows. Refresh runs downwards, from the tab to its rows and the open
 * dialog, and reads the figures again from the session. Purchases and doubling go through the
 * host's TakeAction, which may refuse them. Rows hold plain references to the host and their mine,
 * so both must outlive the row.
 */
#include "client/idle/tabs/mines/kelv_tab_body_mines.hpp"

#include <algorithm>

#include "client/idle/tabs/panel_kit/kelv_asset_rows.hpp"
#include "client/idle/tabs/panel_kit/kelv_owned_assets.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_kit.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// Wide enough for a cost such as "￦123K", and for a rate such as "12.3K/s" beside its ore.
constexpr float kMineUpgradeWidth = 104;
constexpr float kMineFigureWidth = 92;

// Sorted by MineIndex, the same key that NewMineAdded places a late row by, so a list built at
// once and one grown mine by mine end in the same order.
std::vector<std::shared_ptr<KelvAssetMine>> OwnedMines(const KelvSessionPlayer& sp) {
    return OwnedAssets<KelvAssetMine>(sp, &KelvAssetMine::MineIndex);
}

// The value works as a threshold: from 1 the rows show their info button, from 2 the tab also
// shows its statistics button.
double Statistics(const KelvPanelHost& root) {
    return root.SessionPlayer().Player().GetAdvancementValue(KelvAPType::Statistics);
}

struct MineSlots {
    std::function<void(KelvPanelHost&, KelvAssetMine&)> OpenUpgradeInfo;
};

}  // namespace

// Hands out the stored function itself, so that another part of the screen can assign it. It may
// still be empty, which is why a row tests it before the call.
std::function<void(KelvPanelHost&, KelvAssetMine&)>& KelvTabBodyMines::OpenUpgradeInfo() {
    return RunState<MineSlots>().OpenUpgradeInfo;
}

KelvTabBodyMines::KelvTabBodyMines(KelvPanelHost& root)
    : _root(root), _highlighter(std::make_unique<KelvPanelKit::RowHighlighter>()) {}

// Defaulted here and not in the header, where RowHighlighter is only declared: the unique_ptr
// needs the complete type to delete it.
KelvTabBodyMines::~KelvTabBodyMines() = default;

void KelvTabBodyMines::Build() {
    Content(Column(Row(Caption(NumAvailableLine).Grow(), SecondaryButton(UndugdDigSitesBtn, "Dig sites").Small(),
                       SecondaryButton(UnclaimedPowersBtn, "Unclaimed powers").Small(),
                       SecondaryButton(StatsBtn, "Statistics").Small().WithIcon("bar_chart"))
                       .Gap(Theme::kItemGap),
                   Scroll(Column(Caption("You own no mine yet. Conquer a territory with a mine to dig ore.")
                                     .Named("EmptyNote")
                                     .As(EmptyNote),
                                 Column().Gap(Theme::kItemGap).As(MinesContainer))
                              .Gap(Theme::kItemGap))
                       .As(ScrollView)
                       .GrowHeight())
                .Gap(Theme::kItemGap)
                .Padding(Theme::kItemGap));
    StatsBtn->Owner().SetActive(false);
    StatsBtn->Clicked.Add(*this, [this] { StatsClicked(); });
    UnclaimedPowersBtn->Clicked.Add(*this, [this] { _root.OpenUnclaimedPowersDialog(); });
    UndugdDigSitesBtn->Clicked.Add(*this, [this] { _root.OpenUndugDigSitesDialog(); });
    // Comes last because it fills the container, note and buttons that Content has just made.
    ResetToSession();
}

// Also serves as the first fill. The map must be emptied along with the container: an id left in
// it would count as a mine that has its row, and NewMineAdded would make none.
void KelvTabBodyMines::ResetToSession() {
    _existing.clear();
    MinesContainer->DestroyChildren();
    for (const auto& mine : OwnedMines(_root.SessionPlayer())) {
        // The mines come in order already, so the initial load skips the placing.
        NewMineAdded(*mine, true);
    }
    Refresh();
}

// A mine that already has a row is left alone, since Add then returns null. The new row fills
// itself in its Build, but the empty note changes only in the tab's Refresh.
void KelvTabBodyMines::NewMineAdded(KelvAssetMine& mine, bool initialLoad) {
    KelvTabBodyMineRow* row = KelvAssetRows::Add(
        _existing,
        mine.ID, [&]() -> auto& { return CreateView<KelvTabBodyMineRow>(MinesContainer.Get(), _root, mine); });
    // Add has stored the new row by now, so PlaceInOrder finds its mine among those shown. With
    // mines of index 1, 2 and 4 in the list, a new one of index 3 sorts to position 2, between the
    // last two.
    if (row && !initialLoad) {
        KelvAssetRows::PlaceInOrder(
            _existing, *row, mine, [](const KelvTabBodyMineRow& each) -> const KelvAssetMine* { return &each.Mine(); },
            &KelvAssetMine::MineIndex);
    }
}

// Destroys the row and forgets its id; an unknown id does nothing. The row refers to the mine
// directly, so it has to go before the mine does.
void KelvTabBodyMines::MineRemoved(const KelvAssetMine& mine) {
    KelvAssetRows::Remove(_existing, mine.ID);
}

void KelvTabBodyMines::Refresh() {
    StatsBtn->Owner().SetActive(Statistics(_root) >= 2);
    for (const auto& [id, row] : _existing) {
        if (row) {
            row->Refresh();
        }
    }
    if (_statsDialog) {
        _statsDialog->Refresh();
    }
    EmptyNote->SetActive(_existing.empty());
    UndugdDigSitesBtn->Owner().SetActive(_root.NumUndugDigSites() > 0);
    UnclaimedPowersBtn->Owner().SetActive(_root.NumUnclaimedPowers() > 0);
}

void KelvTabBodyMines::Highlight(const KelvAssetMine& mine) {
    const auto found = _existing.find(mine.ID);
    if (found == _existing.end() || !found->second) {
        Logging::Log("KelvTabBodyMines", "Ignoring call to highlight non-existent mine " + mine.ID);
        return;
    }
    _highlighter->Highlight(found->second->Owner(), *found->second->HighlightImage, ScrollView.Get());
}

// The count comes from the caller; Refresh does not touch this line.
void KelvTabBodyMines::SetNumUpgradesAvailable(int count) {
    NumAvailableLine->SetText(KelvPanelKit::AvailableLine(count, "upgrade"));
}

void KelvTabBodyMines::StatsClicked() {
    // Closes the dialog opened before, so that a second click leaves one dialog and _statsDialog
    // follows the newest.
    if (_statsDialog) {
        _statsDialog->CloseDialog();
    }
    _statsDialog = ShowDialog<KelvMineStatsDialog>(_root.GenericContainer(), _root.Stack(), _root);
}

KelvTabBodyMineRow::KelvTabBodyMineRow(KelvPanelHost& root, KelvAssetMine& mine) : _root(root), _mine(mine) {}

void KelvTabBodyMineRow::Build() {
    // What changes while the row is looked at (the rates, the supercharge's countdown, the cost) changes inside
    // places of their own, so that the row's buttons stay under the pointer.
    // The ore stands under the name, as a camp's armies do, so that its figures begin at one place in every row
    // and the buttons keep to the row's line on a phone.
    Content(Row(KelvPanelKit::StructureGlyph(StructureType::Mine, Theme::kRowPictureSize),
                Column(Line(NameLabel, KelvPanelKit::AssetName(_root, _mine)),
                       Row(Caption(LevelLabel), Row(Glyph("bolt", Theme::kCaptionType.Size).Tint(Theme::kPrize),
                                                    Caption(SuperchargedLabel).MaxLines(1))
                                                    .Gap(Theme::kDenseGap)
                                                    .As(SuperchargedImage))
                           .Gap(Theme::kItemGap),
                       Wrap().Gap(Theme::kItemGap).Align(Alignment::MiddleLeft).As(ResourcesContainer))
                    .Gap(Theme::kTightGap)
                    .Grow(),
                IconButton(UpgradeInfo, "info"), SecondaryButton(DoublerButton, "Double").Small(),
                KelvPanelKit::SpendButton(UpgradeBtn).Small().MinWidth(kMineUpgradeWidth).Named("UpgradeBtn"))
                .Gap(Theme::kItemGap)
                .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
                .Radius(Theme::kPanelRadius)
                .Background(Theme::kRaised)
                .As(HighlightImage));
    const KelvSessionPlayer& sp = _root.SessionPlayer();
    // Decided once, when the row is built; Refresh only changes whether the button can be pressed.
    DoublerButton->Owner().SetActive(sp.Player().MineDoubler() && !_root.ReadOnly() && !_root.IsBattle());
    DoublerButton->Clicked.Add(*this, [this] { DoublerButtonClicked(); });
    UpgradeInfo->Clicked.Add(*this, [this] {
        // Looked up at the click, so a function assigned after the row was built still counts.
        if (const auto& open = KelvTabBodyMines::OpenUpgradeInfo()) {
            open(_root, _mine);
        }
    });
    UpgradeBtn->IsSilent = true;
    UpgradeBtn->Clicked.Add(*this, [this] { UpgradeClicked(); });
    std::vector<KelvResourceType> types;
    for (const auto& [type, share] : _mine.Resources) {
        types.push_back(type);
    }
    // Gives the ores one order in all rows, whatever order Resources is walked in.
    std::ranges::sort(types);
    for (const KelvResourceType type : types) {
        _refreshResources.push_back(CreateResourceLabel(_root, _mine, *ResourcesContainer, type, std::nullopt));
    }
    Refresh();
}

// Checks cost, money and read-only again, as the session may have moved on since Refresh last set
// the button. A cost equal to the money held is accepted; no cost means there is no upgrade to
// buy.
void KelvTabBodyMineRow::UpgradeClicked() {
    KelvSessionPlayer& sp = _root.SessionPlayer();
    const std::optional<double> cost = _mine.CostToUpgrade(sp);
    if (!cost || *cost > sp.Money || _root.ReadOnly()) {
        return;
    }
    // The sound and the refresh belong inside the action: when the host refuses it, nothing was
    // bought and neither may happen.
    _root.TakeAction("UpgradedMine", [this] {
        _mine.PurchaseUpgrade(_root.SessionPlayer(), 0);
        Audio::Play("Audio_KelvUpgradeAsset");
        Refresh();
    });
}

void KelvTabBodyMineRow::Refresh() {
    const KelvSessionPlayer& sp = _root.SessionPlayer();
    LevelLabel->SetText("L" + std::to_string(_mine.MineLevel));
    for (const auto& refresh : _refreshResources) {
        refresh();
    }
    SuperchargedImage->SetActive(_mine.SuperchargedUntil.has_value());
    if (_mine.SuperchargedUntil) {
        SuperchargedLabel->SetText(
            "Supercharged for " +
            SharedUtility::TurnForFriendlyStringWithSeconds(
                TimeSpan::FromSeconds(*_mine.SuperchargedUntil - sp.Session().Age), false, false));
    }
    // Without a cost the upgrade button is disabled and the info button hidden.
    const std::optional<double> cost = _mine.CostToUpgrade(sp);
    UpgradeBtn->SetText(KelvPanelKit::UpgradeButtonText(cost));
    UpgradeBtn->SetInteractable(cost && *cost <= sp.Money && !_root.ReadOnly());
    UpgradeInfo->Owner().SetActive(cost.has_value() && Statistics(_root) >= 1);
    DoublerButton->SetInteractable(sp.DoubledMineID != _mine.ID);
}

// DoubledMineID holds one mine, so choosing this one takes the doubling from the mine that had it.
void KelvTabBodyMineRow::DoublerButtonClicked() {
    _root.TakeAction("MineDoubler", [this] {
        _root.SessionPlayer().DoubledMineID = _mine.ID;
        _root.MarkDirty("MineDoubler");
    });
    Refresh();
}

// The returned action and the figure's tap text keep referring to `root` and `mine`, so both must
// outlive them. An empty `forceLevel` leaves the mine at its own level. The number is not written
// here: the caller has to run the action once to show it.
std::function<void()> KelvTabBodyMineRow::CreateResourceLabel(KelvPanelHost& root, const KelvAssetMine& mine,
                                                              Object& parent, KelvResourceType type,
                                                              std::optional<int> forceLevel) {
    const KelvAssetMine* minePtr = &mine;
    auto rate = [&root, minePtr, type, forceLevel] {
        return minePtr->ResourcesPerSec(root.SessionPlayer(), type, forceLevel, false);
    };
    LabelRef label;
    Append(parent, {KelvPanelKit::ResourceFigure(root, type, label, [rate, type] {
                        return ZkUtility::FormatFloat(rate(), 2) + " " + KelvResource::Get(type).Name + " per second";
                    }).MinWidth(kMineFigureWidth)});
    // Copies `label`, so it must be made after the figure has filled it; earlier it would keep an
    // empty reference. Once the label is gone the action does nothing.
    return [label, rate] {
        if (label) {
            label->SetText(LargeNumberFormatter::FormatNumber(rate(), false, 2, 0, false) + "/s");
        }
    };
}

KelvMineStatsDialog::KelvMineStatsDialog(StackRef stack, KelvPanelHost& root) : Dialog(stack), _root(root) {}

// Makes one figure for each ore that the owned mines dig at this moment. Mines digging ores A and
// B, and B and C, give three figures, as B is taken once.
void KelvMineStatsDialog::Build() {
    DialogWindow("Mine production", Caption("What all your mines dig each second, and how many mines dig it."),
                 Grid(160).As(Rows));
    std::vector<KelvResourceType> types;
    for (const auto& mine : OwnedMines(_root.SessionPlayer())) {
        for (const auto& [type, share] : mine->Resources) {
            if (std::ranges::find(types, type) == types.end()) {
                types.push_back(type);
            }
        }
    }
    std::ranges::sort(types);
    for (const KelvResourceType type : types) {
        LabelRef label;
        Append(*Rows, {KelvPanelKit::ResourceFigure(_root, type, label, [type] {
                           return KelvResource::Get(type).Name;
                       }).Named("horz")});
        _labels[type] = label;
    }
    Refresh();
}

// Adds up afresh on each call, each mine at its own level. Two mines digging 1.5 and 2.5 of an ore
// give a total of 4 and a count of 2. An ore whose last mine was lost keeps its label and reads
// zero, because looking it up in the totals creates a zero entry.
void KelvMineStatsDialog::Refresh() {
    Dictionary<KelvResourceType, double> total;
    Dictionary<KelvResourceType, int> count;
    const KelvSessionPlayer& sp = _root.SessionPlayer();
    for (const auto& mine : OwnedMines(sp)) {
        for (const auto& [type, share] : mine->Resources) {
            total[type] += mine->ResourcesPerSec(sp, type, std::nullopt, false);
            count[type] += 1;
        }
    }
    for (const auto& [type, label] : _labels) {
        if (label) {
            label->SetText(LargeNumberFormatter::FormatNumber(total[type], false, 2, 0, false) + " / sec (" +
                           std::to_string(count[type]) + ")");
        }
    }
}

}  // namespace quorvel
