#include "shared/protocol/community/discussion_info.hpp"

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

void DiscussionInfo::Fields(BinaryIO& io) {
    io(CreatedBy, CreatedByID, CreatedDate, CurrentVote, DiscussionID, ForumIDOpt, Hidden, IsLocked, LastPostBy,
       LastPostDate, NumPosts, Subject, Unread, Visibility);
}

void DiscussionInfos::Fields(BinaryIO& io) {
    io(Discussions, TotalDiscussions);
}

}  // namespace quorvel
