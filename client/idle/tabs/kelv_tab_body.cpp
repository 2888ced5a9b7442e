#include "client/idle/tabs/kelv_tab_body.hpp"

#include <cmath>
#include <map>

#include "engine/scene/object.hpp"
#include "engine/ui/containers.hpp"
#include "shared/foundation/core/run_state.hpp"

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

double DebugSliderMultiplier(float value) {
    const double v = value;
    return std::round(v * v * v * 999999 + 1);
}

}  // namespace quorvel
