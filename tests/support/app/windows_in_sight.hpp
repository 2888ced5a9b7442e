#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quorvel {
class Dialog;
}

namespace quorvel::engine {
class Object;
}

namespace quorvel::test {

/// The windows of the layer that are open, or opening, in sight and dim what lies beneath them: those that hold the
/// player, of which a screen shows one at a time.
std::vector<Dialog*> WindowsInSight(const engine::Object& layer);

/// Closes the layer's windows as each opens, by `close`, which answers the window's name and closes it as a player
/// would, until none is open or `most` were; fails where two stand open at once. Names them in the order they opened.
std::vector<std::string> CloseWindowsInTurn(const engine::Object& layer,
                                            const std::function<std::string(Dialog&)>& close, std::size_t most = 6);

}  // namespace quorvel::test
