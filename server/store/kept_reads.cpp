#include "server/store/kept_reads.hpp"

#include <algorithm>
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

bool KeptReads::MayKeep(const Account* account, int kind, Epoch readFrom) const {
    return _serving && _trusted && readFrom >= _floor && (!account || account->Dropped[kind] <= readFrom);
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
    if (!MayKeep(account == _accounts.end() ? nullptr : &account->second, 0, readFrom)) {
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

void KeptReads::KeepValue(PlayerIDType account, Of what, std::shared_ptr<const void> value, Epoch readFrom,
                          const std::vector<PlayerIDType>& dependsOn) {
    const std::unique_lock lock(_mutex);
    const auto found = _accounts.find(account.GetValue());
    if (!MayKeep(found == _accounts.end() ? nullptr : &found->second, KindOf(what), readFrom)) {
        return;
    }
    for (const PlayerIDType other : dependsOn) {
        const auto shown = _accounts.find(other.GetValue());
        if (shown != _accounts.end() && !MayKeep(&shown->second, 2, readFrom)) {
            return;
        }
    }
    if (_accounts.size() + dependsOn.size() >= kMostKept) {
        DropAllLocked();
        return;
    }
    _accounts[account.GetValue()].Values[static_cast<std::uint8_t>(what)] = std::move(value);
    for (const PlayerIDType other : dependsOn) {
        if (other != account) {
            std::vector<int>& dependents = _accounts[other.GetValue()].Dependents;
            if (std::ranges::find(dependents, account.GetValue()) == dependents.end()) {
                dependents.push_back(account.GetValue());
            }
        }
    }
}

void KeptReads::DropLocked(int account, Change change) {
    Account& kept = _accounts[account];
    const Epoch now = ++_epoch;
    if (change & SignIns) {
        for (const std::string& digest : kept.Digests) {
            _signIns.erase(digest);
        }
        kept.Digests.clear();
        kept.Dropped[0] = now;
    }
    if (change & Mail) {
        kept.Values.erase(static_cast<std::uint8_t>(Of::UnreadMail));
        kept.Dropped[1] = now;
    }
    if (change & Shown) {
        kept.Values.erase(static_cast<std::uint8_t>(Of::FriendsList));
        kept.Dropped[2] = now;
        for (const int dependent : std::exchange(kept.Dependents, {})) {
            if (const auto shows = _accounts.find(dependent); shows != _accounts.end()) {
                shows->second.Values.erase(static_cast<std::uint8_t>(Of::FriendsList));
            }
        }
    }
}

void KeptReads::DropAllLocked() {
    _signIns.clear();
    _accounts.clear();
    _floor = ++_epoch;
}

void KeptReads::Drop(PlayerIDType account, Change change) {
    const std::unique_lock lock(_mutex);
    if (_accounts.size() >= kMostKept) {
        DropAllLocked();
        return;
    }
    DropLocked(account.GetValue(), change);
}

void KeptReads::DropAll() {
    const std::unique_lock lock(_mutex);
    DropAllLocked();
}

void KeptReads::DropAfterCommit(PlayerIDType account, Change change) {
    Drop(account, change);
    const std::scoped_lock lock(_pendingMutex);
    _pending.emplace_back(account.GetValue(), change);
}

void KeptReads::CommitEnded() {
    std::vector<std::pair<int, Change>> pending;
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
    for (const auto& [account, change] : pending) {
        DropLocked(account, change);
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

std::string KeptReads::DropNotice(PlayerIDType account, Change change) {
    return fmt::format("{}{} {}\n", kDropNoticeHead, account.GetValue(), static_cast<int>(change));
}

bool KeptReads::IsDropNotice(std::string_view payload) {
    return payload.starts_with(kDropNoticeHead);
}

std::optional<std::pair<PlayerIDType, KeptReads::Change>> KeptReads::ReadDropNotice(std::string_view payload) {
    if (!payload.starts_with(kDropNoticeHead) || !payload.ends_with('\n')) {
        return std::nullopt;
    }
    const std::string_view words = payload.substr(kDropNoticeHead.size(), payload.size() - kDropNoticeHead.size() - 1);
    const std::size_t space = words.find(' ');
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    const auto number = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
            return std::nullopt;
        }
        return value;
    };
    const std::optional<int> id = number(words.substr(0, space));
    const std::optional<int> change = number(words.substr(space + 1));
    if (!id || !change || *change < 1 || *change > Everything) {
        return std::nullopt;
    }
    return std::pair(PlayerIDType(*id), static_cast<Change>(*change));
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
