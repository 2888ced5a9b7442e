#include <gmock/gmock.h>

#include "server/store/store.hpp"
#include "server/templates/template_store.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/games/list_filters.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;

GameTemplate Made(const std::string& name, bool level) {
    GameTemplate made = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::SP3).Template().Clone();
    made.TemplateName = name;
    made.TemplateCategory = level ? TemplateCategoryType::SinglePlayerLevel : TemplateCategoryType::PlayerOwnedMP;
    made.SinglePlayerLevelData = level ? std::optional(SinglePlayerLevelData()) : std::nullopt;
    return made;
}

class TemplateTest : public ServerTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");

    TemplateIDType Create(const Account& who, const GameTemplate& made) {
        return Client->Ask(Message::CreateTemplateAsync, who.Login(), made).Require();
    }
    /// `GetTemplate` as the device of `who` posts it, with its cookie, or as a stranger's without one.
    Reply<std::optional<GameTemplate>> Read(const Account* who, TemplateIDType id, bool level) {
        const PostClient::Answer answer = Client->Post(RequestFrame(Message::GetTemplateAsync, 7, id, level),
                                                       who ? "AuthToken=" + who->Cookie() : std::string());
        return ReadReply<std::optional<GameTemplate>>(answer.Body);
    }
    std::vector<std::string> Names(const Account& who, GetTemplatesType type) {
        std::vector<std::string> names;
        auto reply = Client->Ask(Message::GetTemplatesAsync, who.Login(), type);
        for (const GameTemplateInfo& info : reply.Require()) {
            names.push_back(info.Name);
        }
        return names;
    }
};

TEST_F(TemplateTest, APlayersTemplatesAndLevelsAreKeptWholeAndListedByKind) {
    GameTemplate rules = Made("  My rules ", false);
    rules.TemplateOwner = Bob.ID;                           // The server decides whose it is.
    rules.SinglePlayerLevelData = SinglePlayerLevelData();  // Only a level keeps it.
    const TemplateIDType rulesID = Create(Ann, rules);
    const TemplateIDType levelID = Create(Ann, Made("My level", true));
    EXPECT_GE(rulesID.GetValue(), server::Templates::kFirstID);
    EXPECT_EQ(levelID.GetValue(), rulesID.GetValue() + 1);

    const GameTemplate read = Client->Ask(Message::GetTemplateAsync, rulesID, false).Require();
    EXPECT_EQ(read.TemplateName, "My rules");
    EXPECT_EQ(read.TemplateOwner, Ann.ID);
    EXPECT_EQ(read.MapID, rules.MapID);
    EXPECT_EQ(read.InvitedPlayers.size(), rules.InvitedPlayers.size());
    EXPECT_FALSE(read.SinglePlayerLevelData);
    EXPECT_TRUE(Read(&Ann, levelID, false).Is(ErrorTypes::CannotGetSinglePlayerLevelAsTemplate));
    EXPECT_EQ(Read(&Ann, levelID, true).Require().SinglePlayerLevelData->State, SinglePlayerLevelState::Development);
    EXPECT_EQ(Client->Ask(Message::GetTemplateAsync, BuiltInTemplate::First, true).Require().ID,
              BuiltInTemplate::First);

    EXPECT_THAT(Names(Ann, GetTemplatesType::All), ElementsAre("My rules", "My level"));
    EXPECT_THAT(Names(Ann, GetTemplatesType::Templates), ElementsAre("My rules"));
    EXPECT_THAT(Names(Ann, GetTemplatesType::SinglePlayerLevels), ElementsAre("My level"));
    EXPECT_TRUE(Names(Bob, GetTemplatesType::All).empty());
    auto byID = Client->Ask(Message::GetTemplatesByIDAsync, Bob.Login(),
                            std::vector{levelID, TemplateIDType(3'000'000), BuiltInTemplate::Fog});
    ASSERT_EQ(byID.Require().size(), 1U) << "Ann's level is still hers alone";
    EXPECT_EQ(byID.Value->at(0).ID, BuiltInTemplate::Fog);
}

TEST_F(TemplateTest, ATemplateOrLevelNameIsHeldToTheRuleOfPlayersNames) {
    for (const bool level : {false, true}) {
        for (const std::string name : {"\x1b]0;owned\x07Rules", "My \u202Eslevel", "Hid\u2060den"}) {
            const auto made = Client->Ask(Message::CreateTemplateAsync, Ann.Login(), Made(name, level));
            EXPECT_TRUE(made.Is(ErrorTypes::ArgumentError)) << name;
        }
    }
    EXPECT_THAT(Names(Ann, GetTemplatesType::All), testing::IsEmpty());
}

TEST_F(TemplateTest, ALevelInDevelopmentIsReadByItsDesignerAloneAndByAnyoneOncePublic) {
    const TemplateIDType levelID = Create(Ann, Made("Secret level", true));
    EXPECT_EQ(Read(&Ann, levelID, true).Require().TemplateName, "Secret level");
    SocketClient annsSocket(Port(), Ann.Cookie());
    EXPECT_EQ(annsSocket.Ask(Message::GetTemplateAsync, levelID, true).Require().TemplateName, "Secret level");
    // To anyone else it is as if there were none, whichever way they ask.
    for (const Account* stranger : {static_cast<const Account*>(nullptr), &Bob}) {
        for (const bool asLevel : {true, false}) {
            EXPECT_TRUE(Read(stranger, levelID, asLevel).Is(ErrorTypes::GameTemplateKeyNotFound))
                << (stranger ? "Bob" : "signed out") << (asLevel ? " as a level" : " as a template");
        }
    }
    SocketClient bobsSocket(Port(), Bob.Cookie());
    EXPECT_TRUE(bobsSocket.Ask(Message::GetTemplateAsync, levelID, true).Is(ErrorTypes::GameTemplateKeyNotFound));
    EXPECT_TRUE(Client->Ask(Message::GetTemplatesByIDAsync, Bob.Login(), std::vector{levelID}).Require().empty());
    EXPECT_EQ(Client->Ask(Message::GetTemplatesByIDAsync, Ann.Login(), std::vector{levelID}).Require().size(), 1U);

    GameTemplate published = Read(&Ann, levelID, true).Require();
    published.SinglePlayerLevelData->State = SinglePlayerLevelState::Public;
    Core().Db.Write([&](server::Transaction& db) { server::Templates(db).Save(published); });
    EXPECT_EQ(Read(nullptr, levelID, true).Require().TemplateName, "Secret level");
    EXPECT_EQ(Read(&Bob, levelID, true).Require().TemplateName, "Secret level");
}

TEST_F(TemplateTest, OnlyTheOwnerChangesATemplateAndALevelOnlyWhileInDevelopment) {
    const TemplateIDType levelID = Create(Ann, Made("Level", true));
    GameTemplate edited = Made("Edited", true);
    edited.ID = levelID;
    EXPECT_TRUE(Client->Ask(Message::UpdateTemplateAsync, Bob.Login(), edited)
                    .Is(ErrorTypes::CannotUpdateSomeoneElsesTemplate));
    EXPECT_TRUE(Client->Ask(Message::DeleteTemplateAsync, Bob.Login(), levelID)
                    .Is(ErrorTypes::CannotDeleteSomeoneElsesTemplate));
    EXPECT_FALSE(Client->Ask(Message::UpdateTemplateAsync, Ann.Login(), edited).Error);
    EXPECT_EQ(Read(&Ann, levelID, true).Require().TemplateName, "Edited");

    GameTemplate asRules = Made("Rules", false);
    asRules.ID = levelID;
    EXPECT_TRUE(Client->Ask(Message::UpdateTemplateAsync, Ann.Login(), asRules)
                    .Is(ErrorTypes::CannotChangeSinglePlayerLevelCategory));
    GameTemplate published = edited;
    published.TemplateOwner = Ann.ID;
    published.SinglePlayerLevelData->State = SinglePlayerLevelState::Public;
    EXPECT_TRUE(Client->Ask(Message::UpdateTemplateAsync, Ann.Login(), published)
                    .Is(ErrorTypes::CannotChangeSinglePlayerLevelState));

    Core().Db.Write([&](server::Transaction& db) { server::Templates(db).Save(published); });
    EXPECT_TRUE(
        Client->Ask(Message::UpdateTemplateAsync, Ann.Login(), edited).Is(ErrorTypes::CannotUpdateNonDevelopmentLevel));
    EXPECT_TRUE(Client->Ask(Message::DeleteTemplateAsync, Ann.Login(), levelID)
                    .Is(ErrorTypes::CannotDeleteNonDevelopmentLevel));

    const TemplateIDType rulesID = Create(Ann, Made("Rules", false));
    EXPECT_FALSE(Client->Ask(Message::DeleteTemplateAsync, Ann.Login(), rulesID).Error);
    EXPECT_TRUE(Client->Ask(Message::GetTemplateAsync, rulesID, false).Is(ErrorTypes::GameTemplateKeyNotFound));
}

TEST_F(TemplateTest, WhatCannotBeAPlayersTemplateIsRefused) {
    const auto refusal = [&](const GameTemplate& made) {
        const auto reply = Client->Ask(Message::CreateTemplateAsync, Ann.Login(), made);
        return reply.Error ? reply.Error->ErrorType : ErrorTypes::ServerError;
    };
    EXPECT_EQ(refusal(Made("   ", false)), ErrorTypes::TemplateMustHaveName);
    EXPECT_EQ(refusal(Made(std::string(101, 'x'), false)), ErrorTypes::StringTooLong);
    GameTemplate builtIn = Made("Built in", false);
    builtIn.TemplateCategory = TemplateCategoryType::BuiltInMP;
    EXPECT_EQ(refusal(builtIn), ErrorTypes::CannotCreateBuiltInTemplate);
    GameTemplate publicLevel = Made("Level", true);
    publicLevel.SinglePlayerLevelData->State = SinglePlayerLevelState::Public;
    EXPECT_EQ(refusal(publicLevel), ErrorTypes::CannotChangeSinglePlayerLevelState);
    EXPECT_TRUE(Client->Ask(Message::CreateTemplateAsync, Auth(), Made("Rules", false)).Is(ErrorTypes::AuthFailed));
}

TEST_F(TemplateTest, APlayerKeepsAThousandTemplatesAndLevelsEachStoredInAMebibyteAtMost) {
    ASSERT_FALSE(Client->Ask(Message::CreateTemplateAsync, Ann.Login(), Made("Mine", false)).Error);
    Core().Db.Write([&](server::Transaction& db) {
        for (int n = 1; n < 1000; ++n) {
            db.Execute(
                "INSERT INTO templates (owner, category, name, map, created, record) VALUES (?, 1, 'x', 1, 0, "
                "x'00')",
                {std::int64_t{Ann.ID.GetValue()}});
        }
    });
    const auto full = Client->Ask(Message::CreateTemplateAsync, Ann.Login(), Made("Level", true));
    ASSERT_TRUE(full.Is(ErrorTypes::DenialOfService));
    EXPECT_EQ(ServerRefusals::ForThePlayer(full.Error->ExtraInfo.value_or("")),
              "The server keeps no more than 1000 templates and levels of yours");

    // A level names the bots of its slots, as many as its designer likes, which its stored form is held to.
    GameTemplate made = Made("Named", true);
    const auto name = [&](int slots) {
        made.SinglePlayerLevelData->SetNames.clear();
        for (int slot = 0; slot < slots; ++slot) {
            made.SinglePlayerLevelData->SetNames.emplace(SlotType(slot), std::string(4000, 'n'));
        }
    };
    name(300);
    EXPECT_TRUE(Client->Ask(Message::CreateTemplateAsync, Bob.Login(), made).Is(ErrorTypes::StringTooLong));
    name(20);
    made.ID = Create(Bob, made);
    name(300);
    EXPECT_TRUE(Client->Ask(Message::UpdateTemplateAsync, Bob.Login(), made).Is(ErrorTypes::StringTooLong));
}

}  // namespace
}  // namespace quorvel::test
