#include <array>

#include <fmt/format.h>

#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/create/maps/map_browser_scene.hpp"
#include "client/screens/create/players/manage_players_scene.hpp"
#include "client/screens/create/players/slot_picker_dialog.hpp"
#include "client/screens/create/settings/customize_settings_scene.hpp"
#include "client/screens/create/settings/setting_controls.hpp"
#include "client/screens/create/slots/level_data_dialog.hpp"
#include "client/screens/create/teams/change_ai_type_scene.hpp"
#include "client/screens/create/teams/configure_teams_dialog.hpp"
#include "client/screens/create/templates/load_template_scene.hpp"
#include "client/screens/create/templates/save_template_scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/scroll_view.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/messages/friend_message_types.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/map/distribution_mode.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/create_mode.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/model/settings/open_seat_prerequisite.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using namespace engine;
using test::Driver;
using test::TestClient;

GameTemplate& KeptDefaultTemplate(Driver& ui) {
    auto& kept =
        ui.Keep<GameTemplate>(BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone());
    return kept;
}

/// Signs the client in as player 7 and keeps the default template as one of that player's own, "Foggy duel".
GameTemplate& OwnTemplate(Driver& ui, TestClient& client) {
    client.SignInAs(7);
    NameAServer();
    test::InstallPackagedMaps();
    GameTemplate& settings = KeptDefaultTemplate(ui);
    settings.ID = TemplateIDType(4411);
    settings.TemplateName = "Foggy duel";
    settings.TemplateOwner = PlayerIDType(7);
    return settings;
}

/// A settings page as the setting controls fill it.
class SettingControlsScene final : public Screen {
public:
    explicit SettingControlsScene(StackRef stack) : Screen(stack, "Army Settings") {}

private:
    void Build() override {
        Handle<CheckBoxSetting> multiAttack;
        Handle<SliderSetting> income;
        Handle<DropDownSetting> moveOrder;
        Handle<CheckBoxAndSliderSetting> bonusArmies;
        Handle<FloatingCheckBoxAndSliderSetting> armyCap;
        Handle<RadioButtonSetting> fog;
        const StackRef stack = Stack();
        ScreenPage(CardPanel(Embed(income, stack, SliderRange<int>{"Base income", 0, 30, 5}, "Base income"),
                             Embed(multiAttack, stack, "Multi-attack", "Multi-Attack"),
                             Embed(moveOrder, stack, "Move order",
                                   std::vector<std::string>{"Cycle", "Random", "No luck cycle"}, "Move order"),
                             Embed(bonusArmies, stack, "Give extra armies for territories (once base exceeded)",
                                   SliderRange<int>{"One extra army for every this many territories", 1, 15, 3},
                                   "Extra armies for territories"),
                             Embed(armyCap, stack, "Army cap", "Cap armies at a multiple of income",
                                   SliderRange<double>{"Times income", 1, 10, 3}),
                             Embed(fog, stack, "Fog",
                                   std::vector<std::string>{"No fog", "Light fog", "Normal fog", "Dense fog"}))
                       .Gap(Theme::kSectionGap),
                   Footer(GhostButton("Cancel"), PrimaryButton("Submit").Default()));
        income->SetState(8);
        multiAttack->SetState(true);
        moveOrder->SetState(0);
        bonusArmies->SetState(4);
        armyCap->SetState(std::nullopt);
        fog->SetState(2);
    }
};

/// Opens the create screen as the menu does, and waits until it shows.
void OpenCreateGame(Driver& ui, TestClient& client, CreateMode mode, GameTemplate* settings) {
    CreateGame::Open(client.Stack(), mode, settings, false, false);
    ui.WaitUntil([&] { return client.Showing<CreateGame>() != nullptr; });
    client.Settle();
}

const Sample kSettingControls("create/setting-controls",
                              [](Driver& ui) { ui.Keep<TestClient>(ui).Push<SettingControlsScene>(); });

const Sample kTeams("create/teams", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    GameTemplate& settings = KeptDefaultTemplate(ui);
    settings.NumberOfFixedTeams = 3;
    client.Show<ConfigureTeamsDialog>(settings, true, std::nullopt, [] {});
});

const Sample kAIType("create/ai-type", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    GameTemplate& settings = KeptDefaultTemplate(ui);
    settings.SinglePlayerLevelData.emplace();
    client.Push<ChangeAITypeScene>(settings);
});

const Sample kCustomGame("create/custom-game", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    test::InstallPackagedMaps();
    OpenCreateGame(ui, client, CreateMode::CustomSinglePlayerGame, nullptr);
});

/// The players of a custom game on three fixed teams, the tab offering the AIs left.
const Sample kManagePlayers("create/manage-players", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    test::InstallPackagedMaps();
    GameTemplate& settings = KeptDefaultTemplate(ui);
    settings.NumberOfFixedTeams = 3;
    settings.InvitedPlayers = {{.InviteString = PlayerInvite::LocalNonSignedInPlayer, .Team = TeamIDType(0)},
                               {.InviteString = PlayerInvite::AIPlayer, .Team = TeamIDType(1)},
                               {.InviteString = PlayerInvite::AIPlayer, .Team = TeamIDType(2)},
                               {.InviteString = PlayerInvite::AIPlayer, .Team = TeamIDType(0)},
                               {.InviteString = PlayerInvite::AIPlayer, .Team = TeamIDType(1)}};
    OpenCreateGame(ui, client, CreateMode::CustomSinglePlayerGame, &settings);
    client.Click(client.Shown<CreateGame>().ChangePlayersBtn);
    ui.WaitUntil([&] { return client.Showing<ManagePlayersScene>() != nullptr; });
    client.Settle();
});

/// The create screen with those players listed by team.
const Sample kCustomGameTeams("create/custom-game-teams", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    test::InstallPackagedMaps();
    GameTemplate& settings = KeptDefaultTemplate(ui);
    settings.NumberOfFixedTeams = 2;
    settings.InvitedPlayers = {{.InviteString = PlayerInvite::LocalNonSignedInPlayer, .Team = TeamIDType(0)},
                               {.InviteString = PlayerInvite::AIPlayer, .Team = TeamIDType(1)},
                               {.InviteString = PlayerInvite::AIPlayer, .Team = TeamIDType(0)},
                               {.InviteString = PlayerInvite::AIPlayer, .Team = TeamIDType(1)}};
    OpenCreateGame(ui, client, CreateMode::CustomSinglePlayerGame, &settings);
});

/// A multi-player game of you and two friends, with a third friend waiting in the friends tab.
const Sample kManagePlayersMultiPlayer("create/manage-players-multi-player", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(7);
    ManagePlayersVM::ClearInviteListCache();
    test::InstallPackagedMaps();
    GameTemplate& settings = KeptDefaultTemplate(ui);
    settings.InvitedPlayers = {{.InviteString = "7"}, {.InviteString = "21"}, {.InviteString = "34"}};
    CreateGame::Open(client.Stack(), CreateMode::MultiPlayer, &settings, false, false);
    // Names learnt once are not asked again, so a second rendering finds them known.
    const auto asked = [&] { return std::ranges::count(client.Server.Pending(), MessageTypes::PlayerSearchByID) > 0; };
    ui.WaitUntil([&] { return asked() || client.Showing<CreateGame>() != nullptr; });
    PlayerSearchReturn named;
    for (const auto& [id, name] : {std::pair{21, "Marisol Okafor"}, {34, "Teodor"}}) {
        PlayerSearchResult& result = named.Results.emplace_back();
        result.PlayerID = PlayerIDType(id);
        result.Name = name;
    }
    if (asked()) {
        client.Server.Take(Message::PlayerSearchByIDAsync).Answer(std::optional(named));
    }
    ui.WaitUntil([&] { return client.Showing<CreateGame>() != nullptr; });
    client.Settle();
    client.Click(client.Shown<CreateGame>().ChangePlayersBtn);
    GetFriendsReturn friends;
    for (const auto& [id, name, times] :
         {std::tuple{21, "Marisol Okafor", 14}, {34, "Teodor", 9}, {55, "Kestrel", 3}}) {
        PlayerInfo& info = friends.Players.emplace_back();
        info.PlayerID = PlayerIDType(id);
        info.Name = name;
        info.TimesPlayedWithYou = times;
        info.Level = 20 + id % 40;
        info.Color = GameColor::FromIndex(id % GameColor::NumberOfBaseColors);
    }
    // One friend is in a clan, and another is on the block list.
    friends.Players[1].ClanOpt = ClanPlayerInfo{.ClanID = ClanIDType(3), .Name = "Northwind", .IconIncre = 1};
    ConfigurationVM::Settings().BlacklistedPlayers.insert(PlayerIDType(55));
    client.Server.Take(Message::GetFriendsAsync).Answer(std::optional(friends));
    ui.WaitUntil(asked);
    PlayerSearchReturn me;
    me.Results.emplace_back().PlayerID = PlayerIDType(7);
    me.Results.back().Name = "Ada";
    me.Results.back().Tag = 12;
    client.Server.Take(Message::PlayerSearchByIDAsync).Answer(std::optional(me));
    ui.WaitUntil([&] { return client.Showing<ManagePlayersScene>() != nullptr; });
    client.Settle();
});

/// A waiting AI held over the first team, which opens a gap where it would land.
const Sample kManagePlayersDragging("create/manage-players-dragging", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    test::InstallPackagedMaps();
    GameTemplate& settings = KeptDefaultTemplate(ui);
    settings.NumberOfFixedTeams = 2;
    settings.InvitedPlayers = {{.InviteString = PlayerInvite::LocalNonSignedInPlayer, .Team = TeamIDType(0)},
                               {.InviteString = PlayerInvite::AIPlayer, .Team = TeamIDType(1)},
                               {.InviteString = PlayerInvite::AIPlayer, .Team = TeamIDType(0)}};
    OpenCreateGame(ui, client, CreateMode::CustomSinglePlayerGame, &settings);
    client.Click(client.Shown<CreateGame>().ChangePlayersBtn);
    ui.WaitUntil([&] { return client.Showing<ManagePlayersScene>() != nullptr; });
    client.Settle();
    ManagePlayersScene& scene = *client.Showing<ManagePlayersScene>();
    const BubblePtr waiting = scene.OutOfGameBubbles().front();
    const engine::Object& first = *scene.TeamsContainer->Children().front()->Find("PlayerBubble");
    const engine::Vector2 from = waiting->Inst->RectTransform().ScreenRect().Center();
    const engine::Vector2 to = first.RectTransform().ScreenRect().Center();
    ui.Pointer(engine::PointerPhase::Down, from);
    for (int step = 1; step <= 8; ++step) {
        ui.Pointer(engine::PointerPhase::Move, glm::mix(from, to, static_cast<float>(step) / 8));
    }
    ui.Step(3);
});

const Sample kSlotPicker("create/slot-picker", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.Show<SlotPickerDialog>(
        "Marisol Okafor", std::vector<SlotType>{SlotType(0), SlotType(1), SlotType(2)}, [](auto) {}, [](SlotType) {});
});

const Sample kLoadTemplate("create/load-template", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    test::InstallPackagedMaps();
    LoadTemplateScene::Open(
        client.Stack(), CreateMode::CustomSinglePlayerGame, [](auto cont) { cont({}); },
        [](const GameTemplate&, std::function<void()>) {});
    ui.WaitUntil([&] { return client.Showing<LoadTemplateScene>() != nullptr; });
    client.Settle();
});

/// The player's own templates, each with the icons of its settings.
const Sample kLoadOwnTemplates("create/load-own-templates", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    test::InstallPackagedMaps();
    std::vector<GameTemplateInfo> mine;
    for (const auto& [name, fog] : {std::pair{"Foggy duel", GameFogLevel::VeryFoggy},
                                    {"Open skies", GameFogLevel::NoFog},
                                    {"Commanders at dawn", GameFogLevel::Foggy}}) {
        GameTemplate settings = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone();
        settings.FogLevel = fog;
        settings.Commanders = fog == GameFogLevel::Foggy;
        GameTemplateInfo& info = mine.emplace_back();
        info.ID = TemplateIDType(GameTemplate::MaxBuiltInTemplateID + static_cast<int>(mine.size()));
        info.Name = name;
        info.MapID = settings.MapID;
        info.MapRevision = settings.MapRevision;
        info.Category = TemplateCategoryType::PlayerOwnedSPE;
        info.FogLevel = fog;
        info.SettingsOpt = GameInfoSettings::Create(settings, nullptr);
    }
    LoadTemplateScene::Open(
        client.Stack(), CreateMode::CustomSinglePlayerGame, [mine](auto cont) { cont(mine); },
        [](const GameTemplate&, std::function<void()>) {});
    ui.WaitUntil([&] { return client.Showing<LoadTemplateScene>() != nullptr; });
    client.Settle();
});

const Sample kMultiPlayerGame("create/multi-player-game", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(7).CachedAvailableCoins = 1200;
    test::InstallPackagedMaps();
    OpenCreateGame(ui, client, CreateMode::MultiPlayer, nullptr);
    client.Click(client.Shown<CreateGame>().FreeToggle);
});

/// A multi-player game whose players join by a code, scrolled down to its players.
/// The end of the settings, where the game can be made pure skill, and the changes that would take.
const Sample kPureSkill("create/pure-skill", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    test::InstallPackagedMaps();
    OpenCreateGame(ui, client, CreateMode::CustomSinglePlayerGame, nullptr);
    CreateGame& screen = client.Shown<CreateGame>();
    screen.Owner().RequireInChildren<engine::ScrollView>().SetNormalizedPosition(engine::kVertical, 0.0f);
    client.Settle();
});

const Sample kPureSkillChanges("create/pure-skill-changes", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    test::InstallPackagedMaps();
    GameTemplate& settings = KeptDefaultTemplate(ui);
    settings.LuckModifier = 0.15;
    settings.RoundingMode = RoundingModeEnum::WeightedRandom;
    OpenCreateGame(ui, client, CreateMode::CustomSinglePlayerGame, &settings);
    client.Click(client.Shown<CreateGame>().MakePureSkillBtn);
});

const Sample kInviteByCode("create/invite-by-code", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(7).CachedAvailableCoins = 1200;
    test::InstallPackagedMaps();
    OpenCreateGame(ui, client, CreateMode::MultiPlayer, nullptr);
    CreateGame& screen = client.Shown<CreateGame>();
    client.Click(screen.PlayersModeCode);
    client.Server.Take(Message::CreateGameInviteCodeAsync)
        .Answer(std::optional(GameInviteCode{.Code = "QX7-91", .MaxPlayers = 40}));
    client.Settle();
    screen.Owner().RequireInChildren<engine::ScrollView>().ScrollIntoView(*screen.PlayersModeCodeContainer);
    client.Settle();
});

/// A multi-player game with a banked boot, scrolled to its boot row and what the bank gains.
const Sample kBankedBoot("create/banked-boot", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(7);
    test::InstallPackagedMaps();
    GameTemplate& settings = KeptDefaultTemplate(ui);
    settings.BankingBootTimes = 60;
    settings.InitialBank = TimeSpan::FromHours(12);
    OpenCreateGame(ui, client, CreateMode::MultiPlayer, &settings);
    CreateGame& screen = client.Shown<CreateGame>();
    screen.Owner().RequireInChildren<engine::ScrollView>().ScrollIntoView(*screen.BootSurrenderContainer);
    client.Settle();
});

const Sample kLevelSlot("create/level-slot", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    GameTemplate& settings = KeptDefaultTemplate(ui);
    SinglePlayerLevelData& data = settings.SinglePlayerLevelData.emplace();
    data.SetNames[SlotType(1)] = "Kestrel";
    data.SetColors[SlotType(1)] = 5;
    data.CardModifiers[SlotType(1)].InitialPieces = {{CardType::Spy.CardID, 2}, {CardType::Bomb.CardID, -1}};
    client.Show<LevelDataDialog>(SlotType(1), false, settings);
});

const Sample kLevelSlotCards("create/level-slot-cards", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    SinglePlayerLevelCardModification mods;
    mods.InitialPieces = {{CardType::Reinforcement.CardID, 3}, {CardType::Bomb.CardID, -1}};
    client.Show<LevelDataCardModsDialog>(mods, [](SinglePlayerLevelCardModification) {});
});

const Sample kArmyPage("create/army-page", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    test::InstallPackagedMaps();
    OpenCreateGame(ui, client, CreateMode::CustomSinglePlayerGame, nullptr);
    client.Click(client.Shown<CreateGame>().ChangeArmyBtn);
});

/// Further down the army page: the bonuses, two of them worth more and one less than the map gives them.
const Sample kBonusValues("create/bonus-values", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    test::InstallPackagedMaps();
    GameTemplate& settings = KeptDefaultTemplate(ui);
    const auto map = test::PackagedMap(settings.MapID);
    auto bonus = Values(map->Bonuses).begin();
    for (const int change : {3, -1, 5}) {
        settings.OverriddenBonuses.emplace((*bonus).ID, (*bonus).Amount + change);
        ++bonus;
    }
    OpenCreateGame(ui, client, CreateMode::CustomSinglePlayerGame, &settings);
    client.Click(client.Shown<CreateGame>().ChangeArmyBtn);
    // A new player has not unlocked them: shown, they cannot be changed.
    client.Click("Show them");
    ui.Hover("Bonus_" + std::to_string((*Values(map->Bonuses).begin()).ID.GetValue()));
});

/// With wastelands unlocked and a help wiki set, so that every control shows its help page.
const Sample kDistributionPage("create/distribution-page", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(7).Flags.Enable(PlayerFlags::CanUseWastelands);
    ZkUtility::SetWikiRoot("https://wiki.play.example.org/");
    test::InstallPackagedMaps();
    OpenCreateGame(ui, client, CreateMode::CustomSinglePlayerGame, nullptr);
    client.Click(client.Shown<CreateGame>().ChangeInitialDistributionBtn);
});

/// Without the right to wastelands, shown locked: dimmed, under a button to the page of what unlocks them.
const Sample kDistributionPageLocked("create/distribution-page-locked", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(7);
    ZkUtility::SetWikiRoot("https://wiki.play.example.org/");
    test::InstallPackagedMaps();
    OpenCreateGame(ui, client, CreateMode::CustomSinglePlayerGame, nullptr);
    client.Click(client.Shown<CreateGame>().ChangeInitialDistributionBtn);
    auto& page = client.Shown<CustomizeSettingsScene>();
    client.Click(page.ShowHiddenBtn);
    client.Settle();
});

const Sample kBootPage("create/boot-page", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(7);
    test::InstallPackagedMaps();
    OpenCreateGame(ui, client, CreateMode::MultiPlayer, nullptr);
    client.Click(client.Shown<CreateGame>().ChangeBootSurrenderBtn);
});

const Sample kPrerequisitesPage("create/prerequisites-page", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(7).Flags.Enable(PlayerFlags::CanUseOpenSeatPrerequisites);
    test::InstallPackagedMaps();
    GameTemplate& settings = KeptDefaultTemplate(ui);
    settings.OpenSeatPrerequisites = {OpenSeatPrerequisite::MinMax(OpenSeatPrerequisiteEnum::Level, 25, std::nullopt),
                                      OpenSeatPrerequisite::Max(OpenSeatPrerequisiteEnum::BootPercentage, 10)};
    OpenCreateGame(ui, client, CreateMode::MultiPlayer, &settings);
    client.Click(client.Shown<CreateGame>().ChangePrereqsBtn);
});

/// The distribution page of a game that starts from a custom scenario.
const Sample kScenarioPage("create/scenario-page", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    test::InstallPackagedMaps();
    GameTemplate& settings = KeptDefaultTemplate(ui);
    CustomScenario scenario(*test::PackagedMap(settings.MapID));
    int slot = 0;
    for (CustomScenarioTerritory& territory : Values(scenario.Territories)) {
        if (slot < 4) {
            territory.Slot = SlotType(slot++);
        }
    }
    settings.CustomScenario = scenario;
    settings.DistributionModeID = DistributionMode::CustomScenario;
    OpenCreateGame(ui, client, CreateMode::CustomSinglePlayerGame, &settings);
    client.Click(client.Shown<CreateGame>().ChangeInitialDistributionBtn);
});

/// A template of the player's own: it can be renamed, deleted and shared.
const Sample kOwnTemplate("create/own-template", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    GameTemplate& settings = OwnTemplate(ui, client);
    OpenCreateGame(ui, client, CreateMode::CustomSinglePlayerGame, &settings);
    CreateGame& screen = client.Shown<CreateGame>();
    screen.SetDirty(true);
    // Brought into sight, as it is far down on a phone.
    ui.Hover(screen.LoadTemplateBtn);
});

/// A template of one's own opened to be edited rather than played: there is nothing to start.
const Sample kEditTemplate("create/edit-template", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    GameTemplate& settings = OwnTemplate(ui, client);
    settings.TemplateCategory = TemplateCategoryType::PlayerOwnedMP;
    CreateGame::Open(client.Stack(), CreateMode::MultiPlayer, &settings, false, true);
    ui.WaitUntil([&] { return client.Showing<CreateGame>() != nullptr; });
    client.Settle();
});

const Sample kSaveTemplate("create/save-template", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(7);
    test::InstallPackagedMaps();
    OpenCreateGame(ui, client, CreateMode::CustomSinglePlayerGame, nullptr);
    CreateGame& screen = client.Shown<CreateGame>();
    screen.SetDirty(true);
    client.Click(screen.SaveTemplateBtn);
    client.Fill(client.Shown<SaveTemplateScene>().TemplateNameBox, "Foggy duel");
});

const Sample kCardsPage("create/cards-page", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    test::InstallPackagedMaps();
    OpenCreateGame(ui, client, CreateMode::CustomSinglePlayerGame, nullptr);
    client.Click(client.Shown<CreateGame>().ChangeCardsBtn);
});

/// The mods page of a custom game: a development mod of the player's and the public ones by category, one of them on
/// with the settings that it builds itself.
const Sample kModsPage("create/mods-page", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    test::InstallPackagedMaps();
    GameTemplate& settings = KeptDefaultTemplate(ui);
    settings.Mods[ModIDType(12)] = ModGame{.ModID = ModIDType(12)};
    CreateGame::Open(client.Stack(), CreateMode::CustomSinglePlayerGame, &settings, false, false);
    client.Settle();
    // The template is checked against what the player has unlocked as it opens, its mods too.
    client.Server.Take(Message::GetModsByIDAsync)
        .Answer(std::optional(std::vector{Mod::Create(ModIDType(12), PlayerIDType(1), "Stack Limit", "published")}));
    ui.WaitUntil([&] { return client.Showing<CreateGame>() != nullptr; });
    client.Settle();
    const auto info = [](int id, std::string name, ModApprovedStatus approved, ModCategory category,
                         std::string description) {
        ModInfo mod;
        mod.ID = ModIDType(id);
        mod.Name = std::move(name);
        mod.Approved = approved;
        mod.Category = category;
        mod.DescriptionOpt = std::move(description);
        if (approved == ModApprovedStatus::ApprovedPublic) {
            mod.GithubLink = "published";
        }
        return mod;
    };
    const std::vector<ModInfo> mods{
        info(12, "Stack Limit", ModApprovedStatus::ApprovedPublic, ModCategory::Promoted,
             "No territory can hold more armies than the limit."),
        info(14, "Commanders Everywhere", ModApprovedStatus::ApprovedPublic, ModCategory::Promoted,
             "Every player starts with a commander."),
        info(20, "Neutral Moves", ModApprovedStatus::ApprovedPublic, ModCategory::Standard,
             "Neutral armies spread to the empty land beside them."),
        info(31, "My Test Mod", ModApprovedStatus::NotYetRequested, ModCategory::Experimental, "")};
    client.Server.Take(Message::GetModInfosAsync).Answer(std::optional(std::vector{mods[0]}));
    client.Settle();
    client.Click(client.Shown<CreateGame>().ChangeModsBtn);
    client.Settle();
    client.Server.Take(Message::GetModInfosAsync).Answer(std::optional(mods));
    client.Settle();
    Mod limit = Mod::Create(ModIDType(12), PlayerIDType(1), "Stack Limit", std::string("published"));
    limit.SetCodeFiles({{"Client_PresentConfigureUI.lua",
                         {.Code = "function Client_PresentConfigureUI(rootParent)\n"
                                  "    local row = UI.CreateHorizontalLayoutGroup(rootParent)\n"
                                  "    UI.CreateLabel(row).SetText('Most armies on one territory')\n"
                                  "    UI.CreateNumberInputField(row).SetSliderMinValue(1).SetSliderMaxValue(100)"
                                  ".SetValue(30)\nend"}}});
    client.Server.Take(Message::GetModsByIDAsync).Answer(std::optional(std::vector{limit}));
    ui.WaitUntil([&] { return client.Showing<CustomizeSettingsScene>() != nullptr; });
    client.Settle();
});

const Sample kMapBrowser("create/map-browser", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    test::InstallPackagedMaps();
    MapBrowserScene::Open(client.Stack(), [](MapIDType) {});
    struct Listed {
        int ID, Revision, Territories;
        const char* Name;
        const char* Creator;
        double Average;
        std::uint8_t Mine;
    };
    std::vector<MapInfo> maps;
    for (const Listed& each :
         {Listed{34519, 228, 190, "Earth", "Tomas", 4.62, 5}, Listed{36812, 64, 116, "Caldera", "Mira", 4.41, 0},
          Listed{51634, 157, 92, "Atlantis", "Oren", 4.18, 4}, Listed{329, 32, 205, "Europe", "Tomas", 3.97, 0},
          Listed{11704, 46, 104, "Castle Thornkeep", "Ilse", 3.75, 2}}) {
        MapInfo map;
        map.MapID = MapIDType(each.ID);
        map.VisionRevision = each.Revision;
        map.NumberOfTerritories = each.Territories;
        map.Name = each.Name;
        map.CreatorName = each.Creator;
        map.AverageRating = each.Average;
        map.MyRating = each.Mine;
        map.State = MapState::Public;
        maps.push_back(std::move(map));
    }
    client.Server.Take(Message::GetMapsAsync).Answer(std::optional(std::move(maps)));
    ui.WaitUntil([&] { return client.Showing<MapBrowserScene>() != nullptr; });
    client.Settle();
});

/// Many maps: the second page, scrolled down to the footer that links the pages.
const Sample kMapBrowserPages("create/map-browser-pages", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    test::InstallPackagedMaps();
    MapBrowserScene::Open(client.Stack(), [](MapIDType) {});
    static constexpr std::array<const char*, 6> kNames = {"Archipelago", "Badlands",   "Coral Sea",
                                                          "Dunes",       "Everglades", "Fjords"};
    constexpr int kNameCount = static_cast<int>(kNames.size());
    std::vector<MapInfo> maps;
    for (int i = 0; i < 230; ++i) {
        MapInfo map;
        map.MapID = MapIDType(34519);
        map.VisionRevision = 228;
        map.NumberOfTerritories = 40 + i;
        map.Name = fmt::format("{} {}", kNames[static_cast<std::size_t>(i % kNameCount)], i / kNameCount + 1);
        map.CreatorName = "Mira";
        map.AverageRating = 5 - i / 60.0;
        map.State = MapState::Public;
        maps.push_back(std::move(map));
    }
    client.Server.Take(Message::GetMapsAsync).Answer(std::optional(std::move(maps)));
    ui.WaitUntil([&] { return client.Showing<MapBrowserScene>() != nullptr; });
    client.Settle();
    ui.Click("Next >>");
    client.Settle();
    client.Showing<MapBrowserScene>()->Owner().RequireInChildren<engine::ScrollView>().ScrollToBottom();
    client.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
