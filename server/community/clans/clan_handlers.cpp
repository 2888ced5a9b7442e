#include <cmath>

#include <nlohmann/json.hpp>

#include "server/accounts/login_check.hpp"
#include "server/accounts/notices.hpp"
#include "server/accounts/player_records.hpp"
#include "server/community/chat/chat_rooms.hpp"
#include "server/community/clans/clans.hpp"
#include "server/community/community_handlers.hpp"
#include "server/community/forums/discussions.hpp"
#include "server/idle/kelv_saves.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "server/net/socket_connection.hpp"
#include "server/net/socket_hub.hpp"
#include "server/store/upload_slots.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/players/notifications.hpp"
#include "shared/protocol/requests/clan_requests.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"

namespace quorvel::server {
namespace {

/// How often a player may ask the clan for help in the Idle mode.
constexpr TimeSpan kBetweenClanRequests = TimeSpan::FromHours(4);
constexpr int kLongestClanRequestMessage = 200;
/// More than any session could ask for, so that a request is a number a clanmate can sensibly give.
constexpr double kLargestClanRequest = 1e15;

/// The socket channel of a clan's page, which anyone looking at it follows: its members, counts, titles and state.
constexpr std::string_view kClanChannel = "Clan_";

/// Those who look at the clan's page hear that it changed, once the change is kept.
void TellClanChanged(Caller& who, ClanIDType clan) {
    who.Request.AfterCommit.push_back([&core = who.Request.Server, clan,
                                       frame = Message::HandleGenericDown.Frame(fmt::format(
                                           R"({{"command":"ClanChanged","ClanID":{}}})", clan.GetValue()))] {
        core.Sockets.Push(fmt::format("{}{}", kClanChannel, clan.GetValue()), frame);
    });
}

/// A member who left the clan, or was removed from it, hears its chat no more from the commit on: their sockets close
/// on every process, and the sockets that their clients open again may no longer follow it. The socket that asked
/// stays open for its answer, and stops hearing the clan's room here before it is answered.
void StopsHearingClan(Caller& who, PlayerIDType member, ClanIDType clan) {
    who.Request.RightsEnd.push_back(
        [&sockets = who.Request.Server.Sockets, member, clan, asking = who.Request.From.Socket] {
            if (asking && asking->Player() == member) {
                sockets.Unsubscribe(*asking, ChatRoomChannel(clan.GetValue()));
            }
            sockets.EndSocketsOf(member, asking.get());
        });
    // Which clan war timeslot they may join went with the clan.
    who.Request.AfterCommit.push_back([&core = who.Request.Server, member] {
        if (core.ForgetClanWarEligibility) {
            core.ForgetClanWarEligibility(member);
        }
    });
}

/// The change that `change` makes to the caller's own clan, told to its page. The clan is read first, since a member
/// who leaves has none after; a caller in no clan is refused by the change itself, as before.
template <class Change>
void InCallersClan(Caller& who, Change change) {
    const std::optional<ClanPlayerInfo> clan = Clans(who.Db).ClanOf(who.ID);
    change();
    if (clan) {
        TellClanChanged(who, clan->ClanID);
    }
}

/// The change that `change` makes by taking the caller into a clan: that clan's page hears of it, and so does the page
/// of the clan they were in before, which they left by it.
template <class Change>
void IntoClan(Caller& who, Change change) {
    const std::optional<ClanPlayerInfo> before = Clans(who.Db).ClanOf(who.ID);
    change();
    const std::optional<ClanPlayerInfo> after = Clans(who.Db).ClanOf(who.ID);
    if (after) {
        TellClanChanged(who, after->ClanID);
        // A new member may sign up for the clan's open timeslot.
        who.Request.AfterCommit.push_back([&core = who.Request.Server, player = who.ID] {
            if (core.ForgetClanWarEligibility) {
                core.ForgetClanWarEligibility(player);
            }
        });
    }
    if (before && (!after || before->ClanID != after->ClanID)) {
        TellClanChanged(who, before->ClanID);
        StopsHearingClan(who, who.ID, before->ClanID);
    }
}

void StoreImage(Caller& who, const std::optional<CheckedImage>& image, bool icon) {
    const Clans::StoredImage stored = Clans(who.Db).StoreImage(who.ID, image.has_value(), icon);
    if (stored.NewFile) {
        StoreServedFile(who.Request.Server, *stored.NewFile, image->Encoded);
    }
    if (stored.OldFile) {
        // The old revision goes only once the new one is recorded.
        who.Request.AfterCommit.push_back(
            [&core = who.Request.Server, file = *stored.OldFile] { RemoveServedFile(core, file); });
    }
}

// The Idle mode's requests for help from the clan.

KelvClanRequest ReadRequest(Rows& rows) {
    KelvClanRequest request;
    request.ID = rows.getColumn(0).getInt64();
    request.ClanID = ClanIDType(rows.getColumn(1).getInt());
    request.PlayerID = PlayerIDType(rows.getColumn(2).getInt());
    if (!rows.getColumn(3).isNull()) {
        request.SessionID = KelvSessionIDTypeNew(rows.getColumn(3).getString());
    }
    request.Money = rows.getColumn(4).getDouble();
    request.Armies = rows.getColumn(5).getDouble();
    request.Message = rows.getColumn(6).getString();
    request.CreatedDate = DateTime(rows.getColumn(7).getInt64(), DateTimeKind::Utc);
    if (!rows.getColumn(8).isNull()) {
        request.FulfilledBy = PlayerIDType(rows.getColumn(8).getInt());
        request.FulfilledDate = DateTime(rows.getColumn(9).getInt64(), DateTimeKind::Utc);
    }
    return request;
}

constexpr const char* kRequestColumns =
    "id, clan, account, session, money, armies, message, created, filled_by, filled";

std::optional<TimeSpan> CanRequestIn(Transaction& db, PlayerIDType player) {
    const std::optional<std::int64_t> last =
        db.Integer("SELECT MAX(created) FROM kelv_clan_requests WHERE account = ?", {Id(player)});
    if (!last) {
        return std::nullopt;
    }
    const DateTime next = DateTime(*last, DateTimeKind::Utc) + kBetweenClanRequests;
    const DateTime now = TimeZk::UtcNow();
    return now < next ? std::optional(next - now) : std::nullopt;
}

std::int64_t CreateClanRequest(Caller& who, const KelvSessionIDTypeNew& session, double money, double armies,
                               const std::string& message) {
    const ClanIDType clan = Clans(who.Db).ClanOfMember(who.ID);
    Require(std::isfinite(money) && std::isfinite(armies) && money >= 0 && armies >= 0 && money + armies > 0 &&
                money <= kLargestClanRequest && armies <= kLargestClanRequest,
            ErrorTypes::BadClanRequest);
    const std::string text = Trim(message);
    Require(Utf16Length(text) <= kLongestClanRequestMessage, ErrorTypes::StringTooLong);
    Require(!CanRequestIn(who.Db, who.ID), ErrorTypes::CannotRequestFromClan);
    who.Db.Execute(
        "INSERT INTO kelv_clan_requests (clan, account, session, money, armies, message, created) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {std::int64_t{clan.GetValue()}, Id(who.ID), session.GetValue(), money, armies, text, TimeZk::UtcNow().Ticks()});
    return who.Db.LastInsertRowID();
}

void FulfillClanRequest(Caller& who, std::int64_t id) {
    std::optional<KelvClanRequest> request;
    {
        Rows rows = who.Db.Query(fmt::format("SELECT {} FROM kelv_clan_requests WHERE id = ?", kRequestColumns), {id});
        if (rows.executeStep()) {
            request = ReadRequest(rows);
        }
    }
    Require(request.has_value(), ErrorTypes::KelvClanRequestKeyNotFound);
    const std::optional<ClanIDType> clan = Accounts(who.Db).Get(who.ID).Player.ClanID;
    Require(clan == request->ClanID, ErrorTypes::CannotFillAnotherClan);
    Require(request->PlayerID != who.ID, ErrorTypes::BadClanRequest);
    Require(!request->FulfilledBy, ErrorTypes::AlreadyFulfilled);
    who.Db.Execute("UPDATE kelv_clan_requests SET filled_by = ?, filled = ? WHERE id = ? AND filled_by IS NULL",
                   {Id(who.ID), TimeZk::UtcNow().Ticks(), id});
    // What was asked for reaches the asker's session as a gift.
    KelvGift gift;
    gift.Money = request->Money;
    gift.Armies = request->Armies;
    gift.SessionID = request->SessionID;
    gift.Message = fmt::format("{} filled your request for help from the clan.",
                               Accounts(who.Db).Get(who.ID).Player.Name.value_or("A clanmate"));
    GiveKelvGift(who.Db, request->PlayerID, std::move(gift));
}

/// The clanmates' requests that nobody has filled yet, newest first.
std::optional<KelvGetClanRequestsReturn> GetClanRequests(Caller& who) {
    KelvGetClanRequestsReturn reply;
    reply.CanRequestIn = CanRequestIn(who.Db, who.ID);
    const std::optional<ClanIDType> clan = Accounts(who.Db).Get(who.ID).Player.ClanID;
    if (!clan) {
        return reply;
    }
    Rows rows = who.Db.Query(
        fmt::format("SELECT {} FROM kelv_clan_requests WHERE clan = ? AND filled_by IS NULL AND account != ? AND "
                    "account IN (SELECT account FROM clan_members WHERE clan = ?) ORDER BY id DESC LIMIT 100",
                    kRequestColumns),
        {std::int64_t{clan->GetValue()}, Id(who.ID), std::int64_t{clan->GetValue()}});
    while (rows.executeStep()) {
        reply.UnfulfilledRequests.push_back(ReadRequest(rows));
    }
    for (const KelvClanRequest& request : reply.UnfulfilledRequests) {
        if (!reply.PlayerInfos.contains(request.PlayerID)) {
            if (const std::optional<Account> account = Accounts(who.Db).Find(request.PlayerID)) {
                reply.PlayerInfos.emplace(request.PlayerID, Info2Of(*account));
            }
        }
    }
    return reply;
}

}  // namespace

void AddClanHandlers(ServerCore& core) {
    HandlerTable& table = core.Handlers;
    // A clan's page is public, so anyone may follow one that exists.
    core.Sockets.Allow(std::string(kClanChannel),
                       [](Transaction& db, std::optional<PlayerIDType>, const std::string& channel) {
                           const std::optional<int> id = SocketHub::ChannelNumber(channel, kClanChannel);
                           if (!id || !Clans(db).ForClient(ClanIDType(*id), std::nullopt)) {
                               return std::optional(ErrorTypes::PermissionDenied);
                           }
                           return std::optional<ErrorTypes>();
                       });
    // A clan's own forum is its members' alone, and so is the news of its posts.
    core.Sockets.Allow(Discussions::kClanForumChannel, [](Transaction& db, std::optional<PlayerIDType> player,
                                                          const std::string& channel) {
        const std::optional<int> id = SocketHub::ChannelNumber(channel, Discussions::kClanForumChannel);
        const std::optional<ClanPlayerInfo> clan = id && player ? Clans(db).ClanOf(*player) : std::nullopt;
        return clan && clan->ClanID == ClanIDType(*id) ? std::optional<ErrorTypes>()
                                                       : std::optional(ErrorTypes::PermissionDenied);
    });
    table.OnRead(Message::GetClansAsync, [](Guest& guest) { return std::optional(Clans(guest.Db).All()); });
    table.OnRead(Message::GetOpenClansAsync, [](Guest& guest) { return std::optional(Clans(guest.Db).Open()); });
    // Anyone may read a clan's page; a signed-in member reads its pending invitations too.
    table.OnReadWithOptionalLogin(Message::GetClanAsync,
                                  [](Visitor& who, ClanIDType clan) { return Clans(who.Db).ForClient(clan, who.ID); });
    table.OnRead(Message::CanCreateClanAsync, [](Caller& who) { return Clans(who.Db).CanCreate(who.ID); });
    table.On(Message::CreateClanAsync, [](Caller& who, const std::string& name, const std::optional<std::string>&) {
        ClanIDType made;
        IntoClan(who, [&] { made = Clans(who.Db).Create(who.ID, name); });
        return made;
    });
    table.On(Message::UpdateClanAsync,
             [](Caller& who, const std::string& bio, const std::string& tagline, const std::string& link) {
                 InCallersClan(who, [&] { Clans(who.Db).Update(who.ID, bio, tagline, link); });
             });
    table.On(Message::InviteToClanAsync, [](Caller& who, PlayerIDType player) {
        const Clan clan = Clans(who.Db).Invite(who.ID, player);
        Notify(who.Request.Server, who.Db, who.Request.AfterCommit, player, NotificationType::GetByID("ClanInvite"),
               fmt::format("{} invited you to join the clan {}",
                           Accounts(who.Db).Get(who.ID).Player.DisplayName(std::nullopt), clan.Name),
               {{"ClanID", clan.ID.GetValue()},
                {"Url", fmt::format("/Clans/?ID={}", clan.ID.GetValue())},
                {"UrlText", "View the clan"}});
    });
    table.On(Message::AcceptClanInviteAsync,
             [](Caller& who, ClanIDType clan) { IntoClan(who, [&] { Clans(who.Db).AcceptInvite(who.ID, clan); }); });
    table.On(Message::RejectClanInviteAsync,
             [](Caller& who, ClanIDType clan) { Clans(who.Db).RejectInvite(who.ID, clan); });
    table.On(Message::RevokeClanInviteAsync,
             [](Caller& who, PlayerIDType player) { Clans(who.Db).RevokeInvite(who.ID, player); });
    table.On(Message::RemoveFromClanAsync, [](Caller& who, PlayerIDType player) {
        const std::optional<ClanPlayerInfo> clan = Clans(who.Db).ClanOf(player);
        InCallersClan(who, [&] { Clans(who.Db).Remove(who.ID, player); });
        if (clan) {
            StopsHearingClan(who, player, clan->ClanID);
        }
    });
    table.On(Message::SetClanTitleAsync, [](Caller& who, PlayerIDType player, const std::string& title) {
        InCallersClan(who, [&] { Clans(who.Db).SetTitle(who.ID, player, title); });
    });
    table.On(Message::SetClanManagerAsync, [](Caller& who, PlayerIDType player, bool isManager) {
        InCallersClan(who, [&] { Clans(who.Db).SetManager(who.ID, player, isManager); });
    });
    // Pictures are decoded and encoded again outside the store's writer, a few at a time.
    const auto pictures = std::make_shared<UploadSlots>();
    for (const bool icon : {false, true}) {
        table.OnOwn(
            icon ? Message::StoreClanIconAsync : Message::StoreClanImageAsync,
            [pictures, icon](Call& call, const Auth& auth, const std::optional<Bytes>& image) {
                TakeUpload(
                    call, auth, *pictures,
                    [&] { return image ? std::optional(Clans::CheckImage(*image, icon)) : std::nullopt; },
                    [&](Caller& who, const std::optional<CheckedImage>& checked) { StoreImage(who, checked, icon); });
            });
    }
    table.On(Message::RecoverClanAsync,
             [](Caller& who, ClanIDType clan) { IntoClan(who, [&] { Clans(who.Db).Recover(who.ID, clan); }); });
    table.On(Message::SetClanOpenAsync, [](Caller& who, ClanIDType clan, bool open) {
        Clans(who.Db).SetOpen(who.ID, clan, open);
        TellClanChanged(who, clan);
    });
    table.On(Message::JoinOpenClanAsync,
             [](Caller& who, ClanIDType clan) { IntoClan(who, [&] { Clans(who.Db).JoinOpen(who.ID, clan); }); });
    table.OnRead(Message::GetClanForumThreadsAsync, [](Caller& who, int offset, int perPage) {
        const ClanIDType clan = Clans(who.Db).ClanOfMember(who.ID);
        return std::optional(Discussions(who.Db).ClanForumThreads(who.ID, clan, offset, perPage));
    });
    table.On(Message::CreateClanForumThreadAsync, [](Caller& who, const std::string& subject, const std::string& post) {
        const ClanIDType clan = Clans(who.Db).ClanOfMember(who.ID);
        const DiscussionIDType made =
            Discussions(who.Db, who.Request.From.Address).CreateClanForumThread(who.ID, clan, subject, post);
        TellClanForumPosted(who, clan);
        return made;
    });

    table.On(Message::KelvCreateClanRequestAsync, CreateClanRequest);
    table.On(Message::KelvFulfillClanRequestAsync, FulfillClanRequest);
    table.OnRead(Message::KelvGetClanRequestsAsync, GetClanRequests);
}

}  // namespace quorvel::server
