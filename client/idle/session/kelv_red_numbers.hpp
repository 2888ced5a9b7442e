#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"

namespace quorvel {

class KelvAssetMine;
class KelvSessionScene;
struct KelvAPTemplate;
struct KelvTech;

/// The red numbers over four tab buttons of the Idle session screen: what the player could buy now on the army
/// camps, mines, tech tree and advancements tabs. A number shows while some entry of it has not been seen yet;
/// opening its tab marks them seen, for the screen's life, and for the advancements tab on the device.
class KelvSessionRedNumberManager {
public:
    explicit KelvSessionRedNumberManager(KelvSessionScene& root) : _root(root) {}

    inline static constexpr auto APsAcknowledgedKey = "KelvAPsAcknowledged";

    void Refresh();
    void ArmyCampsTabActivated();
    void MinesTabActivated();
    void TechsTabActivated();
    void APTabActivated();

    std::vector<std::string> CanUpgradeOnArmyCampTab() const;
    std::vector<const KelvAssetMine*> MinesCanUpgrade() const;
    std::vector<const KelvTech*> TechsCanAfford() const;
    std::vector<const KelvAPTemplate*> APsCanAfford() const;
    void RefreshAdvancementsTab();

    /// Read from the device once per run.
    static const HashSet<std::string>& APsAcknowledged();
    static void SetAPsAcknowledged(HashSet<std::string> keys);
    static std::string APKey(const KelvAPTemplate& apTemplate);

private:
    std::vector<std::string> MineKeys() const;

    KelvSessionScene& _root;
    HashSet<std::string> _armyCampUpgradesAcknowledged;
    HashSet<std::string> _mineUpgradesAcknowledged;
    HashSet<int> _techUpgradesAcknowledged;
    std::optional<int> _advancementsNumber;
};

}  // namespace quorvel
