#include "server/net/connection_limits.hpp"

#include <algorithm>
#include <utility>

#include <sys/resource.h>

#include "server/net/rate_limits.hpp"

namespace quorvel::server {
namespace {

/// Descriptors kept for the database, its journal, the files being served and the listening socket.
constexpr rlim_t kReservedDescriptors = 128;

}  // namespace

ConnectionLimits::Bounds ConnectionLimits::ForThisProcess() {
    Bounds bounds;
    rlimit limit{};
    // The soft limit is often far below what the system grants the process when asked.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const rlim_t usable =
            limit.rlim_cur > 2 * kReservedDescriptors ? limit.rlim_cur - kReservedDescriptors : limit.rlim_cur / 2;
        bounds.Total = static_cast<int>(std::min<rlim_t>(usable, 1'000'000));
    }
    return bounds;
}

ConnectionLimits::Slot::Slot(Slot&& other) noexcept
    : _limits(std::exchange(other._limits, nullptr)),
      _address(std::move(other._address)),
      _hold(other._hold),
      _bytes(other._bytes) {}

ConnectionLimits::Slot& ConnectionLimits::Slot::operator=(Slot&& other) noexcept {
    if (this != &other) {
        if (_limits) {
            _limits->Release(_address, _hold, _bytes);
        }
        _limits = std::exchange(other._limits, nullptr);
        _address = std::move(other._address);
        _hold = other._hold;
        _bytes = other._bytes;
    }
    return *this;
}

ConnectionLimits::Slot::~Slot() {
    if (_limits) {
        _limits->Release(_address, _hold, _bytes);
    }
}

bool ConnectionLimits::Slot::Grow(std::size_t bytes) {
    if (!_limits || _hold == Hold::Place || !_limits->TakeMore(_address, _hold, bytes, false)) {
        return false;
    }
    _bytes += bytes;
    return true;
}

ConnectionLimits::Admission ConnectionLimits::Admit(const std::string& address) {
    std::string key = AddressKey(address);
    const std::scoped_lock lock(_mutex);
    Held& held = _byAddress[key];
    const bool mayTakeHeldRoom = held.Connections > 0 && held.Connections < kHeldShare;
    const bool full = _connections >= (mayTakeHeldRoom ? _bounds.Total : _bounds.Total - _bounds.HeldRoom());
    if (held.Connections >= _bounds.PerAddress || full) {
        // Read before the entry may go: the refusal says whether the address or the whole server is full.
        const bool serverFull = held.Connections < _bounds.PerAddress;
        if (held.Empty()) {
            _byAddress.erase(key);
        }
        return {std::nullopt, serverFull};
    }
    ++held.Connections;
    ++_connections;
    return {Slot(this, std::move(key), Hold::Place, 0)};
}

std::optional<ConnectionLimits::Slot> ConnectionLimits::ReserveBody(const std::string& address, std::size_t bytes) {
    return Reserve(address, Hold::Body, bytes);
}

std::optional<ConnectionLimits::Slot> ConnectionLimits::ReserveReply(const std::string& address, std::size_t bytes) {
    return Reserve(address, Hold::Reply, bytes);
}

std::optional<ConnectionLimits::Slot> ConnectionLimits::Reserve(const std::string& address, Hold hold,
                                                                std::size_t bytes) {
    std::string key = AddressKey(address);
    if (!TakeMore(key, hold, bytes, true)) {
        return std::nullopt;
    }
    return Slot(this, std::move(key), hold, bytes);
}

bool ConnectionLimits::TakeMore(const std::string& key, Hold hold, std::size_t bytes, bool first) {
    const std::scoped_lock lock(_mutex);
    const auto found = first ? _byAddress.try_emplace(key).first : _byAddress.find(key);
    if (found == _byAddress.end()) {
        return false;
    }
    Held& held = found->second;
    const bool body = hold == Hold::Body;
    std::size_t& ofAddress = body ? held.BodyBytes : held.ReplyBytes;
    std::size_t& inAll = body ? _bodyBytes : _replyBytes;
    const std::size_t mostOfAddress = body ? _bounds.BodyBytesPerAddress : _bounds.ReplyBytesPerAddress;
    const std::size_t mostInAll = body ? _bounds.BodyBytes : _bounds.ReplyBytes;
    if (ofAddress + bytes > mostOfAddress || inAll + bytes > mostInAll) {
        if (held.Empty()) {
            _byAddress.erase(found);
        }
        return false;
    }
    ofAddress += bytes;
    inAll += bytes;
    return true;
}

int ConnectionLimits::Connections() const {
    const std::scoped_lock lock(_mutex);
    return _connections;
}

void ConnectionLimits::Release(const std::string& key, Hold hold, std::size_t bytes) {
    const std::scoped_lock lock(_mutex);
    const auto found = _byAddress.find(key);
    if (found == _byAddress.end()) {
        return;
    }
    Held& held = found->second;
    switch (hold) {
        case Hold::Place:
            --held.Connections;
            --_connections;
            break;
        case Hold::Body:
            held.BodyBytes -= bytes;
            _bodyBytes -= bytes;
            break;
        case Hold::Reply:
            held.ReplyBytes -= bytes;
            _replyBytes -= bytes;
            break;
    }
    if (held.Empty()) {
        _byAddress.erase(found);
    }
}

}  // namespace quorvel::server
