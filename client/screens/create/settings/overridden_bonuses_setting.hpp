#pragma once

#include <vector>

#include "client/screens/create/settings/setting_controls.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

struct MapDetails;

/// A box for every bonus of the map with the value that the game gives it, coloured by whether that is more or less
/// than the map's own.
class OverriddenBonusesSetting final : public SettingControl {
public:
    using Bonuses = Dictionary<BonusIDType, int>;

    explicit OverriddenBonusesSetting(StackRef stack);

    engine::ObjectRef MainContainer;

    /// The bonuses whose box holds a whole number other than the map's own value.
    Bonuses GetState() const;
    /// One row for each bonus of the map, by name.
    void SetState(const Bonuses& overrides, const MapDetails& map);
    /// Refuses an emptied box.
    bool ValidateBoxes(StackRef stack, bool showAlerts) const;

private:
    struct BonusRow {
        BonusIDType ID;
        int Amount = 0;
        engine::InputFieldRef Box;
    };

    void Build() override;
    static void Colour(engine::InputField& box, int amount);

    std::vector<BonusRow> _rows;
    /// The order of the overrides that were shown, which those left in place keep.
    std::vector<BonusIDType> _shownOrder;
};

}  // namespace quorvel
