#pragma once

#include <any>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quorvel::server {

class HostedGame;

/// Runs `work`, which may run the game's mods' hooks, on the game. Inside a writing transaction the hooks never run:
/// the write asks for the work outside it (`OutsideTheWrite`), which does it on a copy of the game as it stands here,
/// and the write's next try takes the game as the work left it, when it finds the game standing as it did. A game
/// without mods is worked on here. `what` names the step, and `work` must hold all that it needs by value.
std::any RunHooks(HostedGame& game, std::string_view what, std::function<std::any(HostedGame&)> work);

template <class Work>
auto RunHooksOf(HostedGame& game, std::string_view what, Work work) {
    using Result = std::invoke_result_t<Work&, HostedGame&>;
    std::any made = RunHooks(game, what, [work = std::move(work)](HostedGame& on) mutable -> std::any {
        if constexpr (std::is_void_v<Result>) {
            work(on);
            return {};
        } else {
            return work(on);
        }
    });
    if constexpr (!std::is_void_v<Result>) {
        return std::any_cast<Result>(std::move(made));
    }
}

}  // namespace quorvel::server
