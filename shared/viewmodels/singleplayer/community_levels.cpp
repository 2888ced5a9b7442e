#include "shared/viewmodels/singleplayer/community_levels.hpp"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "shared/ai/bot_factory.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/singleplayer/saves/saved_spe_game.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/saved_spe.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

namespace quorvel {
namespace {

using AlertVM::DoPopup;
using WaitDialogVM::During;

/// Leaves the level as it is to be stored.
bool PrepareForSaving(StackRef stack, GameTemplate& level, const CustomSinglePlayerLevelVM::TemplateRules& rules) {
    if (level.AtStartDivideIntoTeamsOf >= 1) {
        return DoPopup(stack,
                       "Sorry, random teams aren't supported in community levels.  Please use fixed teams instead.");
    }
    level.InvitedPlayers = rules.AdjustPlayersForSaving(level.InvitedPlayers);
    level.FixSlots();
    if (level.TemplateName.empty()) {
        return DoPopup(stack, "You must enter a name");
    }
    if (!rules.ValidateTemplate(level)) {
        return false;
    }
    std::string whyNot;
    return BotFactory::Construct(level.SinglePlayerLevelData->AIType)->SupportsSettings(level, whyNot) ||
           DoPopup(stack, "Sorry, the selected AI does not support these settings. " + whyNot);
}

/// The server should have no other reason to refuse a level that the editor accepted, so the report says who plays.
[[noreturn]] void ThrowUnexpectedRefusal(const ServerException& error, const GameTemplate& level, const GameZk& game) {
    try {
        throw error;
    } catch (const ServerException&) {
        std::throw_with_nested(std::runtime_error(fmt::format(
            "TestMakePublicSettings failed with {} on level {} template.InvitedPlayers={} game.Players={} nox={}",
            ToString(error.ErrorType), level.ID, SharedUtility::JoinToStrings(level.InvitedPlayers, " ; "),
            SharedUtility::JoinToStrings(Values(game.Players), " ; "), error.ExtraInfo.value_or(""))));
    }
}

void VerifyAndStart(StackRef stack, const GameTemplate& level, const LocalGamePtr& game) {
    const auto verified = [=](Reply<> reply) {
        if (!reply.Error) {
            DoPopup(stack, "After defeating your level, it will be published. Good luck!");
            SPEManager::StartGame(stack, game);
        } else if (reply.Is(ErrorTypes::PublicLevelMustBeOnPublicMap)) {
            DoPopup(stack, "Public levels must use a public map.  Please pick a different map.");
        } else if (reply.Is(ErrorTypes::AuthFailed) || reply.Is(ErrorTypes::CouldNotConnect)) {
            reply.ThrowIfError();
        } else {
            ThrowUnexpectedRefusal(*reply.Error, level, game->Game);
        }
    };
    game->IsPublishing = true;
    const std::string body = SerializeSPEGame::SerializeBodyForUpload(*game);
    Message::TestMakePublicSettingsAsync(SignIn::AuthOpt(), level.ID, body,
                                         During(stack, "Verifying...", "TestMakePublicSettings", verified));
}

bool HasHumanSeat(const GameTemplate& level) {
    return std::ranges::any_of(
        level.InvitedPlayers, [](const PlayerInvite& invite) { return invite.InviteString != PlayerInvite::AIPlayer; });
}

}  // namespace

namespace CustomSinglePlayerLevelVM {

void CreateLevel(StackRef stack, std::string_view levelName,
                 const std::function<void(const std::string&)>& validationError,
                 std::function<void(const GameTemplate&)> cont) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::SP3).Template().Clone();
    level.Name = level.TemplateName = Trim(levelName);
    if (level.Name.empty()) {
        return validationError("Please enter a level name");
    }
    level.TemplateCategory = TemplateCategoryType::SinglePlayerLevel;
    level.PersonalMessage = std::string();
    level.SinglePlayerLevelData.emplace();
    level.InstantSurrender = false;
    level.OneArmyStandsGuard = false;

    const auto created = [level, cont](Reply<TemplateIDType> reply) mutable {
        level.ID = reply.Require();
        cont(level);
    };
    Message::CreateTemplateAsync(SignIn::AuthOpt(), level,
                                 During(stack, "Creating level...", "CreateTemplate", created));
}

void EditLevelTemplate(StackRef stack, GameTemplate level, const TemplateRules& rules) {
    Assert::Fatal(level.TemplateCategory == TemplateCategoryType::SinglePlayerLevel,
                  "Not single player level category");
    Assert::Fatal(level.SinglePlayerLevelData, "SinglePlayerLevelData is null");
    if (!PrepareForSaving(stack, level, rules)) {
        return;
    }
    const auto updated = [=](Reply<> reply) {
        reply.ThrowIfError();
        SPEManager::StartLevelWithoutSaveCheck(stack, level);
    };
    Message::UpdateTemplateAsync(SignIn::AuthOpt(), level,
                                 During(stack, "Updating level...", "UpdateTemplate", updated));
}

void DeleteLevel(StackRef stack, TemplateIDType levelID, Action cont) {
    const auto deleted = [cont](Reply<> reply) {
        reply.ThrowIfError();
        cont();
    };
    AlertVM::DoPrompt(stack, {.Message = "Are you sure you want to delete this level?  This cannot be undone!",
                              .Buttons = {"Yes, delete it", "Cancel"},
                              .Destructive = 0,
                              .Chosen = [=](int button) {
                                  if (button == 0) {
                                      Message::DeleteTemplateAsync(
                                          SignIn::AuthOpt(), levelID,
                                          During(stack, "Deleting level...", "DeleteLevel", deleted));
                                  }
                              }});
}

}  // namespace CustomSinglePlayerLevelVM

void SPEManager::BeginPublishLevel(StackRef stack, TemplateIDType levelID) {
    const auto gotLevel = [stack](Reply<std::optional<GameTemplate>> reply) {
        const GameTemplate& level = reply.Require();
        if (!HasHumanSeat(level)) {
            DoPopup(stack, "To publish, your level must have a human player.  It cannot be all AIs.");
            return;
        }
        const Action attempt = [=] {
            CreateLevelWithoutSaveCheck(stack, level,
                                        [=](const LocalGamePtr& game) { VerifyAndStart(stack, level, game); });
        };
        // An attempt that the player left goes on where it was, unless they would rather begin again.
        const std::optional<SavedSPEGame> saved = SavedSPE::TryGetSaveByTemplateID(level.ID);
        if (!saved || !saved->Publishing.value_or(false) || !WantToResume(*saved)) {
            return attempt();
        }
        AlertVM::DoPrompt(stack,
                          {.Message = "Do you want to resume your attempt to publish this level?",
                           .Buttons = {"Yes", "No, start a new attempt"},
                           .Destructive = 1,
                           .Chosen = [=](int button) { button == 0 ? ResumeSavedGame(stack, *saved) : attempt(); }});
    };
    Message::GetTemplateAsync(levelID, /*speLevel*/ true, During(stack, "Getting level...", "GetTemplate", gotLevel));
}

void SPEManager::CheckPublish(StackRef stack, const ServerGameSP& game) {
    if (!game.IsPublishing) {
        return;
    }
    Assert::Fatal(game.Game.State == GameState::Finished, "Not finished");
    if (!HumanHasWon(game)) {
        return;
    }
    const auto published = [stack](Reply<> reply) {
        if (reply.Is(ErrorTypes::CannotMakeLevelPublicWithWrongSettings)) {
            DoPopup(stack,
                    "Sorry, it seems like the settings for this level have changed since this game was started.  "
                    "Please try again, and be sure not to edit the level while playing the game.");
        } else if (!reply.Is(ErrorTypes::CannotMakeLevelPublicThatIsNotDevelopment)) {
            reply.ThrowIfError();
            DoPopup(stack, "Congratuations!  Your level is now published!");
        }
    };
    const std::string body = SerializeSPEGame::SerializeBodyForUpload(game);
    Message::MakeLevelPublicAsync(SignIn::AuthOpt(), game.Settings().TemplateIDUsed.value(), body,
                                  During(stack, "Publishing level...", "MakeLevelPublic", published));
}

}  // namespace quorvel
