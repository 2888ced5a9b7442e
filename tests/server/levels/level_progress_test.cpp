#include "server/levels/level_progress.hpp"

#include <gmock/gmock.h>

#include "shared/protocol/requests/level_requests.hpp"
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

}  // namespace
}  // namespace quorvel::test
