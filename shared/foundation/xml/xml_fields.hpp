#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "shared/foundation/binary/binary_kinds.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/foundation/xml/serialize_helper.hpp"

namespace quorvel {

/// The order in which a record's attributes have always been written, where it is not that of the list: those
/// named `First`, then the rest from Z to A (letters without case, numbers within names as numbers), then those
/// named `Last`. The child elements named in `Children` follow the others, in that order.
struct XmlAttributeOrder {
    std::vector<std::string_view> First;
    std::vector<std::string_view> Last;
    std::vector<std::string_view> Children;
};

/// The XML form of a record's list. A simple value is an attribute, left out when it is an absent `std::optional`;
/// a record is a child element of the same name, written by its own list; collections and dictionaries take the
/// forms of `SerializeHelper`. The options `Xml`, `NoXml`, `XmlOr`, `XmlAs`, `XmlWith` and `Lenient` adjust a
/// field; the binary options are ignored.
class XmlFields {
public:
    explicit XmlFields(SerializeHelper h) : _h(h) {}

    bool IsReading() const { return _h.IsDeserializing(); }
    bool IsWriting() const { return _h.IsSerializing(); }
    SerializeHelper Helper() const { return _h; }

    template <class T, class... Option>
    void operator()(const char* name, T& field, const Option&... options) {
        if constexpr (!field::Has<field::NoXmlTag, Option...>) {
            const char* xmlName = field::XmlNameOf(name, options...);
            if constexpr (field::HasA<field::IsRoutine, Option...>) {
                field::Get<field::IsRoutine>(options...).Value(_h, xmlName, field);
            } else if constexpr (field::HasA<field::IsFallback, Option...>) {
                if (IsReading() && !Present(xmlName)) {
                    field = field::Get<field::IsFallback>(options...).Value;
                    return;
                }
                Value(xmlName, field, options...);
            } else {
                Value(xmlName, field, options...);
            }
        }
    }

private:
    template <class T>
    static constexpr bool kIsRecord = binary::Record<T> || requires(T& record, field::NameList& names) {
        record.OwnFields(names);
    };
    template <class T>
    static constexpr bool kIsSimple = !kIsRecord<T> && !binary::Collection<T> && !binary::Pointer<T>;

    bool Present(const char* name) const;

    template <class T, class... Option>
    void Value(const char* name, T& field, const Option&... options);
    /// An attribute of a simple value `V`. `field` is a `V`, or a `std::optional<V>` whose absence leaves the
    /// attribute out.
    template <class V, class F, class... Option>
    void Simple(const char* name, F& field, const Option&... options);
    template <class T, class... Option>
    void Optional(const char* name, std::optional<T>& field, const Option&... options);
    template <class T, class... Option>
    void Container(const char* name, T& items, const Option&... options);

    void Wrote(const char* name);

    SerializeHelper _h;
    std::vector<std::string> _written;

    friend void PutInOrder(const XmlFields& io, const XmlAttributeOrder& order);
};

/// Moves the attributes that the list has written into their order.
void PutInOrder(const XmlFields& io, const XmlAttributeOrder& order);

/// The routine for a record that XML writes by its list: `h.Collection("Items", items, ListedXml())`. A record
/// whose attributes have an order of their own gives it as `static const XmlAttributeOrder& XmlOrder()`.
struct ListedXml {
    template <class Record>
    void operator()(SerializeHelper h, Record& record) const {
        XmlFields io(h);
        ListedFields(record, io);
        if constexpr (requires { Record::XmlOrder(); }) {
            if (io.IsWriting()) {
                PutInOrder(io, Record::XmlOrder());
            }
        }
    }
};

template <class T, class... Option>
void XmlFields::Value(const char* name, T& field, const Option&... options) {
    if constexpr (binary::Is<T, std::optional>) {
        Optional(name, field, options...);
    } else if constexpr (binary::Collection<T>) {
        Container(name, field, options...);
    } else if constexpr (kIsRecord<T> && !field::HasA<field::IsTextForm, Option...>) {
        _h.ChildObject(name, field, ListedXml());
    } else {
        Simple<T>(name, field, options...);
    }
}

template <class V, class F, class... Option>
void XmlFields::Simple(const char* name, F& field, const Option&... options) {
    // The helper has a plain and a nullable call of each form; the field's type picks one.
    const auto either = [&](auto plain, auto nullable) {
        if constexpr (std::same_as<F, V>) {
            plain(field);
        } else {
            nullable(field);
        }
    };
    if constexpr (field::HasA<field::IsTextForm, Option...>) {
        const auto& form = field::Get<field::IsTextForm>(options...).Value;
        either([&](auto& f) { _h.Attribute(name, f, form); }, [&](auto& f) { _h.NullableAttribute(name, f, form); });
    } else if constexpr (field::Has<field::LenientTag, Option...> && std::same_as<V, double>) {
        either([&](auto& f) { _h.DoubleAttribute(name, f); }, [&](auto& f) { _h.NullableDoubleAttribute(name, f); });
    } else if constexpr (field::Has<field::LenientTag, Option...> && std::same_as<V, DateTime>) {
        either([&](auto& f) { _h.DateTimeAttribute(name, f); },
               [&](auto& f) { _h.NullableDateTimeAttribute(name, f); });
    } else if constexpr (field::Has<field::LenientTag, Option...>) {
        either([&](auto& f) { _h.IntegerAttribute(name, f); }, [&](auto& f) { _h.NullableIntegerAttribute(name, f); });
    } else {
        either([&](auto& f) { _h.Attribute(name, f); }, [&](auto& f) { _h.NullableAttribute(name, f); });
    }
    Wrote(name);
}

template <class T, class... Option>
void XmlFields::Optional(const char* name, std::optional<T>& field, const Option&... options) {
    if constexpr (binary::Collection<T>) {
        if (IsWriting() ? field.has_value() : _h.Xml().FindChild(name).has_value()) {
            Container(name, IsWriting() ? *field : field.emplace(), options...);
        } else if (IsReading()) {
            field.reset();
        }
    } else if constexpr (kIsRecord<T> && !field::HasA<field::IsTextForm, Option...>) {
        _h.NullableChildObject(name, field, ListedXml());
    } else {
        Simple<T>(name, field, options...);
    }
}

template <class T, class... Option>
void XmlFields::Container(const char* name, T& items, const Option&... options) {
    if constexpr (field::HasA<field::IsTextForm, Option...>) {
        _h.CollectionS(name, items, field::Get<field::IsTextForm>(options...).Value);
    } else if constexpr (requires { typename T::mapped_type; }) {
        if constexpr (kIsSimple<typename T::mapped_type>) {
            _h.DictionarySS(name, items);
        } else {
            _h.DictionarySC(name, items, ListedXml());
        }
    } else if constexpr (kIsSimple<typename T::value_type>) {
        _h.CollectionS(name, items);
    } else {
        _h.Collection(name, items, ListedXml());
    }
}

}  // namespace quorvel
