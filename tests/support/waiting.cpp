#include "tests/support/waiting.hpp"

#include <algorithm>
#include <thread>

namespace quorvel::test {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    // From a millisecond, for what comes at once, to a few tens, for what asks a database or a child each time.
    std::chrono::milliseconds pause(1);
    while (!condition()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, until - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(25));
    }
    return true;
}

}  // namespace quorvel::test
