#include "server/maps/uploaded_svg.hpp"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "server/store/upload_slots.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/protocol/map_design/outlines.hpp"
#include "tests/support/paths.hpp"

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

// Every damaged drawing is refused with one of the reasons that designers are told, or is accepted with a drawing
// that can be kept; nothing else.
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
            // What is kept, devices read from its file.
            if (const auto drawing = server::CheckUploadedSvg(svg).Drawing) {
                EXPECT_NO_THROW(SerializeBinaryHelper(*drawing)) << "round " << round;
            }
        } catch (const ServerException& error) {
            ++refused;
            EXPECT_NE(std::find(std::begin(known), std::end(known), error.ErrorType), std::end(known))
                << "round " << round << ": " << static_cast<int>(error.ErrorType);
        }
    }
    EXPECT_GT(refused, 200) << "the mutations must break most drawings";
}

/// A drawing of one territory whose outline is a star of `corners` corners on a circle, each joined to the one three
/// further on, so that its edges cross `2 * corners` times.
std::string Star(int corners, int territory = 1, double x = 1200) {
    std::string d;
    for (int i = 0; i < corners; ++i) {
        const double angle = 2 * std::numbers::pi * ((i * 3) % corners) / corners;
        d += fmt::format("{}{:.2f} {:.2f}", i == 0 ? "M" : "L", x + 1000 * std::cos(angle),
                         1200 + 1000 * std::sin(angle));
    }
    return fmt::format(R"(<path id="Territory_{}" d="{}z"/>)", territory, d);
}

std::string Drawing(const std::string& body) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="3000" height="2400">)" + body + "</svg>";
}

std::string Repeated(std::string_view text, std::size_t times) {
    std::string repeated;
    repeated.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

/// The reason for refusing, or nothing for a drawing that is kept.
std::optional<ServerException> Refusal(const std::string& svg) {
    try {
        server::CheckUploadedSvg(svg);
        return std::nullopt;
    } catch (const ServerException& error) {
        return error;
    }
}

// The drawing's file keeps the texts of the drawing, a bonus link's id among them, and holds only UTF-8: a text that
// is not is refused as no SVG, rather than kept and then failing to be written, and one that is stays as it was.
TEST(UploadedSvg, TextThatIsNotUtf8IsRefusedAndTextThatIsIsKept) {
    const auto link = [](std::string_view id) {
        return Drawing(
            fmt::format(R"(<path id="Territory_1" d="M10 10h90v90h-90z"/><path id="{}" d="M0 0h9v9z"/>)", id));
    };
    for (const std::string id : {"BonusLink_Territo\xffy_1", "BonusLink_\xc3", "BonusLink_\xed\xa0\x80"}) {
        const std::optional<ServerException> refused = Refusal(link(id));
        ASSERT_TRUE(refused.has_value()) << id;
        EXPECT_EQ(refused->ErrorType, ErrorTypes::InvalidXml) << id;
    }
    const server::UploadedSvg kept = server::CheckUploadedSvg(link("BonusLink_\xc3\x8Ele"));
    ASSERT_TRUE(kept.Drawing.has_value());
    EXPECT_EQ(DeserializeBinaryHelper<SvgMapCommands>(SerializeBinaryHelper(*kept.Drawing)), *kept.Drawing);
}

// What would cost the server or the devices too much is refused with the limit it passes, and what stays just within
// it is kept.
TEST(UploadedSvg, CostlyDrawingsAreRefusedWithTheirLimit) {
    using server::DrawingLimits;
    const std::string dots = Repeated(R"(<circle r="1"/>)", DrawingLimits::kMostElements);
    std::string manyAttributes = "<rect";
    for (std::size_t i = 0; i <= DrawingLimits::kMostAttributesOfAnElement; ++i) {
        manyAttributes += fmt::format(R"( a{}="1")", i);
    }
    // Each curve bends far enough to be cut into the most lines that a curve makes.
    const std::string curves = fmt::format(R"(<path id="Territory_1" d="M0 0{}z"/>)",
                                           Repeated("c0 2000 2000 2000 2000 0c0-2000-2000-2000-2000 0", 5'000));
    const struct {
        std::string Svg;
        std::string Reason;
    } refused[] = {
        {Drawing(Star(10'000)), "The outline of Territory_1 crosses itself more than 1,000 times"},
        {Drawing(Star(451, 1) + Star(451, 2) + Star(451, 3) + Star(451, 4) + Star(451, 5)),
         "cross themselves more than 4,000 times in all"},
        {Drawing(dots), "more than 50,000 elements"},
        {Drawing(manyAttributes + "/>"), "An element <rect> has more than 64 attributes"},
        {Drawing(curves), "more than the 2,000,000 that a device draws"},
        {Drawing(std::string(DrawingLimits::kLargestText, ' ')), "more than the 3,000,000 that the server takes"},
    };
    for (const auto& [svg, reason] : refused) {
        const std::optional<ServerException> refusal = Refusal(svg);
        ASSERT_TRUE(refusal.has_value()) << reason;
        EXPECT_EQ(refusal->ErrorType, ErrorTypes::VisionTooBig) << reason;
        EXPECT_THAT(refusal->ExtraInfo.value_or(""), testing::HasSubstr(reason));
    }
    const std::string kept[] = {
        Drawing(Star(400)),
        Drawing(Star(451, 1) + Star(451, 2) + Star(451, 3) + Star(451, 4)),
        Drawing(dots.substr(std::string_view(R"(<circle r="1"/>)").size())),
    };
    for (const std::string& svg : kept) {
        const std::optional<ServerException> refusal = Refusal(svg);
        EXPECT_FALSE(refusal.has_value()) << refusal->ExtraInfo.value_or("") << " for " << svg.substr(0, 80);
    }
    // Territories laid over each other across the whole map, far more to paint than any real map: the drawing is
    // kept, and its games show the map's own picture rather than their boards.
    const auto layers = [](int count) {
        std::string rects;
        for (int id = 1; id <= count; ++id) {
            rects += fmt::format(R"(<rect id="Territory_{}" width="3000" height="2400"/>)", id);
        }
        return Drawing(rects);
    };
    const server::UploadedSvg layered = server::CheckUploadedSvg(layers(100));
    EXPECT_TRUE(layered.Drawing.has_value());
    EXPECT_FALSE(layered.Territory.has_value());
    EXPECT_TRUE(server::CheckUploadedSvg(layers(10)).Territory.has_value());
}

// Drawings that once took minutes to read, each read again for every element or clone that used it, are read in
// time that grows with their text alone: kept or refused, none takes long. The bound is far above what any takes.
TEST(UploadedSvg, TextThatWasReadOverAndOverIsReadOnce) {
    const std::string paths = Repeated(R"(<path d="M0 0h1v1z"/>)", 20'000);
    const std::string inputs[] = {
        // Comments in a style sheet, each once erased by moving all of the sheet after it.
        Drawing("<style>" + Repeated("/**/", 700'000) + "</style>"),
        // A long rule, once read again for each element that it applies to.
        Drawing("<style>path{" + Repeated("fill:red;", 150'000) + "}</style>" + paths),
        // A class named over and over, each time reading its long rule again.
        Drawing("<style>.a{" + Repeated("fill:red;", 100'000) + "}</style>" + R"(<rect width="1" height="1" class=")" +
                Repeated("a ", 500'000) + R"("/>)"),
        // A gradient of many stops, once averaged again for each element that it paints.
        Drawing(R"(<linearGradient id="g">)" + Repeated(R"(<stop/>)", 20'000) + "</linearGradient>" +
                Repeated(R"x(<rect width="1" height="1" fill="url(#g)"/>)x", 25'000)),
        // A long path, once read again for each clone of it.
        Drawing(R"(<path id="p" d="M0 0)" + std::string(1'000'000, ' ') + R"(h1v1z"/>)" +
                Repeated(R"(<use href="#p"/>)", 10'000)),
    };
    for (const std::string& svg : inputs) {
        const auto started = std::chrono::steady_clock::now();
        Refusal(svg);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << svg.substr(0, 120);
    }
}

// The largest drawing a designer can send is read in one pass; every map that ships with the game passes the check,
// curves, crossings and all, and has its territory picture painted.
TEST(UploadedSvg, EveryPackedMapIsKept) {
    int maps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir() / "assets" / "maps")) {
        if (entry.path().extension() != ".svg") {
            continue;
        }
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        const std::optional<ServerException> refusal = Refusal(text.str());
        EXPECT_FALSE(refusal.has_value()) << entry.path().filename() << ": " << refusal->ExtraInfo.value_or("");
        // Each would have the boards of its games painted, as a player's own map.
        if (!refusal) {
            EXPECT_TRUE(server::CheckUploadedSvg(text.str()).Territory.has_value()) << entry.path().filename();
        }
        ++maps;
    }
    EXPECT_GT(maps, 150);
}

TEST(UploadSlots, AFewUploadsAreCheckedAtOnceAndEachUploaderOneAtATime) {
    server::UploadSlots slots(2);
    std::optional<server::UploadSlots::Held> ann(slots.Take(PlayerIDType(1)));
    EXPECT_THROW(slots.Take(PlayerIDType(1)), ServerException) << "Ann's first upload is still being checked";
    std::optional<server::UploadSlots::Held> bob(slots.Take(PlayerIDType(2)));
    try {
        slots.Take(PlayerIDType(3));
        ADD_FAILURE() << "both slots are taken";
    } catch (const ServerException& error) {
        EXPECT_EQ(error.ErrorType, ErrorTypes::ServerTimeout);
        EXPECT_THAT(error.ExtraInfo.value_or(""), testing::HasSubstr("try again in a few seconds"));
    }
    ann.reset();
    EXPECT_NO_THROW(slots.Take(PlayerIDType(3)));
    EXPECT_NO_THROW(slots.Take(PlayerIDType(1)));
}

}  // namespace
}  // namespace quorvel::test
