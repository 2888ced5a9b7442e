#include <algorithm>

#include "server/games/maps/game_maps.hpp"
#include "server/levels/community_levels.hpp"
#include "server/levels/level_handlers.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "server/templates/template_store.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/singleplayer/saves/saved_spe_game.hpp"

// A level goes public once its creator has beaten it: the server first checks a new game of it, then the game that
// the creator won. A published level is withdrawn by retiring it, and changed by publishing a new version of it.

namespace quorvel::server {
namespace {

constexpr std::size_t kLongestPublishedSave = 8 * 1024 * 1024;
constexpr std::size_t kMostPublishedLevelsAsked = 200;

/// The caller's level in development, on a map that everyone has.
struct Publishable {
    std::shared_ptr<const GameTemplate> Level;
    std::shared_ptr<const MapDetails> Map;
};

Publishable CheckedDraft(Caller& who, TemplateIDType levelID) {
    const auto level = Templates(who.Db).Get(levelID);
    Require(IsCommunityLevel(*level), ErrorTypes::GameTemplateKeyNotFound);
    Require(level->TemplateOwner == who.ID, ErrorTypes::CannotMakeLevelPublicThatIsNotYours);
    Require(level->SinglePlayerLevelData->State == SinglePlayerLevelState::Development,
            ErrorTypes::CannotMakeLevelPublicThatIsNotDevelopment);
    const auto humans = std::ranges::count_if(level->InvitedPlayers, [](const PlayerInvite& invite) {
        return invite.InviteString != PlayerInvite::AIPlayer;
    });
    Require(humans == 1, ErrorTypes::CannotMakeLevelPublicThatDoesntHaveExactlyOneHuman);
    std::shared_ptr<const MapDetails> map = FindMap(who.Request.Server.Options, level->MapID);
    Require(map != nullptr, ErrorTypes::PublicLevelMustBeOnPublicMap);
    return {level, std::move(map)};
}

/// The game of a saved body, which must be a game of this level, on its map.
ServerGameSP GameOf(const Publishable& draft, const std::string& saveBody) {
    Require(!saveBody.empty() && saveBody.size() <= kLongestPublishedSave, ErrorTypes::StringTooLong);
    std::optional<ServerGameSP> game;
    // Only a body that is not a saved game is the player's to mend; any other failure of the loader is ours, and is
    // answered and logged as one.
    try {
        game.emplace(SavedSPEGame::LoadGameFromBody(saveBody, draft.Map));
    } catch (const FormatError& error) {
        throw ServerException(ErrorTypes::InvalidXml, error.what());
    }
    const GameSettings& settings = game->Game.LinkedSettings();
    Require(settings.TemplateIDUsed == draft.Level->ID && settings.MapID == draft.Level->MapID,
            ErrorTypes::CannotMakeLevelPublicWithWrongSettings);
    return std::move(*game);
}

void TestMakePublicSettings(Caller& who, TemplateIDType levelID, const std::string& saveBody) {
    GameOf(CheckedDraft(who, levelID), saveBody);
}

/// The one human of the game must have won it.
void MakeLevelPublic(Caller& who, TemplateIDType levelID, const std::string& saveBody) {
    const Publishable draft = CheckedDraft(who, levelID);
    const ServerGameSP game = GameOf(draft, saveBody);
    const auto humans = std::ranges::count_if(game.Game.Players, [](const auto& seat) { return !seat.second.IsAI(); });
    const bool won = game.Game.State == GameState::Finished && humans == 1 &&
                     std::ranges::any_of(game.Game.Players, [](const auto& seat) {
                         return !seat.second.IsAI() && seat.second.State == GamePlayerState::Won;
                     });
    Require(won, ErrorTypes::CannotMakeLevelPublicWithoutWinning);
    GameTemplate published = *draft.Level;
    published.SinglePlayerLevelData->State = SinglePlayerLevelState::Public;
    published.SinglePlayerLevelData->DateWentPublic = TimeZk::UtcNow();
    Templates(who.Db).Save(published);
    who.Request.Server.Log("Level {} is public", levelID);
}

void RetireLevel(Caller& who, TemplateIDType levelID) {
    const auto level = Templates(who.Db).Get(levelID);
    Require(IsCommunityLevel(*level), ErrorTypes::GameTemplateKeyNotFound);
    Require(level->TemplateOwner == who.ID, ErrorTypes::PermissionDenied);
    Require(level->SinglePlayerLevelData->State == SinglePlayerLevelState::Public,
            ErrorTypes::CannotRetireNonPublicLevel);
    GameTemplate retired = *level;
    retired.SinglePlayerLevelData->State = SinglePlayerLevelState::Retired;
    Templates(who.Db).Save(retired);
}

/// A new draft of a level that went public, to be published in its place.
TemplateIDType CreateLevelCopy(Caller& who, TemplateIDType publicLevelID) {
    const auto level = Templates(who.Db).Get(publicLevelID);
    Require(IsCommunityLevel(*level), ErrorTypes::CannotCopyTemplate);
    Require(level->TemplateOwner == who.ID, ErrorTypes::CannotCopyLevelThatIsNotYours);
    Require(level->SinglePlayerLevelData->State != SinglePlayerLevelState::Development,
            ErrorTypes::CannotCopyDevelopmentLevel);
    Require(!level->SinglePlayerLevelData->ParentLevelID, ErrorTypes::CannotCopyNonParentLevel);
    GameTemplate copy = level->Clone();
    copy.TemplateOwner = who.ID;
    copy.SinglePlayerLevelData->State = SinglePlayerLevelState::Development;
    copy.SinglePlayerLevelData->ParentLevelID = publicLevelID;
    copy.SinglePlayerLevelData->DateWentPublic.reset();
    return Templates(who.Db).Create(std::move(copy));
}

/// What a device needs to play levels: each public level asked for, and the maps they are played on. Other ids are
/// left out.
std::optional<GetFullLevelsReturn> GetFullLevels(Guest& guest, const std::vector<TemplateIDType>& levelIDs) {
    Require(levelIDs.size() <= kMostPublishedLevelsAsked, ErrorTypes::ArgumentError);
    GetFullLevelsReturn reply;
    Templates templates(guest.Db);
    for (const TemplateIDType id : levelIDs) {
        const auto level = templates.Find(id);
        if (!level || !IsPublicLevel(*level)) {
            continue;
        }
        if (!reply.Maps.contains(level->MapID)) {
            std::shared_ptr<const MapDetails> map = FindMap(guest.Request.Server.Options, level->MapID);
            if (!map) {
                continue;
            }
            reply.Maps.emplace(level->MapID, std::move(map));
        }
        reply.Levels.emplace(id, level);
    }
    return reply;
}

}  // namespace

void AddLevelPublishingHandlers(HandlerTable& table) {
    table.OnRead(Message::TestMakePublicSettingsAsync, TestMakePublicSettings);
    table.On(Message::MakeLevelPublicAsync, MakeLevelPublic);
    table.On(Message::RetireLevelAsync, RetireLevel);
    table.On(Message::CreateLevelCopyAsync, CreateLevelCopy);
    table.OnRead(Message::GetFullLevelsAsync, GetFullLevels);
}

}  // namespace quorvel::server
