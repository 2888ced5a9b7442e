#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/event.hpp"
#include "shared/foundation/core/containers.hpp"

namespace quorvel {

struct ChatRoomMessage;

/// The highest message the player has seen in each chat room: 0 is the global room, any other a clan's. It lasts
/// across runs, for every account on the device alike.
namespace ChatRoomIDStorage {

inline constexpr auto LocalStorageKey = "ChatRoomIDStorage";

void Init();
/// Reads the stored map again.
void Invalidate();
void RegisterSeenMessage(const ChatRoomMessage& message);
std::int64_t HighestSeenID(int chatRoomID);
/// Forgets everything, without saving.
void Clear();

/// "0=81234,17=993"
std::string Serialize();
/// An empty map, and a line in the log, for a text that is damaged in any way.
Dictionary<int, std::int64_t> Deserialize(std::string_view text);

/// Follows the clan of whoever is signed in now.
void SignInChanged();

}  // namespace ChatRoomIDStorage

/// A chat window as the message counts see it. The chat window registers itself for as long as it exists.
class IChatRoomWindow {
public:
    virtual ~IChatRoomWindow() = default;

    /// False when the window already had it, or filters it out.
    virtual bool NewMessageReceived(const ChatRoomMessage& message) = 0;
    virtual bool IsOpen() const = 0;
    virtual bool ClanTabActive() const = 0;
    virtual bool GlobalChatVisible() const = 0;
    virtual bool TabSocketSubscribed(bool clan) const = 0;
    /// Of the clan or global tab: the messages above that ID that others sent.
    virtual int NumberOfMessagesWeDidntSendWithIDsHigherThan(bool clan, std::int64_t seen) const = 0;
    virtual void SetClanChatNumber(int number) = 0;
};

class IChatRoomNumberListener {
public:
    virtual ~IChatRoomNumberListener() = default;
    virtual void ChatRoomNumberChanged() = 0;
};

/// How many chat messages wait unread, in the player's clan room and in the global room, whether or not a chat window
/// is open. 100 stands for 100 or more.
namespace ChatRoomNumber {

inline constexpr int kUncounted = 100;

void Init();
void UnInit();
/// Forgets the new messages that were reported.
void Reset();

/// Heard by the account controls. Listen with an owner, so that a listener ends with it.
engine::Event<>& NumberChangedEvent();
void FireNumberChangedEvent();

void AddWindow(IChatRoomWindow& window);
void RemoveWindow(IChatRoomWindow& window);
const std::vector<IChatRoomWindow*>& Windows();

int ClanChatNumber();
int GlobalChatNumber();
bool SocketSubscribed(bool clan);
void SignInChanged();

void ClanChatRoomMessagesReceivedFromExtras(const std::vector<std::int64_t>& ids);
void GlobalChatRoomMessagesReceivedFromExtras(const std::vector<std::int64_t>& ids);
void NewMessageReceivedFromSocket(const ChatRoomMessage& message);

}  // namespace ChatRoomNumber
}  // namespace quorvel
