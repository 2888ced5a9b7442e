#include "server/accounts/kept_friends.hpp"

#include <cstring>
#include <mutex>
#include <type_traits>
#include <utility>

#include "server/net/answer_parts.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::server {

struct KeptFriends::Encoding {
    mutable std::once_flag Made;
    mutable std::uint16_t Version = 0;
    mutable std::vector<Bytes> Parts;
};

namespace {

/// Writes a friends list's answer as `BinaryIO` does, but leaves out each entry's last sight and the server's time,
/// cutting its bytes where each would go. The list's own fields and each entry's come to it by their record's list
/// (`Fields`); what lies deeper, such as an entry's clan, is written by `BinaryIO` as it stands.
class FriendsCutter {
public:
    explicit FriendsCutter(std::uint16_t version) : _parts(version) {
        // The flag of a present value, which the list's answer is.
        _parts.Io().Write(std::uint8_t{1});
    }

    template <class T, class... Option>
    void operator()(const char* name, T& field, const Option&... options) {
        if constexpr (std::is_same_v<T, std::vector<PlayerInfo>>) {
            static_assert(sizeof...(Option) == 0, "The list of players travels as a plain collection");
            static_assert(
                !requires { T::value_type::kToken; }, "A player's entry travels without a token");
            // The collection's flag and count, then each entry's flag and fields, as `BinaryIO` writes them.
            _parts.Io().Write(std::uint8_t{1}, static_cast<std::int32_t>(field.size()));
            ++_depth;
            for (PlayerInfo& entry : field) {
                _parts.Io().Write(std::uint8_t{1});
                entry.Fields(*this);
            }
            --_depth;
        } else if (std::strcmp(name, _depth == 0 ? "ServerTime" : "LastSeen") == 0) {
            _parts.Cut();
        } else {
            _parts.Io()(name, field, options...);
        }
    }

    std::vector<Bytes> Parts(std::size_t entries) && {
        Assert::Fatal(_parts.Cuts() == entries + 1, "A friends list of {} was cut {} times", entries, _parts.Cuts());
        return std::move(_parts).Take();
    }

private:
    AnswerParts _parts;
    int _depth = 0;
};

}  // namespace

KeptFriends::KeptFriends(std::vector<PlayerInfo> players)
    : _players(std::move(players)), _encoding(std::make_shared<const Encoding>()) {}

Bytes KeptFriends::Answer(const FriendsOfTheMoment& moment, std::uint16_t version) const {
    Assert::Fatal(moment.LastSeen.size() == _players.size(), "{} sights for a friends list of {}",
                  moment.LastSeen.size(), _players.size());
    const Encoding& encoding = *_encoding;
    std::call_once(encoding.Made, [&] {
        GetFriendsReturn list{.Players = _players};
        FriendsCutter cutter(version);
        list.Fields(cutter);
        encoding.Parts = std::move(cutter).Parts(_players.size());
        encoding.Version = version;
    });
    if (version != encoding.Version) {
        std::optional<GetFriendsReturn> whole = GetFriendsReturn{.Players = _players, .ServerTime = moment.ServerTime};
        for (std::size_t i = 0; i < _players.size(); ++i) {
            whole->Players[i].LastSeen = moment.LastSeen[i];
        }
        BinaryIO io = BinaryIO::Writer(version);
        io.Write(whole);
        return io.TakeBytes();
    }
    const std::vector<Bytes>& parts = encoding.Parts;
    Bytes out;
    out.reserve(SizeOfParts(parts) + 16 * parts.size());
    const auto part = [&](std::size_t n) { out.insert(out.end(), parts[n].begin(), parts[n].end()); };
    for (std::size_t i = 0; i < _players.size(); ++i) {
        part(i);
        AppendAnswerField(out, moment.LastSeen[i], version);
    }
    part(_players.size());
    AppendAnswerField(out, moment.ServerTime, version);
    part(_players.size() + 1);
    return out;
}

}  // namespace quorvel::server
