#include "client/idle/battles/kelv_battle_menu.hpp"

#include <fmt/format.h>

#include "client/idle/battles/kelv_battle_panel.hpp"
#include "client/idle/battles/kelv_battle_top_left.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/network/downloads.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/idle/battles/kelv_battle_rewards.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/player/kelv_player_level.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr const char* kNoBattles = "No battles are available right now.  Check back later.";
/// The rank rewards line up in two columns: the rank, and what it earns, wide enough for "Already Earned".
constexpr float kRankWidth = 90;
constexpr float kRankRewardWidth = 190;
/// A reward's lock stands a little apart from its line, as in the battle's end.
constexpr float kRewardGap = 9;
constexpr float kLockGap = 3;
/// The lock of a reward stands as large as the row's picture would.
constexpr float kLockSize = 30;

std::optional<std::string>& NoBattleStringCache() {
    static std::optional<std::string> cache;
    return cache;
}

std::string Channel(int battleID) {
    return "KelvBattle_" + std::to_string(battleID);
}

struct WaitingPace {
    int SleepBetweenRefreshes = 3000;
};

bool HasAutoConquer(const KelvPlayer& player) {
    return player.AP.contains(KelvAPType::AutoConquer) || player.AP.contains(KelvAPType::AutoConquerAdvanced);
}

}  // namespace

// The menu's page.

void KelvMainMenuBattles::Build() {
    Content(Scroll(Column(Heading("Battles"), KelvBattleInstructions(), Notice({NoBattleAvailableLabel, ""}).Hidden(),
                          Row(SecondaryButton(RewardsBtn, "Rewards").WithIcon("military_tech"), Spacer(),
                              PrimaryButton(JoinBtn, "Join battle").WithIcon("bolt"))
                              .Gap(Theme::kItemGap))
                       .Gap(Theme::kGroupGap)
                       .Padding(Theme::kPageMargin)
                       .MaxWidth(Theme::kDialogWidth))
                .Stretched());
    JoinBtn->Clicked.Add(*this, [this] { JoinClicked(); });
    RewardsBtn->Clicked.Add(*this, [this] { PushScreen<KelvBattleRewardsScene>(_stack); });
}

void KelvMainMenuBattles::Activated() {
    if (!_setUp) {
        _setUp = true;
        App().SignInChanged.Add(*this, [this](bool signedOut) { SignInChanged(signedOut); });
    }
    Refresh();
}

void KelvMainMenuBattles::Refresh() {
    if (!_setUp || !SignIn::IsSignedIn()) {
        return;
    }
    CheckBattle([] {});
}

void KelvMainMenuBattles::SignInChanged(bool /*signedOut*/) {
    Refresh();
}

void KelvMainMenuBattles::CheckBattle(std::function<void()> cont) {
    Message::KelvBattleCheckAsync(SignIn::AuthOpt(),
                                  WaitDialogVM::During(_stack, "Checking battle...", "KelvMainMenuBattles",
                                                       Bind([this, cont](const Reply<std::optional<int>>& reply) {
                                                           reply.ThrowIfError();
                                                           _battleID = reply.Value;
                                                           NoBattleAvailableLabel->Owner().SetActive(!_battleID);
                                                           NoBattleAvailableLabel->SetText("");
                                                           if (_battleID) {
                                                               cont();
                                                           } else {
                                                               SetNoBattleString(cont);
                                                           }
                                                       })));
}

void KelvMainMenuBattles::SetNoBattleString(std::function<void()> cont) {
    if (NoBattleStringCache()) {
        NoBattleAvailableLabel->SetText(RichTextUtility::Literal(*NoBattleStringCache()));
        return cont();
    }
    auto done = Bind([this, cont](const std::string& text) {
        NoBattleStringCache() = text;
        NoBattleAvailableLabel->SetText(RichTextUtility::Literal(text));
        cont();
    });
    Downloads::GetHttpString({}, ConfigurationVM::Settings().StaticCDNHttpRoot + "KelvBattleStatus.txt", done,
                             [done](const std::string&) mutable { done(std::string(kNoBattles)); });
}

void KelvMainMenuBattles::JoinClicked() {
    if (!KelvPlayerVM::Exists()) {
        AlertVM::DoPopup(_stack, "Play the normal Idle mode for a while before trying battles.", 20);
        return;
    }
    if (!HasAutoConquer(KelvPlayerVM::Current())) {
        AlertVM::DoPopup(_stack, "Auto-conquer is required for participating in battles (phase 2 advancement)", 20);
        return;
    }
    if (!SignIn::IsSignedIn()) {
        SignInUtility::PromptForName(_stack, "KelvMainMenuBattles", "Battles require creating a free account",
                                     Bind([this] { Refresh(); }));
        return;
    }
    if (_battleID) {
        Message::KelvBattleCheckAsync(
            SignIn::AuthOpt(), WaitDialogVM::During(_stack, "Checking battle...", "KelvMainMenuBattles.Join",
                                                    Bind([this](const Reply<std::optional<int>>& reply) {
                                                        reply.ThrowIfError();
                                                        _battleID = reply.Value;
                                                        if (_battleID) {
                                                            KelvBattleWaitingScene::Open(_stack, *_battleID);
                                                        } else {
                                                            AlertVM::DoPopup(_stack,
                                                                             "Sorry, the last battle already started "
                                                                             "and no more are currently available.  "
                                                                             "Please try again.",
                                                                             20);
                                                        }
                                                    })));
        return;
    }
    CheckBattle(Bind([this] {
        if (_battleID) {
            JoinClicked();
        } else {
            AlertVM::DoPopup(_stack, NoBattleAvailableLabel->PlainText(), 20);
        }
    }));
}

// Waiting for the start.

KelvBattleWaitingScene::KelvBattleWaitingScene(StackRef stack, int battleID)
    : Screen(std::move(stack), "Idle Battle Waiting"), _battleID(battleID) {}

int& KelvBattleWaitingScene::SleepBetweenRefreshes() {
    return RunState<WaitingPace>().SleepBetweenRefreshes;
}

void KelvBattleWaitingScene::Open(StackRef stack, int battleID) {
    PushScreen<KelvBattleWaitingScene>(stack, battleID);
}

void KelvBattleWaitingScene::Build() {
    ScreenPage(Column(Row(BusyIndicator(), Subheading(StatusLabel, "Connecting...").Grow()).Gap(Theme::kItemGap),
                      Paragraph(StartsLabel, "").Tint(Theme::kMutedText), KelvBattleInstructions(),
                      Footer(GhostButton(CancelBtn, "Cancel")))
                   .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kDialogWidth);
    CancelBtn->Clicked.Add(*this, [this] { CancelClicked(); });
    Go();
}

void KelvBattleWaitingScene::Go() {
    if (_cancelled) {
        return;
    }
    if (!_subscribed) {
        StatusLabel->SetText("Connecting...");
        Logging::Log("KelvBattleWaitingScene", "Calling Subscribe");
        Sockets::Subscribe(Channel(_battleID));
        _subscribed = true;
        TimerVM::Delay("KelvBattleWaitingScene1-DontPauseTests", 100, Bind([this] { Go(); }));
        return;
    }
    if (!_joined) {
        if (!Sockets::IsConnected()) {
            Logging::Log("KelvBattleWaitingScene", "Joined but not connected, delaying");
            TimerVM::Delay("KelvBattleWaitingScene1.5-DontPauseTests", 200, Bind([this] { Go(); }));
            return;
        }
        StatusLabel->SetText("Joining...");
        Message::KelvBattleJoinAsync(
            SignIn::AuthOpt(), _battleID,
            CompressionUtility::CompressString(KelvPlayerSerialization::Serialize(KelvPlayerVM::Current())),
            Bind([this](const Reply<void>& reply) { Joined(reply); }));
        return;
    }
    Logging::Log("KelvBattleWaitingScene", "Calling WaitingForStart");
    Message::KelvBattleWaitingForStartAsync(
        SignIn::AuthOpt(), _battleID,
        Bind([this, roundTrip = Stopwatch()](const Reply<std::optional<KelvBattleWaitingForStartReturn>>& reply) {
            Waited(reply, roundTrip);
        }));
}

void KelvBattleWaitingScene::Joined(const Reply<void>& reply) {
    if (_cancelled) {
        return;
    }
    if (reply.Error) {
        Logging::Log("KelvBattleWaitingScene", "Join returned " + ToString(reply.Error->ErrorType));
    }
    if (!reply.Error || reply.Is(ErrorTypes::AlreadyInBattle)) {
        _joined = true;
        return Go();
    }
    if (reply.Is(ErrorTypes::SocketOnly)) {
        TimerVM::Delay("KelvBattleWaitingScene2-DontPauseTests", 500, Bind([this] { Go(); }));
    } else if (reply.Is(ErrorTypes::BattleFull)) {
        Leave("Sorry, that battle is full.  Please try again.");
    } else if (reply.Is(ErrorTypes::KelvBattleKeyNotFound)) {
        Leave("Sorry, the battle was deleted");
    } else {
        reply.ThrowIfError();
    }
}

void KelvBattleWaitingScene::Waited(const Reply<std::optional<KelvBattleWaitingForStartReturn>>& reply,
                                    const Stopwatch& roundTrip) {
    if (_cancelled) {
        return;
    }
    if (reply.Is(ErrorTypes::BattleFull)) {
        return Leave("Sorry, that battle is full. Please try again.");
    }
    if (reply.Is(ErrorTypes::KelvBattleKeyNotFound)) {
        return Leave(
            "Sorry, the battle was deleted.  Battles can be deleted if they don't get enough players.  Please try "
            "again.");
    }
    if (reply.Error) {
        Logging::Log("KelvBattleWaitingScene", "Waiting returned " + ToString(reply.Error->ErrorType));
        reply.ThrowIfError();
    }
    const KelvBattleWaitingForStartReturn& waiting = reply.Value.value();
    ServerTimeVM::GotServerTime(waiting.ServerTime, roundTrip);
    auto battle = std::make_shared<KelvBattle>(waiting.Battle);
    StatusLabel->SetText(fmt::format("Waiting for players... {} / {}", battle->Players.size(), battle->DesiredPlayers));
    StartsLabel->SetText(StartsText(static_cast<int>(battle->Players.size()), battle->DesiredPlayers));
    if (!battle->Players.contains(SignIn::PlayerIDOrNegativeOne())) {
        return Leave("Sorry, this battle started without you.  Please try again");
    }
    if (!battle->StartDate) {
        TimerVM::Delay("KelvBattleWaitingScene3-DontPauseTests", SleepBetweenRefreshes(), Bind([this] { Go(); }));
        return;
    }
    std::shared_ptr<const KelvLevel> level = BattleLevel(*battle);
    if (!level) {
        return Leave("Sorry, this battle's level could not be loaded.  Please try again.");
    }
    StackRef stack = Stack();
    WaitDialogVM::Start(stack, "Getting map...");
    MapDetailsCacheManager::TryGetMap(
        level->MapID, Bind([this, stack, level, battle](std::shared_ptr<const MapDetails> map) {
            WaitDialogVM::Stop(stack, "WaitingGetMap");
            std::shared_ptr<KelvSession> session =
                KelvSession::Start(std::nullopt, level, map, KelvPlayerVM::Current());
            Stack().Swap(GetScene(), std::make_shared<KelvSessionSceneInfo>(stack, session, std::nullopt, battle));
            AudioVM::Play(AudioVM::Sound::TurnAdvance);
        }),
        Bind([this, stack](const ServerException&) {
            WaitDialogVM::Stop(stack, "WaitingGetMap");
            CouldNotConnectDialog::Show(stack, "WaitingGetMap");
            Close();
        }));
}

std::shared_ptr<const KelvLevel> KelvBattleWaitingScene::BattleLevel(const KelvBattle& battle) {
    // The server sends the level with every started battle; one that came without it, or with one that does not
    // read, cannot be played, and the player goes back to the menu rather than waiting on a screen that stopped.
    if (!battle.LevelCompressed) {
        Logging::Log("KelvBattleWaitingScene", fmt::format("Battle {} started without its level", battle.ID));
        return nullptr;
    }
    try {
        return KelvLevelSerialization::Deserialize(CompressionUtility::DecompressString(*battle.LevelCompressed));
    } catch (const FormatError& error) {
        Logging::Log("KelvBattleWaitingScene",
                     fmt::format("Battle {} came with a level that does not read: {}", battle.ID, error.what()));
        return nullptr;
    }
}

std::string KelvBattleWaitingScene::StartsText(int joined, int desired) {
    // The server starts a full battle at once, and one that has gathered for a few minutes with whoever came, if
    // that is two or more.
    const int missing = std::max(desired - joined, 0);
    return fmt::format(
        "The battle starts as soon as {} more player{} join{}, or a few minutes after it opened "
        "with two players or more.",
        missing, missing == 1 ? "" : "s", missing == 1 ? "s" : "");
}

void KelvBattleWaitingScene::Leave(const std::string& message) {
    AlertVM::DoPopup(Stack(), message, 20);
    CancelClicked();
}

void KelvBattleWaitingScene::CancelClicked() {
    _cancelled = true;
    Close();
}

// The rewards.

void KelvBattleRewardsScene::Build() {
    ScreenPage(Column(Section("Rank rewards", Column().Gap(Theme::kTightGap).As(RankRewardsContainer)),
                      Section("Battle points", Paragraph(CurrentPointsLabel, ""), Paragraph(NextPointRewardLabel, "")))
                   .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kDialogWidth);
    const KelvPlayer& player = KelvPlayerVM::Current();
    for (const auto& [rank, reward] : KelvBattleRewards::RankRewards()) {
        const bool earned = player.HasReward(reward.ID);
        Append(*RankRewardsContainer,
               {Row(Line("Rank " + std::to_string(rank) + SharedUtility::NumberSuffix(rank))
                        .RightAligned()
                        .Width(kRankWidth),
                    earned ? Row(Badge("Already Earned", Tone::Success)).Width(kRankRewardWidth)
                           : Row(Glyph("lock", kLockSize).Tint(Theme::kPrize), Line("Secret reward"))
                                 .Gap(kLockGap)
                                 .Width(kRankRewardWidth))
                    .Gap(kRewardGap)
                    .Padding(Theme::kDenseGap)
                    .Named("RankReward_" + std::to_string(rank))});
    }
    CurrentPointsLabel->SetText("Your battle points: " + SharedUtility::ToCommaString(player.TotalBP));
    NextPointRewardLabel->SetText("");
    for (const auto& [points, reward] : KelvBattleRewards::BattlePointAwards()) {
        if (!player.HasReward(reward.ID)) {
            NextPointRewardLabel->SetText("Next reward: " + SharedUtility::ToCommaString(points) +
                                          " battle points to get " + reward.ToFriendlyString());
            break;
        }
    }
}

// Wiring.

void KelvMainMenuBattles::Install() {
    KelvMainMenu::Page& page = KelvMainMenu::BattlesPage();
    page.Make = [](Object& on, StackRef stack) {
        Handle<KelvMainMenuBattles> made;
        Embed(made, stack).Stretched().AddTo(on);
    };
    page.Activated = [](Object& on, StackRef) {
        if (auto* battles = on.GetInChildren<KelvMainMenuBattles>()) {
            battles->Activated();
        }
    };
    page.Refresh = [](Object& on, StackRef) {
        if (auto* battles = on.GetInChildren<KelvMainMenuBattles>()) {
            battles->Refresh();
        }
    };
    KelvSessionScene::Dialogs& hooks = KelvSessionScene::DialogHooks();
    hooks.BattleWidgets = [](KelvSessionScene& scene) {
        Handle<KelvBattlePanel> panel;
        Embed(panel, scene).Stretched().AddTo(*scene.BattlePanel);
        Handle<KelvBattleTopLeft> corner;
        Embed(corner, scene, *panel).Stretched().AddTo(*scene.BattleTopLeft);
        scene.BattleActionGate = [corner]() {
            if (!corner) {
                return true;
            }
            if (!corner->IsActionAllowed()) {
                corner->ActionNotAllowedFlash();
                return false;
            }
            corner->ActionTaken();
            return true;
        };
        scene.BattleActionOpen = [corner]() { return !corner || corner->IsActionAllowed(); };
        scene.BattleDirtyOpt = [panel] {
            if (panel) {
                panel->NotifyDirty();
            }
        };
        scene.BattleSurrenderOpt = [panel] {
            if (!panel) {
                return true;
            }
            KelvSessionScene& shown = panel->Root();
            const int battleID = shown.BattleOpt->ID;
            StackRef stack = shown.Stack();
            AlertVM::DoPrompt(
                stack, "Are you sure you wish to give up?", {"Yes, I surrender", "Cancel"},
                [panel, stack, battleID](int button) {
                    if (button != 0) {
                        return;
                    }
                    Message::KelvBattleLeaveAsync(
                        SignIn::AuthOpt(), battleID,
                        WaitDialogVM::During(stack, "Surrendering...", "Surrender", [panel](const Reply<void>& reply) {
                            // Surrendering ends the battle here whatever the server said.
                            if (reply.Error) {
                                Logging::Log("KelvSessionScene",
                                             "Eating error leaving battle: " + ToString(reply.Error->ErrorType));
                            }
                            if (panel && panel->Root().BattlePlayer) {
                                panel->Root().BattlePlayer->Disconnected = true;
                                panel->Root().CloseClicked();
                            }
                        }));
                });
            return false;
        };
        scene.BattleTickOpt = [panel, corner, &scene, shownEnd = std::make_shared<bool>(false)] {
            if (panel) {
                panel->Refresh();
            }
            if (corner) {
                corner->Refresh();
            }
            if (!*shownEnd && scene.BattlePlayer && scene.BattlePlayer->FinalRank) {
                *shownEnd = true;
                KelvBattleEndDialog::Open(scene, *scene.BattlePlayer->FinalRank);
            }
        };
    };
    hooks.BattleIndicator = [](KelvSessionScene& scene, int battleID) {
        ShowSoleDialog<BattleIndicatorDialog>(scene.GenericContainer(), scene.Stack(), battleID, scene);
    };
}

}  // namespace quorvel
