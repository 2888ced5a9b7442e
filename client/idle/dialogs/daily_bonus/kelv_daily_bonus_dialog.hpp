#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"

namespace quorvel {

class KelvSessionScene;

/// Once every 20 hours: three closed doors, behind one of which is a free power.
class KelvDailyBonusDialog final : public Dialog {
public:
    KelvDailyBonusDialog(StackRef stack, KelvSessionScene& root);

    engine::ButtonRef Door1, Door2, Door3, ClaimBtn;
    engine::ObjectRef Door1Parent, Door2Parent, Door3Parent;

    static bool IsAvailable(const KelvSessionScene& root);
    /// Whether a bonus may be claimed at `now` after one claimed at `last`.
    static bool IsAvailableAt(std::optional<DateTime> last, DateTime now);
    /// The powers a door may hold in this session, with their weights.
    static std::vector<std::pair<KelvPowerType, double>> Draws(const KelvSessionScene& root);
    /// The length of the run of claims, each within 40 hours of the next, that ends with the newest.
    static int StreakLength(const std::vector<std::string>& log);

    void OpenDoor(int door);
    std::optional<KelvPowerType> Drawn() const { return _drawn; }

    /// Uses a power at once, through the screen's power flow; `used` runs once it has been used.
    static std::function<void(KelvSessionScene&, KelvPowerType, std::function<void()> used)>& UsePowerHook();
    static void Install();

private:
    void Build() override;
    engine::Node DoorNode(engine::ButtonRef& door, engine::ObjectRef& parent, int number);
    void ClaimClicked();
    void CheckAchievement();

    KelvSessionScene& _root;
    std::optional<KelvPowerType> _drawn;
    int _openedDoor = 0;
};

}  // namespace quorvel
