#pragma once

#include <functional>
#include <string>

#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/live/live_enums.hpp"
#include "shared/viewmodels/live/states/current_status.hpp"

namespace quorvel {

class BuildingTurnPhase;
class BuildingTurnState;
class GameLinks;
class PlayerIncomeTracker;

/// The status panel while a turn is built: the phase, a header, the reminder of cards, what to pick, how much is
/// left to deploy, and whether the army cap holds the income back.
class BuildingTurnCurrentStatusVM final : public CurrentStatus {
public:
    struct Callbacks {
        std::function<void(TakingTurnPhase)> SetPhase;
        std::function<void(const std::string& text, bool mustUse)> SetCardText;
        std::function<void(const std::string& text, bool distributing)> SetHeaderText;
        std::function<void(const std::string&)> SetDistributionText;
        std::function<void(bool inEffect)> SetArmyCapNotification;
        std::function<void(const std::string& instruction, const std::string& progress, const PlayerIncomeTracker&)>
            SetDeployText;
        std::function<void(const std::string&)> SetConfirmationText;
        Action Dispose;
        /// True when the panel has used the click, so that it picks nothing.
        std::function<bool(TerritoryIDType)> TerritoryClickedDuringDistribution;
    };

    BuildingTurnCurrentStatusVM(const void* vmImplementor, BuildingTurnState& state, Callbacks callbacks);

    const void* VMImplementor;
    BuildingTurnState* State;

    void DisplayPhase(const BuildingTurnPhase& phase) const;
    /// Reminds the player of the cards that they have, or must use.
    void DetermineCardText() const;
    std::string GetTerritoryDistributionText(bool condensed) const;
    static std::string GetTerritoryDistributionText(const GameLinks& links, bool condensed);
    static std::string BasicTerritoryDistributionText(int expectedTerritories, bool condensed);

    void SetArmyCapNotification(bool inEffect) const;
    void SetDeployText(const std::string& instruction, const std::string& progress,
                       const PlayerIncomeTracker& tracker) const;
    void SetConfirmationText(const std::string& text) const;
    bool TerritoryClickedDuringDistribution(TerritoryIDType territoryID) const;

    void Dispose() override;

private:
    Callbacks _callbacks;
};

}  // namespace quorvel
