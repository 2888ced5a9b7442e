#pragma once

#include <functional>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

/// Measures how long the player has actively spent on each level of the path.
namespace TimeSpentTracker {

/// `getActiveLevels` gives the templates of the games that are open.
void Init(std::function<HashSet<TemplateIDType>()> getActiveLevels, std::function<bool()> isIdle);
/// To be called once a minute.
void Tick();
void AddTime(TemplateIDType levelID, TimeSpan span);
/// Whether the player has spent long enough on the level to be offered a way round it.
bool CanSkipLevel(TemplateIDType levelID);

}  // namespace TimeSpentTracker

namespace SPESkipVM {

/// Offers a player who is stuck to skip the level. If they do, the next level starts and `cont` does not run.
void CheckForSkipLevel(StackRef stack, TemplateIDType levelID, Action cont);
void SkipLevel(StackRef stack, TemplateIDType levelID, Action cont);

}  // namespace SPESkipVM
}  // namespace quorvel
