/*
 * Holds a table from tab index to body factory and builds a page's body from it. Tab code fills
 * the table through Register, and Make looks an index up, falling back to a plain KelvTabBody
 * whose Build lays out an empty page.
 */
#include "client/idle/tabs/kelv_tab_body.hpp"

#include <map>

#include "engine/scene/object.hpp"
#include "engine/ui/containers.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/rounding.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct Registry {
    std::map<int, KelvTabBodyFactory> Factories;
};

Registry& Bodies() {
    return RunState<Registry>();
}

}  // namespace

void KelvTabBody::Build() {
    Content(Blank("EmptyTab").Stretched());
}

void KelvTabBodies::Register(int tabIndex, KelvTabBodyFactory make) {
    // Registering an index again replaces its earlier factory.
    Bodies().Factories[tabIndex] = std::move(make);
}

const KelvTabBodyFactory* KelvTabBodies::Find(int tabIndex) {
    const auto& factories = Bodies().Factories;
    const auto found = factories.find(tabIndex);
    return found == factories.end() ? nullptr : &found->second;
}

KelvTabBody& KelvTabBodies::Make(int tabIndex, Object& page) {
    if (const KelvTabBodyFactory* make = Find(tabIndex)) {
        return (*make)(page);
    }
    return CreateView<KelvTabBody>(&page);
}

// The cube gives fine control at the low end: 0 gives 1, 0.5 gives 125,001 and 1 gives 1,000,000.
double DebugSliderMultiplier(float value) {
    // In single precision, as the debug page works out the figure that it shows beside the slider.
    return SharedUtility::RoundF(value * value * value * 999999.0f + 1.0f);
}

}  // namespace quorvel
