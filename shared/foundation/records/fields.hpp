#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "shared/foundation/collections/equality.hpp"

// A record lists its fields once, by name and in wire order, and every form of the record reads that one list:
//
//     struct TerritoryConnection {
//         TerritoryIDType ID;
//         TerritoryConnectionWrap Wrap = TerritoryConnectionWrap::Normal;
//
//         void Fields(auto& io) {
//             io("ID", ID);
//             io("Wrap", Wrap);
//         }
//     };
//
// The binary form (`BinaryIO`) ignores the names; the XML form (`XmlFields`), equality (`FieldsEqual`), the mods'
// keys (`ProxyKeys::Fields`) and `FieldNames` read them. The name is the one that peers and mods know, which is not
// always the member's. Where one form really differs, the field says so after its member, and the other forms
// ignore what is not theirs:
//
//     io("From", FromTerritoryID, Xml("f"));          // XML calls it "f"
//     io("NumArmies", NumArmies, Bare);                // no presence flag on the wire
//     io("Armies", Armies, Since(106), XmlOr(0));      // newer than some peers and files
//
// A kind of a polymorphic family lists only its own fields, in `OwnFields`; its family's routines add the base's.
namespace quorvel {

namespace field {

struct XmlName {
    const char* Name;
};
struct NoXmlTag {};
struct NoBinaryTag {};
struct BareTag {};
struct UncomparedTag {};
struct InAnyOrderTag {};
/// Equality compares the field by this function, which takes two values or two items of a collection.
template <auto Equal>
struct ComparedByTag {};
struct LenientTag {};
struct SinceVersion {
    std::uint16_t Version;
};
template <class Wire>
struct WireAs {
    using Type = Wire;
};
/// Read when the XML lacks the field, which older files do.
template <class T>
struct XmlFallback {
    T Value;
};
/// A text form of the field's own, as `XmlForm` makes one.
template <class Form>
struct XmlTextForm {
    Form Value;
};
/// A routine that writes and reads the field in XML itself: `(SerializeHelper, const char* name, T& field)`.
template <class Routine>
struct XmlRoutine {
    Routine Value;
};

template <class Option>
struct IsFallback : std::false_type {};
template <class T>
struct IsFallback<XmlFallback<T>> : std::true_type {};
template <class Option>
struct IsTextForm : std::false_type {};
template <class F>
struct IsTextForm<XmlTextForm<F>> : std::true_type {};
template <class Option>
struct IsRoutine : std::false_type {};
template <class R>
struct IsRoutine<XmlRoutine<R>> : std::true_type {};
template <class Option>
struct IsWireAs : std::false_type {};
template <class W>
struct IsWireAs<WireAs<W>> : std::true_type {};
template <class Option>
struct IsComparedBy : std::false_type {};
template <auto Equal>
struct IsComparedBy<ComparedByTag<Equal>> : std::true_type {};

/// Whether one of the options is of this kind.
template <class Kind, class... Option>
inline constexpr bool Has = (std::same_as<Kind, Option> || ...);
template <template <class> class Trait, class... Option>
inline constexpr bool HasA = (Trait<Option>::value || ...);

/// The option of this kind, which must be there.
template <template <class> class Trait, class First, class... Rest>
const auto& Get(const First& first, const Rest&... rest) {
    if constexpr (Trait<First>::value) {
        return first;
    } else {
        return Get<Trait>(rest...);
    }
}
template <class Kind, class First, class... Rest>
const Kind& GetA(const First& first, const Rest&... rest) {
    if constexpr (std::same_as<Kind, First>) {
        return first;
    } else {
        return GetA<Kind>(rest...);
    }
}

/// The name that XML gives the field.
template <class... Option>
const char* XmlNameOf(const char* name, const Option&... options) {
    if constexpr (Has<XmlName, Option...>) {
        return GetA<XmlName>(options...).Name;
    } else {
        return name;
    }
}

/// The version from which the field travels, or 0.
template <class... Option>
std::uint16_t SinceOf(const Option&... options) {
    if constexpr (Has<SinceVersion, Option...>) {
        return GetA<SinceVersion>(options...).Version;
    } else {
        return 0;
    }
}

}  // namespace field

// The options, which stand after the member.

/// XML calls the field otherwise.
constexpr field::XmlName Xml(const char* name) {
    return {name};
}
/// The XML form leaves the field out.
inline constexpr field::NoXmlTag NoXml{};
/// Only the XML form has the field.
inline constexpr field::NoBinaryTag NoBinary{};
/// A record or text on the wire without its presence flag, as a value that is never absent.
inline constexpr field::BareTag Bare{};
/// Equality passes over the field.
inline constexpr field::UncomparedTag Uncompared{};
/// Equality passes over the order of the collection's entries, as for a set of ids or of amounts.
inline constexpr field::InAnyOrderTag InAnyOrder{};
/// Equality compares the field, or each item of it, by this function: `ComparedBy<&CardInstance::ZkEquals>`.
template <auto Equal>
inline constexpr field::ComparedByTag<Equal> ComparedBy{};
/// In XML, text that does not parse as a number leaves the field as it was.
inline constexpr field::LenientTag Lenient{};
/// Peers and records older than this protocol version lack the field.
constexpr field::SinceVersion Since(std::uint16_t version) {
    return {version};
}
/// Travels as another type than it has in memory: `As<std::uint16_t>`.
template <class Wire>
inline constexpr field::WireAs<Wire> As{};
/// In XML, a missing field reads as this.
template <class T>
field::XmlFallback<T> XmlOr(T value) {
    return {std::move(value)};
}
template <class Form>
field::XmlTextForm<Form> XmlAs(Form form) {
    return {std::move(form)};
}
template <class Routine>
field::XmlRoutine<Routine> XmlWith(Routine routine) {
    return {std::move(routine)};
}

/// The list that the other forms than the binary one read: the kind's own, or the whole record's.
template <class Record, class IO>
void ListedFields(Record& record, IO& io) {
    if constexpr (requires { record.OwnFields(io); }) {
        record.OwnFields(io);
    } else {
        record.Fields(io);
    }
}

namespace field {

/// What a form that only looks needs to answer of the list's questions.
struct Looking {
    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
};

/// The names of the fields, in the list's order.
struct NameList : Looking {
    std::vector<const char*> Names;

    template <class T, class... Option>
    void operator()(const char* name, T&, const Option&...) {
        Names.push_back(name);
    }
};

/// The field at a place in the list, handed to `Use` as it is.
template <class Use>
struct AtPlace : Looking {
    std::size_t Place;
    Use& Call;
    std::size_t Seen = 0;

    template <class T, class... Option>
    void operator()(const char*, T& field, const Option&...) {
        if (Seen++ == Place) {
            Call(field);
        }
    }
};

/// Where each compared field stands and how two of its type compare.
struct Compared : Looking {
    using Equal = bool (*)(const void*, const void*);
    std::vector<std::pair<const void*, Equal>> Fields;

    template <class T, class... Option>
    void operator()(const char*, T& field, const Option&... options) {
        if constexpr (HasA<IsComparedBy, Option...>) {
            Fields.emplace_back(&field, ComparerBy<T>(Get<IsComparedBy>(options...)));
        } else if constexpr (Has<InAnyOrderTag, Option...>) {
            Fields.emplace_back(&field, [](const void* a, const void* b) {
                return SharedUtility::SameContents(*static_cast<const T*>(a), *static_cast<const T*>(b));
            });
        } else if constexpr (!Has<UncomparedTag, Option...>) {
            Fields.emplace_back(&field, [](const void* a, const void* b) {
                return EqualValues(*static_cast<const T*>(a), *static_cast<const T*>(b));
            });
        }
    }

    template <class T, auto By>
    static Equal ComparerBy(const ComparedByTag<By>&) {
        return [](const void* a, const void* b) {
            const T& x = *static_cast<const T*>(a);
            const T& y = *static_cast<const T*>(b);
            if constexpr (std::is_invocable_r_v<bool, decltype(By), const T&, const T&>) {
                return std::invoke(By, x, y);
            } else {
                return std::ranges::equal(x, y, [](const auto& i, const auto& j) { return std::invoke(By, i, j); });
            }
        };
    }

    template <class T>
    static bool EqualValues(const T& a, const T& b);
};

}  // namespace field

/// The names of a record's fields, in the order of its list.
template <class Record>
std::vector<const char*> FieldNames() {
    Record prototype{};
    field::NameList names;
    ListedFields(prototype, names);
    return std::move(names.Names);
}

/// Calls `use` with the field at `place` in the list, if there is one there.
template <class Record, class Use>
void UseFieldAt(Record& record, std::size_t place, Use&& use) {
    field::AtPlace<std::remove_reference_t<Use>> visit{.Place = place, .Call = use};
    ListedFields(record, visit);
}

/// Compares two records field by field, passing over those marked `Uncompared`. A nested record without its own
/// `==` is compared by its list in turn.
template <class Record>
bool FieldsEqual(const Record& a, const Record& b) {
    // Neither list changes anything while only looking.
    field::Compared left;
    field::Compared right;
    ListedFields(const_cast<Record&>(a), left);
    ListedFields(const_cast<Record&>(b), right);
    if (left.Fields.size() != right.Fields.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.Fields.size(); ++i) {
        if (!left.Fields[i].second(left.Fields[i].first, right.Fields[i].first)) {
            return false;
        }
    }
    return true;
}

template <class T>
bool field::Compared::EqualValues(const T& a, const T& b) {
    if constexpr (requires {
                      a.has_value();
                      *a;
                  }) {
        return a.has_value() == b.has_value() && (!a || EqualValues(*a, *b));
    } else if constexpr (requires { typename T::mapped_type; }) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
                   return x.first == y.first && EqualValues(x.second, y.second);
               });
    } else if constexpr (requires {
                             typename T::value_type;
                             a.begin();
                         } &&
                         !std::same_as<T, std::string>) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                                  [](const auto& x, const auto& y) { return EqualValues(x, y); });
    } else if constexpr (requires { a == b; }) {
        return a == b;
    } else {
        return FieldsEqual(a, b);
    }
}

}  // namespace quorvel
