#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/idle/tabs/panel_kit/kelv_owned_assets.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/idle/resources/kelv_resource.hpp"

namespace quorvel {

class KelvAssetMarket;
class KelvPanelHost;
class KelvTabBodyResourceRow;
class KelvTabBodyMarketRow;
class SliderDouble;
struct KelvGetClanRequestsReturn;
namespace KelvPanelKit {
class RowHighlighter;
}

/// What a player holds of each resource of one kind, to sell: the ore page, or the page of alloys and items, which
/// also lists the markets.
class KelvTabBodyResources final : public engine::View {
public:
    KelvTabBodyResources(KelvPanelHost& root, bool isOre);
    ~KelvTabBodyResources() override;

    engine::LabelRef HeaderLabel, NameLabel, EmptyLabel;
    engine::ObjectRef ResourcesContainer, MarketsContainer, MarketRows, SellContainer, SelectResourceContainer,
        IconContainer;
    engine::ScrollViewRef ScrollView;
    engine::SliderRef SellSlider;
    engine::ButtonRef SellBtn, ClanRequestsBtn;

    /// Opens the clan's requests once they are fetched; the clan requests dialog fills it.
    static std::function<void(KelvPanelHost&, KelvGetClanRequestsReturn)>& OpenClanRequests();

    void ResetToSession();
    void Refresh();
    /// What an empty page says of what fills it.
    static std::string EmptyText(bool isOre);
    void SelectResource(KelvResourceType type);
    void SellClicked();
    void ClanRequestsClicked();
    void NewMarketAdded(KelvAssetMarket& market);
    void MarketRemoved(const KelvAssetMarket& market);
    void RefreshMarketResourceCosts(const KelvAssetMarket& market);
    void HighlightMarket(const KelvAssetMarket& market);

    bool IsOre() const { return _isOre; }
    std::vector<KelvTabBodyResourceRow*> Rows() const;
    bool HasSelection() const { return _selected.has_value(); }
    bool HasSoldResources() const { return _hasSoldResources; }
    const Dictionary<std::string, engine::Handle<KelvTabBodyMarketRow>>& Markets() const { return _markets; }
    /// How many whole units the sell button sells: one at the slider's left end, all at its right.
    static double ToSell(double held, double slider);

private:
    void Build() override;
    /// The resources of this page that the player holds or can make, cheapest to sell first.
    std::vector<KelvResourceType> Listed() const;
    void CreateItemRow(KelvResourceType type);
    KelvTabBodyMarketRow& CreateMarketRow(KelvAssetMarket& market);
    void Reorder();

    KelvPanelHost& _root;
    bool _isOre;
    Dictionary<KelvResourceType, engine::Handle<KelvTabBodyResourceRow>> _rows;
    std::optional<KelvResourceType> _selected;
    Dictionary<std::string, engine::Handle<KelvTabBodyMarketRow>> _markets;
    bool _hasSoldResources = false;
    std::unique_ptr<KelvPanelKit::RowHighlighter> _highlighter;
};

/// One resource held.
class KelvTabBodyResourceRow final : public engine::View {
public:
    KelvTabBodyResourceRow(KelvPanelHost& root, KelvResourceType type, std::function<void(KelvResourceType)> select);

    engine::LabelRef NameLabel, QuantityLabel, SellsForLabel;
    engine::ButtonRef SelectBtn;
    engine::ObjectRef SelectedHighlight;
    engine::PanelRef Background;

    KelvResourceType Resource() const { return _resource; }
    void Refresh();
    void SetSelected(bool selected);

private:
    void Build() override;

    KelvPanelHost& _root;
    KelvResourceType _resource;
    std::function<void(KelvResourceType)> _select;
};

class KelvMarketDialog;

/// One market and its prices.
class KelvTabBodyMarketRow final : public engine::View {
public:
    KelvTabBodyMarketRow(KelvPanelHost& root, KelvAssetMarket& market);

    engine::LabelRef NameLabel;
    engine::ObjectRef ResourcesContainer;
    engine::ButtonRef OpenBtn;
    engine::PanelRef HighlightImage;

    KelvAssetMarket& Market() const { return _market; }
    KelvMarketDialog* Dialog() const { return _dialog.Get(); }
    void RefreshResources();
    void Refresh();
    void Open();

private:
    void Build() override;

    KelvPanelHost& _root;
    KelvAssetMarket& _market;
    engine::Handle<KelvMarketDialog> _dialog;
};

class KelvMarketDialogRow;

/// Buys goods from a market; each purchase raises its prices. It closes once the player no longer holds the market.
class KelvMarketDialog final : public Dialog {
public:
    KelvMarketDialog(StackRef stack, KelvPanelHost& root, KelvAssetMarket& market);
    ~KelvMarketDialog() override;

    engine::ObjectRef SelectResourceContainer, Resources, PurchaseContainer, IconContainer;
    engine::LabelRef NameLabel, FootnoteBelowPurchaseBtnLabel;
    engine::SliderRef Slider;
    engine::InputFieldRef NumToBuyBox;
    engine::ButtonRef PurchaseBtn;

    void SelectResource(KelvResourceType type);
    void Refresh();
    void PurchaseClicked();
    const Dictionary<KelvResourceType, engine::Handle<KelvMarketDialogRow>>& DialogRows() const { return _rows; }

private:
    void Build() override;
    /// The market while the player holds it.
    KelvAssetMarket* Market() const;

    KelvPanelHost& _root;
    const HeldAsset<KelvAssetMarket> _market;
    std::unique_ptr<SliderDouble> _sliderDouble;
    Dictionary<KelvResourceType, engine::Handle<KelvMarketDialogRow>> _rows;
    std::optional<KelvResourceType> _selected;
};

/// One good of a market, with the price of the next unit.
class KelvMarketDialogRow final : public engine::View {
public:
    KelvMarketDialogRow(KelvPanelHost& root, KelvResourceType type, const KelvAssetMarket& market,
                        std::function<void(KelvResourceType)> select);

    engine::LabelRef NameLabel, PriceLabel;
    engine::ButtonRef SelectBtn;

    void Refresh();

private:
    void Build() override;

    KelvPanelHost& _root;
    KelvResourceType _resource;
    const KelvAssetMarket& _market;
    std::function<void(KelvResourceType)> _select;
};

}  // namespace quorvel
