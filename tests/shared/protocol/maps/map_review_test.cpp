#include <gmock/gmock.h>

#include "shared/protocol/maps/map_family_extended.hpp"

namespace quorvel {
namespace {

// The map's page offers the buttons of a review by the rules that the server refuses by.
TEST(MapReviewInfo, TheCreatorAnswersAndEveryoneButTheWriterJudges) {
    const PlayerIDType creator(3);
    const PlayerIDType writer(21);
    const PlayerIDType reader(7);
    struct Case {
        PlayerIDType Player;
        bool Responds;
        bool Judges;
    };
    for (const Case& c : {Case{creator, true, true}, {writer, false, false}, {reader, false, true}}) {
        EXPECT_EQ(MapReviewInfo::MayRespond(c.Player, creator), c.Responds) << c.Player.GetValue();
        EXPECT_EQ(MapReviewInfo::MayJudge(c.Player, writer), c.Judges) << c.Player.GetValue();
    }
    EXPECT_FALSE(MapReviewInfo::MayJudge(creator, creator)) << "the creator's own review";
}

}  // namespace
}  // namespace quorvel
