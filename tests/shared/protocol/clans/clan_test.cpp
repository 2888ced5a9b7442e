#include "shared/protocol/clans/clan.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/app/constants.hpp"

namespace quorvel {
namespace {

// The clan's page offers "Join clan" by the same rule that the server joins by.
TEST(Clan, TakesAPlayerWithoutAnInvitationWhileOpenAndNotFull) {
    constexpr int kFull = Constants::MaxPlayersInClan;
    struct Case {
        bool Open;
        int Members;
        bool Joins;
    };
    const Case cases[] = {
        {true, 1, true}, {true, kFull - 1, true}, {true, kFull, false}, {true, kFull + 3, false}, {false, 1, false},
    };
    for (const Case& c : cases) {
        Clan clan;
        if (c.Open) {
            clan.OpenUntil = DateTime(1);
        }
        EXPECT_EQ(clan.IsOpenBeside(c.Members), c.Joins) << c.Open << " " << c.Members;
        EXPECT_EQ(Clan::HasRoomBeside(c.Members), c.Members < kFull) << c.Members;
    }
}

}  // namespace
}  // namespace quorvel
