#pragma once

#include <memory>

#include "client/ui/navigation/screen.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/protocol/clans/clan_war_replies.hpp"

namespace quorvel {

class ScenarioMap;
struct MapDetails;

/// One season on its war map: each earned territory in its clan's colour, the clans with their counts beside it,
/// and, for a territory tapped, who earned it, when, and by which games.
class ClanWarMapScene final : public Screen {
public:
    ClanWarMapScene(StackRef stack, GetClanWarMapReturn data, std::shared_ptr<const MapDetails> map);
    ~ClanWarMapScene() override;

    engine::ObjectRef MapArea, Panel, MainBody, ClansContainer, TerritoryBody, TerritoryContainer;
    engine::LabelRef TerritoryNameLabel;
    engine::ImageRef TerritoryImage;
    engine::ButtonRef BackToClanRankingsBtn;

    static void Init(int warID, StackRef stack);

    /// The clans of the season, most territories first, and how many each holds.
    static std::vector<std::pair<ClanWarClan, int>> Ranked(const GetClanWarMapReturn& data);

    void TerritoryClickedHandler(TerritoryIDType territory);
    void Deselect();
    void ViewGames(const ClanWarClan& cwc, const std::string& clanName);
    void ViewPlayers(const ClanWarClan& cwc, const std::string& clanName);

    const GetClanWarMapReturn& Data() const { return _data; }
    ScenarioMap& Map() const { return *_map; }

private:
    void Build() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void StartLoading();
    void MapLoaded();
    void PopulateClans();

    GetClanWarMapReturn _data;
    std::shared_ptr<const MapDetails> _mapDetails;
    Dictionary<ClanIDType, GameColor> _clanColors;
    Dictionary<TerritoryIDType, ClanWarTerritory> _terrs;
    std::unique_ptr<ScenarioMap> _map;
};

}  // namespace quorvel
