#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/coin_leaderboard.hpp"
#include "server/accounts/coins.hpp"
#include "server/games/end/game_results.hpp"
#include "server/games/store/game_store.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/players/notifications.hpp"
#include "shared/protocol/progress/point_values.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/server/community/map_files.hpp"
#include "tests/server/games/game_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

class GameEnd : public GamesTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");

    /// Both have made games before and seen their invitations accepted, so that making one here earns them no points
    /// beside those of its end.
    GameEnd() {
        Core().Db.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            for (const Account* who : {&Ann, &Bob}) {
                server::Account account = accounts.Get(who->ID);
                account.Player.Achievements.Enable(AchievementEnum::CreatedGame);
                account.Player.Achievements.Enable(AchievementEnum::Invited1Friend);
                accounts.Save(account);
            }
        });
    }

    static GameStartSettings Ranked() {
        GameStartSettings settings = Rules();
        settings.RankedGame = true;
        return settings;
    }

    /// Ann and Bob alone; Bob gives up, and Ann has won.
    GameIDType WonByAnn(int prize = 0) {
        const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)}, Ranked());
        Accept(Bob, game);
        if (prize > 0) {
            Core().Db.Write([&](server::Transaction& db) {
                server::GameStore store(Core(), db);
                server::HostedGame stored = store.Load(game);
                stored.CoinPrize = prize;
                store.Save(stored);
            });
        }
        EXPECT_FALSE(Client->Ask(Message::SurrenderAsync, Bob.Login(), game, true, false).Error);
        EXPECT_EQ(StateOf(Ann, game), GameState::Finished);
        return game;
    }

    EndGameWindowData Window(const Account& who, GameIDType game) {
        return Client->Ask(Message::GetEndGameWindowDataAsync, who.Login(), game).Require();
    }

    Player Record(const Account& who) {
        return Core().Db.Read([&](server::Transaction& db) { return server::Accounts(db).Get(who.ID).Player; });
    }

    Toasts ToastsOf(const Account& who) {
        return *Client
                    ->Ask(Message::SignInAsync, who.Login(), false, false, true, Platform::Tests,
                          std::optional<PlayerIDType>())
                    .Require()
                    .Toasts;
    }

    /// Ends the game at once with these seats the winners and every other one eliminated, as a turn would, after
    /// `change` has had its say on the stored game.
    void SettleWith(GameIDType game, const HashSet<PlayerIDType>& winners,
                    const std::function<void(server::HostedGame&)>& change = {}) {
        Core().Db.Write([&](server::Transaction& db) {
            server::GameStore store(Core(), db);
            server::HostedGame stored = store.Load(game);
            for (GamePlayer& seat : quorvel::Values(stored.Game.Players)) {
                seat.State = winners.contains(seat.ID()) ? GamePlayerState::Won : GamePlayerState::Eliminated;
            }
            stored.Game.State = GameState::Finished;
            if (change) {
                change(stored);
            }
            server::Coins coins(db);
            server::SettleGameEnd(db, coins, stored);
        });
    }

    std::string RankedJson(const Account& who) {
        return Client->Ask(Message::GetFullProfileAsync, Auth(), who.ID).Require().RankedGameJson.value_or("none");
    }

    /// Leaves Ann and Bob these many territories of `armies` each and the rest neutral, in the standings before and
    /// after the last turn, with an income of one army a territory and no bonus worth anything. Returns each one's
    /// territories.
    static std::pair<std::vector<TerritoryIDType>, std::vector<TerritoryIDType>> ShapeBoard(
        server::HostedGame& stored, PlayerIDType ann, int annHeld, PlayerIDType bob, int bobHeld, int armies) {
        std::vector<TerritoryIDType> annLand;
        std::vector<TerritoryIDType> bobLand;
        for (TerritoryStanding& territory : quorvel::Values(stored.LatestTurnStanding->Territories)) {
            std::vector<TerritoryIDType>& land = std::ssize(annLand) < annHeld ? annLand : bobLand;
            const bool held = std::ssize(annLand) < annHeld || std::ssize(bobLand) < bobHeld;
            territory.OwnerPlayerID = !held ? TerritoryStanding::NeutralPlayerID : &land == &annLand ? ann : bob;
            territory.NumArmies = Armies(held ? armies : 2);
            if (held) {
                land.push_back(territory.ID);
            }
        }
        auto settings = std::make_shared<GameSettings>(stored.Settings());
        settings->MinimumArmyBonus = 0;
        settings->BonusArmyPer = 1;
        for (const BonusIDType bonus : quorvel::Keys(stored.Map().Bonuses)) {
            settings->OverriddenBonuses[bonus] = 0;
        }
        stored.Game.LinkSettings(settings);
        stored.PreviousTurnStanding = std::make_shared<const GameStanding>(*stored.LatestTurnStanding);
        return {annLand, bobLand};
    }
};

TEST_F(GameEnd, TheWinnerEarnsPointsFromTheLoserOnceAndReachesTheNextLevel) {
    const int levelOne = PointValues::Get(1).Points;
    Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account ann = accounts.Get(Ann.ID);
        ann.Player.PointsThisLevel = levelOne - 100;
        accounts.Save(ann);
    });
    const GameIDType game = WonByAnn();

    const EndGameWindowData won = Window(Ann, game);
    // The win, then the achievement of a first ranked win, which is worth 100 of its own.
    ASSERT_THAT(won.PointsEarned, SizeIs(2));
    const PointsAwarded& award = won.PointsEarned[0];
    // Beating a player of level 1 is worth 1,000 and 50 for the level.
    EXPECT_EQ(award.NumPoints, 1050);
    EXPECT_EQ(award.GameID, game);
    const auto* from = award.Find<PointsAwardedMetadataFromPlayer>();
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(from->PlayerID, Bob.ID);
    EXPECT_EQ(from->PlayerName, "Bob");
    EXPECT_EQ(from->DiminishedFactor, 1.0F);
    ASSERT_NE(won.PointAwardFromGameWinOpt(), nullptr);
    ASSERT_THAT(won.AchievementsEarned(), SizeIs(1));
    EXPECT_EQ(won.AchievementsEarned()[0].NumPoints, 100);
    EXPECT_EQ(won.AchievementsEarned()[0].Find<PointsAwardedMetadataAchievement>()->Achievement,
              AchievementEnum::Win1Game);
    EXPECT_TRUE(Record(Ann).Achievements.IsEnabled(AchievementEnum::Win1Game));
    EXPECT_THAT(Window(Bob, game).PointsEarned, IsEmpty());

    EXPECT_EQ(Record(Ann).Level, 2);
    EXPECT_EQ(Record(Ann).PointsThisLevel, 950 + 100);
    EXPECT_EQ(Client
                  ->Ask(Message::SignInAsync, Ann.Login(), false, false, false, Platform::Tests,
                        std::optional<PlayerIDType>())
                  .Require()
                  .PlayerInstance->LevelForMapUnlocks,
              2)
        << "the maps of the level reached stay unlocked on every device";
    EXPECT_EQ(Record(Ann).PointsInLast30Days, 1050 + 100);
    const Toasts toasts = ToastsOf(Ann);
    EXPECT_EQ(toasts.Level, 2);
    ASSERT_THAT(toasts.UnseenToasts, SizeIs(3));
    EXPECT_EQ(std::get<ToastDataPointAward>(*toasts.UnseenToasts[0].Data).Award.NumPoints, 1050);
    EXPECT_EQ(std::get<ToastDataLevelUp>(*toasts.UnseenToasts[1].Data).NewLevel, 2);
    EXPECT_EQ(std::get<ToastDataPointAward>(*toasts.UnseenToasts[2].Data).Award.NumPoints, 100);
    ASSERT_FALSE(
        Client->Ask(Message::AcknowledgeToastAsync, Bob.Login(), std::vector{toasts.UnseenToasts[0].ID}).Error);
    EXPECT_THAT(ToastsOf(Ann).UnseenToasts, SizeIs(3)) << "only Ann may put Ann's toasts away";
    ASSERT_FALSE(
        Client->Ask(Message::AcknowledgeToastAsync, Ann.Login(), std::vector{toasts.UnseenToasts[0].ID}).Error);
    EXPECT_THAT(ToastsOf(Ann).UnseenToasts, SizeIs(2));

    // Saving the finished game again, after a restart as well, gives nothing more.
    Restart();
    Core().Db.Write([&](server::Transaction& db) {
        server::GameStore store(Core(), db);
        server::HostedGame stored = store.Load(game);
        store.Save(stored);
    });
    EXPECT_THAT(Window(Ann, game).PointsEarned, SizeIs(2));
    EXPECT_EQ(Record(Ann).PointsThisLevel, 950 + 100);
}

TEST_F(GameEnd, TheWinnersNoticesComeWithTheGameAndTheGamesListUntilTheyAreSeen) {
    const GameIDType game = WonByAnn();
    const auto latest = [&](const Account& who) {
        return Client->Ask(Message::GetLatestGameInfoAuthenticatedAsync, who.Login(), game).Require().Toasts;
    };
    const auto links = [&](const Account& who) {
        return Client->Ask(Message::GetGameLinksAsync, who.Login(), game).Require().ToastsOpt;
    };
    const auto list = [&](const Account& who) {
        return Client->Ask(Message::GetMyGamesAsync, who.Login(), MyGamesFilters(), false, 0, false, false)
            .Require()
            .Toasts;
    };
    const std::optional<Toasts> toasts = latest(Ann);
    ASSERT_TRUE(toasts.has_value());
    ASSERT_THAT(toasts->UnseenToasts, testing::Not(IsEmpty()));
    EXPECT_TRUE(std::holds_alternative<ToastDataPointAward>(*toasts->UnseenToasts[0].Data));
    EXPECT_EQ(toasts->UnseenToasts[0].GameID, game);
    for (const std::optional<Toasts>& same : std::vector{links(Ann), list(Ann)}) {
        ASSERT_TRUE(same.has_value());
        EXPECT_EQ(same->UnseenToasts.size(), toasts->UnseenToasts.size());
    }
    EXPECT_EQ(latest(Bob), std::nullopt) << "the loser was given nothing";
    EXPECT_EQ(links(Bob), std::nullopt);

    std::vector<std::int64_t> seen;
    for (const Toast& toast : toasts->UnseenToasts) {
        seen.push_back(toast.ID);
    }
    ASSERT_FALSE(Client->Ask(Message::AcknowledgeToastAsync, Ann.Login(), seen).Error);
    EXPECT_EQ(latest(Ann), std::nullopt);
    EXPECT_EQ(list(Ann), std::nullopt);
}

TEST_F(GameEnd, EachLevelReachedIsToldApartWithTheMapsThatItUnlocks) {
    WriteMapList(
        Data.Path() / "files",
        std::vector{
            MapInfo{.CreatorName = "Ida",
                    .FamilyID = MapFamilyIDType(31),
                    .MapID = MapIDType(310),
                    .Name = "Fjords",
                    .UnlockLevel = 2,
                    .VisionRevision = 4},
            MapInfo{.FamilyID = MapFamilyIDType(32), .MapID = MapIDType(320), .Name = "Steppe", .UnlockLevel = 3},
            MapInfo{.FamilyID = MapFamilyIDType(33), .MapID = MapIDType(330), .Name = "Atolls", .UnlockLevel = 4}});
    // Enough for levels 2 and 3, not for 4.
    const int pointsToLevel3 = PointValues::Get(1).Points + PointValues::Get(2).Points;
    Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account ann = accounts.Get(Ann.ID);
        ann.Player.PointsThisLevel = pointsToLevel3 - 100;
        accounts.Save(ann);
    });
    WonByAnn();
    ASSERT_EQ(Record(Ann).Level, 3);
    // Granted as the levels are reached, before any sign-in could.
    for (const PlayerFlags opened : {PlayerFlags::CanUseOrderPriorityAndOrderDelayCards, PlayerFlags::CanUseGiftCard,
                                     PlayerFlags::CanUseSpyLikeCards}) {
        EXPECT_TRUE(Record(Ann).Flags.IsEnabled(opened, false)) << static_cast<int>(opened);
    }
    EXPECT_FALSE(Record(Ann).Flags.IsEnabled(PlayerFlags::CanUseBlockadeCard, false)) << "that opens at level 4";

    std::vector<ToastDataLevelUp> levelUps;
    for (const Toast& toast : ToastsOf(Ann).UnseenToasts) {
        if (const auto* levelUp = std::get_if<ToastDataLevelUp>(&*toast.Data)) {
            levelUps.push_back(*levelUp);
        }
    }
    ASSERT_THAT(levelUps, SizeIs(2));
    EXPECT_EQ(levelUps[0].NewLevel, 2);
    ASSERT_THAT(levelUps[0].MapsUnlocked, SizeIs(1));
    const UnlockedMapInfo& fjords = levelUps[0].MapsUnlocked[0];
    EXPECT_EQ(fjords.Name, "Fjords");
    EXPECT_EQ(fjords.CreatorName, "Ida");
    EXPECT_EQ(fjords.FamilyID, MapFamilyIDType(31));
    EXPECT_EQ(fjords.MapID, MapIDType(310));
    EXPECT_EQ(fjords.VisionRevision, 4);
    EXPECT_EQ(levelUps[1].NewLevel, 3);
    ASSERT_THAT(levelUps[1].MapsUnlocked, SizeIs(1));
    EXPECT_EQ(levelUps[1].MapsUnlocked[0].Name, "Steppe");

    // Each notice names the settings that its level opened, with what grants them on the device at once.
    const auto names = [](const ToastDataLevelUp& levelUp) {
        std::vector<std::string> named;
        for (const LevelUnlockable& unlocked : levelUp.Unlocked) {
            named.push_back(unlocked.Name);
        }
        return named;
    };
    EXPECT_THAT(names(levelUps[0]), testing::ElementsAre("Order Priority and Order Delay Cards"));
    EXPECT_THAT(names(levelUps[1]), testing::ElementsAre("Gift Card", "Spy, Reconnaissance and Surveillance Cards"));
    const LevelUnlockable& gift = levelUps[1].Unlocked[0];
    EXPECT_EQ(gift.Image, LevelUnlockableImage::GiftCard);
    EXPECT_THAT(gift.Description, testing::HasSubstr("gives a territory"));
    Player device;
    gift.ApplyTo(device);
    EXPECT_TRUE(device.Flags.IsEnabled(PlayerFlags::CanUseGiftCard, false));
}

TEST_F(GameEnd, BeatingTheSamePlayerAgainSoonIsWorthHalfAndThePrizeGoesToTheWinner) {
    WonByAnn();
    const int before = Core().Db.Read([&](server::Transaction& db) { return server::Coins(db).Balance(Ann.ID); });
    const GameIDType again = WonByAnn(40);
    const EndGameWindowData won = Window(Ann, again);
    // The win, and the achievement of a 1v1 won for coins; the first ranked win earned its achievement before.
    ASSERT_THAT(won.PointsEarned, SizeIs(2));
    EXPECT_EQ(won.PointsEarned[0].NumPoints, 525);
    EXPECT_EQ(won.PointsEarned[1].Find<PointsAwardedMetadataAchievement>()->Achievement,
              AchievementEnum::Win1v1CoinGame);
    EXPECT_EQ(won.PointsEarned[0].Find<PointsAwardedMetadataFromPlayer>()->DiminishedFactor, 0.5F);
    EXPECT_EQ(won.CoinsEarned, 40);
    EXPECT_EQ(Window(Bob, again).CoinsEarned, 0);
    EXPECT_EQ(Core().Db.Read([&](server::Transaction& db) { return server::Coins(db).Balance(Ann.ID); }), before + 40);

    EXPECT_EQ(RankedJson(Ann), R"([{"TeamSize":1,"NumTeams":2,"Wins":2,"Games":2}])");
    EXPECT_EQ(RankedJson(Bob), R"([{"TeamSize":1,"NumTeams":2,"Wins":0,"Games":2}])");

    // Both reach what the players see of themselves: the points on the profile, the coins in the account.
    const auto profile = [&](const Account& who) {
        return Client->Ask(Message::GetFullProfileAsync, Auth(), who.ID).Require();
    };
    EXPECT_EQ(profile(Ann).PointsInLast30Days, 1050 + 100 + 525 + 500);
    EXPECT_EQ(profile(Ann).Level, Record(Ann).Level);
    EXPECT_EQ(profile(Bob).PointsInLast30Days, 0);
    const auto signedIn = [&](const Account& who) {
        return Client
            ->Ask(Message::SignInAsync, who.Login(), false, false, true, Platform::Tests, std::optional<PlayerIDType>())
            .Require()
            .PlayerInstance.value();
    };
    EXPECT_EQ(signedIn(Ann).CachedAvailableCoins, before + 40);
    EXPECT_EQ(signedIn(Bob).CachedAvailableCoins,
              Core().Db.Read([&](server::Transaction& db) { return server::Coins(db).Balance(Bob.ID); }));
}

TEST_F(GameEnd, AnEntryFeeIsTakenFromBothPlayersAndThePrizeItMakesGoesToTheWinner) {
    const auto balance = [&](const Account& who) {
        return Core().Db.Read([&](server::Transaction& db) { return server::Coins(db).Balance(who.ID); });
    };
    Core().Db.Write([&](server::Transaction& db) {
        server::Coins(db).Grant(Ann.ID, 100, server::CoinMovement::FreeGift);
        server::Coins(db).Grant(Bob.ID, 100, server::CoinMovement::FreeGift);
    });
    const int ann = balance(Ann), bob = balance(Bob);
    GameStartSettings paid = Ranked();
    paid.CoinEntryFee = 10;
    // Two fees make a pot of 20, of which the winner gets 18; making the game costs its creator 1.
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)}, paid);
    EXPECT_EQ(balance(Ann), ann - 11);
    Accept(Bob, game);
    EXPECT_EQ(balance(Bob), bob - 10);
    ASSERT_FALSE(Client->Ask(Message::SurrenderAsync, Bob.Login(), game, true, false).Error);
    EXPECT_EQ(Window(Ann, game).CoinsEarned, 18);
    EXPECT_EQ(balance(Ann), ann - 11 + 18);
    EXPECT_EQ(balance(Bob), bob - 10);

    // Such a game is for two people on their own, and one deleted before it starts gives its coins back.
    const auto refused = [&](GameStartSettings settings, const std::vector<PlayerInvite>& invites) {
        return Client->Ask(Message::CreateGameAsync, Ann.Login(), invites, 0, settings);
    };
    const Account cat = MakeAccount("cat@example.org", "Cat");
    EXPECT_SERVER_ERROR(refused(paid, {InviteOf(Ann), InviteOf(Bob), InviteOf(cat)}),
                        GameDoesNotMatchRequiredPlayerCount);
    GameStartSettings extra = Rules();
    extra.ExtraCoins = 50;
    EXPECT_SERVER_ERROR(refused(extra, {InviteOf(Ann), InviteOf(Bob), AI()}), CannotUseAIInCoinGame);
    extra.ExtraCoins = 5000;
    EXPECT_SERVER_ERROR(refused(extra, {InviteOf(Ann), InviteOf(Bob)}), InsufficientCoins);
    EXPECT_EQ(balance(Ann), ann + 7) << "nothing is taken for a game that is refused";
    const GameIDType played = Create(Ann, {InviteOf(Ann), InviteOf(Bob)}, paid);
    Accept(Bob, played);
    EXPECT_EQ(StateOf(Ann, played), GameState::Playing) << "two seats fill it";
    const GameIDType waiting = Create(Ann, {InviteOf(Ann), Open()}, paid);
    EXPECT_SERVER_ERROR(Client->Ask(Message::AcceptOpenSeatAsync, cat.Login(), waiting, std::optional<GameColor>(),
                                    NoTeam, std::optional<SlotType>(), false),
                        InsufficientCoins);
    ASSERT_FALSE(Client->Ask(Message::DeleteGameFromLobbyAsync, Ann.Login(), waiting).Error);
    EXPECT_EQ(balance(Ann), ann + 7 - 11) << "the deleted game's coins came back; the game being played keeps its";
    EXPECT_EQ(balance(Bob), bob - 20);
}

TEST_F(GameEnd, EveryoneWhoPlayedAFogGameIsToldOnceThatItsFogHasLifted) {
    const auto notices = [&](const Account& who) {
        std::vector<InAppNotification> found;
        auto reply = Client->Ask(Message::GetInAppNotificationsAsync, who.Login(), 0, 20);
        for (InAppNotification& notice : reply.Require().Notifications) {
            if (notice.Subject.find("fog game") != std::string::npos) {
                found.push_back(std::move(notice));
            }
        }
        return found;
    };
    const auto played = [&](GameFogLevel fog, const std::string& name) {
        GameStartSettings settings = Rules();
        settings.FogLevel = fog;
        settings.Name = name;
        const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)}, settings);
        Accept(Bob, game);
        EXPECT_FALSE(Client->Ask(Message::SurrenderAsync, Bob.Login(), game, true, false).Error);
        EXPECT_EQ(StateOf(Ann, game), GameState::Finished);
        return game;
    };

    played(GameFogLevel::NoFog, "Open skies");
    EXPECT_THAT(notices(Ann), IsEmpty()) << "a game without fog has nothing to lift";

    const GameIDType foggy = played(GameFogLevel::Foggy, "Ann's Quorvel game");
    for (const Account* who : {&Ann, &Bob}) {
        const std::vector<InAppNotification> told = notices(*who);
        ASSERT_THAT(told, SizeIs(1)) << who->Email << ", the loser too";
        EXPECT_EQ(told[0].Subject, "The fog game \"Ann's Quorvel game\" has finished")
            << "the name stands apart from the words around it";
        EXPECT_EQ(told[0].DataObject()["Url"], fmt::format("/MultiPlayer?GameID={}", foggy.GetValue()));
    }
    Core().Db.Write([&](server::Transaction& db) {
        server::GameStore store(Core(), db);
        server::HostedGame again = store.Load(foggy);
        store.Save(again);
    });
    EXPECT_THAT(notices(Ann), SizeIs(1)) << "saving the finished game again tells no one twice";
}

// Each movement of a coin game's coins reaches the mover's own devices at once with the balance it leaves, and no
// one else's: the fee its creator pays, the fee of one who joins, and the prize at its end.
TEST_F(GameEnd, TheCoinsThatAGameMovesAreToldToEachPlayersOwnDevicesWithTheirBalance) {
    Core().Db.Write([&](server::Transaction& db) {
        server::Coins(db).Grant(Ann.ID, 100, server::CoinMovement::FreeGift);
        server::Coins(db).Grant(Bob.ID, 100, server::CoinMovement::FreeGift);
    });
    SocketClient annsDevice(Port(), Ann.Cookie());
    SocketClient bobsDevice(Port(), Bob.Cookie());
    const auto told = [](SocketClient& device) -> std::optional<int> {
        const std::optional<nlohmann::json> news = NextGenericDown(device);
        if (!news || news->at("command") != "CoinsChanged") {
            return std::nullopt;
        }
        return news->at("Coins").get<int>();
    };
    GameStartSettings paid = Ranked();
    paid.CoinEntryFee = 10;
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)}, paid);
    EXPECT_EQ(told(annsDevice), 89) << "the creator's fee and the cost of making the game";
    Accept(Bob, game);
    EXPECT_EQ(told(bobsDevice), 90);
    ASSERT_FALSE(Client->Ask(Message::SurrenderAsync, Bob.Login(), game, true, false).Error);
    EXPECT_EQ(told(annsDevice), 89 + 18) << "the prize";
    EXPECT_FALSE(NextGenericDown(annsDevice, std::chrono::milliseconds(300))) << "told once of each movement";
    EXPECT_FALSE(NextGenericDown(bobsDevice, std::chrono::milliseconds(300))) << "nor of the other's coins";
}

TEST_F(GameEnd, AGameEndedByVoteGivesNoPointsButCountsAsPlayed) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)}, Ranked());
    Accept(Bob, game);
    ASSERT_FALSE(Client->Ask(Message::VoteToEndGameAsync, Ann.Login(), game, true).Error);
    ASSERT_FALSE(Client->Ask(Message::VoteToEndGameAsync, Bob.Login(), game, true).Error);
    ASSERT_EQ(StateOf(Ann, game), GameState::Finished);
    EXPECT_THAT(Window(Ann, game).PointsEarned, IsEmpty());
    EXPECT_THAT(ToastsOf(Ann).UnseenToasts, IsEmpty());
    EXPECT_EQ(RankedJson(Bob), R"([{"TeamSize":1,"NumTeams":2,"Wins":0,"Games":1}])");
}

TEST_F(GameEnd, EverySeatsSignInRecordSaysThatItHasFinishedAMultiPlayerGameFromItsEndOn) {
    const auto finished = [&](const Account& who) {
        const SignInReturn signIn = Client
                                        ->Ask(Message::SignInAsync, who.Login(), false, false, true, Platform::Tests,
                                              std::optional<PlayerIDType>())
                                        .Require();
        return signIn.PlayerInstance->Flags.IsEnabled(PlayerFlags::FinishedAMultiPlayerGame);
    };
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)}, Ranked());
    Accept(Bob, game);
    EXPECT_FALSE(finished(Ann));
    EXPECT_FALSE(Client->Ask(Message::SurrenderAsync, Bob.Login(), game, true, false).Error);
    EXPECT_TRUE(finished(Ann));
    EXPECT_TRUE(finished(Bob)) << "the loser has finished it too";
}

TEST_F(GameEnd, PlayersWhoSharedGamesAreEachOthersFriendsToInviteWithTheGamesCountedUnlessOneBlocks) {
    const auto friends = [&](const Account& who) {
        std::vector<std::pair<std::string, int>> names;
        // The reply is held here: a range over a member of a temporary's reference would outlive the temporary.
        auto reply = Client->Ask(Message::GetFriendsAsync, who.Login());
        for (const PlayerInfo& info : reply.Require().Players) {
            names.emplace_back(info.Name, info.TimesPlayedWithYou);
        }
        return names;
    };
    const Account cat = MakeAccount("cat@example.org", "Cat");
    ASSERT_FALSE(Client->Ask(Message::AddToInviteListAsync, Ann.Login(), cat.ID).Error);
    WonByAnn();
    Accept(Bob, Create(Ann, {InviteOf(Ann), InviteOf(Bob)}, Ranked()));
    using Friends = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(friends(Ann), (Friends{{"Cat", 0}, {"Bob", 2}})) << "the invite list first, then the games shared";
    EXPECT_EQ(friends(Bob), (Friends{{"Ann", 2}}));
    ASSERT_FALSE(Client->Ask(Message::AddToBlackListAsync, Bob.Login(), Ann.ID).Error);
    EXPECT_EQ(friends(Ann), (Friends{{"Cat", 0}}));
    EXPECT_EQ(friends(Bob), Friends{});
}

TEST_F(GameEnd, TheProfileCountsTheGamesFinishedInRealTimeAndTheBoots) {
    // The games below are made and played faster than a player could; the limits are tested on their own.
    Settings.Limits = server::RateLimits::Off();
    Restart();
    const auto profile = [&](const Account& who) {
        return Client->Ask(Message::GetFullProfileAsync, Auth(), who.ID).Require();
    };
    EXPECT_EQ(profile(Ann).NumberOfMPGames, 0);
    WonByAnn();
    // Bob is booted from a real-time game once the direct boot time has passed.
    ManualClock clock(TimeZk::UtcNow());
    GameStartSettings realTime = Ranked();
    realTime.RealTimeGame = true;
    realTime.DirectBootTime = TimeSpan::FromMinutes(5);
    realTime.AutoBootTime = TimeSpan::MaxValue;
    const GameIDType booted = Create(Ann, {InviteOf(Ann), InviteOf(Bob)}, realTime);
    Accept(Bob, booted);
    const int turn = Latest(Ann, booted).TurnNumber + 1;
    ASSERT_FALSE(
        Client->Ask(Message::SendOrdersAsync, Ann.Login(), booted, BotOrders(Ann, booted), turn, false, false).Error);
    clock.Advance(TimeSpan::FromMinutes(6));
    ASSERT_FALSE(Client->Ask(Message::BootPlayerAsync, Ann.Login(), booted, Bob.ID, false).Error);
    ASSERT_EQ(StateOf(Ann, booted), GameState::Finished);

    const FullProfileData bob = profile(Bob);
    EXPECT_EQ(bob.NumberOfMPGames, 2);
    EXPECT_EQ(bob.NumberOfRealTimeGamesCompleted, 1);
    EXPECT_EQ(bob.TimesBooted, 1);
    EXPECT_EQ(bob.BootPercentageInt, 5000);  // one game of two, in hundredths of a percent
    EXPECT_FALSE(bob.QuickmatchRatingsOpt);  // no quick-match game was played
    const FullProfileData ann = profile(Ann);
    EXPECT_EQ(ann.NumberOfMPGames, 2);
    EXPECT_EQ(ann.TimesBooted, 0);
    EXPECT_EQ(ann.BootPercentageInt, 0);
}

TEST_F(GameEnd, APracticeGameOrOneWithoutAnEndKeepsNoRankedRecord) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
    Accept(Bob, game);
    EXPECT_EQ(RankedJson(Ann), "[]");
    ASSERT_FALSE(Client->Ask(Message::SurrenderAsync, Bob.Login(), game, true, false).Error);
    EXPECT_EQ(RankedJson(Ann), "[]");
    EXPECT_THAT(Window(Ann, game).PointsEarned, SizeIs(1));
}

TEST_F(GameEnd, WinnersEarnTheAchievementsOfTheKindOfGameAndOfWhomTheyBeat) {
    const Account cat = MakeAccount("cat@example.org", "Cat");
    const Account dan = MakeAccount("dan@example.org", "Dan");
    Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account ann = accounts.Get(Ann.ID);
        ann.Player.InvitedBy = Bob.ID;
        accounts.Save(ann);
        server::Account bob = accounts.Get(Bob.ID);
        bob.Player.Level = 7;
        accounts.Save(bob);
    });
    const GameIDType game = Create(Ann, {InviteOf(Ann, TeamIDType(0)), InviteOf(cat, TeamIDType(0)),
                                         InviteOf(Bob, TeamIDType(1)), InviteOf(dan, TeamIDType(1))});
    for (const Account* who : {&cat, &Bob, &dan}) {
        Accept(*who, game);
    }
    for (const Account* who : {&Bob, &dan}) {
        ASSERT_FALSE(Client->Ask(Message::SurrenderAsync, who->Login(), game, true, false).Error);
    }
    ASSERT_EQ(StateOf(Ann, game), GameState::Finished);

    const struct {
        const Account* Who;
        AchievementEnum Achievement;
        bool Earned;
    } cases[] = {
        {&Ann, AchievementEnum::WinTeamGame, true},
        {&cat, AchievementEnum::WinTeamGame, true},
        {&Ann, AchievementEnum::DefeatLevel7, true},
        {&Ann, AchievementEnum::MasterApprentice, true},
        {&cat, AchievementEnum::MasterApprentice, false},
        {&Bob, AchievementEnum::RuthlessTrainer, false},
        // The rules are practice ones, and the game no FFA.
        {&Ann, AchievementEnum::Win1Game, false},
        {&Ann, AchievementEnum::Win5FFA, false},
        {&Bob, AchievementEnum::WinTeamGame, false},
    };
    for (const auto& [who, achievement, earned] : cases) {
        SCOPED_TRACE(fmt::format("{} {}", who->Email, static_cast<int>(achievement)));
        EXPECT_EQ(Record(*who).Achievements.IsEnabled(achievement), earned);
    }
    EXPECT_THAT(Window(Ann, game).AchievementsEarned(), SizeIs(3));
}

TEST_F(GameEnd, TheSidesOfAGameEarnItsWinnersTheAchievementsOfCooperativeAndUnevenGames) {
    enum Seat : std::uint8_t { Us, Them, TheirAI };
    const struct {
        std::string_view Case;
        int OurSize;
        std::vector<Seat> Opponents;
        std::vector<AchievementEnum> Earned;
    } cases[] = {
        {"two humans against AIs alone", 2, {TheirAI, TheirAI}, {AchievementEnum::CooperativeGame}},
        {"two humans against an AI and a human", 2, {TheirAI, Them}, {}},
        {"two against three humans", 2, {Them, Them, Them}, {AchievementEnum::DynamicDuo}},
        {"two against five humans", 2, {Them, Them, Them, Them, Them}, {AchievementEnum::DynamicDuo}},
        {"two against two humans and an AI", 2, {Them, Them, TheirAI}, {}},
        {"three against five humans", 3, {Them, Them, Them, Them, Them}, {AchievementEnum::AgainstAllOdds}},
        {"three against four humans", 3, {Them, Them, Them, Them}, {}},
    };
    // Eight players make every case, each beginning with nothing earned.
    std::vector<Account> pool{Ann, Bob};
    for (int i = 3; i <= 8; ++i) {
        pool.push_back(MakeAccount(fmt::format("side{}@example.org", i), fmt::format("Side {}", i)));
    }
    for (const auto& [name, ourSize, opponents, expected] : cases) {
        SCOPED_TRACE(name);
        Core().Db.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            for (const Account& who : pool) {
                server::Account account = accounts.Get(who.ID);
                account.Player.Achievements = {};
                accounts.Save(account);
            }
        });
        std::vector<Account> ours;
        std::vector<Account> theirs;
        std::vector<PlayerInvite> invites;
        std::size_t next = 0;
        const auto fresh = [&] { return pool.at(next++); };
        for (int i = 0; i < ourSize; ++i) {
            ours.push_back(fresh());
            invites.push_back(InviteOf(ours.back(), TeamIDType(0)));
        }
        for (const Seat seat : opponents) {
            if (seat == TheirAI) {
                invites.push_back(AI(TeamIDType(1)));
            } else {
                theirs.push_back(fresh());
                invites.push_back(InviteOf(theirs.back(), TeamIDType(1)));
            }
        }
        const GameIDType game = Create(ours.front(), invites);
        for (std::size_t i = 0; i < ours.size() + theirs.size(); ++i) {
            if (i > 0) {
                Accept(i < ours.size() ? ours[i] : theirs[i - ours.size()], game);
            }
        }
        HashSet<PlayerIDType> winners;
        for (const Account& our : ours) {
            winners.insert(our.ID);
        }
        SettleWith(game, winners);

        for (const AchievementEnum achievement :
             {AchievementEnum::CooperativeGame, AchievementEnum::DynamicDuo, AchievementEnum::AgainstAllOdds}) {
            SCOPED_TRACE(static_cast<int>(achievement));
            const bool earned = std::ranges::find(expected, achievement) != expected.end();
            EXPECT_EQ(Record(ours.front()).Achievements.IsEnabled(achievement), earned);
            for (const Account& their : theirs) {
                EXPECT_FALSE(Record(their).Achievements.IsEnabled(achievement));
            }
        }
    }
}

TEST_F(GameEnd, EliminatingThreeOnTheTurnThatWinsAndWinningAnAutomaticGameEachEarnTheirAchievement) {
    const Account cat = MakeAccount("cat@example.org", "Cat");
    const Account dan = MakeAccount("dan@example.org", "Dan");
    const auto play = [&](bool danWasOutBefore, std::optional<std::string> series) {
        const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob), InviteOf(cat), InviteOf(dan)});
        for (const Account* who : {&Bob, &cat, &dan}) {
            Accept(*who, game);
        }
        SettleWith(game, {Ann.ID}, [&](server::HostedGame& stored) {
            auto before = std::make_shared<GameStanding>(*stored.LatestTurnStanding);
            if (danWasOutBefore) {
                for (TerritoryStanding& territory : quorvel::Values(before->Territories)) {
                    if (territory.OwnerPlayerID == dan.ID) {
                        territory.OwnerPlayerID = Ann.ID;
                    }
                }
            }
            stored.PreviousTurnStanding = before;
            auto settings = std::make_shared<GameSettings>(stored.Settings());
            settings->AutoGameID = std::move(series);
            stored.Game.LinkSettings(settings);
        });
    };

    play(true, "Weekly");
    EXPECT_FALSE(Record(Ann).Achievements.IsEnabled(AchievementEnum::EliminateAndWin)) << "only two on the last turn";
    for (const AchievementEnum series : {AchievementEnum::WonAutoGame1v1MD, AchievementEnum::WonAutoGame1v1RT,
                                         AchievementEnum::WonAutoGameFFA, AchievementEnum::WonAutoGame2v2}) {
        EXPECT_FALSE(Record(Ann).Achievements.IsEnabled(series)) << "a series that the operator made";
    }
    play(false, "FFA");
    EXPECT_TRUE(Record(Ann).Achievements.IsEnabled(AchievementEnum::EliminateAndWin));
    EXPECT_TRUE(Record(Ann).Achievements.IsEnabled(AchievementEnum::WonAutoGameFFA));
    EXPECT_FALSE(Record(Ann).Achievements.IsEnabled(AchievementEnum::WonAutoGame2v2));
    EXPECT_FALSE(Record(Bob).Achievements.IsEnabled(AchievementEnum::EliminateAndWin));
}

TEST_F(GameEnd, WinningOnTenDifferentMapsEarnsItsAchievementAndAMapWonAgainCountsOnce) {
    Core().Db.Write([&](server::Transaction& db) {
        for (int map = 1; map <= 8; ++map) {
            db.Execute("INSERT INTO maps_won (account, map) VALUES (?, ?)", {server::Id(Ann.ID), std::int64_t{map}});
        }
    });
    WonByAnn();
    WonByAnn();
    EXPECT_FALSE(Record(Ann).Achievements.IsEnabled(AchievementEnum::Win10Maps)) << "nine maps, one of them twice";
    Core().Db.Write([&](server::Transaction& db) {
        db.Execute("INSERT INTO maps_won (account, map) VALUES (?, 9)", {server::Id(Ann.ID)});
    });
    WonByAnn();
    EXPECT_TRUE(Record(Ann).Achievements.IsEnabled(AchievementEnum::Win10Maps));
    EXPECT_FALSE(Record(Ann).Achievements.IsEnabled(AchievementEnum::Win20Maps));
    EXPECT_FALSE(Record(Bob).Achievements.IsEnabled(AchievementEnum::Win10Maps));
}

TEST_F(GameEnd, FiveQuickmatchGamesWonInARowEarnTheirAchievementAndALossStartsTheCountAgain) {
    const auto wonBy = [&](const Account& winner, bool quickmatch) {
        const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
        Accept(Bob, game);
        if (quickmatch) {
            Core().Db.Write([&](server::Transaction& db) {
                db.Execute("INSERT INTO quickmatch_games (game, template, real_time) VALUES (?, 1, 0)",
                           {server::Id(game)});
            });
        }
        const Account& loser = &winner == &Ann ? Bob : Ann;
        ASSERT_FALSE(Client->Ask(Message::SurrenderAsync, loser.Login(), game, true, false).Error);
    };
    for (int i = 0; i < 4; ++i) {
        wonBy(Ann, true);
    }
    wonBy(Bob, true);
    for (int i = 0; i < 4; ++i) {
        wonBy(Ann, true);
    }
    wonBy(Bob, false);  // not a quickmatch game, so it does not end the streak
    EXPECT_FALSE(Record(Ann).Achievements.IsEnabled(AchievementEnum::Quickmatch5WinsInARow));
    wonBy(Ann, true);
    EXPECT_TRUE(Record(Ann).Achievements.IsEnabled(AchievementEnum::Quickmatch5WinsInARow));
    EXPECT_FALSE(Record(Bob).Achievements.IsEnabled(AchievementEnum::Quickmatch5WinsInARow));
}

TEST_F(GameEnd, WhatAPlayerHoldsAsATurnEndsEarnsTheAchievementsOfArmiesAndStacksOnce) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)}, Ranked());
    Accept(Bob, game);
    const auto settle = [&](bool sameAsBefore) {
        Core().Db.Write([&](server::Transaction& db) {
            server::GameStore store(Core(), db);
            server::HostedGame stored = store.Load(game);
            ASSERT_TRUE(stored.LatestTurnStanding);
            for (TerritoryStanding& territory : quorvel::Values(stored.LatestTurnStanding->Territories)) {
                if (territory.OwnerPlayerID == Ann.ID) {
                    territory.NumArmies = Armies(1000);
                    break;
                }
            }
            stored.PreviousTurnStanding =
                sameAsBefore ? std::make_shared<const GameStanding>(*stored.LatestTurnStanding) : nullptr;
            server::AwardTurnAchievements(db, stored);
        });
    };
    settle(false);
    for (const AchievementEnum achievement :
         {AchievementEnum::StackOf100, AchievementEnum::StackOf200, AchievementEnum::StackOf1000,
          AchievementEnum::Armies100, AchievementEnum::Armies200, AchievementEnum::Armies1000}) {
        SCOPED_TRACE(static_cast<int>(achievement));
        EXPECT_TRUE(Record(Ann).Achievements.IsEnabled(achievement));
        EXPECT_FALSE(Record(Bob).Achievements.IsEnabled(achievement));
    }
    EXPECT_FALSE(Record(Ann).Achievements.IsEnabled(AchievementEnum::Dense)) << "too few territories";
    const int points = Record(Ann).PointsThisLevel;
    EXPECT_GT(points, 0);
    // Held as much as the turn before: nothing new, and nothing is earned twice.
    settle(true);
    settle(false);
    EXPECT_EQ(Record(Ann).PointsThisLevel, points);
}

TEST_F(GameEnd, TheMovesOfATurnEarnTheAchievementsOfSmallTakesAndOfLargeAttacksHeldOff) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
    Accept(Bob, game);
    struct Move {
        const Account* By;
        int Armies;
        int Defenders;
        bool Taken;
    };
    // Plays one turn of these attacks, each from a territory of its player's into one of the other's, at the kill
    // rates given.
    const auto play = [&](const std::vector<Move>& moves, double offenseKillRate = 0.6) {
        Core().Db.Write([&](server::Transaction& db) {
            server::GameStore store(Core(), db);
            server::HostedGame stored = store.Load(game);
            const auto territoryOf = [&](const Account& who, int nth) {
                for (const TerritoryStanding& territory : quorvel::Values(stored.LatestTurnStanding->Territories)) {
                    if (territory.OwnerPlayerID == who.ID && nth-- == 0) {
                        return territory.ID;
                    }
                }
                throw std::logic_error("too few territories");
            };
            auto turn = std::make_shared<GameTurn>();
            int nth = 0;
            for (const Move& move : moves) {
                const Account& other = move.By == &Ann ? Bob : Ann;
                auto order = std::make_shared<GameOrderAttackTransfer>(
                    move.By->ID, territoryOf(*move.By, nth % 4), territoryOf(other, nth % 4),
                    AttackTransferEnum::Attack, false, Armies(move.Armies));
                auto result = std::make_shared<GameOrderAttackTransferResult>();
                result->IsAttack = true;
                result->IsSuccessful = move.Taken;
                result->ActualArmies = Armies(move.Armies);
                result->DefendingArmiesKilled = Armies(move.Taken ? move.Defenders : 0);
                order->ResultObj = result;
                turn->Orders.push_back(order);
                ++nth;
            }
            stored.Turns = {turn};
            stored.PreviousTurnStanding = std::make_shared<const GameStanding>(*stored.LatestTurnStanding);
            auto settings = std::make_shared<GameSettings>(stored.Settings());
            settings->OffenseKillRate = offenseKillRate;
            stored.Game.LinkSettings(settings);
            server::AwardTurnAchievements(db, stored);
        });
    };

    play({{&Ann, 2, 2, true}, {&Bob, 1, 1, true}}, 0.7);
    for (const AchievementEnum take : {AchievementEnum::TakeA1With1, AchievementEnum::TakeA2With2}) {
        EXPECT_FALSE(Record(Ann).Achievements.IsEnabled(take)) << "kill rates that are not the standard ones";
        EXPECT_FALSE(Record(Bob).Achievements.IsEnabled(take));
    }
    play({{&Ann, 2, 2, true}, {&Ann, 3, 2, true}, {&Bob, 150, 0, false}, {&Bob, 1, 1, true}});
    const struct {
        const Account* Who;
        AchievementEnum Achievement;
        bool Earned;
    } cases[] = {
        {&Ann, AchievementEnum::TakeA2With2, true},
        {&Ann, AchievementEnum::TakeA3With3, false},  // three armies against two
        {&Bob, AchievementEnum::TakeA1With1, true},
        {&Ann, AchievementEnum::ResistedAttackOf100, true},
        {&Ann, AchievementEnum::ResistedAttackOf200, false},
        {&Bob, AchievementEnum::ResistedAttackOf100, false},
    };
    for (const auto& [who, achievement, earned] : cases) {
        SCOPED_TRACE(fmt::format("{} {}", who->Email, static_cast<int>(achievement)));
        EXPECT_EQ(Record(*who).Achievements.IsEnabled(achievement), earned);
    }

    // Moves of one army before a large attack delay it: five of Ann's, four of Bob's.
    std::vector<Move> delaying;
    for (int i = 0; i < 5; ++i) {
        delaying.push_back({&Ann, 1, 0, false});
        if (i < 4) {
            delaying.push_back({&Bob, 1, 0, false});
        }
    }
    delaying.push_back({&Bob, 12, 0, false});
    delaying.push_back({&Ann, 10, 0, false});
    play(delaying);
    EXPECT_TRUE(Record(Ann).Achievements.IsEnabled(AchievementEnum::Delay5Moves));
    EXPECT_FALSE(Record(Ann).Achievements.IsEnabled(AchievementEnum::Delay10Moves));
    EXPECT_FALSE(Record(Bob).Achievements.IsEnabled(AchievementEnum::Delay5Moves));
}

TEST_F(GameEnd, GiftingAStackOfThirtyToTheOtherTeamsAIEarnsItsAchievement) {
    const Account cat = MakeAccount("cat@example.org", "Cat");
    const GameIDType game = Create(Ann, {InviteOf(Ann, TeamIDType(0)), InviteOf(Bob, TeamIDType(0)),
                                         InviteOf(cat, TeamIDType(1)), AI(TeamIDType(1))});
    for (const Account* who : {&Bob, &cat}) {
        Accept(*who, game);
    }
    Core().Db.Write([&](server::Transaction& db) {
        server::GameStore store(Core(), db);
        server::HostedGame stored = store.Load(game);
        PlayerIDType ai;
        for (const GamePlayer& seat : quorvel::Values(stored.Game.Players)) {
            if (seat.IsAI()) {
                ai = seat.ID();
            }
        }
        auto before = std::make_shared<GameStanding>(*stored.LatestTurnStanding);
        auto turn = std::make_shared<GameTurn>();
        for (const auto& [giver, armies, to] :
             {std::tuple{&Ann, 30, ai}, std::tuple{&Bob, 29, ai}, std::tuple{&cat, 40, ai}}) {
            for (TerritoryStanding& territory : quorvel::Values(before->Territories)) {
                if (territory.OwnerPlayerID == giver->ID) {
                    territory.NumArmies = Armies(armies);
                    turn->Orders.push_back(
                        std::make_shared<GameOrderPlayCardGift>(CardInstanceIDType(), giver->ID, territory.ID, to));
                    break;
                }
            }
        }
        stored.Turns = {turn};
        stored.PreviousTurnStanding = before;
        server::AwardTurnAchievements(db, stored);
    });
    EXPECT_TRUE(Record(Ann).Achievements.IsEnabled(AchievementEnum::AIExploitment));
    EXPECT_FALSE(Record(Bob).Achievements.IsEnabled(AchievementEnum::AIExploitment)) << "29 armies";
    EXPECT_FALSE(Record(cat).Achievements.IsEnabled(AchievementEnum::AIExploitment)) << "the AI of their own team";
}

TEST_F(GameEnd, TheCardsOfATurnEarnTheAchievementsOfSpiesOnAllDiplomacyBetweenOpponentsAndLosingEverything) {
    const Account cat = MakeAccount("cat@example.org", "Cat");
    const Account dan = MakeAccount("dan@example.org", "Dan");
    const Account eve = MakeAccount("eve@example.org", "Eve");
    const GameIDType game =
        Create(Ann, {InviteOf(Ann), InviteOf(Bob), InviteOf(cat), InviteOf(dan), InviteOf(eve)}, Ranked());
    for (const Account* who : {&Bob, &cat, &dan, &eve}) {
        Accept(*who, game);
    }
    Core().Db.Write([&](server::Transaction& db) {
        server::GameStore store(Core(), db);
        server::HostedGame stored = store.Load(game);
        const CardInstanceIDType card;
        const TerritoryIDType somewhere = quorvel::Keys(stored.LatestTurnStanding->Territories).front();
        auto turn = std::make_shared<GameTurn>();
        for (const Account* spied : {&Bob, &cat, &dan, &eve}) {
            turn->Orders.push_back(std::make_shared<GameOrderPlayCardSpy>(card, Ann.ID, spied->ID));
        }
        for (const Account* spied : {&Ann, &cat, &dan}) {
            turn->Orders.push_back(std::make_shared<GameOrderPlayCardSpy>(card, Bob.ID, spied->ID));
        }
        turn->Orders.push_back(std::make_shared<GameOrderPlayCardDiplomacy>(card, cat.ID, Bob.ID, dan.ID));
        turn->Orders.push_back(std::make_shared<GameOrderPlayCardDiplomacy>(card, dan.ID, dan.ID, Bob.ID));
        turn->Orders.push_back(std::make_shared<GameOrderPlayCardAbandon>(card, eve.ID, somewhere));
        turn->Orders.push_back(std::make_shared<GameOrderPlayCardAbandon>(card, Bob.ID, somewhere));

        // Cards that later moves met: a blockade and an airlift run into, a gift and a blockade taken back.
        const std::vector<TerritoryIDType> land =
            SharedUtility::ToVector(quorvel::Keys(stored.LatestTurnStanding->Territories));
        const auto attack = [&](const Account& by, TerritoryIDType to, int armies, bool taken, int killed) {
            auto move = std::make_shared<GameOrderAttackTransfer>(by.ID, land[0], to, AttackTransferEnum::Attack, false,
                                                                  Armies(armies));
            auto result = std::make_shared<GameOrderAttackTransferResult>();
            result->IsAttack = true;
            result->IsSuccessful = taken;
            result->ActualArmies = Armies(armies);
            result->AttackingArmiesKilled = Armies(killed);
            move->ResultObj = result;
            turn->Orders.push_back(move);
        };
        turn->Orders.push_back(std::make_shared<GameOrderPlayCardAbandon>(card, cat.ID, land[1]));
        turn->Orders.push_back(std::make_shared<GameOrderPlayCardAirlift>(card, dan.ID, land[0], land[2], Armies(5)));
        turn->Orders.push_back(std::make_shared<GameOrderPlayCardGift>(card, Ann.ID, land[3], Bob.ID));
        turn->Orders.push_back(std::make_shared<GameOrderPlayCardAbandon>(card, eve.ID, land[4]));
        attack(Bob, land[1], 60, false, 55);
        attack(eve, land[2], 60, false, 40);
        attack(Ann, land[3], 10, true, 0);
        attack(eve, land[4], 10, true, 0);
        attack(eve, land[5], 10, true, 0);
        stored.Turns = {turn};
        stored.PreviousTurnStanding = std::make_shared<const GameStanding>(*stored.LatestTurnStanding);
        stored.Game.Players.at(eve.ID).State = GamePlayerState::Eliminated;
        server::AwardTurnAchievements(db, stored);
    });

    const struct {
        const Account* Who;
        AchievementEnum Achievement;
        bool Earned;
    } cases[] = {
        {&Ann, AchievementEnum::SpyMaster, true},
        {&Bob, AchievementEnum::SpyMaster, false},  // not on Eve
        {&cat, AchievementEnum::DiplomacyOpponents, true},
        {&dan, AchievementEnum::DiplomacyOpponents, false},  // on himself
        {&eve, AchievementEnum::EliminateSelf, true},
        {&Bob, AchievementEnum::EliminateSelf, false},  // still in the game
        {&cat, AchievementEnum::AbandonCard, true},
        {&dan, AchievementEnum::AirliftCard, false},  // the stack lost 40
        {&Ann, AchievementEnum::RecycleGiftCard, true},
        {&eve, AchievementEnum::RecycleAbandonCard, false},  // took another territory as well
    };
    for (const auto& [who, achievement, earned] : cases) {
        SCOPED_TRACE(fmt::format("{} {}", who->Email, static_cast<int>(achievement)));
        EXPECT_EQ(Record(*who).Achievements.IsEnabled(achievement), earned);
    }
}

TEST_F(GameEnd, TheTacticsOfATurnEarnTheAchievementsOfTheCardsAndOfTransferOnlyAgainstWhatAnOpponentDid) {
    using Land = std::vector<TerritoryIDType>;
    // A move with what came of it: armies that set out, whether it attacked, took, and how many defenders died.
    // A move of no armies came to nothing.
    const auto move = [](PlayerIDType by, TerritoryIDType from, TerritoryIDType to, AttackTransferEnum kind, int armies,
                         bool attacked, bool taken, int defendersKilled) {
        auto order = std::make_shared<GameOrderAttackTransfer>(by, from, to, kind, false, Armies(armies));
        auto result = std::make_shared<GameOrderAttackTransferResult>();
        if (attacked || taken) {
            result->ActualArmies = Armies(armies);
        }
        result->IsAttack = attacked;
        result->IsSuccessful = taken;
        result->DefendingArmiesKilled = Armies(defendersKilled);
        order->ResultObj = result;
        return std::shared_ptr<GameOrder>(order);
    };
    const auto card = [](auto kind, PlayerIDType by) {
        return std::shared_ptr<GameOrder>(std::make_shared<decltype(kind)>(CardInstanceIDType(), by));
    };
    constexpr auto Attack = AttackTransferEnum::AttackTransfer;
    constexpr auto TransferOnly = AttackTransferEnum::Transfer;
    using Orders = std::vector<std::shared_ptr<GameOrder>>;
    struct Case {
        std::string Name;
        AchievementEnum Achievement;
        bool Earned;
        int AnnHeld = 4;
        int BobHeld = 4;
        // The orders of the turn, given Ann's and Bob's land and the standing as it began, which they may change.
        std::function<Orders(PlayerIDType, PlayerIDType, const Land&, const Land&, GameStanding&)> Turn;
    };
    const auto sanctions = [](PlayerIDType ann, PlayerIDType bob, const Land&, const Land&, GameStanding&) {
        return Orders{std::make_shared<GameOrderPlayCardSanctions>(CardInstanceIDType(), ann, bob)};
    };
    // Bob hits Ann from his first territory with `hit`; Ann, who delayed, then takes it with `retake` against 3.
    const auto delayed = [&](int hit, int retake, bool bobDelayed) {
        return [=](PlayerIDType ann, PlayerIDType bob, const Land& annLand, const Land& bobLand, GameStanding&) {
            Orders orders{card(GameOrderPlayCardOrderDelay(), ann)};
            if (bobDelayed) {
                orders.push_back(card(GameOrderPlayCardOrderDelay(), bob));
            }
            orders.push_back(move(bob, bobLand[0], annLand[0], Attack, hit, true, false, 0));
            orders.push_back(move(ann, annLand[1], bobLand[0], Attack, retake, true, true, 3));
            return orders;
        };
    };
    // Ann, first by the card, takes Bob's stack of 10 whose first move was on Ann's territory of `defenders`.
    const auto struck = [&](int defenders) {
        return [=](PlayerIDType ann, PlayerIDType bob, const Land& annLand, const Land& bobLand, GameStanding& before) {
            before.Territories.at(bobLand[0]).NumArmies = Armies(10);
            before.Territories.at(annLand[0]).NumArmies = Armies(defenders);
            return Orders{card(GameOrderPlayCardOrderPriority(), ann),
                          move(ann, annLand[1], bobLand[0], Attack, 20, true, true, 10),
                          move(bob, bobLand[0], annLand[0], Attack, 10, false, false, 0)};
        };
    };
    // Bob's first move takes Ann's territory with `armies`; Ann's first, transfer-only with 35 into it, came to
    // nothing.
    const auto stayedOut = [&](int armies, AttackTransferEnum kind) {
        return [=](PlayerIDType ann, PlayerIDType bob, const Land& annLand, const Land& bobLand, GameStanding& before) {
            before.Territories.at(annLand[1]).NumArmies = Armies(36);
            return Orders{move(bob, bobLand[0], annLand[0], Attack, armies, true, true, 4),
                          move(ann, annLand[1], annLand[0], kind, 35, false, false, 0)};
        };
    };
    // Each achievement's misses come before its earning, since the same two play every case.
    const Case cases[] = {
        {"sanctions on nine times", AchievementEnum::SanctioningPlayerHigherThanYou, false, 1, 9, sanctions},
        {"sanctions on ten times the income", AchievementEnum::SanctioningPlayerHigherThanYou, true, 1, 10, sanctions},
        {"a hit of 19", AchievementEnum::DelayCard, false, 4, 4, delayed(19, 6, false)},
        {"a retake with more than twice the defenders", AchievementEnum::DelayCard, false, 4, 4, delayed(25, 7, false)},
        {"an opponent who delayed too", AchievementEnum::DelayCard, false, 4, 4, delayed(25, 6, true)},
        {"a delay that outwaited a hit of 20", AchievementEnum::DelayCard, true, 4, 4, delayed(20, 6, false)},
        {"a territory that the stack would not have taken", AchievementEnum::PriorityCard, false, 4, 4, struck(7)},
        {"a priority that struck a stack first", AchievementEnum::PriorityCard, true, 4, 4, struck(6)},
        {"an attack of 29", AchievementEnum::TransferOnly, false, 4, 4, stayedOut(29, TransferOnly)},
        {"a move that could attack", AchievementEnum::TransferOnly, false, 4, 4, stayedOut(30, Attack)},
        {"transfer-only kept 35 out of an attack of 30", AchievementEnum::TransferOnly, true, 4, 4,
         stayedOut(30, TransferOnly)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Account& ann = Ann;
        const Account& bob = Bob;
        const GameIDType game = Create(ann, {InviteOf(ann), InviteOf(bob)});
        Accept(bob, game);
        Core().Db.Write([&](server::Transaction& db) {
            server::GameStore store(Core(), db);
            server::HostedGame stored = store.Load(game);
            const auto [annLand, bobLand] = ShapeBoard(stored, ann.ID, c.AnnHeld, bob.ID, c.BobHeld, 5);
            GameStanding before = *stored.PreviousTurnStanding;
            auto turn = std::make_shared<GameTurn>();
            turn->Orders = c.Turn(ann.ID, bob.ID, annLand, bobLand, before);
            stored.PreviousTurnStanding = std::make_shared<const GameStanding>(std::move(before));
            stored.Turns = {turn};
            server::AwardTurnAchievements(db, stored);
        });
        EXPECT_EQ(Record(ann).Achievements.IsEnabled(c.Achievement), c.Earned);
        EXPECT_FALSE(Record(bob).Achievements.IsEnabled(c.Achievement));
    }
}

TEST_F(GameEnd, FiveTurnsInARowWithoutAnAttackEarnAPeacefulNationAndTheTurnsBeforeTheLastAreReadFromTheStore) {
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
    Accept(Bob, game);
    // Plays `turns` turns, the last of them in the game as loaded; Bob attacks in the turn given and Ann in none.
    const auto play = [&](int turns, int bobAttacksIn) {
        Core().Db.Write([&](server::Transaction& db) {
            server::GameStore store(Core(), db);
            server::HostedGame stored = store.Load(game);
            const auto [annLand, bobLand] = ShapeBoard(stored, Ann.ID, 4, Bob.ID, 4, 5);
            stored.Turns.clear();
            for (int number = 0; number < turns; ++number) {
                auto turn = std::make_shared<GameTurn>();
                turn->TurnNumber = number;
                turn->Orders.push_back(std::make_shared<GameOrderAttackTransfer>(
                    Ann.ID, annLand[0], annLand[1], AttackTransferEnum::Transfer, false, Armies(1)));
                if (number == bobAttacksIn) {
                    turn->Orders.push_back(std::make_shared<GameOrderAttackTransfer>(
                        Bob.ID, bobLand[0], annLand[0], AttackTransferEnum::Attack, false, Armies(3)));
                }
                stored.Turns.push_back(turn);
            }
            stored.StoredTurns = 0;
            store.Save(stored);
        });
    };
    play(4, 1);
    EXPECT_FALSE(Record(Ann).Achievements.IsEnabled(AchievementEnum::PeacefulNation)) << "four turns";
    // Loaded again, the game holds only its last turn, and the four before come from the store.
    Core().Db.Write([&](server::Transaction& db) {
        server::GameStore store(Core(), db);
        server::HostedGame stored = store.Load(game);
        auto turn = std::make_shared<GameTurn>();
        turn->TurnNumber = 4;
        stored.Turns.push_back(turn);
        store.Save(stored);
    });
    EXPECT_TRUE(Record(Ann).Achievements.IsEnabled(AchievementEnum::PeacefulNation));
    EXPECT_FALSE(Record(Bob).Achievements.IsEnabled(AchievementEnum::PeacefulNation)) << "attacked four turns back";
}

TEST_F(GameEnd, AnOpponentWhoGivesUpAheadAndTheFirstLevelWonFromItsAIsSeatEarnTheirAchievements) {
    // Bob gives up holding `bobHeld` territories of 10 against Ann's ten, with an income of one a territory.
    const auto surrender = [&](int bobHeld, std::optional<SlotType> annSlot) {
        const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
        Accept(Bob, game);
        SettleWith(game, {Ann.ID}, [&](server::HostedGame& stored) {
            ShapeBoard(stored, Ann.ID, 10, Bob.ID, bobHeld, 10);
            stored.Game.Players.at(Bob.ID).State = GamePlayerState::SurrenderAccepted;
            stored.Game.Players.at(Ann.ID).Slot = annSlot;
            auto settings = std::make_shared<GameSettings>(stored.Settings());
            settings->TemplateIDUsed = BuiltInTemplate::First;
            stored.Game.LinkSettings(settings);
        });
    };
    surrender(13, SlotType(0));
    EXPECT_FALSE(Record(Ann).Achievements.IsEnabled(AchievementEnum::PositionalAdvantage)) << "30% ahead";
    EXPECT_FALSE(Record(Ann).Achievements.IsEnabled(AchievementEnum::ReverseLevel1)) << "from the level's own seat";
    surrender(10, std::nullopt);
    EXPECT_FALSE(Record(Ann).Achievements.IsEnabled(AchievementEnum::PositionalAdvantage)) << "level";
    surrender(12, SlotType(1));
    EXPECT_TRUE(Record(Ann).Achievements.IsEnabled(AchievementEnum::PositionalAdvantage));
    EXPECT_TRUE(Record(Ann).Achievements.IsEnabled(AchievementEnum::ReverseLevel1));
    EXPECT_FALSE(Record(Bob).Achievements.IsEnabled(AchievementEnum::PositionalAdvantage));
}

TEST_F(GameEnd, AGameForCoinsShowsWhereTheSeasonsCoinLeaderboardPutsThePlayer) {
    EXPECT_FALSE(Window(Ann, WonByAnn()).LeaderboardOpt);
    const GameIDType paid = WonByAnn(150);
    const std::optional<CoinLeaderboardData> board = Window(Ann, paid).LeaderboardOpt;
    ASSERT_TRUE(board);
    EXPECT_EQ(board->Data.ID, server::CoinLeaderboards::SeasonAt(TimeZk::UtcNow()));
    ASSERT_EQ(board->Players.size(), 1U);
    EXPECT_EQ(board->Players[0].PlayerName, "Ann");
    EXPECT_EQ(board->Players[0].CoinsWon, 150);
    EXPECT_EQ(board->Players[0].Rank, 1);
    EXPECT_TRUE(Record(Ann).Achievements.IsEnabled(AchievementEnum::RankedOnCoinLeaderboard))
        << "the coins won put Ann in the top of the season";
    EXPECT_FALSE(Record(Bob).Achievements.IsEnabled(AchievementEnum::RankedOnCoinLeaderboard));
    // The loser learns how far they are from a rank.
    const std::optional<CoinLeaderboardData> bobs = Window(Bob, paid).LeaderboardOpt;
    ASSERT_TRUE(bobs);
    ASSERT_EQ(bobs->Players.size(), 1U);
    EXPECT_EQ(bobs->Players[0].CoinsWon, 0);
    EXPECT_FALSE(bobs->Players[0].Rank);
}

TEST_F(GameEnd, TheWindowsAtTheEndShowThePlayersRatingOfTheMapAndTheirResultsOnTheLevel) {
    const GameIDType game = WonByAnn();
    EXPECT_EQ(Window(Ann, game).MyMapRating, 0);
    // The test's map is not among those that players rate through the server's list, so the stars go in directly.
    Core().Db.Write([&](server::Transaction& db) {
        db.Execute("INSERT INTO map_feedback (family, account, stars) VALUES (?, ?, 4)",
                   {std::int64_t{Map->FamilyID.GetValue()}, std::int64_t{Ann.ID.GetValue()}});
    });
    EXPECT_EQ(Window(Ann, game).MyMapRating, 4);
    EXPECT_EQ(Window(Bob, game).MyMapRating, 0) << "only the reader's own rating";

    const TemplateIDType level = BuiltInTemplate::PathLevel::All().front().ID;
    const auto spe = [&](std::optional<TemplateIDType> levelOpt) {
        return Client->Ask(Message::GetEndGameWindowDataSPEAsync, Ann.Login(), Map->ID, levelOpt).Require();
    };
    EXPECT_EQ(spe(std::nullopt).MyMapRating, 4);
    EXPECT_FALSE(spe(std::nullopt).IsLevel);
    EXPECT_FALSE(spe(level).LevelResultsOpt) << "a level not yet played has no results";
    ASSERT_FALSE(
        Client->Ask(Message::RecordSPEAsync, Ann.Login(), level, 9, RecordSPEType::Win, std::optional<std::string>())
            .Error);
    const EndGameWindowDataSPE played = spe(level);
    EXPECT_TRUE(played.IsLevel);
    ASSERT_TRUE(played.LevelResultsOpt);
    EXPECT_EQ(played.LevelResultsOpt->WinCount, 1);
    // A map that the server does not know has no rating rather than an error.
    EXPECT_EQ(Client->Ask(Message::GetEndGameWindowDataSPEAsync, Ann.Login(), MapIDType(987654), std::optional(level))
                  .Require()
                  .MyMapRating,
              0);
}

}  // namespace
}  // namespace quorvel::test
