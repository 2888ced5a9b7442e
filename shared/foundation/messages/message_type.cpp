#include "shared/foundation/messages/message_type.hpp"

#include <algorithm>
#include <cstddef>

#include "shared/foundation/messages/account_message_types.hpp"
#include "shared/foundation/messages/achievement_message_types.hpp"
#include "shared/foundation/messages/chat_room_message_types.hpp"
#include "shared/foundation/messages/clan_message_types.hpp"
#include "shared/foundation/messages/clan_war_message_types.hpp"
#include "shared/foundation/messages/coin_message_types.hpp"
#include "shared/foundation/messages/community_message_types.hpp"
#include "shared/foundation/messages/connection_message_types.hpp"
#include "shared/foundation/messages/forum_message_types.hpp"
#include "shared/foundation/messages/friend_message_types.hpp"
#include "shared/foundation/messages/game_action_message_types.hpp"
#include "shared/foundation/messages/game_chat_message_types.hpp"
#include "shared/foundation/messages/game_list_message_types.hpp"
#include "shared/foundation/messages/game_message_types.hpp"
#include "shared/foundation/messages/idle_message_types.hpp"
#include "shared/foundation/messages/ladder_message_types.hpp"
#include "shared/foundation/messages/level_message_types.hpp"
#include "shared/foundation/messages/lobby_message_types.hpp"
#include "shared/foundation/messages/map_design_message_types.hpp"
#include "shared/foundation/messages/map_message_types.hpp"
#include "shared/foundation/messages/mod_message_types.hpp"
#include "shared/foundation/messages/notification_message_types.hpp"
#include "shared/foundation/messages/profile_message_types.hpp"
#include "shared/foundation/messages/pushed_message_types.hpp"
#include "shared/foundation/messages/quickmatch_message_types.hpp"
#include "shared/foundation/messages/report_message_types.hpp"
#include "shared/foundation/messages/sign_in_message_types.hpp"
#include "shared/foundation/messages/template_message_types.hpp"
#include "shared/foundation/messages/tournament_message_types.hpp"
#include "shared/foundation/messages/turn_message_types.hpp"

namespace quorvel {
namespace {

template <std::size_t... Sizes>
constexpr auto SortedByType(const std::array<MessageTypeName, Sizes>&... lists) {
    std::array<MessageTypeName, (Sizes + ...)> all{};
    auto next = all.begin();
    ((next = std::ranges::copy(lists, next).out), ...);
    std::ranges::sort(all, {}, &MessageTypeName::Type);
    return all;
}

using namespace MessageTypes;

constexpr auto kNamedTypes =
    SortedByType(kAccountTypes, kAchievementTypes, kChatRoomTypes, kClanTypes, kClanWarTypes, kCoinTypes,
                 kCommunityTypes, kConnectionTypes, kForumTypes, kFriendTypes, kGameTypes, kGameActionTypes,
                 kGameChatTypes, kGameListTypes, kIdleTypes, kLadderTypes, kLevelTypes, kLobbyTypes, kMapTypes,
                 kMapDesignTypes, kModTypes, kNotificationTypes, kProfileTypes, kPushedTypes, kQuickmatchTypes,
                 kReportTypes, kSignInTypes, kTemplateTypes, kTournamentTypes, kTurnTypes);

static_assert(std::ranges::adjacent_find(kNamedTypes, {}, &MessageTypeName::Type) == kNamedTypes.end(),
              "two features declare one message number");
static_assert(kModTypes.front().Name == "CreateMod", "the compiler names a constant otherwise");

}  // namespace

std::string ToString(MessageType type) {
    const auto* found = std::ranges::lower_bound(kNamedTypes, type, {}, &MessageTypeName::Type);
    if (found == kNamedTypes.end() || found->Type != type) {
        return std::to_string(static_cast<int>(type));
    }
    return std::string(found->Name);
}

}  // namespace quorvel
