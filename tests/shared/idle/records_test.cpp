/*
 * Pins the field lists of the Idle records: their names in order, or at least how many there are,
 * and that comparing two records follows those lists down into nested containers and nested
 * records.
 */
#include <gmock/gmock.h>

#include "shared/foundation/records/fields.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/player/kelv_dig.hpp"
#include "shared/idle/player/kelv_player_level.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
#include "shared/idle/techs/kelv_tech.hpp"

// The Idle model's records list their fields once, for every form that reads them.

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::StrEq;

TEST(IdleRecordFields, EachRecordNamesItsFieldsInOrder) {
    EXPECT_THAT(FieldNames<KelvCache>(), ElementsAre(StrEq("Resources"), StrEq("Money"), StrEq("Armies")));
    EXPECT_THAT(FieldNames<KelvRecipe>(),
                ElementsAre(StrEq("Produces"), StrEq("Requires"), StrEq("Ticks"), StrEq("IsSmelted")));
    EXPECT_THAT(FieldNames<KelvTech>(), ElementsAre(StrEq("ID"), StrEq("Name"), StrEq("Type"), StrEq("Value"),
                                                    StrEq("Prereqs"), StrEq("Cost")));
    // For these two records just the count is pinned, so a field added or dropped fails here while
    // a rename or a swap of two does not.
    EXPECT_EQ(FieldNames<KelvPlayerLevel>().size(), 14);
    EXPECT_EQ(FieldNames<KelvArtifact>().size(), 6);
    EXPECT_THAT(FieldNames<KelvPlayerActiveDigSite>(), ElementsAre(StrEq("LocationAndLevel"), StrEq("Probabilities"),
                                                                   StrEq("DigDuration"), StrEq("DigCompleteAt")));
}

TEST(IdleRecordFields, RecordsCompareByTheirLists) {
    KelvRecipe a{KelvResourceType::CopperBar, {{KelvResourceType::Copper, 2}}, 10, true};
    KelvRecipe b = a;
    EXPECT_TRUE(FieldsEqual(a, b));
    // The key stays and its amount goes from 2 to 3, so a comparison of keys or sizes alone would
    // miss it.
    b.Requires[KelvResourceType::Copper] = 3;
    EXPECT_FALSE(FieldsEqual(a, b));
    KelvArena arena{"a", TemplateIDType(5), KelvCache{.Money = 1}};
    KelvArena other = arena;
    // The difference lies one record deeper, in the arena's cache.
    other.Reward.Armies = 2;
    EXPECT_FALSE(FieldsEqual(arena, other));
}

}  // namespace
}  // namespace quorvel
