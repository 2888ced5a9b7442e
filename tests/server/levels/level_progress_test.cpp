#include "server/levels/level_progress.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/levels/level_results_xml.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class LevelProgressTest : public ServerTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");

    void Put(const Account& who, int level, int wins, int turns) {
        LevelResults results{.TemplateID = TemplateIDType(level), .PlayerID = who.ID, .AttemptCount = wins + 1};
        results.WinCount = wins;
        results.WonInTurns = turns;
        Core().Db.Write([&](server::Transaction& db) { server::LevelProgress(db).Save(results); });
    }

    std::vector<int> Levels(const Account& who, std::optional<std::vector<TemplateIDType>> asked = std::nullopt) {
        auto reply = Client->Ask(Message::GetSPEDataAsync, who.Login(), std::move(asked));
        const SPEData& data = reply.Require().SPEData.value();
        EXPECT_EQ(data.PlayerID, who.ID);
        std::vector<int> levels;
        for (const auto& [id, results] : data.Results) {
            EXPECT_EQ(results.TemplateID, id);
            levels.push_back(id.GetValue());
        }
        return levels;
    }
};

TEST_F(LevelProgressTest, APlayerReadsOnlyTheirOwnResultsOfAllLevelsOrOfThoseAsked) {
    EXPECT_THAT(Levels(Ann), IsEmpty()) << "a new player has no results yet";

    Put(Ann, 51, 1, 9);
    Put(Ann, 50, 2, 6);
    Put(Bob, 52, 1, 4);
    Put(Ann, 51, 3, 7);  // A later record of a level replaces the earlier one and keeps its place.
    EXPECT_THAT(Levels(Ann), ElementsAre(51, 50));
    EXPECT_THAT(Levels(Bob), ElementsAre(52));

    auto reply = Client->Ask(Message::GetSPEDataAsync, Ann.Login(),
                             std::optional(std::vector{TemplateIDType(51), TemplateIDType(52), TemplateIDType(1)}));
    const LevelResults& results = reply.Require().SPEData->Results.at(TemplateIDType(51));
    EXPECT_EQ(results.WinCount, 3);
    EXPECT_EQ(results.WonInTurns, 7);
    EXPECT_EQ(reply.Value->SPEData->Results.size(), 1U) << "Bob's level and an unknown one are not Ann's";
    EXPECT_THAT(Levels(Ann, std::vector<TemplateIDType>{}), IsEmpty());
}

TEST_F(LevelProgressTest, ProgressIsReadOnlyWithAValidLoginAndAReasonableList) {
    EXPECT_TRUE(Client
                    ->Ask(Message::GetSPEDataAsync, Auth(EncodedAuth(Ann.Email, "not the token")),
                          std::optional<std::vector<TemplateIDType>>())
                    .Is(ErrorTypes::AuthFailed));
    EXPECT_TRUE(Client
                    ->Ask(Message::GetSPEDataAsync, Ann.Login(),
                          std::optional(std::vector<TemplateIDType>(5000, TemplateIDType(50))))
                    .Is(ErrorTypes::ArgumentError));
}

TEST_F(LevelProgressTest, WhatADeviceWonBeforeItHadAnAccountBecomesTheAccountsResults) {
    SPEData device{.PlayerID = PlayerIDType(-1)};
    LevelResults& won = device.GetOrCreateLevelResults(TemplateIDType(50));
    won.WinCount = 2;
    won.WonInTurns = 5;
    won.AttemptCount = 3;
    // A level that nobody can record is left out, and the rest are still taken.
    device.GetOrCreateLevelResults(TemplateIDType(987654)).AttemptCount = 1;
    const auto made = [&](const std::optional<std::string>& progress) {
        auto reply =
            Client->Ask(Message::CreateSilentAccountAsync, std::optional<std::string>(), std::optional<GameColor>(),
                        Platform::Tests, progress, std::optional<std::string>(), std::optional<Bytes>());
        const SignUpReturn& account = reply.Require();
        return Account{.Email = fmt::format("Silent_{}", account.PlayerInstance->ID),
                       .Token = account.AuthToken,
                       .ID = account.PlayerInstance->ID};
    };
    const Account silent = made(SPEDataToXml(device));
    EXPECT_THAT(Levels(silent), ElementsAre(50));
    const LevelResults kept =
        Client->Ask(Message::GetSPEDataAsync, silent.Login(), std::optional<std::vector<TemplateIDType>>())
            .Require()
            .SPEData->Results.at(TemplateIDType(50));
    EXPECT_EQ(kept.PlayerID, silent.ID);
    EXPECT_EQ(kept.WonInTurns, 5);
    EXPECT_EQ(kept.WinCount, 2);
    EXPECT_EQ(kept.AttemptCount, 3);

    EXPECT_THAT(Levels(made("<spedata PlayerID=")), IsEmpty()) << "a damaged document still makes the account";
}

}  // namespace
}  // namespace quorvel::test
