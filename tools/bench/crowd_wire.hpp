#pragma once

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <fmt/format.h>
#include <sys/types.h>

#include "shared/foundation/bytes/bytes.hpp"

// What the server's benchmarks share: a frame as a socket carries it, the writes of a crowd's sockets, the
// percentiles of their latencies and the memory of a server that runs as a program of its own.

namespace quorvel::bench {

/// A frame as a Socket.IO message's data.
inline std::string Frame(const Bytes& bytes) {
    return "3:::" + SharedUtility::ByteArrayToHexString(bytes);
}

/// The value below which `share` of the values lie; 0 for none.
inline double Percentile(std::vector<double> values, double share) {
    std::ranges::sort(values);
    return values.empty() ? 0 : values[std::min(values.size() - 1, static_cast<std::size_t>(share * values.size()))];
}

/// The process's resident memory, in MiB.
inline double ResidentMegabytes(pid_t pid) {
    std::ifstream status(fmt::format("/proc/{}/status", pid));
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            return std::stod(line.substr(6)) / 1024;
        }
    }
    return 0;
}

/// What the threads of a process have used so far: the processor, and how often they left their core, by their own
/// wait or the scheduler's, and moved to another. Threads that have ended count no more.
struct ProcessTime {
    double CpuSeconds = 0;
    double Switches = 0;
    double Migrations = 0;

    ProcessTime operator-(const ProcessTime& before) const {
        return {CpuSeconds - before.CpuSeconds, Switches - before.Switches, Migrations - before.Migrations};
    }
};

/// The sum of every thread's counts as the system keeps them (`/proc/PID/task`): its time on a core from its
/// `schedstat`, its switches from its `status`, its moves from its `sched`, where the system keeps that file.
inline ProcessTime TimeOf(pid_t pid) {
    ProcessTime time;
    std::error_code failed;
    for (const auto& task : std::filesystem::directory_iterator(fmt::format("/proc/{}/task", pid), failed)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double nanoseconds = 0;
        if (schedstat >> nanoseconds) {
            time.CpuSeconds += nanoseconds / 1e9;
        }
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            // Both kinds, `voluntary_ctxt_switches` and `nonvoluntary_ctxt_switches`.
            if (line.find("ctxt_switches:") != std::string::npos) {
                time.Switches += std::stod(line.substr(line.find(':') + 1));
            }
        }
        std::ifstream sched(task.path() / "sched");
        for (std::string line; std::getline(sched, line);) {
            if (line.starts_with("se.nr_migrations")) {
                time.Migrations += std::stod(line.substr(line.find(':') + 1));
            }
        }
    }
    return time;
}

/// Writes the first of the socket's `Outbox`, then the next. A reply can come before the write that asked for it
/// has finished, so a packet waits for those before it.
template <class Peer>
void WriteNext(Peer& peer) {
    peer.Socket.async_write(boost::asio::buffer(peer.Outbox.front()),
                            [&peer](boost::beast::error_code error, std::size_t) {
                                peer.Outbox.pop_front();
                                if (!error && !peer.Outbox.empty()) {
                                    WriteNext(peer);
                                }
                            });
}

/// Queues the packet on the socket of `peer` (its `Socket` and its `Outbox`), on the socket's own thread.
template <class Peer>
void Send(Peer& peer, std::string packet) {
    peer.Outbox.push_back(std::move(packet));
    if (peer.Outbox.size() == 1) {
        WriteNext(peer);
    }
}

}  // namespace quorvel::bench
