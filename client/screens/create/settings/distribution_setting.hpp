#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/ui/view.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// Which territories are handed out at the start: the map's own modes and the ones every map has.
class DistributionSetting final : public engine::View {
public:
    using Choices = std::vector<std::pair<DistributionIDType, std::string>>;

    engine::ObjectRef RadioButtonsContainer;
    std::vector<engine::ToggleRef> Buttons;

    /// Throws while none is chosen.
    DistributionIDType GetState() const;
    void SetState(DistributionIDType chosen, const Choices& choices);

private:
    void Build() override;

    Choices _choices;
};

}  // namespace quorvel
