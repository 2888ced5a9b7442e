/*
 * Shows the player's smelters and crafters as two lists, lets the player choose what each building
 * makes, and works out a table of recipe profits. The tab keeps its rows by asset ID; a refresh
 * runs from the tab to the rows and from a row to the open switch dialog. A choice travels the
 * other way: recipe row, dialog, building row, and there the asset is changed inside TakeAction.
 * One switch dialog serves the whole tab and is kept in run state with the row it chooses for, so
 * removing a row has to close that row's dialog first. The profit table stands apart and is
 * recalculated when it opens or its refresh button is pressed.
 */
#include "client/idle/tabs/smelters/kelv_tab_body_smelters_and_crafters.hpp"

#include <algorithm>
#include <cmath>

#include "client/idle/tabs/panel_kit/kelv_asset_rows.hpp"
#include "client/idle/tabs/panel_kit/kelv_owned_assets.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_kit.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/table.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/idle/techs/kelv_tech.hpp"

namespace quorvel {

using namespace engine;
using LargeNumberFormatter::FormatNumber;

namespace {

/// Each cost of a recipe takes one width, so that the costs of the recipes in the list stand in columns.
constexpr float kCostFigureWidth = 110;
/// The lists of recipes and of their profits scroll past these heights, so that their dialogs fit a laptop's screen.
constexpr float kRecipesHeight = 420;
constexpr float kProfitsHeight = 460;

// Held in run state and not in a row, because opening the dialog from one row must close the one
// opened from another, and because the scroll position has to outlast the dialog.
struct SmelterSlots {
    Handle<KelvSwitchRecipeDialog> SwitchDialog;
    /// The row whose building the open switch dialog chooses for.
    Handle<KelvTabBodySmelterOrCrafterRow> SwitchFor;
    /// Where each kind's switch dialog was scrolled when a recipe was last chosen: smelters true, crafters false.
    Dictionary<bool, float> LastScrollPosition;
};

SmelterSlots& Slots() {
    return RunState<SmelterSlots>();
}

/// A switch dialog chooses for its row's building, and goes with the row: a battle took the building, or another
/// session is shown.
void CloseSwitchDialogOf(const KelvTabBodySmelterOrCrafterRow* row) {
    SmelterSlots& slots = Slots();
    // Also closes a dialog whose row is already gone, since a choice in it would reach no
    // building. A dialog that belongs to another living row stays open.
    if (slots.SwitchDialog && (!slots.SwitchFor || slots.SwitchFor.Get() == row)) {
        slots.SwitchDialog->CloseDialog();
    }
}

std::vector<std::shared_ptr<KelvAssetSmelterOrCrafter>> Owned(const KelvSessionPlayer& sp) {
    // Rows added later are placed by this same index, so a fresh load and a later addition agree
    // on the order.
    return OwnedAssets<KelvAssetSmelterOrCrafter>(sp, &KelvAssetSmelterOrCrafter::SmelterOrCrafterIndex);
}

std::vector<KelvResourceType> SortedTypes(const Dictionary<KelvResourceType, double>& amounts) {
    std::vector<KelvResourceType> types;
    for (const auto& [type, amount] : amounts) {
        types.push_back(type);
    }
    // Ordered by the enum's value, so the same resources stand in the same order in every recipe
    // that uses them, whatever order the dictionary yields.
    std::ranges::sort(types);
    return types;
}

std::string StockText(const KelvSessionPlayer& sp, KelvResourceType type) {
    return FormatNumber(KelvPanelKit::Stock(sp, type), true, 2, 0, true);
}

// An absent resource counts as 0. Searching with find also leaves the const dictionary unchanged,
// which indexing could not do.
double Lookup(const Dictionary<KelvResourceType, double>& amounts, KelvResourceType type) {
    const auto found = amounts.find(type);
    return found == amounts.end() ? 0 : found->second;
}

}  // namespace

KelvTabBodySmeltersAndCrafters::KelvTabBodySmeltersAndCrafters(KelvPanelHost& root)
    : _root(root), _highlighter(std::make_unique<KelvPanelKit::RowHighlighter>()) {}

// Defaulted here, where RowHighlighter is a complete type for the unique pointer to delete.
KelvTabBodySmeltersAndCrafters::~KelvTabBodySmeltersAndCrafters() = default;

void KelvTabBodySmeltersAndCrafters::Build() {
    Content(
        Column(
            Row(Heading("Smelters and crafters").Grow(),
                SecondaryButton(StatsBtn, "Recipes").Small().WithIcon("bar_chart"))
                .Gap(Theme::kItemGap),
            Scroll(Column(Section("Smelters", Column().Gap(Theme::kItemGap).As(SmeltersContainer)).As(SmeltersSection),
                          Section("Crafters", Column().Gap(Theme::kItemGap).As(CraftersContainer)).As(CraftersSection))
                       .Gap(Theme::kGroupGap))
                .As(ScrollView)
                .GrowHeight())
            .Gap(Theme::kItemGap)
            .Padding(Theme::kItemGap));
    // Hidden at first; the Refresh at the end of ResetToSession decides whether the player has
    // earned it.
    StatsBtn->Owner().SetActive(false);
    StatsBtn->Clicked.Add(*this, [this] { StatsClicked(); });
    ResetToSession();
}

void KelvTabBodySmeltersAndCrafters::ResetToSession() {
    // Dialogs are closed while the rows still exist and can be matched with the row the dialog was
    // opened for. Only then are the rows forgotten and their objects destroyed.
    for (const auto& [id, row] : _existing) {
        CloseSwitchDialogOf(row.Get());
    }
    _existing.clear();
    SmeltersContainer->DestroyChildren();
    CraftersContainer->DestroyChildren();
    for (const auto& asset : Owned(_root.SessionPlayer())) {
        // Passing true skips the placing of each row, as the rows are already created in the order
        // Owned gives. The sections are shown or hidden once, by the Refresh after the loop.
        NewSmelterOrCrafterAdded(*asset, true);
    }
    Refresh();
}

void KelvTabBodySmeltersAndCrafters::NewSmelterOrCrafterAdded(KelvAssetSmelterOrCrafter& asset, bool initialLoad) {
    Object& parent = asset.IsSmelter ? *SmeltersContainer : *CraftersContainer;
    KelvTabBodySmelterOrCrafterRow* row = KelvAssetRows::Add(
        _existing,
        asset.ID, [&]() -> auto& { return CreateView<KelvTabBodySmelterOrCrafterRow>(&parent, _root, asset); });
    // A null row means that Add made none, so there is nothing to place.
    if (row && !initialLoad) {
        // Smelters and crafters stand in lists of their own.
        KelvAssetRows::PlaceInOrder(
            _existing, *row, asset,
            [&asset](const KelvTabBodySmelterOrCrafterRow& each) -> const KelvAssetSmelterOrCrafter* {
                // Returning null leaves a row out of the comparison, so a new crafter is placed
                // among the crafters even though _existing also holds the smelters.
                return each.Asset().IsSmelter == asset.IsSmelter ? &each.Asset() : nullptr;
            },
            &KelvAssetSmelterOrCrafter::SmelterOrCrafterIndex);
    }
}

void KelvTabBodySmeltersAndCrafters::SmelterOrCrafterRemoved(const KelvAssetSmelterOrCrafter& asset) {
    // The dialog has to be closed before Remove, while the row can still be compared with the one
    // the dialog chooses for.
    if (const auto found = _existing.find(asset.ID); found != _existing.end() && found->second) {
        CloseSwitchDialogOf(found->second.Get());
    }
    KelvAssetRows::Remove(_existing, asset.ID);
}

void KelvTabBodySmeltersAndCrafters::Refresh() {
    // The button appears from the third step of the Statistics advancement: a value of 2 hides it
    // and 3 shows it. It is checked at each refresh, so it appears without rebuilding the tab.
    StatsBtn->Owner().SetActive(_root.SessionPlayer().Player().GetAdvancementValue(KelvAPType::Statistics) >= 3);
    // A section without a living row is hidden with its heading. If the player has two smelters
    // and no crafter, the Crafters heading disappears.
    bool smelters = false;
    bool crafters = false;
    for (const auto& [id, row] : _existing) {
        if (row) {
            row->Refresh();
            (row->Asset().IsSmelter ? smelters : crafters) = true;
        }
    }
    SmeltersSection->SetActive(smelters);
    CraftersSection->SetActive(crafters);
}

void KelvTabBodySmeltersAndCrafters::Highlight(const KelvAssetSmelterOrCrafter& asset) {
    const auto found = _existing.find(asset.ID);
    // A request can name an asset that has no row here, or whose row is gone; it is logged and
    // otherwise ignored.
    if (found == _existing.end() || !found->second) {
        Logging::Log("KelvTabBodySmeltersAndCrafters", "Ignoring call to highlight non-existent asset " + asset.ID);
        return;
    }
    _highlighter->Highlight(found->second->Owner(), *found->second->HighlightImage, ScrollView.Get());
}

void KelvTabBodySmeltersAndCrafters::StatsClicked() {
    // Closing the old dialog first keeps at most one open and makes the new one start from current
    // figures.
    if (_statsDialog) {
        _statsDialog->CloseDialog();
    }
    _statsDialog = ShowDialog<KelvRecipeStatsDialog>(_root.GenericContainer(), _root.Stack(), _root);
}

// The asset is held by reference, so the row must not outlive it. That is why the tab has to be
// told when an asset is removed.
KelvTabBodySmelterOrCrafterRow::KelvTabBodySmelterOrCrafterRow(KelvPanelHost& root, KelvAssetSmelterOrCrafter& asset)
    : _root(root), _asset(asset) {}

// Gives the one open dialog whichever row opened it, or null; it does not mean that the dialog
// belongs to this row.
KelvSwitchRecipeDialog* KelvTabBodySmelterOrCrafterRow::SwitchDialog() {
    return Slots().SwitchDialog.Get();
}

void KelvTabBodySmelterOrCrafterRow::Build() {
    Content(Column(Row(KelvPanelKit::StructureGlyph(_asset.IsSmelter ? StructureType::Smelter : StructureType::Crafter,
                                                    Theme::kRowPictureSize),
                       Line(NameLabel, KelvPanelKit::AssetName(_root, _asset)).Grow(),
                       SecondaryButton(SwitchRecipeBtn, "Switch recipe").Small().WithIcon("swap_horiz"))
                       .Gap(Theme::kItemGap),
                   Caption("Inactive: choose a recipe to start it.").As(InactiveContainer),
                   Column(Row(Row().Gap(Theme::kTightGap).As(MakingContainer).Grow(),
                              Wrap().Gap(Theme::kItemGap).As(ResourcesContainer))
                              .Gap(Theme::kItemGap),
                          Row(FractionSlider(ProgressSlider, 0, 1, 0).Grow().Disabled(),
                              Caption(ProgressLabel).Width(Theme::kThumbnailWidth * 1.5f).RightAligned())
                              .Gap(Theme::kItemGap))
                       .Gap(Theme::kTightGap)
                       .As(ActiveContainer))
                .Gap(Theme::kItemGap)
                .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
                .Radius(Theme::kPanelRadius)
                .Background(Theme::kRaised)
                .As(HighlightImage));
    // The dialog's Build asserts that the session is not read-only, so the button that leads there
    // must not work in such a session.
    SwitchRecipeBtn->SetInteractable(!_root.ReadOnly());
    SwitchRecipeBtn->Clicked.Add(*this, [this] { SwitchRecipeClicked(); });
    Refresh();
}

void KelvTabBodySmelterOrCrafterRow::Refresh() {
    const KelvSessionPlayer& sp = _root.SessionPlayer();
    // Both containers are built once and one of them shows at a time, depending on whether a
    // recipe is chosen.
    ActiveContainer->SetActive(_asset.Producing.has_value());
    InactiveContainer->SetActive(!_asset.Producing.has_value());
    // Stays null when nothing is being produced, and also when the product is not among the
    // player's recipes. The code below handles both the same way.
    const KelvRecipe* recipe = nullptr;
    if (_asset.Producing) {
        if (const auto found = sp.Recipes.find(*_asset.Producing); found != sp.Recipes.end()) {
            recipe = found->second.get();
        }
    }
    Dictionary<KelvResourceType, double> requirements;
    if (recipe) {
        // Asked for at every refresh, because the actual amounts depend on the player's state and
        // can change while the recipe stays the same.
        requirements = recipe->ActualRequires(sp);
    }
    // Icons and labels are rebuilt only when another recipe is shown; otherwise just the texts
    // change. Without this test each refresh would destroy and recreate the row's resource
    // figures.
    if (recipe != _recipeShowingOpt) {
        MakingContainer->DestroyChildren();
        ResourcesContainer->DestroyChildren();
        // The label references are dropped together with the objects they point to, so that the
        // code below does not write to labels of the previous recipe.
        _resourcesLabels.clear();
        _makingLabel = {};
        if (recipe) {
            Append(*MakingContainer,
                   {KelvPanelKit::ResourceIcon(recipe->Produces, Theme::kLeadIconSize), Line(_makingLabel)});
            for (const KelvResourceType type : SortedTypes(requirements)) {
                LabelRef label;
                Append(*ResourcesContainer, {KelvPanelKit::ResourceFigure(
                                                _root, type, label, [type] { return KelvResource::Get(type).Name; })});
                _resourcesLabels[type] = label;
            }
        }
        _recipeShowingOpt = recipe;
    }
    for (const auto& [type, label] : _resourcesLabels) {
        if (label) {
            // Stock stands before the slash and the need of one batch after it. Lookup gives 0 for
            // a resource that the recipe has stopped requiring since the labels were made.
            label->SetText(StockText(sp, type) + "/" + FormatNumber(Lookup(requirements, type), true, 2, 0, true));
        }
    }
    if (recipe) {
        // The share of the batch that is done: 45 ticks of a recipe that takes 60 give 0.75, shown
        // as 75%.
        const float progress = static_cast<float>(_asset.TicksSmelted) / static_cast<float>(recipe->Ticks);
        ProgressSlider->SetValueSilently(progress);
        // Zero ticks means the batch has not begun, which is reported as waiting and not as 0%.
        // The clamp keeps the label at 100% if the ticks exceed the recipe's, as 70 of 60 would
        // otherwise read as about 117%.
        ProgressLabel->SetText(_asset.TicksSmelted == 0
                                   ? std::string("Waiting for Resources")
                                   : ZkUtility::FormatFloat(std::clamp(progress, 0.0f, 1.0f) * 100, 0, false, true) +
                                         "%");
        if (_makingLabel) {
            _makingLabel->SetText(KelvResource::Get(recipe->Produces).Name + " (" + StockText(sp, recipe->Produces) +
                                  ")");
        }
    } else {
        ProgressSlider->SetValueSilently(0);
        ProgressLabel->SetText("Inactive");
    }
    // Keeps the stock figures in the dialog current while it is open. Any row's refresh does this,
    // not just that of the row which opened it.
    if (KelvSwitchRecipeDialog* open = SwitchDialog()) {
        open->Refresh();
    }
}

void KelvTabBodySmelterOrCrafterRow::SwitchRecipeClicked() {
    if (KelvSwitchRecipeDialog* open = SwitchDialog()) {
        open->CloseDialog();
    }
    // The dialog lives in the generic container, outside this row, so the callback holds a handle
    // and does nothing once the row is destroyed.
    auto choose = [self = Handle<KelvTabBodySmelterOrCrafterRow>(*this)](const KelvRecipe* recipeOrNone) {
        if (!self) {
            return;
        }
        // The change is made inside the action so that the screen controls whether and when it
        // happens. The row is tested again in there because it may have gone by the time the
        // action runs.
        self->_root.TakeAction("SwitchedRecipe", [self, recipeOrNone] {
            if (self) {
                self->_asset.SetRecipe(self->_root.SessionPlayer(), recipeOrNone);
            }
            // Closed from within the action, so the dialog stays open if the action is not carried
            // out.
            if (KelvSwitchRecipeDialog* open = SwitchDialog()) {
                open->CloseDialog();
            }
        });
    };
    // Set before the new dialog opens, so that the slots do not pair the new dialog with the row
    // of the previous one.
    Slots().SwitchFor = *this;
    Slots().SwitchDialog = ShowDialog<KelvSwitchRecipeDialog>(_root.GenericContainer(), _root.Stack(), _root,
                                                              _asset.IsSmelter, _asset.Producing.has_value(), choose);
}

// active decides whether the deactivate button is shown. select receives the chosen recipe, or
// null to stop the building, and the dialog leaves closing itself to that callback.
KelvSwitchRecipeDialog::KelvSwitchRecipeDialog(StackRef stack, KelvPanelHost& root, bool isSmelter, bool active,
                                               std::function<void(const KelvRecipe*)> select)
    : Dialog(stack), _root(root), _isSmelter(isSmelter), _active(active), _select(std::move(select)) {}

void KelvSwitchRecipeDialog::Build() {
    Assert::Fatal(!_root.ReadOnly());
    DialogWindow(_isSmelter ? "Smelter recipe" : "Crafter recipe",
                 Scroll(Column().Gap(Theme::kItemGap).As(RecipesContainer)).As(Scroller).MaxHeight(kRecipesHeight),
                 Actions(DangerButton(DeactivateBtn, std::string("Deactivate ") + (_isSmelter ? "Smelter" : "Crafter"))
                             .Named("DeactivateBtn")))
        .Width(Theme::kMediumDialogWidth);
    std::vector<const KelvRecipe*> recipes;
    for (const auto& [product, recipe] : _root.SessionPlayer().Recipes) {
        // Smelters and crafters never offer each other's recipes; the split is by how the recipe
        // is made, not by what it produces.
        if (recipe->IsSmelted == _isSmelter) {
            recipes.push_back(recipe.get());
        }
    }
    // Shortest recipes first, and equal ones keep the order they were collected in: ticks of 60,
    // 20 and 60 become 20 and then the two 60s as they stood.
    std::ranges::stable_sort(recipes, {}, &KelvRecipe::Ticks);
    for (const KelvRecipe* recipe : recipes) {
        _rows.push_back(
            CreateView<KelvSwitchRecipeRow>(RecipesContainer.Get(), _root, *recipe, [this](const KelvRecipe* chosen) {
                // The position is stored before _select, because the choice can close the dialog
                // and take the scroller with it. Smelters and crafters are remembered apart, since
                // their lists differ in length.
                Slots().LastScrollPosition[_isSmelter] = Scroller->NormalizedPosition().y;
                _select(chosen);
            }));
    }
    if (recipes.empty()) {
        Append(*RecipesContainer, {Caption("You know no recipe of this kind yet. Conquer territories with recipes "
                                           "to learn them.")});
    }
    // Taken from the building's state when the dialog was opened; Refresh does not look at it
    // again.
    DeactivateBtn->Owner().SetActive(_active);
    // Null stands for no recipe. The scroll position is not stored on this path, so the one from
    // the last chosen recipe remains.
    DeactivateBtn->Clicked.Add(*this, [this] { _select(nullptr); });
    Refresh();
    if (const auto found = Slots().LastScrollPosition.find(_isSmelter); found != Slots().LastScrollPosition.end()) {
        // The rows were only just added and have no size yet. The layout must run first, because a
        // normalized position refers to the height of the content.
        ForceLayoutPass();
        Scroller->SetNormalizedPosition(kVertical, found->second);
    }
}

void KelvSwitchRecipeDialog::Refresh() {
    for (const auto& row : _rows) {
        if (row) {
            row->Refresh();
        }
    }
}

// The recipe is held by reference and handed on by address when chosen, so it must live as long as
// the row; it comes from the session player's recipes.
KelvSwitchRecipeRow::KelvSwitchRecipeRow(KelvPanelHost& root, const KelvRecipe& rec,
                                         std::function<void(const KelvRecipe*)> select)
    : _root(root), _rec(rec), _select(std::move(select)) {}

void KelvSwitchRecipeRow::Build() {
    Content(Row(KelvPanelKit::ResourceIcon(_rec.Produces, Theme::kLeadIconSize),
                Column(Line(MakingText), Caption(DurationLabel), Wrap().Gap(Theme::kItemGap).As(ResourcesContainer))
                    .Gap(Theme::kTightGap)
                    .Grow(),
                PrimaryButton(SelectBtn, "Choose").Small())
                .Gap(Theme::kItemGap)
                .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
                .Radius(Theme::kControlRadius)
                .Background(Theme::kRaised));
    SelectBtn->SetInteractable(!_root.ReadOnly());
    SelectBtn->Clicked.Add(*this, [this] { _select(&_rec); });
    // Set once here and not in Refresh, so the duration is the one that held when the dialog
    // opened. The displayed ticks are read as seconds.
    DurationLabel->SetText(SharedUtility::TurnForFriendlyStringWithSeconds(
        TimeSpan::FromSeconds(_rec.TicksForDisplay(_root.SessionPlayer(), false)), true, false));
    // The labels follow the recipe's basic requirements, while Refresh fills in the actual
    // amounts, so a resource that the player no longer has to pay keeps its place and reads 0.
    for (const KelvResourceType type : SortedTypes(_rec.Requires)) {
        LabelRef label;
        Append(*ResourcesContainer, {KelvPanelKit::ResourceFigure(_root, type, label, [type] {
                                         return KelvResource::Get(type).Name;
                                     }).MinWidth(kCostFigureWidth)});
        _costLabels[type] = label;
    }
    Refresh();
}

void KelvSwitchRecipeRow::Refresh() {
    const KelvSessionPlayer& sp = _root.SessionPlayer();
    MakingText->SetText(KelvResource::Get(_rec.Produces).Name + " (" + StockText(sp, _rec.Produces) + ")");
    // Recalculated so that a change in the player's costs shows while the dialog is open.
    const Dictionary<KelvResourceType, double> actual = _rec.ActualRequires(sp);
    for (const auto& [type, label] : _costLabels) {
        if (label) {
            label->SetText(StockText(sp, type) + "/" + FormatNumber(Lookup(actual, type), false, 2, 0, false));
        }
    }
}

KelvRecipeStatsDialog::KelvRecipeStatsDialog(StackRef stack, KelvPanelHost& root) : Dialog(stack), _root(root) {}

void KelvRecipeStatsDialog::Build() {
    DialogWindow("Recipes",
                 // Narrow enough that every column shows in the widest dialog; a phone scrolls across it.
                 ScrollBoth(TableOf(TableView, {TableHeader({}, "Recipe", 108, Table::SortTMPStrings),
                                                TableHeader({}, "Cost", 52, Table::SortTMPLargeNumbers),
                                                TableHeader({}, "Profit", 52, Table::SortTMPLargeNumbers),
                                                TableHeader({}, "Profit/sec", 72, Table::SortTMPLargeNumbers),
                                                TableHeader({}, "Can make", 76, Table::SortTMPLargeNumbers),
                                                TableHeader({}, "Have", 48, Table::SortTMPLargeNumbers),
                                                TableHeader({}, "Making", 56, Table::SortTMPInts),
                                                TableHeader({}, "For techs", 72, Table::SortTMPLargeNumbers)}))
                     .MaxHeight(kProfitsHeight),
                 Actions(SecondaryButton(RefreshBtn, "Refresh").WithIcon("refresh")))
        .Width(Theme::kWideDialogWidth);
    // The table does not follow the game by itself; the figures are those of the moment it was
    // opened or last refreshed.
    RefreshBtn->Clicked.Add(*this, [this] { RebuildData(); });
    RebuildData();
}

// Works out the table's cells as text, using the host and none of the dialog's controls. The
// result has one entry for each recipe, keyed by the number of the product's type, and its cells
// stand in the order of the table's headers.
Dictionary<std::string, std::vector<std::string>> KelvRecipeStatsDialog::Data(const KelvPanelHost& root) {
    const KelvSessionPlayer& sp = root.SessionPlayer();
    Dictionary<KelvResourceType, int> inProgress;
    for (const auto& asset : Owned(sp)) {
        // Counts buildings whose batch has begun. Of three set to the same recipe with one still
        // waiting for resources, two are counted.
        if (asset->Producing && asset->TicksSmelted > 0) {
            inProgress[*asset->Producing] += 1;
        }
    }
    Dictionary<KelvResourceType, double> neededForTechs;
    for (const auto& [id, tech] : sp.Level().Techs) {
        // Adds up what is still to be paid for techs the player can see but does not own. Hidden
        // techs are left out, so the column does not hint at them.
        if (!sp.OwnsTech(*tech) && root.CanSeeTech(*tech)) {
            for (const auto& [type, amount] : tech->ActualCost(sp)) {
                neededForTechs[type] += amount;
            }
        }
    }
    auto number = [](double value) { return FormatNumber(value, false, 2, 0, false); };
    Dictionary<std::string, std::vector<std::string>> data;
    for (const auto& [product, recipe] : sp.Recipes) {
        const Dictionary<KelvResourceType, double> requirements = recipe->ActualRequires(sp);
        const double seconds = recipe->TicksForDisplay(sp, false);
        double cost = 0;
        // A recipe that takes nothing can be made without end; the column shows nothing for it.
        std::optional<double> canMake;
        for (const auto& [type, amount] : requirements) {
            // The cost is what the ingredients would fetch if sold, so the profit is the gain over
            // selling them. With 10 of one at a price of 2 and 5 of another at 4 the cost is 40; a
            // product sold at 100 then earns 60, or 2 a second over 30 seconds.
            cost += sp.ActualSellPrice(type, false) * amount;
            const double batches = KelvPanelKit::Stock(sp, type) / amount;
            // The scarcest ingredient sets the limit. With 35 in stock at 10 a batch and 12 at 5 a
            // batch the quotients are 3.5 and 2.4; the smaller is kept and rounded down to 2 for
            // display.
            canMake = canMake ? std::min(*canMake, batches) : batches;
        }
        const double price = sp.ActualSellPrice(recipe->Produces, false);
        const auto making = inProgress.find(recipe->Produces);
        data[std::to_string(static_cast<int>(recipe->Produces))] = {
            KelvResource::Get(recipe->Produces).Name,
            number(cost),
            number(price - cost),
            number((price - cost) / seconds),
            canMake ? number(std::floor(*canMake)) : std::string(),
            number(std::floor(KelvPanelKit::Stock(sp, recipe->Produces))),
            std::to_string(making == inProgress.end() ? 0 : making->second),
            number(Lookup(neededForTechs, recipe->Produces)),
        };
    }
    return data;
}

void KelvRecipeStatsDialog::RebuildData() {
    Dictionary<std::string, std::vector<Node>> rows;
    for (const auto& [key, cells] : Data(_root)) {
        std::vector<Node> nodes;
        for (const std::string& cell : cells) {
            nodes.push_back(TableCell(cell).Centered());
        }
        rows[key] = std::move(nodes);
    }
    // Comes before Rebuild because the first call is made from Build, when the table has only just
    // been created.
    TableView->CheckInit();
    TableView->Rebuild(rows);
}

}  // namespace quorvel
