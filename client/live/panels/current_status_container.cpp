#include "client/live/panels/current_status_container.hpp"

#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/history_status.hpp"
#include "client/live/panels/simple_status_panels.hpp"
#include "client/live/panels/watching_status.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/viewmodels/live/states/current_status.hpp"

namespace quorvel {

using namespace engine;

CurrentStatusContainer::CurrentStatusContainer()
    : _vm(std::make_unique<CurrentStatusVM>([this](CurrentStatus& status) { Populate(status); })) {}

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
    for (Object* child : _panels->Children()) {
        child->SetActive(child == LoadingPanel.Get());
    }
}

void CurrentStatusContainer::Populate(CurrentStatus& status) {
    // The status names its panel by address, which is looked up among this area's own.
    for (Object* child : _panels->Children()) {
        const View* panel = child->Get<View>();
        if (panel && panel == status.VMImplementorRoot) {
            if (_shown == child) {
                return;
            }
            LoggingVM::Log("CurrentStatusContainer", "Populating with {}", child->Name());
            // At once: a click that follows a change of state lands on the panel that it sees.
            for (Object* other : _panels->Children()) {
                other->SetActive(other == child);
            }
            _shown = child;
            return;
        }
    }
}

Object* CurrentStatusContainer::Shown() const {
    return _shown ? _shown.Get() : LoadingPanel.Get();
}

}  // namespace quorvel
