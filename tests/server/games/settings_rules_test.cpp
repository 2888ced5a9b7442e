#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "server/accounts/accounts.hpp"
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

}  // namespace
}  // namespace quorvel::test
