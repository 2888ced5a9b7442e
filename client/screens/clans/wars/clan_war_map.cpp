#include "client/screens/clans/wars/clan_war_map.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "client/chat/profile/mini_profile.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/view/snapshots.hpp"
#include "client/platform/openers/games.hpp"
#include "client/screens/clans/wars/clan_war_lists.hpp"
#include "client/screens/clans/wars/clan_war_timeslot.hpp"
#include "client/screens/scenarios/scenario_map.hpp"
#include "client/ui/navigation/scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/requests/clan_war_requests.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kHighlightSeconds = 0.2f;
constexpr float kPanelWidth = 340;
constexpr float kPhonePanelHeight = 320;
constexpr float kBoxSize = 30;
constexpr float kSnapshotSize = 72;

}  // namespace

ClanWarMapScene::ClanWarMapScene(StackRef stack, GetClanWarMapReturn data, std::shared_ptr<const MapDetails> map)
    : Screen(stack, "Clan War Map"), _data(std::move(data)), _mapDetails(std::move(map)) {
    for (const ClanWarClan& entry : _data.ClanWars) {
        if (entry.ColorOpt) {
            _clanColors.emplace(entry.ClanID, *entry.ColorOpt);
        }
    }
    for (const ClanWarTerritory& territory : _data.Territories) {
        _terrs.insert_or_assign(territory.TerritoryID, territory);
    }
}

ClanWarMapScene::~ClanWarMapScene() = default;

void ClanWarMapScene::Init(int warID, StackRef stack) {
    Message::GetClanWarMapAsync(
        SignIn::AuthOpt(), warID,
        WaitDialogVM::During(stack, "Getting clan war map...", "GetClanWarMap",
                             [stack](Reply<std::optional<GetClanWarMapReturn>> reply) {
                                 GetClanWarMapReturn data = reply.Require();
                                 const MapIDType mapID = data.War.MapID();
                                 MapDetailsCacheManager::GetMap2(
                                     stack, mapID, [stack, data](std::shared_ptr<const MapDetails> map) {
                                         if (StackToOpenOn(stack)) {
                                             MakeScreen<ClanWarMapScene>(stack, data, std::move(map)).StartLoading();
                                         }
                                     });
                             }));
}

std::vector<std::pair<ClanWarClan, int>> ClanWarMapScene::Ranked(const GetClanWarMapReturn& data) {
    std::vector<std::pair<ClanWarClan, int>> ranked;
    for (const ClanWarClan& entry : data.ClanWars) {
        const int held =
            static_cast<int>(std::ranges::count(data.Territories, entry.ClanID, &ClanWarTerritory::ClanID));
        ranked.emplace_back(entry, held);
    }
    std::ranges::stable_sort(ranked, std::greater{}, &std::pair<ClanWarClan, int>::second);
    return ranked;
}

void ClanWarMapScene::Build() {
    const Node panel =
        FloatingPanel(
            Row(IconButton(CloseBtn, "arrow_back"), Subheading(ClanWar::SeasonName(_data.War.ID)).Grow())
                .Gap(Theme::kItemGap),
            Scroll(
                Column(Column(Caption("Clans by territories held"), Column().As(ClansContainer).Gap(Theme::kTightGap))
                           .Gap(Theme::kItemGap)
                           .As(MainBody),
                       Column(Row(SecondaryButton(BackToClanRankingsBtn, "Clans").WithIcon("arrow_back"), Spacer()),
                              Row(Picture(TerritoryImage).Size(kSnapshotSize).Named("TerritoryImage"),
                                  Subheading({TerritoryNameLabel, ""}).Grow())
                                  .Gap(Theme::kItemGap),
                              Column().As(TerritoryContainer).Gap(Theme::kTightGap))
                           .Gap(Theme::kItemGap)
                           .As(TerritoryBody)
                           .Hidden()))
                .GrowHeight())
            .Gap(Theme::kItemGap)
            .Named("Panel")
            .As(Panel);
    Content(ScenarioMap::MapWithPanel(MapArea, panel, kPanelWidth, kPhonePanelHeight));
    _map = std::make_unique<ScenarioMap>(*MapArea, *GetScene(), Stack());
    BackToClanRankingsBtn->Clicked.Add(*this, [this] { Deselect(); });
    PopulateClans();
}

void ClanWarMapScene::StartLoading() {
    _map->Load(
        _mapDetails, [](const BonusDetails&) { return BonusLinkLabel{}; }, Bind([this](ModifierKeys) { Deselect(); }),
        Bind([this] {
            MapLoaded();
            Push();
        }));
}

void ClanWarMapScene::MapLoaded() {
    MapRenderVM& vm = _map->VM();
    _map->ForwardTaps([this](TerritoryIDType id) { TerritoryClickedHandler(id); }, {});
    for (TerritorySvgObjectVM* territory : Values(vm.Territories())) {
        const TerritoryIDType id = territory->TerritoryID;
        const auto earned = _terrs.find(id);
        const auto color = earned == _terrs.end() ? _clanColors.end() : _clanColors.find(earned->second.ClanID);
        // A territory of a clan without a colour shows as unearned; the server gives every holder one.
        territory->SetFill(color != _clanColors.end() ? SvgObjectFill::FromGameColor(color->second)
                                                      : Utility::PlainFillOf(Theme::kBlankTerritory));
        territory->SetStrokeColor(StandingManager::StrokeColor(territory->Details(), vm.MapData()));
    }
    vm.RevealMap();
}

void ClanWarMapScene::LateUpdate() {
    if (_map && Panel && MapArea) {
        _map->KeepBeside(*MapArea, *Panel);
    }
}

void ClanWarMapScene::OnDestroy() {
    if (_map) {
        _map->Dispose();
    }
    Screen::OnDestroy();
}

void ClanWarMapScene::PopulateClans() {
    ClansContainer->DestroyChildren();
    const auto ranked = Ranked(_data);
    if (ranked.empty()) {
        Paragraph("No clans have earned a territory yet.  Check back later.").AddTo(*ClansContainer);
        return;
    }
    for (const auto& [entry, held] : ranked) {
        const auto clan = std::ranges::find(_data.Clans, entry.ClanID, &Clan::ID);
        const std::string name = clan == _data.Clans.end() ? std::string("Clan") : clan->Name;
        const auto color = _clanColors.find(entry.ClanID);
        const Color fill = color == _clanColors.end() ? kClear : Utility::ColorFromGameColor(color->second);
        ButtonRef box;
        ObjectRef iconSlot;
        LabelRef count;
        Row(SecondaryButton("G", Bind([this, entry, name] { ViewGames(entry, name); }))
                .Small()
                .MinWidth(kBoxSize)
                .Named("GamesBtn"),
            SecondaryButton("P", Bind([this, entry, name] { ViewPlayers(entry, name); }))
                .Small()
                .MinWidth(kBoxSize)
                .Named("PlayersBtn"),
            Row(Line(count, std::to_string(held)).Centered().Grow())
                .Size(kBoxSize)
                .Background(fill)
                .Border(Theme::kBorder)
                .Radius(Theme::kSmallRadius)
                .Clickable(box)
                .Named("colorBox"),
            Row().As(iconSlot), Paragraph(RichTextUtility::Literal(name)).Grow())
            .Gap(Theme::kItemGap)
            .Named("row")
            .AddTo(*ClansContainer);
        if (color != _clanColors.end()) {
            count->SetColor(Theme::TextOn(fill));
        }
        MiniProfile::AddClanIcon(Stack(), entry.ClanID, name, clan == _data.Clans.end() ? 0 : clan->IconIncre,
                                 *iconSlot, false);
        box->Clicked.Add(*this, [this, id = entry.ClanID] {
            std::vector<TerritoryIDType> held;
            for (const auto& [territory, record] : _terrs) {
                if (record.ClanID == id) {
                    held.push_back(territory);
                }
            }
            if (_map->RootOpt() && _map->VM().IsLoaded()) {
                _map->VM().HighlightTerritories(held, kHighlightSeconds);
            }
        });
    }
}

void ClanWarMapScene::ViewGames(const ClanWarClan& cwc, const std::string& clanName) {
    Message::GetClanWarClanAsync(
        SignIn::AuthOpt(), _data.War.ID, cwc.ClanID,
        WaitDialogVM::During(Stack(), "Getting games...", "GetClanWarClan",
                             Bind([this, cwc, clanName](Reply<std::optional<GetClanWarClanReturn>> reply) {
                                 const GetClanWarClanReturn data = reply.Require();
                                 ClanWarGamesScene::Init(
                                     cwc.ClanID, clanName + " games", data.Games, data, _mapDetails,
                                     [clan = cwc.ClanID](PlayerIDType, ClanIDType of) { return of == clan; }, Stack());
                             })));
}

void ClanWarMapScene::ViewPlayers(const ClanWarClan& cwc, const std::string& clanName) {
    ClanWarPlayersScene::Init(_data.War.ID, cwc.ClanID, clanName, _mapDetails, Stack());
}

void ClanWarMapScene::Deselect() {
    if (_map && _map->RootOpt() && _map->VM().IsLoaded()) {
        _map->VM().DehighlightTerritories();
    }
    MainBody->SetActive(true);
    TerritoryBody->SetActive(false);
}

void ClanWarMapScene::TerritoryClickedHandler(TerritoryIDType territoryID) {
    if (_map->RootOpt() && _map->VM().IsLoaded()) {
        _map->VM().HighlightTerritories({territoryID}, kHighlightSeconds);
        _map->RootOpt()->Snapshots().GetFromTerritory(territoryID).Apply(*TerritoryImage);
    }
    MainBody->SetActive(false);
    TerritoryBody->SetActive(true);
    TerritoryNameLabel->SetText("Territory: " + RichTextUtility::Literal(_mapDetails->Territories.contains(territoryID)
                                                                             ? _mapDetails->Territory(territoryID).Name
                                                                             : std::to_string(territoryID.GetValue())));
    TerritoryContainer->DestroyChildren();
    const auto earned = _terrs.find(territoryID);
    if (earned == _terrs.end()) {
        Paragraph("This territory has not been conquered by any clan yet").AddTo(*TerritoryContainer);
        return;
    }
    const ClanWarTerritory& record = earned->second;
    const auto clan = std::ranges::find(_data.Clans, record.ClanID, &Clan::ID);
    Paragraph(RichTextUtility::Literal(
                  fmt::format("This territory was conquered by \"{}\" on {} by the following players:",
                              clan == _data.Clans.end() ? std::string() : clan->Name, ToString(record.DateEarned))))
        .AddTo(*TerritoryContainer);
    for (const PlayerIDType player : record.ContributorsList()) {
        ObjectRef row;
        Row().As(row).Gap(Theme::kTightGap).Named("player").AddTo(*TerritoryContainer);
        const auto info = _data.PlayerMetadata.find(player);
        MiniProfile::AddAll(Stack(), player, info == _data.PlayerMetadata.end() ? nullptr : &info->second, *row,
                            {.IncludeTag = false,
                             .GenericContainerOpt = &GenericContainer(),
                             .IncludeLevel = true,
                             .AllowWrapping = true,
                             .IncludeClan = true,
                             .Bold = false});
    }
    const JsonValue metadata = JsonValueUtility::Parse(record.Metadata);
    if (JsonValueUtility::GetStringOrThrow(metadata, "Source") != "ClanWarWins") {
        Paragraph(
            "This territory was earned via an unknown source. Update your app to the latest version to see "
            "details")
            .AddTo(*TerritoryContainer);
        return;
    }
    Paragraph("This territory was earned by winning the following clan war games:").AddTo(*TerritoryContainer);
    for (const JsonValue& game : JsonValueUtility::GetArrayOfObjectsOrThrow(metadata, "Games")) {
        ObjectRef row;
        Row().As(row).Gap(Theme::kItemGap).Named("game").AddTo(*TerritoryContainer);
        if (game.contains("ts")) {
            SecondaryButton("Timeslot", [stack = &Stack(), ts = JsonValueUtility::GetIntOrThrow(
                                                               game, "ts")] { ClanWarTimeslotScene::Init(*stack, ts); })
                .Small()
                .AddTo(*row);
        }
        if (game.contains("gid")) {
            const GameIDType id(JsonValueUtility::GetIntOrThrow(game, "gid"));
            Caption(std::to_string(id.GetValue())).AddTo(*row);
            PrimaryButton("View Game",
                          [stack = &Stack(), id] { Open::MultiPlayerGame(*stack, id, "ClanWarMapScene", false); })
                .Small()
                .AddTo(*row);
        } else {
            Caption("Free win").AddTo(*row);
        }
    }
}

}  // namespace quorvel
