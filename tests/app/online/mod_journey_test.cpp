#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/column/right_column_manager.hpp"
#include "client/live/game_root.hpp"
#include "client/live/live_screen.hpp"
#include "client/screens/main_menu/multi_player_tab.hpp"
#include "client/screens/mods/development/edit_mod_dialog.hpp"
#include "client/screens/mods/development/mod_development_dialog.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_enums.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

constexpr std::string_view kPassword = "Mod-Maker-5120";
constexpr std::string_view kEmail = "ada@mods.example";
/// The hook's mark on every turn that the server resolves with it.
constexpr std::string_view kFlood = R"(
function Server_AdvanceTurn_End(game, addOrder)
    addOrder(Zk.GameOrderEvent.Create(0, 'A flood', nil, nil))
end)";
/// A hook that loads and fails whenever it runs.
constexpr std::string_view kDamBreaks = R"(
function Server_AdvanceTurn_End(game, addOrder)
    error('the dam broke')
end)";
constexpr std::string_view kUnfinished = "function Server_AdvanceTurn_End(game, addOrder";
constexpr std::string_view kRefused = "Lua code failed verification check.";

void Write(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

/// Ada on her device, and Bob, whose device has no screen, against the program quorvel-server on a folder of its
/// own, as the operator runs it.
struct AModDeveloper : test::OnlineFixture {
    AModDeveloper() : OnlineFixture(ServerElsewhere{}) { PointAt(Program->Port()); }
    /// The device quits before its server does.
    ~AModDeveloper() override { App.reset(); }

    std::unique_ptr<test::ServerProcess> Program = std::make_unique<test::ServerProcess>(
        ServerData.Path(), std::vector<std::string>{"--files", engine::ResourceDirectory().string()});
    test::PostClient Bobs{Program->Port()};
    PlayerIDType Bob;
    Auth BobsLogin;
    test::TempDir Folder;

    fs::path HookFile() const { return Folder.Path() / "Server_AdvanceTurn.lua"; }

    void OpenModDevelopment() {
        Click("AccountBtn");
        Click("Mod development");
        Game().Ui.WaitUntil([this] { return Game().Showing<ModDevelopmentDialog>() != nullptr; },
                            TimeSpan::FromSeconds(20));
        Await();
    }

    /// Escape, until no dialog of mod development is left over the menu.
    void CloseTheDialogs() {
        for (int i = 0; i < 4 && Game().Showing<ModDevelopmentDialog>(); ++i) {
            Back();
        }
        ASSERT_EQ(Game().Showing<ModDevelopmentDialog>(), nullptr);
        BackToMenu();
    }

    ModDevelopmentDialogRow& Row() { return Game().Shown<ModDevelopmentDialogRow>(); }

    /// The mod as the server holds it for its games, as its author's device reads it.
    Mod Stored(ModIDType mod) {
        test::PostClient adas(Program->Port());
        return adas.Ask(Message::GetModsByIDAsync, SignIn::AuthOpt(), std::vector{mod}).Require().at(0);
    }

    /// Bob, who signs up from a device of his own that speaks to the server over the wire.
    void SignUpBob() {
        const SignUpReturn made =
            *Bobs.Ask(Message::SignUpAsync, std::string("bob@mods.example"), std::optional<std::string>(),
                      std::string("Bob"), GameColor{5}, std::string(kPassword), std::optional<std::string>(),
                      Platform::Tests, std::optional<std::string>(), std::optional<std::string>(),
                      std::optional<Bytes>())
                 .Value;
        Bob = made.PlayerInstance->ID;
        BobsLogin = EncodedAuth("bob@mods.example", made.AuthToken);
    }

    /// Ada publishes the mod from its edit dialog: the files of its folder go to the server, for every game.
    void PublishByClicks() {
        OpenModDevelopment();
        Click(Row().EditBtn);
        Game().Ui.WaitUntil([this] { return Game().Showing<EditModDialog>() != nullptr; }, TimeSpan::FromSeconds(20));
        Await();
        Click(Game().Shown<EditModDialog>().PublishBtn);
        Click("Yes, publish");
        Await();
        ASSERT_EQ(Game().AlertText(), std::nullopt);
        EXPECT_EQ(Row().MainLabel->Text(), RichTextUtility::Literal("Floods")) << "no longer in development";
        Look("mod-development-published");
        CloseTheDialogs();
    }

    /// A game of Ada, Bob and a bot with the mod, which starts once Bob has accepted; a game with a bot needs two
    /// people. Bob gives up at once, and Ada plays on against the bot. A mod in development goes into no game of
    /// several players, not even its author's, so the server refuses it until Ada publishes it; the create screen
    /// offers such a mod only to single-player games, so Ada asks over the wire, as a client of hers that has no
    /// screen.
    GameIDType CreateTheGameWith(ModIDType mod) {
        GameStartSettings settings =
            GameStartSettings::CreateFromTemplate(PlayersTemplate("Floods", SignIn::CurrentPlayer().ID), true);
        settings.Name = "Ada tries her floods";
        settings.Mods[mod] = {mod};
        const std::vector<PlayerInvite> invites{{.InviteString = fmt::format("{}", SignIn::CurrentPlayer().ID)},
                                                {.InviteString = fmt::format("{}", Bob)},
                                                {.InviteString = PlayerInvite::AIPlayer}};
        test::PostClient adas(Program->Port());
        EXPECT_TRUE(adas.Ask(Message::CreateGameAsync, SignIn::AuthOpt(), invites, 0, settings)
                        .Is(ErrorTypes::CannotUseDevelopmentModInMultiPlayer));
        EXPECT_TRUE(Bobs.Ask(Message::GetModsByIDAsync, BobsLogin, std::vector{mod})
                        .Is(ErrorTypes::CannotUseDevelopmentModIfNotOwner));
        PublishByClicks();
        const GameIDType game =
            adas.Ask(Message::CreateGameAsync, SignIn::AuthOpt(), invites, 0, settings).Require().GameID;
        EXPECT_FALSE(Bobs.Ask(Message::AcceptGameAsync, BobsLogin, game, std::optional<GameColor>(), false).Error);
        // Bob's device is given the mod's files with the game, as every seat's is.
        const auto bobs = Bobs.Ask(Message::GetGameLinksAsync, BobsLogin, game).Require();
        EXPECT_EQ(bobs.Mods.at(0).CodeFiles().at("Server_AdvanceTurn.lua").Code, kFlood);
        EXPECT_FALSE(Bobs.Ask(Message::SurrenderAsync, BobsLogin, game, true, false).Error);
        return game;
    }

    /// Ada commits the turn on the device, and the turn that the server resolves comes back to be watched, its
    /// orders listed beside the map once its panel has slid into place.
    void PlayATurn(test::LevelPlayer& player) {
        const int before = player.VM().Links.GameDetails().NumberOfTurns;
        DeployAndCommit();
        Game().Ui.WaitUntil(
            [&] {
                return player.VM().Links.GameDetails().NumberOfTurns > before &&
                       player.VM().IsIn(LiveStateKind::WatchingLatestTurn);
            },
            TimeSpan::FromSeconds(30));
        Game().Skip(TimeSpan::FromSeconds(1));
        Game().Settle();
    }

    /// Skips the rest of the turn's replay, back to building the next turn.
    void SkipTheReplay(test::LevelPlayer& player) {
        for (int frames = 0; !player.VM().IsIn(LiveStateKind::BuildingTurn); ++frames) {
            // Once every order is shown at once, the same button says that the player is done watching.
            for (const char* leave : {"Skip", "Done"}) {
                if (Game().Ui.Has(leave)) {
                    Game().Click(leave);
                }
            }
            ASSERT_LT(frames, 240) << "the turn's replay never ended";
            Game().Skip(TimeSpan::FromSeconds(0.25));
        }
        Game().Settle();
    }
};

TEST_F(AModDeveloper, PublishesAModByClicksWhoseHookRunsForEverySeatOfAnOnlineGameAndWhoseFailuresAreReported) {
    Start();
    SignUp("Ada", std::string(kEmail), std::string(kPassword));
    Click("AccountBtn");
    EXPECT_FALSE(Game().Ui.Has("Mod development")) << "a new account may not develop mods";
    Back();

    // The operator grants the right with the server's program, on the folder of the server that is running; Ada's
    // device learns of it when she signs in again.
    SignUpBob();
    const test::ServerCommandResult granted =
        test::RunServerCommand(ServerData.Path(), {"--grant-mod-developer", std::string(kEmail)});
    ASSERT_EQ(granted.Status, 0) << granted.Output;
    EXPECT_THAT(granted.Output, HasSubstr("may now develop mods"));
    Start();
    SignInWithEmail(std::string(kEmail), std::string(kPassword));

    // The mod is made from the development dialog, from a folder that holds the hook, and uploaded at once.
    Write(HookFile(), kFlood);
    OpenModDevelopment();
    Look("mod-development-empty");
    Click(Game().Shown<ModDevelopmentDialog>().CreateNewModBtn);
    CreateModDialog& create = Game().Shown<CreateModDialog>();
    Game().Fill(create.NameBox, "Floods");
    Game().Fill(create.LocalDirectoryBox, Folder.Path().string());
    Look("create-mod");
    Click(create.SubmitBtn);
    Game().Ui.WaitUntil([this] { return Game().Showing<ModDevelopmentDialogRow>() != nullptr; },
                        TimeSpan::FromSeconds(20));
    Await();
    ASSERT_EQ(Game().AlertText(), std::nullopt);
    EXPECT_THAT(Row().MainLabel->Text(), HasSubstr("Floods"));
    const Mod uploaded = Stored(Game().Shown<ModDevelopmentDialogRow>().Info().ID);
    ASSERT_TRUE(uploaded.CodeFiles().contains("Server_AdvanceTurn.lua"));
    EXPECT_EQ(uploaded.CodeFiles().at("Server_AdvanceTurn.lua").Code, kFlood);
    Look("mod-development");
    Click(Row().EditBtn);
    Game().Ui.WaitUntil([this] { return Game().Showing<EditModDialog>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    Look("edit-mod");
    CloseTheDialogs();

    // The game on the server plays the hook in its turns, and the device shows its mark among the turn's orders.
    const GameIDType game = CreateTheGameWith(uploaded.ID);
    Click("Multi-player");
    Click(Game().Shown<MultiPlayerTab>().RefreshBtn);
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("Ada tries her floods"); },
                        TimeSpan::FromSeconds(20));
    Click("Ada tries her floods");
    test::LevelPlayer& player = EnterTheGame();
    EXPECT_EQ(player.VM().Links.GameDetails().ID, game);
    EXPECT_FALSE(Game().Ui.HasTextContaining("A flood"));
    PlayATurn(player);
    Click("Show all");
    // The players' panel slides away, and the turn's orders take the whole column.
    Click(player.Screen().RightColumn->PlayersListCollapseButton);
    Game().Skip(TimeSpan::FromSeconds(0.6));
    Game().Settle();
    EXPECT_TRUE(Game().Ui.HasTextContaining("A flood")) << "the hook's event is among the turn's orders";
    // The name of the territory that the pointer last rested on is not part of the picture.
    Game().Ui.Pointer(engine::PointerPhase::Move, {640, 80});
    Look("mod-game-turn");
    SkipTheReplay(player);
    LeaveTheGame();
    BackToMenu();

    // A broken version of the same folder is refused with its message, on the device and by the server alike,
    // and the mod keeps its working code.
    Write(HookFile(), kUnfinished);
    OpenModDevelopment();
    Click(Row().ReloadCodeBtn);
    EXPECT_THAT(Game().AlertText().value_or(""), HasSubstr(kRefused));
    Click("Okay");
    ModCodeFiles broken;
    broken["Server_AdvanceTurn.lua"] = ModCodeFile{.Code = std::string(kUnfinished)};
    test::PostClient adas(Program->Port());
    const auto refused =
        adas.Ask(Message::PublishModAsync, SignIn::AuthOpt(), uploaded.ID, PackCodeFiles(broken), PackOtherFiles({}));
    ASSERT_TRUE(refused.Is(ErrorTypes::ModFilesInvalid));
    EXPECT_THAT(refused.Error->what(), HasSubstr(kRefused));
    EXPECT_EQ(Stored(uploaded.ID).CodeFiles().at("Server_AdvanceTurn.lua").Code, kFlood);
    CloseTheDialogs();

    // The next turn still floods.
    Click("Multi-player");
    Click("Ada tries her floods");
    test::LevelPlayer& again = EnterTheGame();
    const int turns = again.VM().Links.GameDetails().NumberOfTurns;
    PlayATurn(again);
    EXPECT_GT(again.VM().Links.GameDetails().NumberOfTurns, turns);
    Click("Show all");
    EXPECT_TRUE(Game().Ui.HasTextContaining("A flood"));
    SkipTheReplay(again);
    LeaveTheGame();
    BackToMenu();

    // A version that loads but fails as the server plays the turn: Ada is told, the turn waits, and the failure is
    // among the mod's reports when she looks.
    Write(HookFile(), kDamBreaks);
    OpenModDevelopment();
    Click(Row().ReloadCodeBtn);
    Await();
    ASSERT_EQ(Game().AlertText(), std::nullopt);
    CloseTheDialogs();
    Click("Multi-player");
    Click("Ada tries her floods");
    test::LevelPlayer& failing = EnterTheGame();
    const int before = failing.VM().Links.GameDetails().NumberOfTurns;
    DeployAndCommit();
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("has failed"); }, TimeSpan::FromSeconds(30));
    EXPECT_EQ(failing.VM().Links.GameDetails().NumberOfTurns, before);
    Look("mod-failed-online");
    Back();
    LeaveTheGame();
    BackToMenu();
    OpenModDevelopment();
    Click(Row().EditBtn);
    Game().Ui.WaitUntil([this] { return Game().Showing<EditModDialog>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    Click(Game().Shown<EditModDialog>().ViewReportsBtn);
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("the dam broke"); }, TimeSpan::FromSeconds(20));
    EXPECT_TRUE(Game().Ui.HasTextContaining(fmt::format("Game {}: Sorry, the mod", game.GetValue())));
    Look("mod-reports");
}

}  // namespace
}  // namespace quorvel
