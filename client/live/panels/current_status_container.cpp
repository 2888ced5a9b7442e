/*
 * Builds the status area with the states' panels already in it and shows one at a time, starting
 * with the loading text. A status put up through the view model comes back to Populate, which
 * finds the panel it names and hands that object to the swapper. The swapper is the only record of
 * what is on show. It exists only once Build has run, so Shown and IsSliding allow for its
 * absence, while Populate relies on Build having come first.
 */
#include "client/live/panels/current_status_container.hpp"

#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/history_status.hpp"
#include "client/live/panels/simple_status_panels.hpp"
#include "client/live/panels/watching_status.hpp"
#include "client/ui/animation/panel_animations.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/viewmodels/live/states/current_status.hpp"

namespace quorvel {

using namespace engine;

CurrentStatusContainer::CurrentStatusContainer()
    : _vm(std::make_unique<CurrentStatusVM>([this](CurrentStatus& status) { Populate(status); })) {}

// Defaulted here because destroying the unique_ptr members needs their full types, which the
// header only forward-declares.
CurrentStatusContainer::~CurrentStatusContainer() = default;

void CurrentStatusContainer::Build() {
    Content(FloatingPanel(Column(Caption("Loading...").Named("LoadingStatus").As(LoadingPanel),
                                 Embed<BeginFirstTurnCurrentStatus>(BeginFirstTurn),
                                 Embed<BuildingTurnCurrentStatus>(BuildingTurn),
                                 Embed<WatchingLatestTurnCurrentStatus>(WatchingLatestTurn),
                                 Embed<HistoryCurrentStatus>(History), Embed<StaticCurrentStatus>(Static),
                                 Embed<ViewingTeammateOrdersCurrentStatus>(ViewingTeammateOrders))
                              .As(_panels))
                .Named("CurrentStatusContainer"));
    // Content has to run first, since it fills _panels and LoadingPanel.
    _swapper = std::make_unique<AnimateSwapper>(*_panels);
    _swapper->Populate(*LoadingPanel);
}

void CurrentStatusContainer::Populate(CurrentStatus& status) {
    // The status names its panel by address, which is looked up among this area's own.
    for (Object* child : _panels->Children()) {
        // A child without a View gives null and is passed over. If no child matches, the panel on
        // show stays.
        const View* panel = child->Get<View>();
        if (panel && panel == status.VMImplementorRoot) {
            // Asking for the panel already on show starts no second slide.
            if (_swapper->Current() == child) {
                return;
            }
            LoggingVM::Log("CurrentStatusContainer", "Populating with {}", child->Name());
            // The old panel slides out as the new one comes in; clicks on the old one are ignored meanwhile.
            _swapper->Populate(*child);
            return;
        }
    }
}

bool CurrentStatusContainer::IsSliding() const {
    return _swapper && _swapper->IsSwapping();
}

Object* CurrentStatusContainer::Shown() const {
    Object* current = _swapper ? _swapper->Current() : nullptr;
    return current ? current : LoadingPanel.Get();
}

}  // namespace quorvel
