#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/idle/level_builder.hpp"
#include "tests/support/idle_panels/recording_panel_host.hpp"

namespace quorvel::test {

/// A line of eight territories: army camps on 1 (where the player starts) and 2, a hospital on 3, mercenary camps
/// on 4 (2 a head, 3,000 armies) and 5 (1 a head, 10 armies), a market on 6, a mine on 7 and a dig site on 8. Each
/// costs 10 armies.
BuiltIdleLevel PanelsLevel();

/// An Idle session for the panels, in place of the session screen: a level of its own played by the current
/// lasting player, with what the panels asked of the screen written down.
class PanelSession final : public RecordingPanelHost {
public:
    /// The current player of `KelvPlayerVM` plays the level; create one first.
    PanelSession(StackRef stack, BuiltIdleLevel level);
    ~PanelSession() override;

    BuiltIdleLevel Level;
    std::shared_ptr<KelvSession> SessionPtr;
    bool IsReadOnly = false;
    bool Battle = false;
    /// As a battle does between its action cycles: every action is refused.
    bool RefusesActions = false;
    std::optional<int> Index = 0;
    /// The names of the actions taken, in order.
    std::vector<std::string> Actions;

    /// Conquers the territories, in order, with armies given for them.
    void Own(std::initializer_list<int> territories);

    StackRef Stack() const override { return _stack; }
    KelvSession& Session() const override { return *SessionPtr; }
    KelvSessionPlayer& SessionPlayer() const override;
    bool ReadOnly() const override { return IsReadOnly; }
    bool IsBattle() const override { return Battle; }
    engine::Object& GenericContainer() const override;
    std::optional<int> PersistInIndex() const override { return Index; }
    bool TakeAction(const std::string& actionID, const std::function<void()>& action) override;
    void OpenMercenaryCamp(KelvAssetMercenaryCamp& camp) override;
    void TickPlayer() override;

private:
    StackRef _stack;
};

}  // namespace quorvel::test
