#include "shared/viewmodels/create/create_vm.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/map_message_types.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/map/map_family.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr MapIDType kCreateVmMap{52};

PlayerInvite Invite(std::string who, int team = NoTeam.GetValue()) {
    return PlayerInvite{.InviteString = std::move(who), .Team = TeamIDType(team)};
}

std::vector<std::string> Strings(const std::vector<PlayerInvite>& invites) {
    std::vector<std::string> strings;
    for (const PlayerInvite& invite : invites) {
        strings.push_back(invite.InviteString);
    }
    return strings;
}

struct Create : testing::Test, FakeClient {
    MapDetails Map = CreateGridMap({.Territories = 12, .ID = kCreateVmMap});
    CreateVM VM;
    int Loaded = 0;

    Create() {
        Map.FamilyForClient = MapFamily{.CreatedBy = PlayerIDType(99)};
        Resources[fmt::format("Maps/{}.map", kCreateVmMap)] = SerializeBinaryHelper(Map);
        const MapDetails defaultMap = CreateGridMap({.Territories = 12, .ID = DefaultTemplate().MapID});
        Resources[fmt::format("Maps/{}.map", defaultMap.ID)] = SerializeBinaryHelper(defaultMap);
        VM.NewTemplateLoadedOpt = [this] { ++Loaded; };
    }
    ~Create() override { EXPECT_THAT(Waits, IsEmpty()); }

    static const GameTemplate& DefaultTemplate() {
        return BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
    }

    static GameTemplate Own(std::vector<PlayerInvite> invites = {}) {
        GameTemplate t;
        t.ID = TemplateIDType(90'001);
        t.MapID = kCreateVmMap;
        t.TemplateName = "Mine";
        t.InvitedPlayers = std::move(invites);
        return t;
    }

    void Start(CreateMode mode, const GameTemplate* initial, bool customized = false) {
        VM.Init(Stack, mode, initial, customized);
        Advance();
    }
};

TEST_F(Create, StartsFromTheDefaultTemplateWithoutADescription) {
    Start(CreateMode::MultiPlayer, nullptr);
    EXPECT_EQ(VM.Settings().ID, BuiltInTemplate::Default);
    EXPECT_EQ(VM.Settings().TemplateDescription, "");
    EXPECT_EQ(Loaded, 0);
    EXPECT_NE(DefaultTemplate().TemplateDescription, "") << "The built-in template itself is left alone";
}

TEST_F(Create, KeepsOneSeatForThePlayerAtTheDeviceInSinglePlayer) {
    SignInAs(7);
    const GameTemplate t =
        Own({Invite("7"), Invite(PlayerInvite::AIPlayer), Invite(PlayerInvite::LocalNonSignedInPlayer), Invite("8"),
             Invite(PlayerInvite::AIPlayer)});
    Start(CreateMode::CustomSinglePlayerGame, &t);
    EXPECT_THAT(Strings(VM.Settings().InvitedPlayers),
                ElementsAre("7", PlayerInvite::AIPlayer, PlayerInvite::AIPlayer));
    EXPECT_EQ(Loaded, 1);
}

TEST_F(Create, NamesTheSignedInPlayerInMultiPlayerAndDropsTheRepeat) {
    SignInAs(7);
    const GameTemplate t = Own({Invite("7"), Invite(PlayerInvite::LocalNonSignedInPlayer), Invite("8")});
    Start(CreateMode::MultiPlayer, &t);
    EXPECT_THAT(Strings(VM.Settings().InvitedPlayers), ElementsAre("7", "8"));
}

TEST_F(Create, RemovesRepeatedPlayerIDsOnly) {
    std::vector<PlayerInvite> invites = {Invite("5"), Invite("a@b.example"), Invite("5"),
                                         Invite("7"), Invite("7"),           Invite("a@b.example")};
    CreateVM::RemoveDupePlayers(invites);
    EXPECT_THAT(Strings(invites), ElementsAre("5", "a@b.example", "7", "a@b.example"));
}

TEST_F(Create, RevertsSettingsThatAreNoLongerOffered) {
    GameTemplate t = Own();
    t.OpenSeatPrerequisites = {OpenSeatPrerequisite::MinMax(OpenSeatPrerequisiteEnum::Level, 10, 30),
                               OpenSeatPrerequisite::MinMax(OpenSeatPrerequisiteEnum::NumberOfGames, 3, std::nullopt),
                               OpenSeatPrerequisite::Max(OpenSeatPrerequisiteEnum::BootPercentage, 20)};
    t.BankingBootTimes = 3;
    t.AutoBootTime = TimeSpan::FromMinutes(10);
    t.DirectBootTime = TimeSpan::FromDays(3);
    CreateVM::RevertObsoleteSettings(t);
    ASSERT_EQ(t.OpenSeatPrerequisites.size(), 2u);
    EXPECT_EQ(t.OpenSeatPrerequisites[0].Minimum, 10);
    EXPECT_EQ(t.OpenSeatPrerequisites[0].Maximum, std::nullopt);
    EXPECT_EQ(t.OpenSeatPrerequisites[1].PrerequisiteID, OpenSeatPrerequisiteEnum::BootPercentage);
    EXPECT_EQ(t.AutoBootTime, TimeSpan::FromDays(3));
}

TEST_F(Create, GivesALoneCustomGamePlayerThreeOpponents) {
    Start(CreateMode::CustomSinglePlayerGame, nullptr);
    VM.Settings().InvitedPlayers = {Invite(PlayerInvite::LocalNonSignedInPlayer, 4)};
    ASSERT_TRUE(VM.AddSPEAIsIfNeeded());
    const auto& invites = VM.Settings().InvitedPlayers;
    ASSERT_EQ(invites.size(), 4u);
    EXPECT_EQ(invites[0].Team, TeamIDType(0));
    EXPECT_EQ(invites[3].Team, TeamIDType(1));

    VM.Settings().InvitedPlayers.clear();
    ASSERT_TRUE(VM.AddSPEAIsIfNeeded());
    EXPECT_EQ(VM.Settings().InvitedPlayers.size(), 3u);
    EXPECT_EQ(VM.Settings().InvitedPlayers[0].Team, PlayerInvite::NoTeam);
    EXPECT_FALSE(VM.AddSPEAIsIfNeeded()) << "It has opponents";
}

struct Compliance : Create {
    std::shared_ptr<GameTemplate> Settings = std::make_shared<GameTemplate>(Own());
    std::vector<bool> Continued;

    Compliance() {
        Settings->FogLevel = GameFogLevel::ExtremeFog;
        Settings->NumberOfWastelands = 2;
    }
    void Check(bool prompt, bool customized = false) {
        CreateVM::CheckFeatureCompliance(Stack, Settings, false, prompt, customized,
                                         [this](bool reverted) { Continued.push_back(reverted); });
        Advance();
    }
    static constexpr std::string_view kMessage =
        "This template uses some settings you haven't unlocked yet.  You can still use the template, but the "
        "settings listed below will be reverted to their defaults:\n\nFog level\nWastelands";
};

TEST_F(Compliance, ListsWhatThePlayerHasNotUnlockedAndRevertsItWhenTold) {
    Check(true);
    ASSERT_EQ(Prompts.size(), 1u);
    EXPECT_EQ(Prompts.front().Message, kMessage);
    Choose("Cancel");
    EXPECT_THAT(Continued, IsEmpty());
    EXPECT_EQ(Settings->FogLevel, GameFogLevel::ExtremeFog);

    Check(true);
    Choose("Okay");
    EXPECT_THAT(Continued, ElementsAre(true));
    EXPECT_EQ(Settings->FogLevel, GameFogLevel::Foggy);
    EXPECT_EQ(Settings->NumberOfWastelands, 0);
}

TEST_F(Compliance, WithoutAPromptSaysSoAndRevertsAtOnce) {
    Check(false);
    EXPECT_THAT(Popups, ElementsAre(std::string(kMessage)));
    EXPECT_THAT(Continued, ElementsAre(true));
    EXPECT_EQ(Settings->NumberOfWastelands, 0);
}

TEST_F(Compliance, BuiltInTemplatesMayUseEverythingUntilTheyAreChanged) {
    Settings->ID = BuiltInTemplate::Default;
    Check(false);
    EXPECT_THAT(Continued, ElementsAre(false));
    Check(false, true);
    EXPECT_THAT(Continued, ElementsAre(false, true));
}

TEST_F(Compliance, ABadValueEndsTheCheck) {
    Settings->LuckModifier = 2;
    EXPECT_THROW(Check(true), ServerException) << "The player has no text to act on";
    Settings->LuckModifier = 0;
    Settings->SetCard(CardGameGift(5, 2, 1, 0));
    Settings->NumberOfCardsToReceiveEachTurn = 1;
    Check(true);
    EXPECT_THAT(Popups, ElementsAre(testing::StartsWith("Please review the Card settings.")));
    EXPECT_THAT(Prompts, IsEmpty());
    EXPECT_THAT(Continued, IsEmpty());
    EXPECT_EQ(Settings->FogLevel, GameFogLevel::ExtremeFog);
}

TEST_F(Compliance, AScenarioThatDoesNotFitIsListedLikeTheRest) {
    Settings->FogLevel = GameFogLevel::Foggy;
    Settings->NumberOfWastelands = 0;
    Settings->DistributionModeID = DistributionMode::CustomScenario;
    Settings->CustomScenario = CustomScenario();
    Settings->CustomScenario->Populate(1, 0, -5);
    Check(true);
    ASSERT_EQ(Prompts.size(), 1u);
    EXPECT_THAT(Prompts.front().Message, testing::EndsWith(":\n\nCustom scenario"));
    Choose("Cancel");
    EXPECT_TRUE(Settings->CustomScenario) << "Nothing goes without the player's word";
    Check(true);
    Choose("Okay");
    EXPECT_THAT(Continued, ElementsAre(true));
    EXPECT_FALSE(Settings->CustomScenario);
    EXPECT_EQ(Settings->DistributionModeID, DistributionMode::RandomWarlordsDistribution);
}

TEST_F(Create, AppliesATemplateAndNamesTheGameAfterIt) {
    SignInAs(7, "Ada");
    Start(CreateMode::MultiPlayer, nullptr);
    VM.Settings().Name = "Kept";
    VM.Settings().RealTimeGame = true;
    GameTemplate t = Own({Invite(PlayerInvite::LocalNonSignedInPlayer)});
    std::vector<bool> applied;
    VM.ApplyTemplate(t, false, false, false, false, true, [&](bool reverted) { applied.push_back(reverted); });
    Advance();
    EXPECT_THAT(applied, ElementsAre(false));
    EXPECT_EQ(VM.Settings().Name, "Mine");
    EXPECT_TRUE(VM.Settings().RealTimeGame) << "The pace was kept";
    EXPECT_THAT(Strings(VM.Settings().InvitedPlayers), ElementsAre("7"));

    t.TemplateName.clear();
    VM.ApplyTemplate(t, false, false, false, false, false, [&](bool reverted) { applied.push_back(reverted); });
    Advance();
    EXPECT_EQ(VM.Settings().Name, "Ada's Quorvel game");
    EXPECT_FALSE(VM.Settings().RealTimeGame);
}

TEST_F(Create, TriesAgainToApplyATemplateWhoseMapCouldNotBeFetched) {
    Start(CreateMode::MultiPlayer, nullptr);
    GameTemplate t = Own();
    t.MapID = MapIDType(77);
    std::vector<bool> applied;
    VM.ApplyTemplate(t, false, false, false, false, false, [&](bool reverted) { applied.push_back(reverted); });
    Advance();
    Server.Take(MessageTypes::GetMapDetails).Fail(ErrorTypes::CouldNotConnect);
    Advance();
    ASSERT_EQ(Prompts.size(), 1u);
    EXPECT_EQ(Prompts.front().Message, "Could not connect to the Quorvel servers.");
    Choose("Try Again");
    Advance(1);
    MapDetails other = CreateGridMap({.Territories = 12, .ID = t.MapID});
    other.FamilyForClient = MapFamily{};
    Server.Take(Message::GetMapDetailsAsync).Answer(other);
    Advance();
    EXPECT_THAT(applied, ElementsAre(false));
    EXPECT_EQ(VM.Settings().MapID, t.MapID);
}

TEST_F(Create, LoadsThePlayersOwnTemplatesOnce) {
    Start(CreateMode::CustomSinglePlayerGame, nullptr);
    int done = 0;
    VM.LoadMyTemplates(true, [&] { ++done; });
    EXPECT_EQ(done, 1) << "Signed out, there are none";
    EXPECT_THAT(*VM.MyTemplates, IsEmpty());

    SignInAs(7);
    VM.ResetMyTemplates();
    VM.LoadMyTemplates(true, [&] { ++done; });
    EXPECT_THAT(Waits, ElementsAre("Getting your templates..."));
    EXPECT_EQ(done, 1);
    Server.Take(Message::GetTemplatesAsync).Fail(ErrorTypes::CouldNotConnect);
    EXPECT_EQ(done, 2) << "Offline, a custom game goes on without them";

    VM.ResetMyTemplates();
    VM.LoadMyTemplates(false, [&] { ++done; });
    const auto call = Server.Take(Message::GetTemplatesAsync);
    EXPECT_EQ(std::get<1>(call.Arguments), GetTemplatesType::Templates);
    call.Answer(std::vector<GameTemplateInfo>{GameTemplateInfo{.ID = TemplateIDType(90'001), .Name = "Mine"}});
    ASSERT_EQ(VM.MyTemplates->size(), 1u);
    VM.LoadMyTemplates(false, [&] { ++done; });
    EXPECT_EQ(done, 4);
    EXPECT_THAT(Server.Pending(), IsEmpty());
}

TEST_F(Create, TellsThePlayerWhatToChangeAboutAGameThatTheServerRefused) {
    const auto text = [&](ErrorTypes type, bool tournament = false) -> std::string {
        Popups.clear();
        if (tournament) {
            VM.HandleCreateTournamentError(ServerException(type));
        } else {
            CreateVM::StaticHandleCreateGameError(Stack, ServerException(type));
        }
        return Popups.empty() ? "" : Popups.front();
    };
    Start(CreateMode::MultiPlayer, nullptr);
    EXPECT_EQ(text(ErrorTypes::MapIsNotUsable), text(ErrorTypes::ServerMapKeyNotFound));
    EXPECT_EQ(text(ErrorTypes::InitialBankTooHigh),
              "The boot time settings are invalid.  Please check the boot settings");
    EXPECT_THAT(text(ErrorTypes::InsufficientCoins),
                testing::StartsWith("You don't have enough coins to create this game."));
    EXPECT_THAT(text(ErrorTypes::InsufficientCoins, true),
                testing::StartsWith("Sorry, you don't have enough coins to create this tournament."));
    EXPECT_EQ(text(ErrorTypes::MegaGameSizeTooBig), "Mega games cannot contain more than 400 players");
    EXPECT_EQ(text(ErrorTypes::CannotSpamOpenGames),
              "You may only have 4 open games at a time.  Please wait until some start or delete ones you don't want.");
    EXPECT_EQ(text(ErrorTypes::CannotUseNonTrustedMod, true), "You cannot use an un-trusted mod in a tournament.");
    EXPECT_THROW(text(ErrorTypes::CouldNotConnect), ServerException);
    EXPECT_THROW(text(ErrorTypes::InvalidTeams), ServerException);

    VM.Settings().InvitedPlayers = {Invite("5", 0), Invite("6", 0)};
    try {
        VM.HandleCreateGameError(ServerException(ErrorTypes::InvalidTeams, "x"));
        FAIL() << "A refusal that the screens should have prevented was shown";
    } catch (const ServerException&) {
        FAIL() << "It was thrown on as a server error";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr("InvalidTeams, invitedPlayers="));
        EXPECT_THAT(error.what(), testing::EndsWith(" extra=x"));
    }
}

}  // namespace
}  // namespace quorvel::test
