#pragma once

#include <optional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

class KelvSessionPlayer;
class KelvSessionScene;

/// Four production boosts, one of which runs for four hours of the session in return for a rewarded advert.
class KelvAdWatchDialog final : public Dialog {
public:
    KelvAdWatchDialog(StackRef stack, KelvSessionScene& root);

    engine::ButtonRef ArmyCampProductionBtn, OreProductionBtn, SmelterSpeedBtn, CrafterSpeedBtn;

    /// How long a boost runs, in seconds of the session's age.
    static constexpr double BoostSeconds = 4 * 3600;

    enum class Boost { ArmyCampProduction, OreProduction, SmelterSpeed, CrafterSpeed };
    /// Where the end of a boost is kept in the session's player.
    static std::optional<double>& EndOf(KelvSessionPlayer& player, Boost boost);
    /// Whether the screen offers its advert button now.
    static bool IsOffered(const KelvSessionScene& root);

    void BoostClicked(Boost boost);

    static void Install();

private:
    void Build() override;
    void Granted(Boost boost);

    KelvSessionScene& _root;
};

}  // namespace quorvel
