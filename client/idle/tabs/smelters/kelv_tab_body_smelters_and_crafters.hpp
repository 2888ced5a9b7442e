#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/idle/resources/kelv_resource.hpp"

namespace quorvel {

class KelvAssetSmelterOrCrafter;
class KelvPanelHost;
class KelvTabBodySmelterOrCrafterRow;
class KelvRecipeStatsDialog;
class KelvSwitchRecipeDialog;
class Table;
class TableHeaderCell;
struct KelvRecipe;
namespace KelvPanelKit {
class RowHighlighter;
}

/// The smelters and the crafters that the player owns, each with its recipe and the progress of its batch.
class KelvTabBodySmeltersAndCrafters final : public engine::View {
public:
    explicit KelvTabBodySmeltersAndCrafters(KelvPanelHost& root);
    ~KelvTabBodySmeltersAndCrafters() override;

    engine::ObjectRef SmeltersContainer, CraftersContainer, SmeltersSection, CraftersSection;
    engine::ScrollViewRef ScrollView;
    engine::ButtonRef StatsBtn;

    void ResetToSession();
    void NewSmelterOrCrafterAdded(KelvAssetSmelterOrCrafter& asset, bool initialLoad);
    void SmelterOrCrafterRemoved(const KelvAssetSmelterOrCrafter& asset);
    void Refresh();
    void Highlight(const KelvAssetSmelterOrCrafter& asset);
    void StatsClicked();

    const Dictionary<std::string, engine::Handle<KelvTabBodySmelterOrCrafterRow>>& Rows() const { return _existing; }
    KelvRecipeStatsDialog* StatsDialog() const { return _statsDialog.Get(); }

private:
    void Build() override;

    KelvPanelHost& _root;
    Dictionary<std::string, engine::Handle<KelvTabBodySmelterOrCrafterRow>> _existing;
    std::unique_ptr<KelvPanelKit::RowHighlighter> _highlighter;
    engine::Handle<KelvRecipeStatsDialog> _statsDialog;
};

/// One smelter or crafter.
class KelvTabBodySmelterOrCrafterRow final : public engine::View {
public:
    KelvTabBodySmelterOrCrafterRow(KelvPanelHost& root, KelvAssetSmelterOrCrafter& asset);

    engine::LabelRef NameLabel, ProgressLabel;
    engine::ButtonRef SwitchRecipeBtn;
    engine::ObjectRef InactiveContainer, ActiveContainer, ResourcesContainer, MakingContainer;
    engine::SliderRef ProgressSlider;
    engine::PanelRef HighlightImage;

    KelvAssetSmelterOrCrafter& Asset() const { return _asset; }
    void Refresh();
    void SwitchRecipeClicked();
    /// The switch dialog that a row opened last; one for all rows.
    static KelvSwitchRecipeDialog* SwitchDialog();

private:
    void Build() override;

    KelvPanelHost& _root;
    KelvAssetSmelterOrCrafter& _asset;
    const KelvRecipe* _recipeShowingOpt = nullptr;
    engine::LabelRef _makingLabel;
    Dictionary<KelvResourceType, engine::LabelRef> _resourcesLabels;
};

class KelvSwitchRecipeRow;

/// Picks the recipe of a smelter or a crafter, or stops it.
class KelvSwitchRecipeDialog final : public Dialog {
public:
    /// `active`: the building makes something now, which it may be told to stop.
    KelvSwitchRecipeDialog(StackRef stack, KelvPanelHost& root, bool isSmelter, bool active,
                           std::function<void(const KelvRecipe*)> select);

    engine::ScrollViewRef Scroller;
    engine::ObjectRef RecipesContainer;
    engine::ButtonRef DeactivateBtn;

    void Refresh();
    const std::vector<engine::Handle<KelvSwitchRecipeRow>>& RecipeRows() const { return _rows; }

private:
    void Build() override;

    KelvPanelHost& _root;
    bool _isSmelter;
    bool _active;
    std::function<void(const KelvRecipe*)> _select;
    std::vector<engine::Handle<KelvSwitchRecipeRow>> _rows;
};

/// One recipe to choose, with its duration and what it takes.
class KelvSwitchRecipeRow final : public engine::View {
public:
    KelvSwitchRecipeRow(KelvPanelHost& root, const KelvRecipe& rec, std::function<void(const KelvRecipe*)> select);

    engine::ButtonRef SelectBtn;
    engine::ObjectRef ResourcesContainer;
    engine::LabelRef DurationLabel, MakingText;

    const KelvRecipe& Recipe() const { return _rec; }
    void Refresh();

private:
    void Build() override;

    KelvPanelHost& _root;
    const KelvRecipe& _rec;
    std::function<void(const KelvRecipe*)> _select;
    Dictionary<KelvResourceType, engine::LabelRef> _costLabels;
};

/// Compares every recipe the player knows: what it costs, earns and needs.
class KelvRecipeStatsDialog final : public Dialog {
public:
    KelvRecipeStatsDialog(StackRef stack, KelvPanelHost& root);

    engine::ButtonRef RefreshBtn;
    engine::Handle<Table> TableView;

    /// The cells of each recipe by product number, in column order.
    static Dictionary<std::string, std::vector<std::string>> Data(const KelvPanelHost& root);
    void RebuildData();

private:
    void Build() override;

    KelvPanelHost& _root;
};

}  // namespace quorvel
