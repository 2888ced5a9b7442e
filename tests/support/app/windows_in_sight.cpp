/*
 * Finds the modal dialogs that hold the player and closes them one after another, looking at the
 * layer afresh after each, so a window that opens when another closes is met in its turn.
 */
#include "tests/support/app/windows_in_sight.hpp"

#include <gtest/gtest.h>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/scene/object.hpp"

namespace quorvel::test {

std::vector<Dialog*> WindowsInSight(const engine::Object& layer) {
    std::vector<Dialog*> open;
    for (Dialog* dialog : layer.GetAllInChildren<Dialog>()) {
        if (dialog->IsModal && dialog->IsOpenOrOpening() && dialog->Owner().IsActiveInHierarchy()) {
            open.push_back(dialog);
        }
    }
    return open;
}

std::vector<std::string> CloseWindowsInTurn(const engine::Object& layer,
                                            const std::function<std::string(Dialog&)>& close, std::size_t most) {
    std::vector<std::string> seen;
    // The bound also ends the loop when `close` leaves its window open: the same name is then
    // listed `most` times.
    while (seen.size() < most) {
        const std::vector<Dialog*> open = WindowsInSight(layer);
        if (open.empty()) {
            break;
        }
        EXPECT_EQ(open.size(), 1U) << "windows at once after " << testing::PrintToString(seen);
        if (open.size() != 1U) {
            break;
        }
        seen.push_back(close(*open.front()));
    }
    return seen;
}

}  // namespace quorvel::test
