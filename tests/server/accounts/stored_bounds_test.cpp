#include <functional>

#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/daily_room.hpp"
#include "server/net/rate_limits.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/players/notifications.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/hostile_clients.hpp"

// What a player adds to what the server keeps of them has a bound that no player meets, so that no account's row,
// nor any list, grows until it slows everyone's writes; and what strangers and players may store on its disk has
// room for each address and account a day.

namespace quorvel::test {
namespace {

using testing::ElementsAreArray;
using testing::Optional;

/// The player's words of a refusal for a spent budget, or nothing for any other answer.
template <class Result>
std::optional<std::string> Refusal(const Reply<Result>& reply) {
    return reply.Is(ErrorTypes::DenialOfService) ? ServerRefusals::ForThePlayer(reply.Error->ExtraInfo.value_or(""))
                                                 : std::nullopt;
}

class StoredBounds : public ServerTest {
protected:
    Reply<> SetTimeslot(const Account& who, const std::string& minute) {
        return Client->Ask(Message::SetNotificationSettingsAsync, who.Login(), std::string("ClanWarTimeslot"), true,
                           false, EmailSetting::Off, std::optional(minute));
    }

    std::int64_t RecordBytes(const Account& who) {
        return Core().Db.Read([&](server::Transaction& db) {
            return *db.Integer("SELECT LENGTH(record) FROM accounts WHERE id = ?", {std::int64_t{who.ID.GetValue()}});
        });
    }

    Player Stored(const Account& who) {
        return Core().Db.Read([&](server::Transaction& db) { return server::Accounts(db).Get(who.ID).Player; });
    }

    /// A new map family of `who`'s, whose one map draws nothing.
    MapFamily CreateFamily(const Account& who, const std::string& name) {
        return Client->Ask(Message::CreateMapFamilyAsync, who.Login(), name, std::string(""), std::string("<svg/>"))
            .Require();
    }

    /// Gives the writes' budget of a player or an address five writes back.
    void Rest() { Clock.Advance(TimeSpan::FromSeconds(1)); }

    static Reply<> ReportBug(PostClient& client, const std::string& message) {
        return client.Ask(Message::ReportBugAsync, std::optional<std::string>(), std::optional<PlayerIDType>(),
                          Platform::Tests, std::string("device"), message, std::optional<std::string>("log"));
    }

    static Reply<> ReportCrash(PostClient& client, const std::string& trace) {
        return client.Ask(Message::ReportClientExceptionAsync, std::optional<std::string>(), std::string("crashed"),
                          trace, std::optional<GameIDType>(), std::string("info"), std::string("Tests"),
                          std::string("1.0"));
    }

    ManualClock Clock;
};

TEST_F(StoredBounds, AClanWarTimeslotChoiceNamesAMinuteOfTheDayAndNothingElse) {
    const Account ann = MakeAccount("ann@example.org");
    const std::int64_t before = RecordBytes(ann);
    // Forty choices of a long made-up slot each were once kept whole, and grew the row by megabytes.
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(SetTimeslot(ann, fmt::format("{}{}", i, std::string(64 * 1024, 'x'))).Is(ErrorTypes::ArgumentError))
            << i;
    }
    for (const char* refused : {"", "-1", "1440", "007", "+5", " 5", "5 ", "1e3", "99999999999"}) {
        EXPECT_TRUE(SetTimeslot(ann, refused).Is(ErrorTypes::ArgumentError)) << refused;
    }
    EXPECT_LT(RecordBytes(ann), before + 256);

    for (const char* minute : {"0", "90", "1439"}) {
        EXPECT_FALSE(SetTimeslot(ann, minute).Error) << minute;
    }
    const NotificationSettings settings(Stored(ann).NotificationSettings);
    const NotificationType& timeslot = NotificationType::GetByID("ClanWarTimeslot");
    for (const char* minute : {"0", "90", "1439"}) {
        EXPECT_TRUE(settings.Get(timeslot, std::string(minute)).Push) << minute;
    }
    EXPECT_FALSE(settings.Get(timeslot, std::string("30")).Push);
}

TEST_F(StoredBounds, APlayerKeepsTheTwentyPushDevicesThatRegisteredLast) {
    const Account ann = MakeAccount("ann@example.org");
    const auto add = [&](const std::string& key) {
        return Client->Ask(Message::ChangePushNotificationsAsync, ann.Login(), key, std::string("Phone"), false);
    };
    for (int i = 0; i < 25; ++i) {
        ASSERT_FALSE(add(fmt::format("device {}", i)).Error) << i;
    }
    // The first of those kept registers again, and so outlasts the next one that comes.
    ASSERT_FALSE(add("device 5").Error);
    ASSERT_FALSE(add("device 25").Error);

    std::vector<std::string> expected;
    for (int i = 7; i <= 24; ++i) {
        expected.push_back(fmt::format("device {}", i));
    }
    expected.insert(expected.end(), {"device 5", "device 25"});
    std::vector<std::string> kept;
    for (const auto& [key, device] : Stored(ann).PushNotificationDevices()) {
        kept.push_back(key);
    }
    EXPECT_THAT(kept, ElementsAreArray(expected));
}

TEST_F(StoredBounds, TheInviteListAndTheBlackListHoldAThousandPlayersEach) {
    struct List {
        std::string_view Table;
        std::string_view Column;
        const Request<void(Auth, PlayerIDType)>& Add;
        std::string_view Words;
    };
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account cat = MakeAccount("cat@example.org", "Cat");
    for (const List& list : {List{"favourite_players", "favourite", Message::AddToInviteListAsync,
                                  "The server keeps no more than 1000 players on your invite list"},
                             List{"blocked_players", "blocked", Message::AddToBlackListAsync,
                                  "The server keeps no more than 1000 players on your black list"}}) {
        SCOPED_TRACE(list.Table);
        Rest();
        // Ann's list holds Bob and 999 others already.
        ASSERT_FALSE(Client->Ask(list.Add, ann.Login(), bob.ID).Error);
        Core().Db.Write([&](server::Transaction& db) {
            for (int i = 1; i < 1000; ++i) {
                db.Execute(fmt::format("INSERT INTO {} (account, {}, added) VALUES (?, ?, 0)", list.Table, list.Column),
                           {std::int64_t{ann.ID.GetValue()}, std::int64_t{5'000'000 + i}});
            }
        });
        const Reply<> full = Client->Ask(list.Add, ann.Login(), cat.ID);
        ASSERT_TRUE(full.Is(ErrorTypes::DenialOfService));
        EXPECT_THAT(ServerRefusals::ForThePlayer(full.Error->ExtraInfo.value_or("")),
                    Optional(std::string(list.Words)));
        // Adding one who is on it already changes nothing, and is no refusal.
        EXPECT_FALSE(Client->Ask(list.Add, ann.Login(), bob.ID).Error);

        Core().Db.Write([&](server::Transaction& db) {
            db.Execute(fmt::format("DELETE FROM {} WHERE account = ?", list.Table), {std::int64_t{ann.ID.GetValue()}});
        });
        EXPECT_FALSE(Client->Ask(list.Add, ann.Login(), cat.ID).Error);
    }
}

TEST_F(StoredBounds, ReportsWithoutAnAccountFillFourMebibytesFromEachAddressADay) {
    // The clock stands at noon: the room comes back at midnight, UTC.
    const std::string message(60'000, 'm');
    int taken = 0;
    for (; taken < 100; ++taken) {
        Rest();
        const Reply<> reply = taken % 2 == 0 ? ReportBug(*Client, message) : ReportCrash(*Client, message);
        if (reply.Error) {
            EXPECT_THAT(Refusal(reply),
                        Optional(std::string("The server takes no more bug reports from your address today; try "
                                             "again in 12 h")));
            break;
        }
    }
    // Bug and crash reports share the room, of 69 such reports, and a small report still fits in what is left.
    EXPECT_EQ(taken, 69);
    EXPECT_TRUE(Refusal(ReportCrash(*Client, message)));
    EXPECT_FALSE(ReportBug(*Client, "short").Error);
    const std::int64_t stored = Core().Db.Read(
        [](server::Transaction& db) { return *db.Integer("SELECT COALESCE(SUM(LENGTH(message)), 0) FROM reports"); });
    EXPECT_LE(stored, 4 << 20);

    PostClient elsewhere(Port(), "127.0.0.2");
    EXPECT_FALSE(ReportBug(elsewhere, message).Error);

    Clock.Advance(TimeSpan::FromHours(12));
    EXPECT_FALSE(ReportBug(*Client, message).Error);
}

TEST_F(StoredBounds, OneAccountPostsAMebibyteADay) {
    constexpr int kHelpForum = 11;
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const std::string post(20'000, 'p');
    const auto thread =
        Client->Ask(Message::CreateForumThreadAsync, ann.Login(), kHelpForum, std::string("Long"), post).Value;
    // The thread's first post and 51 replies take 1,040,000 bytes, and the next would pass 1 MiB.
    int replies = 0;
    Reply<> refused;
    for (; replies < 100; ++replies) {
        Rest();
        refused = Client->Ask(Message::CreatePostAsync, ann.Login(), thread, post);
        if (refused.Error) {
            break;
        }
    }
    EXPECT_EQ(replies, 51);
    EXPECT_THAT(Refusal(refused),
                Optional(std::string("The server takes no more posts from you today; try again in 12 h")));
    // A new thread and mail draw on the same room; another player's does not.
    EXPECT_TRUE(
        Refusal(Client->Ask(Message::CreateForumThreadAsync, ann.Login(), kHelpForum, std::string("Again"), post)));
    EXPECT_FALSE(Client->Ask(Message::CreatePostAsync, bob.Login(), thread, post).Error);

    Clock.Advance(TimeSpan::FromHours(12));
    EXPECT_FALSE(Client->Ask(Message::CreatePostAsync, ann.Login(), thread, post).Error);
}

TEST_F(StoredBounds, AnEditOfAPostKeepsThePostsBoundAndTakesTheDaysRoom) {
    constexpr int kHelpForum = 11;
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const std::string post(20'000, 'p');
    const auto thread =
        Client->Ask(Message::CreateForumThreadAsync, ann.Login(), kHelpForum, std::string("Long"), post).Value;
    // Fifty-one posts of 20,000 bytes leave 28,576 bytes of the day's mebibyte.
    for (int n = 0; n < 50; ++n) {
        Rest();
        ASSERT_FALSE(Client->Ask(Message::CreatePostAsync, ann.Login(), thread, post).Error) << n;
    }
    const auto edit = [&](const std::string& text) {
        Rest();
        return Client->Ask(Message::EditPostAsync, ann.Login(), thread, 1, text);
    };
    EXPECT_TRUE(edit(post + "p").Is(ErrorTypes::StringTooLong));
    EXPECT_FALSE(edit(post).Error);
    // Each edit writes the post anew: ten edits of a long post would store ten posts' worth.
    EXPECT_THAT(Refusal(edit(post)),
                Optional(std::string("The server takes no more posts from you today; try again in 12 h")));
    EXPECT_FALSE(edit("A short fix").Error);
    Clock.Advance(TimeSpan::FromHours(12));
    EXPECT_FALSE(edit(post).Error);
}

TEST_F(StoredBounds, TheAccountsOfOneAddressPostEightMebibytesADayBetweenThem) {
    constexpr int kHelpForum = 11;
    const std::string post(20'000, 'p');
    std::vector<Account> players;
    for (int n = 0; n < 9; ++n) {
        players.push_back(MakeAccount(fmt::format("player{}@example.org", n), fmt::format("Player{}", n)));
    }
    const auto thread =
        Client->Ask(Message::CreateForumThreadAsync, players[0].Login(), kHelpForum, std::string("Long"), post).Value;
    // 419 posts of 20,000 bytes fit in 8 MiB: eight players post 52 each, as many as each may, and the ninth three.
    int posted = 1;
    Reply<> refused;
    for (const Account& player : players) {
        for (int n = player.ID == players[0].ID ? 1 : 0; n < 52 && !refused.Error; ++n) {
            Rest();
            refused = Client->Ask(Message::CreatePostAsync, player.Login(), thread, post);
            posted += refused.Error ? 0 : 1;
        }
    }
    EXPECT_EQ(posted, 419);
    EXPECT_THAT(Refusal(refused),
                Optional(std::string("The server takes no more posts from your address today; try again in 12 h")));
    // The last player posts from another address.
    PostClient elsewhere(Port(), "127.0.0.2");
    EXPECT_FALSE(elsewhere.Ask(Message::CreatePostAsync, players[8].Login(), thread, post).Error);
}

TEST_F(StoredBounds, OneAccountStoresSixtyFourMebibytesOfMapDrawingsADay) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const std::string drawing = PlainDrawingOfSize(2'900'000);
    const MapFamily family =
        Client->Ask(Message::CreateMapFamilyAsync, ann.Login(), std::string("Big"), std::string(""), drawing).Require();
    const MapIDType map = Client->Ask(Message::GetMapsInFamilyAsync, ann.Login(), family.ID).Require().at(0).ID;
    // The new family's drawing and 22 more fit in 64 MiB, and the next would pass it.
    int uploads = 0;
    Reply<> refused;
    for (; uploads < 40; ++uploads) {
        Rest();
        refused = Client->Ask(Message::UploadVisionAsync, ann.Login(), map, drawing);
        if (refused.Error) {
            break;
        }
    }
    EXPECT_EQ(uploads, 22);
    EXPECT_THAT(Refusal(refused),
                Optional(std::string("The server takes no more drawings of maps from you today; try again in 12 h")));
    EXPECT_EQ(Client->Ask(Message::GetMapsInFamilyAsync, ann.Login(), family.ID).Require().at(0).VisionRevision, 23)
        << "the refused drawing is not kept";
    const MapFamily bobs =
        Client->Ask(Message::CreateMapFamilyAsync, bob.Login(), std::string("Bob's"), std::string(""), drawing)
            .Require();
    EXPECT_EQ(bobs.CreatedBy, bob.ID) << "the room is the account's";

    Clock.Advance(TimeSpan::FromHours(12));
    EXPECT_FALSE(Client->Ask(Message::UploadVisionAsync, ann.Login(), map, drawing).Error);
}

TEST_F(StoredBounds, NewMapsCopiesAndDrawingsTakeTheDaysRoomOfTheAccountAndOfTheAddress) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const MapFamily family = CreateFamily(ann, "Small");
    const MapIDType map = Client->Ask(Message::GetMapsInFamilyAsync, ann.Login(), family.ID).Require().at(0).ID;
    // A new family or copy takes 64 KiB of the room even when it draws nothing; a drawing its size.
    const std::vector<std::pair<std::string, std::function<Reply<>(PostClient&)>>> stores{
        {"a new family",
         [&](PostClient& from) {
             return from.Ask(Message::CreateMapFamilyAsync, ann.Login(), std::string("Another"), std::string(""),
                             std::string("<svg/>"));
         }},
        {"a copy",
         [&](PostClient& from) { return from.Ask(Message::DuplicateMapAsync, ann.Login(), map, std::string("2")); }},
        {"a drawing",
         [&](PostClient& from) {
             return from.Ask(Message::UploadVisionAsync, ann.Login(), map, PlainDrawingOfSize(40'000));
         }},
    };
    struct Room {
        const server::DailyRoom& Budget;
        std::string Spender;
        std::string Words;
    };
    for (const Room& room :
         {Room{server::kDrawingsOfAnAccount, std::to_string(ann.ID.GetValue()), "drawings of maps from you"},
          Room{server::kDrawingsFromAnAddress, server::AddressKey("127.0.0.1"),
               "drawings of maps from your address"}}) {
        SCOPED_TRACE(room.Words);
        Core().Db.Write([&](server::Transaction& db) {
            db.Execute("DELETE FROM daily_room");
            // All but 32 KiB of the room is spent today.
            server::SpendDailyRoom(db, room.Budget, room.Spender, room.Budget.MostBytes - (32 << 10), TimeZk::UtcNow());
        });
        for (const auto& [what, store] : stores) {
            Rest();
            EXPECT_THAT(Refusal(store(*Client)),
                        Optional(fmt::format("The server takes no more {} today; try again in 12 h", room.Words)))
                << what;
        }
    }
    // The address's room spent, the same account stores from another address.
    PostClient elsewhere(Port(), "127.0.0.2");
    for (const auto& [what, store] : stores) {
        Rest();
        EXPECT_FALSE(store(elsewhere).Error) << what;
    }
}

TEST_F(StoredBounds, ADesignerKeepsAThousandMapFamiliesAndAFamilyTwoHundredMaps) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const MapFamily family = CreateFamily(ann, "First");
    const MapIDType map = Client->Ask(Message::GetMapsInFamilyAsync, ann.Login(), family.ID).Require().at(0).ID;
    const std::int64_t id = ann.ID.GetValue();
    struct List {
        int Most;
        std::string What;
        std::string Table;
        std::string Column;
        /// A row more of the table, whose column is `Of`.
        std::string Row;
        std::int64_t Of;
        std::function<Reply<>()> Add;
    };
    for (const List& list : std::vector<List>{
             {1000, "map families of yours", "map_families", "creator", "(creator, record) VALUES (?, x'00')", id,
              [&]() -> Reply<> {
                  return Client->Ask(Message::CreateMapFamilyAsync, ann.Login(), std::string("More"), std::string(""),
                                     std::string("<svg/>"));
              }},
             {200, "maps in one family", "designed_maps", "family", "(family, details, vision) VALUES (?, x'00', '')",
              std::int64_t{family.ID.GetValue()},
              [&]() -> Reply<> { return Client->Ask(Message::DuplicateMapAsync, ann.Login(), map, std::string("2")); }},
         }) {
        SCOPED_TRACE(list.What);
        Rest();
        ASSERT_FALSE(list.Add().Error) << "one more fits";
        Core().Db.Write([&](server::Transaction& db) {
            const auto held =
                *db.Integer(fmt::format("SELECT COUNT(*) FROM {} WHERE {} = ?", list.Table, list.Column), {list.Of});
            for (std::int64_t n = held; n < list.Most; ++n) {
                db.Execute(fmt::format("INSERT INTO {} {}", list.Table, list.Row), {list.Of});
            }
        });
        Rest();
        EXPECT_THAT(Refusal(list.Add()),
                    Optional(fmt::format("The server keeps no more than {} {}", list.Most, list.What)));
    }
}

TEST_F(StoredBounds, ADesignersSaveOfAMapKeepsEachOfItsListsAndTextsWithinItsBound) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const MapFamily family = CreateFamily(ann, "Lists");
    const MapDetails first = Client->Ask(Message::GetMapsInFamilyAsync, ann.Login(), family.ID).Require().at(0);
    /// The designer's map with territories 1 to `count` in a line.
    const auto inLine = [&](int count) {
        MapDetails map = first;
        map.Territories.clear();
        for (int id = 1; id <= count; ++id) {
            map.Territories.insert(
                {TerritoryIDType(id), {.ID = TerritoryIDType(id), .Name = fmt::format("Land {}", id)}});
            if (id > 1) {
                map.Connect(TerritoryIDType(id - 1), TerritoryIDType(id));
            }
        }
        return map;
    };
    // "é" is one unit of UTF-16 and two bytes, so that a text's bound counts characters.
    const auto named = [](int length) {
        std::string name;
        for (int i = 0; i < length; ++i) {
            name += "é";
        }
        return name;
    };
    const auto scenarios = [](int count, const std::string& name) {
        ScenarioDistribution kind{.Territories = {{TerritoryIDType(1), 0}, {TerritoryIDType(2), 0}}};
        for (int i = 0; i < count; ++i) {
            kind.Names.emplace(static_cast<std::uint16_t>(i), name);
        }
        return kind;
    };
    struct List {
        int Most;
        std::string What;
        /// The designer's map with `count` of what the bound counts.
        std::function<MapDetails(int count)> Make;
    };
    for (const List& list : std::vector<List>{
             {20'000, "territories in a map", inLine},
             {1500, "bonuses in a map",
              [&](int count) {
                  MapDetails map = inLine(2);
                  for (int i = 0; i < count; ++i) {
                      map.AddToBonus(map.CreateBonus().ID, TerritoryIDType(1 + i % 2));
                  }
                  return map;
              }},
             {30, "distribution modes in a map",
              [&](int count) {
                  MapDetails map = inLine(2);
                  for (int i = 0; i < count; ++i) {
                      map.CreateDistributionMode(NormalDistribution{{TerritoryIDType(1), TerritoryIDType(2)}});
                  }
                  return map;
              }},
             {1000, "borders of a territory",
              [&](int count) {
                  MapDetails map = inLine(count + 1);
                  for (int i = 3; i <= count + 1; ++i) {
                      map.Connect(TerritoryIDType(1), TerritoryIDType(i));
                  }
                  return map;
              }},
             {1000, "characters in a territory's name",
              [&](int count) {
                  MapDetails map = inLine(2);
                  map.Territories.at(TerritoryIDType(2)).Name = named(count);
                  return map;
              }},
             {1000, "characters in a bonus's name",
              [&](int count) {
                  MapDetails map = inLine(2);
                  BonusDetails& bonus = map.CreateBonus();
                  bonus.Name = named(count);
                  map.AddToBonus(bonus.ID, TerritoryIDType(1));
                  return map;
              }},
             {1000, "characters in a distribution mode's name",
              [&](int count) {
                  MapDetails map = inLine(2);
                  map.CreateDistributionMode(NormalDistribution{{TerritoryIDType(1)}}).Name = named(count);
                  return map;
              }},
             {4000, "characters in a distribution mode's description",
              [&](int count) {
                  MapDetails map = inLine(2);
                  map.CreateDistributionMode(NormalDistribution{{TerritoryIDType(1)}}).Description = named(count);
                  return map;
              }},
             {1000, "scenarios in a distribution mode",
              [&](int count) {
                  MapDetails map = inLine(2);
                  map.CreateDistributionMode(scenarios(count, "Team"));
                  return map;
              }},
             {1000, "characters in a scenario's name",
              [&](int count) {
                  MapDetails map = inLine(2);
                  map.CreateDistributionMode(scenarios(2, named(count)));
                  return map;
              }},
         }) {
        SCOPED_TRACE(list.What);
        const auto save = [&](int count) {
            Rest();
            return Client->Ask(Message::UpdateMapDetailsAsync, ann.Login(), list.Make(count),
                               std::optional<MapDesignMetadata>());
        };
        ASSERT_FALSE(save(list.Most).Error) << "a map at the bound is kept";
        EXPECT_THAT(Refusal(save(list.Most + 1)),
                    Optional(fmt::format("The server keeps no more than {} {}", list.Most, list.What)));
        const MapDetails expected = list.Make(list.Most);
        const MapDetails stored = Client->Ask(Message::GetMapsInFamilyAsync, ann.Login(), family.ID).Require().at(0);
        MapDetails kept = expected;
        kept.Territories = stored.Territories;
        kept.Bonuses = stored.Bonuses;
        kept.DistributionModes = stored.DistributionModes;
        EXPECT_EQ(SerializeBinaryHelper(kept), SerializeBinaryHelper(expected))
            << "the refused save leaves the map as it was";
    }
}

}  // namespace
}  // namespace quorvel::test
