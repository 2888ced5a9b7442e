#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/messaging/message_handler.hpp"

namespace quorvel::server {

class ServerCore;
class SocketConnection;
class Transaction;

/// Where a message came from.
struct Origin {
    std::string Address;
    /// The socket that carried it; null for an HTTP post.
    std::shared_ptr<SocketConnection> Socket;
};

using AfterCommitActions = std::vector<std::function<void()>>;

/// One message being answered.
struct Call {
    ServerCore& Server;
    const Origin& From;
    const HandleMessageContext& Message;
    /// What is to happen once the message's changes are committed, such as telling others of them. Nothing of it
    /// happens when the message fails.
    AfterCommitActions AfterCommit;
    /// The player whose login record the request carried, once it was checked.
    std::optional<PlayerIDType> SignedIn;
};

/// The answer to a request that carries no login record, or that checks its own.
struct Guest {
    Call& Request;
    Transaction& Db;
};

/// The signed-in player who sent a request, checked against the login record that came with it.
struct Caller {
    PlayerIDType ID;
    std::string Token;  ///< The token that the login record carried.
    Call& Request;
    Transaction& Db;
};

}  // namespace quorvel::server
