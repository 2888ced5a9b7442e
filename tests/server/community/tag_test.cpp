#include <gmock/gmock.h>

#include "server/mods/mod_store.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/community/feedback.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::Contains;
using testing::ElementsAre;

class TagTest : public ServerTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");

    ErrorTypes Vote(const Account& who, const std::string& entity, std::vector<std::string> tags) {
        const auto reply = Client->Ask(Message::TagVoteAsync, who.Login(), entity, tags);
        return reply.Error ? reply.Error->ErrorType : ErrorTypes::ServerError;
    }
};

TEST_F(TagTest, PlayersVoteUpToThreeTagsOfTheItemsKindAndTheMostVotedShow) {
    EXPECT_THAT(Client->Ask(Message::GetTagsAsync, std::string("Mod")).Require(), Contains("Cards"));
    EXPECT_THAT(Client->Ask(Message::GetTagsAsync, std::string("MapFamily")).Require(), Contains("Islands"));
    EXPECT_TRUE(Client->Ask(Message::GetTagsAsync, std::string("Games")).Is(ErrorTypes::InvalidTagCategory));

    const std::string family = Tags::MapFamilyTag(MapFamilyIDType(7));
    EXPECT_EQ(Vote(Ann, family, {"Islands", "Small"}), ErrorTypes::ServerError) << "no error";
    EXPECT_EQ(Vote(Bob, family, {"Small", "Europe"}), ErrorTypes::ServerError) << "no error";
    auto votes = Client->Ask(Message::GetTagVotesAsync, Ann.Login(), family);
    EXPECT_THAT(votes.Require().ExistingTags, ElementsAre("Small", "Europe", "Islands"));
    EXPECT_THAT(votes.Value->MyVotes, ElementsAre("Islands", "Small"));
    EXPECT_THAT(votes.Value->AllTags, Contains("Europe"));
    EXPECT_EQ(Vote(Ann, family, {}), ErrorTypes::ServerError) << "no error";
    EXPECT_THAT(Client->Ask(Message::GetTagVotesAsync, Ann.Login(), family).Require().MyVotes, testing::IsEmpty());

    EXPECT_EQ(Vote(Ann, family, {"Small", "Large", "Space", "Asia"}), ErrorTypes::CannotVoteMoreThan3Tags);
    EXPECT_EQ(Vote(Ann, family, {"Cards"}), ErrorTypes::InvalidTag) << "a mod's tag";
    for (const char* entity : {"MapFamily_x", "MapFamily_07", "Maps_7", "MapFamily_-3", "Mod"}) {
        EXPECT_EQ(Vote(Ann, entity, {"Small"}), ErrorTypes::InvalidTagCategory) << entity;
    }
    EXPECT_EQ(Vote(Ann, Tags::ModTag(ModIDType(5)), {"Cards"}), ErrorTypes::ModKeyNotFound);
}

}  // namespace
}  // namespace quorvel::test
