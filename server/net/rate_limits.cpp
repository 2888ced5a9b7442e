#include "server/net/rate_limits.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <boost/asio/ip/address.hpp>

#include "server/net/call.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/foundation/messages/account_message_types.hpp"
#include "shared/foundation/messages/chat_room_message_types.hpp"
#include "shared/foundation/messages/game_chat_message_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/messages/sign_in_message_types.hpp"
#include "shared/foundation/messages/tournament_message_types.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {
namespace {

TimeSpan Span(std::chrono::milliseconds span) {
    return TimeSpan::FromMilliseconds(static_cast<double>(span.count()));
}

/// The requests that make an account, or give one an address, which tell whether an address is in use and so pay
/// from one budget; and those that say something to other players.
constexpr std::array kNewAccountRequests{MessageTypes::SignUp, MessageTypes::CreateSilentAccount,
                                         MessageTypes::SignUpSilent, MessageTypes::ChangeEmail};
constexpr std::array kChatRequests{MessageTypes::SendChat, MessageTypes::SendChatRoomMessage,
                                   MessageTypes::SendTournamentChat};

bool IsIn(auto& types, MessageType type) {
    return std::ranges::find(types, type) != types.end();
}

/// Whom a write is counted against.
std::string WriterKey(const Call& call, std::optional<PlayerIDType> player) {
    return player ? fmt::format("player {}", player->GetValue()) : AddressKey(call.From.Address);
}

/// When a limit still holds as many keys as it may, the quarter last touched longest ago goes at once, so that a
/// crowd of new keys costs a sweep for every quarter of the limit rather than for each key.
template <class Map, class Touched>
void DropOldest(Map& map, std::size_t keys, Touched touched) {
    if (map.size() < keys) {
        return;
    }
    std::vector<TimeSpan> times;
    times.reserve(map.size());
    for (const auto& entry : map) {
        times.push_back(touched(entry.second));
    }
    const auto cut = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 4);
    std::ranges::nth_element(times, cut);
    const TimeSpan oldest = *cut;
    std::erase_if(map, [&](const auto& entry) { return touched(entry.second) <= oldest; });
}

void RefuseIfWaiting(const Wait& wait) {
    if (wait) {
        RefuseTooMany(*wait);
    }
}

}  // namespace

void RefuseTooMany(TimeSpan wait) {
    throw ServerException(ErrorTypes::DenialOfService,
                          ServerRefusals::TooManyAttempts(static_cast<int>(std::ceil(wait.TotalSeconds()))));
}

std::string AddressKey(std::string_view address) {
    boost::system::error_code error;
    const boost::asio::ip::address parsed = boost::asio::ip::make_address(address, error);
    if (error) {
        return std::string(address);
    }
    if (parsed.is_v4()) {
        return parsed.to_string();
    }
    const boost::asio::ip::address_v6 v6 = parsed.to_v6();
    if (v6.is_v4_mapped()) {
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
    }
    boost::asio::ip::address_v6::bytes_type bytes = v6.to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

std::optional<TimeSpan> DelayAfter(const Backoff& rules, int failures) {
    const int beyond = failures - rules.Free;
    if (beyond <= 0) {
        return std::nullopt;
    }
    const double first = static_cast<double>(rules.First.count());
    const double longest = static_cast<double>(rules.Longest.count());
    return TimeSpan::FromSeconds(std::min(longest, first * std::pow(2.0, std::min(beyond - 1, 40))));
}

Buckets::Buckets(Budget budget, std::size_t keys) : _budget(budget), _keys(std::max<std::size_t>(keys, 1)) {}

Wait Buckets::Take(const std::string& key) {
    const TimeSpan now = TimeZk::Monotonic();
    const TimeSpan every = Span(_budget.Every);
    const double burst = std::max(_budget.Burst, 1);
    const std::scoped_lock lock(_mutex);
    auto found = _buckets.find(key);
    if (found == _buckets.end()) {
        if (_buckets.size() >= _keys) {
            Sweep(now);
        }
        found = _buckets.emplace(key, Bucket{burst, now}).first;
    }
    Bucket& bucket = found->second;
    if (every > TimeSpan::Zero) {
        bucket.Left = std::min(burst, bucket.Left + (now - bucket.At).TotalMilliseconds() / every.TotalMilliseconds());
    } else {
        bucket.Left = burst;
    }
    bucket.At = now;
    if (bucket.Left >= 1) {
        bucket.Left -= 1;
        return std::nullopt;
    }
    return every * (1 - bucket.Left);
}

std::size_t Buckets::Keys() const {
    const std::scoped_lock lock(_mutex);
    return _buckets.size();
}

void Buckets::Sweep(TimeSpan now) {
    // A bucket that has refilled is as good as none.
    const TimeSpan full = Span(_budget.Every) * std::max(_budget.Burst, 1);
    std::erase_if(_buckets, [&](const auto& entry) { return now - entry.second.At >= full; });
    DropOldest(_buckets, _keys, [](const Bucket& bucket) { return bucket.At; });
}

Backoffs::Backoffs(Backoff rules, std::size_t keys) : _rules(rules), _keys(std::max<std::size_t>(keys, 1)) {}

Wait Backoffs::WaitFor(const std::string& key) const {
    const TimeSpan now = TimeZk::Monotonic();
    const std::scoped_lock lock(_mutex);
    const auto found = _failures.find(key);
    if (found == _failures.end() || found->second.Until <= now) {
        return std::nullopt;
    }
    return found->second.Until - now;
}

void Backoffs::Failed(const std::string& key) {
    const TimeSpan now = TimeZk::Monotonic();
    const std::scoped_lock lock(_mutex);
    auto found = _failures.find(key);
    if (found == _failures.end()) {
        if (_failures.size() >= _keys) {
            Sweep(now);
        }
        found = _failures.emplace(key, Failures{}).first;
    }
    Failures& failures = found->second;
    if (failures.Count > 0 && now - failures.Last >= TimeSpan::FromSeconds(_rules.ForgetAfter.count())) {
        failures = Failures{};
    }
    ++failures.Count;
    failures.Last = now;
    if (const std::optional<TimeSpan> delay = DelayAfter(_rules, failures.Count)) {
        failures.Until = now + *delay;
    }
}

void Backoffs::Succeeded(const std::string& key) {
    const std::scoped_lock lock(_mutex);
    _failures.erase(key);
}

std::size_t Backoffs::Keys() const {
    const std::scoped_lock lock(_mutex);
    return _failures.size();
}

void Backoffs::Sweep(TimeSpan now) {
    const TimeSpan forget = TimeSpan::FromSeconds(static_cast<double>(_rules.ForgetAfter.count()));
    std::erase_if(_failures,
                  [&](const auto& entry) { return entry.second.Until <= now && now - entry.second.Last >= forget; });
    DropOldest(_failures, _keys, [](const Failures& failures) { return failures.Last; });
}

RateLimiter::RateLimiter(const RateLimits& limits)
    : SignInAddresses(limits.SignInPerAddress, limits.KeysPerLimit),
      ProfileLinks(limits.ProfileLinks, limits.KeysPerLimit),
      NewAccounts(limits.NewAccounts, limits.KeysPerLimit),
      Chat(limits.Chat, limits.KeysPerLimit),
      Writes(limits.Writes, limits.KeysPerLimit) {}

void RateLimiter::BeforePassword(std::string_view address, Wait account) const {
    const Wait byAddress = SignInAddresses.WaitFor(AddressKey(address));
    if (byAddress || account) {
        RefuseTooMany(std::max(byAddress.value_or(TimeSpan::Zero), account.value_or(TimeSpan::Zero)));
    }
}

void RateLimiter::PasswordFailed(std::string_view address) {
    SignInAddresses.Failed(AddressKey(address));
}

void RateLimiter::Admit(const Call& call) {
    if (IsIn(kNewAccountRequests, call.Message.Header.Type)) {
        RefuseIfWaiting(NewAccounts.Take(AddressKey(call.From.Address)));
    }
}

void RateLimiter::AdmitWrite(const Call& call, std::optional<PlayerIDType> player) {
    const std::string key = WriterKey(call, player);
    RefuseIfWaiting(Writes.Take(key));
    if (IsIn(kChatRequests, call.Message.Header.Type)) {
        RefuseIfWaiting(Chat.Take(key));
    }
}

}  // namespace quorvel::server
