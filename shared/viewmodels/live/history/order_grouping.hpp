#pragma once

#include "shared/viewmodels/live/orders_list/orders_list_item_vm.hpp"

// Playback passes over what has nothing to show, and plays what does not concern the viewer in batches.

namespace quorvel {

class GameLinks;

bool SkipOrderAnimation(const GameOrder& order);

/// Whether the order that comes next may play together with the batch. The standing is that from before it.
bool ShouldGroup(const GameLinks& links, const GameStanding& standing, const OrderRows& batch, const GameOrder& next);

}  // namespace quorvel
