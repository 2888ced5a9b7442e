#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "shared/foundation/xml/xml_document.hpp"
#include "shared/foundation/xml/xml_form.hpp"

namespace quorvel {

class SerializeHelper;

/// The routine used for a nested record when none is given: the record's own `DoSerialize`.
struct OwnXmlRoutine {
    template <class Record>
    void operator()(SerializeHelper h, Record& record) const;
};

/// One element and one direction. A record's routine names each of its fields once, and so both writes and reads:
///
///     void DoSerialize(SerializeHelper h) {
///         h.Attribute("Name", Name);
///         h.Collection("Items", Items);
///     }
///
/// A `form` converts a simple value to and from text (see `XmlForm`). A `routine` is called as `(helper, record&)`
/// for a nested record. When reading, it gets a default-constructed record; so the routine for a pointer to a
/// polymorphic record first looks at `helper.Xml()` and makes the right kind. Reading replaces a container, never
/// merges into it, and leaves the field as it was when it fails.
class SerializeHelper {
public:
    static SerializeHelper Writing(XmlElement xml) { return {true, xml}; }
    static SerializeHelper Reading(XmlElement xml) { return {false, xml}; }

    bool IsSerializing() const { return _isSerializing; }
    bool IsDeserializing() const { return !_isSerializing; }
    XmlElement Xml() const { return _xml; }

    /// A required attribute. Text that does not parse fails the read.
    template <class T, class Form = DefaultXmlForm<T>>
    void Attribute(const char* name, T& value, const Form& form = {}) const {
        if (_isSerializing) {
            _xml.SetAttribute(name, form.Write(value));
        } else {
            value = form.Read(_xml.Attribute(name));
        }
    }

    /// Left out when the value is absent.
    template <class T, class Form = DefaultXmlForm<T>>
    void NullableAttribute(const char* name, std::optional<T>& value, const Form& form = {}) const {
        if (_isSerializing) {
            if (value) {
                _xml.SetAttribute(name, form.Write(*value));
            }
        } else if (const auto text = _xml.FindAttribute(name)) {
            value = form.Read(*text);
        } else {
            value.reset();
        }
    }

    /// Always written, but older files lack it and then read as `fallback`.
    template <class T, class Form = DefaultXmlForm<T>>
    void AttributeOr(const char* name, T& value, std::type_identity_t<T> fallback, const Form& form = {}) const {
        if (_isSerializing || _xml.FindAttribute(name)) {
            Attribute(name, value, form);
        } else {
            value = std::move(fallback);
        }
    }

    // Forgiving attributes: text that does not parse leaves the field as it was.

    /// Also takes an enumeration or an integer id.
    template <class T>
    void IntegerAttribute(const char* name, T& value) const {
        if (_isSerializing || XmlText::IsInteger(_xml.Attribute(name))) {
            Attribute(name, value);
        }
    }
    template <class T>
    void NullableIntegerAttribute(const char* name, std::optional<T>& value) const {
        if (_isSerializing || XmlText::IsInteger(_xml.FindAttribute(name).value_or("0"))) {
            NullableAttribute(name, value);
        }
    }
    void DoubleAttribute(const char* name, double& value) const;
    void NullableDoubleAttribute(const char* name, std::optional<double>& value) const;
    /// Also reads the tick counts that older files hold.
    void DateTimeAttribute(const char* name, DateTime& value) const;
    void NullableDateTimeAttribute(const char* name, std::optional<DateTime>& value) const;
    /// Left out when the value equals `fallback`.
    void BooleanWithDefault(const char* name, bool& value, bool fallback) const;

    /// A required child element that `fill(helper)` writes or reads.
    template <class Fill>
    void Element(const char* name, const Fill& fill) const {
        if (_isSerializing) {
            const PendingChild child(_xml, name);
            fill(Writing(child.Xml));
        } else {
            fill(Reading(_xml.Child(name)));
        }
    }

    /// As `Element`, but written only if `isPresent` and read only if it is there.
    template <class Fill>
    void ElementIf(const char* name, bool isPresent, const Fill& fill) const {
        if (_isSerializing ? isPresent : _xml.FindChild(name).has_value()) {
            Element(name, fill);
        }
    }

    template <class Record, class Routine = OwnXmlRoutine>
    void ChildObject(const char* name, Record& record, const Routine& routine = {}) const {
        Element(name, [&](SerializeHelper child) { child.Refill(record, routine); });
    }

    /// A missing element leaves the field as it was.
    template <class Record, class Routine = OwnXmlRoutine>
    void NullableChildObject(const char* name, std::optional<Record>& record, const Routine& routine = {}) const {
        ElementIf(name, record.has_value(), [&](SerializeHelper child) {
            child.RefillOptional(record, [&](Record& value) { routine(child, value); });
        });
    }

    /// A list or set of records, an element "r" each.
    template <class Container, class Routine = OwnXmlRoutine>
    void Collection(const char* name, Container& items, const Routine& routine = {}) const {
        using Item = typename Container::value_type;
        Element(name, [&](SerializeHelper list) {
            if (_isSerializing) {
                for (const Item& item : items) {
                    routine(Writing(list._xml.AddChild("r")), const_cast<Item&>(item));
                }
                return;
            }
            Container read;
            for (const XmlElement child : list._xml.Children()) {
                Item item{};
                routine(Reading(child), item);
                read.insert(read.end(), std::move(item));
            }
            items = std::move(read);
        });
    }

    /// A list or set of simple values, each the text of an element "r".
    template <class Container, class Form = DefaultXmlForm<typename Container::value_type>>
    void CollectionS(const char* name, Container& items, const Form& form = {}) const {
        Collection(name, items, [&](SerializeHelper h, typename Container::value_type& item) {
            if (h._isSerializing) {
                h._xml.SetText(form.Write(item));
            } else {
                item = form.Read(h._xml.Text());
            }
        });
    }

    /// A dictionary of records, an element "di" each. The routine may also be `(helper, key, record&)`.
    template <class Map, class Routine = OwnXmlRoutine, class KeyForm = DefaultXmlForm<typename Map::key_type>>
    void DictionarySC(const char* name, Map& map, const Routine& routine = {}, const KeyForm& keyForm = {}) const {
        using Key = typename Map::key_type;
        using Value = typename Map::mapped_type;
        const auto doValue = [&](SerializeHelper h, const Key& key, Value& value) {
            if constexpr (std::is_invocable_v<Routine, SerializeHelper, const Key&, Value&>) {
                routine(h, key, value);
            } else {
                routine(h, value);
            }
        };
        Element(name, [&](SerializeHelper list) {
            if (_isSerializing) {
                for (const auto& [key, value] : map) {
                    const XmlElement entry = list._xml.AddChild("di");
                    entry.SetAttribute("__k", keyForm.Write(key));
                    doValue(Writing(entry), key, const_cast<Value&>(value));
                }
                return;
            }
            Map read;
            for (const XmlElement entry : list._xml.Children()) {
                const Key key = keyForm.Read(entry.Attribute("__k"));
                Value value{};
                doValue(Reading(entry), key, value);
                if (!read.emplace(key, std::move(value)).second) {
                    ThrowDuplicateKey(entry);
                }
            }
            map = std::move(read);
        });
    }

    /// A dictionary of simple values, each in the attribute "__v" of an element "di".
    template <class Map, class ValueForm = DefaultXmlForm<typename Map::mapped_type>,
              class KeyForm = DefaultXmlForm<typename Map::key_type>>
    void DictionarySS(const char* name, Map& map, const ValueForm& valueForm = {}, const KeyForm& keyForm = {}) const {
        DictionarySC(
            name, map,
            [&](SerializeHelper h, typename Map::mapped_type& value) { h.Attribute("__v", value, valueForm); },
            keyForm);
    }

    // The optional containers write no element when absent, and read a missing element as absent.

    template <class Container, class... Routine>
    void NullableCollection(const char* name, std::optional<Container>& items, const Routine&... routine) const {
        OptionalContainer(name, items, [&](Container& present) { Collection(name, present, routine...); });
    }
    template <class Container, class... Form>
    void NullableCollectionS(const char* name, std::optional<Container>& items, const Form&... form) const {
        OptionalContainer(name, items, [&](Container& present) { CollectionS(name, present, form...); });
    }
    template <class Map, class... Options>
    void NullableDictionarySC(const char* name, std::optional<Map>& map, const Options&... options) const {
        OptionalContainer(name, map, [&](Map& present) { DictionarySC(name, present, options...); });
    }
    template <class Map, class... Forms>
    void NullableDictionarySS(const char* name, std::optional<Map>& map, const Forms&... forms) const {
        OptionalContainer(name, map, [&](Map& present) { DictionarySS(name, present, forms...); });
    }

private:
    /// A new child element that is taken out again if writing it fails.
    class PendingChild {
    public:
        PendingChild(XmlElement parent, const char* name);
        PendingChild(const PendingChild&) = delete;
        PendingChild& operator=(const PendingChild&) = delete;
        ~PendingChild();

        const XmlElement Xml;

    private:
        XmlElement _parent;
        int _exceptionsAtStart;
    };

    SerializeHelper(bool isSerializing, XmlElement xml) : _isSerializing(isSerializing), _xml(xml) {}

    [[noreturn]] static void ThrowDuplicateKey(XmlElement entry);

    template <class Record, class Routine>
    void Refill(Record& record, const Routine& routine) const {
        if (_isSerializing) {
            routine(*this, record);
        } else {
            Record read{};
            routine(*this, read);
            record = std::move(read);
        }
    }

    template <class T, class Fill>
    void RefillOptional(std::optional<T>& value, const Fill& fill) const {
        if (_isSerializing) {
            fill(*value);
        } else {
            T read{};
            fill(read);
            value = std::move(read);
        }
    }

    template <class Container, class Fill>
    void OptionalContainer(const char* name, std::optional<Container>& container, const Fill& fill) const {
        if (_isSerializing ? container.has_value() : _xml.FindChild(name).has_value()) {
            RefillOptional(container, fill);
        } else if (!_isSerializing) {
            container.reset();
        }
    }

    bool _isSerializing;
    XmlElement _xml;
};

template <class Record>
void OwnXmlRoutine::operator()(SerializeHelper h, Record& record) const {
    record.DoSerialize(h);
}

/// The record as the text of a document whose root element is `rootName`.
template <class Record, class Routine = OwnXmlRoutine>
std::string WriteXml(const char* rootName, const Record& record, const Routine& routine = {}) {
    const XmlDocument document(rootName);
    // A routine serves both directions, so it takes a mutable record; it changes nothing while writing.
    routine(SerializeHelper::Writing(document.Root()), const_cast<Record&>(record));
    return document.ToString();
}

/// The record in the root element of the document. A parse error does not quote the text.
template <class Record, class Routine = OwnXmlRoutine>
Record ReadXml(std::string_view xml, const Routine& routine = {}) {
    const XmlDocument document = XmlDocument::Parse(xml);
    Record record{};
    routine(SerializeHelper::Reading(document.Root()), record);
    return record;
}

}  // namespace quorvel
