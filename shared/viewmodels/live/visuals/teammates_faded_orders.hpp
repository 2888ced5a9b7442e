#pragma once

#include <memory>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/orders/teammate_orders.hpp"

namespace quorvel {

class LiveVM;
class MapVisual;

/// In a team game, what the teammates plan for this turn, drawn faded beneath the player's own orders while the player
/// builds a turn or waits for the next one. Their deployments and cities show in the numbers of their territories.
/// Each teammate's pictures are kept and changed in place as his orders change.
class TeammatesFadedOrders {
public:
    explicit TeammatesFadedOrders(LiveVM& root);
    ~TeammatesFadedOrders();

    struct TeammatesVisuals {
        std::vector<std::unique_ptr<MapVisual>> List;
        /// What the pictures were made from.
        TeammateOrders TeammatesOrders;
    };

    const Dictionary<PlayerIDType, TeammatesVisuals>& CurrentlyDisplayingVisuals() const { return _displaying; }

    bool IsEnabled() const { return _isEnabled; }
    /// Off, every teammate's pictures go and their territories show what the latest standing says again.
    void SetIsEnabled(bool enabled);

    /// Brings the map in line with the teammates' orders of the latest game information.
    void Refresh();
    void StateChanged();
    /// Draws the player's orders again in his new colour.
    void ColorChanged(PlayerIDType playerID);
    /// Takes in the orders that a push of the game carried, and draws them.
    void GotTeammatesOrdersFromSocket(const Dictionary<PlayerIDType, TeammateOrders>& pushed);

    /// While a turn is built or the player waits for it to be played.
    bool ShouldShowTeammatesOrdersInCurrentState() const;

private:
    std::vector<PlayerIDType> Teammates() const;
    void AddOrders(PlayerIDType teammate, const TeammateOrders& orders);
    void SwapOrders(PlayerIDType teammate, const TeammateOrders& orders);
    void RemoveOrders(PlayerIDType teammate);
    std::unique_ptr<MapVisual> CreateVisual(const OrderPtr& order);
    /// Folds the teammate's deployments and cities into the standings that show while building and waiting.
    void RefreshDeployments(const TeammateOrders& orders);
    void RemoveDeployments(const TeammateOrders& orders);

    LiveVM& _root;
    Dictionary<PlayerIDType, TeammatesVisuals> _displaying;
    bool _isEnabled = true;
};

}  // namespace quorvel
