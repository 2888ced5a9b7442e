/*
 * Queues mail for the operator's relay and delivers it with libcurl on one background thread.
 * `Send` checks a message and puts it in the queue with the time it is due; `Run` takes out one
 * due message at a time, asks whether it is still wanted, and has `Deliver` compose and transmit
 * it. A failed message goes back into the queue with a growing delay until its tries are used up.
 * The queue, the clock and the two counters are guarded by `_mutex`, which is released during a
 * delivery, so callers never wait for the relay.
 */
#include "server/mail/mailer.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include <curl/curl.h>
#include <fmt/chrono.h>
#include <fmt/format.h>

#include "server/accounts/secrets.hpp"
#include "shared/foundation/bytes/bytes.hpp"

namespace quorvel::server {

namespace {

// The static makes curl's global set-up run once in the process, however many mailers are built.
// It comes before the mailer's thread starts, so that thread finds curl ready.
void StartCurl() {
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)started;
}

/// A header's text as it may stand in the header: UTF-8 beyond ASCII as an encoded word, and no line breaks.
std::string HeaderText(const std::string& text) {
    std::string flat;
    for (const char c : text) {
        flat += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
    }
    // An encoded word is needed for anything outside printable ASCII: "Café" becomes
    // "=?UTF-8?B?Q2Fmw6k=?=", while "Hello" stays as it is.
    const bool plain = std::ranges::all_of(flat, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7f;
    });
    if (plain) {
        return flat;
    }
    return "=?UTF-8?B?" +
           SharedUtility::ToBase64String(ByteSpan(reinterpret_cast<const std::uint8_t*>(flat.data()), flat.size())) +
           "?=";
}

std::string Domain(const std::string& address) {
    const std::size_t at = address.rfind('@');
    return at == std::string::npos ? "localhost" : address.substr(at + 1);
}

// The composed message and how much of it curl has taken, kept between the calls of `ReadUpload`.
struct Upload {
    std::string Text;
    std::size_t At = 0;
};

// curl calls this until it returns 0, which ends the message. With 100000 bytes of text and room
// for 65536, the calls give 65536, 34464 and then 0.
std::size_t ReadUpload(char* into, std::size_t size, std::size_t count, void* state) {
    auto& upload = *static_cast<Upload*>(state);
    const std::size_t n = std::min(size * count, upload.Text.size() - upload.At);
    std::memcpy(into, upload.Text.data() + upload.At, n);
    upload.At += n;
    return n;
}

}  // namespace

// Without a relay no thread is started and `Send` refuses every message. `log` is called from the
// mailer's thread as well as from callers of `Send`, often with the mutex held, so it must not
// call back into the mailer.
Mailer::Mailer(MailRelayOptions relay, std::function<void(LogSeverity, const std::string&)> log)
    : _relay(std::move(relay)), _log(std::move(log)) {
    if (_relay.Named()) {
        StartCurl();
        _thread = std::jthread([this](const std::stop_token& stop) { Run(stop); });
    }
}

// `_stopping` breaks off a transfer in progress through curl's progress callback, and the stop
// request ends the wait in `Run`. Messages still queued are not sent.
Mailer::~Mailer() {
    if (_thread.joinable()) {
        _stopping = true;
        _thread.request_stop();
        _changed.notify_all();
        _thread.join();
    }
}

bool Mailer::Writable(const std::string& address) {
    if (address.empty() || address.size() > 254 || std::ranges::count(address, '@') != 1 || address.front() == '@' ||
        address.back() == '@') {
        return false;
    }
    // Line breaks fall under the blanks and control characters refused here. Angle brackets are
    // refused because `Deliver` puts the address between a pair of them. Bytes above 0x7f pass.
    return std::ranges::none_of(address, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == '\\';
    });
}

// True means that the message is queued, not that it was delivered.
bool Mailer::Send(MailMessage message) {
    if (!Sends() || !Writable(message.To)) {
        return false;
    }
    {
        const std::lock_guard lock(_mutex);
        // The message being delivered counts too: with room for 100, 99 waiting and one on its way
        // refuse the next.
        if (_waiting.size() + _sending >= _relay.MostWaiting) {
            if (_log) {
                _log(LogSeverity::Warning,
                     fmt::format("A mail is dropped: {} messages wait for the relay already", _relay.MostWaiting));
            }
            return false;
        }
        // Worked out before the message is moved from, and under the lock, as `Now` requires.
        const auto notBefore = Now() + message.After;
        _waiting.push_back({.Message = std::move(message), .NotBefore = notBefore});
        ++_added;
    }
    _changed.notify_all();
    return true;
}

std::size_t Mailer::Waiting() const {
    const std::lock_guard lock(_mutex);
    return _waiting.size() + _sending;
}

std::string Mailer::Compose(const MailMessage& message, const std::string& from, const std::string& messageID) {
    std::string body;
    // Dropping each "\r" and writing "\n" as CRLF gives "a\nb" and "a\r\nb" the same result, with
    // no doubled returns.
    for (const char c : message.Body) {
        if (c == '\n') {
            body += "\r\n";
        } else if (c != '\r') {
            body += c;
        }
    }
    const std::string encoded =
        SharedUtility::ToBase64String(ByteSpan(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    std::string text = fmt::format(
        "Date: {:%a, %d %b %Y %H:%M:%S} +0000\r\nFrom: <{}>\r\nTo: <{}>\r\nSubject: {}\r\nMessage-ID: <{}@{}>\r\n"
        "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n",
        std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()), from, message.To,
        HeaderText(message.Subject), messageID, Domain(from));
    // MIME allows 76 characters to a line of Base64. A body of 100 bytes encodes to 136
    // characters, sent as lines of 76 and 60.
    for (std::size_t at = 0; at < encoded.size(); at += 76) {
        text += encoded.substr(at, 76);
        text += "\r\n";
    }
    return text;
}

// An empty string means success, so every failure must return some text.
std::string Mailer::Deliver(const MailMessage& message) {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        return "the mail library could not start";
    }
    Upload upload{.Text = Compose(message, _relay.From, RandomToken(16))};
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + message.To + ">").c_str());
    // curl keeps only the pointer to the recipients, so the list must outlive the transfer.
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> keep(recipients, &curl_slist_free_all);
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, _relay.Url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Plain SMTP must turn to TLS first; nothing goes out over a relay that will not.
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!_relay.AuthoritiesFile.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, _relay.AuthoritiesFile.c_str());
    }
    if (!_relay.User.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, _relay.User.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, _relay.Password.c_str());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, ("<" + _relay.From + ">").c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 120L);
    // Keeps curl from using signals for its timeouts, which would not suit a process with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // A server that stops does not wait for a slow relay.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &_stopping);
    // The plus sign turns the lambda into a function pointer, which a variadic call needs.
    // Returning 1 makes curl abort the transfer.
    curl_easy_setopt(
        c, CURLOPT_XFERINFOFUNCTION, +[](void* stopping, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
            return static_cast<std::atomic<bool>*>(stopping)->load() ? 1 : 0;
        });
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    const CURLcode result = curl_easy_perform(c);
    if (result == CURLE_OK) {
        return {};
    }
    // curl does not fill the buffer for every error, hence the general text as a fallback.
    return error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(result));
}

// Messages already queued keep the due times that the former clock gave them.
void Mailer::UseClock(Clock clock) {
    {
        const std::scoped_lock lock(_mutex);
        _clock = std::move(clock);
        ++_added;
    }
    _changed.notify_all();
}

void Mailer::ClockMoved() {
    {
        const std::scoped_lock lock(_mutex);
        // Without the new count `Run` would sleep on: its wait was measured in real time, and its
        // predicate looks only at `_added`.
        ++_added;
    }
    _changed.notify_all();
}

// Call with `_mutex` held, since `UseClock` may replace the clock.
std::chrono::steady_clock::time_point Mailer::Now() const {
    return _clock ? _clock() : std::chrono::steady_clock::now();
}

void Mailer::Run(const std::stop_token& stop) {
    std::unique_lock lock(_mutex);
    while (!stop.stop_requested()) {
        const auto now = Now();
        // Takes the first due message in queue order, not the one that has been due longest.
        const auto due = std::ranges::find_if(_waiting, [&](const Waiter& w) { return w.NotBefore <= now; });
        if (due == _waiting.end()) {
            // With an empty queue the thread still wakes once an hour, finds nothing and waits
            // again.
            auto next = now + std::chrono::hours(1);
            for (const Waiter& w : _waiting) {
                next = std::min(next, w.NotBefore);
            }
            const std::uint64_t seen = _added;
            // The wait is measured on the device's clock for as long as the mail's clock says is left.
            _changed.wait_for(lock, stop, next - now, [&] { return _added != seen; });
            continue;
        }
        Waiter waiter = std::move(*due);
        _waiting.erase(due);
        // Counted in the same locked step that takes it from the queue, so `Waiting` and the limit
        // in `Send` never miss it.
        ++_sending;
        lock.unlock();
        bool wanted = true;
        // Asked before the first try only; a retry goes out without asking again. If the question
        // throws, `wanted` stays true and the mail is sent.
        if (waiter.Tries == 0 && waiter.Message.StillWanted) {
            try {
                wanted = waiter.Message.StillWanted();
            } catch (const std::exception& failed) {
                if (_log) {
                    _log(LogSeverity::Warning, fmt::format("A mail is sent unchecked: {}", failed.what()));
                }
            }
        }
        if (!wanted) {
            lock.lock();
            --_sending;
            continue;
        }
        const std::string failure = Deliver(waiter.Message);
        ++waiter.Tries;
        lock.lock();
        --_sending;
        if (failure.empty()) {
            if (_log) {
                _log(LogSeverity::Info, fmt::format("A mail went out through the relay, {} waiting", _waiting.size()));
            }
            continue;
        }
        // `Attempts` includes the first try: 3 means one try and two retries.
        if (waiter.Tries >= _relay.Attempts) {
            if (_log) {
                _log(LogSeverity::Warning, fmt::format("A mail is dropped after {} tries: {}", waiter.Tries, failure));
            }
            continue;
        }
        // The delay doubles with each failure and stops growing at 1024 times the first. A first
        // retry of 60 s gives 60, 120, 240 s and so on.
        const auto wait = _relay.FirstRetry * (1 << std::min(waiter.Tries - 1, 10));
        if (_log) {
            _log(LogSeverity::Warning,
                 fmt::format("A mail is tried again in {} s: {}",
                             std::chrono::duration_cast<std::chrono::seconds>(wait).count(), failure));
        }
        waiter.NotBefore = Now() + wait;
        // Goes back without asking for room: it was counted in `_sending` until just now, under
        // this same lock, so the total does not grow.
        _waiting.push_back(std::move(waiter));
    }
}

}  // namespace quorvel::server
