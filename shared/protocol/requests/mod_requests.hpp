#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/mod_message_types.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

/// Summaries of any mix of all approved mods, the player's own and those listed.
inline constexpr Request<std::optional<std::vector<ModInfo>>(Auth, bool getAllApprovedMods, bool getMyMods,
                                                             std::vector<ModIDType> getIDs)>
    GetModInfosAsync{MessageTypes::GetModInfos};

/// Whole mods, with their code.
inline constexpr Request<std::optional<std::vector<Mod>>(Auth authOpt, std::vector<ModIDType> modIDs)> GetModsByIDAsync{
    MessageTypes::GetModsByID};

// For a mod's author.

inline constexpr Request<ModIDType(Auth, std::string name, std::optional<std::string> githubLinkOpt,
                                   std::vector<std::string> initialTags)>
    CreateModAsync{MessageTypes::CreateMod};

inline constexpr Request<void(Auth, ModIDType, ModApprovedStatus newState, std::optional<std::string> notesOpt)>
    ChangeModStateAsync{MessageTypes::ChangeModState};

inline constexpr Request<void(Auth, ModIDType)> DeleteModAsync{MessageTypes::DeleteMod};

inline constexpr Request<void(Auth, ModIDType, std::string newName)> RenameModAsync{MessageTypes::RenameMod};

inline constexpr Request<std::optional<Mod>(Auth, ModIDType)> RefreshModFromGithubAsync{
    MessageTypes::RefreshModFromGithub};

/// The files of a mod in development, read from its author's folder and packed as a mod carries them. The server
/// checks them before they replace the mod's files, and answers the mod as it now is.
inline constexpr Request<std::optional<Mod>(Auth, ModIDType, Bytes codeFilesCompressed, Bytes otherFilesCompressed)>
    UploadDevelopmentModAsync{MessageTypes::UploadDevelopmentMod};

/// The files of a published mod, read from its author's folder and packed in the same way: the server, which gives a
/// published mod's files to every seat of every game that plays it, checks them as it checks an upload, keeps them
/// in place of the mod's files, and answers the mod as it now is. Publishing a mod in development makes it a
/// published mod, whose link is its page on this server.
inline constexpr Request<std::optional<Mod>(Auth, ModIDType, Bytes codeFilesCompressed, Bytes otherFilesCompressed)>
    PublishModAsync{MessageTypes::PublishMod};

inline constexpr Request<std::optional<ModInfo>(Auth, ModIDType)> GetMyModDetailsAsync{MessageTypes::GetMyModDetails};

inline constexpr Request<std::optional<std::vector<ModReport>>(Auth, ModIDType)> GetModReportsAsync{
    MessageTypes::GetModReports};

inline constexpr Request<void(Auth, int reportID)> DeleteModReportAsync{MessageTypes::DeleteModReport};

inline constexpr Request<void(Auth, ModIDType)> DeleteAllModReportsAsync{MessageTypes::DeleteAllModReports};

}  // namespace quorvel::Message
