/*
 * Builds a download name from the map family's name; without a family or any letters, the result
 * is just ".svg".
 */
#include "client/screens/maps/designer/svg_transfer.hpp"

#include "shared/foundation/text/unicode.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel::SvgTransfer {

std::string DownloadFileName(const MapDetails& map) {
    std::u32string letters;
    if (map.FamilyForClient) {
        // Goes by code points, not bytes, so non-ASCII letters stay whole.
        for (const char32_t character : ToCodePoints(map.FamilyForClient->Name)) {
            if (IsLetter(character)) {
                letters += character;
            }
        }
    }
    return FromCodePoints(letters) + ".svg";
}

}  // namespace quorvel::SvgTransfer
