#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "shared/foundation/binary/binary_kinds.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/records/fields.hpp"

namespace quorvel {

class DateTime;
class TimeSpan;
struct Guid;

namespace Serializer {
/// The protocol version that this client speaks and stores its own records in.
inline constexpr std::uint16_t CurrentVersion = 208;
}  // namespace Serializer

/// The data ended in the middle of a value.
class EndOfDataException : public std::runtime_error {
public:
    EndOfDataException() : std::runtime_error("Unable to read beyond the end of the data") {}
};

/// Reads or writes the binary record form. A record lists its fields once, by name and in wire order, for both
/// directions and for the other forms (see records/fields.hpp); this form ignores the names:
///
///     void Fields(auto& io) {
///         io("ID", ID);
///         io("Wrap", Wrap);
///     }
///
/// A field's type decides its form. Numbers, enumerations (as wide as their underlying type), ids, GUIDs and times
/// stand bare, little-endian; a 64-bit integer travels as decimal text. Texts, collections and records follow a
/// presence flag: held in a `std::optional` or a pointer they can be absent, while a plain member is written as
/// present and reads an absent value as empty. An absent record in a collection is left out, unless the element
/// type is a `std::optional`. See binary_kinds.hpp for polymorphic records.
class BinaryIO {
public:
    static BinaryIO Writer(std::uint16_t version = Serializer::CurrentVersion);
    /// The data must outlive the reader.
    static BinaryIO Reader(ByteSpan data, std::uint16_t version = Serializer::CurrentVersion);

    bool IsReading() const { return _reading; }
    std::uint16_t Version() const { return _version; }
    ByteSpan Unread() const { return _unread; }
    Bytes TakeBytes() { return std::move(_written); }

    /// A named field of a record's list, with the options that tell how it travels: `Bare`, `Since(version)`,
    /// `As<Wire>` and `NoBinary`. The options of the other forms are ignored.
    template <class T, class... Option>
    void operator()(const char* /*name*/, T& field, const Option&... options) {
        if constexpr (!field::Has<field::NoBinaryTag, Option...>) {
            if (_version < field::SinceOf(options...)) {
                return;
            }
            if constexpr (field::HasA<field::IsWireAs, Option...>) {
                As<typename std::remove_cvref_t<decltype(field::Get<field::IsWireAs>(options...))>::Type>(field);
            } else if constexpr (field::Has<field::BareTag, Option...>) {
                Payload(field);
            } else {
                Field(field);
            }
        }
    }

    /// Fields without names, for values that are no record's fields, such as the words of a frame.
    template <class... T>
    requires(!std::is_array_v<T> && ...) void operator()(T&... fields) { (Field(fields), ...); }

    /// Fields that the given protocol version introduced.
    template <class... T>
    void Since(std::uint16_t version, T&... fields) {
        if (_version >= version) {
            (*this)(fields...);
        }
    }

    /// Values without their presence flag.
    template <class... T>
    void Bare(T&... values) {
        (Payload(values), ...);
    }

    /// A field that travels as another type than it has in memory: `io.As<std::uint16_t>(Armies)`.
    template <class Wire, class T>
    void As(T& field) {
        Wire wire = _reading ? Wire() : static_cast<Wire>(field);
        Field(wire);
        if (_reading) {
            field = static_cast<T>(std::move(wire));
        }
    }

    template <class T>
    T Read() {
        Assert::Fatal(_reading, "Read called on a writer");
        T value{};
        Field(value);
        return value;
    }

    template <class... T>
    void Write(const T&... values) {
        Assert::Fatal(!_reading, "Write called on a reader");
        (Field(const_cast<T&>(values)), ...);  // Writing changes nothing.
    }

    /// Refuses a type token that names no kind of the record being read.
    [[noreturn]] static void UnexpectedToken(std::uint8_t token);

private:
    BinaryIO(bool reading, ByteSpan data, std::uint16_t version);

    /// A value with its presence flag, if its type has one. Tells whether it was there.
    template <class T>
    bool Field(T& value);
    template <class T>
    bool Field(std::optional<T>& value);

    /// What follows the flag. False for a collection whose count says that it is absent after all.
    template <class T>
    bool Payload(T& value);

    template <class T>
    void RecordFields(T& record);
    template <class Pointer>
    void Pointee(Pointer& pointer);
    template <class... Kind>
    void Alternative(std::variant<Kind...>& value);
    template <class Collection>
    bool ReadElements(Collection& items);
    template <class T>
    bool ReadElement(T& element);

    void Primitive(bool& value);
    void Primitive(std::uint8_t& value);
    void Primitive(std::uint16_t& value);
    void Primitive(std::int32_t& value);
    void Primitive(std::int64_t& value);
    void Primitive(float& value);
    void Primitive(double& value);
    void Primitive(std::string& value);
    void Primitive(Guid& value);
    void Primitive(DateTime& value);
    void Primitive(TimeSpan& value);
    bool ByteArray(Bytes& value);

    bool Flag(bool present);
    std::uint8_t PeekToken() const;
    void Token(std::uint8_t expected);
    void EnterRecord();
    void WriteCount(std::size_t count);
    std::optional<std::size_t> ReadCount();
    void WriteTextLength(std::size_t length);
    std::size_t ReadTextLength();
    void Raw(void* value, std::size_t size);
    ByteSpan Take(std::size_t size);

    bool _reading;
    std::uint16_t _version;
    int _depth = 0;
    ByteSpan _unread;
    Bytes _written;
};

/// A record that is stored or sent as a whole: its token, if it has one, and its fields.
template <class T>
Bytes SerializeBinaryHelper(const T& record, std::uint16_t version = Serializer::CurrentVersion) {
    BinaryIO io = BinaryIO::Writer(version);
    io.Bare(const_cast<T&>(record));  // Writing changes nothing.
    return io.TakeBytes();
}

/// The reverse. Ask for a `std::unique_ptr<Base>` to read any kind of a family.
template <class T>
T DeserializeBinaryHelper(ByteSpan data, std::uint16_t version = Serializer::CurrentVersion) {
    T record{};
    BinaryIO::Reader(data, version).Bare(record);
    return record;
}

template <class T>
bool BinaryIO::Field(T& value) {
    if constexpr (!binary::Nullable<T>) {
        return Payload(value);
    } else {
        bool present = true;
        if constexpr (binary::Pointer<T>) {
            present = value.get() != nullptr;
        }
        present = Flag(present) && Payload(value);
        if (!present && _reading) {
            value = T();
        }
        return present;
    }
}

template <class T>
bool BinaryIO::Field(std::optional<T>& value) {
    const bool present = Flag(value.has_value()) && Payload(_reading ? value.emplace() : *value);
    if (!present && _reading) {
        value.reset();
    }
    return present;
}

template <class T>
bool BinaryIO::Payload(T& value) {
    if constexpr (std::is_enum_v<T>) {
        As<std::conditional_t<sizeof(T) == 1, std::uint8_t, std::int32_t>>(value);
    } else if constexpr (binary::Record<T>) {
        RecordFields(value);
    } else if constexpr (binary::Identifier<T>) {
        auto raw = value.GetValue();
        Payload(raw);
        if (_reading) {
            value = T(std::move(raw));
        }
    } else if constexpr (binary::Pointer<T>) {
        Pointee(value);
    } else if constexpr (binary::Is<T, std::variant>) {
        Alternative(value);
    } else if constexpr (binary::Is<T, std::optional>) {
        Field(value);
    } else if constexpr (binary::Is<T, std::pair>) {
        Field(const_cast<std::remove_const_t<typename T::first_type>&>(value.first));
        Field(value.second);
    } else if constexpr (std::same_as<T, Bytes>) {
        return ByteArray(value);
    } else if constexpr (binary::Collection<T>) {
        if (_reading) {
            return ReadElements(value);
        }
        WriteCount(value.size());
        for (const typename T::value_type& element : value) {
            Write(element);
        }
    } else {
        Primitive(value);
    }
    return true;
}

template <class T>
void BinaryIO::RecordFields(T& record) {
    if constexpr (requires { record.GetToken(); }) {
        Token(static_cast<std::uint8_t>(record.GetToken()));
    } else if constexpr (requires { T::kToken; }) {
        Token(T::kToken);
    }
    EnterRecord();
    record.Fields(*this);
    --_depth;
}

template <class Pointer>
void BinaryIO::Pointee(Pointer& pointer) {
    using T = std::remove_const_t<typename Pointer::element_type>;
    if (!_reading) {
        Assert::Fatal(pointer.get(), "A record that must be present is null");
    } else if constexpr (binary::Family<T>) {
        const std::uint8_t token = PeekToken();
        auto created = T::CreateFromToken(token);
        if (!binary::Adopt<T>(pointer, created)) {
            UnexpectedToken(token);
        }
    } else {
        pointer = Pointer(std::make_unique<T>());
    }
    Payload(const_cast<T&>(*pointer));  // Either it was made just now, or it is only being written.
}

template <class... Kind>
void BinaryIO::Alternative(std::variant<Kind...>& value) {
    if (_reading) {
        const std::uint8_t token = PeekToken();
        if (!((token == Kind::kToken && (value.template emplace<Kind>(), true)) || ...)) {
            UnexpectedToken(token);
        }
    }
    std::visit([this](auto& record) { RecordFields(record); }, value);
}

template <class Collection>
bool BinaryIO::ReadElements(Collection& items) {
    items.clear();
    const std::optional<std::size_t> count = ReadCount();
    if (!count) {
        return false;
    }
    if constexpr (requires { items.reserve(0); }) {
        // An element can be far larger in memory than on the wire, so the count is trusted only so far.
        constexpr std::size_t kMostReserved = 4096;
        items.reserve(*count < kMostReserved ? *count : kMostReserved);
    }
    for (std::size_t i = 0; i < *count; ++i) {
        if constexpr (requires { typename Collection::mapped_type; }) {
            auto key = Read<typename Collection::key_type>();
            if (items.count(key) != 0) {
                throw FormatError("Dupe keys deserialized");
            }
            if (typename Collection::mapped_type value{}; ReadElement(value)) {
                items.emplace(std::move(key), std::move(value));
            }
        } else if (typename Collection::value_type element{}; ReadElement(element)) {
            items.insert(items.end(), std::move(element));
        }
    }
    return true;
}

template <class T>
bool BinaryIO::ReadElement(T& element) {
    return Field(element) || !binary::RecordHolder<T>;
}

}  // namespace quorvel
