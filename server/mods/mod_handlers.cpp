#include "server/mods/mod_handlers.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "server/accounts/account_rules.hpp"
#include "server/accounts/accounts.hpp"
#include "server/accounts/image_check.hpp"
#include "server/community/tags.hpp"
#include "server/levels/community_levels.hpp"
#include "server/mods/code_host.hpp"
#include "server/mods/mod_performance.hpp"
#include "server/mods/mod_store.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "server/store/upload_slots.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/mods/checks/mod_verification.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "shared/protocol/community/feedback.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"

namespace quorvel::server {
namespace {

constexpr int kLongestModName = 100;
constexpr int kLongestNotes = 4000;
constexpr std::size_t kMostAskedAtOnce = 500;
constexpr int kMostReportsShown = 200;
/// A mod's own channel, "Mod_12", which only its author follows: a game of theirs that plays the mod in development
/// hears there that its files changed, and fetches them again.
constexpr std::string_view kModChannel = "Mod_";
constexpr TimeSpan kRecentReports = TimeSpan::FromDays(30);

/// What a mod's files may be at most, which every seat of its games is given. Each refusal names its limit.
struct ModFileLimits {
    /// Of each packed form, and of each once unpacked: the code's XML, the other files' JSON with their Base64. The
    /// largest mods that ship with the game take a few kilobytes.
    static constexpr std::size_t kLargestDocument = std::size_t{4} << 20;
    static constexpr std::size_t kMostFiles = 200;
    static constexpr std::size_t kLongestName = 200;
};

/// A repository link, in bytes: user, repository and folder leave room to spare.
constexpr std::size_t kLongestLink = 500;

std::string CheckedName(const std::string& name) {
    CheckShownName(name);
    std::string trimmed = SharedUtility::SmartTrim(name);
    Require(!trimmed.empty(), ErrorTypes::ArgumentError);
    Require(Utf16Length(trimmed) <= kLongestModName, ErrorTypes::StringTooLong);
    return trimmed;
}

/// Only an account that may develop mods makes them.
void RequireDeveloper(Caller& who) {
    Require(Accounts(who.Db).Get(who.ID).Player.Flags.IsEnabled(PlayerFlags::ModDevelopmentEnabled),
            ErrorTypes::PermissionDenied);
}

/// A mod's summary, with its author's line.
ModInfo InfoOf(Transaction& db, const Mod& mod) {
    ModInfo info = ModInfo::Create(mod);
    info.CreatedByInfo = PlayerLine(db, mod.CreatedBy);
    return info;
}

ModDetails DetailsOf(Transaction& db, const Mod& mod) {
    const std::int64_t since = (TimeZk::UtcNow() - kRecentReports).Ticks();
    const std::int64_t id = mod.ID.GetValue();
    return {.ModID = mod.ID,
            .LastUpdated = mod.LastModifiedDate,
            .PerfSummary = PerformanceSummary(RecentModPerformance(db, mod.ID)),
            .NumRecentErrors = static_cast<int>(
                *db.Integer("SELECT COUNT(*) FROM mod_reports WHERE mod = ? AND at >= ?", {id, since})),
            .NumRecentErrorsUnDeleted = static_cast<int>(*db.Integer(
                "SELECT COUNT(*) FROM mod_reports WHERE mod = ? AND at >= ? AND deleted = 0", {id, since}))};
}

/// The link of a mod that this server publishes: the page of its files on this server's own site.
std::string PageOf(ModIDType modID) {
    return fmt::format("/Mod?ModID={}", modID.GetValue());
}

ModIDType CreateMod(Caller& who, const std::string& name, const std::optional<std::string>& githubLinkOpt,
                    const std::vector<std::string>& initialTags) {
    RequireDeveloper(who);
    // A mod begins in development and its author publishes it with its files, or it takes them from a public
    // repository of the code host that this server names.
    std::optional<std::string> link;
    if (githubLinkOpt) {
        const CodeHostOptions& host = who.Request.Server.Options.CodeHost;
        if (!host.Enabled()) {
            throw ServerException(ErrorTypes::GithubLinkInvalid,
                                  "This server keeps the files of its mods itself: create the mod in development, "
                                  "then publish it");
        }
        link = Trim(*githubLinkOpt);
        if (link->size() > kLongestLink || !RepositoryLink::Parse(host.Host, *link)) {
            throw ServerException(ErrorTypes::GithubLinkInvalid,
                                  "Please verify the GitHub link is correct and is in the format of the provided "
                                  "examples.");
        }
    }
    Mod mod = Mod::Create(ModIDType(0), who.ID, CheckedName(name), link);
    mod.CreatedDate = mod.LastModifiedDate = TimeZk::UtcNow();
    Mods mods(who.Db);
    mod.ID = mods.Create(mod);
    SetTagVotes(who.Db, who.ID, Tags::ModTag(mod.ID), initialTags);
    mod.Tags = TagsOf(who.Db, Tags::ModTag(mod.ID));
    mods.Save(mod);
    return mod.ID;
}

/// What an author may do to the state of their mod: ask for a published mod to be approved or take the request back,
/// and show an approved one publicly or keep it private. Approving is an administrator's.
bool AuthorMayChange(ModApprovedStatus from, ModApprovedStatus to) {
    using enum ModApprovedStatus;
    return (from == NotYetRequested && to == PendingApproval) || (from == PendingApproval && to == NotYetRequested) ||
           (from == ApprovedPublic && to == ApprovedPrivate) || (from == ApprovedPrivate && to == ApprovedPublic);
}

void ChangeModState(Caller& who, ModIDType modID, ModApprovedStatus newState,
                    const std::optional<std::string>& notesOpt) {
    Mod mod = Mods(who.Db).Own(modID, who.ID);
    Require(!notesOpt || Utf16Length(*notesOpt) <= kLongestNotes, ErrorTypes::StringTooLong);
    Require(AuthorMayChange(mod.Approved, newState), ErrorTypes::InvalidModState);
    Require(newState != ModApprovedStatus::PendingApproval || !mod.IsDevelopmentMod(),
            ErrorTypes::NonGithubModCannotBePublic);
    mod.Approved = newState;
    mod.LastModifiedDate = TimeZk::UtcNow();
    Mods(who.Db).Save(mod);
    if (newState == ModApprovedStatus::PendingApproval) {
        who.Request.Server.Log("Mod {} asks to be approved", modID);
    }
}

void RenameMod(Caller& who, ModIDType modID, const std::string& newName) {
    Mod mod = Mods(who.Db).Own(modID, who.ID);
    mod.Name = CheckedName(newName);
    mod.LastModifiedDate = TimeZk::UtcNow();
    Mods(who.Db).Save(mod);
}

void DeleteMod(Caller& who, ModIDType modID) {
    Mods(who.Db).Own(modID, who.ID);
    ForgetTags(who.Db, Tags::ModTag(modID));
    Mods(who.Db).Delete(modID);
}

/// Whether the player may put the mod into a game: an approved mod anyone, any other only its author.
bool MayUse(const Mod& mod, std::optional<PlayerIDType> player) {
    return IsApproved(mod.Approved) || mod.CreatedBy == player;
}

/// Whether the player may have the mod's files: a published mod's are given to every seat of the games that play it
/// and shown on its page, so anyone; a mod in development's only its author.
bool MayFetch(const Mod& mod, std::optional<PlayerIDType> player) {
    return !mod.IsDevelopmentMod() || mod.CreatedBy == player;
}

std::optional<std::vector<ModInfo>> GetModInfos(Caller& who, bool getAllApprovedMods, bool getMyMods,
                                                const std::vector<ModIDType>& getIDs) {
    Require(getIDs.size() <= kMostAskedAtOnce, ErrorTypes::ArgumentError);
    Mods mods(who.Db);
    std::vector<Mod> found;
    if (getAllApprovedMods) {
        std::ranges::move(mods.Where("state IN (2, 3, 4, 5) ORDER BY id"), std::back_inserter(found));
    }
    if (getMyMods) {
        std::ranges::move(mods.Where("author = ? ORDER BY id", {std::int64_t{who.ID.GetValue()}}),
                          std::back_inserter(found));
    }
    for (const ModIDType id : getIDs) {
        if (std::optional<Mod> mod = mods.Find(id); mod && MayUse(*mod, who.ID)) {
            found.push_back(std::move(*mod));
        }
    }
    std::set<ModIDType> listed;
    std::vector<ModInfo> infos;
    for (const Mod& mod : found) {
        if (listed.insert(mod.ID).second) {
            infos.push_back(InfoOf(who.Db, mod));
        }
    }
    return infos;
}

std::optional<ModInfo> GetMyModDetails(Caller& who, ModIDType modID) {
    const Mod mod = Mods(who.Db).Own(modID, who.ID);
    ModInfo info = InfoOf(who.Db, mod);
    info.DetailsOpt = DetailsOf(who.Db, mod);
    return info;
}

/// Whole mods, to play with. Another author's mod in development is refused; an unknown id is left out.
std::optional<std::vector<Mod>> GetModsByID(Transaction& db, std::optional<PlayerIDType> viewer,
                                            const std::vector<ModIDType>& modIDs) {
    Require(modIDs.size() <= kMostAskedAtOnce, ErrorTypes::ArgumentError);
    std::vector<Mod> found;
    for (const ModIDType id : modIDs) {
        if (std::optional<Mod> mod = Mods(db).Find(id)) {
            Require(MayFetch(*mod, viewer), ErrorTypes::CannotUseDevelopmentModIfNotOwner);
            mod->CreatedByInfo = PlayerLine(db, mod->CreatedBy);
            mod->LocalDirectory.reset();
            found.push_back(std::move(*mod));
        }
    }
    return found;
}

/// The size of a PNG image, which the image library decodes whole, so that one whose header lies or whose pixels do
/// not decode is refused.
ImageSize PngSize(ByteSpan bytes) {
    if (bytes.size() < 8 || bytes[0] != 0x89 || bytes[1] != 'P') {
        throw std::invalid_argument("Not a PNG image");
    }
    try {
        const CheckedImage image = ReencodeImage(bytes, 4096, 4096);
        return {.Width = image.Width, .Height = image.Height};
    } catch (const ServerException& error) {
        throw std::invalid_argument(error.ExtraInfo.value_or("The image could not be read"));
    }
}

/// The author's own mod that takes the upload: one in development for `UploadDevelopmentMod`, any for `PublishMod`.
Mod UploadTarget(Call& call, Transaction& db, const Auth& authOpt, ModIDType modID, bool publishing) {
    Mod mod = Mods(db).Own(modID, CheckLogin(call, db, authOpt).ID);
    Require(publishing || mod.IsDevelopmentMod(), ErrorTypes::ArgumentError);
    return mod;
}

void RequireFiles(bool rule, const std::string& why) {
    if (!rule) {
        throw ServerException(ErrorTypes::ModFilesInvalid, why);
    }
}

struct CheckedFiles {
    ModCodeFiles Code;
    ModOtherFiles Other;
};

/// A file's name is a relative path of plain parts, so that no device that keeps the files in a folder of the mod's
/// can be made to write outside it.
std::optional<std::string> NameProblem(const std::string& name) {
    if (name.empty() || name.size() > ModFileLimits::kLongestName) {
        return fmt::format("A file's name must have 1 to {} bytes", ModFileLimits::kLongestName);
    }
    for (const std::string& part : Split(name, "/")) {
        const bool plain = std::ranges::all_of(part, [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                   c == '.' || c == ' ';
        });
        if (part.empty() || part == "." || part == ".." || !plain) {
            return fmt::format(
                "The file name \"{}\" is not a plain relative path of letters, digits, blanks, "
                "'_', '-' and '.'",
                name);
        }
    }
    return std::nullopt;
}

/// Within `ModFileLimits`, before anything else of them is read.
void CheckFileLimits(const Bytes& codeFilesCompressed, const Bytes& otherFilesCompressed) {
    for (const Bytes* packed : {&codeFilesCompressed, &otherFilesCompressed}) {
        RequireFiles(packed->size() <= ModFileLimits::kLargestDocument,
                     fmt::format("A mod's files may take {} MB at most", ModFileLimits::kLargestDocument >> 20));
        try {
            CompressionUtility::DecompressBytes(*packed, ModFileLimits::kLargestDocument);
        } catch (const FormatError&) {
            throw ServerException(ErrorTypes::ModFilesInvalid,
                                  fmt::format("The mod's files could not be read, or take more than {} MB",
                                              ModFileLimits::kLargestDocument >> 20));
        }
    }
}

/// Files that cannot be read, names that are not plain, too many files, code that fails to load and refused images
/// are all `ModFilesInvalid`, with what the author is told.
CheckedFiles CheckUpload(const Bytes& codeFilesCompressed, const Bytes& otherFilesCompressed) {
    CheckFileLimits(codeFilesCompressed, otherFilesCompressed);
    CheckedFiles files;
    try {
        files.Code = UnpackCodeFiles(codeFilesCompressed);
        files.Other = UnpackOtherFiles(otherFilesCompressed);
    } catch (const FormatError&) {
        throw ServerException(ErrorTypes::ModFilesInvalid, "The mod's files could not be read.");
    } catch (const EndOfDataException&) {
        throw ServerException(ErrorTypes::ModFilesInvalid, "The mod's files could not be read.");
    }
    RequireFiles(files.Code.size() + files.Other.size() <= ModFileLimits::kMostFiles,
                 fmt::format("A mod may have {} files at most", ModFileLimits::kMostFiles));
    for (const std::string& name : Keys(files.Code)) {
        if (const auto problem = NameProblem(name)) {
            throw ServerException(ErrorTypes::ModFilesInvalid, *problem);
        }
    }
    for (const std::string& name : Keys(files.Other)) {
        if (const auto problem = NameProblem(name)) {
            throw ServerException(ErrorTypes::ModFilesInvalid, *problem);
        }
    }
    try {
        mods::VerifyHookFiles(files.Code);
    } catch (const mods::LuaScriptError& error) {
        std::string report =
            "Lua code failed verification check.  Please fix the issues below and try again by "
            "pressing Reload Code.\n" +
            error.DecoratedMessage();
        for (const std::string& entry : error.CallStack()) {
            report += "\n" + entry;
        }
        throw ServerException(ErrorTypes::ModFilesInvalid, report);
    }
    if (const std::optional<std::string> invalid = ValidateOtherFiles(files.Other, PngSize)) {
        throw ServerException(ErrorTypes::ModFilesInvalid, *invalid);
    }
    return files;
}

/// The time of a new upload, in the whole milliseconds that replies carry, so that the notice of it names exactly
/// what the reply brought.
DateTime UploadedNow() {
    const DateTime now = TimeZk::UtcNow();
    return DateTime(now.Ticks() - now.Ticks() % TimeSpan::TicksPerMillisecond, DateTimeKind::Utc);
}

/// Once the new files are kept, the author's devices that play the mod fetch it again. The notice names the version
/// by the mod's time of change, which the reply to the upload also carries, so that the device that sent the files
/// does not fetch them back.
void TellModUpdated(Caller& who, const Mod& mod) {
    const ModIDType modID = mod.ID;
    const nlohmann::ordered_json updated = {{"command", "ModUpdated"},
                                            {"ModID", modID.GetValue()},
                                            {"Version", SharedUtility::MillisecondsSinceEpoch(mod.LastModifiedDate)}};
    who.Request.AfterCommit.push_back(
        [&core = who.Request.Server, channel = fmt::format("{}{}", kModChannel, modID.GetValue()),
         frame = Message::HandleGenericDown.Frame(updated.dump())] { core.Sockets.Push(channel, frame); });
}

/// The checked files in place of the mod's, at a new time of change that its author's devices are told; the mod is
/// answered as it now is.
std::optional<Mod> KeepFiles(Caller& who, Mod mod, const CheckedFiles& files) {
    mod.SetCodeFiles(files.Code);
    mod.SetOtherFiles(files.Other);
    mod.LastModifiedDate = UploadedNow();
    Mods(who.Db).Save(mod);
    TellModUpdated(who, mod);
    mod.CreatedByInfo = PlayerLine(who.Db, mod.CreatedBy);
    mod.LocalDirectory.reset();
    return mod;
}

/// New files replace the old only once every check has passed, so that a broken upload leaves the mod that games
/// play as it was. The checks run the mod's code, outside every transaction and a few at a time (`UploadSlots`).
/// Publishing also makes a mod in development a published one, which needs code to publish.
std::optional<Mod> UploadFiles(UploadSlots& slots, Call& call, const Auth& authOpt, ModIDType modID,
                               const Bytes& codeFilesCompressed, const Bytes& otherFilesCompressed, bool publishing) {
    call.Server.Db.Read([&](Transaction& db) { return UploadTarget(call, db, authOpt, modID, publishing); });
    // Paid for from the author's writes before the files are read.
    call.Server.Limits.AdmitWrite(call, call.SignedIn);
    return TakeUpload(
        call, authOpt, slots, [&] { return CheckUpload(codeFilesCompressed, otherFilesCompressed); },
        [&](Caller& who, const CheckedFiles& files) {
            Mod mod = UploadTarget(call, who.Db, authOpt, modID, publishing);
            if (publishing) {
                RequireFiles(!files.Code.empty(),
                             "A mod without code cannot be published: its folder holds no Lua file");
                mod.GithubLink = PageOf(mod.ID);
            }
            return KeepFiles(who, std::move(mod), files);
        });
}

/// The files of a repository as a mod holds them: its Lua files are its code, the rest its other files.
CheckedFiles CheckRepository(const RepositoryFiles& files) {
    ModCodeFiles code;
    ModOtherFiles other;
    for (const auto& [name, bytes] : files) {
        if (name.ends_with(".lua")) {
            code.insert_or_assign(name, ModCodeFile{.Code = std::string(bytes.begin(), bytes.end())});
        } else {
            other.insert_or_assign(name, ModOtherFile{.Contents = bytes});
        }
    }
    return CheckUpload(PackCodeFiles(code), PackOtherFiles(other));
}

/// A published mod's files again: from its repository on the code host, through the same checks as an upload, or,
/// for one that its author uploads, as this server holds them.
std::optional<Mod> RefreshFromCodeHost(UploadSlots& slots, Call& call, const Auth& authOpt, ModIDType modID) {
    const Mod current = call.Server.Db.Read([&](Transaction& db) {
        Mod mod = Mods(db).Own(modID, CheckLogin(call, db, authOpt).ID);
        Require(!mod.IsDevelopmentMod(), ErrorTypes::ArgumentError);
        mod.CreatedByInfo = PlayerLine(db, mod.CreatedBy);
        mod.LocalDirectory.reset();
        return mod;
    });
    const CodeHostOptions& host = call.Server.Options.CodeHost;
    const std::optional<RepositoryLink> link =
        host.Enabled() ? RepositoryLink::Parse(host.Host, *current.GithubLink) : std::nullopt;
    if (!link) {
        return current;
    }
    return TakeUpload(
        call, authOpt, slots,
        [&] {
            CodeHostReader reader(host);
            reader.MostFiles = ModFileLimits::kMostFiles;
            reader.MostBytes = ModFileLimits::kLargestDocument;
            return CheckRepository(reader.Read(*link));
        },
        [&](Caller& who, const CheckedFiles& files) {
            Mod mod = Mods(who.Db).Own(modID, who.ID);
            Require(!mod.IsDevelopmentMod(), ErrorTypes::ArgumentError);
            return KeepFiles(who, std::move(mod), files);
        });
}

std::optional<std::vector<ModReport>> GetModReports(Caller& who, ModIDType modID) {
    Mods(who.Db).Own(modID, who.ID);
    Rows rows = who.Db.Query(
        "SELECT id, at, account, message, log FROM mod_reports WHERE mod = ? AND deleted = 0 ORDER BY id DESC LIMIT ?",
        {std::int64_t{modID.GetValue()}, std::int64_t{kMostReportsShown}});
    const auto bytes = [&](int column) -> std::optional<Bytes> {
        const Column value = rows.getColumn(column);
        if (value.isNull()) {
            return std::nullopt;
        }
        const auto* data = static_cast<const std::uint8_t*>(value.getBlob());
        return Bytes(data, data + value.getBytes());
    };
    std::vector<ModReport> reports;
    while (rows.executeStep()) {
        reports.push_back({.ID = rows.getColumn(0).getInt(),
                           .ModID = modID,
                           .Date = DateTime(rows.getColumn(1).getInt64(), DateTimeKind::Utc),
                           .PlayerID = rows.getColumn(2).isNull()
                                           ? std::nullopt
                                           : std::optional(PlayerIDType(rows.getColumn(2).getInt())),
                           .MessageCompressed = bytes(3),
                           .LogCompressed = bytes(4)});
    }
    return reports;
}

/// A report on another author's mod is never touched, and the reply does not tell whether it exists.
void DeleteModReport(Caller& who, int reportID) {
    const int changed = who.Db.Execute(
        "UPDATE mod_reports SET deleted = 1 WHERE id = ? AND mod IN (SELECT id FROM mods WHERE author = ?)",
        {std::int64_t{reportID}, std::int64_t{who.ID.GetValue()}});
    Require(changed == 1, ErrorTypes::ModReportKeyNotFound);
}

void DeleteAllModReports(Caller& who, ModIDType modID) {
    Mods(who.Db).Own(modID, who.ID);
    who.Db.Execute("UPDATE mod_reports SET deleted = 1 WHERE mod = ?", {std::int64_t{modID.GetValue()}});
}

}  // namespace

void AddModHandlers(ServerCore& core) {
    AddModPerformanceUpkeep(core);
    HandlerTable& table = core.Handlers;
    core.Sockets.Allow(std::string(kModChannel),
                       [](Transaction& db, std::optional<PlayerIDType> player, const std::string& channel) {
                           const std::optional<int> id = SocketHub::ChannelNumber(channel, kModChannel);
                           const std::optional<Mod> mod = id ? Mods(db).Find(ModIDType(*id)) : std::nullopt;
                           if (!player || !mod || mod->CreatedBy != *player) {
                               return std::optional(ErrorTypes::PermissionDenied);
                           }
                           return std::optional<ErrorTypes>();
                       });
    table.On(Message::CreateModAsync, CreateMod);
    table.On(Message::ChangeModStateAsync, ChangeModState);
    table.On(Message::RenameModAsync, RenameMod);
    table.On(Message::DeleteModAsync, DeleteMod);
    table.OnRead(Message::GetModInfosAsync, GetModInfos);
    table.OnRead(Message::GetMyModDetailsAsync, GetMyModDetails);
    // Signed-out players fetch the approved mods of the games they open.
    table.OnReadWithOptionalLogin(Message::GetModsByIDAsync, [](Visitor& who, const std::vector<ModIDType>& ids) {
        return GetModsByID(who.Db, who.ID, ids);
    });
    const auto uploads = std::make_shared<UploadSlots>();
    for (const bool publishing : {false, true}) {
        table.OnOwn(publishing ? Message::PublishModAsync : Message::UploadDevelopmentModAsync,
                    [uploads, publishing](Call& call, const Auth& authOpt, ModIDType modID, const Bytes& code,
                                          const Bytes& other) {
                        return UploadFiles(*uploads, call, authOpt, modID, code, other, publishing);
                    });
    }
    table.OnRead(Message::GetModReportsAsync, GetModReports);
    table.On(Message::DeleteModReportAsync, DeleteModReport);
    table.On(Message::DeleteAllModReportsAsync, DeleteAllModReports);
    table.OnOwn(Message::RefreshModFromGithubAsync, [uploads](Call& call, const Auth& authOpt, ModIDType modID) {
        return RefreshFromCodeHost(*uploads, call, authOpt, modID);
    });
}

}  // namespace quorvel::server
