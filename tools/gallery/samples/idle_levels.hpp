#pragma once

#include <memory>

namespace quorvel {
class KelvSession;
class KelvSessionScene;
namespace test {
class TestApp;
}
}  // namespace quorvel

namespace quorvel::gallery {

/// The first level, as the main menu's Idle button opens it for a newcomer, once its screen is up.
KelvSessionScene& OpenTheFirstLevel(test::TestApp& game);

/// The screen of a session that a sample built, pushed as a level is opened, after `milliseconds` of its opening
/// zoom.
KelvSessionScene& ShowSession(test::TestApp& game, const std::shared_ptr<KelvSession>& session, int milliseconds);

}  // namespace quorvel::gallery
