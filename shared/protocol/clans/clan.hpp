#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/mods/mod_files.hpp"
#include "shared/protocol/players/player_summaries.hpp"

namespace quorvel {

class BinaryIO;

struct Clan {
    /// The largest width and height, in pixels.
    static constexpr std::pair<int, int> IconSize{21, 15};

    int ClanWarOrderBy = 0;
    PlayerIDType CreatedBy;
    DateTime CreatedDate;
    int IconIncre = 0;  ///< The revision of the icon; 0 when there is none.
    ClanIDType ID;
    bool Inactive = false;
    std::optional<int> MaxPlayers;
    std::string Name;
    std::optional<DateTime> OpenUntil;  ///< Until then anyone may join.
    int TotalPointsInThousands = 0;
    std::optional<std::string> WarRating;

    /// A clan takes members up to `Constants::MaxPlayersInClan`.
    static bool HasRoomBeside(int members);
    /// Whether a player may join it without an invitation now, beside the members it has: the page offers it and the
    /// server refuses the rest. `now` is of the clock that the record's dates are of.
    bool IsOpenBeside(int members, DateTime now) const {
        return OpenUntil && *OpenUntil > now && HasRoomBeside(members);
    }

    bool HasIcon() const { return IconIncre > 0; }
    /// Whether the player may take the clan back as one of its managers: its creator, whenever they do not manage it,
    /// having left it, been removed from it or had their rights taken. The clan stays its creator's whatever its
    /// managers do.
    bool RecoverableBy(PlayerIDType player, bool managesIt) const { return player == CreatedBy && !managesIt; }
    std::string IconUrl(std::string_view root) const;
    static std::string IconUrlFromIncre(std::string_view root, ClanIDType clanID, int incre);

    /// By standing in the clan war, then by points.
    static void Sort(std::vector<Clan>& clans);

    void Fields(auto& io) {
        io("ClanWarOrderBy", ClanWarOrderBy);
        io("CreatedBy", CreatedBy);
        io("CreatedDate", CreatedDate);
        io("IconIncre", IconIncre);
        io("ID", ID);
        io("Inactive", Inactive);
        io("MaxPlayers", MaxPlayers);
        io("Name", Name);
        io("OpenUntil", OpenUntil);
        io("TotalPointsInThousands", TotalPointsInThousands);
        io("WarRating", WarRating);
    }
};

/// The page that a clan's managers edit.
struct ClanData {
    /// The largest width and height, in pixels.
    static constexpr std::pair<int, int> ImageSize{300, 300};

    std::string Bio;
    ClanIDType ClanID;
    int ImageIncre = 0;  ///< The revision of the image; 0 when there is none.
    std::string Link;
    std::vector<PlayerIDType> Managers;
    Dictionary<PlayerIDType, std::string> PlayerTitles;
    std::string Tagline;

    bool HasImage() const { return ImageIncre > 0; }
    std::string ImageUrl(std::string_view root) const;
    static std::string ImageUrlFromIncre(std::string_view root, ClanIDType clanID, int incre);

    void Fields(auto& io) {
        io("Bio", Bio);
        io("ClanID", ClanID);
        io("ImageIncre", ImageIncre);
        io("Link", Link);
        io("Managers", Managers);
        io("PlayerTitles", PlayerTitles);
        io("Tagline", Tagline);
    }
};

/// Everything that a clan's screen shows.
struct ClanForClient {
    quorvel::Clan Clan;
    quorvel::ClanData ClanData;
    Dictionary<int, int> ClanWarFinalRanks;  ///< By season.
    std::vector<PlayerIDType> PendingInvites;
    std::vector<PlayerIDType> PlayerIDs;
    Dictionary<PlayerIDType, PlayerMetadataForClan> PlayerMetadata;

    void Fields(auto& io) {
        io("Clan", Clan);
        io("ClanData", ClanData);
        io("ClanWarFinalRanks", ClanWarFinalRanks);
        io("PendingInvites", PendingInvites);
        io("PlayerIDs", PlayerIDs);
        io("PlayerMetadata", PlayerMetadata);
    }
};

/// A row of the list of open clans.
struct ClanInfo {
    quorvel::Clan Clan;
    int NumPlayers = 0;

    void Fields(auto& io) {
        io("Clan", Clan);
        io("NumPlayers", NumPlayers);
    }
};

}  // namespace quorvel
