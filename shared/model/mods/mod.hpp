#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/mods/mod_files.hpp"
#include "shared/model/mods/mod_hook.hpp"

namespace quorvel {

class BinaryIO;
class Regex;
enum class MessageType : std::int32_t;

enum class ModApprovedStatus : std::int32_t {
    NotYetRequested = 0,
    PendingApproval = 1,
    ApprovedPublic = 2,
    ApprovedPrivate = 3,
    BackcompatPub = 4,
    BackcompatPriv = 5,
};

enum class ModCategory : std::int32_t { Experimental = 0, Standard = 1, Promoted = 2 };

/// A package of Lua code and images that a game can use.
class Mod {
public:
    /// A new mod, without files, for the development tools.
    static Mod Create(ModIDType id, PlayerIDType createdBy, std::string_view name,
                      std::optional<std::string> githubLinkOpt);

    /// What a repository link on the given code-hosting service must match. Its groups are `UserName`, `RepoName`
    /// and `Path`.
    static Regex GithubRegex(std::string_view host);

    // The files are unpacked when first asked for. Setting them packs them too, so both forms always agree.
    const ModCodeFiles& CodeFiles() const;
    const ModOtherFiles& OtherFiles() const;
    void SetCodeFiles(ModCodeFiles files);
    void SetOtherFiles(ModOtherFiles files);
    const Bytes& CodeFilesCompressed() const { return _codeFilesCompressed; }
    const Bytes& OtherFilesCompressed() const { return _otherFilesCompressed; }

    bool IsDevelopmentMod() const { return !GithubLink; }
    /// Whether the hook's file exists; it may still lack the function.
    bool HandlesHook(ModHook hook) const;
    /// Whether the server runs any of this mod's code while it handles such a message.
    bool HooksMessage(MessageType message, bool isTournament) const;

    void Fields(BinaryIO& io);

    ModIDType ID;
    std::string Name;
    PlayerIDType CreatedBy;
    std::optional<PlayerInfo2> CreatedByInfo;
    DateTime CreatedDate;
    DateTime LastModifiedDate;
    ModApprovedStatus Approved = ModApprovedStatus::NotYetRequested;
    ModCategory Category = ModCategory::Experimental;
    bool IsTrusted = false;
    /// The repository from which the mod is published.
    std::optional<std::string> GithubLink;
    std::string Description;
    std::string DescriptionETag;
    std::optional<std::vector<std::string>> Tags;
    /// The folder that the development tools load the files from. It never leaves the device.
    std::optional<std::string> LocalDirectory;

private:
    Bytes _codeFilesCompressed;
    Bytes _otherFilesCompressed;
    mutable std::optional<ModCodeFiles> _codeFiles;
    mutable std::optional<ModOtherFiles> _otherFiles;
};

/// The server's running figures of a mod.
struct ModDetails {
    ModIDType ModID;
    DateTime LastUpdated;
    /// A JSON object with the performance figures of the last 30 days.
    std::string PerfSummary;
    int NumRecentErrors = 0;
    int NumRecentErrorsUnDeleted = 0;

    void Fields(auto& io) {
        io("LastUpdated", LastUpdated);
        io("ModID", ModID);
        io("NumRecentErrors", NumRecentErrors);
        io("NumRecentErrorsUnDeleted", NumRecentErrorsUnDeleted);
        io("PerfSummary", PerfSummary);
    }
};

/// A mod as lists show it.
struct ModInfo {
    static ModInfo Create(const Mod& mod);

    ModIDType ID;
    std::string Name;
    PlayerIDType CreatedBy;
    std::optional<PlayerInfo2> CreatedByInfo;
    ModApprovedStatus Approved = ModApprovedStatus::NotYetRequested;
    ModCategory Category = ModCategory::Experimental;
    bool IsTrusted = false;
    std::optional<std::string> GithubLink;
    DateTime LastModified;
    std::optional<std::string> DescriptionOpt;
    std::optional<std::vector<std::string>> Tags;
    std::optional<ModDetails> DetailsOpt;

    std::string ToString() const;
    void Fields(BinaryIO& io);
};

/// One error that a mod caused in somebody's game.
struct ModReport {
    int ID = 0;
    ModIDType ModID;
    DateTime Date;
    std::optional<PlayerIDType> PlayerID;
    std::optional<Bytes> MessageCompressed;
    std::optional<Bytes> LogCompressed;
    bool Deleted = false;

    /// Empty when the report has none.
    std::string Message() const;
    std::string Log() const;

    void Fields(auto& io) {
        io("Date", Date);
        io("Deleted", Deleted);
        io("ID", ID);
        io("LogCompressed", LogCompressed);
        io("MessageCompressed", MessageCompressed);
        io("ModID", ModID);
        io("PlayerID", PlayerID);
    }
};

}  // namespace quorvel
