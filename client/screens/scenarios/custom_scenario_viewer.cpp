/*
 * Shows a scenario on its map and explains whatever is tapped, without changing the scenario. Init
 * makes the screen and starts the load; Build must have created the map by then, and MapLoaded
 * adds the inspector, forwards the taps and paints before the screen is pushed. Taps on the map
 * and links inside the inspector end in the same SelectTerritory and SelectBonus, which highlight
 * the territories and fill the inspector. The slot buttons only highlight. When a game is given,
 * it supplies player names and bonus values; otherwise the map's own amounts are used.
 */
#include "client/screens/scenarios/custom_scenario_viewer.hpp"

#include "client/map/view/inspector/map_inspector.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/screens/scenarios/scenario_map.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kViewerHighlightSeconds = 0.2f;
constexpr float kViewerPanelWidth = 300;
/// On a phone the panel stands below the map and leaves most of it in view.
constexpr float kViewerPhonePanelHeight = 300;
constexpr float kSlotButtonHeight = 30;
/// A slot's name sits close to the edges of its coloured button.
constexpr float kSlotPadding = 5;

}  // namespace

// The scenario is copied into the viewer, while the game is shared with the caller. The scenario
// must belong to this map, because territories are later looked up in it by the map's IDs.
CustomScenarioViewer& CustomScenarioViewer::Init(std::shared_ptr<const MapDetails> map, const CustomScenario& scenario,
                                                 std::shared_ptr<const GameZk> gameOpt, StackRef stack) {
    auto& viewer = MakeScreen<CustomScenarioViewer>(stack, std::move(map), scenario, std::move(gameOpt));
    viewer.StartLoading();
    return viewer;
}

CustomScenarioViewer::CustomScenarioViewer(StackRef stack, std::shared_ptr<const MapDetails> map,
                                           const CustomScenario& scenario, std::shared_ptr<const GameZk> gameOpt)
    : Screen(std::move(stack), "Custom Scenario Viewer"),
      Scenario(scenario),
      GameOpt(std::move(gameOpt)),
      _mapDetails(std::move(map)) {}

// Defined where ScenarioMap and MapInspectorManager are complete types, which the unique_ptr
// members need in order to delete them.
CustomScenarioViewer::~CustomScenarioViewer() = default;

void CustomScenarioViewer::Build() {
    const Node panel =
        FloatingPanel(
            Row(IconButton(CloseBtn, "arrow_back"), Subheading("Custom Scenario").Grow()).Gap(Theme::kItemGap),
            Paragraph(SelectedObjectText, ""), Subheading("Slots"),
            Scroll(Column().Gap(Theme::kTightGap).As(SlotsContainer)).GrowHeight(),
            Caption("Tap a slot to see its territories, or a territory to see who is given it."))
            .Gap(Theme::kItemGap)
            .Named("Panel")
            .As(Panel);
    // Fills MapArea and SlotsContainer, which the rest of this method dereferences.
    Content(ScenarioMap::MapWithPanel(MapArea, panel, kViewerPanelWidth, kViewerPhonePanelHeight));
    _map = std::make_unique<ScenarioMap>(*MapArea, *GetScene(), Stack(), "CustomScenarioViewerWorldRoot");
    for (const SlotType slot : Scenario.SlotsAvailable()) {
        ButtonRef button;
        LabelRef label;
        Append(Node(*SlotsContainer), {Row(Line(label, SlotLabel(slot)).FontSize(Theme::kBadgeType.Size).Grow())
                                           .Padding(Insets{.Left = kSlotPadding, .Right = kSlotPadding})
                                           .Height(kSlotButtonHeight)
                                           .Background(ScenarioMap::SlotColor(slot))
                                           .Radius(Theme::kSmallRadius)
                                           .Clickable(button)
                                           .Named("SlotLabel_" + std::to_string(slot.GetValue()))});
        // Over the button's own text colour, one that reads on the slot's colour.
        label->SetColor(Theme::TextOn(ScenarioMap::SlotColor(slot)));
        // The territories are gathered on each tap. The slot is captured by value, since the loop
        // variable is gone by then.
        button->Clicked.Add([this, slot] {
            std::vector<TerritoryIDType> territories;
            for (const CustomScenarioTerritory& territory : Values(Scenario.Territories)) {
                // A neutral territory has no slot, and an empty optional equals no slot, so
                // neutral ones are never listed.
                if (territory.Slot == slot) {
                    territories.push_back(territory.TerritoryID);
                }
            }
            // The button exists before the map has finished loading, so the highlight waits on
            // both checks.
            if (_map->RootOpt() && _map->VM().IsLoaded()) {
                _map->VM().HighlightTerritories(territories, kViewerHighlightSeconds);
            }
        });
    }
}

void CustomScenarioViewer::StartLoading() {
    _map->Load(
        _mapDetails, [this](const BonusDetails& bonus) { return BonusLinkLabel{.Label = DetermineBonusAmount(bonus)}; },
        Bind([this](ModifierKeys keys) { UnhandledClick(keys); }), Bind([this] {
            MapLoaded();
            Push();
        }));
}

void CustomScenarioViewer::MapLoaded() {
    // Made here rather than in Build because it needs the map's root, which is dereferenced
    // without a check and so must exist by now.
    MapRenderVM& vm = _map->VM();
    // The inspector stands over the map beside the panel (above it on a phone held upright), which stays in reach.
    _inspector = std::make_unique<MapInspectorManager>(*_map->RootOpt(), _map->FreeAreaLayer(Owner()));
    _map->ForwardTaps([this](TerritoryIDType id) { SelectTerritory(id); },
                      [this](const BonusDetails& bonus) { SelectBonus(bonus); });
    // Every territory of the map is looked up with at(), which throws if the scenario has no entry
    // for it.
    for (TerritorySvgObjectVM* territory : Values(vm.Territories())) {
        _map->Paint(Scenario.Territories.at(territory->TerritoryID));
    }
    vm.RevealMap();
}

void CustomScenarioViewer::LateUpdate() {
    // Build sets all three, so nothing is positioned before then.
    if (_map && Panel && MapArea) {
        _map->KeepBeside(*MapArea, *Panel);
    }
}

void CustomScenarioViewer::OnDestroy() {
    // The inspector was built on the map's root, so it goes before the map is disposed of.
    _inspector.reset();
    _map->Dispose();
    Screen::OnDestroy();
}

// Null without a game or when nobody holds the slot. Players removed at the lobby are passed over,
// so a slot they once had can be matched to someone else. The pointer leads into GameOpt, which
// the viewer keeps alive, so it should not be kept beyond the viewer.
const GamePlayer* CustomScenarioViewer::PlayerOfSlot(SlotType slot) const {
    if (!GameOpt) {
        return nullptr;
    }
    for (const GamePlayer& player : Values(GameOpt->Players)) {
        if (!ZkUtility::RemovedAtLobby(player.State) && player.Slot == slot) {
            return &player;
        }
    }
    return nullptr;
}

// The value in the game can differ from the map's amount. The bonus labels on the map and
// BonusText both come through here, so they agree.
std::string CustomScenarioViewer::DetermineBonusAmount(const BonusDetails& bonus) const {
    return std::to_string(GameOpt ? GameOpt->BonusValue(bonus.ID) : bonus.Amount);
}

std::string CustomScenarioViewer::BonusText(BonusIDType bonusID) const {
    const std::string amount = DetermineBonusAmount(_mapDetails->Bonuses.at(bonusID));
    // Only exactly "1" takes the singular; "0" gives "0 armies per turn".
    return amount == "1" ? "1 army per turn" : amount + " armies per turn";
}

std::string CustomScenarioViewer::SlotLabel(SlotType slot) const {
    std::string label = "Slot " + ScenarioMap::SlotLetters(slot);
    if (const GamePlayer* player = PlayerOfSlot(slot)) {
        // A player with an empty name leaves just the slot, such as "Slot B", with no trailing
        // colon.
        if (const std::string name = player->DisplayName(); !name.empty()) {
            label += ": " + RichTextUtility::Literal(name);
        }
    }
    return label;
}

// Builds one sentence from the owner and the armies. For slot B held by Ann it begins "This will
// be given to the player assigned to Slot B (Ann) with "; without a known player the brackets are
// left out, and without a slot the owner reads "neutral".
std::string CustomScenarioViewer::OwnerText(const CustomScenarioTerritory& territory) const {
    std::string owner = "This will be given to ";
    if (territory.Slot) {
        owner += "the player assigned to Slot " + ScenarioMap::SlotLetters(*territory.Slot);
        if (const GamePlayer* player = PlayerOfSlot(*territory.Slot)) {
            owner += " (" + RichTextUtility::Literal(player->DisplayName()) + ")";
        }
    } else {
        owner += "neutral";
    }
    return owner + " with " + territory.FormatArmies(false);
}

// Calls open at once, or not at all when there is no inspector or map root. Callers may therefore
// capture their locals by reference.
void CustomScenarioViewer::OpenInInspector(const std::function<void(MapInspectorManager&)>& open) {
    if (_inspector && _map->RootOpt()) {
        open(*_inspector);
    }
}

void CustomScenarioViewer::SelectTerritory(TerritoryIDType territoryID) {
    if (!_map->RootOpt() || !_map->VM().IsLoaded()) {
        return;
    }
    _map->VM().HighlightTerritories({territoryID}, kViewerHighlightSeconds);
    // Worked out once and used both in the inspector and in the panel, so the two show the same
    // sentence.
    const std::string owner = OwnerText(Scenario.Territories.at(territoryID));
    OpenInInspector([&](MapInspectorManager& inspector) {
        inspector.SelectTerritory(
            territoryID, owner,
            MapInspectorTexts{.SelectTerritory = [this](TerritoryIDType id) { SelectTerritory(id); },
                              .SelectBonus = [this](const BonusDetails& bonus) { SelectBonus(bonus); },
                              .TerritoryArmyDetails =
                                  [this](TerritoryIDType id) { return Scenario.Territories.at(id).FormatArmies(true); },
                              .BonusDescription = [this](BonusIDType id) { return BonusText(id); }});
    });
    SelectedObjectText->SetText("Selected: " + RichTextUtility::Literal(_mapDetails->Territories.at(territoryID).Name) +
                                ".  " + owner);
}

void CustomScenarioViewer::SelectBonus(const BonusDetails& bonus) {
    if (!_map->RootOpt() || !_map->VM().IsLoaded()) {
        return;
    }
    OpenInInspector([&](MapInspectorManager& inspector) {
        // The old selection is dropped before the new highlight and bonus are set, so clearing it
        // cannot undo them.
        inspector.Deselect();
        _map->VM().HighlightTerritories(std::vector(bonus.Territories.begin(), bonus.Territories.end()),
                                        kViewerHighlightSeconds);
        inspector.SelectBonus(
            bonus,
            MapInspectorTexts{.SelectTerritory = [this](TerritoryIDType id) { SelectTerritory(id); },
                              .SelectBonus = [this](const BonusDetails& other) { SelectBonus(other); },
                              .TerritoryArmyDetails =
                                  [this](TerritoryIDType id) { return Scenario.Territories.at(id).FormatArmies(true); },
                              .BonusDescription = [this](BonusIDType id) { return BonusText(id); }});
    });
}

// The modifier keys are ignored, as there is no multiple selection here to protect. The highlight,
// the inspector and the panel's text are cleared together so that none still describes the former
// selection.
void CustomScenarioViewer::UnhandledClick(ModifierKeys) {
    if (!_map->RootOpt()) {
        return;
    }
    _map->VM().DehighlightTerritories();
    if (_inspector) {
        _inspector->Deselect();
    }
    SelectedObjectText->SetText("");
}

}  // namespace quorvel
