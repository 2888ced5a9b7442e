#include <fstream>
#include <memory>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/battles/kelv_battle_panel.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/core/idle_clock.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/client/idle/dialogs/later_level.hpp"
#include "tests/support/client/sounds_heard.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// A battle of three under way, seen by Ada, at the desktop's size and the phone's.
struct ABattlePlayersPopup : testing::TestWithParam<ScreenInfo>, test::IdleLevelOpener {
    ABattlePlayersPopup() {
        Ui.Resize(GetParam());
        Settle();
    }

    KelvSessionScene& OpenBattle() {
        SignIn::DoSignIn(Player::Create(PlayerIDType(1), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "t"));
        Click(OpenLevelOne().CloseBtn);
        Settle();
        KelvPlayerVM::Current().AP[KelvAPType::AutoConquer] = KelvAP{};
        ServerTimeVM::GotServerTime(TimeZk::UtcNow(), Stopwatch());
        std::ifstream file(engine::ResourceDirectory() / "Idle" / "BattleLevels" / "1.xml", std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        const std::string xml = text.str();
        auto battle = std::make_shared<KelvBattle>();
        battle->ID = 12;
        battle->ActionFrequencyMS = 10000;
        battle->UpdateFrequencyMS = 2000;
        battle->CheckinFrequencyMS = 15000;
        battle->DesiredPlayers = 3;
        battle->DesiredGameLengthInMinutes = 30;
        battle->DesiredSimLengthInDays = 1;
        battle->AttackMaximum = 1e9;
        battle->LevelCompressed = CompressionUtility::CompressString(xml);
        battle->StartDate = TimeZk::UtcNow() - TimeSpan::FromMinutes(10);
        const std::shared_ptr<const KelvLevel> level = KelvLevelSerialization::Deserialize(xml);
        const char* names[] = {"Ada", "Brannoc", "Corvina"};
        for (int i = 0; i < 3; ++i) {
            KelvBattlePlayer player{.BattleID = 12, .PlayerID = PlayerIDType(i + 1)};
            player.PlayerInfo.Name = names[i];
            player.PlayerInfo.Tag = 40 + i;
            player.PlayerInfo.Level = 7;
            if (i > 0) {
                player.TerritoriesOwned = HashSet<TerritoryIDType>{level->TerritoryOrder[i]};
            }
            battle->Players[player.PlayerID] = player;
        }
        bool pushed = false;
        MapDetailsCacheManager::TryGetMap(
            level->MapID,
            [&, battle, level](std::shared_ptr<const MapDetails> map) {
                StackOf({}).Push(std::make_shared<KelvSessionSceneInfo>(
                    StackRef(), KelvSession::Start(std::nullopt, level, map, KelvPlayerVM::Current()), std::nullopt,
                    battle));
                pushed = true;
            },
            [](const ServerException&) {});
        Ui.WaitUntil([&] {
            const KelvSessionScene* shown = Showing<KelvSessionScene>();
            return pushed && shown && shown->IsBattle();
        });
        Settle();
        KelvBattlePanel& panel = *KelvBattlePanel::Current();
        if (!panel.Expanded()) {
            Click(panel.ExpandBtn);
            Settle();
        }
        return Shown<KelvSessionScene>();
    }

    KelvBattlePlayer& BattlePlayerOf(KelvSessionScene& scene, int id) {
        return scene.BattleOpt->Players.find(PlayerIDType(id)).value();
    }

    std::vector<std::string> Texts(const Object& container) {
        std::vector<std::string> texts;
        for (const Label* label : container.GetAllInChildren<Label>()) {
            texts.push_back(label->PlainText());
        }
        return texts;
    }
};

// The popup follows the battle while it is open, and stands beside the row it belongs to; another row's replaces it.
TEST_P(ABattlePlayersPopup, KeepsUpWithTheBattleBesideItsRowAndGivesWayToAnother) {
    KelvSessionScene& scene = OpenBattle();
    KelvBattlePanel& panel = *KelvBattlePanel::Current();
    KelvBattlePanelPlayer& brannoc = *panel.GetPanel(PlayerIDType(2));
    {
        const test::SoundsHeard heard;
        Click(brannoc.OpenBtn);
        EXPECT_EQ(heard.Count("Audio_ButtonTick"), 1) << "a row opens its popup with one tick";
    }
    Settle();
    KelvBattlePanelPlayerPopup& popup = Shown<KelvBattlePanelPlayerPopup>();
    EXPECT_EQ(popup.TimesWasAttacked->Text(), "Times attacked by other players: 0");
    EXPECT_FALSE(popup.LastAttacked->Owner().IsActiveInHierarchy());
    // The popup names the player with tag and level; the row with neither.
    EXPECT_THAT(Texts(*popup.PlayerNameContainer), testing::Contains(testing::HasSubstr("#41")));
    EXPECT_THAT(Texts(*brannoc.PlayerNameContainer), testing::ElementsAre("Brannoc"));

    const Rect row = brannoc.RectTransform().ScreenRect();
    const Rect shown = popup.RectTransform().ScreenRect();
    const Rect screen{0, 0, static_cast<float>(GetParam().Size.x), static_cast<float>(GetParam().Size.y)};
    EXPECT_GE(shown.X, screen.X - 1);
    EXPECT_LE(shown.X + shown.Width, screen.Width + 1);
    if (GetParam().Size.x > GetParam().Size.y) {
        // Room to spare: left of the row, at its height.
        EXPECT_LT(shown.X + shown.Width, row.X);
        EXPECT_NEAR(shown.Center().y, row.Center().y, 1);
    }

    KelvBattlePlayer& bp = BattlePlayerOf(scene, 2);
    bp.TimesWasAttacked = 3;
    bp.LastAttacked = PlayerIDType(3);
    bp.FinalRank = 2;
    panel.Refresh();
    EXPECT_EQ(popup.TimesWasAttacked->Text(), "Times attacked by other players: 3");
    EXPECT_EQ(popup.LastAttacked->PlainText(), "Last attacked: Corvina");
    EXPECT_EQ(popup.FinalRankLabel->Text(), "Final rank: 2nd");
    EXPECT_EQ(brannoc.FinalRankLabel->Text(), "2nd");

    if (GetParam().Size.x < GetParam().Size.y) {
        // On a phone the popup covers the column: it is closed before another row is tapped.
        Click(popup.CloseBtn);
        Settle();
    }
    Click(panel.GetPanel(PlayerIDType(3))->OpenBtn);
    Settle();
    ASSERT_NE(KelvBattlePanelPlayerPopup::Open(), nullptr);
    EXPECT_EQ(KelvBattlePanelPlayerPopup::Open()->BP().PlayerID, PlayerIDType(3));
    EXPECT_EQ(scene.GenericContainer().GetAllInChildren<KelvBattlePanelPlayerPopup>().size(), 1u);
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
}

// The battle plays on a copy of the lasting player, whose artifacts keep the battle's time: the clock moved on by what
// the battle has simulated. The lasting player keeps the plain clock.
TEST_P(ABattlePlayersPopup, PlaysOnACopyOfThePlayerThatKeepsTheBattlesTime) {
    KelvSessionScene& scene = OpenBattle();
    const KelvPlayer& copy = scene.SessionPlayer->Player();
    ASSERT_NE(&copy, &KelvPlayerVM::Current());

    scene.Session->Age = 600;
    const auto aheadBy = [](DateTime clock) { return (clock - IdleClock::UtcNow()).TotalSeconds(); };
    EXPECT_NEAR(aheadBy(copy.GetNowUtc()), 600, 1);
    EXPECT_NEAR(aheadBy(copy.GetNowUtcST().Date()), 600, 1);
    EXPECT_TRUE(copy.GetNowUtcST().IsServerTime());
    EXPECT_NEAR(aheadBy(KelvPlayerVM::Current().GetNowUtc()), 0, 1);
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, ABattlePlayersPopup, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         test::ScreenSizeName());

}  // namespace
}  // namespace quorvel
