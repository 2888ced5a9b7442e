#pragma once

#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel::KelvAscendFlash {

/// The short full-screen flash of an ascension: the screen goes black behind "Ascention!" and comes back, over
/// every dialog and without catching a click.
void Show(StackRef stack);

}  // namespace quorvel::KelvAscendFlash
