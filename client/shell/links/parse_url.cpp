/*
 * Turns links into actions and runs those of links handed over by the system. ParseUrl has
 * LinkReading read the link, then ActionsOf binds each destination to the function that opens it,
 * wrapped in a name check where one is needed. OnDeepLink tries the short app form before the
 * general rules, then RunWhenReady holds the finished actions back until the scene stack has
 * started and no wait dialog is active. Parsing opens nothing by itself; screens open when the
 * actions run.
 */
#include "client/shell/links/parse_url.hpp"

#include <optional>

#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/openers/community.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "client/shell/links/link_reading.hpp"
#include "client/shell/links/scene_openers.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/community_levels.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

namespace quorvel::SendrakSceneController {
namespace {

using LinkReading::Destination;
using LinkReading::NameCheck;
using LinkReading::Place;

constexpr std::string_view kDeepLinkArea = "SceneController";
constexpr int kDeepLinkRetryMilliseconds = 50;

template <class... Arguments>
Action To(StackRef stack, auto open, Arguments... arguments) {
    // The stack and arguments are captured by value because the action may run long after the link
    // was parsed. Openers passed in through std::cref are held by reference instead.
    return [stack, open, arguments...] { open(stack, arguments...); };
}

/// A link opens a level of the path only once the path has opened it, as a click on its station would.
void StartLinkedLevel(StackRef stack, TemplateIDType level) {
    // A level that has no position on the path can't be locked, so it starts straight away without
    // loading the path's data.
    if (!LevelProgression::PositionOf(level)) {
        return SPEManager::StartLevel(stack, level);
    }
    // The lock can be judged only with the path's data, so both outcomes are decided inside the
    // callback.
    SPEManager::PathSPEData(stack, [stack, level](SPEData& data) {
        if (LevelProgression::IsUnlocked(level, data)) {
            SPEManager::StartLevel(stack, level);
        } else {
            AlertVM::DoPopup(stack, "This level is still locked. Win the level before it on the path to unlock it.");
        }
    });
}

/// What opens a destination, or nothing for one that this player may not see.
std::optional<Action> ActionOf(StackRef stack, const Destination& to) {
    const int id = to.ID;
    switch (to.Opens) {
        case Place::IdleMode: return To(stack, StartKelv);
        case Place::ClanWarTerritoryNews:
            return To(stack, std::cref(Open::ClanWarTerritoryNews), id, TerritoryIDType(to.Second));
        case Place::ClanWarFinalRanks: return To(stack, std::cref(Open::ClanWarFinalRanks), id);
        case Place::ClanWarTimeslot: return To(stack, std::cref(Open::ClanWarTimeslot), id);
        case Place::ClanWarSeason: return To(stack, std::cref(Open::ClanWarSeason), id);
        // The empty optional stands for no particular war, unlike the cases above that pass an id.
        case Place::ClanWar: return To(stack, std::cref(Open::ClanWar), std::optional<int>());
        case Place::ClanWars: return To(stack, std::cref(Open::ClanWars));
        case Place::PlayerSearch: return To(stack, std::cref(Open::PlayerSearch));
        case Place::InAppNotifications: return To(stack, std::cref(Open::InAppNotifications));
        case Place::Discussion: return To(stack, std::cref(Open::Discussion), DiscussionIDType(id), to.Second);
        case Place::FullProfile: return To(stack, std::cref(Open::FullProfile), PlayerIDType(id));
        case Place::MapOfTheWeek: return To(stack, std::cref(Open::MapOfTheWeek), id);
        case Place::MapPage: return To(stack, std::cref(Open::MapPage), MapFamilyIDType(id));
        case Place::MultiPlayerGame: return To(stack, std::cref(Open::MultiPlayerGame), GameIDType(id), to.Text, false);
        case Place::Level: return To(stack, StartLinkedLevel, TemplateIDType(id));
        case Place::LevelDetails: return To(stack, std::cref(Open::LevelDetails), TemplateIDType(id));
        case Place::Template: return To(stack, StartTemplate, to.SinglePlayer, TemplateIDType(id), false);
        case Place::MapPreview: return To(stack, std::cref(Open::MapPreview), MapIDType(id));
        case Place::CreateGame:
            // HasID decides whether a map is passed. Without it the id is just its default 0,
            // which must not be taken for a map, so "customgame" passes no map while
            // "createwithmap=7" passes map 7.
            return To(stack, StartCreateGame, to.SinglePlayer.value_or(true),
                      to.HasID ? std::optional(MapIDType(id)) : std::nullopt);
        case Place::EditLevel: return To(stack, StartEditLevel, TemplateIDType(id));
        case Place::PublishLevel: return To(stack, SPEManager::BeginPublishLevel, TemplateIDType(id));
        case Place::TournamentCustomScenario: return To(stack, ViewTournamentCustomScenario, id);
        case Place::SavedGame:
            // The same rule as for a new game: no id means the custom game, not level 0.
            return To(stack, StartSavedGame, to.HasID ? std::optional(TemplateIDType(id)) : std::nullopt);
        case Place::ServerSavedGame: return To(stack, StartServerSavedGame, id);
        case Place::AutoGame: return To(stack, StartAutoGame, to.Text);
        case Place::Tournament: return To(stack, std::cref(Open::Tournament), id);
        case Place::Tournaments: return To(stack, std::cref(Open::Tournaments));
        case Place::MapDesigner: return To(stack, std::cref(Open::MyMaps));
        case Place::ChatRoom: return To(stack, std::cref(Open::ChatRoom));
        case Place::SearchPrivateDiscussions:
            // Sign-in is checked while the action is being built, not when it runs, so signing in
            // afterwards doesn't bring the destination back.
            if (!SignIn::IsSignedIn()) {
                return std::nullopt;
            }
            return To(stack, std::cref(Open::SearchPrivateDiscussions), PlayerIDType(id));
        case Place::Clan: return To(stack, std::cref(Open::Clan), ClanIDType(id));
        case Place::Ladder: return To(stack, std::cref(Open::Ladder), LadderIDType(id));
    }
    // Every Place returns above; this is reached only by a value outside the enumeration.
    return std::nullopt;
}

/// For what other players will see: whoever has no name yet is asked for one first.
Action WithName(StackRef stack, NameCheck check, Action action) {
    if (check == NameCheck::None) {
        return action;
    }
    const char* message = check == NameCheck::CommunityLevels ? "Community levels require you to enter a name"
                                                              : "Multi-player requires you to enter a name";
    // The original action is handed to the name check as its continuation instead of being called
    // here, and the message is a string literal, so keeping the pointer is fine.
    return [stack, message, action = std::move(action)] {
        SignInUtility::CheckForName(stack, "MultiPlayerURL", message, action);
    };
}

std::vector<Action> ActionsOf(StackRef stack, const std::vector<Destination>& destinations) {
    std::vector<Action> actions;
    for (const Destination& to : destinations) {
        // Destinations without an action are left out and the rest keep their order, so the result
        // can be shorter than the input.
        if (std::optional<Action> action = ActionOf(stack, to)) {
            actions.push_back(WithName(stack, to.AsksForName, std::move(*action)));
        }
    }
    return actions;
}

std::vector<Action> ParseDeepLink(StackRef stack, const std::string& url) {
    if (const auto own = LinkReading::ReadAppLink(url)) {
        return ActionsOf(stack, *own);
    }
    return ParseUrl(stack, url, true);
}

void RunWhenReady(StackRef stack, const std::string& url, const std::vector<Action>& actions) {
    // The stack is looked up afresh on each attempt, since it may have gone while waiting. In that
    // case the actions are dropped and the retries end.
    const SceneStack* target = TryStackOf(stack);
    if (!target) {
        return;
    }
    // Both conditions are tested again on every retry, so a wait dialog that appears after the
    // stack has started still delays the link.
    if (!target->IsStarted() || WaitDialogVM::IsActive(stack)) {
        Logging::Log(kDeepLinkArea, target->IsStarted() ? "OnDeepLink waiting for wait dialog"
                                                        : "OnDeepLink waiting for scene stack to be started");
        // The copying capture matters: url and actions are references here, and the timer fires
        // after this call has returned. There is no limit on retries, which go on every 50
        // milliseconds until the stack is ready or gone.
        TimerVM::Delay("OnDeepLink", kDeepLinkRetryMilliseconds, [=] { RunWhenReady(stack, url, actions); });
        return;
    }
    Logging::Log(kDeepLinkArea, "Msg_OnDeepLink invoking {} actions for {}", actions.size(), url);
    // Actions run in the link's order, with no waiting between them for a screen to finish
    // opening.
    for (const Action& action : actions) {
        action();
    }
}

}  // namespace

std::vector<Action> ParseUrl(StackRef stack, std::string_view url, bool warnOnUnhandled) {
    const LinkReading::ReadLink read = LinkReading::Read(url);
    // The flag affects logging only; unhandled items never change which actions are returned.
    if (warnOnUnhandled) {
        for (const std::string& value : read.Unhandled) {
            Logging::LogWarning("SendrakSceneController", "Unhandled querystring item " + value);
        }
    }
    return ActionsOf(stack, read.Opens);
}

void OnDeepLink(const std::string& url) {
    Logging::Log(kDeepLinkArea, "Msg_OnDeepLink url={}", url);
    const StackRef stack = StackOf({});
    // The link is parsed once, right away, and only the running of its actions is repeated or
    // delayed. Whatever ActionOf checks is thus settled when the link arrives.
    RunWhenReady(stack, url, ParseDeepLink(stack, url));
}

}  // namespace quorvel::SendrakSceneController
