#include <algorithm>
#include <fstream>
#include <mutex>

#include <gmock/gmock.h>

#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/singleplayer/saves/saved_spe_game.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

constexpr MapIDType kMap{4343};

class Publishing : public ServerTest {
protected:
    Publishing() {
        MapDetails grid = CreateGridMap({.Territories = 12, .ID = kMap});
        grid.FamilyForClient.emplace();
        Map = std::make_shared<const MapDetails>(grid);
        std::filesystem::create_directories(Data.Path() / "files" / "Maps");
        std::ofstream file(Data.Path() / "files" / "Maps" / fmt::format("{}.map", kMap), std::ios::binary);
        const Bytes packed = CompressionUtility::CompressBytes(SerializeBinaryHelper(grid));
        file.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
    }

    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    std::shared_ptr<const MapDetails> Map;

    /// A level of Ann's on the grid, with her seat and one AI's.
    TemplateIDType Draft(MapIDType map = kMap) {
        GameTemplate made = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::SP3).Template().Clone();
        made.TemplateName = "Grid level";
        made.TemplateCategory = TemplateCategoryType::SinglePlayerLevel;
        made.SinglePlayerLevelData = SinglePlayerLevelData();
        made.MapID = map;
        made.OverriddenBonuses.clear();
        made.CustomScenario = nullptr;
        made.DistributionModeID = DistributionMode::FullDistribution;
        made.InvitedPlayers = {{.InviteString = PlayerInvite::LocalNonSignedInPlayer},
                               {.InviteString = PlayerInvite::AIPlayer}};
        made.FixSlots();
        return Client->Ask(Message::CreateTemplateAsync, Ann.Login(), made).Require();
    }
    /// Ann's level as her device reads it, with her cookie: one in development is hers alone.
    GameTemplate Level(TemplateIDType level) {
        const PostClient::Answer answer =
            Client->Post(RequestFrame(Message::GetTemplateAsync, 7, level, true), "AuthToken=" + Ann.Cookie());
        return ReadReply<std::optional<GameTemplate>>(answer.Body).Require();
    }
    /// The body of a game of the level, as the device saves it; won by its human when asked.
    std::string Body(TemplateIDType level, bool won) {
        const GameTemplate stored = Level(level);
        ServerGameSP game = ServerGameSP::CreateLevel(GameIDType(500), stored, Map);
        if (won) {
            game.Game.State = GameState::Finished;
            for (auto seat = game.Game.Players.begin(); seat != game.Game.Players.end(); ++seat) {
                seat.value().State = seat->second.IsAI() ? GamePlayerState::Eliminated : GamePlayerState::Won;
            }
        }
        return SerializeSPEGame::SerializeBody(game);
    }
    ErrorTypes Answer(const Reply<>& reply) { return reply.Error ? reply.Error->ErrorType : ErrorTypes::ServerError; }
    ErrorTypes Test(const Account& who, TemplateIDType level, const std::string& body) {
        return Answer(Client->Ask(Message::TestMakePublicSettingsAsync, who.Login(), level, body));
    }
    ErrorTypes Publish(const Account& who, TemplateIDType level, const std::string& body) {
        return Answer(Client->Ask(Message::MakeLevelPublicAsync, who.Login(), level, body));
    }
    SinglePlayerLevelState StateOf(TemplateIDType level) { return Level(level).SinglePlayerLevelData->State; }
};

constexpr ErrorTypes kNoError = ErrorTypes::ServerError;

TEST_F(Publishing, ALevelGoesPublicOnceItsCreatorHasWonIt) {
    const TemplateIDType level = Draft();
    EXPECT_EQ(Test(Ann, level, Body(level, false)), kNoError);
    EXPECT_EQ(Test(Bob, level, Body(level, false)), ErrorTypes::CannotMakeLevelPublicThatIsNotYours);
    EXPECT_EQ(Test(Ann, level, "<no game"), ErrorTypes::InvalidXml);
    EXPECT_EQ(Publish(Ann, level, Body(level, false)), ErrorTypes::CannotMakeLevelPublicWithoutWinning);
    const TemplateIDType other = Draft();
    EXPECT_EQ(Publish(Ann, level, Body(other, true)), ErrorTypes::CannotMakeLevelPublicWithWrongSettings);
    EXPECT_EQ(StateOf(level), SinglePlayerLevelState::Development);

    EXPECT_EQ(Publish(Ann, level, Body(level, true)), kNoError);
    EXPECT_EQ(StateOf(level), SinglePlayerLevelState::Public);
    EXPECT_EQ(Publish(Ann, level, Body(level, true)), ErrorTypes::CannotMakeLevelPublicThatIsNotDevelopment);

    // Another player finds it, and gets what a device needs to play it.
    auto page = Client->Ask(Message::GetLevelsAsync, Bob.Login(), LevelsSort::Newest, 0, 1);
    ASSERT_EQ(page.Require().Levels.size(), 1U);
    EXPECT_EQ(page.Value->Levels[0].Template.ID, level) << "the newest, before the levels of the path";
    auto full = Client->Ask(Message::GetFullLevelsAsync, std::vector{level, other, TemplateIDType(1'999'999)});
    EXPECT_EQ(full.Require().Levels.size(), 1U) << "a draft and a level this server lacks are left out";
    EXPECT_EQ(full.Value->Levels.at(level)->TemplateName, "Grid level");
    EXPECT_EQ(full.Value->Maps.at(kMap)->ID, kMap);
}

TEST_F(Publishing, ALoaderThatFailsOtherwiseThanOnTheFormatIsTheServersFaultAndGetsATicket) {
    auto lines = std::make_shared<std::vector<std::string>>();
    auto mutex = std::make_shared<std::mutex>();
    Settings.Log = [lines, mutex](const std::string& line) {
        const std::scoped_lock lock(*mutex);
        lines->push_back(line);
    };
    Restart();
    const TemplateIDType level = Draft();
    // Two picks of one player: the loader's dictionary throws its own error, which is no refusal of the format.
    std::string body = Body(level, false);
    body.insert(body.rfind("</"),
                R"(<ActiveTerritoryPicks><ato pid="1" t="1"/><ato pid="1" t="1"/></ActiveTerritoryPicks>)");
    const auto reply = Client->Ask(Message::TestMakePublicSettingsAsync, Ann.Login(), level, body);
    ASSERT_TRUE(reply.Is(ErrorTypes::ServerError)) << reply.Error->ExtraInfo.value_or("");
    const std::optional<std::string> told = ServerRefusals::ForThePlayer(reply.Error->ExtraInfo.value_or(""));
    ASSERT_TRUE(told);
    EXPECT_THAT(*told, testing::Not(testing::HasSubstr("same key")));
    const std::string ticket = told->substr(told->size() - 9, 8);
    const std::scoped_lock lock(*mutex);
    EXPECT_TRUE(std::ranges::any_of(*lines, [&](const std::string& line) {
        return line.starts_with("ERROR Ticket " + ticket) && line.find("same key") != std::string::npos;
    })) << testing::PrintToString(*lines);
}

TEST_F(Publishing, OnlyALevelForOneHumanOnAMapThatEveryoneHasCanBePublished) {
    EXPECT_EQ(Test(Ann, Draft(MapIDType(9999)), "<body/>"), ErrorTypes::PublicLevelMustBeOnPublicMap);
    GameTemplate allAI = Level(Draft());
    allAI.InvitedPlayers = {{.InviteString = PlayerInvite::AIPlayer}, {.InviteString = PlayerInvite::AIPlayer}};
    EXPECT_FALSE(Client->Ask(Message::UpdateTemplateAsync, Ann.Login(), allAI).Error);
    EXPECT_EQ(Test(Ann, allAI.ID, "<body/>"), ErrorTypes::CannotMakeLevelPublicThatDoesntHaveExactlyOneHuman);
}

TEST_F(Publishing, APublishedLevelIsRetiredOrCopiedOnlyByItsCreator) {
    const TemplateIDType level = Draft();
    EXPECT_EQ(Answer(Client->Ask(Message::RetireLevelAsync, Ann.Login(), level)),
              ErrorTypes::CannotRetireNonPublicLevel);
    EXPECT_TRUE(
        Client->Ask(Message::CreateLevelCopyAsync, Ann.Login(), level).Is(ErrorTypes::CannotCopyDevelopmentLevel));
    ASSERT_EQ(Publish(Ann, level, Body(level, true)), kNoError);

    EXPECT_TRUE(
        Client->Ask(Message::CreateLevelCopyAsync, Bob.Login(), level).Is(ErrorTypes::CannotCopyLevelThatIsNotYours));
    const TemplateIDType copy = Client->Ask(Message::CreateLevelCopyAsync, Ann.Login(), level).Require();
    const GameTemplate draft = Level(copy);
    EXPECT_EQ(draft.SinglePlayerLevelData->State, SinglePlayerLevelState::Development);
    EXPECT_EQ(draft.SinglePlayerLevelData->ParentLevelID, level);
    EXPECT_TRUE(
        Client->Ask(Message::CreateLevelCopyAsync, Ann.Login(), copy).Is(ErrorTypes::CannotCopyDevelopmentLevel));
    auto details = Client->Ask(Message::GetLevelDetailsAsync, Ann.Login(), level);
    EXPECT_THAT(details.Require().CreatorOpt->OtherVersions, testing::ElementsAre(copy));

    EXPECT_EQ(Answer(Client->Ask(Message::RetireLevelAsync, Bob.Login(), level)), ErrorTypes::PermissionDenied);
    EXPECT_EQ(Answer(Client->Ask(Message::RetireLevelAsync, Ann.Login(), level)), kNoError);
    EXPECT_EQ(StateOf(level), SinglePlayerLevelState::Retired);
    const LevelInfos after = Client->Ask(Message::GetLevelsAsync, Bob.Login(), LevelsSort::Newest, 0, 100).Require();
    EXPECT_TRUE(std::ranges::none_of(after.Levels, [&](const LevelInfo& info) { return info.Template.ID == level; }));
}

}  // namespace
}  // namespace quorvel::test
