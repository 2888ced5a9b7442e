/*
 * Describes the selected territory or bonus in the map's inspector while the player is only
 * looking at the game. A change of selection comes in through SelectionChanged, which asks
 * InspectMode whether to describe the selection or clear it, and then hands the inspector manager
 * its texts and callbacks. The callbacks lead back to the live view-model, so a territory or bonus
 * chosen in the description becomes the new selection. KeepBetween works apart from this and only
 * insets the layer that the manager draws in.
 */
#include "client/live/map/live_inspector.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/picking_status.hpp"
#include "client/map/view/inspector/map_inspector.hpp"
#include "client/map/view/map_render_root.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/transform.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_texts.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/phases/building_turn_phase.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/map/map_objects.hpp"

namespace quorvel {

namespace {

/// The enumeration's own names, as a structure other than a city is counted: "2 Mine".
std::string_view StructureName(StructureType type) {
    // A name's place is its enumeration value less one, so value 3 reads index 2, "Mine".
    static constexpr std::array<std::string_view, 18> kNames{
        "City",      "ArmyCamp",   "Mine",          "Smelter",       "Crafter", "Market",
        "ArmyCache", "MoneyCache", "ResourceCache", "MercenaryCamp", "Power",   "Draft",
        "Arena",     "Hospital",   "DigSite",       "Attack",        "Mortar",  "Recipe"};
    // Value 0 becomes -1 and wraps to the largest size_t, so the one upper bound below catches
    // values under 1 as well as those over 18; both read "Structure".
    const auto index = static_cast<std::size_t>(static_cast<int>(type) - 1);
    return index < kNames.size() ? kNames[index] : std::string_view("Structure");
}

}  // namespace

LiveInspector::LiveInspector(Live& live) : _live(live) {
    MapRenderRoot* map = live.Map().RenderRootOpt();
    Assert::Fatal(map != nullptr, "The map is not drawn");
    // A layer of its own over the whole screen, out of the screen's layout, as the inspector expects of its parent.
    engine::Object& layer = engine::Object::CreateUi("InspectorLayer", &live.GenericContainer());
    layer.GetOrAdd<engine::LayoutElement>().SetIgnoreLayout(true);
    layer.RectTransform().Stretch();
    _layer = layer;
    _manager = std::make_unique<MapInspectorManager>(*map, layer);
}

void LiveInspector::KeepBetween(float topBarBottom, float footTop) {
    if (!_layer || !_layer->Parent()) {
        return;
    }
    // In the layer's own units, which need not be the screen's pixels.
    const engine::RectTransform& parent = _layer->Parent()->RectTransform();
    const engine::Rect room = parent.LocalRect();
    const float x = parent.ScreenRect().X;
    engine::Insets insets;
    // If the parent's rectangle runs from -300 to 300 and the bar's edge converts to 240, the top
    // inset is 60; a foot edge at -220 gives a bottom inset of 80. An edge beyond the rectangle
    // would come out negative and counts as 0.
    insets.Top = std::max(0.f, room.YMax() - parent.ScreenToLocal({x, topBarBottom}).y);
    insets.Bottom = std::max(0.f, parent.ScreenToLocal({x, footTop}).y - room.Y);
    // Insets that meet or cross leave no height for the layer, so both are dropped and it covers
    // the whole parent: 350 and 250 in a room of 600.
    if (insets.Top + insets.Bottom >= room.Height) {
        insets = {};
    }
    // Compared with the insets last applied, not last asked for, so a slow drift still gets
    // through once it adds up to half a unit, while repeated calls with the same edges leave the
    // layer alone.
    if (_layerInsets && std::abs(_layerInsets->Top - insets.Top) < 0.5f &&
        std::abs(_layerInsets->Bottom - insets.Bottom) < 0.5f) {
        return;
    }
    _layerInsets = insets;
    _layer->RectTransform().Stretch(insets);
}

LiveInspector::~LiveInspector() = default;

bool LiveInspector::InspectMode() const {
    const LiveVM* vm = _live.ActiveVM();
    if (!vm || !vm->IsLoaded()) {
        return false;
    }
    if (vm->IsIn(LiveStateKind::History) || vm->IsIn(LiveStateKind::Static)) {
        return true;
    }
    if (!vm->IsIn(LiveStateKind::BuildingTurn)) {
        return false;
    }
    const TakingTurnPhase phase = vm->BuildingTurn().CurrentPhase().Phase;
    return phase == TakingTurnPhase::Inspecting || (phase == TakingTurnPhase::Distributing && PickingBarInspects());
}

void LiveInspector::SelectionChanged() {
    LiveVM* vm = _live.ActiveVM();
    if (!vm) {
        return;
    }
    const SelectedInfoVM& selected = vm->SelectedInfo;
    LoggingVM::Log("Live", "SelectionChangedCB AnythingSelected={}", LoggingVM::Bool(selected.AnythingSelected()));
    if (InspectMode()) {
        if (const TerritorySvgObjectVM* territory = selected.Terr()) {
            InspectTerritory(territory->TerritoryID);
        } else if (const BonusDetails* bonus = selected.Bonus()) {
            InspectBonus(bonus->ID);
        } else {
            _manager->Deselect();
        }
        return;
    }
    // With a loaded view-model the Inspecting phase has already returned above, so this exception
    // matters only while the game is not loaded: the description then stays as it is instead of
    // being cleared.
    if (!(vm->IsIn(LiveStateKind::BuildingTurn) &&
          vm->BuildingTurn().CurrentPhase().Phase == TakingTurnPhase::Inspecting)) {
        _manager->Deselect();
    }
}

bool LiveInspector::PickingBarInspects() const {
    const BuildingTurnCurrentStatus* status = _live.BuildingTurnCurrentStatus.Get();
    // The order matters: the container is followed only after the status exists and says that the
    // picks are shown.
    return status && status->PickingShown() &&
           status->PickingContainer->CurrentPhase() == PickingCurrentStatus::PickingPhase::Inspecting;
}

// The controller's text is worked out now, but the armies and bonus texts are callbacks that read
// the game when the inspector calls them. They hold the view-model by reference and this object by
// pointer, so both must outlive their use. The territory must be in the displayed standing, since
// it is looked up with at.
void LiveInspector::InspectTerritory(TerritoryIDType territoryID) {
    LiveVM& vm = *_live.VM();
    const TerritoryStanding& standing = vm.Standing().DisplayingStanding().Territories.at(territoryID);
    _manager->SelectTerritory(
        territoryID, ControlledByText(vm, standing),
        {.SelectTerritory = [&vm](TerritoryIDType id) { vm.SelectTerritory(id); },
         .SelectBonus = [&vm](const BonusDetails& bonus) { vm.SelectBonus(bonus); },
         .TerritoryArmyDetails = [this](TerritoryIDType id) { return RichTextUtility::Literal(ArmiesText(id)); },
         .BonusDescription = [&vm](BonusIDType id) { return RichTextUtility::Literal(BonusText(vm.Links, id)); }});
}

void LiveInspector::InspectBonus(BonusIDType bonusID) {
    LiveVM& vm = *_live.VM();
    _manager->SelectBonus(
        vm.Links.Map->Bonuses.at(bonusID),
        {.SelectTerritory = [&vm](TerritoryIDType id) { vm.SelectTerritory(id); },
         .SelectBonus = [&vm](const BonusDetails& bonus) { vm.SelectBonus(bonus); },
         .TerritoryArmyDetails = [this](TerritoryIDType id) { return RichTextUtility::Literal(ArmiesText(id)); },
         .BonusDescription = [&vm](BonusIDType id) { return RichTextUtility::Literal(BonusText(vm.Links, id)); }});
}

std::string LiveInspector::BonusText(const GameLinks& links, BonusIDType bonusID) {
    const int value = links.GameDetails().BonusValue(bonusID);
    // Gold has no plural, so only armies need the split: exactly 1 is "1 army", while 0 gives "0
    // armies".
    const std::string worth = links.Settings->CommerceGame()
                                  ? fmt::format("{} gold", value)
                                  : (value == 1 ? std::string("1 army") : fmt::format("{} armies", value));
    return worth + " per turn";
}

std::string LiveInspector::ArmiesText(TerritoryIDType territoryID) const {
    const LiveVM& vm = *_live.VM();
    const TerritoryStanding& standing = vm.Standing().DisplayingStanding().Territories.at(territoryID);
    const GameLinks& links = vm.Links;
    std::vector<std::string> lines;
    // Qualified, because the member of the same name hides the free function here.
    std::string armies = quorvel::ArmiesText(
        standing,
        [&links](PlayerIDType id) {
            const GamePlayer* player = SharedUtility::GetValueOrNull(links.GameDetails().Players, id);
            return player ? player->DisplayName(nullptr, true) : std::string();
        },
        true);
    if (!armies.empty()) {
        lines.push_back(std::move(armies));
    }
    if (standing.Structures) {
        for (const auto& [type, count] : *standing.Structures) {
            // Entries counting zero or less get no line: a City of 3 and a Mine of 0 read just "3
            // cities".
            if (count <= 0) {
                continue;
            }
            lines.push_back(type == StructureType::City ? fmt::format("{} {}", count, count == 1 ? "city" : "cities")
                                                        : fmt::format("{} {}", count, StructureName(type)));
        }
    }
    return fmt::format("{}", fmt::join(lines, "\n"));
}

}  // namespace quorvel
