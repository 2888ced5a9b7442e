#include "server/store/kept_reads.hpp"

#include <charconv>
#include <utility>

#include <fmt/format.h>

namespace quorvel::server {

void KeptReads::Serve(bool serving) {
    const std::unique_lock lock(_mutex);
    _serving = serving;
    DropAllLocked();
}

void KeptReads::Trust(bool trusted) {
    const std::unique_lock lock(_mutex);
    _trusted = trusted;
    DropAllLocked();
}

bool KeptReads::MayKeep(const Account* account, Epoch readFrom) const {
    return _serving && _trusted && readFrom >= _floor && (!account || account->Dropped <= readFrom);
}

std::optional<KeptReads::SignIn> KeptReads::FindSignIn(const std::string& digest) const {
    const std::shared_lock lock(_mutex);
    if (!_trusted) {
        return std::nullopt;
    }
    const auto found = _signIns.find(digest);
    return found == _signIns.end() ? std::nullopt : std::optional(found->second);
}

void KeptReads::KeepSignIn(const std::string& digest, const SignIn& signIn, Epoch readFrom) {
    const std::unique_lock lock(_mutex);
    const auto account = _accounts.find(signIn.ID.GetValue());
    if (!MayKeep(account == _accounts.end() ? nullptr : &account->second, readFrom)) {
        return;
    }
    if (_signIns.size() >= kMostKept || _accounts.size() >= kMostKept) {
        DropAllLocked();
        return;
    }
    const auto [kept, added] = _signIns.insert_or_assign(digest, signIn);
    if (added) {
        _accounts[signIn.ID.GetValue()].Digests.push_back(digest);
    }
}

std::shared_ptr<const void> KeptReads::FindValue(PlayerIDType account, Of what) const {
    const std::shared_lock lock(_mutex);
    if (!_trusted) {
        return nullptr;
    }
    const auto found = _accounts.find(account.GetValue());
    if (found == _accounts.end()) {
        return nullptr;
    }
    const auto value = found->second.Values.find(static_cast<std::uint8_t>(what));
    return value == found->second.Values.end() ? nullptr : value->second;
}

void KeptReads::KeepValue(PlayerIDType account, Of what, std::shared_ptr<const void> value, Epoch readFrom) {
    const std::unique_lock lock(_mutex);
    const auto found = _accounts.find(account.GetValue());
    if (!MayKeep(found == _accounts.end() ? nullptr : &found->second, readFrom)) {
        return;
    }
    if (_accounts.size() >= kMostKept) {
        DropAllLocked();
        return;
    }
    _accounts[account.GetValue()].Values[static_cast<std::uint8_t>(what)] = std::move(value);
}

void KeptReads::DropLocked(int account) {
    Account& kept = _accounts[account];
    for (const std::string& digest : kept.Digests) {
        _signIns.erase(digest);
    }
    kept.Digests.clear();
    kept.Values.clear();
    kept.Dropped = ++_epoch;
}

void KeptReads::DropAllLocked() {
    _signIns.clear();
    _accounts.clear();
    _floor = ++_epoch;
}

void KeptReads::Drop(PlayerIDType account) {
    const std::unique_lock lock(_mutex);
    if (_accounts.size() >= kMostKept) {
        DropAllLocked();
        return;
    }
    DropLocked(account.GetValue());
}

void KeptReads::DropAll() {
    const std::unique_lock lock(_mutex);
    DropAllLocked();
}

void KeptReads::DropAfterCommit(PlayerIDType account) {
    Drop(account);
    const std::scoped_lock lock(_pendingMutex);
    _pending.push_back(account.GetValue());
}

void KeptReads::CommitEnded() {
    std::vector<int> pending;
    {
        const std::scoped_lock lock(_pendingMutex);
        pending.swap(_pending);
    }
    if (pending.empty()) {
        return;
    }
    const std::unique_lock lock(_mutex);
    if (_accounts.size() + pending.size() >= kMostKept) {
        DropAllLocked();
        return;
    }
    for (const int account : pending) {
        DropLocked(account);
    }
}

bool KeptReads::OutsideChanges(std::int64_t count) {
    const std::unique_lock lock(_mutex);
    if (!_outsideChanges || count > *_outsideChanges) {
        if (_outsideChanges) {
            DropAllLocked();
        }
        _outsideChanges = count;
        return true;
    }
    return count == *_outsideChanges;
}

namespace {

/// A drop names no maker and no number, since hearing it twice, or one's own, changes nothing.
constexpr std::string_view kDropNoticeHead = "- 0 k ";

}  // namespace

std::string KeptReads::DropNotice(PlayerIDType account) {
    return fmt::format("{}{}\n", kDropNoticeHead, account.GetValue());
}

std::optional<PlayerIDType> KeptReads::ReadDropNotice(std::string_view payload) {
    if (!payload.starts_with(kDropNoticeHead) || !payload.ends_with('\n')) {
        return std::nullopt;
    }
    const std::string_view digits = payload.substr(kDropNoticeHead.size(), payload.size() - kDropNoticeHead.size() - 1);
    int id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return PlayerIDType(id);
}

std::size_t KeptReads::SignInsKept() const {
    const std::shared_lock lock(_mutex);
    return _signIns.size();
}

std::size_t KeptReads::ValuesKept() const {
    const std::shared_lock lock(_mutex);
    std::size_t values = 0;
    for (const auto& [id, account] : _accounts) {
        values += account.Values.size();
    }
    return values;
}

}  // namespace quorvel::server
