#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/guid.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/mods/host/lua_value.hpp"

// How values cross between a mod's Lua and the game. Imports refuse what they cannot take with a script error that
// says what they found; exports never fail.
namespace quorvel::mods {

/// The most entries that an array or list import takes.
inline constexpr std::size_t MaxEnumerableLength = 1'000'000;

/// Raises a script error.
[[noreturn]] void Throw(const std::string& message);

/// A Lua number as an integer: cut toward zero and held within the integer's range; NaN is 0, either infinity the
/// least integer.
std::int32_t SaturateToInt32(double number);
/// Text that reads as an integer, blanks around it and a leading plus allowed.
std::optional<std::int32_t> ParseInt32(std::string_view text);
std::int32_t ImportFromLua_Int32(const LuaValue& value);
double ImportFromLua_Double(const LuaValue& value);
float ImportFromLua_Single(const LuaValue& value);
std::uint8_t ImportFromLua_Byte(const LuaValue& value);
/// Nil is false.
bool ImportFromLua_Boolean(const LuaValue& value);
Guid ImportFromLua_Guid(const LuaValue& value);
std::string ImportFromLua_String(const LuaValue& value);
/// A number of seconds. Anything else is a plain error, not the mod's.
TimeSpan ImportFromLua_TimeSpan(const LuaValue& value);
LuaFunction ImportFromLua_Function(const LuaValue& value);

inline LuaValue ExportToLua_Int32(std::int32_t value) {
    return value;
}
inline LuaValue ExportToLua_UInt16(std::uint16_t value) {
    return static_cast<std::int32_t>(value);
}
inline LuaValue ExportToLua_Byte(std::uint8_t value) {
    return value;
}
inline LuaValue ExportToLua_Double(double value) {
    return value;
}
inline LuaValue ExportToLua_Single(float value) {
    return value;
}
inline LuaValue ExportToLua_Boolean(bool value) {
    return value;
}
LuaValue ExportToLua_String(const std::optional<std::string>& value);
LuaValue ExportToLua_Guid(const Guid& value);
/// "yyyy-MM-dd HH:mm:ss:000", as stored.
LuaValue ExportToLua_DateTime(const DateTime& value);
/// The total seconds, as text.
LuaValue ExportToLua_TimeSpan(TimeSpan value);

/// The text form of a number, as keys of proxies and the string import take it: 5 is "5".
std::string NumberText(double number);

// Collections. Sequences become new 1-based tables; dictionaries become live, read-only views through
// `ExportToLua_DictionaryViaMetatable`, which lies with the proxies.

template <class Range, class Export>
LuaValue ExportToLua_List(const Range& list, Export exportObj) {
    auto map = std::make_shared<HostMap>();
    std::int32_t index = 0;
    for (const auto& element : list) {
        map->Add(++index, exportObj(element));
    }
    return std::shared_ptr<const HostMap>(std::move(map));
}

template <class Dict, class DoKey, class DoVal>
LuaValue ExportToLua_Dictionary(const Dict& dict, DoKey doKey, DoVal doVal) {
    auto map = std::make_shared<HostMap>();
    for (const auto& [key, value] : dict) {
        map->Add(doKey(key), doVal(value));
    }
    return std::shared_ptr<const HostMap>(std::move(map));
}

LuaValue ExportToLua_ByteArray(const std::vector<std::uint8_t>& bytes);

void CheckEnumerableLength(std::size_t length);
void CheckArrayIndex(std::int32_t index, std::size_t length);

/// The host map of a table argument, after the checks that every collection import makes.
const HostMap& ImportTable(const LuaValue& value);

/// A Lua array of n entries with the indexes 1 to n, each given to `importObj` in its place.
template <class T, class Import>
std::vector<T> ImportFromLua_List(const LuaValue& value, Import importObj) {
    const HostMap& map = ImportTable(value);
    CheckEnumerableLength(map.size());
    std::vector<std::optional<T>> slots(map.size());
    for (const auto& [key, element] : map.Entries) {
        const std::int32_t index = ImportFromLua_Int32(key);
        CheckArrayIndex(index, map.size());
        slots[static_cast<std::size_t>(index - 1)] = importObj(element);
    }
    std::vector<T> list;
    list.reserve(slots.size());
    for (std::size_t index = 0; index < slots.size(); ++index) {
        if (slots[index]) {
            list.push_back(std::move(*slots[index]));
        } else if constexpr (std::is_arithmetic_v<T>) {
            list.push_back(T{});
        } else {
            // Two keys such as 1 and 1.5 fill one place and leave another without an object.
            Throw(fmt::format("Expected a lua array, but index {} has no value", index + 1));
        }
    }
    return list;
}

template <class T, class Import>
HashSet<T> ImportFromLua_HashSet(const LuaValue& value, Import importObj) {
    HashSet<T> set;
    for (const auto& entry : ImportTable(value).Entries) {
        set.insert(importObj(entry.second));
    }
    return set;
}

template <class K, class V, class GetKey, class GetVal>
Dictionary<K, V> ImportFromLua_Dictionary(const LuaValue& value, GetKey getKey, GetVal getVal) {
    const HostMap& map = ImportTable(value);
    Dictionary<K, V> dict;
    dict.reserve(map.size());
    for (const auto& [key, entry] : map.Entries) {
        dict.insert_or_assign(getKey(key), getVal(entry));
    }
    return dict;
}

/// Orders a table read from Lua: numbers, then texts, then Booleans, each ascending, then the rest as they came.
void SortByKey(HostMap& map);

}  // namespace quorvel::mods
