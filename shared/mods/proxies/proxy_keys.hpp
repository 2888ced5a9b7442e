#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/foundation/text/nullable_text.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/mods/host/lua_conversion.hpp"
#include "shared/mods/host/lua_script.hpp"

namespace quorvel {
class GameZk;
}

// Every proxy kind is a table of keys over this one mechanism. A row reads a member, and a writable row converts,
// checks and stores a value; the meta keys, the key lists and the errors come from here alone.
namespace quorvel {
struct IncomeMod;
}

namespace quorvel::mods {

/// What a row is read or written for.
struct ProxyContext {
    LuaScript& Script;
    /// Whether children are handed out in their read-write form.
    bool ReadWrite;
    /// The object itself, whose ownership children share.
    std::shared_ptr<void> Self;

    template <class T>
    std::shared_ptr<T> SelfAs() const {
        return std::static_pointer_cast<T>(Self);
    }
};

/// The game that the mod runs for, which the checks of some writes need. Throws outside a game.
const GameZk& GameOf(ProxyContext& context);

// Scalars to Lua, by type.
inline LuaValue ToLua(bool value) {
    return value;
}
inline LuaValue ToLua(int value) {
    return value;
}
inline LuaValue ToLua(float value) {
    return value;
}
inline LuaValue ToLua(double value) {
    return value;
}
inline LuaValue ToLua(const std::string& value) {
    return value;
}
inline LuaValue ToLua(const NullableText& value) {
    return value.IsNull() ? LuaValue() : LuaValue(static_cast<const std::string&>(value));
}
inline LuaValue ToLua(const Guid& value) {
    return ExportToLua_Guid(value);
}
inline LuaValue ToLua(const DateTime& value) {
    return ExportToLua_DateTime(value);
}
inline LuaValue ToLua(TimeSpan value) {
    return ExportToLua_TimeSpan(value);
}
template <class Tag, class Raw>
LuaValue ToLua(const StrongID<Tag, Raw>& id) {
    return ToLua(id.GetValue());
}
template <class E>
requires std::is_enum_v<E> LuaValue ToLua(E value) {
    if constexpr (sizeof(E) == 1) {
        return static_cast<std::uint8_t>(value);
    } else {
        return static_cast<std::int32_t>(value);
    }
}
template <class T>
requires requires(const T& inner) {
    ToLua(inner);
}
LuaValue ToLua(const std::optional<T>& value) {
    return value ? ToLua(*value) : LuaValue();
}

/// The name that the nil errors give a kind.
template <class T>
constexpr const char* NilName() {
    if constexpr (std::is_same_v<T, bool>) {
        return "Boolean";
    } else if constexpr (std::is_same_v<T, float>) {
        return "Single";
    } else if constexpr (std::is_same_v<T, double>) {
        return "Double";
    } else if constexpr (std::is_same_v<T, Guid>) {
        return "Guid";
    } else if constexpr (std::is_same_v<T, TimeSpan>) {
        return "TimeSpan";
    } else if constexpr ((std::is_enum_v<T> && sizeof(T) == 1) || std::is_same_v<T, std::uint8_t>) {
        return "Byte";
    } else {
        return "Int32";
    }
}

// Scalars from Lua, by type. A kind that always holds a value refuses nil.
template <class T>
T FromLua(const LuaValue& value) {
    if constexpr (requires { typename T::RawType; }) {
        return T(FromLua<typename T::RawType>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ImportFromLua_String(value);
    } else {
        if (IsNil(value)) {
            Throw(fmt::format("{} cannot be nil", NilName<T>()));
        }
        if constexpr (std::is_same_v<T, bool>) {
            return ImportFromLua_Boolean(value);
        } else if constexpr (std::is_same_v<T, float>) {
            return ImportFromLua_Single(value);
        } else if constexpr (std::is_same_v<T, double>) {
            return ImportFromLua_Double(value);
        } else if constexpr (std::is_same_v<T, Guid>) {
            return ImportFromLua_Guid(value);
        } else if constexpr (std::is_same_v<T, TimeSpan>) {
            return ImportFromLua_TimeSpan(value);
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
            return ImportFromLua_Byte(value);
        } else if constexpr (std::is_enum_v<T>) {
            if constexpr (sizeof(T) == 1) {
                return static_cast<T>(ImportFromLua_Byte(value));
            } else {
                return static_cast<T>(ImportFromLua_Int32(value));
            }
        } else {
            return static_cast<T>(ImportFromLua_Int32(value));
        }
    }
}

/// An optional member takes nil as absent.
template <class T>
std::optional<T> FromLuaOpt(const LuaValue& value) {
    if (IsNil(value)) {
        return std::nullopt;
    }
    return FromLua<T>(value);
}

/// The object behind a proxy that Lua handed back, of the kind that is expected, or null for nil. A proxy of
/// another kind is a plain error.
template <class T>
std::shared_ptr<T> ProxyObject(LuaScript& script, const LuaValue& value) {
    const ProxyEntry* entry = script.GetProxyEntry(value);
    if (!entry) {
        return nullptr;
    }
    if (entry->Type != typeid(T)) {
        throw ScriptError(fmt::format("{} cannot be used here", entry->Kind.empty() ? "This proxy" : entry->Kind));
    }
    return std::static_pointer_cast<T>(entry->Object);
}

/// The same, for an object that must be there: nil is refused as "`name` cannot be nil".
template <class T>
std::shared_ptr<T> RequiredProxyObject(LuaScript& script, const LuaValue& value, std::string_view name) {
    std::shared_ptr<T> object = ProxyObject<T>(script, value);
    if (!object) {
        Throw(fmt::format("{} cannot be nil", name));
    }
    return object;
}

/// The bytes of the game's copy of an object that a mod hands over in a list, as the object is stored.
template <class T>
std::size_t CopiedSize(const T& object) {
    return SerializeBinaryHelper(object).size();
}
std::size_t CopiedSize(const IncomeMod& mod);

/// What the game copies of the objects that one list or table of proxies names. Each entry is charged to the mod by
/// the size of its object's copy, however often the list names one object, and the copies of one list together may
/// take at most `LuaScript::MostCopiedBytes`.
class ProxyCopies {
public:
    ProxyCopies(LuaScript& script, std::string_view kind) : _script(script), _kind(kind) {}

    /// The object behind an entry, which must be there.
    template <class T>
    std::shared_ptr<T> Take(const LuaValue& element) {
        std::shared_ptr<T> object = RequiredProxyObject<T>(_script, element, _kind);
        Charge(*object);
        return object;
    }

    /// Charges one more copy of an object that the game already holds.
    template <class T>
    const T& Charge(const T& object) {
        auto [size, measured] = _sizes.try_emplace(&object, 0);
        if (measured) {
            size->second = CopiedSize(object);
        }
        Add(size->second);
        return object;
    }

private:
    void Add(std::size_t bytes);

    LuaScript& _script;
    std::string _kind;
    std::unordered_map<const void*, std::size_t> _sizes;
    std::size_t _copied = 0;
};

/// Where the fields that Lua has a form for stand in a record's list.
struct LuaFieldPlaces : field::Looking {
    std::vector<std::pair<std::string, std::size_t>> Places;
    std::size_t Seen = 0;

    template <class T, class... Option>
    void operator()(const char* name, T& field, const Option&...) {
        if constexpr (requires { ToLua(field); }) {
            Places.emplace_back(name, Seen);
        }
        ++Seen;
    }
};

enum class FieldKeys { ReadOnly, ListedWritable };

/// The keys of one proxy kind. Objects are recorded as `Registered`, the base through which they are taken back.
template <class T, class Registered = T>
class ProxyKeys {
public:
    using Get = std::function<LuaValue(T& object, ProxyContext& context)>;
    using Set = std::function<void(T& object, const LuaValue& value, ProxyContext& context)>;

    explicit ProxyKeys(std::string typeName) : _typeName(std::move(typeName)) {}

    ProxyKeys Read(std::string key, Get get) && {
        _readable.push_back({std::move(key), std::move(get)});
        return std::move(*this);
    }
    /// The field of the record's list that bears this name, read as it is under that name, where the table puts
    /// it. A table keeps the order of its keys, which mods walk, while the names and members come from the list.
    ProxyKeys Field(std::string_view name) && { return std::move(*this).FieldAs(std::string(name), name); }
    /// The same under another key, which mods know beside the field's own name.
    ProxyKeys FieldAs(std::string key, std::string_view name) && {
        _readable.push_back({std::move(key), ListedField(PlaceOf(name))});
        return std::move(*this);
    }
    /// A member that no list of the record holds, such as one of a family's base, read as it is.
    template <class Member, class Owner>
    requires std::is_base_of_v<Owner, T> ProxyKeys Field(std::string key, Member Owner::*member) && {
        return std::move(*this).Read(std::move(key),
                                     [member](T& object, ProxyContext&) { return ToLua(object.*member); });
    }
    /// Every field of the record's list that Lua has a form for, read as it is, under its name and in the list's
    /// order. `ListedWritable` also lists each as writable, for a kind that has no read-write proxy.
    ProxyKeys Fields(FieldKeys listing = FieldKeys::ReadOnly) && {
        LuaFieldPlaces places;
        T prototype{};
        ListedFields(prototype, places);
        for (const auto& [key, place] : places.Places) {
            _readable.push_back({key, ListedField(place)});
            if (listing == FieldKeys::ListedWritable) {
                _writable.push_back({key, nullptr});
            }
        }
        return std::move(*this);
    }
    /// A function of the object, which `readableKeys` does not list.
    ProxyKeys Function(std::string key, Get get) && {
        _functions.push_back({std::move(key), std::move(get)});
        return std::move(*this);
    }
    ProxyKeys Write(std::string key, Set set) && {
        _writable.push_back({std::move(key), std::move(set)});
        return std::move(*this);
    }
    /// A member written as it is after its check, which sees the converted value.
    template <class Member, class Check>
    ProxyKeys WriteField(std::string key, Member T::*member, Check check) && {
        return std::move(*this).Write(
            std::move(key), [member, check](T& object, const LuaValue& value, ProxyContext& context) {
                Member converted = [&] {
                    if constexpr (requires { typename Member::value_type; } && !std::is_same_v<Member, std::string>) {
                        return FromLuaOpt<typename Member::value_type>(value);
                    } else {
                        return FromLua<Member>(value);
                    }
                }();
                check(object, converted, context);
                object.*member = std::move(converted);
            });
    }
    template <class Member>
    ProxyKeys WriteField(std::string key, Member T::*member) && {
        return std::move(*this).WriteField(std::move(key), member, [](T&, const Member&, ProxyContext&) {});
    }
    /// Lists a writable key of a kind that has no read-write proxy.
    ProxyKeys ListWritable(std::string key) && {
        _writable.push_back({std::move(key), nullptr});
        return std::move(*this);
    }

    const std::string& TypeName() const { return _typeName; }

    LuaValue RO(std::shared_ptr<T> real, LuaScript& script) const { return Make(std::move(real), script, false); }
    LuaValue RW(std::shared_ptr<T> real, LuaScript& script) const { return Make(std::move(real), script, true); }
    LuaValue RO(std::shared_ptr<const T> real, LuaScript& script) const {
        return Make(std::const_pointer_cast<T>(std::move(real)), script, false);
    }

    std::vector<std::string> ReadableKeys() const {
        std::vector<std::string> keys;
        for (const auto& row : _readable) {
            keys.push_back(row.Key);
        }
        for (const char* meta : {"proxyType", "readonly", "readableKeys", "writableKeys"}) {
            keys.emplace_back(meta);
        }
        return keys;
    }
    std::vector<std::string> WritableKeys() const {
        std::vector<std::string> keys;
        for (const auto& row : _writable) {
            keys.push_back(row.Key);
        }
        return keys;
    }

private:
    template <class Function>
    struct Row {
        std::string Key;
        Function Call;
    };

    /// Where the field of this name stands in the list. A name that the list lacks, or that Lua has no form for,
    /// is a fault of the table, found as it is first built.
    std::size_t PlaceOf(std::string_view name) const {
        LuaFieldPlaces places;
        T prototype{};
        ListedFields(prototype, places);
        for (const auto& [key, place] : places.Places) {
            if (key == name) {
                return place;
            }
        }
        throw std::logic_error(fmt::format("{} lists no field {} that Lua has a form for", _typeName, name));
    }

    static Get ListedField(std::size_t place) {
        return [place](T& object, ProxyContext&) {
            LuaValue value;
            UseFieldAt(object, place, [&](auto& field) {
                if constexpr (requires { ToLua(field); }) {
                    value = ToLua(field);
                }
            });
            return value;
        };
    }

    LuaValue Make(std::shared_ptr<T> real, LuaScript& script, bool readWrite) const {
        if (!real) {
            return {};
        }
        const int id = LuaScript::NewProxyID();
        std::shared_ptr<void> self = real;
        LuaScript* owner = &script;
        // The entry is looked up at each read, so that its children turn read-only when the host says so.
        auto getter = [this, self, owner, id, readWrite](const std::string& key) {
            return Answer(self, key, *owner, readWrite, readWrite && !owner->IsChildrenReadOnly(id));
        };
        LuaScript::Setter setter;
        if (readWrite) {
            setter = [this, self, owner, id](const std::optional<std::string>& key, const LuaValue& value) {
                ProxyContext context{*owner, !owner->IsChildrenReadOnly(id), self};
                T* object = static_cast<T*>(self.get());
                for (const auto& row : _writable) {
                    if (key && row.Key == *key && row.Call) {
                        row.Call(*object, value, context);
                        return;
                    }
                }
                Throw(fmt::format("Key {} is not writable on {}", key.value_or(""), _typeName));
            };
        } else {
            setter = [this](const std::optional<std::string>& key, const LuaValue&) {
                Throw(fmt::format("{} is not writable (attempted to write to {})", _typeName, key.value_or("")));
            };
        }
        return script.LuaMetatable(id, EntryOf(std::shared_ptr<Registered>(std::move(real)), _typeName),
                                   std::move(getter), std::move(setter));
    }

    LuaValue Answer(const std::shared_ptr<void>& self, const std::string& key, LuaScript& script, bool readWrite,
                    bool childrenReadWrite) const {
        for (const auto* rows : {&_readable, &_functions}) {
            for (const auto& row : *rows) {
                if (row.Key == key) {
                    ProxyContext context{script, childrenReadWrite, self};
                    return row.Call(*static_cast<T*>(self.get()), context);
                }
            }
        }
        const auto list = [](const std::vector<std::string>& keys) {
            return ExportToLua_List(keys, [](const std::string& text) { return LuaValue(text); });
        };
        if (key == "proxyType") {
            return _typeName;
        }
        if (key == "readonly") {
            return !readWrite;
        }
        if (key == "readableKeys") {
            return list(ReadableKeys());
        }
        if (key == "writableKeys") {
            return list(WritableKeys());
        }
        Throw(fmt::format("Key {} does not exist for reading on {}", key, _typeName));
    }

    std::string _typeName;
    std::vector<Row<Get>> _readable;
    std::vector<Row<Get>> _functions;
    std::vector<Row<Set>> _writable;
};

/// A read-only view over a live dictionary: reads look the key up, `pairs` walks the keys as they were when it
/// began. It has no ID and no meta keys, and nil answers a missing key. The values it hands out lie in the
/// dictionary, so that they can no longer be used once a write replaces it.
template <class Dict, class GetKey, class DoKey, class DoVal>
LuaValue ExportToLua_DictionaryViaMetatable(LuaScript& script, std::shared_ptr<const Dict> dict, GetKey getKey,
                                            DoKey doKey, DoVal doVal) {
    if (!dict) {
        return {};
    }
    using Key = typename Dict::key_type;
    LuaScript* owner = &script;
    auto getter = [dict, getKey, doVal, owner](const std::string& key) -> LuaValue {
        const auto found = dict->find(getKey(LuaValue(key)));
        const LuaScript::Within within(*owner, dict.get());
        return found == dict->end() ? LuaValue() : doVal(found->second);
    };
    // A walk copies the keys once, and a step given a key out of turn looks for it: both are charged.
    auto iterator = [dict, getKey, doKey, doVal, owner]() -> LuaScript::Step {
        owner->Charge(static_cast<std::int64_t>(dict->size()));
        auto keys = std::make_shared<std::vector<Key>>();
        for (const auto& entry : *dict) {
            keys->push_back(entry.first);
        }
        auto position = std::make_shared<std::size_t>(0);
        return [dict, keys, position, getKey, doKey, doVal,
                owner](const LuaValue& previous) -> std::optional<std::pair<LuaValue, LuaValue>> {
            std::size_t& at = *position;
            if (IsNil(previous)) {
                at = 0;
            } else {
                const Key key = getKey(previous);
                if (at >= keys->size() || !(keys->at(at) == key)) {
                    owner->Charge(static_cast<std::int64_t>(keys->size()));
                    at = static_cast<std::size_t>(std::ranges::find(*keys, key) - keys->begin());
                }
                ++at;
            }
            if (at >= keys->size()) {
                return std::nullopt;
            }
            const Key& key = keys->at(at);
            const auto found = dict->find(key);
            if (found == dict->end()) {
                throw std::out_of_range("The key has left the dictionary during the walk");
            }
            const LuaScript::Within within(*owner, dict.get());
            return std::pair(doKey(key), doVal(found->second));
        };
    };
    return script.LuaMetatable(std::nullopt, std::nullopt, std::move(getter), nullptr, std::move(iterator));
}

/// Replaces a dictionary or list whose elements proxies may point into: those taken from the old one can no longer
/// be used.
template <class Container>
void ReplaceContainer(ProxyContext& context, Container& container, Container replacement) {
    context.Script.ContainerReplaced(&container);
    container = std::move(replacement);
}

/// The key converter of the dictionaries keyed by an integer ID.
template <class ID>
ID IntegerKey(const LuaValue& value) {
    if (IsNil(value)) {
        Throw("Int32 cannot be nil");
    }
    return ID(ImportFromLua_Int32(value));
}

}  // namespace quorvel::mods
