#include "shared/foundation/locale/ununicode.hpp"

#include <algorithm>
#include <iterator>

#include "shared/foundation/locale/transliteration_table.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::Ununicode {

char TransformChar(char16_t unit) {
    if (unit >= 0x20 && unit <= 0x7F) {
        return static_cast<char>(unit);
    }
    const int column = unit % Row::kLength;
    const int first = unit - column;
    const auto* row = std::ranges::lower_bound(kRows, first, {}, &Row::First);
    return row != std::end(kRows) && row->First == first ? row->LookAlikes[column] : ' ';
}

std::string Strip(std::string_view text) {
    std::string stripped;
    std::ranges::transform(ToUtf16(text), std::back_inserter(stripped), TransformChar);
    return stripped;
}

}  // namespace quorvel::Ununicode
