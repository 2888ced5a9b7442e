#include "server/community/clan_wars/season_picture.hpp"

#include <optional>

#include "server/community/clans/clans.hpp"
#include "server/games/maps/game_maps.hpp"
#include "server/games/maps/territory_painting.hpp"
#include "server/net/server_core.hpp"
#include "server/net/server_options.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/map/territory_index_image.hpp"
#include "shared/protocol/clans/clan_war.hpp"

namespace quorvel::server {
namespace {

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
    return PaintTerritories(territories, held, 2);
}

void SeasonPicture::Redraw(ServerCore& core, int war) {
    const std::optional<Drawing> drawing = ReadDrawing(core, war);
    if (!drawing) {
        return;
    }
    // Milliseconds of a core that nobody waits for: painted behind the requests.
    const std::optional<Bytes> painted = core.RunBehind([&]() -> std::optional<Bytes> {
        const std::optional<Bytes> packed = ReadPacked(core.Options, TerritoryIndexImage::PathOf(drawing->Map));
        if (!packed) {
            return std::nullopt;
        }
        const TerritoryIndexImage territories = TerritoryIndexImage::Read(*packed);
        if (territories.Width < 2 || territories.Height < 2) {
            return std::nullopt;
        }
        return Paint(territories, drawing->Held);
    });
    if (!painted) {
        return;
    }
    const int rev = drawing->Rev + 1;
    StoreServedFile(core, ServedPath(war, rev), *painted);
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
