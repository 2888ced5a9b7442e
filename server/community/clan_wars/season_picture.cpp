#include "server/community/clan_wars/season_picture.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "server/accounts/image_check.hpp"
#include "server/community/clans/clans.hpp"
#include "server/games/maps/game_maps.hpp"
#include "server/net/server_core.hpp"
#include "server/net/server_options.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/map/territory_index_image.hpp"
#include "shared/protocol/clans/clan_war.hpp"

namespace quorvel::server {
namespace {

constexpr std::uint32_t kSea = 0x14202e;
constexpr std::uint32_t kUnheldLand = 0x4a5868;

struct Rgb {
    double R = 0, G = 0, B = 0;

    static Rgb Of(std::uint32_t rgb) {
        return {static_cast<double>((rgb >> 16) & 0xff), static_cast<double>((rgb >> 8) & 0xff),
                static_cast<double>(rgb & 0xff)};
    }
    Rgb Times(double factor) const { return {R * factor, G * factor, B * factor}; }
    Rgb Plus(const Rgb& other) const { return {R + other.R, G + other.G, B + other.B}; }
};

/// The sea a little lighter towards the middle, as the map's other pictures have it.
Rgb SeaAt(int x, int y, int width, int height) {
    const double dx = (x - width / 2.0) / width;
    const double dy = (y - height / 2.0) / width;
    const double fromMiddle = std::min(1.0, std::sqrt(dx * dx + dy * dy) / 0.6);
    return Rgb::Of(kSea).Times(1.45 - 0.58 * fromMiddle);
}

/// The colour of one pixel of the territory picture: a pixel on the edge of its territory is the border, darker.
Rgb PixelAt(const TerritoryIndexImage& image, const std::vector<Rgb>& fills, int x, int y) {
    const std::uint16_t index = image.IndexAt(x, y);
    if (index == 0) {
        return SeaAt(x, y, image.Width, image.Height);
    }
    const auto differs = [&](int nx, int ny) {
        return nx >= 0 && ny >= 0 && nx < image.Width && ny < image.Height && image.IndexAt(nx, ny) != index;
    };
    const bool edge = differs(x + 1, y) || differs(x - 1, y) || differs(x, y + 1) || differs(x, y - 1);
    return edge ? fills[index].Times(0.6) : fills[index];
}

/// Below the server's files: the dynamic files lie in "s3/".
std::string ServedPath(int war, int rev) {
    return "s3/" + ClanWar::MakeThumbnail(war, rev).Path;
}

/// What the store says of a season when its picture is to be drawn.
struct Drawing {
    int Rev = 0;
    std::int64_t Changes = 0;
    MapIDType Map;
    Dictionary<TerritoryIDType, std::uint32_t> Held;
};

std::optional<Drawing> ReadDrawing(ServerCore& core, int war) {
    return core.Db.ReadLatest([&](Transaction& db) -> std::optional<Drawing> {
        Rows season = db.Query("SELECT thumbnail_rev, thumbnail_dirty, settings FROM clan_wars WHERE id = ?",
                               {std::int64_t{war}});
        if (!season.executeStep() || season.getColumn(1).getInt64() <= 0) {
            return std::nullopt;
        }
        Drawing drawing{.Rev = season.getColumn(0).getInt(), .Changes = season.getColumn(1).getInt64()};
        drawing.Map = ClanWar{.Settings = season.getColumn(2).getString()}.MapID();
        Rows held = db.Query(
            "SELECT t.territory, c.color FROM clan_war_territories t JOIN clan_war_clans c "
            "ON c.war = t.war AND c.clan = t.clan WHERE t.war = ? ORDER BY t.territory",
            {std::int64_t{war}});
        while (held.executeStep()) {
            const int color = held.getColumn(1).isNull() ? 0 : held.getColumn(1).getInt();
            drawing.Held[TerritoryIDType(held.getColumn(0).getInt())] =
                static_cast<std::uint32_t>(GameColor::FromIndex(color).IntColor());
        }
        return drawing;
    });
}

}  // namespace

Bytes SeasonPicture::Paint(const TerritoryIndexImage& territories,
                           const Dictionary<TerritoryIDType, std::uint32_t>& held) {
    std::vector<Rgb> fills{Rgb{}};
    for (const TerritoryIDType id : territories.Territories) {
        const std::uint32_t* clan = SharedUtility::GetValueOrNull(held, id);
        fills.push_back(Rgb::Of(clan ? *clan : kUnheldLand));
    }
    const int width = territories.Width / 2;
    const int height = territories.Height / 2;
    Bytes rgb;
    rgb.reserve(std::size_t{3} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb sum = PixelAt(territories, fills, 2 * x, 2 * y)
                                .Plus(PixelAt(territories, fills, 2 * x + 1, 2 * y))
                                .Plus(PixelAt(territories, fills, 2 * x, 2 * y + 1))
                                .Plus(PixelAt(territories, fills, 2 * x + 1, 2 * y + 1));
            for (const double channel : {sum.R, sum.G, sum.B}) {
                rgb.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(channel / 4), 0L, 255L)));
            }
        }
    }
    return EncodeJpeg(width, height, rgb);
}

void SeasonPicture::Redraw(ServerCore& core, int war) {
    const std::optional<Drawing> drawing = ReadDrawing(core, war);
    if (!drawing) {
        return;
    }
    const std::optional<Bytes> packed = ReadPacked(core.Options, TerritoryIndexImage::PathOf(drawing->Map));
    if (!packed) {
        return;
    }
    const TerritoryIndexImage territories = TerritoryIndexImage::Read(*packed);
    if (territories.Width < 2 || territories.Height < 2) {
        return;
    }
    const int rev = drawing->Rev + 1;
    StoreServedFile(core, ServedPath(war, rev), Paint(territories, drawing->Held));
    // Another drawing of the same revision may have won the race; then this one's file is the same picture or
    // an older one, and its changes stay counted for the next.
    const bool raised = core.Db.Write([&](Transaction& db) {
        return db.Execute(
                   "UPDATE clan_wars SET thumbnail_rev = ?, thumbnail_dirty = CASE WHEN thumbnail_dirty > ? "
                   "THEN thumbnail_dirty - ? ELSE 0 END WHERE id = ? AND thumbnail_rev = ?",
                   {std::int64_t{rev}, drawing->Changes, drawing->Changes, std::int64_t{war},
                    std::int64_t{drawing->Rev}}) > 0;
    });
    // A client that has the page open may still fetch the picture before; older ones are never asked for again.
    if (raised && rev >= 3) {
        RemoveServedFile(core, ServedPath(war, rev - 2));
    }
}

}  // namespace quorvel::server
