#pragma once

#include <cstddef>
#include <mutex>
#include <set>
#include <utility>

#include "server/accounts/login_check.hpp"
#include "server/net/call.hpp"
#include "server/net/server_core.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/messaging/auth.hpp"

namespace quorvel::server {

/// The uploads whose content is being read and checked at once. An upload does that work on a worker, outside any
/// transaction and before its write is queued, so that no commit waits for it; these slots keep a crowd of uploads to
/// a few of the workers, and each uploader to one upload at a time, so that everyone else is still answered at once.
class UploadSlots {
public:
    /// Two checks at once keep all but two of the workers for everyone else.
    static constexpr std::size_t kAtOnce = 2;

    explicit UploadSlots(std::size_t atOnce = kAtOnce) : _free(atOnce) {}
    UploadSlots(const UploadSlots&) = delete;
    UploadSlots& operator=(const UploadSlots&) = delete;

    /// A slot, given back when it ends.
    class Held {
    public:
        Held(UploadSlots& slots, PlayerIDType uploader) : _slots(&slots), _uploader(uploader) {}
        Held(Held&& other) noexcept : _slots(std::exchange(other._slots, nullptr)), _uploader(other._uploader) {}
        Held& operator=(Held&&) = delete;
        ~Held();

    private:
        UploadSlots* _slots;
        PlayerIDType _uploader;
    };

    /// Refuses at once, rather than holding a worker while it waits: `ServerTimeout`, which says to try again in a few
    /// seconds, when every slot is taken or the uploader's own upload is still being checked.
    Held Take(PlayerIDType uploader);

private:
    std::mutex _mutex;
    std::size_t _free;
    std::set<PlayerIDType> _uploading;
};

/// How a handler takes an upload (`HandlerTable::OnOwn`): `check` reads what was sent on this worker, outside every
/// transaction and in one of `slots`, once the login has been checked and the upload has been paid for from the
/// uploader's budget of writes, so that nobody signed out or over budget makes the server read anything; then `keep`
/// keeps what it gave in one short write, as the player whom the login names then. A commit that is tried again runs
/// `keep` again, so it only reads what `check` gave.
template <class Check, class Keep>
auto TakeUpload(Call& call, const Auth& auth, UploadSlots& slots, Check check, Keep keep) {
    const PlayerIDType uploader = call.Server.Db.Read([&](Transaction& db) { return CheckLogin(call, db, auth).ID; });
    call.Server.Limits.AdmitWrite(call, uploader);
    auto checked = [&] {
        const UploadSlots::Held slot = slots.Take(uploader);
        return check();
    }();
    return call.Server.Db.Write([&](Transaction& db) {
        SignedIn login = CheckLogin(call, db, auth);
        Caller who{login.ID, std::move(login.Token), call, db};
        return keep(who, std::as_const(checked));
    });
}

}  // namespace quorvel::server
