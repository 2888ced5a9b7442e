/*
 * Keeps what each opener runs in a per-run table keyed by the opener's own address, so that a
 * constexpr constant can be filled while the program runs.
 */
#include "client/platform/openers/opener.hpp"

#include <unordered_map>

#include <fmt/format.h>

#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel {
namespace {

struct FilledOpeners {
    std::unordered_map<const OpenerBase*, std::any> Slots;
};

}  // namespace

std::any& OpenerBase::Slot() const {
    return RunState<FilledOpeners>().Slots[this];
}

void OpenerBase::SayNotAvailable(StackRef stack) const {
    AlertVM::DoPopup(stack, fmt::format("{} is not available yet.", _subject));
}

}  // namespace quorvel
