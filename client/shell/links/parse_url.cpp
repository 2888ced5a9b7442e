#include "client/shell/links/parse_url.hpp"

#include <algorithm>

#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/openers/community.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "client/shell/links/scene_openers.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/community_levels.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

namespace quorvel::SendrakSceneController {
namespace {

using SharedUtility::TryParseInt;

constexpr std::string_view kDeepLinkArea = "SceneController";
constexpr int kDeepLinkRetryMilliseconds = 50;
constexpr const char* kNameForMultiPlayer = "Multi-player requires you to enter a name";
constexpr const char* kNameForCommunityLevels = "Community levels require you to enter a name";

class LinkParser {
public:
    LinkParser(StackRef stack, std::string_view url) : _stack(stack), _link(Trim(url)) {
        if (_link.ends_with('#')) {
            _link.pop_back();
        }
        _lowered = ToLower(_link);
    }

    std::vector<Action> Parse(bool warnOnUnhandled) && {
        ReadCommunityPath();
        ReadPagePath();
        if (const std::size_t query = _link.rfind('?'); query != std::string::npos) {
            for (const std::string& item : SharedUtility::SplitOnChar(_link.substr(query + 1), '&')) {
                ReadItem(item, warnOnUnhandled);
            }
        }
        return std::move(_actions);
    }

private:
    void ReadCommunityPath() {
        if (Has("/idle/play")) {
            Add(StartKelv);
        }
        if (Has("clans/war?id=")) {
            ReadClanWar();
        } else if (Has("/clans/war?list")) {
            Add(std::cref(Open::ClanWars));
        } else if (Has("/clans/war")) {
            Add(std::cref(Open::ClanWar));
        } else if (Has("community/playersearch")) {
            Add(std::cref(Open::PlayerSearch));
        } else if (Has("/notifications/")) {
            Add(std::cref(Open::InAppNotifications));
        }
    }

    void ReadClanWar() {
        const std::optional<int> war = NumberAfter("clans/war?id=");
        if (!war) {
            return;
        }
        if (Has("territoryid=")) {
            Add(std::cref(Open::ClanWarTerritoryNews), *war, TerritoryIDType(NumberAfter("territoryid=").value_or(0)));
        } else if (Has("finalrank=")) {
            Add(std::cref(Open::ClanWarFinalRanks), *war);
        } else if (Has("timeslot=")) {
            Add(std::cref(Open::ClanWarTimeslot), NumberAfter("timeslot=").value_or(0));
        } else {
            Add(std::cref(Open::ClanWarSeason), *war);
        }
    }

    void ReadPagePath() {
        if (const auto discussion = NumberAfter("forum/")) {
            AddDiscussion(*discussion);
        }
        // A profile's address hides the player's id between the two halves of a four-digit token.
        if (const std::string digits = DigitsAt(_lowered.find("/profile?p="), "/profile?p="); digits.size() > 4) {
            Add(std::cref(Open::FullProfile),
                PlayerIDType(TryParseInt(digits.substr(2, digits.size() - 4)).value_or(0)));
        }
        if (const auto week = NumberAfter("/mapoftheweek/view?week=")) {
            Add(std::cref(Open::MapOfTheWeek), *week);
        }
        if (const auto family = NumberAfter("/map/")) {
            Add(std::cref(Open::MapPage), MapFamilyIDType(*family));
        }
    }

    void ReadItem(const std::string& item, bool warnOnUnhandled) {
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos) {
            return;
        }
        const std::string key = ToLower(item.substr(0, equals));
        const std::string value = UrlDecode(item.substr(equals + 1));

        const std::size_t before = _actions.size();
        const std::optional<int> number = TryParseInt(value);
        if (ReadTextItem(key, value)) {
            return;
        }
        if (!ReadNumberItem(key, number.value_or(0)) && warnOnUnhandled) {
            Logging::LogWarning("SendrakSceneController", "Unhandled querystring item " + value);
        }
        // A key that needs a number is still a known one without it, but opens nothing.
        if (!number) {
            _actions.resize(before);
        }
    }

    /// These two return whether they know the key.
    bool ReadTextItem(const std::string& key, const std::string& value) {
        if (key == "savedgame" && EqualsIgnoreCase(value, "custom")) {
            Add(StartSavedGame, std::nullopt);
        } else if (key == "autogameid") {
            Add(StartAutoGame, value);
        } else if (key == "tournaments") {
            Add(std::cref(Open::Tournaments));
        } else if (key == "creategame") {
            AddWithName(StartCreateGame, false, std::optional<MapIDType>());
        } else if (key == "customgame") {
            Add(StartCreateGame, true, std::optional<MapIDType>());
        } else if (key == "designmapid" || key == "designspecificmapid" || key == "designmaps") {
            Add(std::cref(Open::MyMaps));
        } else if (key == "chatroom") {
            Add(std::cref(Open::ChatRoom));
        } else if (key == "id") {
            ReadPageID();
        } else {
            return key == "mygames" || key == "nextgameids" || key == "opengames" || key == "vantor";
        }
        return true;
    }

    bool ReadNumberItem(const std::string& key, int number) {
        if (key == "gameid") {
            AddWithName(std::cref(Open::MultiPlayerGame), GameIDType(number), "ParseUrl", false);
        } else if (key == "level") {
            Add(SPEManager::StartLevel, TemplateIDType(number));
        } else if (key == "templateid" && SinglePlayer() == true) {
            Add(StartTemplate, true, TemplateIDType(number), false);
        } else if (key == "templateid") {
            AddWithName(StartTemplate, SinglePlayer(), TemplateIDType(number), false);
        } else if (key == "previewmap") {
            Add(std::cref(Open::MapPreview), MapIDType(number));
        } else if (key == "createwithmap") {
            AddWithName(StartCreateGame, SinglePlayer().value_or(true), std::optional(MapIDType(number)));
        } else if (key == "editlevel") {
            AddWithNameFor(kNameForCommunityLevels, StartEditLevel, TemplateIDType(number));
        } else if (key == "publishlevel") {
            AddWithNameFor(kNameForCommunityLevels, SPEManager::BeginPublishLevel, TemplateIDType(number));
        } else if (key == "viewtournamentcustomscenario") {
            Add(ViewTournamentCustomScenario, number);
        } else if (key == "savedgame") {
            Add(StartSavedGame, TemplateIDType(number));
        } else if (key == "serversavedgame") {
            Add(StartServerSavedGame, number);
        } else if (key == "tournamentid") {
            AddWithName(std::cref(Open::Tournament), number);
        } else if (key == "playerid" && Has("discussion/searchprivatediscussions") && SignIn::IsSignedIn()) {
            Add(std::cref(Open::SearchPrivateDiscussions), PlayerIDType(number));
        } else {
            return key == "playerid";
        }
        return true;
    }

    /// What "id" means depends on the page that it follows.
    void ReadPageID() {
        if (const auto level = NumberAfter("singleplayer/level?id=")) {
            Add(std::cref(Open::LevelDetails), TemplateIDType(*level));
        } else if (const auto tournament = NumberAfter("multiplayer/tournament?id=")) {
            Add(std::cref(Open::Tournament), *tournament);
        } else if (const auto clan = NumberAfter("clans/?id=")) {
            Add(std::cref(Open::Clan), ClanIDType(*clan));
        } else if (const auto discussion = NumberAfter("discussion/?id=")) {
            AddDiscussion(*discussion);
        }
    }

    void AddDiscussion(int id) {
        const int offset = TryParseInt(DigitsAt(_lowered.rfind("offset="), "offset=")).value_or(0);
        Add(std::cref(Open::Discussion), DiscussionIDType(id), offset);
    }

    void Add(auto open, auto... arguments) {
        _actions.push_back([stack = _stack, open, arguments...] { open(stack, arguments...); });
    }

    /// For what other players will see: whoever has no name yet is asked for one first.
    void AddWithName(auto open, auto... arguments) { AddWithNameFor(kNameForMultiPlayer, open, arguments...); }

    void AddWithNameFor(const char* message, auto open, auto... arguments) {
        Add(open, arguments...);
        _actions.back() = [stack = _stack, message, action = std::move(_actions.back())] {
            SignInUtility::CheckForName(stack, "MultiPlayerURL", message, action);
        };
    }

    bool Has(std::string_view marker) const { return ContainsText(_lowered, marker); }

    std::optional<bool> SinglePlayer() const {
        return Has("multiplayer") || Has("singleplayer") ? std::optional(!Has("multiplayer")) : std::nullopt;
    }

    std::optional<int> NumberAfter(std::string_view marker) const {
        return TryParseInt(DigitsAt(_lowered.find(marker), marker));
    }

    /// The digits that follow a marker which was found at that position, if it was.
    std::string DigitsAt(std::size_t position, std::string_view marker) const {
        const std::string rest = position == std::string::npos ? "" : _lowered.substr(position + marker.size());
        return rest.substr(0, rest.find_first_not_of("0123456789"));
    }

    StackRef _stack;
    std::string _link;
    std::string _lowered;
    std::vector<Action> _actions;
};

std::vector<Action> ParseDeepLink(StackRef stack, const std::string& url) {
    const std::string rest = ToLower(ContainsText(url, "://") ? SharedUtility::EverythingAfter(url, "://") : url);
    const bool isGame = rest.starts_with("game?id=");
    if (!isGame && !rest.starts_with("level?id=")) {
        return ParseUrl(stack, url, true);
    }
    const std::optional<int> id = TryParseInt(SharedUtility::EverythingAfter(rest, "="));
    if (!id) {
        return {};
    }
    if (isGame) {
        return {[=] { Open::MultiPlayerGame(stack, GameIDType(*id), "DeepLink " + url, false); }};
    }
    return {[=] { SPEManager::StartLevel(stack, TemplateIDType(*id)); }};
}

void RunWhenReady(StackRef stack, const std::string& url, const std::vector<Action>& actions) {
    const SceneStack* target = TryStackOf(stack);
    if (!target) {
        return;
    }
    if (!target->IsStarted() || WaitDialogVM::IsActive(stack)) {
        Logging::Log(kDeepLinkArea, target->IsStarted() ? "OnDeepLink waiting for wait dialog"
                                                        : "OnDeepLink waiting for scene stack to be started");
        TimerVM::Delay("OnDeepLink", kDeepLinkRetryMilliseconds, [=] { RunWhenReady(stack, url, actions); });
        return;
    }
    Logging::Log(kDeepLinkArea, "Msg_OnDeepLink invoking {} actions for {}", actions.size(), url);
    for (const Action& action : actions) {
        action();
    }
}

}  // namespace

std::vector<Action> ParseUrl(StackRef stack, std::string_view url, bool warnOnUnhandled) {
    return LinkParser(stack, url).Parse(warnOnUnhandled);
}

void OnDeepLink(const std::string& url) {
    Logging::Log(kDeepLinkArea, "Msg_OnDeepLink url={}", url);
    const StackRef stack = StackOf({});
    RunWhenReady(stack, url, ParseDeepLink(stack, url));
}

}  // namespace quorvel::SendrakSceneController
