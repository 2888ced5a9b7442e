/*
 * Matches Lua patterns for find, match, gmatch and gsub by recursive backtracking, counting the
 * work as it goes. The entry functions take views into Lua's strings, fill a Matcher and call
 * Match at one source position after another, setting Level back to 0 before each attempt. Match
 * walks the pattern and leaves repeats and captures to helpers, which call Match again for the
 * rest of the pattern; null means backtrack, a pointer is the end of the match. The captures left
 * in the Matcher are then pushed as results.
 */
#include "shared/mods/host/lua_patterns.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include <lua.hpp>

#include "shared/mods/host/lua_metering.hpp"
#include "shared/mods/host/lua_strings.hpp"

namespace quorvel::mods {
namespace {

// Lua's own pattern functions backtrack inside C, where no instruction is counted, so a pattern such as
// string.rep('a?', 30) .. string.rep('a', 30) could run for ages. These do the same matching, step by step, and
// charge every step to the run's budget.

constexpr int kMaxCaptures = 32;
// The most calls of Match that may be nested, which bounds the C stack: the 201st fails.
constexpr int kMaxDepth = 200;
constexpr int kCapUnfinished = -1;
constexpr int kCapPosition = -2;
constexpr char kEscape = '%';
// A pattern for find with none of these is searched for as plain text. As ')' is absent, find
// takes a lone ')' as text, while Match raises an error on it.
constexpr std::string_view kSpecials = "^$*+?.([%-";
/// Steps are charged in batches, which keeps the count cheap.
constexpr int kChargeBatch = 256;

// The pointers lead into strings that Lua owns, which must stay on the stack or in an upvalue
// meanwhile. Lua ends its strings with a zero byte, so the code may look at the byte just past the
// end.
struct Matcher {
    lua_State* State;
    const char* SourceBegin;
    const char* SourceEnd;
    const char* PatternEnd;
    const std::function<void(std::int64_t)>* Charge;
    int Depth = kMaxDepth;
    int Level = 0;
    std::int64_t Steps = 0;
    struct {
        const char* Init;
        // Zero or more for a finished capture, otherwise one of the two negative marks above.
        std::ptrdiff_t Length;
    } Capture[kMaxCaptures];

    void Step() {
        // Read can carry the count past 256 in one go, hence the test for at least; the whole sum
        // is then charged.
        if (++Steps >= kChargeBatch) {
            (*Charge)(std::exchange(Steps, 0));
        }
    }
    /// A step that reads so many bytes of the pattern or the source at once.
    void Read(std::ptrdiff_t bytes) {
        // A position capture has the length -2, which MatchCapture passes on as it is; it counts
        // as zero here instead of becoming a huge unsigned size.
        Steps += TextWork(static_cast<std::size_t>(std::max<std::ptrdiff_t>(bytes, 0)));
        Step();
    }
};

// Turns the digit of a back reference into an index, '1' into 0. It refuses '0' and a capture that
// is not yet closed, such as the one "%1" names in "(a%1)", whose length is not known.
int CheckCapture(Matcher& m, int letter) {
    const int index = letter - '1';
    if (index < 0 || index >= m.Level || m.Capture[index].Length == kCapUnfinished) {
        return luaL_error(m.State, "invalid capture index %%%d", index + 1);
    }
    return index;
}

// Finds the innermost open capture by going down from the newest: in "((a)b)" the first ')' closes
// index 1, the second index 0. Position captures carry another mark and are passed over.
int CaptureToClose(Matcher& m) {
    int level = m.Level;
    for (--level; level >= 0; --level) {
        if (m.Capture[level].Length == kCapUnfinished) {
            return level;
        }
    }
    return luaL_error(m.State, "invalid pattern capture");
}

// Gives the place just after the single item at `p`, where a repeat sign may stand: two bytes on
// for "%d", one for a plain character, past the ']' for a set.
const char* ClassEnd(Matcher& m, const char* p) {
    switch (*p++) {
        case kEscape:
            if (p == m.PatternEnd) {
                luaL_error(m.State, "malformed pattern (ends with '%%')");
            }
            return p + 1;
        case '[': {
            const char* start = p;
            if (*p == '^') {
                ++p;
            }
            // The body runs before ']' is looked for, so a ']' directly after '[' or '[^' belongs
            // to the set: "[]]" matches a ']'.
            do {
                if (p == m.PatternEnd) {
                    luaL_error(m.State, "malformed pattern (missing ']')");
                }
                if (*(p++) == kEscape && p < m.PatternEnd) {
                    ++p;
                }
            } while (*p != ']');
            m.Read(p - start);
            return p + 1;
        }
        default: return p;
    }
}

bool MatchClass(int c, int cl) {
    bool result = false;
    switch (std::tolower(cl)) {
        case 'a': result = std::isalpha(c); break;
        case 'c': result = std::iscntrl(c); break;
        case 'd': result = std::isdigit(c); break;
        case 'g': result = std::isgraph(c); break;
        case 'l': result = std::islower(c); break;
        case 'p': result = std::ispunct(c); break;
        case 's': result = std::isspace(c); break;
        case 'u': result = std::isupper(c); break;
        case 'w': result = std::isalnum(c); break;
        case 'x': result = std::isxdigit(c); break;
        // Anything else after '%' stands for itself, so "%." matches a dot. Returning here skips
        // the negation below, which is meant for class letters alone.
        default: return cl == c;
    }
    return std::isupper(cl) ? !result : result;
}

// `p` is at the '[' and `end` at the closing ']', not after it. `found` is the answer for a hit,
// so after '^' a hit gives false and running out gives true.
bool MatchBracketClass(int c, const char* p, const char* end) {
    bool found = true;
    if (*(p + 1) == '^') {
        found = false;
        ++p;
    }
    while (++p < end) {
        if (*p == kEscape) {
            ++p;
            if (MatchClass(c, static_cast<unsigned char>(*p))) {
                return found;
            }
        } else if (*(p + 1) == '-' && p + 2 < end) {
            // A '-' makes a range only when another byte of the set follows it: "[a-z]" is a
            // range, while "[a-]" holds 'a' and '-'.
            p += 2;
            if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p)) {
                return found;
            }
        } else if (static_cast<unsigned char>(*p) == c) {
            return found;
        }
    }
    return !found;
}

// Tests one source byte against the item from `p` to `ep`. At the end of the source even '.'
// fails, which is what stops the repeats there.
bool SingleMatch(Matcher& m, const char* s, const char* p, const char* ep) {
    if (s >= m.SourceEnd) {
        return false;
    }
    const int c = static_cast<unsigned char>(*s);
    switch (*p) {
        case '.': return true;
        case kEscape: return MatchClass(c, static_cast<unsigned char>(*(p + 1)));
        case '[': m.Read(ep - p); return MatchBracketClass(c, p, ep - 1);
        default: return static_cast<unsigned char>(*p) == c;
    }
}

const char* Match(Matcher& m, const char* s, const char* p);

// `p` is at the two delimiters. For "%b()" on "(a(b)c)d" the depth goes 1, 2, 1, 0 and the result
// points at 'd'.
const char* MatchBalance(Matcher& m, const char* s, const char* p) {
    if (p >= m.PatternEnd - 1) {
        luaL_error(m.State, "malformed pattern (missing arguments to '%%b')");
    }
    if (*s != *p) {
        return nullptr;
    }
    const char open = *p;
    const char close = *(p + 1);
    int depth = 1;
    while (++s < m.SourceEnd) {
        m.Step();
        // The closing byte is tested first, so that equal delimiters work: "%b||" ends at the next
        // '|' instead of nesting deeper.
        if (*s == close) {
            if (--depth == 0) {
                return s + 1;
            }
        } else if (*s == open) {
            ++depth;
        }
    }
    return nullptr;
}

// Takes as many bytes as fit, then gives them back one by one until the rest of the pattern
// matches. "a*ab" on "aaab" takes three, fails on the rest, and succeeds with two.
const char* MaxExpand(Matcher& m, const char* s, const char* p, const char* ep) {
    std::ptrdiff_t count = 0;
    while (SingleMatch(m, s + count, p, ep)) {
        m.Step();
        ++count;
    }
    while (count >= 0) {
        m.Step();
        if (const char* result = Match(m, s + count, ep + 1)) {
            return result;
        }
        --count;
    }
    return nullptr;
}

// Tries the rest of the pattern first and takes one more byte only when that fails, so the
// shortest repeat wins.
const char* MinExpand(Matcher& m, const char* s, const char* p, const char* ep) {
    for (;;) {
        m.Step();
        if (const char* result = Match(m, s, ep + 1)) {
            return result;
        }
        if (!SingleMatch(m, s, p, ep)) {
            return nullptr;
        }
        ++s;
    }
}

// The rest of the pattern is matched inside this call, so that a failure can drop the capture
// before an earlier choice is tried again.
const char* StartCapture(Matcher& m, const char* s, const char* p, int what) {
    if (m.Level >= kMaxCaptures) {
        luaL_error(m.State, "too many captures");
    }
    m.Capture[m.Level].Init = s;
    m.Capture[m.Level].Length = what;
    ++m.Level;
    const char* result = Match(m, s, p);
    if (!result) {
        --m.Level;
    }
    return result;
}

const char* EndCapture(Matcher& m, const char* s, const char* p) {
    const int level = CaptureToClose(m);
    m.Capture[level].Length = s - m.Capture[level].Init;
    const char* result = Match(m, s, p);
    if (!result) {
        // Opens the capture again, because backtracking may reach this ')' once more from another
        // source position.
        m.Capture[level].Length = kCapUnfinished;
    }
    return result;
}

const char* MatchCapture(Matcher& m, const char* s, int letter) {
    const int level = CheckCapture(m, letter);
    const auto length = static_cast<std::size_t>(m.Capture[level].Length);
    m.Read(static_cast<std::ptrdiff_t>(length));
    // The room left is compared first, which keeps memcmp within the source. The -2 of a position
    // capture becomes a huge size that does not fit, so a back reference to one does not match.
    if (static_cast<std::size_t>(m.SourceEnd - s) >= length && std::memcmp(m.Capture[level].Init, s, length) == 0) {
        return s + length;
    }
    return nullptr;
}

// Plain items advance in the loop, while captures and tried repeats recurse, so a long literal
// pattern uses no depth. A `break` in the first switch leads to the single-item code below it, a
// `continue` to the next item. Every return must first give back its unit of Depth, or later
// attempts would run out.
const char* Match(Matcher& m, const char* s, const char* p) {
    if (m.Depth-- == 0) {
        luaL_error(m.State, "pattern too complex");
    }
    m.Step();
    while (p != m.PatternEnd) {
        switch (*p) {
            case '(':
                s = *(p + 1) == ')' ? StartCapture(m, s, p + 2, kCapPosition)
                                    : StartCapture(m, s, p + 1, kCapUnfinished);
                ++m.Depth;
                return s;
            case ')':
                s = EndCapture(m, s, p + 1);
                ++m.Depth;
                return s;
            case '$':
                // '$' is an anchor only as the last byte of the pattern; elsewhere it is matched
                // as itself.
                if (p + 1 == m.PatternEnd) {
                    ++m.Depth;
                    return s == m.SourceEnd ? s : nullptr;
                }
                break;
            case kEscape:
                if (*(p + 1) == 'b') {
                    s = MatchBalance(m, s, p + 2);
                    if (s) {
                        p += 4;
                        continue;
                    }
                    ++m.Depth;
                    return nullptr;
                }
                if (*(p + 1) == 'f') {
                    p += 2;
                    if (*p != '[') {
                        luaL_error(m.State, "missing '[' after '%%f' in pattern");
                    }
                    const char* ep = ClassEnd(m, p);
                    m.Read(2 * (ep - p));
                    // A frontier lies where the byte before is outside the set and the current one
                    // inside: "%f[%w]" fits before the 'c' of "a cat". Beyond either end a zero
                    // byte is assumed, so a word at the very start has a frontier too.
                    const int previous = s == m.SourceBegin ? '\0' : static_cast<unsigned char>(*(s - 1));
                    const int current = s < m.SourceEnd ? static_cast<unsigned char>(*s) : '\0';
                    if (!MatchBracketClass(previous, p, ep - 1) && MatchBracketClass(current, p, ep - 1)) {
                        p = ep;
                        continue;
                    }
                    ++m.Depth;
                    return nullptr;
                }
                if (std::isdigit(static_cast<unsigned char>(*(p + 1)))) {
                    s = MatchCapture(m, s, static_cast<unsigned char>(*(p + 1)));
                    if (s) {
                        p += 2;
                        continue;
                    }
                    ++m.Depth;
                    return nullptr;
                }
                break;
            default: break;
        }
        const char* ep = ClassEnd(m, p);
        if (!SingleMatch(m, s, p, ep)) {
            // A failed item is no failure where zero copies are allowed; '+' is absent because it
            // needs one.
            if (*ep == '*' || *ep == '?' || *ep == '-') {
                p = ep + 1;
                continue;
            }
            s = nullptr;
        } else {
            switch (*ep) {
                case '?': {
                    // The byte is taken first, in a nested call; if the rest then fails, the loop
                    // goes on from the same `s` without it.
                    if (const char* result = Match(m, s + 1, ep + 1)) {
                        s = result;
                    } else {
                        p = ep + 1;
                        continue;
                    }
                    break;
                }
                case '+': s = MaxExpand(m, s + 1, p, ep); break;
                case '*': s = MaxExpand(m, s, p, ep); break;
                case '-': s = MinExpand(m, s, p, ep); break;
                default:
                    ++s;
                    p = ep;
                    continue;
            }
        }
        ++m.Depth;
        return s;
    }
    ++m.Depth;
    return s;
}

// Without captures, index 0 stands for the whole match from `s` to `e`, which is what "%1" and a
// table lookup in gsub then get.
void PushOneCapture(Matcher& m, int index, const char* s, const char* e) {
    if (index >= m.Level) {
        if (index == 0) {
            lua_pushlstring(m.State, s, static_cast<std::size_t>(e - s));
        } else {
            luaL_error(m.State, "invalid capture index");
        }
        return;
    }
    const std::ptrdiff_t length = m.Capture[index].Length;
    if (length == kCapUnfinished) {
        luaL_error(m.State, "unfinished capture");
    }
    if (length == kCapPosition) {
        lua_pushinteger(m.State, m.Capture[index].Init - m.SourceBegin + 1);
    } else {
        lua_pushlstring(m.State, m.Capture[index].Init, static_cast<std::size_t>(length));
    }
}

int PushCaptures(Matcher& m, const char* s, const char* e) {
    // A null `s` asks for real captures only; find passes it, having already pushed the two
    // positions.
    const int count = (m.Level == 0 && s) ? 1 : m.Level;
    luaL_checkstack(m.State, count, "too many captures");
    for (int index = 0; index < count; ++index) {
        PushOneCapture(m, index, s, e);
    }
    return count;
}

// Reads the charge function from upvalue 1, so it does not suit GmatchStep, whose upvalue 1 is the
// source.
Matcher MakeMatcher(lua_State* state, std::string_view source, std::string_view pattern) {
    Matcher m{};
    m.State = state;
    m.SourceBegin = source.data();
    m.SourceEnd = source.data() + source.size();
    m.PatternEnd = pattern.data() + pattern.size();
    m.Charge = static_cast<const std::function<void(std::int64_t)>*>(lua_touserdata(state, lua_upvalueindex(1)));
    return m;
}

std::string_view Text(lua_State* state, int index) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(state, index, &length);
    return {text, length};
}

/// A position counted from 1, or from the end when negative. Positions are read through `CheckedInteger`, so that
/// negating one cannot overflow.
std::size_t StartPosition(std::int64_t position, std::size_t length) {
    if (position >= 0) {
        return static_cast<std::size_t>(position);
    }
    // With a length of 5, -2 gives 4, while -9 lies before the start and gives 0, which FindAux
    // raises to 1.
    if (static_cast<std::uint64_t>(-position) > length) {
        return 0;
    }
    return length - static_cast<std::size_t>(-position) + 1;
}

int FindAux(lua_State* state, bool find) {
    const std::string_view source = Text(state, 1);
    const std::string_view pattern = Text(state, 2);
    std::size_t init = StartPosition(CheckedInteger(state, 3, 1), source.size());
    if (init < 1) {
        init = 1;
    }
    // One past the end is allowed, as an empty match can lie there: for "abc", 4 is searched and 5
    // gives nil.
    if (init > source.size() + 1) {
        lua_pushnil(state);
        return 1;
    }
    if (find && (lua_toboolean(state, 4) || pattern.find_first_of(kSpecials) == std::string_view::npos)) {
        // The charge covers the bytes from the start position to the end of the hit, or of the
        // source, plus the pattern. "wor" in "hello world" makes 9 + 3 = 12 bytes and returns 7
        // and 9.
        const std::size_t at = FindText(source, pattern, init - 1);
        (*MakeMatcher(state, source, pattern).Charge)(TextWork(
            (at == std::string_view::npos ? source.size() : at + pattern.size()) - (init - 1) + pattern.size()));
        if (at == std::string_view::npos) {
            lua_pushnil(state);
            return 1;
        }
        lua_pushinteger(state, static_cast<lua_Integer>(at + 1));
        lua_pushinteger(state, static_cast<lua_Integer>(at + pattern.size()));
        return 2;
    }
    Matcher m = MakeMatcher(state, source, pattern);
    // Match does not know '^' as an anchor, so it is skipped here and limits the loop to one
    // attempt, made at `init`, not at the start of the source.
    const bool anchor = !pattern.empty() && pattern.front() == '^';
    const char* p = pattern.data() + (anchor ? 1 : 0);
    const char* s = source.data() + init - 1;
    do {
        m.Level = 0;
        if (const char* e = Match(m, s, p)) {
            if (find) {
                lua_pushinteger(state, s - source.data() + 1);
                lua_pushinteger(state, e - source.data());
                return PushCaptures(m, nullptr, nullptr) + 2;
            }
            return PushCaptures(m, s, e);
        }
    } while (s++ < m.SourceEnd && !anchor);
    lua_pushnil(state);
    return 1;
}

int Find(lua_State* state) {
    return FindAux(state, true);
}

int MatchFunction(lua_State* state) {
    return FindAux(state, false);
}

// The pattern is passed on whole, so here a leading '^' is no anchor and matches a '^' in the
// source.
int GmatchStep(lua_State* state) {
    const std::string_view source = Text(state, lua_upvalueindex(1));
    const std::string_view pattern = Text(state, lua_upvalueindex(2));
    lua_pushvalue(state, lua_upvalueindex(4));
    Matcher m{};
    m.State = state;
    m.SourceBegin = source.data();
    m.SourceEnd = source.data() + source.size();
    m.PatternEnd = pattern.data() + pattern.size();
    m.Charge = static_cast<const std::function<void(std::int64_t)>*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    for (auto at = static_cast<std::size_t>(lua_tointeger(state, lua_upvalueindex(3))); at <= source.size(); ++at) {
        m.Level = 0;
        const char* s = source.data() + at;
        if (const char* e = Match(m, s, pattern.data())) {
            std::size_t next = static_cast<std::size_t>(e - source.data());
            // An empty match moves the next start on by one, or it would be found again forever:
            // "x*" on "ab" matches at offsets 0, 1 and 2, and 3 ends the iteration.
            if (e == s) {
                ++next;
            }
            lua_pushinteger(state, static_cast<lua_Integer>(next));
            lua_replace(state, lua_upvalueindex(3));
            return PushCaptures(m, s, e);
        }
    }
    return 0;
}

int Gmatch(lua_State* state) {
    luaL_checkstring(state, 1);
    luaL_checkstring(state, 2);
    // Drops extra arguments, so that the closure's four upvalues are the source, the pattern, the
    // next offset and the charge function, in the order GmatchStep reads them.
    lua_settop(state, 2);
    lua_pushinteger(state, 0);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_pushcclosure(state, GmatchStep, 4);
    return 1;
}

// luaL_Buffer may keep pieces of its text on the stack, so each path must leave nothing there but
// the one value that luaL_addvalue takes.
void AddValue(Matcher& m, luaL_Buffer& buffer, const char* s, const char* e, int replacement) {
    lua_State* state = m.State;
    if (replacement == LUA_TSTRING || replacement == LUA_TNUMBER) {
        std::size_t length = 0;
        const char* text = lua_tolstring(state, 3, &length);
        for (std::size_t index = 0; index < length; ++index) {
            m.Step();
            if (text[index] != kEscape) {
                luaL_addchar(&buffer, text[index]);
                continue;
            }
            ++index;
            if (index >= length || !std::isdigit(static_cast<unsigned char>(text[index]))) {
                // After '%' only a digit or a second '%' is accepted: "5%%" gives "5%", and a
                // single '%' at the end is an error.
                if (index < length && text[index] == kEscape) {
                    luaL_addchar(&buffer, text[index]);
                    continue;
                }
                luaL_error(state, "invalid use of '%c' in replacement string", kEscape);
            }
            if (text[index] == '0') {
                luaL_addlstring(&buffer, s, static_cast<std::size_t>(e - s));
            } else {
                PushOneCapture(m, text[index] - '1', s, e);
                luaL_addvalue(&buffer);
            }
        }
        return;
    }
    if (replacement == LUA_TFUNCTION) {
        lua_pushvalue(state, 3);
        const int count = PushCaptures(m, s, e);
        lua_call(state, count, 1);
    } else {
        PushOneCapture(m, 0, s, e);
        lua_gettable(state, 3);
    }
    // nil or false keeps the matched text. lua_isstring also accepts numbers, which are added as
    // text.
    if (!lua_toboolean(state, -1)) {
        lua_pop(state, 1);
        lua_pushlstring(state, s, static_cast<std::size_t>(e - s));
    } else if (!lua_isstring(state, -1)) {
        luaL_error(state, "invalid replacement value (a %s)", luaL_typename(state, -1));
    }
    luaL_addvalue(&buffer);
}

int Gsub(lua_State* state) {
    const std::string_view source = Text(state, 1);
    std::string_view pattern = Text(state, 2);
    const int replacement = lua_type(state, 3);
    // The default limit cuts nothing off: each pass advances by at least a byte or ends the loop,
    // so size + 1 matches are the most. An empty pattern on "ab" with "-" gives "-a-b-" and 3.
    const std::int64_t most = CheckedInteger(state, 4, static_cast<std::int64_t>(source.size()) + 1);
    luaL_argcheck(state,
                  replacement == LUA_TNUMBER || replacement == LUA_TSTRING || replacement == LUA_TFUNCTION ||
                      replacement == LUA_TTABLE,
                  3, "string/function/table expected");
    const bool anchor = !pattern.empty() && pattern.front() == '^';
    if (anchor) {
        pattern.remove_prefix(1);
    }
    Matcher m = MakeMatcher(state, source, pattern);
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    const char* s = source.data();
    std::int64_t count = 0;
    while (count < most) {
        m.Level = 0;
        const char* e = Match(m, s, pattern.data());
        if (e) {
            ++count;
            AddValue(m, buffer, s, e, replacement);
        }
        // After a match with text, the next attempt starts at its end, where an empty match still
        // counts: "%w*" on "abc" with "x" gives "xx" and 2. Otherwise one source byte is copied to
        // make progress.
        if (e && e > s) {
            s = e;
        } else if (s < m.SourceEnd) {
            m.Step();
            luaL_addchar(&buffer, *s++);
        } else {
            break;
        }
        if (anchor) {
            break;
        }
    }
    // Copies what the limit or the anchor left unvisited.
    luaL_addlstring(&buffer, s, static_cast<std::size_t>(m.SourceEnd - s));
    luaL_pushresult(&buffer);
    lua_pushinteger(state, count);
    return 2;
}

}  // namespace

// `stringTable` must be an absolute index, since the new closure lies on top of the stack when
// lua_setfield runs and would shift a relative one. Only the address of `charge` is stored, so it
// must live as long as the functions can be called.
void InstallPatternFunctions(lua_State* state, int stringTable, const std::function<void(std::int64_t)>& charge) {
    for (const auto& [name, function] : std::initializer_list<std::pair<const char*, lua_CFunction>>{
             {"find", Find}, {"match", MatchFunction}, {"gmatch", Gmatch}, {"gsub", Gsub}}) {
        lua_pushlightuserdata(state, const_cast<std::function<void(std::int64_t)>*>(&charge));
        lua_pushcclosure(state, function, 1);
        lua_setfield(state, stringTable, name);
    }
}

}  // namespace quorvel::mods
