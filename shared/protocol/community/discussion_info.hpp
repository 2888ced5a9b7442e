#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

class BinaryIO;

enum class DiscussionVisibility : std::int32_t { Normal, Promoted, Hidden };
enum class DiscussionVote : std::int32_t { None, Up, Down };

/// A row of a list of forum threads or mail.
struct DiscussionInfo {
    std::string CreatedBy;
    PlayerIDType CreatedByID;
    DateTime CreatedDate;
    DiscussionVote CurrentVote{};
    DiscussionIDType DiscussionID;
    int ForumIDOpt = 0;  ///< Always on the wire, whatever its name says.
    bool Hidden = false;
    bool IsLocked = false;
    std::string LastPostBy;
    DateTime LastPostDate;
    int NumPosts = 0;
    std::string Subject;
    bool Unread = false;
    DiscussionVisibility Visibility{};

    void Fields(auto& io) {
        io("CreatedBy", CreatedBy);
        io("CreatedByID", CreatedByID);
        io("CreatedDate", CreatedDate);
        io("CurrentVote", CurrentVote);
        io("DiscussionID", DiscussionID);
        io("ForumIDOpt", ForumIDOpt);
        io("Hidden", Hidden);
        io("IsLocked", IsLocked);
        io("LastPostBy", LastPostBy);
        io("LastPostDate", LastPostDate);
        io("NumPosts", NumPosts);
        io("Subject", Subject);
        io("Unread", Unread);
        io("Visibility", Visibility);
    }
};

/// One page of such a list.
struct DiscussionInfos {
    std::vector<DiscussionInfo> Discussions;
    int TotalDiscussions = 0;

    void Fields(auto& io) {
        io("Discussions", Discussions);
        io("TotalDiscussions", TotalDiscussions);
    }
};

}  // namespace quorvel
