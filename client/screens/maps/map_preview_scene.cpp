/*
 * Shows a map for looking at, with a panel that lists its bonuses and distribution modes. Opening
 * builds the screen, starts loading the drawing and pushes the screen only when that is done. Taps
 * on the map, links in the inspector and the panel's buttons all end in one highlighting method,
 * which blanks the territories it coloured before and remembers the new ones. The handlers for
 * choosing something do nothing until the map is drawn.
 */
#include "client/screens/maps/map_preview_scene.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/map/view/inspector/map_inspector.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/screens/maps/map_texts.hpp"
#include "client/screens/scenarios/scenario_map.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/geometry/shapes.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/units/armies.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kHighlightSeconds = 0.2f;
constexpr float kPanelWidth = 320;
/// On a phone the panel stands below the map and leaves most of it in view.
constexpr float kPhonePanelHeight = 320;

/// One button to a line beside the map; two or more to a line in the short panel under it on a phone.
Node ButtonList() {
    return (Utility::IsPhonePortrait() ? Wrap() : Column()).Gap(Theme::kTightGap);
}

// Stands in as the bonus resolver when a map is opened by its ID alone: each bonus then shows the
// amount that the map itself gives. Whoever opens a map they already hold passes a resolver of
// their own.
std::string OwnAmount(const BonusDetails& bonus) {
    return std::to_string(bonus.Amount);
}

}  // namespace

void MapPreview::Open(StackRef stack, MapIDType mapID) {
    AnalyticsVM::Track(fmt::format("MapPreview mapID={}", mapID));
    MapDetailsCacheManager::TryGetMapWaiting(
        stack, "Getting map details...", mapID,
        [stack](std::shared_ptr<const MapDetails> map) { Present(stack, std::move(map), OwnAmount); },
        [stack](const ServerException&) {
            AlertVM::DoPopup(stack,
                             "Sorry, the map you're trying to view does not exist.  It may have been deleted "
                             "by the map creator.");
        });
}

MapPreview& MapPreview::Open(StackRef stack, std::shared_ptr<const MapDetails> map, ResolveBonus resolveBonus) {
    AnalyticsVM::Track(fmt::format("MapPreview map={}", map->ID));
    return Present(std::move(stack), std::move(map), std::move(resolveBonus));
}

MapPreview& MapPreview::Present(StackRef stack, std::shared_ptr<const MapDetails> map, ResolveBonus resolveBonus) {
    auto& preview = MakeScreen<MapPreview>(stack, std::move(map), std::move(resolveBonus));
    // StartLoading uses the _map that Build makes, so the screen must be built by the time
    // MakeScreen returns.
    preview.StartLoading();
    // The caller may get the screen before it is pushed, since that waits for the drawing to load.
    return preview;
}

MapPreview::MapPreview(StackRef stack, std::shared_ptr<const MapDetails> map, ResolveBonus resolveBonus)
    : Screen(std::move(stack), "Map Preview"), _mapDetails(std::move(map)), _resolveBonus(std::move(resolveBonus)) {}

// Defaulted here and not in the class, because the map and inspector types are complete in this
// file, which their owning pointers need in order to delete them.
MapPreview::~MapPreview() = default;

void MapPreview::Build() {
    const Node panel =
        FloatingPanel(
            Row(IconButton(CloseBtn, "arrow_back"), Subheading({MapNameLabel, ""}).Grow()).Gap(Theme::kItemGap),
            Caption({TerritoriesLabel, ""}),
            Scroll(Column(Line({BonusesLabel, ""}), ButtonList().As(BonusesContainer),
                          Line({DistributionModesLabel, ""}), ButtonList().As(DistributionModesContainer))
                       .Gap(Theme::kItemGap)
                       .Padding(Insets{.Right = Theme::kItemGap}))
                .GrowHeight(),
            SwitchRow(ShowExampleArmyNumbersToggle, "Show example army numbers"),
            PrimaryButton(MapPageBtn, "Map page").WithIcon("info"))
            .Gap(Theme::kItemGap)
            .Named("Panel")
            .As(Panel);
    Content(ScenarioMap::MapWithPanel(MapArea, panel, kPanelWidth, kPhonePanelHeight));
    // MapArea is filled by the layout just above, so the map can only be made after Content.
    _map = std::make_unique<ScenarioMap>(*MapArea, *GetScene(), Stack());
    ShowExampleArmyNumbersToggle->ValueChanged.Add(*this, [this](bool on) { ShowExampleArmyNumbers(on); });

    const MapDetails& map = *_mapDetails;
    MapNameLabel->SetText(RichTextUtility::Literal(map.FamilyForClient ? map.FamilyForClient->Name : ""));
    TerritoriesLabel->SetText(fmt::format("{} territories", map.Territories.size()));
    const auto bonuses = static_cast<int>(map.Bonuses.size());
    BonusesLabel->SetText(bonuses == 1 ? "1 bonus:" : fmt::format("{} bonuses:", bonuses));
    const auto modes = static_cast<int>(map.DistributionModes.size());
    DistributionModesLabel->SetText(modes == 1 ? "1 distribution mode:" : fmt::format("{} distribution modes:", modes));
    PopulateDistributions();
    PopulateBonuses();
    // A map in development has no page yet.
    MapPageBtn->Owner().SetActive(map.StateForClient != MapState::Development);
    MapPageBtn->Clicked.Add(*this, [this] { Open::MapPage(Stack(), _mapDetails->FamilyID); });
}

void MapPreview::StartLoading() {
    // The bonus labels on the map use the same resolver as the panel's buttons, so both show the
    // same amounts. When loading is done, MapLoaded runs before Push, so the screen first appears
    // with its territories coloured and its inspector ready.
    _map->Load(
        _mapDetails, [this](const BonusDetails& bonus) { return BonusLinkLabel{.Label = _resolveBonus(bonus)}; },
        Bind([this](ModifierKeys) { UnhandledClick(); }), Bind([this] {
            MapLoaded();
            Push();
        }));
    _map->VM().DisableZoomModifier = true;
}

void MapPreview::MapLoaded() {
    MapRenderVM& vm = _map->VM();
    // The inspector stands beside the panel, or above it on a phone, so that the panel's buttons stay in reach.
    _inspector = std::make_unique<MapInspectorManager>(*_map->RootOpt(), _map->FreeAreaLayer(Owner()));
    // A tapped territory or bonus goes to the same methods that the inspector's links call, so
    // both ways of choosing look alike.
    _map->ForwardTaps(
        [this](TerritoryIDType id) {
            if (IsDrawn()) {
                SelectTerritory(id);
            }
        },
        [this](const BonusDetails& bonus) { SelectBonus(bonus); });
    for (TerritorySvgObjectVM* territory : Values(vm.Territories())) {
        // This is the fill that Deselect gives back, so the two must stay the same, or a territory
        // would keep another colour after its first highlight.
        territory->SetFill(Utility::PlainFillOf(Theme::kBlankTerritory));
        territory->SetStrokeColor(StandingManager::StrokeColor(territory->Details(), *_mapDetails));
    }
    // Comes after the loop, so that the territories already have their colours when the map is
    // revealed.
    vm.RevealMap();
}

void MapPreview::LateUpdate() {
    // An update may come before Build has made these, hence the test. The placing is repeated at
    // each update, so the map follows when the panel or the area changes size.
    if (_map && Panel && MapArea) {
        _map->KeepBeside(*MapArea, *Panel);
    }
}

void MapPreview::OnDestroy() {
    // The inspector was made on the map's root, so it goes before the map is disposed of; the base
    // class cleans up last.
    _inspector.reset();
    _map->Dispose();
    Screen::OnDestroy();
}

// The tests go from the outside in: the map object, then its root, then whether the drawing has
// loaded. Each one guards the next.
bool MapPreview::IsDrawn() const {
    return _map && _map->RootOpt() && _map->VM().IsLoaded();
}

void MapPreview::PopulateDistributions() {
    DistributionModesContainer->DestroyChildren();
    for (const DistributionMode& mode : Values(_mapDetails->DistributionModes)) {
        // Makes one button for a mode, or for one scenario of it. Mode 3 with scenarios 1 and 2
        // gives DistMode_3_1 and DistMode_3_2, and a mode without scenarios gives a single
        // DistMode_3 with the number 0, which is not looked at when that button is pressed.
        const auto add = [&](std::string name, std::string label, std::uint16_t scenario) {
            ButtonRef button;
            SecondaryButton(button, std::move(label)).Small().Named(std::move(name)).AddTo(*DistributionModesContainer);
            // The handler keeps the ID and looks the mode up again when pressed, so it holds no
            // reference to this loop's variable.
            button->Clicked.Add(*this, [this, id = mode.ID, scenario] {
                DistributionModeSelected(_mapDetails->DistributionModes.at(id), scenario);
            });
        };
        if (const ScenarioDistribution* scenarios = mode.Scenario()) {
            for (const std::uint16_t scenario : Keys(scenarios->Names)) {
                add(fmt::format("DistMode_{}_{}", mode.ID, scenario),
                    fmt::format("{} ({})", RichTextUtility::Literal(mode.Name), ScenarioDistribution::Label(scenario)),
                    scenario);
            }
        } else {
            add(fmt::format("DistMode_{}", mode.ID), RichTextUtility::Literal(mode.Name), 0);
        }
    }
}

void MapPreview::PopulateBonuses() {
    BonusesContainer->DestroyChildren();
    // Pointers are sorted, so that the bonuses are not copied. They are used within this method
    // only, while _mapDetails keeps the map alive.
    std::vector<const BonusDetails*> bonuses;
    for (const BonusDetails& bonus : Values(_mapDetails->Bonuses)) {
        bonuses.push_back(&bonus);
    }
    std::ranges::stable_sort(bonuses, [](const BonusDetails* a, const BonusDetails* b) {
        return SharedUtility::CompareStrings(a->Name, b->Name) < 0;
    });
    for (const BonusDetails* bonus : bonuses) {
        ButtonRef button;
        SecondaryButton(button,
                        RichTextUtility::Literal(bonus->Name) + "\n" + MapTexts::ArmiesPerTurn(_resolveBonus(*bonus)))
            .Small()
            .Named(fmt::format("Bonus_{}", bonus->ID))
            .AddTo(*BonusesContainer);
        button->Clicked.Add(*this, [this, id = bonus->ID] { BonusButtonClicked(_mapDetails->Bonuses.at(id)); });
    }
}

void MapPreview::HighlightTerritories(std::vector<TerritoryIDType> territories) {
    // Must come before _colored is replaced, since Deselect reads from it which territories to
    // blank. If 4 and 5 are coloured and 5 and 6 are chosen, 4 and 5 turn blank first, and then 5
    // and 6 are coloured. An empty list just clears the map.
    Deselect();
    _colored = std::move(territories);
    for (const TerritoryIDType id : _colored) {
        _map->VM().Territory(id).SetFill(Utility::PlainFillOf(Theme::kBonusTerritory));
    }
    _map->VM().HighlightTerritories(_colored, kHighlightSeconds);
}

void MapPreview::Deselect() {
    // The handlers return quietly when there is no drawing. Here its absence is a programming
    // error, because the map is used right below.
    Assert::Fatal(IsDrawn(), "MapRender.VM is null");
    for (const TerritoryIDType id : _colored) {
        _map->VM().Territory(id).SetFill(Utility::PlainFillOf(Theme::kBlankTerritory));
    }
    _colored.clear();
}

void MapPreview::DistributionModeSelected(const DistributionMode& mode, std::uint16_t scenario) {
    if (!IsDrawn()) {
        return;
    }
    std::vector<TerritoryIDType> territories;
    // A normal mode lists its territories directly and ignores the scenario number. A mode of
    // neither kind leaves the list empty, so pressing its button only takes the earlier colours
    // away.
    if (const NormalDistribution* normal = mode.Normal()) {
        territories.assign(normal->Territories.begin(), normal->Territories.end());
    } else if (const ScenarioDistribution* scenarios = mode.Scenario()) {
        // Each territory is stored with the number of its scenario. With 7 and 9 in scenario 1 and
        // 8 in scenario 2, the button for scenario 1 highlights 7 and 9.
        for (const auto& [territory, number] : scenarios->Territories) {
            if (number == scenario) {
                territories.push_back(territory);
            }
        }
    }
    HighlightTerritories(std::move(territories));
}

void MapPreview::SelectTerritory(TerritoryIDType id) {
    if (!IsDrawn()) {
        return;
    }
    HighlightTerritories({id});
    // The inspector's links lead back into this class, so following one recolours the map just as
    // a tap does. A preview has no game behind it, so the text about armies is left empty.
    _inspector->SelectTerritory(
        id, "",
        MapInspectorTexts{.SelectTerritory = [this](TerritoryIDType other) { SelectTerritory(other); },
                          .SelectBonus = [this](const BonusDetails& bonus) { SelectBonus(bonus); },
                          .TerritoryArmyDetails = [](TerritoryIDType) { return std::string(); },
                          .BonusDescription = [this](BonusIDType bonus) { return BonusText(bonus); }});
}

void MapPreview::SelectBonus(const BonusDetails& bonus) {
    if (!IsDrawn()) {
        return;
    }
    // The inspector drops its earlier selection before the map is recoloured and the bonus is
    // shown in it.
    _inspector->Deselect();
    HighlightTerritories(std::vector(bonus.Territories.begin(), bonus.Territories.end()));
    _inspector->SelectBonus(
        bonus, MapInspectorTexts{.SelectTerritory = [this](TerritoryIDType other) { SelectTerritory(other); },
                                 .SelectBonus = [this](const BonusDetails& other) { SelectBonus(other); },
                                 .TerritoryArmyDetails = [](TerritoryIDType) { return std::string(); },
                                 .BonusDescription = [this](BonusIDType id) { return BonusText(id); }});
}

void MapPreview::BonusButtonClicked(const BonusDetails& bonus) {
    if (!IsDrawn()) {
        return;
    }
    // Unlike SelectBonus, a button in the panel leaves the inspector as it is and moves the view
    // to the bonus instead.
    HighlightTerritories(std::vector(bonus.Territories.begin(), bonus.Territories.end()));
    std::vector<PointVM> middles;
    // The view is fitted to the middle points of the territories, not to their outlines. A bonus
    // without territories gives no points, and the view then stays where it is.
    for (const TerritoryIDType id : bonus.Territories) {
        middles.push_back(_mapDetails->Territories.at(id).MiddlePoint());
    }
    if (!middles.empty()) {
        _map->VM().AnimateTo(RectangleVM::EncapsulatePoints(middles, 0), [] {});
    }
}

void MapPreview::UnhandledClick() {
    Assert::Fatal(IsDrawn(), "MapRenderVM");
    // Two marks have to go: the highlight that the map's view model keeps, and the fill colours,
    // which Deselect resets at the end.
    _map->VM().DehighlightTerritories();
    // Tested by itself because the inspector is made in MapLoaded, while IsDrawn speaks only for
    // the drawing.
    if (_inspector) {
        _inspector->Deselect();
    }
    Deselect();
}

void MapPreview::ShowExampleArmyNumbers(bool on) {
    if (!IsDrawn()) {
        return;
    }
    for (TerritorySvgObjectVM* territory : Values(_map->VM().Territories())) {
        if (on) {
            // The numbers are drawn at random each time the switch is turned on, so they show how
            // armies look on the map and say nothing about its real starting armies.
            territory->Show(std::nullopt, Armies(RandomUtility::RandomNumber(100)));
        } else {
            territory->ShowNothing();
        }
    }
}

// The ID must belong to a bonus of this map, since the lookup does not allow for a missing one.
std::string MapPreview::BonusText(BonusIDType bonusID) const {
    return MapTexts::ArmiesPerTurn(std::to_string(_mapDetails->Bonuses.at(bonusID).Amount));
}

}  // namespace quorvel
