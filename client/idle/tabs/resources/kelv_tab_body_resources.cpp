#include "client/idle/tabs/resources/kelv_tab_body_resources.hpp"

#include <algorithm>
#include <cmath>

#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_kit.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/text.hpp"
#include "client/ui/widgets/slider_helpers.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/session/kelv_asset_names.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/protocol/idle/kelv_clan_request.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;
using LargeNumberFormatter::FormatNumber;

namespace {

/// Room for a row's "Select" button, which the chosen row's mark takes in its place.
constexpr float kSelectWidth = 72;

struct ResourceSlots {
    std::function<void(KelvPanelHost&, KelvGetClanRequestsReturn)> OpenClanRequests;
};

void ShowOnly(Object& container, Node content) {
    ReplaceChildren(container, content);
}

}  // namespace

std::function<void(KelvPanelHost&, KelvGetClanRequestsReturn)>& KelvTabBodyResources::OpenClanRequests() {
    return RunState<ResourceSlots>().OpenClanRequests;
}

double KelvTabBodyResources::ToSell(double held, double slider) {
    const double have = std::floor(held);
    return std::min(have, std::floor((have - 1) * slider + 1));
}

KelvTabBodyResources::KelvTabBodyResources(KelvPanelHost& root, bool isOre)
    : _root(root), _isOre(isOre), _highlighter(std::make_unique<KelvPanelKit::RowHighlighter>()) {}

KelvTabBodyResources::~KelvTabBodyResources() = default;

void KelvTabBodyResources::Build() {
    Content(Column(Row(Heading(HeaderLabel, _isOre ? "Ore" : "Items/Alloys").Grow(),
                       SecondaryButton(ClanRequestsBtn, "Clan requests").Small().WithIcon("groups"))
                       .Gap(Theme::kItemGap),
                   Caption("Choose a resource to sell it.").As(SelectResourceContainer),
                   Paragraph(EmptyLabel, EmptyText(_isOre)).Tint(Theme::kMutedText).Hidden(),
                   Row(Row().As(IconContainer), Line(NameLabel).Grow(), FractionSlider(SellSlider, 0, 1, 0).Grow(2),
                       KelvPanelKit::SpendButton(SellBtn).Small().Named("SellBtn"))
                       .Gap(Theme::kItemGap)
                       .As(SellContainer),
                   Scroll(Column(Column().Gap(Theme::kTightGap).As(ResourcesContainer),
                                 Section("Markets", Column().Gap(Theme::kItemGap).As(MarketRows)).As(MarketsContainer))
                              .Gap(Theme::kGroupGap))
                       .As(ScrollView)
                       .GrowHeight())
                .Gap(Theme::kItemGap)
                .Padding(Theme::kItemGap));
    SellBtn->IsSilent = true;
    SellBtn->Clicked.Add(*this, [this] { SellClicked(); });
    ClanRequestsBtn->Clicked.Add(*this, [this] { ClanRequestsClicked(); });
    SellSlider->ValueChanged.Add(*this, [this](float) { Refresh(); });
    ResetToSession();
    const Player* signedIn = SignIn::CurrentPlayerOpt();
    ClanRequestsBtn->Owner().SetActive(_isOre && signedIn && signedIn->ClanID.has_value());
    ClanRequestsBtn->SetInteractable(!_root.ReadOnly() && _root.PersistInIndex().has_value());
}

std::vector<KelvResourceType> KelvTabBodyResources::Listed() const {
    const KelvSessionPlayer& sp = _root.SessionPlayer();
    std::vector<KelvResourceType> types;
    auto consider = [&](KelvResourceType type) {
        if ((KelvResource::Get(type).Kind == KelvResourceKind::Ore) == _isOre &&
            std::ranges::find(types, type) == types.end()) {
            types.push_back(type);
        }
    };
    for (const auto& [type, amount] : sp.Resources) {
        consider(type);
    }
    for (const auto& [product, recipe] : sp.Recipes) {
        consider(recipe->Produces);
    }
    std::ranges::stable_sort(types, {}, [&sp](KelvResourceType type) { return sp.ActualSellPrice(type, false); });
    return types;
}

void KelvTabBodyResources::ResetToSession() {
    MarketRows->DestroyChildren();
    ResourcesContainer->DestroyChildren();
    _rows.clear();
    _markets.clear();
    for (const KelvResourceType type : Listed()) {
        CreateItemRow(type);
    }
    SellContainer->SetActive(false);
    MarketsContainer->SetActive(false);
    if (_selected) {
        // The selection outlives a rebuild.
        SelectResource(*_selected);
    }
    if (!_isOre) {
        for (const auto& [id, asset] : _root.SessionPlayer().AssetsOwned) {
            if (auto* market = dynamic_cast<KelvAssetMarket*>(asset.get())) {
                _markets[market->ID] = CreateMarketRow(*market);
            }
        }
    }
    Refresh();
}

void KelvTabBodyResources::CreateItemRow(KelvResourceType type) {
    _rows[type] = CreateView<KelvTabBodyResourceRow>(ResourcesContainer.Get(), _root, type,
                                                     [this](KelvResourceType chosen) { SelectResource(chosen); });
}

void KelvTabBodyResources::Reorder() {
    const KelvSessionPlayer& sp = _root.SessionPlayer();
    std::vector<KelvTabBodyResourceRow*> rows = Rows();
    std::ranges::stable_sort(
        rows, {}, [&sp](const KelvTabBodyResourceRow* row) { return sp.ActualSellPrice(row->Resource(), false); });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i]->Owner().SetSiblingIndex(static_cast<int>(i));
    }
}

std::vector<KelvTabBodyResourceRow*> KelvTabBodyResources::Rows() const {
    std::vector<KelvTabBodyResourceRow*> rows;
    for (const auto& [type, row] : _rows) {
        if (row) {
            rows.push_back(row.Get());
        }
    }
    return rows;
}

void KelvTabBodyResources::Refresh() {
    for (KelvTabBodyResourceRow* row : Rows()) {
        row->Refresh();
    }
    bool added = false;
    for (const KelvResourceType type : Listed()) {
        if (!_rows.contains(type)) {
            CreateItemRow(type);
            _rows[type]->Refresh();
            added = true;
        }
    }
    if (added) {
        Reorder();
    }
    const KelvSessionPlayer& sp = _root.SessionPlayer();
    if (_selected) {
        const double have = std::floor(KelvPanelKit::Stock(sp, *_selected));
        SellBtn->SetInteractable(have >= 1 && !_root.ReadOnly());
        const double toSell = ToSell(have, SellSlider->Value());
        const double price = sp.ActualSellPrice(*_selected, false);
        SellBtn->SetText("Sell " + FormatNumber(toSell, true, 2, 0, true) + "\nfor " +
                         KelvPanelKit::MoneyRichText(toSell * price));
    }
    for (const auto& [id, row] : _markets) {
        if (row) {
            row->Refresh();
        }
    }
    // An empty page says what fills it rather than offering a choice of nothing.
    const bool empty = _rows.empty() && _markets.empty();
    EmptyLabel->Owner().SetActive(empty);
    SelectResourceContainer->SetActive(!empty && !_selected);
}

std::string KelvTabBodyResources::EmptyText(bool isOre) {
    return isOre ? "No ore yet.  Conquer territories with mines, and they dig it for you."
                 : "No items or alloys yet.  Smelters and crafters make them from ore, and markets sell them: "
                   "conquer territories that hold them.";
}

void KelvTabBodyResources::SelectResource(KelvResourceType type) {
    _selected = type;
    SellContainer->SetActive(true);
    SelectResourceContainer->SetActive(false);
    ShowOnly(*IconContainer, KelvPanelKit::ResourceIcon(type, Theme::kLeadIconSize));
    NameLabel->SetText(KelvResource::Get(type).Name);
    for (KelvTabBodyResourceRow* row : Rows()) {
        row->SetSelected(row->Resource() == type);
    }
    Refresh();
}

void KelvTabBodyResources::SellClicked() {
    if (_root.ReadOnly() || !_selected) {
        return;
    }
    const KelvResourceType selected = *_selected;
    const double toSell = ToSell(KelvPanelKit::Stock(_root.SessionPlayer(), selected), SellSlider->Value());
    if (toSell <= 0) {
        return;
    }
    _root.TakeAction("SoldResources", [this, selected, toSell] {
        _root.SessionPlayer().SellResource(selected, toSell);
        Refresh();
        _root.MoneyBurst(SellBtn->Owner());
        _root.PlayMoneyAudio();
        _hasSoldResources = true;
    });
}

void KelvTabBodyResources::ClanRequestsClicked() {
    Assert::Fatal(!_root.ReadOnly(), "ReadOnly");
    Assert::Fatal(_root.PersistInIndex().has_value(), "No persist");
    Message::KelvGetClanRequestsAsync(
        SignIn::AuthOpt(), WaitDialogVM::During(_root.Stack(), "Getting requests...", "KelvGetClanRequests",
                                                Bind([this](Reply<std::optional<KelvGetClanRequestsReturn>> reply) {
                                                    KelvGetClanRequestsReturn requests = reply.Require();
                                                    if (const auto& open = OpenClanRequests()) {
                                                        open(_root, std::move(requests));
                                                    }
                                                })));
}

void KelvTabBodyResources::NewMarketAdded(KelvAssetMarket& market) {
    Assert::Fatal(!_isOre, "market on ore");
    if (!_markets.contains(market.ID)) {
        _markets[market.ID] = CreateMarketRow(market);
    }
}

KelvTabBodyMarketRow& KelvTabBodyResources::CreateMarketRow(KelvAssetMarket& market) {
    Assert::Fatal(!_isOre, "market in ore");
    MarketsContainer->SetActive(true);
    return CreateView<KelvTabBodyMarketRow>(MarketRows.Get(), _root, market);
}

void KelvTabBodyResources::MarketRemoved(const KelvAssetMarket& market) {
    const auto found = _markets.find(market.ID);
    if (found == _markets.end()) {
        return;
    }
    if (found->second) {
        // Its dialog buys from the market, which the player no longer holds.
        if (KelvMarketDialog* dialog = found->second->Dialog()) {
            dialog->CloseDialog();
        }
        found->second->Owner().Destroy();
    }
    _markets.erase(found);
}

void KelvTabBodyResources::RefreshMarketResourceCosts(const KelvAssetMarket& market) {
    const auto found = _markets.find(market.ID);
    if (found != _markets.end() && found->second) {
        found->second->RefreshResources();
    }
}

void KelvTabBodyResources::HighlightMarket(const KelvAssetMarket& market) {
    const auto found = _markets.find(market.ID);
    if (found == _markets.end() || !found->second) {
        Logging::Log("KelvTabBodyResources", "Ignoring call to highlight non-existent asset " + market.ID);
        return;
    }
    _highlighter->Highlight(found->second->Owner(), *found->second->HighlightImage, ScrollView.Get());
}

KelvTabBodyResourceRow::KelvTabBodyResourceRow(KelvPanelHost& root, KelvResourceType type,
                                               std::function<void(KelvResourceType)> select)
    : _root(root), _resource(type), _select(std::move(select)) {}

void KelvTabBodyResourceRow::Build() {
    Content(Row(KelvPanelKit::ResourceIcon(_resource, Theme::kLeadIconSize),
                Line(NameLabel, KelvResource::Get(_resource).Name).Grow(),
                Line(QuantityLabel).Width(Theme::kFigureWidth).RightAligned(),
                Line(SellsForLabel).Width(Theme::kFigureWidth).RightAligned(),
                // The mark of the chosen row stands in the button's place, so that the row keeps to one line.
                Overlay(SecondaryButton(SelectBtn, "Select").Small(), Glyph("check_circle")
                                                                          .Tint(Theme::kAccent)
                                                                          .Hug(Placement::Center)
                                                                          .PlaceVertically(Placement::Center)
                                                                          .As(SelectedHighlight)
                                                                          .Hidden())
                    .Width(kSelectWidth)
                    .MinHeight(Theme::kCompactControlHeight))
                .Gap(Theme::kItemGap)
                .Padding(Theme::kRowPaddingAcross, Theme::kTightGap)
                .Radius(Theme::kControlRadius)
                .Background(Theme::kRaised)
                .As(Background));
    SelectBtn->Clicked.Add(*this, [this] { _select(_resource); });
}

void KelvTabBodyResourceRow::Refresh() {
    const KelvSessionPlayer& sp = _root.SessionPlayer();
    QuantityLabel->SetText(FormatNumber(KelvPanelKit::Stock(sp, _resource), true, 2, 0, true));
    SellsForLabel->SetText(KelvPanelKit::MoneyRichText(sp.ActualSellPrice(_resource, false)));
}

void KelvTabBodyResourceRow::SetSelected(bool selected) {
    SelectBtn->SetInteractable(!selected);
    SelectBtn->Owner().SetActive(!selected);
    SelectedHighlight->SetActive(selected);
    Background->SetColor(selected ? Theme::kAccentVeil : Theme::kRaised);
}

KelvTabBodyMarketRow::KelvTabBodyMarketRow(KelvPanelHost& root, KelvAssetMarket& market)
    : _root(root), _market(market) {}

void KelvTabBodyMarketRow::Build() {
    Content(Row(KelvPanelKit::StructureGlyph(StructureType::Market, Theme::kRowPictureSize),
                Column(Line(NameLabel, KelvPanelKit::AssetName(_root, _market)),
                       Wrap().Gap(Theme::kItemGap).As(ResourcesContainer))
                    .Gap(Theme::kTightGap)
                    .Grow(),
                SecondaryButton(OpenBtn, "Buy").Small().WithIcon("shopping_cart"))
                .Gap(Theme::kItemGap)
                .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
                .Radius(Theme::kPanelRadius)
                .Background(Theme::kRaised)
                .As(HighlightImage));
    RefreshResources();
    OpenBtn->SetInteractable(!_root.ReadOnly());
    OpenBtn->Clicked.Add(*this, [this] { Open(); });
}

void KelvTabBodyMarketRow::Open() {
    if (_dialog) {
        _dialog->CloseDialog();
    }
    _dialog = ShowDialog<KelvMarketDialog>(_root.GenericContainer(), _root.Stack(), _root, _market);
}

void KelvTabBodyMarketRow::RefreshResources() {
    ResourcesContainer->DestroyChildren();
    for (const KelvResourceType type : _market.ResourceTypesAvailable()) {
        Append(*ResourcesContainer,
               {Row(KelvPanelKit::ResourceIcon(type),
                    Caption(KelvResource::Get(type).Name + " for " +
                            KelvPanelKit::MoneyRichText(_market.CostToPurchase(_root.Session(), type, 1))))
                    .Gap(Theme::kTightGap)
                    .Named("ResourceLabelContainer")});
    }
}

void KelvTabBodyMarketRow::Refresh() {
    if (_dialog) {
        _dialog->Refresh();
    }
}

KelvMarketDialog::KelvMarketDialog(StackRef stack, KelvPanelHost& root, KelvAssetMarket& market)
    : Dialog(stack), _root(root), _market(root.SessionPlayer(), market) {}

KelvMarketDialog::~KelvMarketDialog() = default;

KelvAssetMarket* KelvMarketDialog::Market() const {
    return _market.In(_root.SessionPlayer());
}

void KelvMarketDialog::Build() {
    KelvAssetMarket* market = Market();
    if (!market) {
        throw std::logic_error("Market not held");
    }
    DialogWindow(
        RichTextUtility::Literal(KelvAssetTitle(*market, _root.Session())),
        Caption("Choose what to buy. Every purchase raises this market's prices.").As(SelectResourceContainer),
        Column().Gap(Theme::kTightGap).As(Resources),
        Column(Row(Row().As(IconContainer), Line(NameLabel).Grow()).Gap(Theme::kItemGap),
               Row(FractionSlider(Slider, 1, 1, 1).Grow(), TextField(NumToBuyBox).Width(Theme::kNumberFieldWidth))
                   .Gap(Theme::kItemGap),
               Caption(FootnoteBelowPurchaseBtnLabel))
            .Gap(Theme::kItemGap)
            .As(PurchaseContainer),
        Actions(KelvPanelKit::SpendButton(PurchaseBtn, "Purchase").Named("PurchaseBtn")))
        .Width(Theme::kDialogWidth);
    for (const KelvResourceType type : market->ResourceTypesAvailable()) {
        _rows[type] = CreateView<KelvMarketDialogRow>(Resources.Get(), _root, type, *market,
                                                      [this](KelvResourceType chosen) { SelectResource(chosen); });
    }
    NumToBuyBox->Submitted.Add(*this, [this](const std::string&) { PurchaseClicked(); });
    PurchaseBtn->IsSilent = true;
    PurchaseBtn->Clicked.Add(*this, [this] { PurchaseClicked(); });
    _sliderDouble = std::make_unique<SliderDouble>(*Slider);
    Utility::LinkSliderAndTextBoxLargeNumbers(*_sliderDouble, *NumToBuyBox, true);
    Slider->ValueChanged.Add(*this, [this](float) { Refresh(); });
    PurchaseContainer->SetActive(false);
    PurchaseBtn->Owner().SetActive(false);
}

void KelvMarketDialog::SelectResource(KelvResourceType type) {
    _selected = type;
    PurchaseContainer->SetActive(true);
    PurchaseBtn->Owner().SetActive(true);
    SelectResourceContainer->SetActive(false);
    ReplaceChildren(*IconContainer, KelvPanelKit::ResourceIcon(type, Theme::kLeadIconSize));
    NameLabel->SetText(KelvResource::Get(type).Name);
    for (const auto& [rowType, row] : _rows) {
        if (row) {
            row->SelectBtn->SetInteractable(rowType != type && !_root.ReadOnly());
        }
    }
    Refresh();
    NumToBuyBox->SetText("1");
    Refresh();
}

void KelvMarketDialog::Refresh() {
    const KelvAssetMarket* market = Market();
    if (!market) {
        CloseDialog();
        return;
    }
    if (!_selected) {
        return;
    }
    const KelvSessionPlayer& sp = _root.SessionPlayer();
    const KelvSession& session = _root.Session();
    const double afford = market->MaxCanAfford(session, *_selected, sp.Money);
    if (afford < 1) {
        PurchaseBtn->SetText("(cannot afford any)");
        FootnoteBelowPurchaseBtnLabel->SetText({});
        return;
    }
    const std::optional<double> parsed = LargeNumberFormatter::TryParse(NumToBuyBox->Text());
    if (parsed) {
        const double n = std::min(std::floor(*parsed), afford);
        _sliderDouble->SetMaxValue(afford);
        Slider->SetRange(static_cast<float>(1 / _sliderDouble->Scale()), Slider->Max());
        if (n == 0) {
            NumToBuyBox->SetText("1");
            Refresh();
            return;
        }
        if (n >= 1) {
            const double cost = market->CostToPurchase(session, *_selected, n);
            PurchaseBtn->SetInteractable(true);
            PurchaseBtn->SetText("Purchase " + FormatNumber(n, true, 2, 0, false) + " for " +
                                 KelvPanelKit::MoneyRichText(cost));
            FootnoteBelowPurchaseBtnLabel->SetText(
                "Cost each = " + KelvPanelKit::MoneyRichText(cost / n) + " Sell Price = " +
                KelvPanelKit::MoneyRichText(sp.ActualSellPrice(*_selected, false)) + "\nMarket prices would increase " +
                ZkUtility::FormatFloat(market->MultiplierRaisedBy(session, *_selected, n) * 100, 2) + "%");
            return;
        }
    }
    PurchaseBtn->SetText("(enter a valid number)");
    FootnoteBelowPurchaseBtnLabel->SetText({});
}

void KelvMarketDialog::PurchaseClicked() {
    KelvAssetMarket* market = Market();
    if (!market) {
        CloseDialog();
        return;
    }
    if (!_selected) {
        return;
    }
    const std::optional<double> parsed = LargeNumberFormatter::TryParse(NumToBuyBox->Text());
    if (!parsed) {
        return;
    }
    const KelvResourceType selected = *_selected;
    const double toBuy =
        std::floor(std::min(*parsed, market->MaxCanAfford(_root.Session(), selected, _root.SessionPlayer().Money)));
    if (toBuy < 1) {
        return;
    }
    _root.TakeAction("PurchasedFromMarket", [this, market, selected, toBuy] {
        market->PurchaseItem(_root.SessionPlayer(), selected, toBuy);
        Refresh();
        _root.MoneyBurst(PurchaseBtn->Owner());
        _root.PlayMoneyAudio();
        for (const auto& [type, row] : _rows) {
            if (row) {
                row->Refresh();
            }
        }
        if (KelvTabBodyResources* items = _root.ItemsTabBody()) {
            items->RefreshMarketResourceCosts(*market);
        }
    });
}

KelvMarketDialogRow::KelvMarketDialogRow(KelvPanelHost& root, KelvResourceType type, const KelvAssetMarket& market,
                                         std::function<void(KelvResourceType)> select)
    : _root(root), _resource(type), _market(market), _select(std::move(select)) {}

void KelvMarketDialogRow::Build() {
    Content(Row(KelvPanelKit::ResourceIcon(_resource, Theme::kLeadIconSize),
                Line(NameLabel, KelvResource::Get(_resource).Name).Grow(), Line(PriceLabel),
                SecondaryButton(SelectBtn, "Choose").Small())
                .Gap(Theme::kItemGap)
                .Padding(Theme::kItemGap, Theme::kTightGap));
    SelectBtn->SetInteractable(!_root.ReadOnly());
    SelectBtn->Clicked.Add(*this, [this] { _select(_resource); });
    Refresh();
}

void KelvMarketDialogRow::Refresh() {
    PriceLabel->SetText(Utility::InTone(
        Theme::kMoneyTone, "\xEF\xBF\xA6" +
                               FormatNumber(_market.CostToPurchase(_root.Session(), _resource, 1), false, 2, 0, false) +
                               "+"));
}

}  // namespace quorvel
