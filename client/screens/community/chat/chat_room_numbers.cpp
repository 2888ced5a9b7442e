/*
 * Works out how many chat messages wait unread, for the global room and for the player's clan. One
 * half remembers the highest message ID seen in each room and writes it to local storage as text;
 * the other gathers the IDs of messages reported by the server or pushed over the socket, and
 * counts those above the seen one. While a window's tab is subscribed to the socket, the window
 * does the counting instead. Changes to the gathered IDs raise one event, on which listeners can
 * read the numbers again.
 */
#include "client/screens/community/chat/chat_room_numbers.hpp"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "client/platform/logging/logging.hpp"
#include "client/platform/network/sockets.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/community/chat_room.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {
namespace {

// SerializePending is true while a delayed write is waiting, which keeps further messages from
// scheduling their own.
struct SeenState {
    bool SerializePending = false;
    Dictionary<int, std::int64_t> SeenIDs;
};

// The IDs are sets because one message can arrive both by socket and in a server report, and must
// count once. Windows are borrowed pointers: each has to be removed before it is destroyed.
struct NumberState {
    bool Inited = false;
    std::optional<engine::Event<>> NumberChanged;
    HashSet<std::int64_t> AllClanChatIDs;
    HashSet<std::int64_t> AllGlobalChatIDs;
    std::vector<IChatRoomWindow*> Windows;
    Lifetime Listening;
};

SeenState& Seen() {
    return RunState<SeenState>();
}

NumberState& Numbers() {
    return RunState<NumberState>();
}

std::optional<ClanIDType> OwnClan() {
    const Player* player = SignIn::CurrentPlayerOpt();
    return player ? player->ClanID : std::nullopt;
}

// Strictly above: with IDs 5, 8 and 9 and 8 seen, the count is 1.
int CountAbove(const HashSet<std::int64_t>& ids, std::int64_t seen) {
    return static_cast<int>(std::ranges::count_if(ids, [seen](std::int64_t id) { return id > seen; }));
}

std::string Joined(const std::vector<std::int64_t>& ids) {
    return fmt::format("{}", fmt::join(ids, ", "));
}

}  // namespace

// What the player has seen.

void ChatRoomIDStorage::Init() {
    Invalidate();
}

void ChatRoomIDStorage::Invalidate() {
    const auto stored = LocalStorageVM::SharedBucket()->Get<std::string>(LocalStorageKey);
    // Replaces what is in memory rather than merging with it; nothing stored means nothing seen.
    Seen().SeenIDs = stored ? Deserialize(*stored) : Dictionary<int, std::int64_t>();
}

// Reads "3=50,7=12" as room 3 seen up to 50 and room 7 up to 12. It is all or nothing: one
// malformed pair or a room named twice gives an empty result, so the rooms count as unseen.
Dictionary<int, std::int64_t> ChatRoomIDStorage::Deserialize(std::string_view text) {
    Dictionary<int, std::int64_t> seen;
    for (const std::string& pair : quorvel::Split(text, ",")) {
        const std::vector<std::string> parts = quorvel::Split(pair, "=");
        const auto room = parts.size() == 2 ? SharedUtility::TryParseInt(parts[0]) : std::nullopt;
        const auto highest = parts.size() == 2 ? SharedUtility::TryParseLong(parts[1]) : std::nullopt;
        if (!room || !highest || !seen.emplace(*room, *highest).second) {
            Logging::Log("ChatRoomIDStorage", "Failed to deserialize {}", text);
            return {};
        }
    }
    return seen;
}

std::string ChatRoomIDStorage::Serialize() {
    std::vector<std::string> pairs;
    for (const auto& [room, highest] : Seen().SeenIDs) {
        pairs.push_back(fmt::format("{}={}", room, highest));
    }
    return fmt::format("{}", fmt::join(pairs, ","));
}

std::int64_t ChatRoomIDStorage::HighestSeenID(int chatRoomID) {
    const auto found = Seen().SeenIDs.find(chatRoomID);
    // A room never seen gives 0, so every positive ID in it is unread.
    return found == Seen().SeenIDs.end() ? 0 : found->second;
}

void ChatRoomIDStorage::RegisterSeenMessage(const ChatRoomMessage& message) {
    // The mark only rises: after 45 has been seen, 40 changes nothing and causes no write.
    if (message.ID <= HighestSeenID(message.ChatRoomID)) {
        return;
    }
    Seen().SeenIDs[message.ChatRoomID] = message.ID;
    // Sets the flag and tests its old value in one step, so only the first new message schedules
    // the write.
    if (std::exchange(Seen().SerializePending, true)) {
        return;
    }
    // Many messages seen in one frame cost one write.
    TimerVM::Delay("ChatRoomIDStorage", 10, [] {
        // The flag falls before the text is built, and the text is built now, not when scheduled:
        // it holds all that was seen meanwhile, and a later message schedules a write of its own.
        Seen().SerializePending = false;
        LocalStorageVM::SharedBucket()->SetValue(LocalStorageKey, Serialize());
    });
}

void ChatRoomIDStorage::Clear() {
    // Clears memory only; Invalidate would bring the stored marks back.
    Seen().SeenIDs.clear();
}

void ChatRoomIDStorage::SignInChanged() {
    const auto clan = OwnClan();
    // A clan's ID serves as the number of its room. Without a clan the value is emptied, so no
    // mark of a former clan remains.
    MessageExtrasVM::Up().HighestKnownClanChatRoomMessageID =
        clan ? std::optional(HighestSeenID(clan->GetValue())) : std::nullopt;
    // A player who can chat has the global room's newer messages reported from the start, so that the count is
    // known: unasked, it reads 100 or more even where the room is empty.
    auto& global = MessageExtrasVM::Up().HighestKnownGlobalChatRoomMessageID;
    if (SignIn::IsSignedIn() && !global) {
        global = HighestSeenID(ChatRoomMessage::GlobalChatRoomID);
    }
    // Comes last because it raises the event, and listeners that then ask for the global number
    // depend on the value set above.
    ChatRoomNumber::SignInChanged();
}

// What waits unread.

void ChatRoomNumber::Init() {
    Logging::Log("ChatRoomNumber", "Initing");
    NumberState& state = Numbers();
    // A second Init is fatal unless UnInit came between.
    Assert::Fatal(!state.Inited, "Already inited");
    state.Inited = true;
    // Called only to create the event.
    NumberChangedEvent();
    MessageExtrasVM::Get().ClanChatRoomMessagesReceivedOpt = ClanChatRoomMessagesReceivedFromExtras;
    MessageExtrasVM::Get().GlobalChatRoomMessagesReceivedOpt = GlobalChatRoomMessagesReceivedFromExtras;
    Message::HandleChatRoomNewMessage.Listen(state.Listening, [](std::optional<ChatRoomMessage> message) {
        if (message) {
            NewMessageReceivedFromSocket(*message);
        }
    });
}

void ChatRoomNumber::UnInit() {
    Numbers().Inited = false;
    Numbers().NumberChanged.reset();
}

void ChatRoomNumber::Reset() {
    // Raises no event, so listeners do not learn of the change from here.
    Numbers().AllClanChatIDs.clear();
    Numbers().AllGlobalChatIDs.clear();
}

// Made on first request, so a listener can subscribe before Init has run.
engine::Event<>& ChatRoomNumber::NumberChangedEvent() {
    NumberState& state = Numbers();
    if (!state.NumberChanged) {
        state.NumberChanged.emplace();
    }
    return *state.NumberChanged;
}

void ChatRoomNumber::FireNumberChangedEvent() {
    if (Numbers().NumberChanged) {
        Numbers().NumberChanged->Raise();
    }
}

void ChatRoomNumber::AddWindow(IChatRoomWindow& window) {
    Numbers().Windows.push_back(&window);
}

void ChatRoomNumber::RemoveWindow(IChatRoomWindow& window) {
    std::erase(Numbers().Windows, &window);
}

const std::vector<IChatRoomWindow*>& ChatRoomNumber::Windows() {
    return Numbers().Windows;
}

bool ChatRoomNumber::SocketSubscribed(bool clan) {
    // Both are needed: a window may still report its tab as subscribed when the connection is
    // down.
    return Sockets::IsConnected() && std::ranges::any_of(Windows(), [clan](const IChatRoomWindow* window) {
               return window->TabSocketSubscribed(clan);
           });
}

int ChatRoomNumber::ClanChatNumber() {
    const auto clan = OwnClan();
    if (!clan) {
        return 0;
    }
    const std::int64_t seen = ChatRoomIDStorage::HighestSeenID(clan->GetValue());
    // Without a live subscription the count falls back to the gathered IDs.
    if (SocketSubscribed(true) && !Windows().empty()) {
        return Windows().front()->NumberOfMessagesWeDidntSendWithIDsHigherThan(true, seen);
    }
    return CountAbove(Numbers().AllClanChatIDs, seen);
}

int ChatRoomNumber::GlobalChatNumber() {
    const std::int64_t seen = ChatRoomIDStorage::HighestSeenID(ChatRoomMessage::GlobalChatRoomID);
    if (SocketSubscribed(false)) {
        int most = 0;
        for (const IChatRoomWindow* window : Windows()) {
            // The windows show the same room, so the largest count is taken, not the sum: 3 and 5
            // give 5.
            most = std::max(most, window->NumberOfMessagesWeDidntSendWithIDsHigherThan(false, seen));
        }
        return most;
    }
    auto& known = MessageExtrasVM::Up().HighestKnownGlobalChatRoomMessageID;
    // An empty value means newer messages are not being reported, so the gathered IDs cannot be
    // relied on for a count.
    if (!known) {
        return kUncounted;
    }
    const int count = CountAbove(Numbers().AllGlobalChatIDs, seen);
    if (count < kUncounted) {
        return count;
    }
    // Past a hundred the server need not report more.
    known.reset();
    return kUncounted;
}

void ChatRoomNumber::SignInChanged() {
    // The IDs carry no room, so those of a former clan would be counted for the new one. The
    // global room is the same for everyone and keeps its IDs.
    Numbers().AllClanChatIDs.clear();
    FireNumberChangedEvent();
}

void ChatRoomNumber::ClanChatRoomMessagesReceivedFromExtras(const std::vector<std::int64_t>& ids) {
    Logging::Log("ChatRoomNumber", "ClanChatRoomMessagesReceivedFromExtras {}", Joined(ids));
    Numbers().AllClanChatIDs.insert(ids.begin(), ids.end());
    FireNumberChangedEvent();
}

void ChatRoomNumber::GlobalChatRoomMessagesReceivedFromExtras(const std::vector<std::int64_t>& ids) {
    Logging::Log("ChatRoomNumber", "GlobalChatRoomMessagesReceivedFromExtras {}", Joined(ids));
    Numbers().AllGlobalChatIDs.insert(ids.begin(), ids.end());
    FireNumberChangedEvent();
}

void ChatRoomNumber::NewMessageReceivedFromSocket(const ChatRoomMessage& message) {
    Logging::Log("ChatRoomNumber", "NewMessageReceivedFromSocket Room={} ID={} Date={}", message.ChatRoomID, message.ID,
                 ToString(message.Date));
    bool accepted = false;
    // Works on a copy, so a window that adds or removes itself while handling the message does not
    // upset the loop.
    for (IChatRoomWindow* window : std::vector(Windows())) {
        // The call stands left of the "or", so every window gets the message even after one has
        // accepted it.
        accepted = window->NewMessageReceived(message) || accepted;
    }
    // With windows present, one of them must accept the message for it to count; with none, it
    // always counts.
    if (!Windows().empty() && !accepted) {
        return;
    }
    const bool global = message.ChatRoomID == ChatRoomMessage::GlobalChatRoomID;
    (global ? Numbers().AllGlobalChatIDs : Numbers().AllClanChatIDs).insert(message.ID);
    FireNumberChangedEvent();
    // With no window at all this also holds, so a global message is then counted silently, while a
    // clan message goes on to the sound.
    if (global && std::ranges::none_of(Windows(), [](const IChatRoomWindow* w) { return w->GlobalChatVisible(); })) {
        return;
    }
    // These bot messages are counted like others but make no sound.
    if (message.FromPlayerID == Constants::RaffleChatBotID && message.Message.starts_with("@")) {
        return;
    }
    AudioVM::Play(AudioVM::Sound::Chat);
}

}  // namespace quorvel
