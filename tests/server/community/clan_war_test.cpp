#include <fmt/format.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/image_check.hpp"
#include "server/community/clan_wars/clan_wars.hpp"
#include "server/games/store/game_store.hpp"
#include "server/net/server_core.hpp"
#include "server/templates/template_store.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/messages/pushed_message_types.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/map/territory_index_image.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/messaging/message_frame.hpp"
#include "shared/protocol/requests/clan_war_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "tests/server/community/map_files.hpp"
#include "tests/server/games/game_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

/// A season on the grid map: a territory for every win, an hour between timeslots, and rewards for ranks and for
/// the first territory.
constexpr const char* kSettings = R"({"WinsPerTerritory":[1],"MinutesBetweenTimeslots":60,"MapID":4242,"Rewards":[)"
                                  R"({"RankMin":1,"RankMax":1,"Type":"EpicArtifact","Value":1},)"
                                  R"({"RankMin":2,"RankMax":3,"Type":"EveryPower","Value":2},)"
                                  R"({"NumTerritories":1,"Type":"APBoost","Value":0.1}]})";

class ClanWarsTest : public GamesTest {
protected:
    template <class F>
    auto Write(F work) {
        std::vector<std::function<void()>> after;
        auto result = Core().Db.Write([&](server::Transaction& db) {
            server::ClanWars wars(Core(), db, after);
            return work(wars);
        });
        for (const auto& push : after) {
            push();
        }
        return result;
    }

    ClanWarsTest() {
        Ann = MakeAccount("ann@example.org", "Ann");
        Bob = MakeAccount("bob@example.org", "Bob");
        Cat = MakeAccount("cat@example.org", "Cat");
        Dan = MakeAccount("dan@example.org", "Dan");
        Wolves = PutInClan({Ann, Dan}, "Wolves");
        Bears = PutInClan({Bob}, "Bears");
        Owls = PutInClan({Cat}, "Owls");
        Core().Db.Write([&](server::Transaction& db) {
            GameTemplate played = TemplateRules();
            played.ID = GameTemplate::NonAssignedTemplateID;
            played.TemplateName = "Grid 1v1";
            played.TemplateOwner = Ann.ID;
            Template = server::Templates(db).Create(played);
        });
        Start = DateTime::Utc({2030, 3, 4, 10, 15});
        War = Write([&](server::ClanWars& wars) {
            return wars.StartSeason(kSettings, {Template}, Start, TimeSpan::FromDays(7));
        });
    }

    ClanIDType PutInClan(const std::vector<Account>& members, const std::string& name) {
        return Core().Db.Write([&](server::Transaction& db) {
            db.Execute("INSERT INTO clans (name, name_key, created_by, created) VALUES (?, ?, ?, 0)",
                       {name, name, std::int64_t{members.front().ID.GetValue()}});
            const ClanIDType clan(static_cast<int>(db.LastInsertRowID()));
            for (const Account& member : members) {
                db.Execute("INSERT INTO clan_members (account, clan, joined) VALUES (?, ?, 0)",
                           {std::int64_t{member.ID.GetValue()}, std::int64_t{clan.GetValue()}});
                server::Accounts accounts(db);
                server::Account account = accounts.Get(member.ID);
                account.Player.ClanID = clan;
                accounts.Save(account);
            }
            return clan;
        });
    }

    void Process(DateTime now) {
        Write([&](server::ClanWars& wars) {
            wars.Process(now);
            return 0;
        });
    }

    int OpenTimeslot() {
        return Client->Ask(Message::GetClanWarAsync, Ann.Login(), std::optional(War))
            .Value.value()
            .ActiveTimeSlotOpt.value()
            .Timeslot.ID;
    }

    GetClanWarTimeslotReturn Timeslot(const Account& viewer, int id) {
        return Client->Ask(Message::GetClanWarTimeslotAsync, viewer.Login(), id).Value.value();
    }

    auto SignUp(const Account& who, int timeslot, std::optional<TemplateIDType> templateID) {
        return Client->Ask(Message::ClanWarTimeslotSignupAsync, who.Login(), timeslot, templateID);
    }

    /// The timeslot that a reply to the player names in its extras.
    std::optional<int> ToldTimeslot(const Account& who) {
        BinaryIO writer = FrameHeader{Message::GetClanWarAsync.Type, 99}.StartFrame();
        MessageExtrasUp up;
        writer.Bare(up);
        writer.Write(who.Login(), std::optional<int>());
        const PostClient::Answer answer = Client->Post(writer.TakeBytes());
        OpenedFrame reply(answer.Body);
        const auto extras = reply.Reader.Read<std::optional<MessageExtrasDown>>();
        return extras ? extras->EligibleForClanWarTimeslot : std::nullopt;
    }

    server::HostedGame Stored(GameIDType game) {
        return Core().Db.Read([&](server::Transaction& db) { return server::GameStore(Core(), db).Load(game); });
    }

    Account Ann, Bob, Cat, Dan;
    ClanIDType Wolves, Bears, Owls;
    TemplateIDType Template;
    DateTime Start;
    int War = 0;
};

TEST_F(ClanWarsTest, ATimeslotMatchesClansIntoRealGamesAndEachWinEarnsATerritory) {
    const GetClanWarReturn season = Client->Ask(Message::GetClanWarAsync, Auth(), std::optional<int>()).Value.value();
    EXPECT_EQ(season.War.ID, War);
    EXPECT_EQ(season.War.MapID(), kMap);
    const ClanWarTimeslot& open = season.ActiveTimeSlotOpt.value().Timeslot;
    EXPECT_EQ(open.StartTime, DateTime::Utc({2030, 3, 4, 11, 0}));  // the next whole hour
    EXPECT_THAT(season.ActiveTimeSlotOpt->Templates, ElementsAre(testing::Field(&GameTemplateInfo::ID, Template)));
    EXPECT_FALSE(Client->Ask(Message::GetClanWarAsync, Auth(), std::optional(War + 5)).Value);

    const int slot = open.ID;
    const Account loner = MakeAccount("eve@example.org", "Eve");
    EXPECT_SERVER_ERROR(SignUp(loner, slot, Template), ClanKeyNotFound);
    EXPECT_SERVER_ERROR(SignUp(Ann, slot, TemplateIDType(77)), TimeslotTemplateIDInvalid);
    EXPECT_SERVER_ERROR(SignUp(Ann, slot + 9, Template), ClanWarTimeslotKeyNotFound);
    for (const Account* who : {&Ann, &Bob, &Cat, &Dan}) {
        ASSERT_FALSE(SignUp(*who, slot, Template).Error);
    }
    ASSERT_FALSE(SignUp(Dan, slot, std::nullopt).Error);  // withdrawn

    // Before the start a player sees their own clan by name and only counts the others.
    const GetClanWarTimeslotReturn before = Timeslot(Ann, slot);
    EXPECT_THAT(before.VisibleQueued.at(Template), ElementsAre(Ann.ID));
    EXPECT_EQ(before.HiddenQueued.at(Template), 2);

    SocketClient follower(Port());
    ASSERT_THAT(
        *follower.Ask(Message::SubscribeAsync, std::vector<std::string>{fmt::format("Timeslot_{}", slot)}).Value,
        IsEmpty());
    Process(DateTime::Utc({2030, 3, 4, 11, 0, 1}));

    // Three clans of one player each: one game, and a free win for the one left over. The push names everybody.
    const std::optional<Bytes> pushed = follower.NextPush();
    ASSERT_TRUE(pushed);
    OpenedFrame frame(*pushed);
    EXPECT_EQ(frame.Header.Type, MessageTypes::ClanWarTimeslotUpdate);
    const GetClanWarTimeslotReturn after = Timeslot(Dan, slot);
    EXPECT_TRUE(after.Timeslot.Started);
    ASSERT_THAT(after.GamesMade, SizeIs(1));
    EXPECT_THAT(after.FreeWins, SizeIs(1));
    EXPECT_THAT(after.VisibleQueued.at(Template), SizeIs(3));
    EXPECT_SERVER_ERROR(SignUp(Ann, slot, Template), TimeslotAlreadyStarted);

    const GetClanWarTimeslotGameInfo made = after.GamesMade.front();
    const server::HostedGame game = Stored(made.GameID);
    EXPECT_EQ(game.Game.State, GameState::Playing);
    // The timeslot names the game as the game itself is named.
    EXPECT_EQ(made.GameName, game.Settings().Name);
    EXPECT_THAT(made.GameName, testing::StartsWith("Clan War Season "));
    EXPECT_THAT(game.Game.Players, SizeIs(2));
    for (const auto& [player, clan] : made.Players) {
        EXPECT_EQ(game.Game.Players.at(player).State, GamePlayerState::Playing);  // no invitation to accept
        EXPECT_EQ(clan, player == Ann.ID ? Wolves : player == Bob.ID ? Bears : Owls);
    }
    const PlayerIDType freeWinner = after.FreeWins.begin()->first;
    // A clan war game is the timeslot's: no vote ends it, its win counts for a clan.
    EXPECT_EQ(game.Settings().ClanWarTimeslotID, slot);
    for (const Account* who : {&Ann, &Bob, &Cat}) {
        if (made.Players.contains(who->ID)) {
            EXPECT_SERVER_ERROR(Client->Ask(Message::VoteToEndGameAsync, who->Login(), made.GameID, true),
                                CannotVoteToEndTournamentOrLadderGame);
        }
    }

    // Each player is told of the start on every device, whether they still look at the timeslot or not.
    const auto account = [&](PlayerIDType id) -> const Account& {
        return id == Ann.ID ? Ann : id == Bob.ID ? Bob : Cat;
    };
    const auto clanName = [&](PlayerIDType id) { return id == Ann.ID ? "Wolves" : id == Bob.ID ? "Bears" : "Owls"; };
    const Account& loser = made.Players.contains(Bob.ID) ? Bob : Cat;
    const Account& winner =
        account(std::ranges::find_if(made.Players, [&](const auto& seat) { return seat.first != loser.ID; })->first);
    for (const Account* seated : {&winner, &loser}) {
        EXPECT_THAT(NoticeSubjects(*seated), Contains("Your clan war game has begun"));
    }
    EXPECT_THAT(NoticeSubjects(account(freeWinner)),
                Contains(fmt::format("No opponent was available in the clan war, so you get a free win for {}",
                                     clanName(freeWinner))));

    // The game's loser surrenders; its winner's clan earns a territory, as the free winner's did at once.
    ASSERT_FALSE(Client->Ask(Message::SurrenderAsync, loser.Login(), made.GameID, true, false).Error);
    ASSERT_EQ(Stored(made.GameID).Game.State, GameState::Finished);
    Process(DateTime::Utc({2030, 3, 4, 11, 30}));
    EXPECT_THAT(NoticeSubjects(winner), Contains(fmt::format("Your clan war win counted for {}", clanName(winner.ID))));
    EXPECT_THAT(NoticeSubjects(loser), testing::Not(Contains(testing::HasSubstr("counted"))));

    const GetClanWarMapReturn map = Client->Ask(Message::GetClanWarMapAsync, Auth(), War).Value.value();
    ASSERT_THAT(map.Territories, SizeIs(2));
    EXPECT_THAT(map.ClanWars, SizeIs(3));
    for (const ClanWarClan& entry : map.ClanWars) {
        EXPECT_TRUE(entry.ColorOpt);
    }
    HashSet<ClanIDType> holders;
    for (const ClanWarTerritory& territory : map.Territories) {
        holders.insert(territory.ClanID);
        EXPECT_EQ(JsonValueUtility::Parse(territory.Metadata)["Source"], "ClanWarWins");
        EXPECT_THAT(territory.ContributorsList(), SizeIs(1));
    }
    EXPECT_TRUE(holders.contains(Wolves));
    EXPECT_EQ(holders.size(), 2U);
    EXPECT_TRUE(map.PlayerMetadata.contains(Ann.ID));
    EXPECT_TRUE(map.PlayerMetadata.contains(freeWinner));

    const GetClanWarClanReturn wolves = Client->Ask(Message::GetClanWarClanAsync, Auth(), War, Wolves).Value.value();
    ASSERT_THAT(wolves.Games, SizeIs(1));
    EXPECT_EQ(wolves.Games.front().WinningClanID, Wolves);
    EXPECT_TRUE(wolves.Games.front().TerritoryID);
    EXPECT_EQ(wolves.TemplateNames.at(Template), "Grid 1v1");

    const GetClanWarReturn mine = Client->Ask(Message::GetClanWarAsync, Ann.Login(), std::optional(War)).Value.value();
    EXPECT_EQ(mine.YourClanTerritories, 1);
    EXPECT_EQ(mine.YourClanUnassignedWins, 0);
    ASSERT_THAT(mine.UnclaimedTerritories, SizeIs(1));
    EXPECT_EQ(mine.UnclaimedTerritories.front().Claimed, false);
    EXPECT_THAT(mine.UnclaimedTerritories.front().RewardsList(),
                ElementsAre(testing::Field(&ClanWarReward::Type, ClanWarRewardType::APBoost)));
    // The next timeslot is open, an hour later.
    EXPECT_EQ(mine.ActiveTimeSlotOpt.value().Timeslot.StartTime, DateTime::Utc({2030, 3, 4, 12, 0}));
}

// Every reply to a clan's member names the timeslot open to them, which lights the menu's clan war entry.
TEST_F(ClanWarsTest, RepliesNameTheTimeslotOpenToTheMembersOfClansWhoMayStillPlayToday) {
    const auto told = [&](const Account& who) { return ToldTimeslot(who); };
    const int slot = OpenTimeslot();
    EXPECT_EQ(told(Ann), slot);
    EXPECT_EQ(told(MakeAccount("eve@example.org", "Eve")), std::nullopt);  // in no clan

    const auto eligible = [&](const Account& who) {
        return Write([&](server::ClanWars& wars) { return wars.EligibleTimeslot(who.ID); });
    };
    ASSERT_FALSE(SignUp(Ann, slot, Template).Error);
    ASSERT_FALSE(SignUp(Bob, slot, Template).Error);
    EXPECT_EQ(eligible(Ann), slot);  // signed up, and may still withdraw
    Process(DateTime::Utc({2030, 3, 4, 11, 0, 1}));
    const int next = OpenTimeslot();
    ASSERT_NE(next, slot);
    EXPECT_EQ(eligible(Ann), std::nullopt);  // played today
    EXPECT_EQ(eligible(Dan), next);
}

// The opening of a timeslot, or of a season, is told at once: each member's socket hears the timeslot open to them,
// and the next reply names it, though a reply a moment before named the last one.
TEST_F(ClanWarsTest, ATimeslotThatOpensIsToldToEachMemberAtOnceAndByTheNextReply) {
    const auto told = [&](const Account& who) { return ToldTimeslot(who); };
    const auto heard = [&](SocketClient& socket) -> std::optional<nlohmann::json> {
        while (std::optional<nlohmann::json> pushed = NextGenericDown(socket, std::chrono::seconds(5))) {
            if (pushed->at("command") == "ClanWarTimeslotOpen") {
                return pushed->at("Timeslot");
            }
        }
        return std::nullopt;
    };
    const int slot = OpenTimeslot();
    EXPECT_EQ(told(Dan), slot);
    EXPECT_EQ(told(Ann), slot);
    ASSERT_FALSE(SignUp(Ann, slot, Template).Error);
    ASSERT_FALSE(SignUp(Bob, slot, Template).Error);
    SocketClient ann(Port(), Ann.Cookie());
    SocketClient dan(Port(), Dan.Cookie());
    Process(DateTime::Utc({2030, 3, 4, 11, 0, 1}));
    const int next = OpenTimeslot();
    ASSERT_NE(next, slot);
    EXPECT_EQ(heard(dan), nlohmann::json(next));
    EXPECT_EQ(heard(ann), nlohmann::json(nullptr)) << "she played today";
    EXPECT_EQ(told(Dan), next);
    EXPECT_EQ(told(Ann), std::nullopt);

    // The season's end closes the slot, and the next season's first one opens.
    Process(Start + TimeSpan::FromDays(7));
    const std::optional<nlohmann::json> opened = heard(dan);
    ASSERT_TRUE(opened && opened->is_number());
    EXPECT_NE(opened->get<int>(), next);
    EXPECT_EQ(told(Dan), opened->get<int>());
}

TEST_F(ClanWarsTest, APlayerPlaysOnceADayAndForOneClanOnly) {
    const int first = OpenTimeslot();
    ASSERT_FALSE(SignUp(Ann, first, Template).Error);
    ASSERT_FALSE(SignUp(Bob, first, Template).Error);
    Process(DateTime::Utc({2030, 3, 4, 11, 0}));
    const int second = OpenTimeslot();
    EXPECT_NE(second, first);
    EXPECT_SERVER_ERROR(SignUp(Ann, second, Template), AlreadyParticipatedInClanWarToday);
    EXPECT_FALSE(SignUp(Dan, second, Template).Error);  // a clanmate who has not played today

    // Ann moves to the Bears: she played this season for the Wolves.
    Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account account = accounts.Get(Ann.ID);
        account.Player.ClanID = Bears;
        accounts.Save(account);
    });
    EXPECT_SERVER_ERROR(SignUp(Ann, second, Template), CannotJoinClanWarFromTwoClans);
}

TEST_F(ClanWarsTest, RewardsAreClaimedOncePerRankOrTerritoryWhateverTheDevice) {
    const int slot = OpenTimeslot();
    ASSERT_FALSE(SignUp(Ann, slot, Template).Error);  // alone: a free win, and with it a territory
    Process(DateTime::Utc({2030, 3, 4, 11, 0}));
    Process(Start + TimeSpan::FromDays(7));  // the season ends; the next begins

    const GetClanWarReturn ended = Client->Ask(Message::GetClanWarAsync, Ann.Login(), std::optional(War)).Value.value();
    ASSERT_TRUE(ended.War.FinishedDate);
    EXPECT_FALSE(ended.ActiveTimeSlotOpt);
    ASSERT_THAT(ended.UnclaimedFinalRanks, SizeIs(1));
    EXPECT_EQ(ended.UnclaimedFinalRanks.front().FinalRank, 1);
    EXPECT_THAT(ended.UnclaimedFinalRanks.front().RewardsList(),
                ElementsAre(testing::Field(&ClanWarReward::Type, ClanWarRewardType::EpicArtifact)));
    ASSERT_THAT(ended.UnclaimedTerritories, SizeIs(1));
    const TerritoryIDType earned = ended.UnclaimedTerritories.front().TerritoryID;
    const auto seasons = Client->Ask(Message::GetClanWarsAsync).Value.value();
    ASSERT_THAT(seasons, SizeIs(2));
    EXPECT_EQ(seasons.front().WinningClanNameOpt, "Wolves");

    // Another device of Ann's, with a login of its own.
    const Auth phone = EncodedAuth(
        Ann.Email, Core().Db.Write([&](server::Transaction& db) { return server::Accounts(db).IssueToken(Ann.ID); }));
    const Dictionary<int, std::vector<TerritoryIDType>> none;
    const Dictionary<int, std::vector<TerritoryIDType>> territory{{War, {earned}}};
    EXPECT_FALSE(Client->Ask(Message::ClanWarClaimAsync, Ann.Login(), std::vector<int>{War}, none, true).Error);
    EXPECT_SERVER_ERROR(Client->Ask(Message::ClanWarClaimAsync, phone, std::vector<int>{War}, none, true),
                        AlreadyClaimed);
    EXPECT_FALSE(Client->Ask(Message::ClanWarClaimAsync, phone, std::vector<int>(), territory, true).Error);
    EXPECT_SERVER_ERROR(Client->Ask(Message::ClanWarClaimAsync, Ann.Login(), std::vector<int>(), territory, true),
                        AlreadyClaimed);
    // Acknowledging what was claimed changes nothing; another clan's territory is not Bob's to claim.
    EXPECT_FALSE(Client->Ask(Message::ClanWarClaimAsync, Ann.Login(), std::vector<int>{War}, none, false).Error);
    EXPECT_SERVER_ERROR(Client->Ask(Message::ClanWarClaimAsync, Bob.Login(), std::vector<int>(), territory, true),
                        KeyNotFound);

    const GetClanWarReturn claimed =
        Client->Ask(Message::GetClanWarAsync, Ann.Login(), std::optional(War)).Value.value();
    EXPECT_THAT(claimed.UnclaimedFinalRanks, IsEmpty());
    EXPECT_THAT(claimed.UnclaimedTerritories, IsEmpty());
    // A clanmate still has both to claim.
    const GetClanWarReturn dans = Client->Ask(Message::GetClanWarAsync, Dan.Login(), std::optional(War)).Value.value();
    EXPECT_THAT(dans.UnclaimedFinalRanks, SizeIs(1));
    EXPECT_THAT(dans.UnclaimedTerritories, SizeIs(1));
    EXPECT_EQ(Client->Ask(Message::ClanWarGetTerritoryInfoAsync, Ann.Login(), War, earned).Value.value().Claimed, true);
    EXPECT_EQ(Client->Ask(Message::ClanWarGetFinalRankInfoAsync, Auth(), War, Wolves).Value.value().Claimed,
              std::nullopt);
    EXPECT_SERVER_ERROR(Client->Ask(Message::ClanWarGetFinalRankInfoAsync, Auth(), War, Bears), KeyNotFound);
}

}  // namespace
}  // namespace quorvel::test

namespace quorvel::test {
namespace {

/// A territory picture of the grid map: each territory a band of 16 by 24 pixels, side by side, over 8 rows of sea.
constexpr int kBandWidth = 16;
constexpr int kLandRows = 24;
constexpr int kSeaRows = 8;

class SeasonPictureTest : public ClanWarsTest {
protected:
    void WriteTerritoryPicture() {
        WriteBandedTerritoryPicture(Data.Path() / "files", kMap, *Map, kBandWidth, kLandRows, kSeaRows);
    }

    int Rev() {
        return Client->Ask(Message::GetClanWarAsync, Auth(), std::optional(War)).Value.value().War.ThumbnailRev;
    }

    int Status(int rev) { return Client->Get("/s3/" + ClanWar::MakeThumbnail(War, rev).Path).Status; }

    /// The served picture as RGB pixels, with its width.
    std::pair<int, std::vector<std::uint8_t>> Served(int rev) {
        const auto served = Client->Get("/s3/" + ClanWar::MakeThumbnail(War, rev).Path);
        EXPECT_EQ(served.Status, 200);
        const server::CheckedImage png = server::ReencodeImage(served.Body, 4096, 4096, server::ImageFormat::Png);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.Encoded.data(), png.Encoded.size()));
        image.format = PNG_FORMAT_RGB;
        std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
        EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
        return {static_cast<int>(image.width), rgb};
    }

    /// Each territory shows its holder's colour, or that of land nobody holds, in the middle of its band.
    void ExpectColours(int rev, std::size_t held) {
        const GetClanWarMapReturn map = Client->Ask(Message::GetClanWarMapAsync, Auth(), War).Value.value();
        ASSERT_THAT(map.Territories, SizeIs(held));
        const auto [width, rgb] = Served(rev);
        ASSERT_EQ(width, kBandWidth / 2 * static_cast<int>(Map->Territories.size()));
        int index = 0;
        for (const TerritoryIDType id : Keys(Map->Territories)) {
            std::uint32_t expected = 0x4a5868;
            for (const ClanWarTerritory& territory : map.Territories) {
                if (territory.TerritoryID == id) {
                    const auto clan = std::ranges::find(map.ClanWars, territory.ClanID, &ClanWarClan::ClanID);
                    expected = static_cast<std::uint32_t>(clan->ColorOpt.value().IntColor());
                }
            }
            // The middle of the band's first rows lies in one block of the JPEG, away from the borders.
            const std::size_t at = (static_cast<std::size_t>(3 * width) + index * kBandWidth / 2 + kBandWidth / 4) * 3;
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_NEAR(rgb[at + channel], (expected >> (16 - 8 * channel)) & 0xff, 10)
                    << "territory " << id.GetValue() << ", channel " << channel << ", picture " << rev;
            }
            ++index;
        }
    }
};

TEST_F(SeasonPictureTest, IsDrawnInTheHoldersColoursAndDrawnAgainEachTimeTerritoriesChangeHands) {
    // Without a territory picture of its map the season has none, and its page shows the war map.
    Process(Start + TimeSpan::FromMinutes(1));
    EXPECT_EQ(Rev(), 0);

    WriteTerritoryPicture();
    Process(Start + TimeSpan::FromMinutes(2));
    ASSERT_EQ(Rev(), 1);
    ExpectColours(1, 0);

    const int slot = OpenTimeslot();
    for (const Account* who : {&Ann, &Bob, &Cat}) {
        ASSERT_FALSE(SignUp(*who, slot, Template).Error);
    }
    Process(DateTime::Utc({2030, 3, 4, 11, 0, 1}));  // a free win earns a territory
    ASSERT_EQ(Rev(), 2);
    ExpectColours(2, 1);

    const GetClanWarTimeslotGameInfo made = Timeslot(Ann, slot).GamesMade.front();
    const Account& loser = made.Players.contains(Bob.ID) ? Bob : Cat;
    ASSERT_FALSE(Client->Ask(Message::SurrenderAsync, loser.Login(), made.GameID, true, false).Error);
    Process(DateTime::Utc({2030, 3, 4, 11, 30}));
    ASSERT_EQ(Rev(), 3);
    ExpectColours(3, 2);
    // The picture before stays for a page that has it open; the one before that is gone.
    EXPECT_EQ(Status(2), 200);
    EXPECT_EQ(Status(1), 404);

    // Nothing changed hands: the picture stays as it is.
    Process(DateTime::Utc({2030, 3, 4, 11, 40}));
    EXPECT_EQ(Rev(), 3);
}

}  // namespace
}  // namespace quorvel::test
