#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/accounts/accounts.hpp"
#include "server/accounts/image_check.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/protocol/clans/clan.hpp"

// Clans: who is in one, who manages it, who is invited, and what its page shows. A member's clan is written both in
// the clan's member rows and in the player's own record, which the chat rooms and forums read; both change together
// here and nowhere else.

namespace quorvel::server {

class ServerCore;

class Clans {
public:
    static constexpr int kLongestName = 30;
    static constexpr int kLongestTagline = 100;
    static constexpr int kLongestLink = 500;
    static constexpr int kLongestBio = 4000;
    static constexpr int kLongestTitle = 20;
    /// Pending invitations a clan may have at once.
    static constexpr int kMostPendingInvites = 40;
    static constexpr std::size_t kLargestImage = 3'000'000;
    /// How long a clan stays open once its managers open it.
    static constexpr int kDaysOpen = 7;

    explicit Clans(Transaction& db) : _db(db) {}

    std::vector<Clan> All();
    /// The clans that anyone may join now, with room left.
    std::vector<ClanInfo> Open();
    /// Absent for a clan that does not exist. Members see every pending invitation; anyone else only their own.
    std::optional<ClanForClient> ForClient(ClanIDType clan, std::optional<PlayerIDType> viewer);

    /// Whether the player holds a clan paid for and not yet founded.
    bool CanCreate(PlayerIDType player);
    void AddCredit(PlayerIDType player);
    /// Founds the clan with its creator as its only member and manager. Throws `PermissionDenied` without a paid
    /// clan or a name, `ArgumentError` for an empty name or one that another clan holds, and `StringTooLong`.
    ClanIDType Create(PlayerIDType creator, const std::string& name);

    void Update(PlayerIDType manager, const std::string& bio, const std::string& tagline, const std::string& link);
    /// Returns the clan that the player was invited to.
    Clan Invite(PlayerIDType manager, PlayerIDType player);
    void AcceptInvite(PlayerIDType player, ClanIDType clan);
    void RejectInvite(PlayerIDType player, ClanIDType clan);
    void RevokeInvite(PlayerIDType manager, PlayerIDType player);
    void JoinOpen(PlayerIDType player, ClanIDType clan);
    /// A member leaves when removing themselves; a manager removes anyone else of the clan.
    void Remove(PlayerIDType by, PlayerIDType player);
    void SetTitle(PlayerIDType manager, PlayerIDType player, const std::string& title);
    void SetManager(PlayerIDType manager, PlayerIDType player, bool isManager);
    /// The creator takes the clan back as its manager.
    void Recover(PlayerIDType creator, ClanIDType clan);
    void SetOpen(PlayerIDType manager, ClanIDType clan, bool open);

    /// The picture or icon as it is kept: decoded within the size that the page shows and encoded again as the file
    /// that its address names (`ReencodeImage`). It needs no transaction, and runs outside the store's writer.
    static CheckedImage CheckImage(const Bytes& image, bool icon);

    /// Gives the checked picture or icon a new revision; without an image it is removed. Returns the file's path
    /// below the served files and the one it replaces, if any.
    struct StoredImage {
        std::optional<std::string> NewFile, OldFile;
    };
    StoredImage StoreImage(PlayerIDType manager, bool hasImage, bool icon);

    /// The clan that the player is in, as rows of players show it.
    std::optional<ClanPlayerInfo> ClanOf(const Player& player);
    /// The same, from the membership alone, for lists of many players whose records need not be read.
    std::optional<ClanPlayerInfo> ClanOf(PlayerIDType player);
    /// Throws `NotInClan` unless the player is in one.
    ClanIDType ClanOfMember(PlayerIDType player);

private:
    struct Member {
        ClanIDType Clan;
        bool Manager = false;
    };

    std::optional<Clan> Find(ClanIDType clan);
    std::optional<Member> MemberRow(PlayerIDType player);
    /// Throws `NotInClan` or `MustBeClanManager`.
    ClanIDType ManagedBy(PlayerIDType manager);
    int NumMembers(ClanIDType clan);
    int NumManagers(ClanIDType clan);
    /// Leaves the player's clan, if any. Throws `CannotRemoveLastClanManager` when others would be left unmanaged.
    void Leave(Account& account);
    void Join(Account& account, ClanIDType clan, bool manager, ClanJoinMethod how);

    Transaction& _db;
};

/// Writes the served file in full or not at all, making its folders.
void StoreServedFile(const ServerCore& core, const std::string& file, ByteSpan bytes);
void RemoveServedFile(const ServerCore& core, const std::string& file);

}  // namespace quorvel::server
