#include "shared/viewmodels/live/standing_manager.hpp"

#include "shared/foundation/bytes/colors.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {
namespace {

constexpr SvgObjectFill kPickable{0x00AA00};
constexpr SvgObjectFill kPickableByOthers{0xAD7C51};

}  // namespace

SvgObjectFill StandingManager::PlayerColor(PlayerIDType playerID, const GameLinks& links) {
    if (playerID == TerritoryStanding::NeutralPlayerID) {
        return {NeutralColor};
    }
    if (playerID == TerritoryStanding::FogPlayerID) {
        return {0, SvgObjectFill::kFogTexture};
    }
    return SvgObjectFill::FromGameColor(links.GameDetails().Players.at(playerID).Color.value());
}

int StandingManager::StrokeColor(const TerritoryDetails& territory, const MapDetails& map) {
    constexpr int kWhite = 0xFFFFFF;
    for (const BonusIDType bonusID : territory.PartOfBonuses) {
        const std::span<const std::uint8_t> color = map.Bonuses.at(bonusID).Color;
        if (color.size() >= 4 && color[0] != 0) {
            return SharedUtility::IntColorFromByteArray(color.first<4>()) & kWhite;
        }
    }
    return kWhite;
}

GameStanding& StandingManager::DisplayingStanding() const {
    Assert::Fatal(_displayingStanding, "No standing has been shown");
    return *_displayingStanding;
}

void StandingManager::FireNewStanding(std::shared_ptr<GameStanding> standing) {
    Assert::Fatal(standing, "standing is null");
    _displayingStanding = standing;
    NewStanding.Raise(*standing);

    LazyDistribution distribution;
    for (const TerritoryStanding& territory : Values(standing->Territories)) {
        DrawTerritory(territory, distribution);
    }
    _root.Deselect();
}

void StandingManager::FireUpdateTerritories(const std::vector<TerritoryIDType>& territories, bool deselectTerritories) {
    UpdateTerritories.Raise(territories);

    LazyDistribution distribution;
    for (const TerritoryIDType territoryID : territories) {
        DrawTerritory(DisplayingStanding().Territories.at(territoryID), distribution);
    }
    if (deselectTerritories) {
        _root.Deselect();
    }
}

void StandingManager::FireSingleTerritoryArmyAdd(TerritoryIDType territoryID, const Armies& armies) {
    if (!armies.IsEmpty() && _root.MapRender.Territory(territoryID).AddToDisplayedArmies(armies)) {
        SingleTerritoryArmyAdd.Raise(territoryID, armies);
    }
}

void StandingManager::FireSingleTerritoryArmyRemove(TerritoryIDType territoryID, const Armies& armies) {
    if (!armies.IsEmpty() && _root.MapRender.Territory(territoryID).RemoveFromDisplayedArmies(armies)) {
        SingleTerritoryArmyRemove.Raise(territoryID, armies);
    }
}

void StandingManager::DrawTerritory(const TerritoryStanding& territory, LazyDistribution& distribution) {
    TerritorySvgObjectVM& object = _root.MapRender.Territory(territory.ID);
    const PlayerIDType owner = territory.OwnerPlayerID;
    object.CurrentlyFilledForPlayerID = owner;
    object.SetFill(owner == TerritoryStanding::AvailableForDistribution ? PickableFill(territory.ID, distribution)
                                                                        : PlayerColor(owner, _root.Links));
    if (object.StrokeColor() == SvgObjectVM::kNoStroke) {
        object.SetStrokeColor(StrokeColor(object.Details(), *_root.Links.Map));
    }
    ShowArmies(territory, object);
}

SvgObjectFill StandingManager::PickableFill(TerritoryIDType territoryID, LazyDistribution& distribution) const {
    const GameLinks& links = _root.Links;
    if (links.Settings->DistributionModeID == DistributionMode::CustomScenario) {
        return kPickable;
    }
    if (!distribution) {
        distribution = links.BuildDistribution();
    }
    const ScenarioDistribution* scenarios = distribution->Scenario();
    const GamePlayer* us = scenarios ? links.Us() : nullptr;
    return us && scenarios->Territories.at(territoryID) != us->ScenarioID ? kPickableByOthers : kPickable;
}

void StandingManager::ShowArmies(const TerritoryStanding& territory, TerritorySvgObjectVM& object) {
    if (territory.OwnerPlayerID == TerritoryStanding::AvailableForDistribution ||
        (territory.NumArmies.Fogged() && !territory.HasStructures())) {
        return object.ShowNothing();
    }
    Assert::Fatal(territory.NumArmies.ArmiesOrZero() >= 0, "Armies negative 3");
    object.Show(std::nullopt, territory.NumArmies, territory.Structures);
}

}  // namespace quorvel
