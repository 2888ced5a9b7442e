/*
 * Checks the table of game settings behind CreateSettingInfo: its order, who sees a row in which
 * mode, and what the rules make of good and bad values. A test shapes the fixture's Settings, Map,
 * Signed and Args, then usually calls Check, which finds a row by ID, runs its rule and folds the
 * outcome into one Verdict. Rules may write to the settings they are given, so several tests read
 * Settings again after a check. The table-driven tests reset what an earlier case changed before
 * they apply the next one. Scenario extends the fixture with a custom scenario, and the last test
 * sends whole game settings through ServerGameValidate.
 */
#include <cmath>
#include <limits>
#include <variant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/authority/setup/settings_table/create_setting_info.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/map/map_family.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/units/special_unit.hpp"
#include "shared/protocol/players/player.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAreArray;
using testing::HasSubstr;

/// What a rule made of the settings: passed, reported a missing right, or threw for a bad value.
struct Verdict {
    // The order matters: PrintTo uses the value as an index into its array of words. Passes comes
    // first and is the default, so an empty Verdict means a pass.
    enum Kind { Passes, Reports, Throws } Outcome = Passes;
    // Stays value-initialised for a pass. The comparison below includes it, so two passes are
    // equal only because neither carries an error.
    ErrorTypes Error{};
    // Compares both the outcome and the error, so a reported HighFogLocked does not equal a thrown
    // HighFogLocked. The cases rely on this to tell a missing right from a bad value.
    bool operator==(const Verdict&) const = default;
};
constexpr Verdict kPasses{};
// Shares its name with the enumerator. Outside Verdict the plain name means this function, while
// the kind has to be written Verdict::Reports.
Verdict Reports(ErrorTypes e) {
    return {Verdict::Reports, e};
}
Verdict Throws(ErrorTypes e) {
    return {Verdict::Throws, e};
}

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Verdict. Without it a failed comparison would show raw bytes instead of the outcome and error.
void PrintTo(const Verdict& verdict, std::ostream* out) {
    // One entry per Kind, in the same order. The last two end in a space because the error's text
    // follows them directly.
    static const char* const kinds[] = {"passes", "reports ", "throws "};
    *out << kinds[verdict.Outcome] << (verdict.Outcome == Verdict::Passes ? "" : ToString(verdict.Error));
}

// GoogleTest builds a new fixture for each test, so flags, cards and map changes made in one test
// do not reach the next.
struct SettingsTable : testing::Test {
    // Four territories in a row. Territory 2 is in both bonuses, which gives the LocalDeployments
    // cases their overlap, and territory 4 is in neither. Bonus IDs stop at 2 and territory IDs at
    // 4, so Bid(9) and Tid(5) serve as unknown ones.
    MapDetails Map = MapBuilder::Line(4).Bonus(1, 3, {1, 2}).Bonus(2, 0, {2, 3});
    GameTemplate Settings;
    Player Signed = Player::Create(Pid(7), std::nullopt, "Ada");
    // Holds pointers to the two members above, so it must be declared after them. Later changes to
    // Signed or Map are visible to the rules without touching Args.
    CheckComplianceArgs Args{.IsMultiPlayer = true, .PlayerOpt = &Signed, .Map = &Map};

    SettingsTable() {
        // Someone other than Signed, whose ID is 7, owns the map. Rights that come with owning a
        // map are therefore absent until a test changes CreatedBy.
        Map.FamilyForClient = MapFamily{.CreatedBy = Pid(99)};
        Settings.MapID = Map.ID;
    }
    // GoogleTest destroys the fixture even when a fatal assertion leaves the test early, so EndRun
    // is reached then too.
    ~SettingsTable() override { EndRun(); }

    // Looks the row up by ID and runs its rule on the live Settings, so whatever the rule corrects
    // stays corrected for the caller. An empty result is a pass, a returned error is a report, and
    // a ServerException is a throw. Other exception types are not caught and fail the test. Only
    // the error type survives; tests that need ExtraInfo call IsCompliant themselves.
    Verdict Check(std::string_view id) {
        try {
            const auto reported = CreateSettingInfo::Get(id).IsCompliant(Settings, Args);
            return reported ? Reports(reported->ErrorType) : kPasses;
        } catch (const ServerException& error) {
            return Throws(error.ErrorType);
        }
    }
    // Takes effect on the next check, because Args.PlayerOpt points at this same player.
    void Grant(PlayerFlags flag) { Signed.Flags.Enable(flag); }
};

TEST_F(SettingsTable, ListsEverySettingOnceInPageOrder) {
    const auto& all = CreateSettingInfo::AllSettings();
    // Equal addresses show that both calls hand out the same table rather than a fresh copy.
    EXPECT_EQ(&all, &CreateSettingInfo::AllSettings());
    std::vector<std::string> ids;
    for (const auto& row : all) {
        ids.push_back(row.ID);
    }
    // Compared position by position, so adding, removing or moving a row means editing this list.
    // A new row also changes the total of 59 used in the visibility test.
    EXPECT_THAT(ids, ElementsAreArray<std::string>({"PersonalMessage",
                                                    "Pace",
                                                    "BootSimplifier",
                                                    "PrivateMessaging",
                                                    "PracticeGame",
                                                    "Fog",
                                                    "MultiAttack",
                                                    "AllowPercentageAttacks",
                                                    "AllowTransferOnly",
                                                    "AllowAttackOnly",
                                                    "MoveOrder",
                                                    "InstantSurrender",
                                                    "BootedPlayersTurnIntoAIs",
                                                    "SurrenderedPlayersTurnIntoAIs",
                                                    "TimesCanComeBackFromAI",
                                                    "AIsSurrenderWhenOneHumanRemains",
                                                    "AllowVacations",
                                                    "Map",
                                                    "AutomaticTerritoryDistribution",
                                                    "CustomScenario",
                                                    "DistributionMode",
                                                    "TerritoryLimit",
                                                    "InitialPlayerArmiesPerTerritory",
                                                    "InitialNonDistributionArmies",
                                                    "InitialNeutralsInDistribution",
                                                    "Wastelands",
                                                    "Commerce",
                                                    "Commanders",
                                                    "OneArmyStandsGuard",
                                                    "MinimumArmyBonus",
                                                    "LuckModifier",
                                                    "RoundingMode",
                                                    "BonusArmyPer",
                                                    "ArmyCap",
                                                    "OffensiveKillRate",
                                                    "DefensiveKillRate",
                                                    "LocalDeployments",
                                                    "NoSplit",
                                                    "OverriddenBonuses",
                                                    "ReinforcementCard",
                                                    "SpyCard",
                                                    "AbandonCard",
                                                    "OrderPriorityCard",
                                                    "OrderDelayCard",
                                                    "AirliftCard",
                                                    "GiftCard",
                                                    "DiplomacyCard",
                                                    "SanctionsCard",
                                                    "ReconnaissanceCard",
                                                    "SurveillanceCard",
                                                    "BlockadeCard",
                                                    "BombCard",
                                                    "MaxCardsHold",
                                                    "NumberOfCardsToReceiveEachTurn",
                                                    "CardPlayingsFogged",
                                                    "CardsHoldingAndReceivingFogged",
                                                    "OpenSeatPrerequisites",
                                                    "PureSkill",
                                                    "Mods"}));
    // The ID and the displayed name may differ, so lookups must go by ID.
    EXPECT_EQ(CreateSettingInfo::Get("AbandonCard").Name, "Emergency Blockade Card");
    EXPECT_EQ(CreateSettingInfo::Get("Fog").Category, CreateSettingInfoCategory::Army);
    EXPECT_EQ(CreateSettingInfo::Get("Pace").Category, CreateSettingInfoCategory::BootSurrender);
}

TEST_F(SettingsTable, RefusesRowsWhoseIDsRepeatAndNamesThemAll) {
    std::vector<CreateSettingInfo> rows;
    for (const char* id : {"A", "B", "A"}) {
        rows.emplace_back(id, id, CreateSettingInfoCategory::Basic, [](const HasAccessArgs&) { return true; });
    }
    try {
        CreateSettingInfo::CheckIDsDistinct(rows);
        FAIL() << "Repeated IDs were accepted";
    } catch (const std::runtime_error& error) {
        // The message lists the IDs in row order, including B, which does not repeat, and keeps
        // both copies of A.
        EXPECT_STREQ(error.what(), "IDs not distinct: A,B,A");
    }
    // Dropping the last row leaves A and B, which shows that the repetition alone caused the
    // refusal.
    rows.pop_back();
    EXPECT_NO_THROW(CreateSettingInfo::CheckIDsDistinct(rows));
}

// A row built without a rule must still be callable: IsCompliant gives an empty result instead of
// failing on the absent function.
TEST_F(SettingsTable, RowsWithoutARuleAlwaysPassAndExclusionsChain) {
    CreateSettingInfo row("X", "X", CreateSettingInfoCategory::Basic, [](const HasAccessArgs&) { return true; });
    EXPECT_EQ(row.IsCompliant(Settings, Args), std::nullopt);
    CreateSettingInfo& same = row.AddNA(CreateMode::SinglePlayerLevel).AddNA(CreateMode::Tournament);
    // AddNA has to return the row itself. If it returned a copy, the second exclusion in the chain
    // would be lost from the original row.
    EXPECT_EQ(&same, &row);
    EXPECT_THAT(row.DoesNotApplyTo, testing::ElementsAre(CreateMode::SinglePlayerLevel, CreateMode::Tournament));
}

TEST_F(SettingsTable, SinglePlayerPagesLeaveOutWhatOnlyMattersWithOthers) {
    std::vector<std::string> leftOut;
    for (const auto& row : CreateSettingInfo::AllSettings()) {
        // The two single-player modes must agree on each row, which is why the list below needs to
        // be collected for only one of them.
        EXPECT_EQ(row.AppliesTo(CreateMode::CustomSinglePlayerGame), row.AppliesTo(CreateMode::SinglePlayerLevel));
        EXPECT_TRUE(row.AppliesTo(CreateMode::MultiPlayer) && row.AppliesTo(CreateMode::Tournament));
        if (!row.AppliesTo(CreateMode::CustomSinglePlayerGame)) {
            leftOut.push_back(row.ID);
        }
    }
    EXPECT_THAT(leftOut, ElementsAreArray<std::string>({"PersonalMessage", "Pace", "BootSimplifier", "PrivateMessaging",
                                                        "PracticeGame", "InstantSurrender", "BootedPlayersTurnIntoAIs",
                                                        "SurrenderedPlayersTurnIntoAIs", "TimesCanComeBackFromAI",
                                                        "AIsSurrenderWhenOneHumanRemains", "AllowVacations",
                                                        "OpenSeatPrerequisites"}));
}

TEST_F(SettingsTable, FlaggedRowsAreHiddenFromThoseWithoutTheFlag) {
    // Collects the IDs of the rows that the given viewer may see, in table order. Fields left out
    // of the designated initialisers keep their defaults, so each call below states only what sets
    // that viewer apart.
    const auto visible = [](const HasAccessArgs& args) {
        std::vector<std::string> ids;
        for (const auto& row : CreateSettingInfo::AllSettings()) {
            if (row.SignedInPlayerHasAnyAccess(args)) {
                ids.push_back(row.ID);
            }
        }
        return ids;
    };
    const auto signedOut = visible({.Mode = CreateMode::MultiPlayer});
    // Of the 59 rows, 26 are hidden from a viewer with no player, which leaves 33. A row that
    // gains or loses an access condition changes the second number.
    EXPECT_EQ(signedOut.size(), 59u - 26u);
    EXPECT_THAT(signedOut, testing::Not(testing::Contains("Wastelands")));
    EXPECT_THAT(signedOut, testing::Not(testing::Contains("CustomScenario")));
    // A single-player game opens the scenario row even with no player, and so does being the map's
    // creator on the next line. Either condition is enough alone.
    EXPECT_THAT(visible({.Mode = CreateMode::CustomSinglePlayerGame}), testing::Contains("CustomScenario"));
    EXPECT_THAT(visible({.IsMapCreator = true}), testing::Contains("CustomScenario"));
    // Bombs and commanders are open to every player for now, but not to nobody.
    EXPECT_THAT(visible({.PlayerOpt = &Signed}), testing::IsSupersetOf({"BombCard", "Commanders"}));
    EXPECT_THAT(signedOut, testing::Not(testing::Contains("BombCard")));
    Grant(PlayerFlags::CanUseWastelands);
    EXPECT_THAT(visible({.PlayerOpt = &Signed}), testing::Contains("Wastelands"));
}

struct Case {
    const char* Row;
    // Edits the settings and the arguments just before the check. The generic lambdas in the table
    // take their parameter types from this signature.
    std::function<void(GameTemplate&, CheckComplianceArgs&)> Change;
    Verdict Expected;
};

TEST_F(SettingsTable, RulesReportMissingRightsAndThrowForBadValues) {
    using E = ErrorTypes;
    // Waives the rights only. A case that adds it and still expects a throw shows that the value
    // itself is refused, whoever asks.
    const auto skip = [](CheckComplianceArgs& a) { a.SkipPermissionChecks = true; };
    // NaN compares false with every bound, so a plain range test could let it through. The cases
    // expect it to get an error of its own, distinct from the out-of-range one.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // Many entries come in pairs around a limit: a message of 2048 characters passes and 2049
    // throws, a luck of 1 passes and 1.0001 throws. When a limit moves, both sides of the pair
    // have to move with it.
    const std::vector<Case> cases = {
        {"PersonalMessage", [](auto& s, auto&) { s.PersonalMessage = std::string(2048, 'a'); }, kPasses},
        {"PersonalMessage", [](auto& s, auto&) { s.PersonalMessage = std::string(2049, 'a'); },
         Throws(E::StringTooLong)},
        // Counted in UTF-16 units: "é" is one.
        {"PersonalMessage",
         [](auto& s, auto&) {
             // 1024 letters plus 1024 accented ones make 2048 units, exactly the limit. In UTF-8
             // the same text takes 1024 + 2048 = 3072 bytes, so a rule that counted bytes would
             // refuse it.
             s.PersonalMessage = std::string(1024, 'a') + [] {
                 std::string t;
                 for (int i = 0; i < 1024; ++i)
                     t += "\xC3\xA9";
                 return t;
             }();
         },
         kPasses},
        {"Fog", [](auto& s, auto&) { s.FogLevel = GameFogLevel(0); }, Throws(E::FogLevelInvalid)},
        {"Fog",
         [&](auto& s, auto& a) {
             // An undefined level is refused even with the rights waived, while ExtremeFog below
             // passes under the same waiver.
             s.FogLevel = GameFogLevel(7);
             skip(a);
         },
         Throws(E::FogLevelInvalid)},
        {"Fog", [](auto& s, auto&) { s.FogLevel = GameFogLevel::Foggy; }, kPasses},
        {"Fog", [](auto& s, auto&) { s.FogLevel = GameFogLevel::ExtremeFog; }, Reports(E::HighFogLocked)},
        {"Fog",
         [&](auto& s, auto& a) {
             s.FogLevel = GameFogLevel::ExtremeFog;
             skip(a);
         },
         kPasses},
        {"MultiAttack", [](auto& s, auto&) { s.MultiAttack = true; },
         Reports(E::MultiAttackAndAttackByPercentageLocked)},
        {"AllowAttackOnly", [](auto& s, auto&) { s.AllowAttackOnly = true; }, Reports(E::AttackOnlyTransferOnlyLocked)},
        {"MoveOrder", [](auto& s, auto&) { s.MoveOrder = MoveOrderEnum::NoLuckCycle; }, kPasses},
        {"MoveOrder", [](auto& s, auto&) { s.MoveOrder = MoveOrderEnum(3); }, Throws(E::InvalidMoveOrder)},
        {"RoundingMode", [](auto& s, auto&) { s.RoundingMode = RoundingModeEnum(2); }, Throws(E::InvalidRoundingMode)},
        {"Commanders",
         [](auto& s, auto& a) {
             s.Commanders = true;
             // Without a player nobody holds the right, so the row is reported as locked. The next
             // case differs only in IsAPI, which lets the same settings pass.
             a.PlayerOpt = nullptr;
         },
         Reports(E::CommandersLocked)},
        {"Commanders",
         [](auto& s, auto& a) {
             s.Commanders = true;
             a.PlayerOpt = nullptr;
             a.IsAPI = true;
         },
         kPasses},
        {"LuckModifier", [](auto& s, auto&) { s.LuckModifier = 1; }, kPasses},
        {"LuckModifier", [](auto& s, auto&) { s.LuckModifier = 1.0001; },
         Throws(E::LuckModifierMustBeBetweenZeroAndOne)},
        {"LuckModifier", [&](auto& s, auto&) { s.LuckModifier = nan; }, Throws(E::LuckModifierMustBeANumber)},
        {"BonusArmyPer", [](auto& s, auto&) { s.BonusArmyPer = -1; }, Throws(E::BonusArmyPerCannotBeNegative)},
        {"BonusArmyPer", [](auto& s, auto&) { s.BonusArmyPer = 2; }, Reports(E::BonusArmyPerLocked)},
        {"ArmyCap", [](auto& s, auto&) { s.ArmyCap = 0.5; }, Throws(E::CannotUseArmyCapLessThanOne)},
        {"ArmyCap", [](auto& s, auto&) { s.ArmyCap = 20000; }, kPasses},
        {"ArmyCap", [&](auto& s, auto&) { s.ArmyCap = nan; }, Throws(E::ArmyCapMustBeANumber)},
        {"OffensiveKillRate", [](auto& s, auto&) { s.OffenseKillRate = 60 / 100.0; }, kPasses},
        {"OffensiveKillRate", [](auto& s, auto&) { s.OffenseKillRate = 0.61; }, Reports(E::ChangeKillRatesLocked)},
        {"OffensiveKillRate", [](auto& s, auto&) { s.OffenseKillRate = 0.04; },
         Throws(E::OffenseKillRateCannotBeLessThan5Percent)},
        {"OffensiveKillRate", [](auto& s, auto&) { s.OffenseKillRate = 1.01; },
         Throws(E::KillRateCannotBeGreaterThanOne)},
        {"DefensiveKillRate", [](auto& s, auto&) { s.DefenseKillRate = 0; }, Reports(E::ChangeKillRatesLocked)},
        {"DefensiveKillRate", [](auto& s, auto&) { s.DefenseKillRate = -0.1; },
         Throws(E::DefenseKillRateCannotBeNegative)},
        {"LocalDeployments", [](auto& s, auto&) { s.LocalDeployments = true; }, Reports(E::LocalDeploymentsLocked)},
        // Territory 2 lies in bonuses worth 3 and 0.
        {"LocalDeployments",
         [&](auto& s, auto& a) {
             s.LocalDeployments = true;
             skip(a);
         },
         kPasses},
        {"LocalDeployments",
         [&](auto& s, auto& a) {
             s.LocalDeployments = true;
             // Raises bonus 2 from 0 to 2, so territory 2 now lies in two bonuses that are worth
             // something. In the case before, the zero bonus did not count as an overlap.
             s.OverriddenBonuses[Bid(2)] = 2;
             skip(a);
         },
         Throws(E::CannotUseLocalDeploymentsWithOverlappingBonuses)},
        {"LocalDeployments",
         [&](auto& s, auto& a) {
             s.LocalDeployments = true;
             // Overrides replace the map's own values before the overlap is judged: bonus 1 drops
             // from 3 to 0, which leaves only one bonus that is not zero.
             s.OverriddenBonuses = {{Bid(1), 0}, {Bid(2), -1}};
             skip(a);
         },
         kPasses},
        {"NoSplit", [](auto& s, auto&) { s.NoSplit = true; }, Reports(E::NoSplitModeLocked)},
        {"OverriddenBonuses", [](auto& s, auto&) { s.OverriddenBonuses[Bid(1)] = 1; },
         Reports(E::OverriddenBonusesLocked)},
        {"OverriddenBonuses",
         [&](auto& s, auto& a) {
             s.OverriddenBonuses[Bid(1)] = 1000;
             skip(a);
         },
         kPasses},
        {"OverriddenBonuses",
         [&](auto& s, auto& a) {
             s.OverriddenBonuses[Bid(1)] = 1001;
             skip(a);
         },
         Throws(E::OverriddenBonusesInvalid)},
        {"OverriddenBonuses",
         [&](auto& s, auto& a) {
             // The map has no bonus 9, so the harmless value of 1 cannot save the override. It
             // shares its error with the value that is too large.
             s.OverriddenBonuses[Bid(9)] = 1;
             skip(a);
         },
         Throws(E::OverriddenBonusesInvalid)},
        {"DistributionMode", [](auto& s, auto&) { s.DistributionModeID = DistributionIDType(55); },
         Throws(E::InvalidDistributionMode)},
        {"DistributionMode", [](auto& s, auto&) { s.DistributionModeID = DistributionMode::RandomCitiesDistribution; },
         kPasses},
        {"TerritoryLimit", [](auto& s, auto&) { s.LimitDistributionTerritories = -1; },
         Throws(E::LimitCannotBeNegative)},
        {"InitialNeutralsInDistribution", [](auto& s, auto&) { s.InitialNeutralsInDistribution = -1; },
         Throws(E::InitialNeutralsCannotBeNegative)},
        // A scenario fixes the starting armies.
        {"InitialPlayerArmiesPerTerritory",
         [](auto& s, auto&) {
             // A negative count would be a bad value under another distribution mode; it passes
             // here only if the rule steps aside for scenarios.
             s.InitialPlayerArmiesPerTerritory = -1;
             s.DistributionModeID = DistributionMode::CustomScenario;
         },
         kPasses},
        {"Wastelands", [](auto& s, auto&) { s.NumberOfWastelands = 2; }, Reports(E::WastelandsLocked)},
        {"Wastelands",
         [&](auto& s, auto& a) {
             s.WastelandSize = -1;
             skip(a);
         },
         Throws(E::WastelandSizeCannotBeLessThanZero)},
        {"OpenSeatPrerequisites",
         [](auto& s, auto&) {
             s.OpenSeatPrerequisites.push_back(
                 OpenSeatPrerequisite::MinMax(OpenSeatPrerequisiteEnum::Level, 3, std::nullopt));
         },
         Reports(E::OpenSeatPrerequisitesLocked)},
    };
    for (const Case& c : cases) {
        // Settings and Args are rebuilt for each case, because earlier ones clear the player,
        // waive rights or leave bad values. Signed and Map are not rebuilt, so a case must not
        // change them.
        Settings = GameTemplate();
        Settings.MapID = Map.ID;
        Args = {.IsMultiPlayer = true, .PlayerOpt = &Signed, .Map = &Map};
        c.Change(Settings, Args);
        // The vector is contiguous and c refers to an element inside it, so the pointer difference
        // is the index of the failing case.
        EXPECT_EQ(Check(c.Row), c.Expected) << c.Row << " case " << (&c - cases.data());
    }
}

TEST_F(SettingsTable, CardsAreCheckedForTheirValuesBeforeTheRightToTheirKind) {
    using E = ErrorTypes;
    // Each entry holds a row, a card, whether rights are waived, and the verdict. The gift card's
    // numbers are pieces per card, minimum, weight and initial pieces: 250 / 5 gives 50 initial
    // cards and passes, while 255 / 5 gives 51 and throws even with rights enforced. The blockade
    // percentage is different: 900 without the right is reported as locked, and 500.5 throws once
    // rights are waived.
    const std::vector<std::tuple<const char*, ClonePtr<CardGame>, bool, Verdict>> cases = {
        {"SpyCard", CardGameSpy(4, 1, 1, 0, 1, false), false, Reports(E::SpyLikeCardsLocked)},
        {"SpyCard", CardGameSpy(4, 1, 1, 0, 0, false), true, Throws(E::DurationCannotBeLessThanOne)},
        {"GiftCard", CardGameGift(5, 0, 1, 250), true, kPasses},
        {"GiftCard", CardGameGift(5, 0, 1, 255), false, Throws(E::CannotHaveMoreThan50InitialCardsOfOneType)},
        {"GiftCard", CardGameGift(0, 0, 1, 0), false, Throws(E::NumPiecesCannotBeLessThanOne)},
        {"GiftCard", CardGameGift(5, 0, 0, 0), true, Throws(E::CannotPassZeroWeightAndMinimumAndInitial)},
        {"ReinforcementCard", CardGameReinforcement(5, 0, 1, 0, ReinforcementCardMode::Fixed, 0, 0), false,
         Throws(E::ArmiesForTurnInCannotBeLessThanOne)},
        {"ReinforcementCard",
         CardGameReinforcement(5, 0, 1, 0, ReinforcementCardMode::ProgressiveByTurnNumber, -0.5, 0), false,
         Throws(E::ReinforcementCardPercentageMustBePositive)},
        {"ReinforcementCard", CardGameReinforcement(5, 0, 1, 0, ReinforcementCardMode::ProgressiveByTurnNumber, 0.5, 1),
         false, Throws(E::ReinforcementCardParametersInvalid)},
        {"BlockadeCard", CardGameBlockade(5, 0, 1, 0, 500), true, kPasses},
        {"BlockadeCard", CardGameBlockade(5, 0, 1, 0, 500.5), true,
         Throws(E::BlockadeMultiplyPercentMustBeLessThan500)},
        {"BlockadeCard", CardGameBlockade(5, 0, 1, 0, 900), false, Reports(E::BlockadeCardLocked)},
        {"SanctionsCard", CardGameSanctions(5, 0, 1, 0, 1, -10), true, kPasses},
        {"SanctionsCard", CardGameSanctions(5, 0, 1, 0, 1, -10.5), true, Throws(E::CannotMakeSanctionPercentTooSmall)},
        {"SanctionsCard", CardGameSanctions(5, 0, 1, 0, 1, 1.01), true,
         Throws(E::CannotMakeSanctionsMoreThanOneHundredPercent)},
        {"BombCard", CardGameBomb(5, 0, 1, 0), false, kPasses},
    };
    for (const auto& [row, card, skip, expected] : cases) {
        // Removes the card of the previous case, so that the row under test sees only its own.
        Settings.Cards.clear();
        Settings.SetCard(*card);
        Args.SkipPermissionChecks = skip;
        EXPECT_EQ(Check(row), expected) << row << " case " << (&row - &std::get<0>(cases[0]));
    }
}

TEST_F(SettingsTable, UnreachableCardsNeedAModOrASinglePlayerGame) {
    // With no minimum, no weight and no initial pieces, the game itself has no way to hand this
    // card out.
    Settings.SetCard(CardGameGift(5, 0, 0, 0));
    Args.SkipPermissionChecks = true;
    EXPECT_EQ(Check("GiftCard"), Throws(ErrorTypes::CannotPassZeroWeightAndMinimumAndInitial));
    Args.IsMultiPlayer = false;
    EXPECT_EQ(Check("GiftCard"), kPasses);
    Args.IsMultiPlayer = true;
    // A mod might hand the card out, so having one in the settings lifts the refusal in
    // multi-player too.
    Settings.Mods[ModIDType(3)] = ModGame{.ModID = ModIDType(3)};
    EXPECT_EQ(Check("GiftCard"), kPasses);

    // Without the mods, such a card becomes an ordinary one; one with pieces at the start stays as it was.
    Settings.SetCard(CardGameAirlift(5, 0, 0, 5));
    // Removing the mods also removes the excuse for the unreachable gift card. Its weight is
    // raised to 1 in the same step, since otherwise the reverted settings would break the card
    // rule.
    CreateSettingInfo::Get("Mods").RevertToDefault(Settings);
    EXPECT_TRUE(Settings.Mods.empty());
    EXPECT_EQ(Settings.Cards.at(CardType::Gift.CardID)->Weight, 1);
    EXPECT_EQ(Settings.Cards.at(CardType::Airlift.CardID)->Weight, 0);
}

TEST_F(SettingsTable, CardsHandedOutEachTurnMustCoverTheirMinimums) {
    Settings.SetCard(CardGameGift(5, 2, 1, 0));
    Settings.SetCard(CardGameAirlift(5, 1, 1, 0));
    // The minimums add up to 2 + 1 = 3 pieces each turn. Receiving 2 cannot cover them, while 3
    // just does.
    Settings.NumberOfCardsToReceiveEachTurn = 2;
    EXPECT_EQ(Check("NumberOfCardsToReceiveEachTurn"),
              Throws(ErrorTypes::CannotPassMinimumPiecesPerTurnGreaterThanPiecesReceivedPerTurn));
    Settings.NumberOfCardsToReceiveEachTurn = 3;
    EXPECT_EQ(Check("NumberOfCardsToReceiveEachTurn"), kPasses);
    Settings.NumberOfCardsToReceiveEachTurn = 1001;
    EXPECT_EQ(Check("NumberOfCardsToReceiveEachTurn"), Throws(ErrorTypes::NumberOfCardsPerTurnCannotBeGreaterThan1000));
    EXPECT_EQ(Check("SpyCard"), kPasses) << "A card that is not in the game needs no right";
    CreateSettingInfo::Get("GiftCard").RevertToDefault(Settings);
    EXPECT_FALSE(Settings.Cards.contains(CardType::Gift.CardID));
    // RevertToDefault may be empty, so code that walks the table has to test it before calling it.
    EXPECT_FALSE(CreateSettingInfo::Get("ReinforcementCard").RevertToDefault) << "Anyone may use reinforcements";
}

TEST_F(SettingsTable, RealTimeGamesNeverHonourVacations) {
    Settings.RealTimeGame = true;
    Settings.AllowVacations = true;
    // The check has to come first: the rule does not refuse the combination but switches vacations
    // off in Settings, which the next line reads.
    EXPECT_EQ(Check("AllowVacations"), kPasses);
    EXPECT_FALSE(Settings.AllowVacations);
}

TEST_F(SettingsTable, AMessageThatIsNoTextBecomesAnEmptyOne) {
    // Null differs from an empty text. The rule passes it but stores an empty string in its place,
    // so later readers need not handle null.
    Settings.PersonalMessage = NullableText::Null();
    EXPECT_EQ(Check("PersonalMessage"), kPasses);
    EXPECT_FALSE(Settings.PersonalMessage.IsNull());
    EXPECT_EQ(Settings.PersonalMessage, std::string());
}

// Starts from an empty scenario with the matching distribution mode and with rights waived, so
// that the tests meet the rules on content first.
struct Scenario : SettingsTable {
    Scenario() {
        Settings.DistributionModeID = DistributionMode::CustomScenario;
        Settings.InitialNonDistributionArmies = 9;
        Settings.CustomScenario = CustomScenario();
        Args.SkipPermissionChecks = true;
    }
    // Creates the entry when the territory is not in the scenario yet, so even reading through it
    // can add one. Sizes have to be checked before it is used on a territory that may be absent.
    CustomScenarioTerritory& At(int territory) { return Settings.CustomScenario->Territories[Tid(territory)]; }
    // Fills or overwrites one territory. An empty slot makes it neutral, and the stored ID is kept
    // equal to the key, as the rule demands.
    void Place(int territory, std::optional<int> slot, int armies = 3, bool commander = false) {
        CustomScenarioTerritory& t = At(territory);
        t.TerritoryID = Tid(territory);
        t.InitialArmies = armies;
        t.Slot = slot ? std::optional(SlotType(*slot)) : std::nullopt;
        // Drops units left by an earlier call, so placing the same territory again never piles up
        // commanders.
        t.EditUnits().clear();
        if (commander) {
            t.EditUnits().push_back(Commander::CreateForScenario());
        }
    }
};

TEST_F(Scenario, FillsInTheTerritoriesThatItLacksAsNeutrals) {
    Place(1, 0);
    Place(2, 1);
    EXPECT_EQ(Check("CustomScenario"), kPasses);
    // Asserted before At is used, because At(4) would itself add the missing entry and hide a
    // failure. Territories 3 and 4 were absent and arrive as neutrals with 9 armies, the value of
    // InitialNonDistributionArmies.
    ASSERT_EQ(Settings.CustomScenario->Territories.size(), 4u);
    EXPECT_EQ(At(4).InitialArmies, 9);
    EXPECT_EQ(At(4).Slot, std::nullopt);
}

TEST_F(Scenario, NeedsTheRightInMultiPlayerUnlessTheMapIsYours) {
    // The fixture waives rights, so the waiver has to go before the missing right can show.
    Args.SkipPermissionChecks = false;
    EXPECT_EQ(Check("CustomScenario"), Reports(ErrorTypes::CustomScenariosInMultiplayerLocked));
    // Signed becomes the map's owner, which replaces the missing right without any flag being
    // granted.
    Map.FamilyForClient->CreatedBy = Signed.ID;
    EXPECT_EQ(Check("CustomScenario"), kPasses);
    // Owning the map does not help here: the mode calls for a scenario, so having none is a bad
    // value and throws.
    Settings.CustomScenario = nullptr;
    EXPECT_EQ(Check("CustomScenario"), Throws(ErrorTypes::CannotSpecifyCustomScenarioWithoutSupplyingOne));
}

TEST_F(Scenario, RefusesBadTerritories) {
    using E = ErrorTypes;
    // The limits are inclusive: 100000 armies and slot 409 pass, one more of either throws.
    // Territories that a case leaves out are no error, since the rule fills them in.
    const std::vector<std::pair<std::function<void()>, Verdict>> cases = {
        {[&] { Place(1, 0, 100000); }, kPasses},
        {[&] { Place(1, 0, 100001); }, Throws(E::TooManyArmies)},
        {[&] { Place(1, 0, -1); }, Throws(E::CannotPassNegativeScenarioArmies)},
        {[&] { Place(1, 409); }, kPasses},
        {[&] { Place(1, 410); }, Throws(E::InvalidSlot)},
        {[&] { Place(1, -1); }, Throws(E::InvalidSlot)},
        {[&] { Place(5, 0); }, Throws(E::InvalidTerritory)},
        {[&] {
             Place(1, 0);
             // Territory 2 exists on the map, so what is wrong is only that the entry stored under
             // key 1 names another territory.
             At(1).TerritoryID = Tid(2);
         },
         Throws(E::InvalidTerritory)},
    };
    for (const auto& [change, expected] : cases) {
        Settings.CustomScenario = CustomScenario();
        change();
        EXPECT_EQ(Check("CustomScenario"), expected) << "case " << (&change - &cases[0].first);
    }
}

TEST_F(Scenario, PlacesCommandersOnePerSlotAndInMultiPlayerInEverySlot) {
    Place(1, 0, 3, true);
    Place(2, 1, 3, true);
    // Slot 2 gets no commander while slots 0 and 1 have one. Multi-player refuses such a mix, and
    // the single-player check below accepts it.
    Place(3, 2);
    EXPECT_EQ(Check("CustomScenario"), Throws(ErrorTypes::CannotOmitCommanders));
    Args.IsMultiPlayer = false;
    EXPECT_EQ(Check("CustomScenario"), kPasses);
    // Slot 1 now has commanders on territories 2 and 3, so the limit of one is counted across the
    // whole map, not within a territory.
    Place(3, 1, 3, true);
    EXPECT_EQ(Check("CustomScenario"), Throws(ErrorTypes::CannotSpecifyMultipleCommanders));
    Place(3, std::nullopt, 3, true);
    EXPECT_EQ(Check("CustomScenario"), Throws(ErrorTypes::NeutralCannotHaveCommander));
    Place(3, 1, 3, true);
    // Copies the commander twice. Territory 3 then holds three units and territory 2 one more, so
    // slot 1 has four. The limit of three units is the error that surfaces, although the slot also
    // has too many commanders.
    At(3).EditUnits().push_back(At(3).Units().front());
    At(3).EditUnits().push_back(At(3).Units().front());
    EXPECT_EQ(Check("CustomScenario"), Throws(ErrorTypes::SlotCannotHaveMoreThanThreeSpecialUnits));
}

TEST_F(Scenario, ALeftOverScenarioIsRefusedWithATrailForTheReport) {
    Place(1, 0);
    Settings.DistributionModeID = DistributionMode::FullDistribution;
    // Given so that the expected trail can show which template was at fault.
    Settings.ID = TemplateIDType(12);
    try {
        // Called directly because Check would drop ExtraInfo, which is what this test is about.
        CreateSettingInfo::Get("DistributionMode").IsCompliant(Settings, Args);
        FAIL() << "a scenario was kept without its distribution mode";
    } catch (const ServerException& error) {
        EXPECT_EQ(error.ErrorType, ErrorTypes::CannotSupplyCustomScenarioUnlessDistributionModeIsCustom);
        // An absent trail turns into an empty string, so it fails this expectation instead of
        // throwing from the optional.
        EXPECT_THAT(error.ExtraInfo.value_or(""),
                    HasSubstr("DistributionModeID=0, type=GameTemplate, TemplateID=12, scenario="));
    }

    CreateSettingInfo::Get("CustomScenario").RevertToDefault(Settings);
    EXPECT_FALSE(Settings.CustomScenario);
    // Reverting drops the scenario and sets a mode that needs none. Changing only one of the two
    // could leave a pair that the rules refuse.
    EXPECT_EQ(Settings.DistributionModeID, DistributionMode::RandomWarlordsDistribution);
}

TEST_F(SettingsTable, DevelopmentModsRunOnlyForTheirAuthorAlone) {
    // GithubLink stays unset here, unlike for the mods in the size test below.
    auto devMod = std::make_shared<Mod>();
    devMod->ID = ModIDType(3);
    devMod->CreatedBy = Signed.ID;
    Args.Mods[devMod->ID] = devMod;
    Settings.Mods[devMod->ID] = ModGame{.ModID = devMod->ID};
    Args.SkipPermissionChecks = true;
    // Rights are waived and Signed is the author, yet multi-player is still refused. Waiving
    // rights does not open up a mod in development.
    EXPECT_EQ(Check("Mods"), Reports(ErrorTypes::CannotUseDevelopmentModInMultiPlayer));
    Args.IsMultiPlayer = false;
    EXPECT_EQ(Check("Mods"), kPasses);
    // Even in single-player the author has to be known, so a missing player counts as not being
    // the owner.
    Args.PlayerOpt = nullptr;
    EXPECT_EQ(Check("Mods"), Reports(ErrorTypes::CannotUseDevelopmentModIfNotOwner));
}

TEST_F(SettingsTable, ModSettingsHaveALimitAndTheReportNamesEveryModOverIt) {
    // Mod 5 sits exactly on the limit of 300000 and must be missing from the report. Mods 4 and 6
    // are over it, the first by a single character.
    for (const auto& [id, size] : {std::pair(4, 300001), {5, 300000}, {6, 400000}}) {
        auto mod = std::make_shared<Mod>();
        mod->ID = ModIDType(id);
        mod->GithubLink = "published";
        Args.Mods[mod->ID] = mod;
        Settings.Mods[mod->ID] = ModGame{.ModID = mod->ID, .SettingsSerialized = std::string(size, 'x')};
    }
    const auto reported = CreateSettingInfo::Get("Mods").IsCompliant(Settings, Args);
    // Fatal on purpose, since the lines below dereference the result.
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->ErrorType, ErrorTypes::ModGameTooBig);
    // IDs and sizes are two lists in the same order, so 300001 belongs to mod 4 and 400000 to mod
    // 6.
    EXPECT_EQ(reported->ExtraInfo, "Mod data is too large.  ModID=4, 6 dataSize=300001, 400000 dataLimit=300000");
}

TEST_F(SettingsTable, TheGameServerRunsTheSameRules) {
    GameStartSettings start;
    start.Name = "Duel";
    start.MapID = Map.ID;
    start.FogLevel = GameFogLevel::VeryFoggy;
    try {
        // Through this entry point a missing right arrives as a ServerException, whereas the row's
        // own rule returns it. Callers here have to catch even what Check would call a report.
        ServerGameValidate::ValidateGameOrTournamentSettings(start, Args);
        FAIL() << "A locked fog level was accepted";
    } catch (const ServerException& error) {
        EXPECT_EQ(error.ErrorType, ErrorTypes::HighFogLocked);
    }
    Grant(PlayerFlags::CanUseHighFog);
    start.RealTimeGame = true;
    start.DirectBootTime = start.AutoBootTime = TimeSpan::FromMinutes(5);
    // The granted flag clears the fog error, and the whole set of rules now runs to its end. It
    // works on start itself, so the real-time rule's change to AllowVacations can be read back
    // below.
    EXPECT_NO_THROW(ServerGameValidate::ValidateGameOrTournamentSettings(start, Args));
    EXPECT_FALSE(start.AllowVacations);
}

}  // namespace
}  // namespace quorvel::test
