#include <gmock/gmock.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/idle/saves/kelv_record_xml.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/idle/sample_level.hpp"
#include "tests/support/model/builders.hpp"

// The level document and the asset, recipe and tech records in it.

namespace quorvel {
namespace {

using test::IdleLevelBuilder;
using test::MapBuilder;
using testing::HasSubstr;
using R = KelvResourceType;

std::shared_ptr<const KelvLevel> Read(std::string_view text) {
    return KelvLevelSerialization::Deserialize(text);
}

/// A level document around the given reward entries and root attributes.
std::string Document(std::string_view rewards, std::string_view extra = "") {
    return fmt::format(R"(<h LevelID="3" MapID="1" {} StartingTerritories="1" TerritoryOrder="1,2"><TerritoryCost/>)"
                       R"(<Techs/><ItemSellPrices/><TerritoryReward>{}</TerritoryReward><BonusReward/></h>)",
                       extra, rewards);
}

std::string WithSupercamp(std::string_view pairs) {
    std::string text = Document("");
    return text.insert(text.size() - 4, fmt::format("<SupercampData>{}</SupercampData>", pairs));
}

TEST(IdleLevelXml, ALevelIsWrittenAsTheFormatSays) {
    IdleLevelBuilder builder(MapBuilder::Line(3).Bonus(1, 0, {1, 2}));
    builder.ID(3).Revision(19).Start(1).Cost(2, 12.5).Cost(3, 40);
    builder.Level().Name = "Small";
    builder.Level().TerritoryReward.clear();
    builder.Level().TerritoryCost.erase(TerritoryIDType(1));
    builder.Money(1, 0.5);
    builder.Reward(2).Power = KelvPowerType::FreeCache;
    builder.Reward(2).Attack = KelvBattleAttack::Mines;
    builder.Mine(3, "m1", {{R::Tin, 1}}, {10, 20}).MineIndex = 1;
    builder.Reward(3).Cache = KelvCache{.Resources = {{R::TinBar, 2}}, .Money = 5, .Armies = 0};
    builder.BonusMoney(1, 3);
    builder.Price(R::Tin, 2);
    builder.Tech(4, KelvTechType::CanDraft, 1, {{R::Tin, 3}}, {}, "Drafting");
    builder.Supercamp({{1000, 2.5}, {5000, 7}});
    const std::string text = KelvLevelSerialization::Serialize(*builder.Build().Level);
    EXPECT_EQ(
        text,
        R"(<h LevelID="3" LevelRevision="19" Version="0" MapID="1" Name="Small" StartingTerritories="1")"
        R"( TerritoryOrder="1,2,3" OreSellMultiplier="1" EmptyTerritoryModifier="1">)"
        R"(<TerritoryCost><di __k="2" __v="12.5"/><di __k="3" __v="40"/></TerritoryCost>)"
        R"(<Techs><di __k="4" ID="4" Name="Drafting" Type="16" Value="1" Prereqs=""><Cost><di __k="2" __v="3"/></Cost></di></Techs>)"
        R"(<ItemSellPrices><di __k="2" __v="2"/></ItemSellPrices>)"
        R"(<TerritoryReward><di __k="1" MoneyPerSec="0.5"/><di __k="2" Power="4" Attack="8"/>)"
        R"(<di __k="3"><Asset ID="m1" UpgradeCosts="10 20" Type="KelvAssetMine" MineIndex="1" MineLevel="1">)"
        R"(<Resources><di __k="2" __v="1"/></Resources></Asset>)"
        R"(<Cache Money="5" Armies="0"><Resources><di __k="TinBar" __v="2"/></Resources></Cache></di></TerritoryReward>)"
        R"(<BonusReward><di __k="1" MoneyPerSec="3"/></BonusReward>)"
        R"(<SupercampData><r>1000|2.5</r><r>5000|7</r></SupercampData></h>)")
        << "the start tag holds the attributes in the order written, the children follow in theirs";
}

TEST(IdleLevelXml, ASampleLevelComesBackWhole) {
    const auto level = test::SampleLevel(120).Level;
    const std::string text = KelvLevelSerialization::Serialize(*level);
    const auto read = Read(text);
    EXPECT_EQ(KelvLevelSerialization::Serialize(*read), text);
    EXPECT_EQ(read->TerritoryOrder, level->TerritoryOrder);
    EXPECT_EQ(read->TerritoryReward.size(), level->TerritoryReward.size());
    EXPECT_EQ(read->Techs.at(2)->Prereqs, std::vector<int>{1});
    const auto& camp = static_cast<const KelvAssetArmyCamp&>(*read->TerritoryReward.at(TerritoryIDType(2)).Asset);
    EXPECT_EQ(camp.UpgradeCosts,
              static_cast<const KelvAsset&>(*level->TerritoryReward.at(TerritoryIDType(2)).Asset).UpgradeCosts);
}

TEST(IdleLevelXml, MissingAttributesReadAsTheirDefaults) {
    const auto level =
        Read(R"(<x MapID="1" StartingTerritories="1" TerritoryOrder="1"><TerritoryCost/><Techs/>)"
             R"(<ItemSellPrices><di __k="1" __v="oops"/></ItemSellPrices><TerritoryReward/><BonusReward/></x>)");
    EXPECT_FALSE(level->ID);
    EXPECT_FALSE(level->LevelRevision);
    EXPECT_EQ(level->Version, 0);
    EXPECT_EQ(level->OreSellMultiplier, 1);
    EXPECT_EQ(level->EmptyTerritoryModifier, 1);
    EXPECT_EQ(level->ItemSellPrices.at(R::Copper), 0);
    EXPECT_FALSE(level->SupercampData);
    EXPECT_EQ(Read(Document("", R"(OreSellMultiplier="x" EmptyTerritoryModifier="y" Version="z")"))->OreSellMultiplier,
              1);
}

TEST(IdleLevelXml, RewardsReadEachPartByName) {
    const auto level = Read(Document(
        R"(<di __k="2" MoneyPerSec="0,13" Power="7"><DigSite DigDuration="0.0005" Cost="5"><Probabilities><di __k="3" __v="1"/></Probabilities></DigSite>)"
        R"(<Arena TemplateID="9" ID="a" Money="0" Armies="0"><Resources><di __k="102" __v="4"/></Resources></Arena></di><di __k="1"/>)",
        R"(Version="2")"));
    const KelvReward& reward = level->TerritoryReward.at(TerritoryIDType(2));
    EXPECT_DOUBLE_EQ(reward.MoneyPerSec, 0.13);
    EXPECT_EQ(reward.Power, KelvPowerType::InspireMercenaries);
    EXPECT_EQ(reward.DigSite->DigDuration, TimeSpan::FromMilliseconds(1));
    EXPECT_EQ(reward.DigSite->Probabilities.at(KelvArtifactRarity::Rare), 1);
    EXPECT_EQ(reward.Arena->TemplateID, TemplateIDType(9));
    EXPECT_EQ(reward.Arena->Reward.Resources.at(R::TinBar), 4) << "a number names the resource of that value";
    EXPECT_TRUE(level->TerritoryReward.at(TerritoryIDType(1)).IsEmptyAndNoMoneyPerSec());
    EXPECT_EQ(
        Read(
            Document(
                R"(<di __k="2"><DigSite DigDuration="0.0004" Cost="5"><Probabilities><di __k="0" __v="1"/></Probabilities></DigSite></di>)"))
            ->TerritoryReward.at(TerritoryIDType(2))
            .DigSite->DigDuration,
        TimeSpan::Zero);
}

TEST(IdleLevelXml, BadDocumentsFailWithAReason) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Document(R"(<di __k="2" Attack="0"/>)"), "Attack is 0"},
        {Document(R"(<di __k="2" Attack="12"/>)"), "No attack 12"},
        {Document(R"(<di __k="2" Power="10"/>)"), "No power 10"},
        {Document(
             R"(<di __k="2"><Cache Money="1" Armies="1"><Resources><di __k="Gravel" __v="1"/></Resources></Cache></di>)"),
         "No resource named Gravel"},
        {Document(
             R"(<di __k="2"><Cache Money="1" Armies="1"><Resources><di __k="999" __v="1"/></Resources></Cache></di>)"),
         "No resource 999"},
        {Document(
             R"(<di __k="2"><DigSite DigDuration="1" Cost="5"><Probabilities><di __k="7" __v="1"/></Probabilities></DigSite></di>)"),
         "No rarity 7"},
        {Document(R"(<di __k="2"><DigSite DigDuration="1" Cost="5"><Probabilities/></DigSite></di>)"),
         "A dig site lists no odds"},
        {Document(R"(<di __k="2"><Asset ID="x" UpgradeCosts="" Type="KelvAssetCastle"/></di>)"),
         "AssetType KelvAssetCastle"},
        // Play upgrades these from level 1 on.
        {Document(R"(<di __k="2"><Asset ID="c" UpgradeCosts="" Type="KelvAssetArmyCamp" CampLevel="0" CampIndex="0")"
                  R"( BaseLevel="0"/></di>)"),
         "The asset c is at level 0, below the first"},
        {Document(R"(<di __k="2"><Asset ID="m" UpgradeCosts="" Type="KelvAssetMine" MineIndex="1" MineLevel="-3">)"
                  R"(<Resources/></Asset></di>)"),
         "The asset m is at level -3, below the first"},
        {Document(R"(<di __k="2"><Asset ID="h" UpgradeCosts="" Type="KelvAssetHospital" HospitalLevel="0")"
                  R"( HospitalIndex="1" TicksLeftInUpgrade="0" BaseArmiesSaved="0.25"/></di>)"),
         "The asset h is at level 0, below the first"},
        {R"(<h MapID="1" StartingTerritories="5,5" TerritoryOrder="1"><TerritoryCost/></h>)", "Duplicate key: 5"},
        {Document("", R"(TerritoryOrder="1,,2")"), ""},
        {R"(<h MapID="1" StartingTerritories="1" TerritoryOrder="1"><TerritoryCost/></h>)", ""},
        {WithSupercamp("<r>5</r>"), "sep not found"},
        {"<h", ""},
    };
    for (const auto& [text, message] : cases) {
        try {
            Read(text);
            ADD_FAILURE() << text;
        } catch (const std::exception& error) {
            EXPECT_THAT(error.what(), HasSubstr(message)) << text;
        }
    }
    EXPECT_THROW(Read(std::string(KelvLevelSerialization::MaxDocumentSize + 1, ' ')), FormatError);
    EXPECT_TRUE(Read(WithSupercamp(""))->SupercampData->empty()) << "present and empty is not absent";
}

TEST(IdleLevelXml, OlderFormsOfTheRewardsStillRead) {
    const auto level = Read(
        R"(<h MapID="1" StartingTerritories="1" TerritoryOrder="1,2,3"><TerritoryCost/><Techs/><ItemSellPrices/>)"
        R"(<TerritoryAssets><r __k="2" ID="c" UpgradeCosts="" Type="KelvAssetArmyCamp" CampLevel="1" CampIndex="0" BaseLevel="0"/></TerritoryAssets>)"
        R"(<TerritoryMoneyPerSec><r __k="3" __v="2"/></TerritoryMoneyPerSec><Recipes/>)"
        R"(<Caches><r __k="2" Money="4" Armies="1"><Resources/></r></Caches><Powers><r __k="1" __v="1"/></Powers>)"
        R"(<TerritoryReward><di __k="9" MoneyPerSec="100"/></TerritoryReward>)"
        R"(<BonusMoneyPerSec><r __k="1" __v="5"/></BonusMoneyPerSec><BonusReward><di __k="2"/></BonusReward></h>)");
    std::vector<int> order;
    for (const auto& [id, reward] : level->TerritoryReward) {
        order.push_back(id.GetValue());
    }
    EXPECT_THAT(order, testing::ElementsAre(2, 3, 1)) << "assets, then money, then powers; the new element unread";
    EXPECT_TRUE(level->TerritoryReward.at(TerritoryIDType(2)).Asset &&
                level->TerritoryReward.at(TerritoryIDType(2)).Cache);
    EXPECT_EQ(level->TerritoryReward.at(TerritoryIDType(1)).Power, KelvPowerType::AdvanceTimeHour);
    EXPECT_EQ(level->BonusReward.size(), 1);
    EXPECT_EQ(level->BonusReward.at(BonusIDType(1)).MoneyPerSec, 5);
    EXPECT_THAT(KelvLevelSerialization::Serialize(*level), HasSubstr("<BonusReward><di __k=\"1\" MoneyPerSec=\"5\"/>"));
}

TEST(IdleRecordXml, AssetsOfEveryKind) {
    const auto roundTrip = [](const std::string& element) {
        const XmlDocument document = XmlDocument::Parse(element);
        const std::shared_ptr<KelvAsset> asset = KelvSessionSerialization::CreateAsset(document.Root());
        KelvSessionSerialization::DoAsset(SerializeHelper::Reading(document.Root()), *asset);
        const XmlDocument written("Asset");
        KelvSessionSerialization::DoAsset(SerializeHelper::Writing(written.Root()), *asset);
        return std::pair(asset, written.ToString());
    };
    const auto [market, marketText] = roundTrip(
        R"(<Asset ID="k" UpgradeCosts="" Type="KelvAssetMarket" MarketIndex="2" ResourceTypesAvailable="3,5"/>)");
    EXPECT_EQ(marketText, R"(<Asset ID="k" UpgradeCosts="" Type="KelvAssetMarket" MarketIndex="2" Resources="3;0|5;0")"
                          R"( Multiplier="7" ResourceTypesAvailable="3,5"/>)");
    const auto [smelter, smelterText] = roundTrip(
        R"(<Asset ID="s" UpgradeCosts="" Type="KelvAssetSmelterOrCrafter" IsSmelter="TRUE" SmelterOrCrafterIndex="1" TicksSmelted="x"/>)");
    EXPECT_TRUE(static_cast<const KelvAssetSmelterOrCrafter&>(*smelter).IsSmelter);
    EXPECT_THAT(smelterText,
                HasSubstr(R"(IsSmelter="True" SmelterOrCrafterIndex="1" TicksSmelted="0" Producing="none")"));
    const auto [mortar, mortarText] = roundTrip(
        R"(<Asset ID="o" UpgradeCosts="" Type="KelvAssetMortar" ShotCosts="5 10" IsLoaded="true" TicksRemainingToLoad="3"/>)");
    EXPECT_FALSE(static_cast<const KelvAssetMortar&>(*mortar).IsLoaded) << "only \"1\" is loaded";
    EXPECT_EQ(static_cast<const KelvAssetMortar&>(*mortar).ShotCosts, (std::vector<double>{5, 10}));
    const auto [camp, campText] = roundTrip(
        R"(<Asset ID="c" UpgradeCosts="1.5 2" Type="KelvAssetArmyCamp" CampLevel="2" CampIndex="0" BaseLevel="1" SuperchargedUntil="x"/>)");
    EXPECT_EQ(static_cast<const KelvAssetArmyCamp&>(*camp).SuperchargedUntil, 0);
}

TEST(IdleRecordXml, AssetsWriteWhatTheyRead) {
    for (const std::string element : {
             R"(<Asset ID="c" UpgradeCosts="1.5 2" Type="KelvAssetArmyCamp" CampLevel="2" CampIndex="0" BaseLevel="1")"
             R"( SuperchargedUntil="3.5"/>)",
             R"(<Asset ID="m" UpgradeCosts="" Type="KelvAssetMine" MineIndex="1" MineLevel="3">)"
             R"(<Resources><di __k="1" __v="0.5"/></Resources></Asset>)",
             R"(<Asset ID="r" UpgradeCosts="" Type="KelvAssetMercenaryCamp" CostPerArmy="2.5" NumArmiesLeft="40"/>)",
             R"(<Asset ID="h" UpgradeCosts="7" Type="KelvAssetHospital" HospitalLevel="2" HospitalIndex="1")"
             R"( TicksLeftInUpgrade="0" BaseArmiesSaved="0.25"/>)",
             R"(<Asset ID="o" UpgradeCosts="" Type="KelvAssetMortar" ShotCosts="5 10" IsLoaded="1")"
             R"( TicksRemainingToLoad="3"/>)",
         }) {
        const XmlDocument document = XmlDocument::Parse(element);
        const std::shared_ptr<KelvAsset> asset = KelvSessionSerialization::CreateAsset(document.Root());
        KelvSessionSerialization::DoAsset(SerializeHelper::Reading(document.Root()), *asset);
        const XmlDocument written("Asset");
        KelvSessionSerialization::DoAsset(SerializeHelper::Writing(written.Root()), *asset);
        EXPECT_EQ(written.ToString(), element);
    }
}

TEST(IdleRecordXml, RecipesAndTechs) {
    KelvRecipe recipe;
    const XmlDocument document = XmlDocument::Parse(
        R"(<Recipe Produces="101" IsSmelted=" true " Ticks="2,5"><Requires><di __k="1" __v="3"/></Requires></Recipe>)");
    KelvSessionSerialization::DoRecipe(SerializeHelper::Reading(document.Root()), recipe);
    EXPECT_TRUE(recipe.IsSmelted);
    EXPECT_EQ(recipe.Ticks, 2.5);
    const XmlDocument bad =
        XmlDocument::Parse(R"(<Recipe Produces="101" IsSmelted="1" Ticks="1"><Requires/></Recipe>)");
    EXPECT_THROW(KelvSessionSerialization::DoRecipe(SerializeHelper::Reading(bad.Root()), recipe), FormatError);

    KelvTech tech;
    const XmlDocument techXml =
        XmlDocument::Parse(R"(<di ID="1" Name="Solider Cloning" Type="0" Value="0.35" Prereqs=",,"><Cost/></di>)");
    KelvSessionSerialization::DoTech(SerializeHelper::Reading(techXml.Root()), tech);
    EXPECT_EQ(tech.Name, "Soldier Cloning");
    EXPECT_TRUE(tech.Prereqs.empty());
    const XmlDocument wrongType =
        XmlDocument::Parse(R"(<di ID="1" Name="x" Type="21" Value="1" Prereqs=""><Cost/></di>)");
    EXPECT_THROW(KelvSessionSerialization::DoTech(SerializeHelper::Reading(wrongType.Root()), tech), FormatError);
}

TEST(IdleRecordXml, RecipesAndTechsAreWrittenInTheirOrder) {
    KelvRecipe recipe{.Produces = static_cast<KelvResourceType>(101), .Requires = {}, .Ticks = 2.5, .IsSmelted = true};
    recipe.Requires.emplace(static_cast<KelvResourceType>(1), 3);
    const XmlDocument recipeXml("Recipe");
    recipeXml.Root().SetAttribute("Kind", "first");
    KelvSessionSerialization::DoRecipe(SerializeHelper::Writing(recipeXml.Root()), recipe);
    EXPECT_EQ(
        recipeXml.ToString(),
        R"(<Recipe Kind="first" Produces="101" IsSmelted="True" Ticks="2.5"><Requires><di __k="1" __v="3"/></Requires></Recipe>)");

    KelvTech tech{.ID = 4,
                  .Name = "Soldier Cloning",
                  .Type = KelvTechType::HospitalEffect,
                  .Value = 0.35,
                  .Prereqs = {1, 12},
                  .Cost = {}};
    tech.Cost.emplace(static_cast<KelvResourceType>(1), 30);
    const XmlDocument techXml("di");
    KelvSessionSerialization::DoTech(SerializeHelper::Writing(techXml.Root()), tech);
    EXPECT_EQ(
        techXml.ToString(),
        R"(<di ID="4" Name="Soldier Cloning" Type="20" Value="0.35" Prereqs="1,12"><Cost><di __k="1" __v="30"/></Cost></di>)");
}

}  // namespace
}  // namespace quorvel
