/*
 * Pins the idle game's fixed tables to known values and checks the rules that the records built on
 * them follow. The catalogue tests read static tables and need no session, while the record tests
 * build a small level, start a session on the fixture's player and then change bonuses on that
 * player or session directly. Many expected numbers depend on whether bonuses add or multiply and
 * on when a result is rounded, so a change in either order breaks them. Time comes from a manual
 * clock in the fixture, and the dig test also sets the static server offset, which it has to put
 * back.
 */
#include <fstream>

#include <gmock/gmock.h>

#include "shared/foundation/core/lambda_disposal.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/server_time.hpp"
#include "shared/idle/coins/client_side_purchase.hpp"
#include "shared/idle/core/idle_clock.hpp"
#include "shared/idle/levels/kelv_challenge_level.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/paths.hpp"

// The fixed tables: resources, levels, challenges, tech templates and coin prices; and the small records of levels.

namespace quorvel {
namespace {

using test::IdleLevelBuilder;
using test::MapBuilder;
using R = KelvResourceType;

TEST(IdleCatalogue, Resources) {
    EXPECT_EQ(KelvResource::All().size(), 92);
    EXPECT_EQ(KelvResource::All().front().ID, R::Copper);
    EXPECT_EQ(KelvResource::All().back().ID, R::RoboticArm);
    EXPECT_EQ(KelvResource::Get(R::CopperBar).Kind, KelvResourceKind::Alloy);
    EXPECT_EQ(KelvResource::Get(R::CopperBar).Name, "Copper Bar");
    // The display name is not always the identifier split into words: Lense is shown as Lens, and
    // runs of capitals such as CRT and LED stay together.
    EXPECT_EQ(KelvResource::Get(R::Lense).Name, "Lens");
    EXPECT_EQ(KelvResource::Get(R::CRTScreen).Name, "CRT Screen");
    EXPECT_EQ(KelvResource::Get(R::AirCompressor).Name, "Air Compressor");
    EXPECT_EQ(KelvResource::Get(R::LED).Name, "LED");
    // For an id without an entry TryGet returns null, while Get throws.
    EXPECT_EQ(KelvResource::TryGet(static_cast<R>(24)), nullptr);
    EXPECT_THROW(KelvResource::Get(static_cast<R>(300)), std::out_of_range);
}

TEST(IdleCatalogue, LevelsAlongThePath) {
    // The 60 levels are 32 on the ordinary path, 17 more with ids 33 to 49 after super-ascending,
    // and 11 hardened ones. Passing false leaves out the 17, so List gives 43; Path leaves out the
    // hardened ones as well, so it gives 32 or 49.
    EXPECT_EQ(KelvLevelInfo::All().size(), 60);
    EXPECT_EQ(KelvLevelInfo::List(false).size(), 43);
    EXPECT_EQ(KelvLevelInfo::Path(false).size(), 32);
    EXPECT_EQ(KelvLevelInfo::Path(true).size(), 49);
    const auto next = [](int id, bool sa) { return KelvLevelInfo::NextLevelID(KelvLevelIDType(id), sa); };
    // Level 32 ends the path until super-ascending opens level 33.
    EXPECT_EQ(next(32, false), std::nullopt);
    EXPECT_EQ(next(32, true), KelvLevelIDType(33));
    EXPECT_EQ(next(49, true), std::nullopt);
    EXPECT_EQ(next(4, false), KelvLevelIDType(5));
    // A hardened level lies off the path and has no next level, but the level it hardens counts as
    // its previous one: 10005 leads back to 5.
    EXPECT_EQ(next(10005, true), std::nullopt);
    EXPECT_EQ(KelvLevelInfo::PreviousLevelID(KelvLevelIDType(1)), std::nullopt);
    EXPECT_EQ(KelvLevelInfo::PreviousLevelID(KelvLevelIDType(10005)), KelvLevelIDType(5));
    EXPECT_EQ(KelvLevelInfo::PreviousLevelID(KelvLevelIDType(6)), KelvLevelIDType(5));
    // 10000 would lead back to level 0, which does not exist.
    EXPECT_THROW(KelvLevelInfo::PreviousLevelID(KelvLevelIDType(10000)), AssertFailedException);
    EXPECT_THROW(KelvLevelInfo::GetLevelByID(KelvLevelIDType(50)), std::runtime_error);
}

TEST(IdleCatalogue, PinnedLevelsAndTheirAP) {
    struct Pinned {
        int ID;
        const char* Name;
        int Map;
        int MapRevision;
        double Milliseconds;
        double AP;
    };
    // AP = hours x 20/19 x (1 - 0.002 x position), a quarter of it off the path after super-ascending.
    for (const Pinned& p : {Pinned{1, "Tutorial", 70306, 112, 780000, 0.228070175438596},
                            Pinned{2, "Castle Keep", 11704, 46, 59280000, 17.2986666666667},
                            Pinned{5, "The Scattered Isles", 41941, 321, 148200000, 42.9866666666667},
                            Pinned{10005, "Hardened Scattered Isles", 41941, 321, 444600000, 128.7},
                            Pinned{32, "Europe Huge", 86234, 183, 4560000000, 1224},
                            Pinned{10032, "Hardened Europe Huge", 86234, 183, 13680000000, 3664},
                            Pinned{33, "Glacier Bay", 78129, 69, 1800000000, 120.263157894737},
                            Pinned{49, "Hex Earth", 54590, 58, 171428571429, 11052.631578975}}) {
        const KelvLevelInfo& info = KelvLevelInfo::GetLevelByID(KelvLevelIDType(p.ID));
        EXPECT_EQ(info.Name, p.Name);
        EXPECT_EQ(info.MapID, MapIDType(p.Map));
        EXPECT_EQ(info.MapRevision, p.MapRevision);
        EXPECT_EQ(info.TimeEstimate, TimeSpan::FromMilliseconds(p.Milliseconds)) << p.ID;
        EXPECT_NEAR(info.BaseAPValue, p.AP, 1e-9) << p.ID;
        EXPECT_EQ(info.LevelRevision, p.ID == 1 ? 1 : 19);
        EXPECT_EQ(info.SuperAscendOnly, p.ID == 33 || p.ID == 49);
    }
    // Longer along the path, and again along the levels after it, which start below its end.
    double previous = 0;
    for (const KelvLevelInfo& info : KelvLevelInfo::Path(true)) {
        // Level 33 takes 500 hours against 1266.7 for level 32, so this one comparison is skipped.
        // The value of previous is still updated, and level 34 is measured against 33.
        if (info.ID.GetValue() != 33) {
            EXPECT_GT(info.TimeEstimate.TotalHours(), previous) << info.ID.GetValue();
        }
        previous = info.TimeEstimate.TotalHours();
    }
}

TEST(IdleCatalogue, EmbeddedDocumentsAndTheBuildersFiles) {
    const KelvLevelInfo& second = KelvLevelInfo::GetLevelByID(KelvLevelIDType(2));
    ASSERT_TRUE(second.EmbeddedLevelXml().has_value());
    EXPECT_TRUE(second.EmbeddedLevelXml()->starts_with("<h "));
    // The levels after super-ascending carry no embedded document.
    for (int id = 33; id <= 49; ++id) {
        EXPECT_EQ(KelvLevelInfo::GetLevelByID(KelvLevelIDType(id)).LevelXmlCompressed, std::nullopt) << id;
    }

    const test::TempDir folder;
    KelvLevelInfo::SetBuilderFolder(folder.Path());
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before BuilderXml reads it. The file is found by the level's id.
    std::ofstream(folder.Path() / "2.xml") << "<h ID=\"2\"/>";
    EXPECT_EQ(second.BuilderXml(), "<h ID=\"2\"/>");
    // No 3.xml was written, and a missing file is an error rather than an empty document.
    EXPECT_THROW(KelvLevelInfo::GetLevelByID(KelvLevelIDType(3)).BuilderXml(), std::filesystem::filesystem_error);
}

TEST(IdleCatalogue, LevelOreRewards) {
    const auto& rewards = KelvLevelInfo::LevelOreReward();
    // As many as the ids from 6 to 28. Level 5 and the hardened 10008 have no entry.
    EXPECT_EQ(rewards.size(), 23);
    EXPECT_EQ(rewards.at(KelvLevelIDType(6)), std::pair(1.15, R::Copper));
    EXPECT_EQ(rewards.at(KelvLevelIDType(28)), std::pair(12.82, R::Unobtanium));
    EXPECT_FALSE(rewards.contains(KelvLevelIDType(5)));
    EXPECT_FALSE(rewards.contains(KelvLevelIDType(10008)));
    EXPECT_EQ(KelvLevelInfo::LevelOreRewardString(R::Tin), "LevelOreReward_2");
    EXPECT_THROW(KelvLevelInfo::LevelOreRewardString(R::TinBar), AssertFailedException);
}

TEST(IdleCatalogue, ChallengesSpeedUp) {
    EXPECT_EQ(KelvChallengeLevel::All().size(), 31);
    EXPECT_EQ(KelvChallengeLevel::All()[0].LevelID, KelvLevelIDType(2));
    // Each bound belongs to the faster side: 119 still gives 30 and 120 already gives 3000. The
    // speed also rises between 120 and 1999.
    EXPECT_EQ(KelvChallengeLevel::TickSpeed(119), 30);
    EXPECT_EQ(KelvChallengeLevel::TickSpeed(120), 3000);
    EXPECT_EQ(KelvChallengeLevel::TickSpeed(1999), 20000);
    EXPECT_EQ(KelvChallengeLevel::TickSpeed(2000), 200000);
}

TEST(IdleCatalogue, CoinPrices) {
    using ClientSidePurchase::CostOfClientSidePurchase;
    // The price is 6 for each unit of the amount, rounded up: 2.5 gives 15, while 2.51 gives 15.06
    // and so 16. The artifact cooldown costs 3 a unit in the same way, so 1.01 gives 3.03 and so
    // 4.
    EXPECT_EQ(CostOfClientSidePurchase("KelvDigCooldown", false, 2.5), 15);
    EXPECT_EQ(CostOfClientSidePurchase("KelvDigCooldown", false, 2.51), 16);
    EXPECT_EQ(CostOfClientSidePurchase("KelvDigCooldown", false, 0), 0);
    EXPECT_EQ(CostOfClientSidePurchase("KelvArtifactCooldown", false, 1), 3);
    EXPECT_EQ(CostOfClientSidePurchase("KelvArtifactCooldown", false, 1.01), 4);
    // These items have a price of their own even when the amount is 0.
    EXPECT_EQ(CostOfClientSidePurchase("KelvLegendaryArtifact", false, 0), 4860);
    EXPECT_EQ(CostOfClientSidePurchase("KelvPower_SkipLevel", false, 0), 200);
    EXPECT_EQ(CostOfClientSidePurchase("KelvPower_InspireMercenaries", true, 0), 100);
    // An unknown name and a missing name fail with different exceptions.
    EXPECT_THROW(CostOfClientSidePurchase("kelvpoorartifact", false, 0), std::runtime_error);
    EXPECT_THROW(CostOfClientSidePurchase(std::nullopt, false, 0), AssertFailedException);
}

TEST(IdleCatalogue, TechTemplates) {
    const std::vector<KelvTechTemplate> all = KelvTechTemplate::Create();
    EXPECT_EQ(all.size(), 64);
    EXPECT_EQ(all[26].Name, "Increase Taxes on the Rich");
    // DependsOn is a distance back in the list, not an index, so inserting or moving a template
    // can change the parent of those after it.
    EXPECT_EQ(all[26 - *all[26].DependsOn].Name, "Pickaxes");
    EXPECT_EQ(all[55 - *all[55].DependsOn].Name, "Intern Salesman");
    EXPECT_FALSE(all[17].DependsOn);
    // Each node finds its parent in the shared list, in its own column or one to the left of it.
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(all[i].FullList, all[0].FullList);
        ASSERT_EQ(all[i].FullList->size(), all.size());
        if (all[i].DependsOn) {
            // A distance greater than i would wrap round to a huge unsigned index, and at() would
            // throw instead of reading outside the list.
            const KelvTechTemplate& parent = all[i].FullList->at(i - static_cast<std::size_t>(*all[i].DependsOn));
            EXPECT_LE(parent.ColumnIndex, all[i].ColumnIndex) << all[i].Name;
        }
    }
    // This compares pointers: a lookup by name leads to the same list that Create hands out, not
    // to a copy.
    EXPECT_EQ(KelvTechTemplate::TryGetByName("Pickaxes")->FullList, all[0].FullList);
}

TEST(IdleCatalogue, RewardLocations) {
    const KelvRewardLocation territory(KelvRewardLocation::FromTerritory(TerritoryIDType(42)));
    // An identifier is a letter for the kind, t or b, followed by the id.
    EXPECT_EQ(territory.Identifier(), "t42");
    EXPECT_TRUE(territory.IsTerritory());
    EXPECT_FALSE(territory.IsBonus());
    EXPECT_EQ(territory.TerritoryID(), TerritoryIDType(42));
    EXPECT_EQ(KelvRewardLocation("b7").BonusID(), BonusIDType(7));
    EXPECT_THROW(territory.BonusID(), std::exception);
    EXPECT_THROW(KelvRewardLocation("tx").TerritoryID(), std::exception);
    // Switch calls the function that fits the kind and throws when the letter is neither of the
    // two.
    EXPECT_THROW(KelvRewardLocation("q1").Switch([](TerritoryIDType) {}, [](BonusIDType) {}), std::logic_error);
}

TEST(IdleCatalogue, RewardsAndTheirEmptiness) {
    // Half a coin per second counts as no money, but a whole one counts in either direction, so a
    // loss of 1 is not empty.
    EXPECT_TRUE(KelvReward::CreateMoneyPerSec(0.5).IsEmptyAndNoMoneyPerSec());
    EXPECT_FALSE(KelvReward::CreateMoneyPerSec(1).IsEmptyAndNoMoneyPerSec());
    EXPECT_FALSE(KelvReward::CreateMoneyPerSec(-1).IsEmptyAndNoMoneyPerSec());
    KelvReward reward{
        .Asset = std::make_shared<KelvAssetMine>(), .Cache = KelvCache{}, .Power = KelvPowerType::FreeCache};
    const KelvReward kept = reward.WithoutConsumables();
    // The asset is the same shared object, not a clone; the cache and the power are what gets
    // dropped.
    EXPECT_EQ(kept.Asset, reward.Asset);
    EXPECT_FALSE(kept.Cache);
    EXPECT_FALSE(kept.Power);

    IdleLevelBuilder builder(MapBuilder::Line(5).Bonus(2, 0, {1}));
    builder.BonusMoney(2, 1);
    // Removes rewards that are already in the level, so that just the two added below are listed.
    builder.Level().TerritoryReward.clear();
    builder.Money(5, 1).Money(3, 1);
    std::vector<std::string> order;
    for (const auto& [location, r] : builder.Build().Level->AllRewardsWithLocations()) {
        order.push_back(location);
    }
    // Territories come before bonuses, although the bonus was added first, and keep the order in
    // which they were added rather than that of their ids.
    EXPECT_THAT(order, testing::ElementsAre("t5", "t3", "b2"));
}

TEST(IdleCatalogue, SellPricesFollowTheRevision) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Level().OreSellMultiplier = 1.3;
    builder.Price(R::Tin, 9);
    // Each case works on a copy of the builder, so one revision does not carry over to the next.
    // Revision 4 rounds 2 x 1.3 = 2.6 up to 3, revision 7 keeps the 2.6, and revision 10 takes the
    // level's own price of 9 and ignores the multiplier.
    EXPECT_EQ(IdleLevelBuilder(builder).Revision(4).Build().Level->BaseSellPrice(R::Tin), 3) << "ceiling of 2.6";
    EXPECT_DOUBLE_EQ(IdleLevelBuilder(builder).Revision(7).Build().Level->BaseSellPrice(R::Tin), 2.6);
    EXPECT_EQ(IdleLevelBuilder(builder).Revision(10).Build().Level->BaseSellPrice(R::Tin), 9);
    // An ore without a price in the level sells for 0.
    EXPECT_EQ(IdleLevelBuilder(builder).Revision(10).Build().Level->BaseSellPrice(R::Gold), 0);
}

class IdleRecords : public testing::Test {
protected:
    // Declared before the player, so the manual clock is in place when the player is created and
    // outlives it.
    ManualClock clock;
    std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(PlayerIDType(1));
};

TEST_F(IdleRecords, CachesCutEachAmountToAWholeNumber) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1);
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    player->AP[KelvAPType::CacheMoneyIncreased] = KelvAP{.Value = 0.25};
    const KelvCache cache{.Resources = {{R::Copper, 3}}, .Money = 10};
    // 10 x 1.25 = 12.5 is cut to 12. Apply multiplies after the cut, so two caches give 24 and not
    // 25.
    EXPECT_EQ(cache.ActualMoney(sp), 12);
    cache.Apply(sp, 2);
    EXPECT_EQ(sp.Money, 24);
    EXPECT_EQ(sp.Resources.at(R::Copper), 6);
    EXPECT_EQ(sp.Stats.ResourcesFromCaches.at(R::Copper), 6);
}

TEST_F(IdleRecords, DigsAreShortenedByEachBonus) {
    const KelvDigSite dig{{}, TimeSpan::FromMinutes(60), 0};
    EXPECT_EQ(dig.ActualDigDuration(*player), TimeSpan::FromMinutes(60));
    player->SAFasterDigging = 2;
    // Each of the two steps takes off a fifth of what is left: 60 x 0.8 x 0.8 = 38.4.
    EXPECT_EQ(dig.ActualDigDuration(*player), TimeSpan::FromMinutes(38.4));
    player->SAFasterDigging = 0;
    player->AP[KelvAPType::DigSpeed] = KelvAP{.Value = 0.5};
    player->RewardsEarned.insert("Dig10");
    // The bonuses multiply here as well: 60 x 0.5 x 0.9 = 27, where adding them up would give 24.
    EXPECT_EQ(dig.ActualDigDuration(*player), TimeSpan::FromMinutes(27));
}

TEST_F(IdleRecords, TechCostsAndValues) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).Tech(1, KelvTechType::SmelterSpeed, 0.1, {{R::Copper, 100}, {R::Tin, 31}});
    builder.Tech(2, KelvTechType::SmelterSpeed, 0.1, {}, {1});
    builder.Tech(3, KelvTechType::ArmyCampProduction, 0.1, {});
    builder.Tech(4, KelvTechType::ArmyCampProduction, 0.1, {});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    const KelvTech& first = *session->Level().Techs.at(1);
    EXPECT_EQ(first.ActualCost(sp).at(R::Tin), 31);
    player->AP[KelvAPType::TechDiscount] = KelvAP{.Value = 0.1};
    EXPECT_EQ(first.ActualCost(sp).at(R::Copper), 90);
    EXPECT_EQ(first.ActualCost(sp).at(R::Tin), 28) << "27.9 rounded up";
    EXPECT_FALSE(session->Level().Techs.at(2)->MeetsPrereqs(sp));
    // With false the cost has to be paid, and the player holds no resources. The failed purchase
    // must leave the resources untouched, without even an empty entry.
    EXPECT_THROW(sp.PurchaseTech(session->Level().Techs.at(1), false), std::runtime_error);
    EXPECT_TRUE(sp.Resources.empty());
    // A value read before a tech is bought follows the purchase.
    EXPECT_EQ(sp.TechsValue(KelvTechType::SmelterSpeed), 0);
    // Passing true buys without paying. Tech 1 comes first because tech 2 requires it.
    for (int id = 1; id <= 4; ++id) {
        sp.PurchaseTech(session->Level().Techs.at(id), true);
        if (id == 1) {
            EXPECT_DOUBLE_EQ(sp.TechsValue(KelvTechType::SmelterSpeed), 0.1);
            EXPECT_EQ(sp.TechsValue(KelvTechType::ArmyCampProduction), 0);
        }
    }
    // A tech cannot be bought twice, not even for free.
    EXPECT_THROW(sp.PurchaseTech(session->Level().Techs.at(1), true), AssertFailedException);
    // How two techs of 0.1 combine depends on their type. Smelter speed multiplies what is left, 1
    // - 0.9 x 0.9 = 0.19, while army camp production adds up to 0.2.
    EXPECT_DOUBLE_EQ(sp.TechsValue(KelvTechType::SmelterSpeed), 0.19);
    EXPECT_DOUBLE_EQ(sp.TechsValue(KelvTechType::ArmyCampProduction), 0.2);
    EXPECT_EQ(sp.TechsValue(KelvTechType::MineProduction), 0);
    KelvTech dupe;
    dupe.Type = KelvTechType::SmeltDouble;
    dupe.Value = 0.126;
    EXPECT_EQ(dupe.Description(), "13% chance of smelting two alloys instead of one");
}

TEST_F(IdleRecords, RecipesAfterTheirModifiers) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).Tech(1, KelvTechType::SmelterIngredents, 0.5, {});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    const KelvRecipe recipe{R::CopperBar, {{R::Copper, 3}}, 7, true};
    sp.PurchaseTech(session->Level().Techs.at(1), true);
    // Half of 3 is 1.5, which becomes 2 whole ingredients.
    EXPECT_EQ(recipe.ActualRequires(sp).at(R::Copper), 2);
    player->AP[KelvAPType::SmelterSpeed] = KelvAP{.Value = 0.5};
    // 7 x 0.5 = 3.5 ticks are shown as 4. Passing true leaves the bonus out and gives the recipe's
    // own 7.
    EXPECT_EQ(recipe.TicksForDisplay(sp, false), 4);
    EXPECT_EQ(recipe.TicksForDisplay(sp, true), 7);
    // Half of a single tick is still shown as 1, never as 0.
    EXPECT_EQ(KelvRecipe({R::CopperBar, {}, 1, true}).TicksForDisplay(sp, false), 1);
    sp.SmelterBonusUntil = 100;
    // The running smelter bonus multiplies with the AP value to 0.4, and passing true leaves out
    // both.
    EXPECT_DOUBLE_EQ(recipe.TicksModifier(sp, false), 0.5 * 0.8);
    EXPECT_DOUBLE_EQ(recipe.TicksModifier(sp, true), 1);
}

TEST_F(IdleRecords, CheckinsMergeWithinThreeMinutes) {
    auto session = IdleLevelBuilder(MapBuilder::Line(2)).Start(1).Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    sp.Checkin();
    clock.Advance(TimeSpan::FromMinutes(2));
    // The age is in seconds and is set by hand to match the two minutes on the clock. Serialize
    // can leave the end age out only while the two agree.
    session->Age = 120;
    sp.Checkin();
    ASSERT_EQ(sp.Checkins.size(), 1);
    EXPECT_EQ(sp.Checkins[0].EndAge, 120);
    const std::string text = sp.Checkins[0].Serialize();
    EXPECT_EQ(std::ranges::count(text, ' '), 2) << "the end age follows from the dates";
    EXPECT_EQ(KelvSessionCheckin::Deserialize(text), sp.Checkins[0]);
    clock.Advance(TimeSpan::FromMinutes(3));
    sp.Checkin();
    // Three minutes after the last check-in a new entry begins instead of extending the old one.
    EXPECT_EQ(sp.Checkins.size(), 2);
    // This end age no longer follows from the dates, so it has to be written out to survive the
    // round trip.
    sp.Checkins[1].EndAge = 5000;
    EXPECT_EQ(KelvSessionCheckin::Deserialize(sp.Checkins[1].Serialize()), sp.Checkins[1]);
}

TEST_F(IdleRecords, ALevelGivesEachPowerTwicePerLocation) {
    IdleLevelBuilder builder(MapBuilder::Line(3));
    builder.Start(1).Reward(2).Power = KelvPowerType::FreeCache;
    builder.Reward(3).Power = KelvPowerType::FreeCache;
    // Two locations give this power, so the level may give it 2 x 2 = 4 times. With 3 already
    // earned one is left: t2 gets it and t3 does not.
    player->GetLevel(KelvLevelIDType(2)).PowersEarned[KelvPowerType::FreeCache] = 3;
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    EXPECT_EQ(sp.PowerStatus.at("t2"), KelvPowerClaimStatus::Available);
    EXPECT_EQ(sp.PowerStatus.at("t3"), KelvPowerClaimStatus::AlreadyBeenEarnedTooManyTimes);
    // Five is as many as the player can hold. Conquering t2 then leaves the power waiting, and
    // ClaimPower returns false until one has been used.
    player->Powers[KelvPowerType::FreeCache] = 5;
    sp.Armies = 100;
    sp.ConquerTerritory(TerritoryIDType(2), false, 0);
    EXPECT_EQ(sp.PowerStatus.at("t2"), KelvPowerClaimStatus::NeedsToBeClaimed);
    EXPECT_FALSE(sp.ClaimPower("t2"));
    player->Powers[KelvPowerType::FreeCache] = 4;
    EXPECT_TRUE(sp.ClaimPower("t2"));
    // The claim counts against the level's limit, which is now reached, and brings the player's
    // stock back to 5.
    EXPECT_EQ(player->GetLevel(KelvLevelIDType(2)).PowersEarned.at(KelvPowerType::FreeCache), 4);
    sp.ConquerTerritory(TerritoryIDType(3), false, 0);
    EXPECT_EQ(player->Powers.at(KelvPowerType::FreeCache), 5) << "earned too often here";
}

TEST_F(IdleRecords, SellingAddsTheBonusesUp) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).Price(R::Copper, 10).Tech(1, KelvTechType::OreSellValues, 0.1, {});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    sp.PurchaseTech(session->Level().Techs.at(1), true);
    player->AP[KelvAPType::OreSellValuesIncreased] = KelvAP{.Value = 0.2};
    // The tech and the AP value are added before they multiply the price: 10 x (1 + 0.1 + 0.2) =
    // 13, where compounding would give 13.2. Passing true leaves out the AP value but keeps the
    // tech, which gives 11.
    EXPECT_DOUBLE_EQ(sp.ActualSellPrice(R::Copper, false), 13);
    EXPECT_DOUBLE_EQ(sp.ActualSellPrice(R::Copper, true), 11);
    sp.Resources[R::Copper] = 5;
    EXPECT_THROW(sp.SellResource(R::Copper, 6), AssertFailedException);
    sp.SellResource(R::Copper, 5);
    // 5 x 13 = 65. The refused sale of 6 has added nothing, and the same sum is booked under its
    // source.
    EXPECT_DOUBLE_EQ(sp.Money, 65);
    EXPECT_DOUBLE_EQ(sp.MoneySources.at(KelvMoneySource::SellingOre), 65);
}

TEST_F(IdleRecords, ADigStartsOncePerPlaceCountsTheTimeAlreadyBehindAndEndsOnTheServersClock) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).Reward(1).DigSite =
        KelvDigSite{{{KelvArtifactRarity::Rare, 0}, {KelvArtifactRarity::Epic, 0}}, TimeSpan::FromHours(1), 50};
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    sp.Money = 50;
    // The dig costs 50. The 600 seconds already behind shorten the hour to 50 minutes, which is
    // why 49 minutes are not enough below.
    sp.StartDig("t1", 600);
    EXPECT_EQ(sp.Money, 0);
    EXPECT_THROW(sp.StartDig("t1", 0), std::runtime_error);
    ASSERT_TRUE(player->ActiveDigSiteOpt);
    EXPECT_EQ(player->ActiveDigSiteOpt->LocationAndLevel, "Territory 1 in Test Level");
    clock.Advance(TimeSpan::FromMinutes(49));
    EXPECT_THROW(player->ClaimDig(), std::runtime_error);
    clock.Advance(TimeSpan::FromMinutes(1));
    EXPECT_FALSE(player->ActiveDigSiteOpt->IsComplete()) << "the device's clock alone ends no dig";
    EXPECT_THROW(player->ClaimDig(), std::runtime_error);
    ServerTime::SetOffsetSource([] { return TimeSpan::FromSeconds(20).TotalMilliseconds(); });
    // The offset source is static and would reach into later tests. Clearing it from a destructor
    // also covers an early return from a failed ASSERT.
    const LambdaDisposal forgetOffset([] { ServerTime::SetOffsetSource(nullptr); });
    EXPECT_TRUE(player->ActiveDigSiteOpt->IsComplete()) << "once the server's clock is known";
    // Both rarities are paired with 0 in the dig site, and the claim still has to give one of the
    // two. Claiming also clears the active dig, which makes room for the next one.
    const auto artifact = player->ClaimDig();
    EXPECT_THAT(artifact->Rarity, testing::AnyOf(KelvArtifactRarity::Rare, KelvArtifactRarity::Epic));
    EXPECT_FALSE(player->ActiveDigSiteOpt);

    // A dig whose document named no rarity still ends, with the least one.
    player->StartDig({.LocationAndLevel = "Nowhere", .DigCompleteAt = IdleClock::UtcNowST()});
    EXPECT_EQ(player->ClaimDig()->Rarity, KelvArtifactRarity::Poor);
    EXPECT_FALSE(player->ActiveDigSiteOpt);
}

// Every entry keeps the catalogue's rules, the levels after 28 as much as the pinned ones: its AP from its hours and
// its place in the list, a quarter of it for a level after super-ascending; a hardened level three times as long as
// the level it hardens, on its map.
TEST(IdleCatalogue, EveryLevelsAPAndTimeFollowTheRules) {
    const std::vector<KelvLevelInfo>& all = KelvLevelInfo::All();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const KelvLevelInfo& info = all[i];
        const double hours = info.TimeEstimate.TotalHours();
        // For the first hardened level, 10005 at index 5: 123.5 x 20/19 x 0.99 = 128.7.
        const double ap = hours * 20 / 19 * (1 - 0.002 * static_cast<double>(i)) * (info.SuperAscendOnly ? 0.25 : 1);
        // The tolerance grows with the value, since AP runs from about 0.23 to more than 11000.
        EXPECT_NEAR(info.BaseAPValue, ap, 1e-9 * ap) << info.ID.GetValue();
        EXPECT_EQ(info.SuperAscendOnly, info.ID.GetValue() >= 33 && info.ID.GetValue() <= 49) << info.ID.GetValue();
        if (info.ID.GetValue() > 10000) {
            const KelvLevelInfo& base = KelvLevelInfo::GetLevelByID(KelvLevelIDType(info.ID.GetValue() - 10000));
            EXPECT_EQ(info.TimeEstimate.TotalMilliseconds(), 3 * base.TimeEstimate.TotalMilliseconds())
                << info.ID.GetValue();
            EXPECT_EQ(info.MapID, base.MapID) << info.ID.GetValue();
            EXPECT_EQ(info.MapRevision, base.MapRevision) << info.ID.GetValue();
            EXPECT_TRUE(info.Name.starts_with("Hardened ")) << info.Name;
            // The index cannot fall below 0 here, because the list starts with level 1, which is
            // not a hardened one.
            EXPECT_EQ(all[i - 1].ID, base.ID) << "each hardened entry follows its level";
        }
    }
}

}  // namespace
}  // namespace quorvel
