#pragma once

#include <chrono>
#include <functional>

namespace quorvel::test {

/// Asks `condition` again and again, a little less often each time, until it holds or `within` has passed, and
/// says whether it held. A test asserts on the answer and says what it waited for, so that a slow machine only
/// makes it wait longer and a fast one does not wait at all:
///
///     ASSERT_TRUE(test::WaitUntil([&] { return hub.SocketCount() == 1; })) << "the silent socket was never dropped";
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds within = std::chrono::seconds(10));

}  // namespace quorvel::test
