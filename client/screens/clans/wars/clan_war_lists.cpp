#include "client/screens/clans/wars/clan_war_lists.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/openers/games.hpp"
#include "client/screens/account/notifications/notification_settings_scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/paging.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/players/notifications.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/clan_war_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kWinsWidth = 65;
constexpr float kGamesWidth = 80;
constexpr float kStepWidth = 40;
constexpr float kTemplateWidth = 110;
constexpr float kTerritoryWidth = 90;

const PlayerInfo2* InfoOf(const GetClanWarClanReturn& data, PlayerIDType player) {
    const auto found = data.PlayerMetadata.find(player);
    return found == data.PlayerMetadata.end() ? nullptr : &found->second;
}

}  // namespace

// The players of a clan.

ClanWarPlayersScene::ClanWarPlayersScene(StackRef stack, ClanIDType clanID, std::string clanName,
                                         std::shared_ptr<const MapDetails> map, GetClanWarClanReturn data)
    : Screen(stack, "Clan War Players"),
      _clanID(clanID),
      _clanName(std::move(clanName)),
      _map(std::move(map)),
      _data(std::move(data)),
      _players(Count(_data, _clanID)) {}

void ClanWarPlayersScene::Init(int warID, ClanIDType clanID, const std::string& clanName,
                               std::shared_ptr<const MapDetails> mapDetails, StackRef stack) {
    Message::GetClanWarClanAsync(
        SignIn::AuthOpt(), warID, clanID,
        WaitDialogVM::During(stack, "Getting games...", "GetClanWarClan",
                             [stack, clanID, clanName, mapDetails](Reply<std::optional<GetClanWarClanReturn>> reply) {
                                 PushScreen<ClanWarPlayersScene>(stack, clanID, clanName, mapDetails, reply.Require());
                             }));
}

std::vector<ClanWarPlayersScene::Counted> ClanWarPlayersScene::Count(const GetClanWarClanReturn& data,
                                                                     ClanIDType clanID) {
    std::vector<Counted> counted;
    for (const ClanWarGame& game : data.Games) {
        for (const auto& [player, clan] : game.PlayersDict()) {
            if (clan != clanID) {
                continue;
            }
            auto found = std::ranges::find(counted, player, &Counted::Player);
            if (found == counted.end()) {
                counted.push_back({.Player = player});
                found = counted.end() - 1;
            }
            ++found->Games;
            if (game.WinningClanID == clanID) {
                ++found->Wins;
            }
        }
    }
    std::ranges::stable_sort(counted, std::greater{}, &Counted::Wins);
    return counted;
}

void ClanWarPlayersScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(Heading(RichTextUtility::Literal("Participating players from " + _clanName)),
                      List().As(MainContainer), Column(Embed(_paging)).As(PagerContainer))
                   .Gap(Theme::kGroupGap));
    if (_players.empty()) {
        ListRow(Caption("No players participated yet")).AddTo(*MainContainer);
        return;
    }
    _paging->Init<Counted>(Stack(), "Players", _players, kPerPage, Bind([this](std::span<const Counted> page) {
                               MainContainer->DestroyChildren();
                               for (const Counted& player : page) {
                                   CreatePlayerRow(*MainContainer, player.Player, player.Games, player.Wins);
                               }
                           }),
                           true, true);
}

void ClanWarPlayersScene::CreatePlayerRow(Object& parent, PlayerIDType pid, int numGames, int numWins) {
    ObjectRef profile;
    // The player above their counts, so that a long name keeps its room on a phone.
    ListRow(
        Column(Row().As(profile).Gap(Theme::kTightGap).Named("mp"),
               Row(Caption(numWins == 1 ? std::string("1 win") : fmt::format("{} wins", numWins)).MinWidth(kWinsWidth),
                   Caption(numGames == 1 ? std::string("1 game") : fmt::format("{} games", numGames))
                       .MinWidth(kGamesWidth))
                   .Named("empty"))
            .Gap(Theme::kTightGap)
            .Grow(),
        SecondaryButton("G", Bind([this, pid] {
                            std::vector<ClanWarGame> games;
                            for (const ClanWarGame& game : _data.Games) {
                                if (game.PlayersDict().contains(pid)) {
                                    games.push_back(game);
                                }
                            }
                            const PlayerInfo2* info = InfoOf(_data, pid);
                            ClanWarGamesScene::Init(
                                _clanID, (info ? info->Name : std::string("Player")) + " games", std::move(games),
                                _data, _map, [pid](PlayerIDType other, ClanIDType) { return other != pid; }, Stack());
                        }))
            .Small()
            .MinWidth(kStepWidth)
            .Named("GamesBtn"))
        .Named("hamburger")
        .AddTo(parent);
    MiniProfile::AddAll(Stack(), pid, InfoOf(_data, pid), *profile,
                        {.IncludeTag = true,
                         .GenericContainerOpt = &GenericContainer(),
                         .IncludeLevel = true,
                         .AllowWrapping = true,
                         .IncludeClan = false});
}

// The games of a clan or a player.

ClanWarGamesScene::ClanWarGamesScene(StackRef stack, ClanIDType clanID, std::string header,
                                     std::vector<ClanWarGame> games, GetClanWarClanReturn data,
                                     std::shared_ptr<const MapDetails> map, ShowPlayer showPlayer)
    : Screen(stack, "Clan War Games"),
      _clanID(clanID),
      _header(std::move(header)),
      _games(std::move(games)),
      _data(std::move(data)),
      _map(std::move(map)),
      _showPlayer(std::move(showPlayer)) {}

void ClanWarGamesScene::Init(ClanIDType clanID, const std::string& header, std::vector<ClanWarGame> games,
                             const GetClanWarClanReturn& data, std::shared_ptr<const MapDetails> mapDetails,
                             ShowPlayer showPlayer, StackRef stack) {
    PushScreen<ClanWarGamesScene>(stack, clanID, header, std::move(games), data, std::move(mapDetails),
                                  std::move(showPlayer));
}

void ClanWarGamesScene::Sort(std::vector<ClanWarGame>& games) {
    std::ranges::sort(games, [](const ClanWarGame& a, const ClanWarGame& b) {
        if (a.TimeslotID != b.TimeslotID) {
            return a.TimeslotID > b.TimeslotID;
        }
        if (a.TemplateID != b.TemplateID) {
            return a.TemplateID.GetValue() < b.TemplateID.GetValue();
        }
        if (a.WinningClanID.has_value() != b.WinningClanID.has_value()) {
            return a.WinningClanID.has_value();
        }
        return a.WinningClanID && a.WinningClanID->GetValue() < b.WinningClanID->GetValue();
    });
}

std::string ClanWarGamesScene::Players(const ClanWarGame& game, const GetClanWarClanReturn& data,
                                       const ShowPlayer& show) {
    std::vector<std::string> names;
    for (const auto& [player, clan] : game.PlayersDict()) {
        if (show(player, clan)) {
            names.push_back(data.PlayerMetadata.at(player).Name);
        }
    }
    if (game.GameID) {
        return "Game with " + SharedUtility::JoinToStrings(names, ", ");
    }
    return names.empty() ? std::string("Free win") : "Free win by " + SharedUtility::JoinToStrings(names, ", ");
}

void ClanWarGamesScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(Heading({ClanNameLabel, RichTextUtility::Literal(_header)}), List().As(MainContainer),
                      Column(Embed(_paging)).As(PagerContainer))
                   .Gap(Theme::kGroupGap));
    PopulateGames();
}

void ClanWarGamesScene::PopulateGames() {
    if (_games.empty()) {
        ListRow(Caption("No games")).AddTo(*MainContainer);
        return;
    }
    Sort(_games);
    _paging->Init<ClanWarGame>(Stack(), "Games", _games, kPerPage, Bind([this](std::span<const ClanWarGame> page) {
                                   MainContainer->DestroyChildren();
                                   for (const ClanWarGame& game : page) {
                                       CreateGameRow(*MainContainer, game);
                                   }
                               }),
                               true, true);
}

void ClanWarGamesScene::CreateGameRow(Object& parent, const ClanWarGame& game) {
    ButtonRef view;
    const bool won = game.WinningClanID == _clanID;
    const bool lost = game.WinningClanID && !won;
    const ButtonKind& kind = won ? PrimaryButton : lost ? DangerButton : SecondaryButton;
    std::string territory = "Unassigned";
    if (game.TerritoryID && _map && _map->Territories.contains(*game.TerritoryID)) {
        territory = _map->Territory(*game.TerritoryID).Name;
    }
    ListRow(kind(view, "V").Small().MinWidth(kStepWidth).Named("ViewBtn"),
            Paragraph(RichTextUtility::Literal(_data.TemplateNames.at(game.TemplateID))).MinWidth(kTemplateWidth),
            Caption(RichTextUtility::Literal(territory)).MinWidth(kTerritoryWidth),
            Paragraph(RichTextUtility::Literal(Players(game, _data, _showPlayer))).Grow())
        .Named("row")
        .AddTo(parent);
    if (game.GameID) {
        view->Clicked.Add(
            *this, [this, id = *game.GameID] { Open::MultiPlayerGame(Stack(), id, "ClanWarGamesScene", false); });
    } else {
        view->SetInteractable(false);
    }
}

// Notifications.

ClanWarNotificationsScene::ClanWarNotificationsScene(StackRef stack, GetClanWarReturn data)
    : Screen(stack, "Clan War Notifications"), _data(std::move(data)) {}

void ClanWarNotificationsScene::Init(const GetClanWarReturn& warData, StackRef stack) {
    PushScreen<ClanWarNotificationsScene>(stack, warData);
}

std::vector<int> ClanWarNotificationsScene::Offsets(int minutesBetweenTimeslots) {
    std::vector<int> offsets;
    if (minutesBetweenTimeslots <= 0) {
        return offsets;
    }
    const int count = static_cast<int>(1440.0 / minutesBetweenTimeslots);
    for (int i = 0; i < count; ++i) {
        offsets.push_back(i * minutesBetweenTimeslots);
    }
    return offsets;
}

void ClanWarNotificationsScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(Paragraph("If you'd like to be notified when Clan Wars go live, select the timeslots you want to "
                                "be notified for.  Quorvel can notify you via push notification to your device or by "
                                "e-mail."),
                      List().As(MainContainer))
                   .Gap(Theme::kGroupGap));
    auto settings = std::make_shared<NotificationSettings>(SignIn::CurrentPlayer().NotificationSettings);
    const NotificationType& type = NotificationType::GetByID("ClanWarTimeslot");
    for (const int offset : Offsets(_data.War.MinutesBetweenTimeslots())) {
        const DateTime time = _data.MostRecentMidnight + TimeSpan::FromMinutes(offset);
        const std::string when = fmt::format("{:02}:{:02}:{:02}", time.Hour(), time.Minute(), time.Second());
        ChangeNotificationSettingsScene::AddRow(Stack(), *MainContainer, type, when + " timeslot", settings,
                                                std::to_string(offset));
    }
}

}  // namespace quorvel
