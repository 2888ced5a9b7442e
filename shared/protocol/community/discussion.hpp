#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/protocol/community/discussion_info.hpp"
#include "shared/protocol/players/player_flags.hpp"

namespace quorvel {

class BinaryIO;

struct Player;

enum class DiscussionType : std::int32_t { PublicForum, PrivateDiscussion, PrivateNotes, ClanForum, DeletedItem };

struct DiscussionPost {
    int CachedTotalWeight = 0;
    PlayerIDType CreatedBy;
    DateTime CreatedDate;
    std::optional<DateTime> EditedDateOpt;
    std::string HtmlText;
    int ID = 0;        ///< Its number within the thread.
    std::string Text;  ///< In BBCode.
    DiscussionVisibility Visibility{};
    std::optional<Dictionary<PlayerIDType, DiscussionVote>> VotesOpt;

    void Fields(auto& io) {
        io("CachedTotalWeight", CachedTotalWeight);
        io("CreatedBy", CreatedBy);
        io("CreatedDate", CreatedDate);
        io("EditedDateOpt", EditedDateOpt);
        io("HtmlText", HtmlText);
        io("ID", ID);
        io("Text", Text);
        io("Visibility", Visibility);
        io("VotesOpt", VotesOpt);
    }
};

/// A forum thread or an exchange of mail, with one page of its posts.
struct Discussion {
    static constexpr int MaxPostsPerPage = 20;
    static constexpr int ForumPostLockedAfterDays = 30;

    std::optional<ClanIDType> ClanIDOpt;
    PlayerIDType CreatedBy;
    DateTime CreatedDate;
    std::optional<int> ForumIDOpt;
    DiscussionIDType ID;
    std::optional<bool> IsForum;
    bool IsLocked = false;
    PlayerIDType LastPostBy;
    DateTime LastPostDate;
    int NumberOfPosts = 0;  ///< In the whole thread.
    std::vector<DiscussionPost> Posts;
    std::optional<std::vector<PlayerIDType>> PrivateDiscussionPlayerIDsOpt;
    std::optional<PlayerIDType> PrivateNotesOnPlayerIDOpt;
    std::string Subject;
    DiscussionType Type{};
    std::optional<std::vector<PlayerIDType>> UnreadByPlayerIDsOpt;
    DiscussionVisibility Visibility{};

    /// Whether a thread is still young enough for replies. The server allows a day of grace.
    static bool CanBumpThread(DateTime lastPostDate, bool isServer);

    void Fields(auto& io) {
        io("ClanIDOpt", ClanIDOpt);
        io("CreatedBy", CreatedBy);
        io("CreatedDate", CreatedDate);
        io("ForumIDOpt", ForumIDOpt);
        io("ID", ID);
        io("IsForum", IsForum);
        io("IsLocked", IsLocked);
        io("LastPostBy", LastPostBy);
        io("LastPostDate", LastPostDate);
        io("NumberOfPosts", NumberOfPosts);
        io("Posts", Posts);
        io("PrivateDiscussionPlayerIDsOpt", PrivateDiscussionPlayerIDsOpt);
        io("PrivateNotesOnPlayerIDOpt", PrivateNotesOnPlayerIDOpt);
        io("Subject", Subject);
        io("Type", Type);
        io("UnreadByPlayerIDsOpt", UnreadByPlayerIDsOpt);
        io("Visibility", Visibility);
    }
};

struct DiscussionForClient {
    quorvel::Discussion Discussion;
    Dictionary<PlayerIDType, PlayerInfo2> PlayerMetadata;
    std::optional<std::string> WatchingOpt;  ///< A JSON array of the players who watch the thread.

    void Fields(auto& io) {
        io("Discussion", Discussion);
        io("PlayerMetadata", PlayerMetadata);
        io("WatchingOpt", WatchingOpt);
    }
};

struct PublicForum {
    struct CannotPostToForumReason {
        std::string Reason;
        std::optional<std::string> LinkOpt;
    };

    std::string Description;
    std::optional<PlayerFlags> FlagToPost;  ///< Absent when everyone may post.
    std::string FooterCode;
    std::string FooterHtml;
    std::string HeaderCode;
    std::string HeaderHtml;
    int ID = 0;
    std::string Name;

    /// The forum's place in the list of forums.
    int OrderBy() const;
    /// Nothing when the player can post here; otherwise the reason the player cannot, which the screens show.
    std::optional<CannotPostToForumReason> CanPostToForum(const Player& player) const;

    void Fields(auto& io) {
        io("Description", Description);
        io("FlagToPost", FlagToPost);
        io("FooterCode", FooterCode);
        io("FooterHtml", FooterHtml);
        io("HeaderCode", HeaderCode);
        io("HeaderHtml", HeaderHtml);
        io("ID", ID);
        io("Name", Name);
    }
};

}  // namespace quorvel
