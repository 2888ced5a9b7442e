#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/clans/clan_war_replies.hpp"

namespace quorvel {

class Paging;
struct MapDetails;

/// The players of one clan who took part in a season, most wins first, each with the way to their games.
class ClanWarPlayersScene final : public Screen {
public:
    static constexpr int kPerPage = 40;

    ClanWarPlayersScene(StackRef stack, ClanIDType clanID, std::string clanName, std::shared_ptr<const MapDetails> map,
                        GetClanWarClanReturn data);

    engine::ObjectRef MainContainer, PagerContainer;

    static void Init(int warID, ClanIDType clanID, const std::string& clanName,
                     std::shared_ptr<const MapDetails> mapDetails, StackRef stack);

    struct Counted {
        PlayerIDType Player;
        int Games = 0, Wins = 0;
    };
    /// The clan's players with their games and wins, most wins first and otherwise in the order met.
    static std::vector<Counted> Count(const GetClanWarClanReturn& data, ClanIDType clanID);

private:
    void Build() override;
    void CreatePlayerRow(engine::Object& parent, PlayerIDType pid, int numGames, int numWins);

    ClanIDType _clanID;
    std::string _clanName;
    std::shared_ptr<const MapDetails> _map;
    GetClanWarClanReturn _data;
    std::vector<Counted> _players;
    engine::Handle<Paging> _paging;
};

/// The war games of one clan or one player, newest timeslot first.
class ClanWarGamesScene final : public Screen {
public:
    static constexpr int kPerPage = 40;
    using ShowPlayer = std::function<bool(PlayerIDType, ClanIDType)>;

    ClanWarGamesScene(StackRef stack, ClanIDType clanID, std::string header, std::vector<ClanWarGame> games,
                      GetClanWarClanReturn data, std::shared_ptr<const MapDetails> map, ShowPlayer showPlayer);

    engine::LabelRef ClanNameLabel;
    engine::ObjectRef MainContainer, PagerContainer;

    static void Init(ClanIDType clanID, const std::string& header, std::vector<ClanWarGame> games,
                     const GetClanWarClanReturn& data, std::shared_ptr<const MapDetails> mapDetails,
                     ShowPlayer showPlayer, StackRef stack);
    /// Newest timeslot first, then by template, decided games first and by winner.
    static void Sort(std::vector<ClanWarGame>& games);
    /// "Game with A, B", "Free win by A" or "Free win".
    static std::string Players(const ClanWarGame& game, const GetClanWarClanReturn& data, const ShowPlayer& show);

private:
    void Build() override;
    void PopulateGames();
    void CreateGameRow(engine::Object& parent, const ClanWarGame& game);

    ClanIDType _clanID;
    std::string _header;
    std::vector<ClanWarGame> _games;
    GetClanWarClanReturn _data;
    std::shared_ptr<const MapDetails> _map;
    ShowPlayer _showPlayer;
    engine::Handle<Paging> _paging;
};

/// One notification setting for each timeslot of the day.
class ClanWarNotificationsScene final : public Screen {
public:
    ClanWarNotificationsScene(StackRef stack, GetClanWarReturn data);

    engine::ObjectRef MainContainer;

    static void Init(const GetClanWarReturn& warData, StackRef stack);
    /// The offsets from midnight, in minutes, of the day's timeslots.
    static std::vector<int> Offsets(int minutesBetweenTimeslots);

private:
    void Build() override;

    GetClanWarReturn _data;
};

}  // namespace quorvel
