#pragma once

#include <memory>
#include <thread>
#include <vector>

#include "server/net/server_options.hpp"

namespace quorvel::server {

class ServerCore;

/// quorvel-server: listens, answers every feature's requests, and keeps its state under the data folder.
class GameServer {
public:
    explicit GameServer(ServerOptions options);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    /// Binds the port and starts answering.
    void Start();
    /// The port it listens on, once started, and still once `Finish` has closed it.
    int Port() const;
    /// Begins nothing new: what comes, on connections open already or, behind a balancer, on new ones until the
    /// balancer's checks have seen the process stop, is answered 503 so that the balancer sends it to another
    /// process. Answers what it has begun, each connection closing once its answer is written, closes every socket
    /// once its device's frames are answered, and then says at `/health` that it stops. Returns once nothing is
    /// under way and, behind a balancer, `ServerOptions::StopGrace` has passed since, with the port closed. The
    /// program does it when it is told to stop, before `Stop`.
    void Finish();
    /// Stops answering and waits for the threads, as an outage would: what is under way goes unanswered. Committed
    /// state is already on the disk.
    void Stop();

    ServerCore& Core() { return *_core; }

private:
    struct Network;

    std::unique_ptr<ServerCore> _core;
    std::unique_ptr<Network> _network;
};

/// Fills the table with the handlers of every feature.
void AddHandlers(ServerCore& core);

}  // namespace quorvel::server
