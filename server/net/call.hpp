#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/messaging/message_handler.hpp"

namespace quorvel::server {

class LoginMemo;
class ServerCore;
class SocketConnection;
class Transaction;

/// Where a message came from.
struct Origin {
    std::string Address;
    /// The socket that carried it; null for an HTTP post.
    std::shared_ptr<SocketConnection> Socket;
    /// The cookie header of an HTTP post, by which a request without a login record may know its reader.
    std::string Cookie;
    /// What the connection last signed in with, where it remembers that; it outlives the call.
    LoginMemo* Logins = nullptr;
};

using AfterCommitActions = std::vector<std::function<void()>>;

/// What a message that plays a turn worked out ahead of its commit, for the commit to use where it still holds
/// (`ServerCore::WorkAhead`). Made by the feature whose messages play turns, which alone reads it.
struct WorkedAhead {
    virtual ~WorkedAhead() = default;
    /// Called once the message was worked out: whether it is to be worked out again later instead of being queued
    /// now, in which case `again` is called when it may be.
    virtual bool Later(std::function<void()> /*again*/) { return false; }
    /// Called once the message is queued for the store's writer, behind what was queued before it.
    virtual void Queued() {}
    /// Whether the message, as it was worked out, ends a turn of its game that nothing else of the game queued
    /// before it is needed for: every seat waits for it, and its commit goes before those of messages that play only
    /// their part of a turn (`Store::Weight::EndsTurn`).
    virtual bool EndsTurn() const { return false; }
    /// The game whose row the message's commit saves, once it was worked out from it (`Store::WriteThen`).
    virtual std::optional<GameIDType> Game() const { return std::nullopt; }
};

/// What a message has spent of its sender's budgets (`RateLimiter`). A commit that is tried again answers its
/// messages again, and each pays once.
struct Spent {
    bool Request = false;
    bool Write = false;
};

/// One message being answered.
struct Call {
    ServerCore& Server;
    const Origin& From;
    const HandleMessageContext& Message;
    /// What is to happen once the message's changes are committed, such as telling others of them. Nothing of it
    /// happens when the message fails.
    AfterCommitActions AfterCommit;
    /// Rights that end with the message's commit, such as a member's hearing of the clan's room or a token's sockets:
    /// they end before its reply is sent and before anything that follows a later commit runs, so that nobody who
    /// was told of the change hears what the right gave after it. Nothing of it happens when the message fails.
    AfterCommitActions RightsEnd;
    /// The player whose login record the request carried, once it was checked.
    std::optional<PlayerIDType> SignedIn;
    /// Whether the message may hash a password here. When it may not, it is answered again where passwords are
    /// hashed once it reaches a hash.
    bool MayHash = true;
    /// Set while the message is worked out ahead of its commit, on a worker: it runs in a read of its own, spends
    /// nothing of its sender's budgets, changes nothing and is not answered, and leaves what it worked out in `Ahead`.
    bool WorkingAhead = false;
    /// Set while a read is answered from what the process keeps alone, on the socket's own thread
    /// (`Store::ReadKept`): a statement throws `NotKept`, and the message is then answered again on a worker.
    bool KeptOnly = false;
    /// What the message worked out ahead, while it is worked out and at its commit; null when nothing was.
    WorkedAhead* Ahead = nullptr;
    /// Set once a message worked out ahead ended where it stood (`EndOfWorkAhead`).
    bool EndedAhead = false;
    /// What the message has paid, kept across the tries of its commit.
    Spent* Paid = nullptr;
    /// Run at the end of each read that the message makes, inside it, once its work is done: the reply's extras are
    /// read there rather than in a read of their own.
    std::function<void()> AtReadsEnd;
    /// Run once the login is checked, inside the transaction that checked it: what the reply's extras will read is
    /// sent ahead with the message's own statements.
    std::function<void(Transaction&)> AtSignIn;
    /// What ends the answer after what the handler wrote into it: a result that the handler handed out encoded
    /// (`EncodedAnswer`).
    Bytes AnswerTail;

    /// Called just before a password is hashed or checked.
    void BeforeHashing() const;
};

/// A handler's result as it travels, encoded already, in place of the value of the request's result type: what that
/// value's field would be written as, presence flag included. It is sent as it stands, after the success status.
struct EncodedAnswer {
    Bytes Encoded;
};

/// Thrown by a message worked out ahead of its commit to end where it stands: once it has kept what it did for the
/// commit, whose to run the rest of the handler is, or where it is to be worked out again later. It ends the message's
/// read as one that went well, unanswered, and is no `std::exception`, so that nothing on its way takes it for a
/// failure: every message that plays a turn ends so ahead of its commit, and a failure's way out, each catch along it
/// throwing again and the last making an error reply, took several times what the unwinding alone takes.
struct EndOfWorkAhead {};

/// Thrown by `Call::BeforeHashing` when the message is to be answered again where passwords are hashed.
struct HashingDeferred : std::exception {
    const char* what() const noexcept override { return "The message hashes a password"; }
};

inline void Call::BeforeHashing() const {
    if (!MayHash) {
        throw HashingDeferred();
    }
}

/// The answer to a request that carries no login record, or that checks its own.
struct Guest {
    Call& Request;
    Transaction& Db;
};

/// The sender of a request whose login record may be absent, such as a page that signed-out players see too: signed
/// in when a record came, which is checked as a `Caller`'s is.
struct Visitor {
    std::optional<PlayerIDType> ID;
    Call& Request;
    Transaction& Db;
};

struct Account;

/// The signed-in player who sent a request, checked against the login record that came with it.
struct Caller {
    PlayerIDType ID;
    std::string Token;  ///< The token that the login record carried.
    Call& Request;
    Transaction& Db;
    /// The account as a write's sign-in read it, in the write's own transaction, until a handler takes it
    /// (`Accounts::TakeSignedIn`); null otherwise.
    std::shared_ptr<Account> SignedInAccount = nullptr;
};

}  // namespace quorvel::server
