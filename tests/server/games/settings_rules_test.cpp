#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "server/accounts/accounts.hpp"
#include "server/games/lobby/arranged_game.hpp"
#include "server/games/lobby/lobby_rules.hpp"
#include "server/games/store/game_store.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "tests/server/games/game_fixture.hpp"

namespace quorvel::test {
namespace {

/// New games over the wire, checked by the rules of the settings table and the rights of whoever creates them.
class SettingsRules : public GamesTest {
protected:
    auto CreateWith(const GameStartSettings& settings) {
        return Client->Ask(Message::CreateGameAsync, Ann.Login(), std::vector{InviteOf(Ann), InviteOf(Bob)}, 0,
                           settings);
    }
    std::int64_t StoredGames() {
        return Core().Db.Read([](server::Transaction& db) { return *db.Integer("SELECT COUNT(*) FROM games"); });
    }
    void Grant(const Account& who, PlayerFlags flag) {
        Core().Db.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            server::Account account = accounts.Get(who.ID);
            account.Player.Flags.Set(flag, true);
            accounts.Save(account);
        });
    }

    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
};

TEST_F(SettingsRules, AValueOutOfRangeIsRefusedWithItsErrorAndNothingIsStored) {
    struct Case {
        std::string What;
        std::function<void(GameStartSettings&)> Change;
        ErrorTypes Error;
    };
    const Case cases[] = {
        {"luck above one", [](auto& s) { s.LuckModifier = 1.5; }, ErrorTypes::LuckModifierMustBeBetweenZeroAndOne},
        {"a negative hand", [](auto& s) { s.MaxCardsHold = -1; }, ErrorTypes::MaxCardsHoldCannotBeNegative},
        {"a kill rate below 5%", [](auto& s) { s.OffenseKillRate = 0.01; },
         ErrorTypes::OffenseKillRateCannotBeLessThan5Percent},
        {"more cards a turn than 1000", [](auto& s) { s.NumberOfCardsToReceiveEachTurn = 1001; },
         ErrorTypes::NumberOfCardsPerTurnCannotBeGreaterThan1000},
        {"a card without pieces",
         [](auto& s) { s.SetCard(CardGameReinforcement(0, 0, 1, 0, ReinforcementCardMode::Fixed, 0, 5)); },
         ErrorTypes::NumPiecesCannotBeLessThanOne},
        {"a bonus that the map lacks", [](auto& s) { s.OverriddenBonuses[BonusIDType(987)] = 3; },
         ErrorTypes::OverriddenBonusesInvalid},
        {"a fog level that does not exist", [](auto& s) { s.FogLevel = static_cast<GameFogLevel>(9); },
         ErrorTypes::FogLevelInvalid},
    };
    // Whatever the player may use, a value out of range is refused.
    Grant(Ann, PlayerFlags::CanOverrideBonuses);
    Grant(Ann, PlayerFlags::CanChangeKillRates);
    const std::int64_t before = StoredGames();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.What);
        GameStartSettings settings = Rules();
        each.Change(settings);
        const auto reply = CreateWith(settings);
        ASSERT_TRUE(reply.Error) << "It was accepted";
        EXPECT_EQ(reply.Error->ErrorType, each.Error);
    }
    EXPECT_EQ(StoredGames(), before);
}

TEST_F(SettingsRules, ASettingThatNeedsARightIsRefusedUntilTheCreatorHasIt) {
    GameStartSettings settings = Rules();
    settings.FogLevel = GameFogLevel::VeryFoggy;
    settings.SetCard(CardGameSpy(3, 0, 1, 0, 2, false));
    const std::int64_t before = StoredGames();
    EXPECT_SERVER_ERROR(CreateWith(settings), HighFogLocked);
    // Naming a built-in template does not lift the rights when the settings are no longer the template's.
    GameStartSettings claimed = settings;
    claimed.TemplateIDUsed = BuiltInTemplate::Default;
    EXPECT_SERVER_ERROR(CreateWith(claimed), HighFogLocked);
    EXPECT_EQ(StoredGames(), before);

    Grant(Ann, PlayerFlags::CanUseHighFog);
    EXPECT_SERVER_ERROR(CreateWith(settings), SpyLikeCardsLocked);
    // Bob's rights do not count for the game that Ann creates.
    Grant(Bob, PlayerFlags::CanUseSpyLikeCards);
    EXPECT_SERVER_ERROR(CreateWith(settings), SpyLikeCardsLocked);
    EXPECT_EQ(StoredGames(), before);

    Grant(Ann, PlayerFlags::CanUseSpyLikeCards);
    const auto made = CreateWith(settings);
    ASSERT_FALSE(made.Error) << made.Error->what();
    EXPECT_EQ(StoredGames(), before + 1);
    EXPECT_EQ(Details(Ann, made.Value.value().GameID).LinkedSettings().FogLevel, GameFogLevel::VeryFoggy);
}

TEST_F(SettingsRules, AGameOrTournamentNameIsHeldToTheRuleOfPlayersNames) {
    const std::pair<const char*, std::string> refused[] = {
        {"a terminal's escape", "\x1b[2JFree coins"},
        {"a right-to-left override", "Win \u202Enoc.evil"},
        {"a zero-width joiner", "Sta\u200Dff game"},
        {"forty marks on one letter", "Z" +
                                          [] {
                                              std::string marks;
                                              for (int i = 0; i < 40; ++i) {
                                                  marks += "\u0301";
                                              }
                                              return marks;
                                          }()},
    };
    const std::int64_t before = StoredGames();
    for (const auto& [what, name] : refused) {
        SCOPED_TRACE(what);
        GameStartSettings settings = Rules();
        settings.Name = name;
        const auto game = CreateWith(settings);
        EXPECT_SERVER_ERROR(game, ArgumentError);
        EXPECT_FALSE(game.Error->ExtraInfo.value_or("").empty()) << "the player is told why";
        EXPECT_SERVER_ERROR(Client->Ask(Message::CreateTournamentAsync, Ann.Login(), std::vector{Ann.ID}, settings,
                                        TournamentType::SingleElimination, 1, 2, 2, false, 1, false,
                                        std::optional<std::string>(), TimeSpan::FromHours(2)),
                            ArgumentError);
    }
    EXPECT_EQ(StoredGames(), before);
    GameStartSettings accented = Rules();
    accented.Name = "Crème brûlée \u00e0 l'été";
    EXPECT_FALSE(CreateWith(accented).Error) << "letters with their accents are names";
}

TEST_F(SettingsRules, ATournamentNeedsTheRightsOfItsCreator) {
    GameStartSettings settings = Rules();
    settings.FogLevel = GameFogLevel::ExtremeFog;
    const auto create = [&] {
        return Client->Ask(Message::CreateTournamentAsync, Ann.Login(), std::vector{Ann.ID}, settings,
                           TournamentType::SingleElimination, 1, 2, 2, false, 1, false, std::optional<std::string>(),
                           TimeSpan::FromHours(2));
    };
    EXPECT_SERVER_ERROR(create(), HighFogLocked);
    Grant(Ann, PlayerFlags::CanUseHighFog);
    const auto made = create();
    EXPECT_FALSE(made.Error) << made.Error->what();
}

/// Boot and bank settings: each limit of a pace as it stands, then one step past it.
TEST_F(SettingsRules, BootAndBankSettingsStayWithinTheLimitsOfTheGamesPace) {
    const TimeSpan second = TimeSpan::FromSeconds(1);
    const TimeSpan never = TimeSpan::MaxValue;
    struct Case {
        std::string What;
        bool RealTime;
        TimeSpan Direct;
        TimeSpan Auto;
        TimeSpan Bank;
        std::optional<int> Banking;
        std::optional<ErrorTypes> Error;
    };
    const auto min = [](double minutes) { return TimeSpan::FromMinutes(minutes); };
    const Case cases[] = {
        {"real-time: the shortest boot", true, min(1), min(1), {}, {}, {}},
        {"real-time: under a minute", true, min(1) - second, never, {}, {}, ErrorTypes::DirectBootTimeTooLow},
        {"real-time: the longest boot", true, min(15), min(15), {}, {}, {}},
        {"real-time: over 15 minutes", true, min(15) + second, never, {}, {}, ErrorTypes::DirectBootTimeTooHigh},
        {"real-time: a boot of days", true, min(3 * 24 * 60), never, {}, {}, ErrorTypes::DirectBootTimeTooHigh},
        {"real-time: the most bank", true, min(5), min(5), min(20), 60, {}},
        {"real-time: a bank over 20 minutes",
         true,
         min(5),
         min(5),
         min(20) + second,
         {},
         ErrorTypes::InitialBankTooHigh},
        {"multi-day: the shortest boot", false, min(600), min(600), {}, {}, {}},
        {"multi-day: under 10 hours", false, min(600) - second, never, {}, {}, ErrorTypes::DirectBootTimeTooLow},
        {"multi-day: the longest boot", false, min(144000), min(144000), {}, {}, {}},
        {"multi-day: over 100 days", false, min(144000) + second, never, {}, {}, ErrorTypes::DirectBootTimeTooHigh},
        {"multi-day: the most bank", false, min(600), never, min(144000), 1440, {}},
        {"multi-day: a bank of a year", false, min(600), never, min(365 * 24 * 60), {}, ErrorTypes::InitialBankTooHigh},
        {"multi-day: a bank past 100 days",
         false,
         min(600),
         never,
         min(144000) + second,
         {},
         ErrorTypes::InitialBankTooHigh},
        {"a negative bank", false, min(600), never, TimeSpan() - second, {}, ErrorTypes::InitialBankCannotBeNegative},
        {"no bank, no gain", false, min(600), never, {}, 0, {}},
        {"a negative gain", false, min(600), never, {}, -1, ErrorTypes::BankingPercentageCannotBeNegative},
        {"an auto boot under a minute",
         true,
         min(1),
         min(1) - second,
         {},
         {},
         ErrorTypes::AutoBootCannotBeLessThan1Minute},
        {"an auto boot before the direct boot",
         true,
         min(5),
         min(5) - second,
         {},
         {},
         ErrorTypes::AutoBootCannotBeLessThanDirectBootTime},
        {"a later auto boot without banking", true, min(5), min(10), {}, {}, {}},
        {"banking with a later auto boot",
         true,
         min(5),
         min(10),
         {},
         10,
         ErrorTypes::AutoBootMustEqualDirectBootWithBankingBoot},
        {"banking without an auto boot", true, min(5), never, {}, 10, {}},
        {"an auto boot that banks nothing", true, min(5), min(10), {}, 0, {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.What);
        GameStartSettings settings = Rules();
        settings.RealTimeGame = each.RealTime;
        settings.DirectBootTime = each.Direct;
        settings.AutoBootTime = each.Auto;
        settings.InitialBank = each.Bank;
        settings.BankingBootTimes = each.Banking;
        const std::int64_t before = StoredGames();
        const auto reply = CreateWith(settings);
        if (each.Error) {
            ASSERT_TRUE(reply.Error) << "It was accepted";
            EXPECT_EQ(reply.Error->ErrorType, *each.Error);
            EXPECT_EQ(StoredGames(), before);
        } else {
            EXPECT_FALSE(reply.Error) << reply.Error->what();
        }
    }
}

TEST_F(SettingsRules, EveryBuiltInTemplatesBootSettingsPass) {
    for (const LazyLoadGameTemplate& each : BuiltInTemplate::All()) {
        SCOPED_TRACE(each.TemplateName);
        const GameTemplate& builtIn = each.Template();
        GameStartSettings settings = Rules();
        settings.RealTimeGame = builtIn.RealTimeGame;
        settings.DirectBootTime = builtIn.DirectBootTime;
        settings.AutoBootTime = builtIn.AutoBootTime;
        settings.InitialBank = builtIn.InitialBank;
        settings.BankingBootTimes = builtIn.BankingBootTimes;
        const auto reply = CreateWith(settings);
        EXPECT_FALSE(reply.Error) << reply.Error->what();
    }
}

/// The boot limits hold for every way that a game is made, not only the create request.
TEST_F(SettingsRules, EveryWayOfMakingAGameChecksTheBootSettings) {
    GameStartSettings settings = Rules();
    settings.RealTimeGame = false;
    settings.InitialBank = TimeSpan::FromDays(365);
    const std::int64_t before = StoredGames();
    EXPECT_SERVER_ERROR(Client->Ask(Message::CreateTournamentAsync, Ann.Login(), std::vector{Ann.ID}, settings,
                                    TournamentType::SingleElimination, 1, 2, 2, false, 1, false,
                                    std::optional<std::string>(), TimeSpan::FromHours(2)),
                        InitialBankTooHigh);
    EXPECT_SERVER_ERROR(CreateWith(settings), InitialBankTooHigh);
    const auto refusal = [&](const std::function<void(server::Transaction&, server::AfterCommitActions&)>& make) {
        try {
            Core().WriteThenPush([&](server::Transaction& db, server::AfterCommitActions& after) { make(db, after); });
        } catch (const ServerException& refused) {
            return std::optional(refused.ErrorType);
        }
        return std::optional<ErrorTypes>();
    };
    // A series' next game, and a game that a ladder, a clan war or a quick match arranges.
    EXPECT_EQ(refusal([&](server::Transaction& db, server::AfterCommitActions&) {
                  server::GameStore store(Core(), db);
                  server::CreateAutoGame(store, "boot", settings, 4, 0);
              }),
              ErrorTypes::InitialBankTooHigh);
    EXPECT_EQ(refusal([&](server::Transaction& db, server::AfterCommitActions& after) {
                  server::MakeArrangedGame(Core(), db, after, settings, {{Ann.ID}, {Bob.ID}});
              }),
              ErrorTypes::InitialBankTooHigh);
    EXPECT_EQ(StoredGames(), before);
}

}  // namespace
}  // namespace quorvel::test
