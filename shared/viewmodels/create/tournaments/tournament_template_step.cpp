/*
 * Offers the ranked quick-match templates and applies the chosen one once it is known to fit the
 * tournament. Submit runs as a chain in which each reply starts the next stage: template details,
 * then the map, then the usability check, then ApplyTemplate on the shared CreateVM. The check
 * takes the game's shape from the settings step, so that step has to be filled in first.
 */
#include "shared/viewmodels/create/tournaments/tournament_template_step.hpp"

#include <set>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "shared/authority/setup/server_game_validate.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/quickmatch/quickmatch_records.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/protocol/tournaments/tournament.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/create/tournaments/tournament_steps.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using AlertVM::DoPopup;

// Popups are drawn as rich text, so each name is turned into literal text first; otherwise markup
// inside a mod's name would change the message.
std::string NamesOf(const std::vector<const Mod*>& mods) {
    std::vector<std::string> names;
    for (const Mod* mod : mods) {
        names.push_back(RichTextUtility::Literal(mod->Name));
    }
    return fmt::format("{}", fmt::join(names, ", "));
}

}  // namespace

void TournamentTemplateScreenVM::GetBuiltInTemplates(std::function<void(std::vector<GameTemplateInfo>)> cont) {
    const auto got = _lifetime.Bind([cont](Reply<std::optional<GetQuickmatchTemplatesReturn>> reply) {
        const GetQuickmatchTemplatesReturn& templates = reply.Require();
        // The rank and the descriptions arrive in two separate lists, joined here by template ID.
        // With ranked IDs 3 and 7 and descriptions in the order 7, 5, 3, the result is 7, 3: the
        // order of the descriptions is kept and the unranked one is dropped.
        std::set<TemplateIDType> ranked;
        for (const QuickmatchTemplate& t : templates.Templates) {
            if (t.Rank) {
                ranked.insert(t.TemplateID);
            }
        }
        std::vector<GameTemplateInfo> offered;
        for (const GameTemplateInfo& info : templates.TemplateInfos) {
            if (ranked.contains(info.ID)) {
                offered.push_back(info);
            }
        }
        cont(std::move(offered));
    });
    Message::GetQuickmatchTemplatesAsync(
        std::nullopt, true,
        WaitDialogVM::During(_create->Stack, "Getting templates...", "GetQuickmatchTemplates", got));
}

void TournamentTemplateScreenVM::Submit(const GameTemplateInfo& templateInfo, Action cont) {
    const StackRef stack = _create->Stack;
    const auto gotTemplate = _lifetime.Bind([this, stack, cont](Reply<std::optional<GameTemplate>> reply) {
        // Shared ownership keeps the template alive through the map lookup and the usability
        // check, whose callbacks may run long after this one has returned.
        auto chosen = std::make_shared<GameTemplate>(std::move(reply.Require()));
        WaitDialogVM::Start(stack, "Getting map...", {.MessageForLog = "TournamentTemplateScreen"});
        MapDetailsCacheManager::TryGetMap(
            chosen->MapID, _lifetime.Bind([this, stack, chosen, cont](const std::shared_ptr<const MapDetails>& map) {
                WaitDialogVM::Stop(stack, "GetMap");
                const bool isPublic =
                    _create->TournamentPublicOrPrivate && _create->TournamentPublicOrPrivate()->IsPublicTournament;
                CheckIfTemplateCanBeUsed(*chosen, *map, isPublic, _lifetime.Bind([this, chosen, cont](bool usable) {
                    if (!usable) {
                        return;
                    }
                    // The pace was chosen in an earlier step and wins over the template's. When a
                    // real-time template is used at the slower pace, vacations are switched on
                    // before the template is applied.
                    if (!_create->Settings().RealTimeGame && chosen->RealTimeGame) {
                        chosen->AllowVacations = true;
                    }
                    _create->ApplyTemplate(*chosen, false, false, false, false, true, [cont](bool) { cont(); });
                }));
            }),
            [stack](const ServerException& error) {
                WaitDialogVM::Stop(stack, "GetMap");
                throw error;
            });
    });
    Message::GetTemplateAsync(templateInfo.ID, false,
                              WaitDialogVM::During(stack, "Getting template details...", "GetTemplate", gotTemplate));
}

// Answers through `cont`, either before returning or after the mods have been fetched, so callers
// must handle both. The tests that need no request come first, and a refusal is reported to the
// player before `cont(false)`.
void TournamentTemplateScreenVM::CheckIfTemplateCanBeUsed(const GameTemplate& settings, const MapDetails& map,
                                                          bool isPublicTournament, std::function<void(bool)> cont) {
    const TournamentSettingsScreenVM& shape = *_create->TournamentSettingsScreen();
    // The size of one game, not of the whole tournament, because the template and its map only
    // have to hold a single game at a time.
    const int gameSize = Tournament::GameSize(shape.TeamsPerGame, shape.TeamSize);
    try {
        ServerGameValidate::ValidateGameOrTournamentGameSize(
            {.NumPlayers = gameSize, .NumTeams = shape.TeamsPerGame, .BiggestTeamSize = shape.TeamSize}, settings, map,
            ErrorTypes::TooManyPlayersForEachTournamentGame);
    } catch (const ServerException& error) {
        _create->HandleCreateTournamentError(error);
        return cont(false);
    }
    if (settings.Mods.empty()) {
        return cont(true);
    }
    const StackRef stack = _create->Stack;
    if (!isPublicTournament) {
        DoPopup(stack, "Mods cannot be used in private tournaments");
        return cont(false);
    }
    // Copied for the callback, which may run when the `settings` reference is no longer valid.
    // Fewer mods found than named means some are missing: 3 named and 2 found is refused.
    const std::size_t named = settings.Mods.size();
    const auto checked = _lifetime.Bind([stack, named, cont](const ModsByID& mods) {
        if (mods.size() < named) {
            DoPopup(stack, "One or more mods from this template were not found.");
            return cont(false);
        }
        // Both lists are filled before anything is shown, so one popup can name all the mods with
        // the same problem. A mod that fails both tests is named only in the first popup. The
        // pointers are borrowed from `mods` and must not be kept beyond this callback.
        std::vector<const Mod*> notPublic;
        std::vector<const Mod*> notTrusted;
        for (const auto& [id, mod] : mods) {
            if (mod->Approved != ModApprovedStatus::ApprovedPublic) {
                notPublic.push_back(mod.get());
            }
            if (!mod->IsTrusted) {
                notTrusted.push_back(mod.get());
            }
        }
        if (!notPublic.empty()) {
            DoPopup(stack, "The following mods aren't public, and therefore can't be used in tournaments: " +
                               NamesOf(notPublic));
            return cont(false);
        }
        if (!notTrusted.empty()) {
            DoPopup(stack, "The following mods aren't allowed in tournaments: " + NamesOf(notTrusted));
            return cont(false);
        }
        cont(true);
    });
    CreateVM::GetMods(stack, settings, checked, "Verifying mods...");
}

}  // namespace quorvel
