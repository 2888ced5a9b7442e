#include "shared/model/mods/mod.hpp"

#include <algorithm>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/messages/game_action_message_types.hpp"
#include "shared/foundation/messages/game_message_types.hpp"
#include "shared/foundation/messages/lobby_message_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/messages/tournament_message_types.hpp"
#include "shared/foundation/messages/turn_message_types.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel {
namespace {

/// The hooks that the server may run for a message, one for each file. A tournament's games are created and started
/// by whatever ends the round before.
std::vector<ModHook> HooksOfMessage(MessageType message, bool isTournament) {
    using enum ModHook;
    switch (message) {
        case MessageTypes::CreateGame:
        case MessageTypes::JoinTournament:
        case MessageTypes::StartTournament:
        case MessageTypes::CheckStartTournament:
            return isTournament ? std::vector{Server_Created, Server_StartDistribution, Server_StartGame}
                                : std::vector{Server_Created};
        case MessageTypes::ChangePlayersFromLobby:
        case MessageTypes::SendTerritoryPicks: return {Server_StartGame};
        case MessageTypes::GameCustomMessage: return {Server_GameCustomMessage};
        case MessageTypes::AcceptGame:
        case MessageTypes::AcceptOpenSeat:
        case MessageTypes::AcceptOpenAutoGame:
        case MessageTypes::DeclineGame:
        case MessageTypes::StartGame: return {Server_StartDistribution, Server_StartGame};
        case MessageTypes::Surrender:
        case MessageTypes::AcceptSurrender:
        case MessageTypes::BootPlayer:
        case MessageTypes::CheckAutoBoot:
        case MessageTypes::SendOrders:
            if (isTournament) {
                return {Server_Created, Server_StartDistribution, Server_StartGame, Server_AdvanceTurn_Start};
            }
            return message == MessageTypes::SendOrders ? std::vector{Server_AdvanceTurn_Start}
                                                       : std::vector{Server_StartGame, Server_AdvanceTurn_Start};
        default: throw InvalidOperationException("Need handler for message " + ToString(message));
    }
}

std::string TextOf(const std::optional<Bytes>& compressed) {
    return compressed ? CompressionUtility::DecompressString(*compressed) : "";
}

}  // namespace

Mod Mod::Create(ModIDType id, PlayerIDType createdBy, std::string_view name, std::optional<std::string> githubLinkOpt) {
    Mod mod;
    mod.ID = id;
    mod.Name = Trim(name);
    mod.CreatedBy = createdBy;
    mod.CreatedDate = mod.LastModifiedDate = TimeZk::Now();
    mod.GithubLink = std::move(githubLinkOpt);
    mod.SetCodeFiles({});
    mod.SetOtherFiles({});
    return mod;
}

Regex Mod::GithubRegex(std::string_view host) {
    return Regex("^https://" + Regex::Escape(host) +
                 R"(/(?<UserName>[\w-]+)/(?<RepoName>[\w.-]+)/?(tree/(master|main)/(?<Path>[/\w%-]+))?\z)");
}

const ModCodeFiles& Mod::CodeFiles() const {
    if (!_codeFiles) {
        _codeFiles = UnpackCodeFiles(_codeFilesCompressed);
    }
    return *_codeFiles;
}

const ModOtherFiles& Mod::OtherFiles() const {
    if (!_otherFiles) {
        _otherFiles = UnpackOtherFiles(_otherFilesCompressed);
    }
    return *_otherFiles;
}

void Mod::SetCodeFiles(ModCodeFiles files) {
    _codeFilesCompressed = PackCodeFiles(files);
    _codeFiles = std::move(files);
}

void Mod::SetOtherFiles(ModOtherFiles files) {
    _otherFilesCompressed = PackOtherFiles(files);
    _otherFiles = std::move(files);
}

bool Mod::HandlesHook(ModHook hook) const {
    return CodeFiles().contains(FilenameForHook(hook));
}

bool Mod::HooksMessage(MessageType message, bool isTournament) const {
    return std::ranges::any_of(HooksOfMessage(message, isTournament), [&](ModHook hook) { return HandlesHook(hook); });
}

void Mod::Fields(BinaryIO& io) {
    // A place on the wire that is kept but not used.
    bool unused = false;
    io("Approved", Approved);
    io("Category", Category);
    io("CodeFilesCompressed", _codeFilesCompressed);
    io("CreatedBy", CreatedBy);
    io("CreatedByInfo", CreatedByInfo);
    io("CreatedDate", CreatedDate);
    io("Description", Description);
    io("DescriptionETag", DescriptionETag);
    io("GithubLink", GithubLink);
    io("ID", ID);
    io("IsTrusted", IsTrusted);
    io("LastModifiedDate", LastModifiedDate);
    io("Name", Name);
    io("OtherFilesCompressed", _otherFilesCompressed);
    io("Tags", Tags);
    io("Unused", unused);
    if (io.IsReading()) {
        _codeFiles.reset();
        _otherFiles.reset();
    }
}

ModInfo ModInfo::Create(const Mod& mod) {
    return {.ID = mod.ID,
            .Name = mod.Name,
            .CreatedBy = mod.CreatedBy,
            .CreatedByInfo = mod.CreatedByInfo,
            .Approved = mod.Approved,
            .Category = mod.Category,
            .IsTrusted = mod.IsTrusted,
            .GithubLink = mod.GithubLink,
            .LastModified = mod.LastModifiedDate,
            .DescriptionOpt = mod.Description,
            .Tags = mod.Tags};
}

std::string ModInfo::ToString() const {
    return fmt::format("ID={} Name={}", ID, Name);
}

void ModInfo::Fields(BinaryIO& io) {
    // A place on the wire that is kept but not used.
    bool unused = false;
    io("Approved", Approved);
    io("Category", Category);
    io("CreatedBy", CreatedBy);
    io("CreatedByInfo", CreatedByInfo);
    io("DescriptionOpt", DescriptionOpt);
    io("DetailsOpt", DetailsOpt);
    io("GithubLink", GithubLink);
    io("ID", ID);
    io("IsTrusted", IsTrusted);
    io("LastModified", LastModified);
    io("Name", Name);
    io("Tags", Tags);
    io("Unused", unused);
}

std::string ModReport::Message() const {
    return TextOf(MessageCompressed);
}

std::string ModReport::Log() const {
    return TextOf(LogCompressed);
}

}  // namespace quorvel
