#include "server/maps/uploaded_svg.hpp"

#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"

namespace quorvel::test {
namespace {

std::string Islands() {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="700px" height="260" viewBox="0 0 700 260">)";
    for (int id = 1; id <= 12; ++id) {
        svg += fmt::format(R"(<g><path id="Territory_{}" d="M{} 20h90v100h-90z" style="fill:#ccc"/></g>)", id,
                           20 + id * 50);
    }
    return svg + R"(<g id="BonusLink_1"><rect width="4" height="4"/></g></svg>)";
}

// Every damaged drawing is refused with one of the reasons that designers are told, or is accepted; nothing else.
TEST(UploadedSvg, MutatedDrawingsGiveAKnownReasonOrPass) {
    const std::string original = Islands();
    ASSERT_EQ(server::CheckUploadedSvg(original).Territories.size(), 12U);
    const std::vector<std::string> fragments = {"Territory_", "-",
                                                "<g>",        "</g>",
                                                "px",         "in",
                                                "%",          "\"",
                                                "<",          ">",
                                                "&",          "<!DOCTYPE svg [<!ENTITY e \"x\">]>",
                                                "99999",      std::string(1, '\0')};
    const ErrorTypes known[] = {ErrorTypes::InvalidXml,
                                ErrorTypes::VisionTooBig,
                                ErrorTypes::SvgUnitsMustUsePixels,
                                ErrorTypes::CannotUseNegativeTerritoryIDs,
                                ErrorTypes::CannotHaveDuplicateTerritoryIDs,
                                ErrorTypes::CannotUseGroupAsTerritory,
                                ErrorTypes::MapsMayOnlyContain4000Territories};
    std::mt19937 random(20261229);
    int refused = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string svg = original;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int change = 0; change < changes; ++change) {
            const std::size_t at = random() % (svg.size() + 1);
            switch (random() % 4) {
                case 0: svg.insert(at, fragments[random() % fragments.size()]); break;
                case 1: svg.erase(at, random() % 40); break;
                case 2:
                    if (at < svg.size()) {
                        svg[at] = static_cast<char>(random() % 256);
                    }
                    break;
                default: svg.insert(at, svg.substr(random() % svg.size(), random() % 200)); break;
            }
        }
        try {
            server::CheckUploadedSvg(svg);
        } catch (const ServerException& error) {
            ++refused;
            EXPECT_NE(std::find(std::begin(known), std::end(known), error.ErrorType), std::end(known))
                << "round " << round << ": " << static_cast<int>(error.ErrorType);
        }
    }
    EXPECT_GT(refused, 200) << "the mutations must break most drawings";
}

}  // namespace
}  // namespace quorvel::test
