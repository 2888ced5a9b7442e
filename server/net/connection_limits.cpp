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
      _bodyBytes(other._bodyBytes) {}

ConnectionLimits::Slot& ConnectionLimits::Slot::operator=(Slot&& other) noexcept {
    if (this != &other) {
        if (_limits) {
            _limits->Release(_address, _bodyBytes);
        }
        _limits = std::exchange(other._limits, nullptr);
        _address = std::move(other._address);
        _bodyBytes = other._bodyBytes;
    }
    return *this;
}

ConnectionLimits::Slot::~Slot() {
    if (_limits) {
        _limits->Release(_address, _bodyBytes);
    }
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
        if (held.Connections == 0 && held.BodyBytes == 0) {
            _byAddress.erase(key);
        }
        return {std::nullopt, serverFull};
    }
    ++held.Connections;
    ++_connections;
    return {Slot(this, std::move(key), 0)};
}

std::optional<ConnectionLimits::Slot> ConnectionLimits::ReserveBody(const std::string& address, std::size_t bytes) {
    std::string key = AddressKey(address);
    const std::scoped_lock lock(_mutex);
    Held& held = _byAddress[key];
    if (held.BodyBytes + bytes > _bounds.BodyBytesPerAddress || _bodyBytes + bytes > _bounds.BodyBytes) {
        if (held.Connections == 0 && held.BodyBytes == 0) {
            _byAddress.erase(key);
        }
        return std::nullopt;
    }
    held.BodyBytes += bytes;
    _bodyBytes += bytes;
    return Slot(this, std::move(key), bytes);
}

int ConnectionLimits::Connections() const {
    const std::scoped_lock lock(_mutex);
    return _connections;
}

void ConnectionLimits::Release(const std::string& address, std::size_t bodyBytes) {
    const std::scoped_lock lock(_mutex);
    const auto found = _byAddress.find(address);
    if (found == _byAddress.end()) {
        return;
    }
    Held& held = found->second;
    if (bodyBytes == 0) {
        --held.Connections;
        --_connections;
    } else {
        held.BodyBytes -= bodyBytes;
        _bodyBytes -= bodyBytes;
    }
    if (held.Connections == 0 && held.BodyBytes == 0) {
        _byAddress.erase(found);
    }
}

}  // namespace quorvel::server
