#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "server/net/server_options.hpp"

// The mail that the server sends, through the relay that the operator names. Messages wait in a queue of bounded
// length and go out on a thread of their own, so that no player's request waits for a relay; one that the relay does
// not take is tried again later, a few times, and then dropped with a warning.

namespace quorvel::server {

struct MailMessage {
    std::string To;
    std::string Subject;
    /// Plain text, its lines ended by "\n".
    std::string Body;
    /// How long it waits before it goes, and what says, as it is due, whether it is still to go (a notice that the
    /// player has seen meanwhile is not mailed).
    std::chrono::milliseconds After{0};
    std::function<bool()> StillWanted;
};

class Mailer {
public:
    /// `log` gets the severity's word and the line, which never holds the relay's password.
    Mailer(MailRelayOptions relay, std::function<void(LogSeverity, const std::string&)> log);
    ~Mailer();
    Mailer(const Mailer&) = delete;
    Mailer& operator=(const Mailer&) = delete;

    /// Whether the operator named a relay, so that mail can go out at all.
    bool Sends() const { return _relay.Named(); }
    /// Queues the message; false when there is no relay, when the address cannot be written to, or when the queue
    /// is full.
    bool Send(MailMessage message);
    /// The messages waiting or being sent.
    std::size_t Waiting() const;

    /// What tells the time of the waits (the device's steady clock unless a test moves one of its own), and a word
    /// that it moved, so that what has come due goes at once.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void UseClock(Clock clock);
    void ClockMoved();

    /// The message as it goes to the relay: its header and its body in Base64, each line ended by CRLF.
    static std::string Compose(const MailMessage& message, const std::string& from, const std::string& messageID);
    /// Whether mail can be sent to the address: one "@", no blanks, no control characters and nothing that would end
    /// the header line.
    static bool Writable(const std::string& address);

private:
    struct Waiter {
        MailMessage Message;
        int Tries = 0;
        std::chrono::steady_clock::time_point NotBefore;
    };
    void Run(const std::stop_token& stop);
    /// One try; the relay's error when it failed.
    std::string Deliver(const MailMessage& message);

    std::chrono::steady_clock::time_point Now() const;

    const MailRelayOptions _relay;
    Clock _clock;
    const std::function<void(LogSeverity, const std::string&)> _log;
    mutable std::mutex _mutex;
    std::condition_variable_any _changed;
    std::deque<Waiter> _waiting;
    std::size_t _sending = 0;
    std::uint64_t _added = 0;
    std::atomic<bool> _stopping = false;
    std::jthread _thread;
};

}  // namespace quorvel::server
