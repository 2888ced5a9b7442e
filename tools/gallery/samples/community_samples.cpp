#include "client/screens/community/chat/chat_room.hpp"
#include "client/screens/community/chat/chat_room_message_control.hpp"
#include "client/screens/community/chat/chat_room_tab.hpp"
#include "client/screens/community/forums/discussion_scene.hpp"
#include "client/screens/community/forums/forum_scenes.hpp"
#include "client/screens/community/mail/mail_scenes.hpp"
#include "client/ui/utility/web_picture.hpp"
#include "engine/controls/button.hpp"
#include "engine/graphics/bitmap.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/model/builders.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::Pid;
using test::TestClient;

ChatRoomMessage Said(std::int64_t id, int from, std::string name, int color, std::string text, bool member = false) {
    return {.ChatRoomID = ChatRoomMessage::GlobalChatRoomID,
            .Date = DateTime::Utc({2026, 3, 14, 20, 0}) + TimeSpan::FromMinutes(static_cast<double>(id) * 3),
            .FromPlayerID = Pid(from),
            .FromPlayerInfo = PlayerInfo2{.Name = std::move(name),
                                          .Reserved = member,
                                          .Level = 10 + from,
                                          .ColorOpt = GameColor::FromIndex(color)},
            .ID = id,
            .Message = std::move(text)};
}

GetChatRoomReturn GlobalRoom() {
    GetChatRoomReturn room;
    room.Messages = {
        Said(101, 2, "Björn Järvinen", 3, "Anyone up for a 3v3 on the big continent map tonight?"),
        Said(102, 3, "美咲", 7, "よろしく！ I can play after 21:00.", /*member=*/true),
        Said(103, 4, "Oleg", 12,
             "Rules of the ladder are here: https://quorvel.example/forum/ladder-rules, read them first"),
        Said(104, 2, "Björn Järvinen", 3, "<b>bold</b> claims need </noparse>[url]proof[/url]"),
        Said(105, 1, "Ada", 1, "Count me in. Invite me when the game is up."),
    };
    ChatRoomMessage notice{.ChatRoomID = 0,
                           .Date = DateTime::Utc({2026, 3, 14, 20, 30}),
                           .ID = 106,
                           .Message = "Created open game Continents 3v3",
                           .Type = ChatRoomMessageType::SystemEvent};
    room.Messages.push_back(notice);
    return room;
}

const Sample kChatRoom("community/chat-room", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(1, "Ada");
    ChatRoom::OpenIfClosed(client.Stack());
    client.Server.Take(Message::GetChatRoomAsync).Answer(std::optional(GlobalRoom()));
    client.Settle();
});

/// A sender's card, as a player or as a moderator of the room sees it.
void ShowPlayerCard(Driver& ui, bool moderator) {
    auto& client = ui.Keep<TestClient>(ui);
    Player& me = client.SignInAs(1, "Ada");
    if (moderator) {
        me.Flags.Enable(PlayerFlags::GlobalChatModerator);
    }
    ChatRoom::OpenIfClosed(client.Stack());
    client.Server.Take(Message::GetChatRoomAsync).Answer(std::optional(GlobalRoom()));
    client.Settle();
    for (engine::Object* child : ChatRoom::Of(client.Stack())->GlobalChat().ChatContainer->Children()) {
        if (auto* bubble = child->Get<ChatRoomMessageControl>(); bubble && bubble->Shown().ID == 102) {
            ui.Click(bubble->LeftCol);
            break;
        }
    }
    client.Settle();
    Profile profile;
    profile.Tagline = "Slow and steady </noparse>[b]wins[/b]";
    profile.Country = "JP";
    profile.CountryDisplay = "Japan";
    client.Server.Take(Message::GetProfileAsync).Answer(std::optional(profile));
    client.Settle();
}

const Sample kPlayerCard("community/chat-player-card", [](Driver& ui) { ShowPlayerCard(ui, false); });
const Sample kModeratorsPlayerCard("community/chat-player-card-moderator",
                                   [](Driver& ui) { ShowPlayerCard(ui, true); });

std::vector<PublicForum> SampleForums() {
    return {{.Description = "Anything about the game.", .ID = 1, .Name = "General"},
            {.Description = "Ask how to play, or how anything works.", .ID = 11, .Name = "Help"},
            {.Description = "The ladders and their games.",
             .FlagToPost = PlayerFlags::CanPostToLadderForum,
             .ID = 9,
             .Name = "Ladder"},
            {.Description = "Making maps and asking for help with them.", .ID = 7, .Name = "Map Development"}};
}

DiscussionInfo Thread(int id, std::string subject, std::string by, int posts, bool unread) {
    return {.CreatedBy = std::move(by),
            .CreatedByID = Pid(2),
            .CreatedDate = DateTime::Utc({2026, 3, 10, 9, 0}),
            .DiscussionID = DiscussionIDType(id),
            .ForumIDOpt = 11,
            .LastPostBy = "Ada",
            .LastPostDate = DateTime::Utc({2026, 3, 14, 9, 0}),
            .NumPosts = posts,
            .Subject = std::move(subject),
            .Unread = unread};
}

const Sample kForums("community/forums", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(1, "Ada");
    ForumsScene::Open(client.Stack());
    client.Server.Take(Message::GetForumsAsync).Answer(std::optional(SampleForums()));
    client.Settle();
});

const Sample kForum("community/forum", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(1, "Ada");
    ForumScene::Open(client.Stack(), SampleForums()[1], false);
    DiscussionInfos infos{.Discussions = {Thread(1, "How do cards work?", "Björn Järvinen", 45, true),
                                          Thread(2, "Best opening on a small map\nwith two lines", "美咲", 3, false),
                                          Thread(3, "<b>Why</b> can't I post [url]here[/url]?", "Oleg", 1, false)},
                          .TotalDiscussions = 73};
    client.Server.Take(Message::GetForumThreadsAsync).Answer(std::optional(infos));
    client.Settle();
});

const Sample kDiscussion("community/discussion", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(1, "Ada");
    DiscussionScene::Open(client.Stack(), DiscussionIDType(1), SampleForums()[1], 40);
    DiscussionForClient data;
    data.Discussion.ID = DiscussionIDType(1);
    data.Discussion.Subject = "How do cards work?";
    data.Discussion.NumberOfPosts = 45;
    data.Discussion.ForumIDOpt = 11;
    data.Discussion.LastPostDate = TimeZk::UtcNow();
    for (int id = 41; id <= 45; ++id) {
        data.Discussion.Posts.push_back(
            {.CreatedBy = Pid(id % 2 ? 2 : 3),
             .CreatedDate = DateTime::Utc({2026, 3, 14, 9, id}),
             .ID = id,
             .Text = id == 41 ? "[b]Cards[/b] come from [i]pieces[/i]. See https://quorvel.example/wiki/cards for more."
                     : id == 42 ? "<b>typed markup</b> and [url=javascript:alert(1)]a trap[/url] stay as written"
                                : fmt::format("Reply number {} in a long thread.", id)});
    }
    data.PlayerMetadata.emplace(Pid(2), PlayerInfo2{.Name = "Björn Järvinen", .Level = 31});
    data.PlayerMetadata.emplace(Pid(3), PlayerInfo2{.Name = "美咲", .Level = 12});
    data.WatchingOpt = "[1]";
    client.Server.Take(Message::GetDiscussionAsync).Answer(std::optional(data));
    client.Settle();
});

const Sample kPictures("community/discussion-pictures", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(1, "Ada");
    WebPicture::Fetcher() = [](const std::string& url, std::size_t, auto done, auto refused) {
        if (url.ends_with("map.png")) {
            done(engine::Bitmap({240, 120}, {70, 130, 180, 255}).EncodePng());
        } else if (url.ends_with("huge.png")) {
            done(engine::Bitmap({5000, 8}, {0, 0, 0, 255}).EncodePng());
        } else {
            refused("The picture is not on the public internet, so it is not fetched.");
        }
    };
    DiscussionScene::Open(client.Stack(), DiscussionIDType(2), SampleForums()[1], 0);
    DiscussionForClient data;
    data.Discussion.ID = DiscussionIDType(2);
    data.Discussion.Subject = "My map so far";
    data.Discussion.NumberOfPosts = 3;
    data.Discussion.ForumIDOpt = 11;
    data.Discussion.LastPostDate = TimeZk::UtcNow();
    data.Discussion.Posts = {
        {.CreatedBy = Pid(1),
         .CreatedDate = DateTime::Utc({2026, 3, 14, 9, 0}),
         .ID = 1,
         .Text = "Here it is: [img]https://pics.example.org/map.png[/img] and the full size: "
                 "[img]https://pics.example.org/huge.png[/img] [img]http://192.168.1.1/router.png[/img]"},
        {.CreatedBy = Pid(2),
         .CreatedDate = DateTime::Utc({2026, 3, 14, 9, 5}),
         .ID = 2,
         .Text = "Rude words, voted down.",
         .Visibility = DiscussionVisibility::Hidden},
        {.CreatedBy = Pid(3), .CreatedDate = DateTime::Utc({2026, 3, 14, 9, 9}), .ID = 3, .Text = "Nice coastline!"}};
    data.PlayerMetadata.emplace(Pid(1), PlayerInfo2{.Name = "Ada", .Level = 25});
    data.PlayerMetadata.emplace(Pid(2), PlayerInfo2{.Name = "Oleg", .Level = 4});
    data.PlayerMetadata.emplace(Pid(3), PlayerInfo2{.Name = "美咲", .Level = 12});
    client.Server.Take(Message::GetDiscussionAsync).Answer(std::optional(data));
    client.Settle();
});

const Sample kNewThread("community/new-thread", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(1, "Ada");
    CreateDiscussionScene::InitCreateForumThread(client.Stack(), SampleForums()[1], false);
    client.Settle();
});

const Sample kMailSearch("community/mail-search", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(1, "Ada");
    SearchPrivateDiscussionsScene::Open(client.Stack(), Pid(3));
    client.Server.Take(Message::SearchPrivateDiscussionsAsync)
        .Answer(std::optional(std::vector<DiscussionInfo>{Thread(8, "Alliance on the east coast?", "美咲", 4, false),
                                                          Thread(5, "Good game yesterday", "Ada", 7, false)}));
    client.Settle();
});

const Sample kSendMail("community/send-mail", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(1, "Ada");
    CreateDiscussionScene::InitSendMail(client.Stack(), Pid(3), "美咲");
    client.Settle();
});

const Sample kMail("community/mail", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(1, "Ada");
    PrivateMailScene::Open(client.Stack());
    DiscussionInfos infos{.Discussions = {Thread(8, "Alliance on the east coast?", "美咲", 4, true),
                                          Thread(9, "Rematch", "Oleg", 2, false)},
                          .TotalDiscussions = 2};
    client.Server.Take(Message::GetPrivateMessagesAsync).Answer(std::optional(infos));
    client.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
