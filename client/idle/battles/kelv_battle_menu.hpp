#pragma once

#include <memory>
#include <optional>
#include <string>

#include "client/ui/navigation/screen.hpp"
#include "engine/ui/refs.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/idle/kelv_battle.hpp"
#include "shared/protocol/messaging/reply.hpp"

namespace quorvel {

struct KelvLevel;

/// The battles page of the Idle main menu: what battles are, why none is open, Join and the rewards.
class KelvMainMenuBattles final : public engine::View {
public:
    explicit KelvMainMenuBattles(StackRef stack) : _stack(std::move(stack)) {}

    engine::LabelRef NoBattleAvailableLabel;
    engine::ButtonRef JoinBtn, RewardsBtn;

    /// Each time the page is shown.
    void Activated();
    void Refresh();
    void SignInChanged(bool signedOut);
    void CheckBattle(std::function<void()> cont);
    void SetNoBattleString(std::function<void()> cont);
    void JoinClicked();
    std::optional<int> BattleID() const { return _battleID; }

    /// Makes the menu build this page, and the session screen its battle widgets.
    static void Install();

private:
    void Build() override;

    StackRef _stack;
    std::optional<int> _battleID;
    /// The page asks the server nothing until it is first shown.
    bool _setUp = false;
};

/// Follows the battle's channel, joins it, waits for its start and then opens the battle on its level.
class KelvBattleWaitingScene final : public Screen {
public:
    KelvBattleWaitingScene(StackRef stack, int battleID);

    engine::LabelRef StatusLabel, StartsLabel;
    engine::ButtonRef CancelBtn;
    /// When a battle that waits for players starts, as the waiting screen says it.
    static std::string StartsText(int joined, int desired);

    static void Open(StackRef stack, int battleID);
    /// One step of joining.
    void Go();
    void CancelClicked();

    /// Milliseconds between two questions whether the battle started: 3000, unless a developer asked for another
    /// pace in the debug menu.
    static int& SleepBetweenRefreshes();

private:
    void Build() override;
    void Joined(const Reply<void>& reply);
    void Waited(const Reply<std::optional<KelvBattleWaitingForStartReturn>>& reply, const Stopwatch& roundTrip);
    void Leave(const std::string& message);
    /// The level that a started battle is fought on; nothing when it came without one that reads.
    static std::shared_ptr<const KelvLevel> BattleLevel(const KelvBattle& battle);

    int _battleID;
    bool _cancelled = false;
    bool _subscribed = false;
    bool _joined = false;
};

/// The rewards of each rank, and the next one of battle points.
class KelvBattleRewardsScene final : public Screen {
public:
    explicit KelvBattleRewardsScene(StackRef stack) : Screen(std::move(stack), "Idle Battle Rewards") {}

    engine::ObjectRef RankRewardsContainer;
    engine::LabelRef CurrentPointsLabel, NextPointRewardLabel;

private:
    void Build() override;
};

}  // namespace quorvel
