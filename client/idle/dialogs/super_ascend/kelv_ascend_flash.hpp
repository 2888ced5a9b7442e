#pragma once

#include <string_view>

#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel::engine {
class Object;
}

namespace quorvel::KelvAscendFlash {

/// The screen goes black behind `words` and comes back over `seconds`, in `layer`, without catching a click; then
/// both go.
void Flash(engine::Object& layer, std::string_view words, float seconds);

/// The short full-screen flash of an ascension: "Ascention!" over every dialog.
void Show(StackRef stack);

}  // namespace quorvel::KelvAscendFlash
