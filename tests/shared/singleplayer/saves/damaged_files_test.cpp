/*
 * Runs each damaged input through two guarded phases, loading and then play, and expects an empty
 * list of faults at the end. `Damage` makes the input from a sound original, and `Outcome::Try`
 * sorts what a phase throws: a refusal while loading is counted and passed on so that the loop
 * skips to the next case, while an error in play is a fault. `Play` drives what has loaded through
 * turns, views and saving. A separate test damages a save in two chosen ways and pins the exact
 * refusal.
 */
#include <cstdlib>
#include <random>

#include <gmock/gmock.h>

#include "shared/authority/local/local_host.hpp"
#include "shared/authority/mods/mod_hooks.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/singleplayer/saves/saved_spe_game.hpp"
#include "tests/support/authority/local_game.hpp"

// Saves and maps damaged at random, from a fixed seed: each is refused with a message that says so, or is whole
// enough to play on. No damage may reach one of the game's own assertions.
namespace quorvel::test {
namespace {

/// The seeded generator's draws, the same on every machine.
class Damage {
public:
    explicit Damage(std::uint32_t seed) : _engine(seed) {}

    // Takes the remainder of the raw draw, as the standard fixes the output of `mt19937` but not
    // that of its distributions, which may differ between libraries. A bound of 0 gives 0 and
    // avoids a division by zero; no draw is used up then.
    std::size_t Below(std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(_engine() % bound); }

    /// Breaks a saved game's text: values of attributes turn into edge cases or into each other, attributes and
    /// elements go missing or come twice, bytes change, and the end is cut.
    std::string Text(std::string text) {
        // One to three changes, each made to the result of the one before.
        const int times = 1 + static_cast<int>(Below(3));
        for (int time = 0; time < times; ++time) {
            MutateText(text);
        }
        return text;
    }

    Bytes Binary(Bytes bytes) {
        const int times = 1 + static_cast<int>(Below(3));
        // A cut at 0 or the removal of the last byte empties the input; the loop then stops, since
        // there is no index left to draw.
        for (int time = 0; time < times && !bytes.empty(); ++time) {
            const std::size_t at = Below(bytes.size());
            switch (Below(6)) {
                case 0: bytes[at] = static_cast<std::uint8_t>(_engine()); break;
                case 1: bytes[at] ^= static_cast<std::uint8_t>(1u << Below(8)); break;
                // The edges of a byte: zero, all bits set, and the largest and smallest signed
                // values.
                case 2: bytes[at] = std::array<std::uint8_t, 4>{0x00, 0xFF, 0x7F, 0x80}[Below(4)]; break;
                case 3: bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at)); break;
                case 4:
                    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(_engine()));
                    break;
                default: bytes.resize(at); break;
            }
        }
        return bytes;
    }

private:
    // Half open: `End` is the index of the closing quote. A span holds only until the text
    // changes, so `MutateText` collects them afresh each time.
    struct Span {
        std::size_t Begin;
        std::size_t End;
    };

    /// The values of the attributes, as spans of the text.
    static std::vector<Span> Values(const std::string& text) {
        std::vector<Span> values;
        // In a="12" the match is at 1, so the value runs from 3 to 5. An empty value gives an
        // empty span, which can still be replaced. A value without a closing quote ends the
        // search.
        for (std::size_t at = text.find("=\""); at != std::string::npos; at = text.find("=\"", at + 1)) {
            const std::size_t end = text.find('"', at + 2);
            if (end == std::string::npos) {
                break;
            }
            values.push_back({at + 2, end});
        }
        return values;
    }

    // Of eight equal draws, three put in an edge case, two copy another value, and one each
    // removes, doubles or changes a byte.
    void MutateText(std::string& text) {
        // The long numbers lie just outside a type's range: 18446744073709551616 is 2^64,
        // 2147483648 is one above the largest 32-bit int and -2147483649 one below the smallest.
        // Others try spaces, fractions, words and lists where a plain number may be due.
        static const std::array<const char*, 22> kEdges{
            "-1",         "0",           "1",     "2",    "-2", "3",  "18446744073709551616",
            "2147483648", "-2147483649", "1e308", "NaN",  "",   " 5", "5 ",
            "abc",        "999999",      "1.5",   "True", "-0", "99", "1;1",
            "2;2;7"};
        const std::vector<Span> values = Values(text);
        // With no attribute value to aim at, the text is cut short instead; an empty text stays
        // empty, as `Below(0)` is 0.
        if (values.empty()) {
            text.resize(Below(text.size()));
            return;
        }
        const Span value = values[Below(values.size())];
        switch (Below(8)) {
            case 0:
            case 1:
            case 2: text.replace(value.Begin, value.End - value.Begin, kEdges[Below(kEdges.size())]); break;
            case 3:
            case 4: {
                const Span other = values[Below(values.size())];
                // `substr` makes a copy first, so the replacement is unaffected as the text
                // shifts. The other value stays as it was, and drawing the same span twice changes
                // nothing.
                text.replace(value.Begin, value.End - value.Begin, text.substr(other.Begin, other.End - other.Begin));
                break;
            }
            case 5: {
                // The whole element around the value, or only the attribute, goes.
                const std::size_t open = text.rfind('<', value.Begin);
                const std::size_t close = text.find('>', value.End);
                // Only an element that closes itself with "/>" is removed whole. Taking just the
                // start tag of one with content would leave its end tag behind, so there the
                // attribute goes instead.
                if (open != std::string::npos && close != std::string::npos && text[close - 1] == '/') {
                    text.erase(open, close - open + 1);
                } else {
                    // Starts at the space before the attribute's name and ends after the closing
                    // quote: in ` a="12"` that is 0 to 6, seven characters.
                    const std::size_t name = text.rfind(' ', value.Begin);
                    text.erase(name, value.End + 1 - name);
                }
                break;
            }
            case 6: {
                const std::size_t open = text.rfind('<', value.Begin);
                const std::size_t close = text.find('>', value.End);
                // Other elements are left alone, as a second start tag would have no end tag of
                // its own.
                if (open != std::string::npos && close != std::string::npos && text[close - 1] == '/') {
                    text.insert(close + 1, text.substr(open, close - open + 1));
                }
                break;
            }
            default: text[Below(text.size())] = static_cast<char>(_engine()); break;
        }
    }

    // All draws advance this one state, so adding or dropping a draw changes the damage in every
    // later case.
    std::mt19937 _engine;
};

// The variable sets the number of cases; text that is not a number gives 0 from `atoi`, and the
// loop then runs no case.
int Count(const char* variable, int fallback) {
    const char* value = std::getenv(variable);
    return value ? std::atoi(value) : fallback;
}

/// What the player would be told, or the fault: damage must never reach an assertion of the game's own.
struct Outcome {
    int Refused = 0;
    int Played = 0;
    std::vector<std::string> Faults;

    // Runs one phase of a case. Assertions and lack of memory are faults in both phases and are
    // not passed on. Other exceptions depend on `loading`: they are a refusal while loading,
    // counted and thrown again, but a fault in play, because input that was accepted has to be
    // playable.
    template <class Body>
    void Try(const std::string& what, Body body, bool loading) {
        try {
            body();
            // A load that succeeds is not counted yet; the case counts as played only once its
            // second phase ends.
            if (loading) {
                return;
            }
            ++Played;
        } catch (const AssertFailedException& error) {
            Faults.push_back(fmt::format("{}: {}", what, error.what()));
        } catch (const std::bad_alloc&) {
            // Needs its own handler ahead of the general one, because `bad_alloc` is a
            // `std::exception` and would otherwise pass for a refusal while loading.
            Faults.push_back(what + ": out of memory");
        } catch (const std::exception& error) {
            if (!loading) {
                Faults.push_back(fmt::format("{} loaded, then failed in play: {}", what, error.what()));
            } else {
                ++Refused;
                throw;
            }
        }
    }
};

/// A mod host that runs no code, and counts the hooks that the game asks it to run.
struct CountedMods {
    // Puts a mod into the current host's cache and has the host make contexts that count into this
    // object. The factory captures `this`, so the object must stay where it is, and copying is
    // ruled out below.
    explicit CountedMods(ModIDType id) : Id(id) {
        LocalHost& host = LocalHost::Current();
        host.ModCache[id] = std::make_shared<Mod>(Mod::Create(id, PlayerIDType(7), "Counted", ""));
        host.CreateModContext = [this](const ModContextOptions&) { return std::make_unique<Context>(*this); };
    }
    // Takes both entries out again, or the host would keep a factory that points to a dead object.
    ~CountedMods() {
        LocalHost& host = LocalHost::Current();
        host.ModCache.erase(Id);
        host.CreateModContext = nullptr;
    }
    CountedMods(const CountedMods&) = delete;
    CountedMods& operator=(const CountedMods&) = delete;

    struct Context final : IModContext {
        explicit Context(CountedMods& counted) : Counted(counted) {}
        bool InvokeHook(ServerGame&, ModHook, const ModHookArguments&, std::optional<ModIDType>) override {
            ++Counted.Hooks;
            return false;
        }
        CountedMods& Counted;
    };

    ModIDType Id;
    int Hooks = 0;
};

// Five territories in a line with a bonus at each end and territory 3 in neither. Both players are
// bots, so turns need no orders from outside.
GameZk SmallGame() {
    return GameBuilder(MapBuilder::Line(5).Bonus(1, 3, {1, 2}).Bonus(2, 2, {4, 5})).AI(1).AI(2);
}

/// A few turns of play: the bots plan, the turn is resolved, and each player's view of it is made.
void Play(ServerGameSP& game) {
    // Stops early if the game ends; the views and the saving below run all the same.
    for (int turn = 0; turn < 2 && game.Game.State != GameState::Finished; ++turn) {
        game.TakeAiTurns();
    }
    for (const PlayerIDType player : Keys(game.Game.Players)) {
        game.GetGameStandingsForPlayer({game.Game.NumberOfTurns}, player);
    }
    // The results are dropped: what counts is that saving the played game does not throw.
    SerializeSPEGame::SerializeBody(game);
    SerializeSPEGame::SerializeHeader(game.CreateGameInfoSPE(), std::nullopt);
}

TEST(DamagedFiles, SavedGamesAreRefusedOrPlayOn) {
    const GameZk start = SmallGame();
    ServerGameSP good = HostGame(start, StandingBuilder(start).Own(1, {1, 2}, 5).Own(2, {4, 5}, 5));
    good.TakeAiTurns();
    const std::string body = SerializeSPEGame::SerializeBody(good);
    const std::shared_ptr<const MapDetails> map = good.Game.SharedMap();

    Damage damage(20260101);
    Outcome outcome;
    const int saves = Count("QUORVEL_DAMAGED_SAVES", 6000);
    for (int index = 0; index < saves; ++index) {
        // The sound body is copied for each case, so damage does not build up from one save to the
        // next.
        const std::string damaged = damage.Text(body);
        const std::string what = fmt::format("Save {}", index);
        std::optional<ServerGameSP> game;
        try {
            outcome.Try(
                what, [&] { game.emplace(SavedSPEGame::LoadGameFromBody(damaged, map)); }, true);
        } catch (const std::exception&) {
            continue;
        }
        // A load that ended in a fault does not throw out of `Try`, so the game can still be empty
        // here.
        if (game) {
            outcome.Try(
                what, [&] { Play(*game); }, false);
        }
    }
    EXPECT_THAT(outcome.Faults, testing::IsEmpty());
    // Setting this variable to any value prints the faults one by one, each cut to 200 characters.
    if (std::getenv("QUORVEL_DAMAGED_SHOW")) {
        for (const std::string& fault : outcome.Faults) {
            std::cout << fault.substr(0, 200) << "\n";
        }
    }
    std::cout << fmt::format("{} damaged saves: {} refused, {} played on, {} faults\n", saves, outcome.Refused,
                             outcome.Played, outcome.Faults.size());
}

TEST(DamagedFiles, ASaveIsPlayedOnWithItsModsAndRefusedInThePlayersWordsWhenItCannotBe) {
    const CountedMods mods(ModIDType(5));
    GameBuilder builder(MapBuilder::Line(5).Bonus(1, 3, {1, 2}).Bonus(2, 2, {4, 5}));
    builder.AI(1).AI(2).Settings([](GameSettings& settings) { settings.Mods[ModIDType(5)] = {ModIDType(5)}; });
    const GameZk start = builder;
    ServerGameSP good = HostGame(start, StandingBuilder(start).Own(1, {1, 2}, 5).Own(2, {4, 5}, 5));
    good.TakeAiTurns();
    const std::string body = SerializeSPEGame::SerializeBody(good);
    const std::shared_ptr<const MapDetails> map = good.Game.SharedMap();

    // Taken after the good game was hosted and played, so that only hooks run by loading are
    // compared.
    const int before = mods.Hooks;
    const ServerGameSP loaded = SavedSPEGame::LoadGameFromBody(body, map);
    EXPECT_GT(mods.Hooks, before) << "the mods' hooks ran as the check played on";
    EXPECT_EQ(loaded.Game.NumberOfTurns, good.Game.NumberOfTurns) << "on a copy";

    // Each of these loaded once and then failed in play, with an error of the game's own.
    const std::size_t previous = body.find("<PreviousTurnStanding");
    ASSERT_NE(previous, std::string::npos);
    const std::string closing = "</PreviousTurnStanding>";
    std::string withoutPrevious = body;
    // The length runs from the start of the opening tag to the end of the closing one, so the
    // element goes with its content and the rest stays well formed.
    withoutPrevious.erase(previous, body.find(closing) + closing.size() - previous);
    const std::size_t ai = body.find(R"( AIType=")");
    ASSERT_NE(ai, std::string::npos);
    std::string unknownBot = body;
    // The search text is 9 characters long, so `ai + 9` is where the value starts, and the closing
    // quote is sought from there. Only the first bot's type is replaced.
    unknownBot.replace(ai, body.find('"', ai + 9) + 1 - ai, R"( AIType="99")");
    for (const std::string& damaged : {withoutPrevious, unknownBot}) {
        EXPECT_THAT([&] { SavedSPEGame::LoadGameFromBody(damaged, map); },
                    testing::ThrowsMessage<FormatError>(
                        testing::StrEq("This saved game is damaged: it cannot be played on from where it was saved")));
    }
}

TEST(DamagedFiles, MapFilesAreRefusedOrPlayOn) {
    const Bytes bytes = SerializeBinaryHelper(*SmallGame().SharedMap());
    Damage damage(20260102);
    Outcome outcome;
    const int maps = Count("QUORVEL_DAMAGED_MAPS", 4000);
    GameTemplate rules = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
    for (int index = 0; index < maps; ++index) {
        const Bytes damaged = damage.Binary(bytes);
        const std::string what = fmt::format("Map {}", index);
        std::optional<MapDetails> map;
        try {
            outcome.Try(
                what, [&] { map.emplace(MapDetails::ReadChecked(damaged)); }, true);
        } catch (const std::exception&) {
            continue;
        }
        // Starting the game belongs to play and not to loading: a map that passed `ReadChecked`
        // but cannot be started is a fault, not a refusal.
        outcome.Try(
            what,
            [&] {
                ServerGameSP game = StartLocalGame(rules, *map);
                Play(game);
            },
            false);
    }
    EXPECT_THAT(outcome.Faults, testing::IsEmpty());
    std::cout << fmt::format("{} damaged maps: {} refused, {} played on, {} faults\n", maps, outcome.Refused,
                             outcome.Played, outcome.Faults.size());
}

}  // namespace
}  // namespace quorvel::test
