#include "shared/model/mods/mod.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/messages/community_message_types.hpp"
#include "shared/foundation/messages/game_action_message_types.hpp"
#include "shared/foundation/messages/game_message_types.hpp"
#include "shared/foundation/messages/lobby_message_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/messages/turn_message_types.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/model/mods/mod_game.hpp"
#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

using CompressionUtility::CompressString;
using CompressionUtility::DecompressString;

Mod ModWithFile(const std::string& name) {
    Mod mod = Mod::Create(ModIDType(7), PlayerIDType(9), " Tanks ", std::nullopt);
    mod.SetCodeFiles({{name, {"-- a < b\n\tprint('😀')", "v1"}}});
    return mod;
}

TEST(Mod, CarriesItsFilesAcrossTheWire) {
    Mod mod = ModWithFile("Server_Created.lua");
    mod.SetOtherFiles({{"a.png", {{1, 2, 3}, "v2"}}});
    EXPECT_EQ(DecompressString(mod.OtherFilesCompressed()), R"([{"Name":"a.png","Contents":"AQID","ETag":"v2"}])");

    const Mod received = DeserializeBinaryHelper<Mod>(SerializeBinaryHelper(mod));
    EXPECT_EQ(received.CodeFiles(), mod.CodeFiles());
    EXPECT_EQ(received.OtherFiles(), mod.OtherFiles());
    EXPECT_TRUE(received.IsDevelopmentMod());
    EXPECT_EQ(ModInfo::Create(received).ToString(), "ID=7 Name=Tanks");
}

TEST(Mod, DamagedPackagesAreRefused) {
    const std::string file = R"(<File Name="a" Code="b" ETag=""/>)";
    EXPECT_EQ(UnpackCodeFiles(CompressString("<Mod>" + file + "<Other/></Mod>")), (ModCodeFiles{{"a", {"b", ""}}}));
    EXPECT_ANY_THROW(UnpackCodeFiles(CompressString("<Mod>" + file + file + "</Mod>")));
    EXPECT_THROW(UnpackCodeFiles(CompressString(R"(<Mod><File Name="a"/></Mod>)")), UserConsumeableException);
    for (const char* json : {"{}", "[1]", R"([{"Name":"a"}])", R"([{"Name":"a","Contents":"*","ETag":""}])"}) {
        EXPECT_ANY_THROW(UnpackOtherFiles(CompressString(json))) << json;
    }
}

TEST(Mod, RecordsMatchTheirWireForms) {
    Mod mod;
    mod.ID = ModIDType(7);
    mod.Name = "N";
    mod.CreatedBy = PlayerIDType(9);
    mod.CreatedDate = mod.LastModifiedDate = SharedUtility::BaseDateTime;
    mod.Approved = ModApprovedStatus::ApprovedPrivate;
    mod.Category = ModCategory::Promoted;
    mod.IsTrusted = true;
    mod.GithubLink = "G";
    mod.Description = "D";
    mod.DescriptionETag = "E";
    mod.Tags = {"T"};
    test::ExpectWire(mod, "#3 #2 01 #0 #9 00 ~0 01 'D' 01 'E' 01 'G' #7 01 ~0 01 'N' 01 #0 01 #1 01 'T' 00");

    ModInfo info = ModInfo::Create(mod);
    info.DetailsOpt = {mod.ID, mod.CreatedDate, "P", 4, 5};
    test::ExpectWire(info, "#3 #2 #9 00 01 'D' 01 ~0 #7 #4 #5 01 'P' 01 'G' #7 01 ~0 01 'N' 01 #1 01 'T' 00");
    test::ExpectWire(ModReport{1, mod.ID, mod.CreatedDate, std::nullopt, Bytes{0xAB}, std::nullopt, true},
                     "~0 01 #1 00 01 #1 AB #7 00");
    test::ExpectWire(ModGame{mod.ID}, "#7 01 '<Root/>'");
}

TEST(Mod, TheHooksOfATurnShareOneFile) {
    const Mod mod = ModWithFile("Server_AdvanceTurn.lua");
    for (int hook = 0; hook <= 13; ++hook) {
        EXPECT_EQ(mod.HandlesHook(static_cast<ModHook>(hook)), hook >= 10 && hook <= 12) << hook;
    }
    EXPECT_EQ(FilenameForHook(ModHook::ServerClient_ValidateOrders), "ServerClient_ValidateOrders.lua");
}

TEST(Mod, KnowsWhichMessagesRunItsCode) {
    const struct {
        const char* File;
        MessageType Message;
        bool InGame;
        bool InTournament;
    } cases[] = {
        {"Server_Created.lua", MessageTypes::SendOrders, false, true},
        {"Server_Created.lua", MessageTypes::CreateGame, true, true},
        {"Server_Created.lua", MessageTypes::AcceptGame, false, false},
        {"Server_StartGame.lua", MessageTypes::CreateGame, false, true},
        {"Server_StartGame.lua", MessageTypes::BootPlayer, true, true},
        {"Server_StartGame.lua", MessageTypes::SendOrders, false, true},
        {"Server_StartDistribution.lua", MessageTypes::SendTerritoryPicks, false, false},
        {"Server_AdvanceTurn.lua", MessageTypes::SendOrders, true, true},
        {"Server_GameCustomMessage.lua", MessageTypes::GameCustomMessage, true, true},
    };
    for (const auto& [file, message, inGame, inTournament] : cases) {
        EXPECT_EQ(ModWithFile(file).HooksMessage(message, false), inGame) << file << ToString(message);
        EXPECT_EQ(ModWithFile(file).HooksMessage(message, true), inTournament) << file << ToString(message);
    }
    EXPECT_THROW(ModWithFile("a.lua").HooksMessage(MessageTypes::GetTags, false), InvalidOperationException);
}

TEST(Mod, RepositoryLinksMustBeOnTheHost) {
    const Regex pattern = Mod::GithubRegex("code.test");
    const auto match = pattern.Match("https://code.test/a-b/mods.v2/tree/main/Tanks/My%20Mod");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->Group("RepoName"), "mods.v2");
    EXPECT_EQ(match->Group("Path"), "Tanks/My%20Mod");
    EXPECT_TRUE(pattern.IsMatch("https://code.test/a/b/"));
    for (const char* link : {"http://code.test/a/b", "https://codeXtest/a/b", "https://code.test/a",
                             "https://code.test/a/b/tree/dev/x", "https://code.test/a/b\n"}) {
        EXPECT_FALSE(pattern.IsMatch(link)) << link;
    }
}

TEST(Mod, SpecialUnitImagesAreChecked) {
    const auto check = [](const ModOtherFiles& files) {
        return ValidateOtherFiles(files, [](ByteSpan image) {
            return image.empty() ? throw FormatError("no image") : ImageSize{image[0], image[1]};
        });
    };
    ModOtherFiles files{{"readme.txt", {}}};
    for (char name = 'a'; name <= 'e'; ++name) {
        files[fmt::format("SpecialUnitImages/{}.png", name)] = {{60, 100}};
    }
    EXPECT_EQ(check(files), std::nullopt);
    files["SpecialUnitImages/f.png"] = {};
    EXPECT_EQ(check(files), "You cannot have more than 5 special unit images.");
    EXPECT_THAT(*check({{"SpecialUnitImages/a.PNG", {}}}), testing::StartsWith("Special unit images must end in"));
    EXPECT_THAT(*check({{"SpecialUnitImages/a.png", {}}}), testing::StartsWith("Failed to parse image"));
    EXPECT_THAT(*check({{"SpecialUnitImages/a.png", {{61, 10}}}}), testing::EndsWith("a.png is 61x10"));
    EXPECT_THAT(*check({{"SpecialUnitImages/a.png", {{10, 101}}}}), testing::EndsWith("a.png is 10x101"));
}

}  // namespace
}  // namespace quorvel
