#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "client/platform/openers/developers.hpp"
#include "client/screens/mods/development/edit_mod_dialog.hpp"
#include "client/screens/mods/development/mod_development_dialog.hpp"
#include "client/screens/mods/development/mod_folder.hpp"
#include "client/screens/mods/mod_cache.hpp"
#include "client/shell/vm_shared.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/dialogs/tags_dialog.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/messages/mod_message_types.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/paths.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

void Write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Names(const auto& files) {
    std::vector<std::string> names;
    for (const auto& [name, file] : files) {
        names.push_back(name);
    }
    return names;
}

TEST(ModFolders, ReadEveryRegularFileBelowAndNoLink) {
    test::TempDir outside;
    Write(outside.Path() / "secret.txt", "not the mod's");
    test::TempDir folder;
    Write(folder.Path() / "Client_PresentMenuUI.lua", "x = 1");
    Write(folder.Path() / "sub" / "deeper" / "Util.lua", "y = 2");
    Write(folder.Path() / "images" / "unit.png", "png");
    fs::create_symlink(outside.Path() / "secret.txt", folder.Path() / "linked.lua");
    fs::create_directory_symlink(outside.Path(), folder.Path() / "elsewhere");
    const ModFolderFiles files = ModFolder::Read(folder.Path());
    EXPECT_THAT(Names(files.Code), UnorderedElementsAre("Client_PresentMenuUI.lua", "sub/deeper/Util.lua"));
    EXPECT_THAT(Names(files.Other), ElementsAre("images/unit.png"));
    EXPECT_EQ(files.Code.at("sub/deeper/Util.lua").Code, "y = 2");
}

TEST(ModFolders, ARefusedUploadLeavesTheWorkingModWhole) {
    Mod live = Mod::Create(ModIDType(4), PlayerIDType(7), "Armies", std::nullopt);
    live.SetCodeFiles({{"Client_PresentMenuUI.lua", {.Code = "old"}}});
    ModFolderFiles upload{.Code = {{"Client_PresentMenuUI.lua", {.Code = "new"}}},
                          .Other = {{"SpecialUnitImages/unit.png", {.Contents = Bytes{1, 2, 3}}}}};
    const auto tooWide = [](ByteSpan) { return ImageSize{.Width = 500, .Height = 10}; };
    try {
        ModFolder::Reloaded(live, upload, tooWide);
        FAIL() << "the image is refused";
    } catch (const ServerException& error) {
        EXPECT_EQ(error.ErrorType, ErrorTypes::ModFilesInvalid);
    }
    EXPECT_EQ(live.CodeFiles().at("Client_PresentMenuUI.lua").Code, "old");
    EXPECT_THAT(Names(live.OtherFiles()), IsEmpty());

    const auto fits = [](ByteSpan) { return ImageSize{.Width = 20, .Height = 20}; };
    const auto reloaded = ModFolder::Reloaded(live, upload, fits);
    EXPECT_EQ(reloaded->CodeFiles().at("Client_PresentMenuUI.lua").Code, "new");
    EXPECT_EQ(reloaded->Name, "Armies");
}

TEST(ModFigures, PerformanceAndReportsReadAsTheirCounts) {
    EXPECT_EQ(ModPerformance::AverageText(R"({"a":{"spent":10,"times":4},"b":{"spent":1,"times":2}})"), "1.5ms avg");
    EXPECT_EQ(ModPerformance::AverageText("{}"), std::nullopt);
    EXPECT_ANY_THROW(ModPerformance::AverageText(R"({"a":{"spent":10}})")) << "a member lacks its count";
    EXPECT_EQ(EditModDialog::PerformanceText(R"({"z":{"spent":3,"times":1},"a":{"spent":5,"times":2}})"),
              "Performance data from last 30 days: \na: 2.5ms avg (2 calls)\nz: 3ms avg (1 call)");
    EXPECT_EQ(EditModDialog::ReportsText({.NumRecentErrors = 1, .NumRecentErrorsUnDeleted = 0}),
              "1 error in last 30 days\n0 un-triaged errors for you to review");
    EXPECT_EQ(EditModDialog::StateText(ModApprovedStatus::ApprovedPrivate), "State: Private");
    EXPECT_THROW(EditModDialog::StateText(ModApprovedStatus::BackcompatPub), std::invalid_argument);
}

struct ModDevelopment : testing::Test, test::TestApp {
    test::FakeServer Server;
    test::TempDir Folder;

    ModDevelopment() {
        Server.On(Message::GetMyGamesAsync, [](auto&&...) { return MyGamesReturn(); });
        SignIn::DoSignIn(Player::Create(PlayerIDType(7), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "t"));
        Settle();
        Server.AnswerAll();
        Settle();
    }
    ~ModDevelopment() override { LocalHost::Current().ModCache.clear(); }

    ModDevelopmentDialogRow& OpenWith(ModInfo mod) {
        Open::ModDevelopment(Stack());
        Server.Take(Message::GetModInfosAsync).Answer(std::vector<ModInfo>{std::move(mod)});
        Settle();
        return Shown<ModDevelopmentDialogRow>();
    }
};

TEST_F(ModDevelopment, ReloadingAFolderUploadsItAndReplacesTheModOnlyOnceTheServerTakesIt) {
    Mod mod = Mod::Create(ModIDType(4), PlayerIDType(7), "Armies", std::nullopt);
    mod.LocalDirectory = Folder.Path().string();
    LocalHost::Current().ModCache[mod.ID] = std::make_shared<const Mod>(mod);
    ModDevelopmentDialogRow& row = OpenWith(ModInfo::Create(mod));
    EXPECT_EQ(row.MainLabel->Text(), RichTextUtility::Literal("Armies") + " (development)");
    const auto codeFiles = [&] { return Names(LocalHost::Current().ModCache.at(mod.ID)->CodeFiles()); };

    // Code that does not load is stopped on the device, and nothing is sent.
    Write(Folder.Path() / "Client_PresentMenuUI.lua", "function (");
    Click(row.ReloadCodeBtn);
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("Lua code failed verification check."));
    Click("Okay");
    EXPECT_THAT(Server.Pending(), testing::Not(testing::Contains(MessageTypes::UploadDevelopmentMod)));
    EXPECT_THAT(codeFiles(), IsEmpty());

    // Files that the server refuses leave the device's copy as it was.
    Write(Folder.Path() / "Client_PresentMenuUI.lua", "function Client_PresentMenuUI() end");
    Click(row.ReloadCodeBtn);
    Server.Take(Message::UploadDevelopmentModAsync).Fail(ErrorTypes::ModFilesInvalid, "Image too large");
    Settle();
    EXPECT_EQ(AlertText(), "Image too large");
    Click("Okay");
    EXPECT_THAT(codeFiles(), IsEmpty());

    // Taken: the mod as the server now holds it, still read from the author's folder.
    Click(row.ReloadCodeBtn);
    auto upload = Server.Take(Message::UploadDevelopmentModAsync);
    EXPECT_EQ(std::get<1>(upload.Arguments), mod.ID);
    EXPECT_THAT(Names(UnpackCodeFiles(std::get<2>(upload.Arguments))), ElementsAre("Client_PresentMenuUI.lua"));
    Mod stored = mod;
    stored.LocalDirectory.reset();
    stored.SetCodeFiles(UnpackCodeFiles(std::get<2>(upload.Arguments)));
    upload.Answer(std::optional(stored));
    Settle();
    EXPECT_THAT(codeFiles(), ElementsAre("Client_PresentMenuUI.lua"));
    EXPECT_EQ(LocalHost::Current().ModCache.at(mod.ID)->LocalDirectory, Folder.Path().string());

    // Published from its edit dialog, the same folder goes to the server for every game, and so does each reload.
    Click(row.EditBtn);
    Server.Take(Message::GetMyModDetailsAsync).Answer(std::optional(ModInfo::Create(mod)));
    Settle();
    auto& edit = Shown<EditModDialog>();
    EXPECT_FALSE(edit.StateBtn->Owner().IsActiveSelf()) << "a mod in development cannot ask to be public";
    Click(edit.PublishBtn);
    Click("Yes, publish");
    auto publish = Server.Take(Message::PublishModAsync);
    EXPECT_THAT(Names(UnpackCodeFiles(std::get<2>(publish.Arguments))), ElementsAre("Client_PresentMenuUI.lua"));
    stored.GithubLink = "/Mod?ModID=4";
    publish.Answer(std::optional(stored));
    Settle();
    EXPECT_EQ(row.MainLabel->Text(), RichTextUtility::Literal("Armies"));
    EXPECT_FALSE(row.ReloadCodeBtn->IsInteractable()) << "for a moment after each publication";
    Skip(TimeSpan::FromSeconds(2.1));
    Write(Folder.Path() / "Server_Created.lua", "function Server_Created() end");
    Click(row.ReloadCodeBtn);
    EXPECT_THAT(Names(UnpackCodeFiles(std::get<2>(Server.Take(Message::PublishModAsync).Arguments))),
                testing::UnorderedElementsAre("Client_PresentMenuUI.lua", "Server_Created.lua"));
}

// The server tells every device of the author of each upload, the one that sent it too: that one reloads the mod
// once, whichever of the reply and the notice comes first, and still takes a version that another device sent.
TEST_F(ModDevelopment, AnUploadReloadsTheModOnceOnTheDeviceThatSentIt) {
    Mod mod = Mod::Create(ModIDType(4), PlayerIDType(7), "Armies", std::nullopt);
    mod.LocalDirectory = Folder.Path().string();
    LocalHost::Current().ModCache[mod.ID] = std::make_shared<const Mod>(mod);
    ModDevelopmentDialogRow& row = OpenWith(ModInfo::Create(mod));
    int reloads = 0;
    ModCache::ModUpdated().Add([&](const std::shared_ptr<const Mod>&) { ++reloads; });
    // What the server keeps of an upload, as both its reply and a later fetch bring it.
    const auto kept = [&](const auto& upload, int minute) {
        Mod stored = mod;
        stored.LocalDirectory.reset();
        stored.SetCodeFiles(UnpackCodeFiles(std::get<2>(upload.Arguments)));
        stored.LastModifiedDate = DateTime::Utc({2026, 5, 1, 12, minute});
        stored.CreatedByInfo = PlayerInfo2{.Name = "Ada"};
        return DeserializeBinaryHelper<Mod>(SerializeBinaryHelper(stored));
    };

    Write(Folder.Path() / "Client_PresentMenuUI.lua", "function Client_PresentMenuUI() end");
    Click(row.ReloadCodeBtn);
    auto first = Server.Take(Message::UploadDevelopmentModAsync);
    const Mod firstKept = kept(first, 1);
    first.Answer(std::optional(firstKept));
    Settle();
    ModCache::FetchedMod(firstKept);
    EXPECT_EQ(reloads, 1) << "the notice after the reply";

    Write(Folder.Path() / "Server_Created.lua", "function Server_Created() end");
    Click(row.ReloadCodeBtn);
    auto second = Server.Take(Message::UploadDevelopmentModAsync);
    const Mod secondKept = kept(second, 2);
    ModCache::FetchedMod(secondKept);
    second.Answer(std::optional(secondKept));
    Settle();
    EXPECT_EQ(reloads, 2) << "the notice before the reply";
    EXPECT_EQ(LocalHost::Current().ModCache.at(mod.ID)->LocalDirectory, Folder.Path().string());

    Mod fromElsewhere = secondKept;
    fromElsewhere.LastModifiedDate = DateTime::Utc({2026, 5, 1, 12, 3});
    ModCache::FetchedMod(DeserializeBinaryHelper<Mod>(SerializeBinaryHelper(fromElsewhere)));
    EXPECT_EQ(reloads, 3) << "a version that another device uploaded";
    EXPECT_EQ(LocalHost::Current().ModCache.at(mod.ID)->LastModifiedDate, fromElsewhere.LastModifiedDate);
}

// The server tells every device of the author of each upload and names its version: the device that sent it fetches
// nothing back, whichever of the reply and the news comes first, while news of what another device sent is fetched,
// once, also when it comes during an upload of this device's own.
TEST_F(ModDevelopment, TheNewsOfAnUploadIsFetchedOnlyWhereThatVersionIsMissing) {
    VMShared::Init();
    Mod mod = Mod::Create(ModIDType(4), PlayerIDType(7), "Armies", std::nullopt);
    mod.LocalDirectory = Folder.Path().string();
    LocalHost::Current().ModCache[mod.ID] = std::make_shared<const Mod>(mod);
    ModDevelopmentDialogRow& row = OpenWith(ModInfo::Create(mod));
    Write(Folder.Path() / "Client_PresentMenuUI.lua", "function Client_PresentMenuUI() end");
    const auto changedAt = [](int minute) { return DateTime::Utc({2026, 5, 1, 12, minute}); };
    const auto tell = [&](std::optional<int> minute) {
        nlohmann::json news = {{"command", "ModUpdated"}, {"ModID", 4}};
        if (minute) {
            news["Version"] = SharedUtility::MillisecondsSinceEpoch(changedAt(*minute));
        }
        Server.Push(Message::HandleGenericDown, news.dump());
        Settle();
    };
    const auto answer = [&](int minute) {
        auto upload = Server.Take(Message::UploadDevelopmentModAsync);
        Mod stored = mod;
        stored.LocalDirectory.reset();
        stored.SetCodeFiles(UnpackCodeFiles(std::get<2>(upload.Arguments)));
        stored.LastModifiedDate = changedAt(minute);
        upload.Answer(std::optional(DeserializeBinaryHelper<Mod>(SerializeBinaryHelper(stored))));
        Settle();
    };
    const auto fetches = [&] { return std::ranges::count(Server.Pending(), MessageTypes::GetModsByID); };

    Click(row.ReloadCodeBtn);
    tell(1);
    EXPECT_EQ(fetches(), 0) << "the news before the reply";
    answer(1);
    EXPECT_EQ(fetches(), 0) << "the reply brought that version";

    Click(row.ReloadCodeBtn);
    answer(2);
    tell(2);
    EXPECT_EQ(fetches(), 0) << "the news after the reply";

    Click(row.ReloadCodeBtn);
    tell(3);
    tell(4);
    EXPECT_EQ(fetches(), 0);
    answer(3);
    EXPECT_EQ(fetches(), 1) << "another device's version, told during this one's upload";
    Mod fromElsewhere = mod;
    fromElsewhere.LastModifiedDate = changedAt(4);
    Server.Take(Message::GetModsByIDAsync).Answer(std::vector{fromElsewhere});
    Settle();
    EXPECT_EQ(LocalHost::Current().ModCache.at(mod.ID)->LastModifiedDate, changedAt(4));

    tell(std::nullopt);
    EXPECT_EQ(fetches(), 1) << "news that names no version";
}

TEST_F(ModDevelopment, AModWithoutAFolderSaysSoAndTheCreateDialogChecksItsFields) {
    Mod mod = Mod::Create(ModIDType(4), PlayerIDType(7), "Armies", std::nullopt);
    LocalHost::Current().ModCache[mod.ID] = std::make_shared<const Mod>(mod);
    ModDevelopmentDialogRow& row = OpenWith(ModInfo::Create(mod));
    Click(row.ReloadCodeBtn);
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("This mod has no local directory assigned."));
    Click("Okay");
    // A folder that has gone is named as it was typed, markup and all.
    const std::string gone = (Folder.Path() / "<b>gone</b>").string();
    mod.LocalDirectory = gone;
    LocalHost::Current().ModCache[mod.ID] = std::make_shared<const Mod>(mod);
    Click(row.ReloadCodeBtn);
    EXPECT_EQ(AlertText(), "The local directory does not exist: " + gone +
                               "\nPlease check the path. You can change it with the edit button.");
    Click("Okay");

    Click(Shown<ModDevelopmentDialog>().CreateNewModBtn);
    auto& create = Shown<CreateModDialog>();
    EXPECT_TRUE(create.DevelopmentToggle->IsOn());
    Click(create.SubmitBtn);
    EXPECT_EQ(AlertText(), "You must provide a name");
    Click("Okay");
    Fill(create.NameBox, "Fog of war");
    Fill(create.LocalDirectoryBox, (Folder.Path() / "missing").string());
    Click(create.SubmitBtn);
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("The following directory does not exist on your hard drive: "));
    Click("Okay");
    Click(create.DevelopmentToggle);
    Fill(create.LocalDirectoryBox, "");
    Click(create.SubmitBtn);
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("Please give the folder that holds the mod's files"));
    Click("Okay");

    Click(create.DevelopmentToggle);
    Fill(create.LocalDirectoryBox, "");
    Click(create.SubmitBtn);
    auto made = Server.Take(Message::CreateModAsync);
    EXPECT_EQ(std::get<1>(made.Arguments), "Fog of war");
    EXPECT_EQ(std::get<2>(made.Arguments), std::nullopt);
    made.Answer(ModIDType(9));
    Settle();
    ASSERT_TRUE(LocalHost::Current().ModCache.contains(ModIDType(9)));
    EXPECT_EQ(AlertText(), std::nullopt) << "a new mod without a folder reloads silently";
    EXPECT_EQ(Controller().Owner().GetAllInChildren<ModDevelopmentDialogRow>().size(), 2u);
}

// Where the game names a code host, a published mod takes its files from its repository, which the server reads
// again at each reload.
TEST_F(ModDevelopment, AModFromARepositoryChecksItsLinkAndIsRefreshedByTheServer) {
    const std::string host = std::exchange(Deployment().CodeHost, "code.test");
    Open::ModDevelopment(Stack());
    Server.Take(Message::GetModInfosAsync).Answer(std::vector<ModInfo>());
    Settle();
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        Click(Shown<ModDevelopmentDialog>().CreateNewModBtn);
        auto& create = Shown<CreateModDialog>();
        Fill(create.NameBox, "Beacons");
        EXPECT_FALSE(create.GithubBox->Owner().IsActiveInHierarchy()) << "a mod in development has a folder";
        Click(create.DevelopmentToggle);
        EXPECT_TRUE(create.GithubBox->Owner().IsActiveInHierarchy());
        EXPECT_FALSE(create.LocalDirectoryBox->Owner().IsActiveInHierarchy()) << "its files come from the link";
        EXPECT_THAT(Ui.LayoutProblems(), IsEmpty());
        Click(create.SubmitBtn);
        EXPECT_THAT(AlertText().value_or(""), HasSubstr("Please provide a GitHub url."));
        Click("Okay");
        for (const char* refused : {"https://elsewhere.test/ann/beacons", "https://code.test/ann/beacons/tree/dev/x",
                                    "https://code.test/ann"}) {
            Fill(create.GithubBox, refused);
            EXPECT_EQ(create.GithubUrlFeedbackLabel->Text(), "") << refused;
            Click(create.SubmitBtn);
            EXPECT_EQ(AlertText(),
                      "Please verify the GitHub link is correct and is in the format of the provided examples.");
            Click("Okay");
        }
        Fill(create.GithubBox, "https://code.test/ann/beacons/");
        EXPECT_EQ(create.GithubUrlFeedbackLabel->Text(),
                  RichTextUtility::Literal("GitHub user name: ann   Repo name: beacons"));
        Fill(create.GithubBox, " https://code.test/ann/beacons/tree/main/mods/beacons ");
        EXPECT_EQ(create.GithubUrlFeedbackLabel->Text(),
                  RichTextUtility::Literal("GitHub user name: ann   Repo name: beacons  Path: mods/beacons"));
        EXPECT_THAT(Ui.LayoutProblems(), IsEmpty());
        test::SaveAsShown(*this, "mod-repository-link");
        if (screen.Size.x < 1000) {
            break;
        }
        create.CloseDialog();
        Settle();
    }
    auto& create = Shown<CreateModDialog>();
    Click(create.SubmitBtn);
    Server.Take(Message::GetTagsAsync).Answer(std::optional(std::vector<std::string>{"Fog"}));
    Settle();
    Click(Shown<TagsDialog>().SaveBtn);
    auto made = Server.Take(Message::CreateModAsync);
    EXPECT_EQ(std::get<2>(made.Arguments), "https://code.test/ann/beacons/tree/main/mods/beacons");
    made.Answer(ModIDType(9));
    Settle();
    EXPECT_EQ(LocalHost::Current().ModCache.at(ModIDType(9))->LocalDirectory, std::nullopt);

    // The new mod's files are read at once; a repository that the server cannot read says so.
    auto& row = Shown<ModDevelopmentDialogRow>();
    EXPECT_EQ(row.MainLabel->Text(), RichTextUtility::Literal("Beacons"));
    auto first = Server.Take(Message::RefreshModFromGithubAsync);
    EXPECT_EQ(std::get<1>(first.Arguments), ModIDType(9));
    first.Fail(ErrorTypes::GithubLinkInvalid);
    Settle();
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("The GitHub link provided is not valid or not accessible."));
    test::LookAtEachSize(*this, test::kBothSizes, "The refused link", "mod-repository-refused",
                         {.Rest = [this] { Settle(); }, .Then = test::kPhoneScreen});
    Click("Okay");
    Click(row.ReloadCodeBtn);
    Server.Take(Message::RefreshModFromGithubAsync).Fail(ErrorTypes::ModFilesInvalid, "Lua code failed");
    Settle();
    EXPECT_EQ(AlertText(), "Lua code failed");
    Click("Okay");
    EXPECT_THAT(Names(LocalHost::Current().ModCache.at(ModIDType(9))->CodeFiles()), IsEmpty());

    Click(row.ReloadCodeBtn);
    Mod refreshed = *LocalHost::Current().ModCache.at(ModIDType(9));
    refreshed.SetCodeFiles({{"Client_PresentSettingsUI.lua", {.Code = "function Client_PresentSettingsUI() end"}}});
    Server.Take(Message::RefreshModFromGithubAsync).Answer(std::optional(refreshed));
    Settle();
    EXPECT_THAT(Names(LocalHost::Current().ModCache.at(ModIDType(9))->CodeFiles()),
                ElementsAre("Client_PresentSettingsUI.lua"));
    EXPECT_FALSE(row.ReloadCodeBtn->IsInteractable()) << "for two seconds after each refresh";
    Skip(TimeSpan::FromSeconds(1.9));
    EXPECT_FALSE(row.ReloadCodeBtn->IsInteractable());
    Skip(TimeSpan::FromSeconds(0.2));
    EXPECT_TRUE(row.ReloadCodeBtn->IsInteractable());

    // Its edit dialog shows the link, and no folder.
    Click(row.EditBtn);
    ModInfo info = ModInfo::Create(refreshed);
    Server.Take(Message::GetMyModDetailsAsync).Answer(std::optional(info));
    Settle();
    auto& edit = Shown<EditModDialog>();
    EXPECT_EQ(edit.GithubLink->Text(),
              "Github Url: " + RichTextUtility::Literal("https://code.test/ann/beacons/tree/main/mods/beacons"));
    EXPECT_FALSE(edit.LocalDirectoryContainer->IsActiveSelf());
    Deployment().CodeHost = host;
}

/// The edit dialog as a mod author on a desktop or a phone clicks it.
struct ModDevelopmentAtEachSize : ModDevelopment, testing::WithParamInterface<engine::ScreenInfo> {
    ModDevelopmentAtEachSize() { Ui.Resize(GetParam()); }
};

// The edit dialog stands over the workbench, and its prompts over both.
TEST_P(ModDevelopmentAtEachSize, TheEditDialogAsksForAFolderAndANameOverItself) {
    const ModInfo mod{.ID = ModIDType(4), .Name = "Armies"};
    ModDevelopmentDialogRow& row = OpenWith(mod);
    Click(row.EditBtn);
    Server.Take(Message::GetMyModDetailsAsync).Answer(std::optional(mod));
    Settle();
    auto& edit = Shown<EditModDialog>();
    EXPECT_EQ(edit.LocalDirectoryLabel->PlainText(),
              "Local Directory Missing: Please click Change to provide source code.");

    Click(edit.ChangeLocalDirectoryBtn);
    Fill(Shown<PromptForStringDialog>().Box, (Folder.Path() / "missing").string());
    Click(Shown<PromptForStringDialog>().OkayBtn);
    EXPECT_EQ(AlertText(), "That directory does not exist");
    Click("Okay");
    Fill(Shown<PromptForStringDialog>().Box, Folder.Path().string());
    Click(Shown<PromptForStringDialog>().OkayBtn);
    Settle();
    // A mod that the device did not know is now in its table, in development, with the folder it reloads from.
    ASSERT_TRUE(LocalHost::Current().ModCache.contains(mod.ID));
    const Mod& known = *LocalHost::Current().ModCache.at(mod.ID);
    EXPECT_EQ(known.LocalDirectory, Folder.Path().string());
    EXPECT_EQ(known.GithubLink, std::nullopt);
    EXPECT_EQ(edit.LocalDirectoryLabel->PlainText(), "Local directory: " + Folder.Path().string());
    Server.Take(Message::UploadDevelopmentModAsync).Answer(std::optional(known));
    Settle();

    Click(edit.RenameBtn);
    EXPECT_EQ(Shown<PromptForStringDialog>().Box->Text(), "Armies");
    Fill(Shown<PromptForStringDialog>().Box, "Armies II");
    Click(Shown<PromptForStringDialog>().OkayBtn);
    auto renamed = Server.Take(Message::RenameModAsync);
    EXPECT_EQ(std::get<2>(renamed.Arguments), "Armies II");
    renamed.Answer();
    Settle();
    EXPECT_EQ(row.MainLabel->PlainText(), "Armies II (development)");
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, ModDevelopmentAtEachSize,
                         testing::Values(test::kDesktopScreen, test::kPhoneScreen), [](const auto& info) {
                             return info.index == 0 ? std::string("Desktop") : std::string("Phone");
                         });

TEST_F(ModDevelopment, APublishedModAsksForPublicWithATestGameThatUsedIt) {
    const std::string root = std::exchange(ConfigurationVM::Settings().HttpRoot, "https://play.example/");
    ModInfo mod{.ID = ModIDType(4), .Name = "Armies", .GithubLink = "/Mod?ModID=4"};
    mod.DetailsOpt = ModDetails{.PerfSummary = "{}", .NumRecentErrors = 0, .NumRecentErrorsUnDeleted = 2};
    ModDevelopmentDialogRow& row = OpenWith(mod);
    EXPECT_EQ(row.ErrorData->Text(), "2 errors");
    Click(row.EditBtn);
    Server.Take(Message::GetMyModDetailsAsync).Answer(std::optional(mod));
    Settle();
    auto& edit = Shown<EditModDialog>();
    EXPECT_TRUE(edit.LocalDirectoryContainer->IsActiveSelf()) << "a published mod is sent from its folder too";
    EXPECT_EQ(edit.GithubLink->Text(), "Published at " + RichTextUtility::Literal("https://play.example/Mod?ModID=4"))
        << "its page on the server";
    EXPECT_FALSE(edit.PublishBtn->Owner().IsActiveSelf());
    EXPECT_FALSE(edit.LinkToPerfAPI->Owner().IsActiveSelf()) << "an empty summary has no details to link";
    EXPECT_EQ(edit.StateBtn->Text(), "Request Public");
    Click(edit.StateBtn);
    auto& request = Shown<RequestModPublicDialog>();
    Click(request.SubmitBtn);
    EXPECT_EQ(AlertText(), "You must select your test game first");
    Click("Okay");
    request.GamePicked(GameIDType(31), "Test");
    GameSettings withoutMod;
    Server.Take(Message::GetGameSettingsAsync).Answer(std::optional(withoutMod));
    Settle();
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("The selected game does not contain this mod."));
    Click("Okay");
    EXPECT_EQ(request.SelectedGame(), std::nullopt);
    request.GamePicked(GameIDType(32), "Test 2");
    GameSettings withMod;
    withMod.Mods[mod.ID] = {};
    Server.Take(Message::GetGameSettingsAsync).Answer(std::optional(withMod));
    Settle();
    EXPECT_EQ(request.SelectedGame(), GameIDType(32));
    Click(request.SubmitBtn);
    auto change = Server.Take(Message::ChangeModStateAsync);
    EXPECT_EQ(std::get<2>(change.Arguments), ModApprovedStatus::PendingApproval);
    EXPECT_THAT(std::get<3>(change.Arguments).value_or(""), HasSubstr("MultiPlayer?GameID=32"));
    change.Answer();
    Settle();
    EXPECT_EQ(edit.StateBtn->Text(), "Pending Approval");
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("pending approval by an administrator"));
    ConfigurationVM::Settings().HttpRoot = root;
}

// The figures that the server summed from its games of the last 30 days, read as each function's average, with a link
// to the server's page of them.
TEST_F(ModDevelopment, APublishedModShowsWhatItsFunctionsTookInTheServersGames) {
    const std::string root = std::exchange(ConfigurationVM::Settings().HttpRoot, "https://play.example/");
    ModInfo mod{.ID = ModIDType(4), .Name = "Armies", .GithubLink = "/Mod?ModID=4"};
    mod.DetailsOpt = ModDetails{.PerfSummary = R"({"Server_AdvanceTurn_End":{"spent":12.5,"times":2},)"
                                               R"("Server_AdvanceTurn_Order":{"spent":5.0,"times":10},)"
                                               R"("Server_Created":{"spent":3.0,"times":1}})",
                                .NumRecentErrors = 1,
                                .NumRecentErrorsUnDeleted = 0};
    ModDevelopmentDialogRow& row = OpenWith(mod);
    EXPECT_EQ(row.PerfData->Text(), "3.25ms avg");
    Click(row.EditBtn);
    Server.Take(Message::GetMyModDetailsAsync).Answer(std::optional(mod));
    Settle();
    auto& edit = Shown<EditModDialog>();
    EXPECT_EQ(edit.PerfSummary->Text(),
              RichTextUtility::Literal("Performance data from last 30 days: \nServer_AdvanceTurn_End: 6.25ms avg (2 "
                                       "calls)\nServer_AdvanceTurn_Order: 0.5ms avg (10 calls)\nServer_Created: 3ms "
                                       "avg (1 call)"));
    EXPECT_EQ(edit.ReportsSummary->Text(), "1 error in last 30 days\n0 un-triaged errors for you to review");
    test::LookAtEachSize(*this, test::kBothSizes, "edit mod", "mod-edit-performance", {.Rest = [this] { Settle(); }});
    ASSERT_TRUE(edit.LinkToPerfAPI->Owner().IsActiveInHierarchy());
    Click(edit.LinkToPerfAPI);
    EXPECT_THAT(OpenedUrls, ElementsAre("https://play.example/API/GetModPerformance?ModID=4"));
    ConfigurationVM::Settings().HttpRoot = root;
}

}  // namespace
}  // namespace quorvel
