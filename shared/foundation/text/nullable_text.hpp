#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace quorvel {

/// A text field that a peer, a file or a mod may leave null, as a game's name can be. Everywhere else it is the text
/// it holds, so a null text reads as empty; the forms that store, send or compare it ask `IsNull`, and an
/// `std::optional<std::string>` converts each way. A null text holds nothing: assigning a text makes it a text, and
/// so does anything that its text's own operations write into it.
class NullableText : public std::string {
public:
    NullableText() = default;
    explicit NullableText(std::string text) : std::string(std::move(text)) {}
    explicit NullableText(const char* text) : std::string(text) {}
    explicit NullableText(std::optional<std::string> text) { *this = std::move(text); }

    static NullableText Null() {
        NullableText null;
        null._null = true;
        return null;
    }

    NullableText& operator=(std::string text) {
        std::string::operator=(std::move(text));
        _null = false;
        return *this;
    }
    NullableText& operator=(const char* text) { return *this = std::string(text); }
    NullableText& operator=(std::string_view text) { return *this = std::string(text); }
    NullableText& operator=(std::optional<std::string> text) {
        if (text) {
            return *this = std::move(*text);
        }
        clear();
        _null = true;
        return *this;
    }

    bool IsNull() const { return _null && empty(); }
    std::optional<std::string> Optional() const {
        return IsNull() ? std::nullopt : std::optional<std::string>(static_cast<const std::string&>(*this));
    }

    /// A null text differs from an empty one here, as it does in every form that keeps the difference.
    friend bool operator==(const NullableText& a, const NullableText& b) {
        return a.IsNull() == b.IsNull() && static_cast<const std::string&>(a) == static_cast<const std::string&>(b);
    }

private:
    bool _null = false;
};

}  // namespace quorvel

template <>
struct fmt::formatter<quorvel::NullableText> : fmt::formatter<std::string_view> {
    auto format(const quorvel::NullableText& text, format_context& context) const {
        return fmt::formatter<std::string_view>::format(std::string_view(text), context);
    }
};
