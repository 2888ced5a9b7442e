/*
 * Hands out two events held in the run's state by reference, so those who raise them and those who
 * listen share the same objects.
 */
#include "client/platform/application/community_news.hpp"

#include "shared/foundation/core/run_state.hpp"

namespace quorvel::CommunityNews {
namespace {

struct Events {
    engine::Event<> ClanForumPosted;
    engine::Event<> BlockListChanged;
};

}  // namespace

engine::Event<>& ClanForumPosted() {
    return RunState<Events>().ClanForumPosted;
}

engine::Event<>& BlockListChanged() {
    return RunState<Events>().BlockListChanged;
}

}  // namespace quorvel::CommunityNews
