#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

namespace quorvel {
class BinaryIO;
}

/// The kinds of type that `BinaryIO` tells apart.
namespace quorvel::binary {

template <class T, template <class...> class Template>
inline constexpr bool Is = false;
template <template <class...> class Template, class... Args>
inline constexpr bool Is<Template<Args...>, Template> = true;

/// A record with a `GetToken()` or a static `kToken` travels behind that byte. A derived record lists its own
/// fields and then calls its base's `Fields`.
template <class T>
concept Record = requires(T& record, BinaryIO& io) {
    record.Fields(io);
};

/// Records that are held by a pointer to their base. `CreateFromToken` makes an empty one, or null for a token
/// that it does not know.
template <class T>
concept Family = requires(std::uint8_t token) {
    T::CreateFromToken(token);
};

template <class T>
concept Identifier = requires {
    typename T::RawType;
};

template <class T>
concept Pointer = requires {
    typename T::element_type;
};

template <class T>
concept Collection = !std::same_as<T, std::string> && requires(T & items) {
    items.begin();
    items.clear();
};

template <class T>
concept RecordHolder = Record<T> || Pointer<T> || Is<T, std::variant>;

/// The types that follow a presence flag even outside a `std::optional`.
template <class T>
concept Nullable =
    RecordHolder<T> || Collection<T> || std::same_as<T, std::string> || std::same_as<typename T::RawType, std::string>;

/// Moves a record that its family has made into `holder`, provided that it is a `Kind`.
template <class Kind, class Holder, class Made>
bool Adopt(Holder& holder, Made& made) {
    auto* record = dynamic_cast<Kind*>(made.get());
    if (!record) {
        return false;
    }
    if constexpr (Is<Made, std::shared_ptr>) {
        holder = std::static_pointer_cast<Kind>(made);
    } else {
        holder = Holder(std::unique_ptr<Kind>(static_cast<Kind*>(made.release())));
    }
    return true;
}

}  // namespace quorvel::binary
