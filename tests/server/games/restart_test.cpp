#include <atomic>
#include <cstdlib>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>

#include <gmock/gmock.h>

#include "server/store/store.hpp"
#include "shared/ai/bot_factory.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/server/games/game_fixture.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/waiting.hpp"

namespace quorvel::test {
namespace {

using testing::Each;
using testing::IsEmpty;

/// The server as a program of its own on the fixture's files, so that it can be killed outright.
class KilledServer : public GamesTest {
protected:
    struct Player {
        PlayerIDType ID;
        Auth Login;
        std::string Cookie;
    };

    void Start() {
        Program.reset();
        Program = std::make_unique<ServerProcess>(
            Data.Path() / "killed",
            // Three clients make accounts and talk as fast as they can: the kills are tested, not the limits.
            std::vector<std::string>{"--files", (Data.Path() / "files").string(), "--no-auto-games",
                                     "--no-rate-limits"});
        Wire = std::make_unique<PostClient>(Program->Port());
    }

    Player Silent(const std::string& name) { return Silent(*Wire, name); }
    static Player Silent(PostClient& wire, const std::string& name) {
        auto made = wire.Ask(Message::CreateSilentAccountAsync, std::optional(name), std::optional(GameColor{3}),
                             Platform::Tests, std::optional<std::string>(), std::optional<std::string>(),
                             std::optional<Bytes>());
        const SignUpReturn& account = made.Require();
        const PlayerIDType id = account.PlayerInstance->ID;
        return {id, EncodedAuth::CreateSilent(id, account.AuthToken),
                fmt::format("Silent_{}|{}", id, account.AuthToken)};
    }

    GameZk Seen(const Player& who, GameIDType game) { return Seen(*Wire, who, game); }
    GameZk Seen(PostClient& wire, const Player& who, GameIDType game) {
        GameZk zk = wire.Ask(Message::GetGameDetailsAsync, who.Login, game).Require();
        zk.LinkSettings(std::make_shared<const GameSettings>(wire.Ask(Message::GetGameSettingsAsync, game).Require()));
        zk.LinkMap(Map);
        return zk;
    }

    LatestGameInfo Latest(const Player& who, GameIDType game) { return Latest(*Wire, who, game); }
    static LatestGameInfo Latest(PostClient& wire, const Player& who, GameIDType game) {
        return wire.Ask(Message::GetLatestGameInfoAuthenticatedAsync, who.Login, game).Require();
    }

    /// Commits what a bot would order for the seat; true when that played the turn.
    bool Commit(const Player& who, GameIDType game) {
        const int turn = Commit(*Wire, who, game);
        return Seen(who, game).NumberOfTurns >= turn;
    }
    /// The same, giving the number of the turn that the server took the orders for. A peaceful player only deploys
    /// its income, so that the game goes on for as long as the test needs.
    int Commit(PostClient& wire, const Player& who, GameIDType game, bool peaceful = false) {
        const GameZk zk = Seen(wire, who, game);
        const LatestGameInfo latest = Latest(wire, who, game);
        const OrderList orders =
            peaceful
                ? DeployOnly(zk, latest, who.ID)
                : BotFactory::MakerOf(Bot::Prod2_0)()->GetOrders(BotFactory::CreateView(who.ID, zk, latest, nullptr));
        const int turn = latest.TurnNumber + 1;
        wire.Ask(Message::SendOrdersAsync, who.Login, game, orders, turn, false, false).Require();
        return turn;
    }

    OrderList DeployOnly(const GameZk& zk, const LatestGameInfo& latest, PlayerIDType id) const {
        const GameStanding& standing = latest.LatestStanding.value();
        const auto owned = [&](TerritoryIDType territory) {
            return standing.Territories.at(territory).OwnerPlayerID == id;
        };
        const PlayerIncome income = zk.Players.at(id).Income(0, standing);
        OrderList orders;
        int free = income.FreeArmies;
        for (const auto& [bonus, armies] : income.BonusRestrictions) {
            const std::vector<TerritoryIDType>& inBonus = Map->Bonuses.at(bonus).Territories;
            if (const auto held = std::ranges::find_if(inBonus, owned); held != inBonus.end()) {
                orders.push_back(std::make_shared<GameOrderDeploy>(id, armies, *held));
            } else {
                free += armies;
            }
        }
        for (const auto& [territory, _] : standing.Territories) {
            if (owned(territory) && free > 0) {
                orders.push_back(std::make_shared<GameOrderDeploy>(id, free, territory));
                break;
            }
        }
        return orders;
    }

    /// What a player is shown of a game: its players and their states, the turns and standings, orders and chat.
    std::string Shown(const Player& who, GameIDType game) {
        const GameZk zk = Seen(who, game);
        std::string shown = fmt::format("{} turns, state {}\n", zk.NumberOfTurns, static_cast<int>(zk.State));
        for (const auto& [id, seat] : zk.Players) {
            shown += fmt::format("{} {} {} {}\n", id, static_cast<int>(seat.State), seat.HasCommittedOrders,
                                 seat.Team.GetValue());
        }
        if (zk.State == GameState::Playing) {
            const LatestGameInfo latest = Latest(who, game);
            shown += SharedUtility::ByteArrayToHexString(SerializeBinaryHelper(latest.LatestStanding)) + '\n';
            shown += SharedUtility::ByteArrayToHexString(SerializeBinaryHelper(latest.ActiveOrders)) + '\n';
            std::vector<int> played(static_cast<std::size_t>(zk.NumberOfTurns));
            std::iota(played.begin(), played.end(), 0);
            auto turns = Wire->Ask(Message::GetTurnsAuthenticatedAsync, who.Login, game, std::optional(played));
            shown += SharedUtility::ByteArrayToHexString(SerializeBinaryHelper(turns.Require())) + '\n';
        }
        auto refreshed = Wire->Ask(Message::GameRefreshAsync, who.Login, game, true, false, std::int64_t{-1},
                                   std::int64_t{-1}, false, std::optional<Message::PrivateChatViews>());
        for (const GameMessage& message : refreshed.Require().Chat.value_or(std::vector<GameMessage>())) {
            shown += fmt::format("{}: {}\n", message.FromPlayerID, message.Message);
        }
        return shown;
    }

    std::unique_ptr<ServerProcess> Program;
    std::unique_ptr<PostClient> Wire;
};

TEST_F(KilledServer, KilledInTheMiddleOfGamesItGoesOnWhereItStoodAfterARestart) {
    Start();
    const Player ann = Silent("Ann");
    const Player bob = Silent("Bob");
    const Player cat = Silent("Cat");
    const PlayerInvite bot = AI();
    const auto invite = [](const Player& who) { return PlayerInvite{.InviteString = fmt::format("{}", who.ID)}; };

    // A game in its second turn that waits for Bob, who has orders in the making, with chat; and a lobby.
    const GameIDType game =
        Wire->Ask(Message::CreateGameAsync, ann.Login, std::vector{invite(ann), invite(bob), bot}, 0, Rules())
            .Require()
            .GameID;
    Wire->Ask(Message::AcceptGameAsync, bob.Login, game, std::optional<GameColor>(), false).Require();
    ASSERT_FALSE(Commit(ann, game));
    ASSERT_TRUE(Commit(bob, game));
    ASSERT_FALSE(Wire->Ask(Message::SendChatAsync, ann.Login, game, std::string("Your move"), NoTeam,
                           std::optional<PlayerIDType>(), std::int64_t{-1}, std::int64_t{-1},
                           std::optional<Message::PrivateChatViews>())
                     .Error);
    ASSERT_FALSE(Commit(ann, game));
    const LatestGameInfo bobsTurn = Latest(bob, game);
    const OrderList planned = BotFactory::MakerOf(Bot::Prod2_0)()->GetOrders(
        BotFactory::CreateView(bob.ID, Seen(bob, game), bobsTurn, nullptr));
    ASSERT_FALSE(Wire->Ask(Message::SendInProgressOrdersAsync, bob.Login, game,
                           std::optional(OrderList(planned.begin(), planned.begin() + 1)), 2)
                     .Error);
    const GameIDType lobby =
        Wire->Ask(Message::CreateGameAsync, cat.Login, std::vector{invite(cat), invite(ann), invite(bob)}, 0, Rules())
            .Require()
            .GameID;
    Wire->Ask(Message::AcceptGameAsync, ann.Login, lobby, std::optional<GameColor>(), false).Require();

    const std::vector<std::string> before{Shown(ann, game), Shown(bob, game), Shown(ann, lobby), Shown(cat, lobby)};
    EXPECT_THAT(before[0], testing::HasSubstr("Your move"));
    Program->Kill();
    Start();
    EXPECT_EQ(Shown(ann, game), before[0]);
    EXPECT_EQ(Shown(bob, game), before[1]);
    EXPECT_EQ(Shown(ann, lobby), before[2]);
    EXPECT_EQ(Shown(cat, lobby), before[3]);
    // Bob's orders in the making are his alone still.
    EXPECT_EQ(Latest(bob, game).ActiveOrders.value().size(), 1U);

    // The game plays on: Bob's commit is the last of the turn, and Ann, who listens, hears of it.
    SocketClient annSocket(Program->Port(), ann.Cookie);
    ASSERT_THAT(*annSocket.Ask(Message::SubscribeAsync, std::vector{fmt::format("Game.{}", game)}).Value, IsEmpty());
    EXPECT_TRUE(Commit(bob, game));
    EXPECT_EQ(Seen(ann, game).NumberOfTurns, 2);
    const Bytes update = Message::HandleGameUpdated.Frame(game, false, true, std::nullopt);
    std::optional<Bytes> pushed;
    while ((pushed = annSocket.NextPush()) && *pushed != update) {
    }
    EXPECT_TRUE(pushed) << "No push of the turn came";
    // And the lobby fills and starts.
    Wire->Ask(Message::AcceptGameAsync, bob.Login, lobby, std::optional<GameColor>(), false).Require();
    EXPECT_EQ(Seen(cat, lobby).State, GameState::Playing);
}

TEST_F(KilledServer, AKillWhileTurnsArePlayedLosesNoCommitThatWasAnswered) {
    Start();
    const Player ann = Silent("Ann");
    const Player bob = Silent("Bob");
    const auto invite = [](const Player& who) { return PlayerInvite{.InviteString = fmt::format("{}", who.ID)}; };
    const GameIDType game =
        Wire->Ask(Message::CreateGameAsync, ann.Login, std::vector{invite(ann), invite(bob)}, 0, Rules())
            .Require()
            .GameID;
    Wire->Ask(Message::AcceptGameAsync, bob.Login, game, std::optional<GameColor>(), false).Require();

    std::mt19937 random(7);
    int played = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(fmt::format("round {}", round));
        // Both players commit as fast as they can until the server goes down under them.
        struct Answered {
            const Player* Who;
            int Turn;
        };
        std::vector<Answered> answered;
        std::atomic<int> turnsAnswered = 0;
        std::thread players([&, port = Program->Port()] {
            PostClient wire(port);
            try {
                for (;;) {
                    for (const Player* who : {&ann, &bob}) {
                        answered.push_back({who, Commit(wire, *who, game, true)});
                    }
                    ++turnsAnswered;
                }
            } catch (const std::exception&) {
                // The kill; whether the last commit was taken is not known.
            }
        });
        // At some moment after a turn was played, however slowly a busy machine answers.
        EXPECT_TRUE(WaitUntil([&] { return turnsAnswered > 0; }, std::chrono::seconds(30)))
            << "no turn was answered before the kill";
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(10, 150)(random)));
        Program->Kill();
        players.join();

        Start();
        const GameZk after = Seen(ann, game);
        ASSERT_EQ(after.State, GameState::Playing);
        EXPECT_GE(after.NumberOfTurns, played);
        for (const Answered& commit : answered) {
            const bool kept =
                after.NumberOfTurns >= commit.Turn ||
                (after.NumberOfTurns == commit.Turn - 1 && after.Players.at(commit.Who->ID).HasCommittedOrders);
            EXPECT_TRUE(kept) << "turn " << commit.Turn << " of " << commit.Who->ID.GetValue() << ", with "
                              << after.NumberOfTurns << " played";
        }
        // Every turn that was played is there to be read.
        std::vector<int> numbers(static_cast<std::size_t>(after.NumberOfTurns));
        std::iota(numbers.begin(), numbers.end(), 0);
        auto turns = Wire->Ask(Message::GetTurnsAuthenticatedAsync, ann.Login, game, std::optional(numbers));
        EXPECT_EQ(turns.Require().size(), numbers.size());
        EXPECT_THAT(turns.Require(), Each(testing::Ne(std::nullopt)));
        played = after.NumberOfTurns;
    }
    EXPECT_GT(played, 3) << "The kills came too soon for turns to be played";
    // And the game goes on.
    Commit(*Wire, ann, game, true);
    Commit(*Wire, bob, game, true);
    EXPECT_GT(Seen(ann, game).NumberOfTurns, played);
}

/// Fewer than a chat shows at once, so that every message can be found again.
constexpr int kMostMessagesInAGame = 80;

int SoakSeconds() {
    const char* text = std::getenv("QUORVEL_SERVER_SOAK_SECONDS");
    return text ? SharedUtility::ParseIntOr(text, 6) : 6;
}

/// Three players' devices, each on a thread of its own, play their games, chat, make new accounts and take the seats
/// they are invited to at a bounded pace, while the server is killed at random moments and started again; at the end,
/// everything that it answered is there. QUORVEL_SERVER_SOAK_SECONDS sets how long the clients play (6 s).
TEST_F(KilledServer, ThreeClientsPlayingAndChattingThroughRandomKillsLoseNothingTheyWereAnswered) {
    /// What the server answered that it had done, told by every client as it heard it.
    struct Ledger {
        struct Game {
            GameIDType ID;
            std::vector<PlayerIDType> Humans;
        };
        struct Commit {
            GameIDType Game;
            PlayerIDType Who;
            int Turn = 0;
        };
        struct Said {
            GameIDType Game;
            std::string Text;
        };

        std::mutex Lock;
        std::vector<Player> Accounts;
        std::vector<Game> Games;
        std::vector<Commit> Commits;
        std::vector<Said> Chat;
        /// Seats that the clients were invited to and have yet to take.
        std::vector<std::pair<PlayerIDType, GameIDType>> Invitations;
        /// Refusals of what the rules allow, which are faults whatever the kills did.
        std::vector<std::string> Refused;
    };

    Start();
    const std::vector<Player> players{Silent("Ann"), Silent("Bob"), Silent("Cat")};
    Ledger ledger;
    ledger.Accounts = players;
    std::atomic<int> port = Program->Port();
    std::atomic<bool> stop = false;
    std::atomic<int> actions = 0;
    std::atomic<int> interrupted = 0;

    const auto invite = [](PlayerIDType id) { return PlayerInvite{.InviteString = fmt::format("{}", id)}; };
    const auto seatedIn = [&](PlayerIDType who) {
        std::vector<GameIDType> games;
        for (const Ledger::Game& game : ledger.Games) {
            if (std::ranges::find(game.Humans, who) != game.Humans.end()) {
                games.push_back(game.ID);
            }
        }
        return games;
    };

    const auto play = [&](std::size_t seat) {
        const Player& me = players[seat];
        std::mt19937 random(static_cast<unsigned>(seat) + 1);
        const auto draw = [&](int least, int most) { return std::uniform_int_distribution(least, most)(random); };
        std::unique_ptr<PostClient> wire;
        int on = 0;
        int made = 0;
        while (!stop) {
            const int live = port;
            if (live == 0) {
                // The server is down between a kill and its restart, which the soak itself waits for and checks.
                WaitUntil([&] { return port != 0 || stop; });
                continue;
            }
            if (!wire || on != live) {
                wire = std::make_unique<PostClient>(live);
                on = live;
            }
            const int kind = draw(1, 100);
            std::string doing;
            try {
                if (kind <= 8) {
                    doing = "signing up";
                    const Player account = Silent(*wire, fmt::format("P{}n{}", seat, ++made));
                    const std::scoped_lock lock(ledger.Lock);
                    ledger.Accounts.push_back(account);
                } else if (kind <= 20) {
                    doing = "making a game";
                    std::vector<PlayerInvite> invites{invite(me.ID)};
                    std::vector<PlayerIDType> humans{me.ID};
                    // A game with bots needs two people; with only people, an AI is left out.
                    const bool all = draw(0, 1) == 0;
                    for (std::size_t other = 1; other <= (all ? 2U : 1U); ++other) {
                        const PlayerIDType id = players[(seat + other) % players.size()].ID;
                        invites.push_back(invite(id));
                        humans.push_back(id);
                    }
                    if (!all || draw(0, 1) == 0) {
                        invites.push_back(AI());
                    }
                    const GameIDType game =
                        wire->Ask(Message::CreateGameAsync, me.Login, invites, 0, Rules()).Require().GameID;
                    const std::scoped_lock lock(ledger.Lock);
                    ledger.Games.push_back({game, humans});
                    for (std::size_t other = 1; other < humans.size(); ++other) {
                        ledger.Invitations.emplace_back(humans[other], game);
                    }
                } else if (kind <= 30) {
                    doing = "taking a seat";
                    std::optional<GameIDType> game;
                    {
                        const std::scoped_lock lock(ledger.Lock);
                        const auto mine =
                            std::ranges::find(ledger.Invitations, me.ID, &std::pair<PlayerIDType, GameIDType>::first);
                        if (mine != ledger.Invitations.end()) {
                            game = mine->second;
                        }
                    }
                    if (game) {
                        const auto taken =
                            wire->Ask(Message::AcceptGameAsync, me.Login, *game, std::optional<GameColor>(), false);
                        // Refused only when an earlier try was taken, and its answer lost to a kill.
                        if (taken.Error && Seen(*wire, me, *game).Players.at(me.ID).State != GamePlayerState::Playing) {
                            taken.ThrowIfError();
                        }
                        const std::scoped_lock lock(ledger.Lock);
                        std::erase(ledger.Invitations, std::pair(me.ID, *game));
                    }
                } else if (kind <= 75) {
                    doing = "committing";
                    std::vector<GameIDType> games;
                    {
                        const std::scoped_lock lock(ledger.Lock);
                        games = seatedIn(me.ID);
                    }
                    if (!games.empty()) {
                        const GameIDType game =
                            games[static_cast<std::size_t>(draw(0, static_cast<int>(games.size()) - 1))];
                        const GameZk zk = Seen(*wire, me, game);
                        const GamePlayer& seatOf = zk.Players.at(me.ID);
                        if (zk.State == GameState::Playing && seatOf.State == GamePlayerState::Playing &&
                            !seatOf.HasCommittedOrders) {
                            const int turn = Commit(*wire, me, game, draw(0, 3) != 0);
                            const std::scoped_lock lock(ledger.Lock);
                            ledger.Commits.push_back({game, me.ID, turn});
                        }
                    }
                } else {
                    doing = "chatting";
                    std::optional<GameIDType> game;
                    {
                        const std::scoped_lock lock(ledger.Lock);
                        for (const GameIDType id : seatedIn(me.ID)) {
                            const auto said = std::ranges::count(ledger.Chat, id, &Ledger::Said::Game);
                            if (said < kMostMessagesInAGame && draw(0, 2) == 0) {
                                game = id;
                            }
                        }
                    }
                    if (game) {
                        std::string text = fmt::format("{} says {}", me.ID, draw(0, 1'000'000));
                        wire->Ask(Message::SendChatAsync, me.Login, *game, text, NoTeam, std::optional<PlayerIDType>(),
                                  std::int64_t{-1}, std::int64_t{-1}, std::optional<Message::PrivateChatViews>())
                            .ThrowIfError();
                        const std::scoped_lock lock(ledger.Lock);
                        ledger.Chat.push_back({*game, std::move(text)});
                    }
                }
                ++actions;
            } catch (const ServerException& error) {
                const std::scoped_lock lock(ledger.Lock);
                ledger.Refused.push_back(fmt::format("{} {}: {}", me.ID, doing, error.what()));
            } catch (const std::exception&) {
                // The server went down under the request: whether it was done is not known, so nothing is counted.
                ++interrupted;
                wire.reset();
            }
            // A player's own rhythm, so that the kills fall at every point of a request.
            std::this_thread::sleep_for(std::chrono::milliseconds(draw(2, 20)));
        }
    };

    std::vector<std::thread> clients;
    for (std::size_t seat = 0; seat < players.size(); ++seat) {
        clients.emplace_back(play, seat);
    }
    std::mt19937 random(11);
    int kills = 0;
    int crashes = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(SoakSeconds());
    while (std::chrono::steady_clock::now() < deadline) {
        // A kill at a moment that nothing chooses.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(100, 4000)(random)));
        crashes += Program->Kill() ? 0 : 1;
        port = 0;
        ++kills;
        Start();
        port = Program->Port();
    }
    stop = true;
    for (std::thread& client : clients) {
        client.join();
    }
    crashes += Program->Kill() ? 0 : 1;
    Start();

    fmt::print("{} kills, {} actions answered, {} cut short; {} accounts, {} games, {} commits, {} messages\n", kills,
               actions.load(), interrupted.load(), ledger.Accounts.size(), ledger.Games.size(), ledger.Commits.size(),
               ledger.Chat.size());
    EXPECT_EQ(crashes, 0) << "The server ended by itself";
    EXPECT_THAT(ledger.Refused, IsEmpty());
    EXPECT_GE(kills, 1);
    EXPECT_GT(ledger.Commits.size(), 0U);
    EXPECT_GT(ledger.Chat.size(), 0U);

    for (const Player& account : ledger.Accounts) {
        EXPECT_TRUE(Wire->Ask(Message::SignInAsync, account.Login, false, false, false, Platform::Tests,
                              std::optional<PlayerIDType>())
                        .Value)
            << "account " << account.ID.GetValue();
    }
    std::map<GameIDType, GameZk> seen;
    for (const Ledger::Game& game : ledger.Games) {
        const auto& host = *std::ranges::find(players, game.Humans.front(), &Player::ID);
        const GameZk& zk = seen[game.ID] = Seen(host, game.ID);
        for (const PlayerIDType human : game.Humans) {
            EXPECT_TRUE(zk.Players.contains(human)) << "game " << game.ID.GetValue();
        }
    }
    for (const Ledger::Commit& commit : ledger.Commits) {
        const GameZk& after = seen.at(commit.Game);
        const GamePlayer& seat = after.Players.at(commit.Who);
        const bool kept =
            after.NumberOfTurns >= commit.Turn || (after.NumberOfTurns == commit.Turn - 1 && seat.HasCommittedOrders);
        EXPECT_TRUE(kept) << "turn " << commit.Turn << " of " << commit.Who.GetValue() << " in game "
                          << commit.Game.GetValue() << ", with " << after.NumberOfTurns << " played";
    }
    std::map<GameIDType, std::set<std::string>> chats;
    for (const Ledger::Said& said : ledger.Chat) {
        if (!chats.contains(said.Game)) {
            const Ledger::Game& game = *std::ranges::find(ledger.Games, said.Game, &Ledger::Game::ID);
            const auto& reader = *std::ranges::find(players, game.Humans.front(), &Player::ID);
            auto refreshed =
                Wire->Ask(Message::GameRefreshAsync, reader.Login, said.Game, true, false, std::int64_t{-1},
                          std::int64_t{-1}, false, std::optional<Message::PrivateChatViews>());
            for (const GameMessage& message : refreshed.Require().Chat.value_or(std::vector<GameMessage>())) {
                chats[said.Game].insert(message.Message);
            }
        }
        EXPECT_TRUE(chats[said.Game].contains(said.Text)) << "\"" << said.Text << "\" in game " << said.Game.GetValue();
    }
    EXPECT_TRUE(Program->Stop());
    if (!OnPostgres()) {
        server::Store store(Data.Path() / "killed" / "quorvel.db");
        store.Read([&](server::Transaction& db) {
            server::Rows integrity = db.Query("PRAGMA integrity_check");
            ASSERT_TRUE(integrity.executeStep());
            EXPECT_EQ(integrity.getColumn(0).getString(), "ok");
        });
    }
}

}  // namespace
}  // namespace quorvel::test
