#include "shared/mods/host/lua_collisions.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "shared/mods/host/lua_metering.hpp"

namespace quorvel::mods {
namespace {

/// Texts up to this long are interned, and a table compares them by identity once they are.
constexpr std::size_t kInternedLength = 40;
/// Shorter texts are hashed whole, so that no two of them hash alike under every seed.
constexpr std::size_t kWholeHashLength = 32;

/// The length of a text and the bytes of it that the interpreter's hash reads: texts that share them hash alike,
/// whatever the seed.
std::string HashedBytes(std::string_view text) {
    const std::size_t length = text.size();
    std::string bytes(sizeof length, '\0');
    std::memcpy(bytes.data(), &length, sizeof length);
    const std::size_t step = (length >> 5) + 1;
    for (std::size_t at = length; at >= step; at -= step) {
        bytes += text[at - 1];
    }
    return bytes;
}

/// The number that a host value is in Lua, if it is one.
std::optional<double> NumberOf(const LuaValue& value) {
    return std::visit(
        []<class T>(const T& held) -> std::optional<double> {
            if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint8_t> ||
                          std::is_same_v<T, float> || std::is_same_v<T, double>) {
                return static_cast<double>(held);
            } else {
                return std::nullopt;
            }
        },
        value);
}

class Counter {
public:
    explicit Counter(std::int64_t most) : _most(most) {}

    std::int64_t Count(const HostMap& map) {
        Table(map);
        std::ranges::sort(_interned);
        for (auto group = _interned.begin(); group != _interned.end() && !Done();) {
            const auto end =
                std::find_if(group, _interned.end(), [&](const auto& text) { return text.first != group->first; });
            // Each text is compared with those made before it; a text made again finds itself among them.
            const auto distinct =
                std::unique(group, end, [](const auto& a, const auto& b) { return a.second == b.second; });
            Add(1 + TextWork(group->second.size()), std::distance(group, distinct));
            group = end;
        }
        return Done() ? std::max(_work, _most + 1) : _work;
    }

private:
    bool Done() const { return _work > _most || _visited > _most; }

    /// Each of `count` keys that fall together is compared with every one before it, at `each` a comparison.
    void Add(std::int64_t each, std::int64_t count) {
        const std::int64_t pairs = count * (count - 1) / 2;
        if (pairs > 0 && each > (std::numeric_limits<std::int64_t>::max() - _work) / pairs) {
            _work = std::numeric_limits<std::int64_t>::max();
        } else {
            _work += each * pairs;
        }
    }

    void Value(const LuaValue& value) {
        if (const auto* map = std::get_if<std::shared_ptr<const HostMap>>(&value); map && *map) {
            Table(**map);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            Text(*text);
        }
    }

    void Text(std::string_view text) {
        if (text.size() >= kWholeHashLength && text.size() <= kInternedLength) {
            _interned.emplace_back(HashedBytes(text), text);
        }
    }

    void Table(const HostMap& map) {
        _visited += static_cast<std::int64_t>(map.size());
        if (Done()) {
            return;
        }
        const std::size_t slots = SlotsFor(map.size());
        std::vector<std::size_t> numbers;
        std::vector<std::string> texts;
        for (const auto& [key, value] : map.Entries) {
            if (const std::optional<double> number = NumberOf(key)) {
                numbers.push_back(NumberSlot(*number, slots));
            } else if (const auto* text = std::get_if<std::string>(&key); text && text->size() >= kWholeHashLength) {
                texts.push_back(HashedBytes(*text));
            }
            Value(key);
            Value(value);
            if (Done()) {
                return;
            }
        }
        std::ranges::sort(numbers);
        for (auto group = numbers.begin(); group != numbers.end();) {
            const auto end = std::upper_bound(group, numbers.end(), *group);
            Add(1, std::distance(group, end));
            group = end;
        }
        std::ranges::sort(texts);
        for (auto group = texts.begin(); group != texts.end();) {
            const auto end = std::upper_bound(group, texts.end(), *group);
            std::size_t length = 0;
            std::memcpy(&length, group->data(), sizeof length);
            // Interned texts are told apart by identity; longer ones by their bytes.
            Add(1 + (length > kInternedLength ? TextWork(length) : 0), std::distance(group, end));
            group = end;
        }
    }

    std::int64_t _most;
    std::int64_t _work = 0;
    std::int64_t _visited = 0;
    /// The short texts met, with the bytes of them that are hashed first.
    std::vector<std::pair<std::string, std::string_view>> _interned;
};

}  // namespace

std::int64_t CollisionWork(const HostMap& map, std::int64_t most) {
    return Counter(most).Count(map);
}

std::size_t NumberSlot(double key, std::size_t slots) {
    // The interpreter hashes a number as the sum of the two words of the number plus one, which hashes -0 as 0.
    const double shifted = key + 1.0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &shifted, sizeof bits);
    const std::uint32_t hash = static_cast<std::uint32_t>(bits) + static_cast<std::uint32_t>(bits >> 32);
    // A negative hash is negated, and the least one taken as 0.
    const std::uint32_t positive = hash < 0x80000000u ? hash : hash == 0x80000000u ? 0u : 0u - hash;
    return positive % ((slots - 1) | 1);
}

std::size_t SlotsFor(std::size_t keys) {
    return keys == 0 ? 1 : std::bit_ceil(keys);
}

}  // namespace quorvel::mods
