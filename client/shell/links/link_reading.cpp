/*
 * Turns a link into a list of destinations without opening them. LinkReader keeps the trimmed link
 * in two forms: a lowercase one, in which path markers and their numbers are found, and the
 * original, from which query values are taken with their case intact. Read applies the path rules
 * first and then goes through the query items, with everything found gathered in one ReadLink.
 * ReadAppLink handles the short form separately and tells its caller whether the link was of that
 * form at all.
 */
#include "client/shell/links/link_reading.hpp"

#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/protocol/ladders/ladder.hpp"

namespace quorvel::LinkReading {
namespace {

using SharedUtility::TryParseInt;

class LinkReader {
public:
    explicit LinkReader(std::string_view url) : _link(Trim(url)) {
        // A trailing '#' would otherwise stay in the last query value, turning "level=5#" into the
        // value "5#".
        if (_link.ends_with('#')) {
            _link.pop_back();
        }
        _lowered = ToLower(_link);
    }

    // Callable only on an expiring reader, because the result is moved out at the end and the
    // reader is spent.
    ReadLink Read() && {
        ReadCommunityPath();
        ReadPagePath();
        // The query starts at the last question mark, so in "a?b?level=5" the one item read is
        // "level=5".
        if (const std::size_t query = _link.rfind('?'); query != std::string::npos) {
            for (const std::string& item : SharedUtility::SplitOnChar(_link.substr(query + 1), '&')) {
                ReadItem(item);
            }
        }
        return std::move(_read);
    }

private:
    void ReadCommunityPath() {
        if (Has("/idle/play")) {
            Add({.Opens = Place::IdleMode});
        }
        // The longer markers must be tested first: "/clans/war" is also contained in the list and
        // id addresses and would claim them for the current season.
        if (Has("clans/war?id=")) {
            ReadClanWar();
        } else if (Has("/clans/war?list")) {
            Add({.Opens = Place::ClanWars});
        } else if (Has("/clans/war")) {
            Add({.Opens = Place::ClanWar});
        } else if (Has("community/playersearch")) {
            Add({.Opens = Place::PlayerSearch});
        } else if (Has("/notifications/")) {
            Add({.Opens = Place::InAppNotifications});
        }
    }

    // An id marker without digits after it opens nothing; the caller's chain has already chosen
    // this branch, so it doesn't fall back to the plain clan war page.
    void ReadClanWar() {
        const std::optional<int> war = NumberAfter("clans/war?id=");
        if (!war) {
            return;
        }
        if (Has("territoryid=")) {
            Add({.Opens = Place::ClanWarTerritoryNews, .ID = *war, .Second = NumberAfter("territoryid=").value_or(0)});
        } else if (Has("finalrank=")) {
            Add({.Opens = Place::ClanWarFinalRanks, .ID = *war});
        } else if (Has("timeslot=")) {
            // The war number is required to get this far but isn't passed on; the destination
            // carries the time slot instead, or 0 if that has no digits.
            Add({.Opens = Place::ClanWarTimeslot, .ID = NumberAfter("timeslot=").value_or(0)});
        } else {
            Add({.Opens = Place::ClanWarSeason, .ID = *war});
        }
    }

    // These checks are independent of one another, so a link that contains several markers yields
    // several destinations, in this order.
    void ReadPagePath() {
        if (const auto discussion = NumberAfter("forum/")) {
            AddDiscussion(*discussion);
        }
        // A profile's address hides the player's id between the two halves of a four-digit token.
        if (const std::string digits = DigitsAt(_lowered.find("/profile?p="), "/profile?p="); digits.size() > 4) {
            // Drops two digits from each end: "1278934" has seven digits, so the three from index
            // 2 are kept and the player is 789. Four digits or fewer leave no id and are skipped
            // above.
            Add({.Opens = Place::FullProfile, .ID = TryParseInt(digits.substr(2, digits.size() - 4)).value_or(0)});
        }
        if (const auto week = NumberAfter("/mapoftheweek/view?week=")) {
            Add({.Opens = Place::MapOfTheWeek, .ID = *week});
        }
        if (const auto family = NumberAfter("/map/")) {
            Add({.Opens = Place::MapPage, .ID = *family});
        }
    }

    void ReadItem(const std::string& item) {
        const std::size_t equals = item.find('=');
        // An item without an equals sign is dropped silently and isn't listed as unhandled.
        if (equals == std::string::npos) {
            return;
        }
        // Keys match in any case. The value is split off before decoding, so an encoded '&' or '='
        // inside it can't break the item apart.
        const std::string key = ToLower(item.substr(0, equals));
        const std::string value = UrlDecode(item.substr(equals + 1));
        if (ReadTextItem(key, value)) {
            return;
        }
        // A key that needs a number is still a known one without it, but opens nothing.
        const std::optional<int> number = TryParseInt(value);
        // Remembers the list's length so that a destination added with the stand-by number 0 can
        // be taken off again. For "level=abc", Level 0 is appended and then cut, and since the key
        // is known the value isn't reported either.
        const std::size_t before = _read.Opens.size();
        if (!ReadNumberItem(key, number.value_or(0))) {
            _read.Unhandled.push_back(value);
        }
        if (!number) {
            _read.Opens.resize(before);
        }
    }

    /// These two return whether they know the key.
    bool ReadTextItem(const std::string& key, const std::string& value) {
        // Only the value "custom" is taken here. Any other saved game falls through the chain to
        // the final false and is then read as a level number.
        if (key == "savedgame" && EqualsIgnoreCase(value, "custom")) {
            Add({.Opens = Place::SavedGame, .HasID = false});
        } else if (key == "autogameid") {
            Add({.Opens = Place::AutoGame, .Text = value});
        } else if (key == "tournaments") {
            Add({.Opens = Place::Tournaments});
        } else if (key == "creategame") {
            Add({.Opens = Place::CreateGame,
                 .HasID = false,
                 .SinglePlayer = false,
                 .AsksForName = NameCheck::MultiPlayer});
        } else if (key == "customgame") {
            Add({.Opens = Place::CreateGame, .HasID = false, .SinglePlayer = true});
        } else if (key == "designmapid" || key == "designspecificmapid" || key == "designmaps") {
            Add({.Opens = Place::MapDesigner});
        } else if (key == "chatroom") {
            Add({.Opens = Place::ChatRoom});
        } else if (key == "ladder") {
            // The ladder's page, as the ladders write their links: "Ladder?Ladder=OneVersusOne".
            if (const std::optional<quorvel::Ladder> ladder = quorvel::Ladder::TryFromLinkName(value)) {
                // A name that no ladder has adds nothing, but the key still counts as known.
                Add({.Opens = Place::Ladder, .ID = ladder->ID().GetValue()});
            }
        } else if (key == "id") {
            ReadPageID();
        } else {
            // These four keys are recognised but open nothing, which keeps them out of the
            // unhandled values. False for the rest passes the item on to ReadNumberItem.
            return key == "mygames" || key == "nextgameids" || key == "opengames" || key == "vantor";
        }
        return true;
    }

    bool ReadNumberItem(const std::string& key, int number) {
        const auto add = [&](Place place, NameCheck name = NameCheck::None) {
            Add({.Opens = place, .ID = number, .AsksForName = name});
        };
        if (key == "gameid") {
            Add({.Opens = Place::MultiPlayerGame,
                 .ID = number,
                 .Text = "ParseUrl",
                 .AsksForName = NameCheck::MultiPlayer});
        } else if (key == "level") {
            add(Place::Level);
        } else if (key == "templateid") {
            const std::optional<bool> singlePlayer = SinglePlayer();
            // Whether the game is single-player comes from the rest of the link. A name is asked
            // for unless the link clearly says single-player, so a link that says neither asks as
            // well.
            Add({.Opens = Place::Template,
                 .ID = number,
                 .SinglePlayer = singlePlayer,
                 .AsksForName = singlePlayer == true ? NameCheck::None : NameCheck::MultiPlayer});
        } else if (key == "previewmap") {
            add(Place::MapPreview);
        } else if (key == "createwithmap") {
            Add({.Opens = Place::CreateGame,
                 .ID = number,
                 .SinglePlayer = SinglePlayer().value_or(true),
                 .AsksForName = NameCheck::MultiPlayer});
        } else if (key == "editlevel") {
            add(Place::EditLevel, NameCheck::CommunityLevels);
        } else if (key == "publishlevel") {
            add(Place::PublishLevel, NameCheck::CommunityLevels);
        } else if (key == "viewtournamentcustomscenario") {
            add(Place::TournamentCustomScenario);
        } else if (key == "savedgame") {
            add(Place::SavedGame);
        } else if (key == "serversavedgame") {
            add(Place::ServerSavedGame);
        } else if (key == "tournamentid") {
            add(Place::Tournament, NameCheck::MultiPlayer);
        } else if (key == "playerid") {
            // The key is known everywhere, but it opens something only on the private discussion
            // search page.
            if (Has("discussion/searchprivatediscussions")) {
                add(Place::SearchPrivateDiscussions);
            }
        } else {
            return false;
        }
        return true;
    }

    /// What "id" means depends on the page that it follows.
    void ReadPageID() {
        // The whole link is searched again rather than the item's value, because the page name
        // stands before the question mark. The first marker with digits after it wins.
        if (const auto level = NumberAfter("singleplayer/level?id=")) {
            Add({.Opens = Place::LevelDetails, .ID = *level});
        } else if (const auto tournament = NumberAfter("multiplayer/tournament?id=")) {
            Add({.Opens = Place::Tournament, .ID = *tournament});
        } else if (const auto clan = NumberAfter("clans/?id=")) {
            Add({.Opens = Place::Clan, .ID = *clan});
        } else if (const auto discussion = NumberAfter("discussion/?id=")) {
            AddDiscussion(*discussion);
        }
    }

    void AddDiscussion(int id) {
        // The last offset in the link is used, and a link without one starts at 0.
        const int offset = TryParseInt(DigitsAt(_lowered.rfind("offset="), "offset=")).value_or(0);
        Add({.Opens = Place::Discussion, .ID = id, .Second = offset});
    }

    void Add(Destination destination) { _read.Opens.push_back(std::move(destination)); }

    bool Has(std::string_view marker) const { return ContainsText(_lowered, marker); }

    std::optional<bool> SinglePlayer() const {
        // "multiplayer" wins if both words occur. The result is false for multiplayer, true for
        // singleplayer alone and empty when the link has neither.
        return Has("multiplayer") || Has("singleplayer") ? std::optional(!Has("multiplayer")) : std::nullopt;
    }

    std::optional<int> NumberAfter(std::string_view marker) const {
        // Looks at the first occurrence of the marker only; if that has no digits, later ones
        // aren't tried.
        return TryParseInt(DigitsAt(_lowered.find(marker), marker));
    }

    /// The digits that follow a marker which was found at that position, if it was.
    std::string DigitsAt(std::size_t position, std::string_view marker) const {
        // A missing marker gives an empty string, so callers need no separate check for it.
        const std::string rest = position == std::string::npos ? "" : _lowered.substr(position + marker.size());
        // Stops at the first character that isn't a digit: "12&x=3" gives "12", and "-5" gives an
        // empty string. If nothing but digits remains, the whole rest is kept.
        return rest.substr(0, rest.find_first_not_of("0123456789"));
    }

    std::string _link;
    std::string _lowered;
    ReadLink _read;
};

}  // namespace

ReadLink Read(std::string_view url) {
    FuzzSeeds::Keep("deep_link", url);
    return LinkReader(url).Read();
}

std::optional<std::vector<Destination>> ReadAppLink(std::string_view url) {
    FuzzSeeds::Keep("deep_link", url);
    const std::string rest = ToLower(ContainsText(url, "://") ? SharedUtility::EverythingAfter(url, "://") : url);
    const bool isGame = rest.starts_with("game?id=");
    if (!isGame && !rest.starts_with("level?id=")) {
        // Empty means "not this form", which lets the caller try the general rules. The empty list
        // returned below means the form was right but the id unusable.
        return std::nullopt;
    }
    const std::optional<int> id = TryParseInt(SharedUtility::EverythingAfter(rest, "="));
    if (!id) {
        return std::vector<Destination>();
    }
    if (isGame) {
        return std::vector{
            Destination{.Opens = Place::MultiPlayerGame, .ID = *id, .Text = "DeepLink " + std::string(url)}};
    }
    return std::vector{Destination{.Opens = Place::Level, .ID = *id}};
}

}  // namespace quorvel::LinkReading
