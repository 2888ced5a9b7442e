/*
 * Paints three sets of pictures from a MapSource with Qt: thumbnails of the map and its
 * distributions, the pictures for battles, and one scene under six fog levels. Thumbnails go
 * through MapPainter, which paints what lies lowest once and the rest anew for each colouring; the
 * other two place and paint the shapes themselves. Shapes are painted in the drawing's order, so
 * later ones cover earlier ones. The results are returned as bytes, and nothing is written to disk
 * here.
 */
#include "tools/mappack/thumbnails.hpp"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <deque>
#include <functional>

#include "client/map/vision/built_in_vision.hpp"
#include "client/map/vision/tessellation/polygons.hpp"
#include "shared/authority/fog/fog_viewer.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/idle/battles/battle_thumbnail_data.hpp"
#include "shared/model/map/thumber_main.hpp"
#include "shared/protocol/map_design/territory_index_painting.hpp"

namespace quorvel::mappack {
namespace {

// Thumbnails and fog pictures get this many pixels for each unit of their width and height, so a
// fog picture of 480 by 270 is painted at 960 by 540. Battle pictures do not use it.
constexpr int kPixelsPerUnit = 2;
constexpr int kJpegQuality = 88;

constexpr QRgb kUnusedLand = 0x4a5868;
constexpr QRgb kStartingLand = 0x6fcf8b;
constexpr QRgb kScenarioColors[] = {0x4f9df7, 0xf2665e, 0xf5c04a, 0x6fcf8b, 0xb387f5, 0xf79a4f,
                                    0x4fd6d6, 0xf283c0, 0xb9d957, 0xd9c3a0, 0x8f9bff, 0xe8eef4};

QColor ColorOf(int rgb, float alpha) {
    // fromRgb gives an opaque colour whatever the top byte holds, so the alpha has to be set
    // afterwards.
    QColor color = QColor::fromRgb(rgb);
    color.setAlphaF(alpha);
    return color;
}

// Builds the path from straight lines between the points that Flatten gives. Each figure needs at
// least one point, because its first is read without a check.
QPainterPath PathOf(const DrawPath& drawn) {
    QPainterPath path;
    // The rule must follow the drawing, as it decides whether a figure inside another cuts a hole:
    // with even-odd filling it does, with winding it depends on the directions of the two.
    path.setFillRule(drawn.winding == GraphicsPathWinding::EVEN_ODD ? Qt::OddEvenFill : Qt::WindingFill);
    for (const Figure& figure : Flatten(drawn)) {
        path.moveTo(figure.Points.front().x, figure.Points.front().y);
        for (const engine::Vector2 point : figure.Points) {
            path.lineTo(point.x, point.y);
        }
        if (figure.IsClosed) {
            path.closeSubpath();
        }
    }
    return path;
}

// One scale serves both directions, which keeps the map's proportions, and the offsets place it in
// the picture. The two zeros mean that nothing is turned or slanted.
QTransform PlacementIn(const QSize& picture, const SvgDrawing& drawing) {
    const MapPicturePlacement placed =
        MapPicturePlacement::Of(picture.width(), picture.height(), drawing.Size.x, drawing.Size.y);
    return {placed.Scale, 0, 0, placed.Scale, placed.OffsetX, placed.OffsetY};
}

QColor QColorOf(ColorZk color) {
    return QColor(color.R, color.G, color.B, color.A);
}

/// Paints a map at one size, as often as needed. Bonus links would be mere specks, and are left out.
class MapPainter {
public:
    using Coloring = std::function<QColor(TerritoryIDType, QColor drawn)>;

    // Keeps a reference to the details and pointers to the shapes, so the source must outlive the
    // painter.
    MapPainter(const MapSource& source, const Thumbnail& size)
        : _map(source.Details), _background(QSize(size.Width, size.Height) * kPixelsPerUnit, QImage::Format_RGB32) {
        const SvgDrawing& drawing = source.Drawing;
        _placement = PlacementIn(_background.size(), drawing);
        // Must be finished before the painter below begins, since an image can have only one
        // active painter. The painter inside PaintSea lasts for a single statement and lets go of
        // the image by itself.
        PaintSea();

        // What lies under the first territory is the same in every picture.
        QPainter painter(&_background);
        Prepare(painter);
        for (const SvgShape& shape : drawing.Shapes) {
            // Decorations go straight into the background until the first shape is kept. From then
            // on they are kept as well, since they may lie over a territory. For a lake, a
            // territory, a river and a bonus link, in that order, the lake is painted now, the
            // next two are kept and the link is dropped.
            if (_shapes.empty() && !IsMapObjectID(shape.ID)) {
                PaintDecoration(painter, shape, PathOf(shape.Path));
            } else if (!BonusLinkOfObjectID(shape.ID)) {
                _shapes.emplace_back(&shape, PathOf(shape.Path));
            }
        }
    }

    // Works on a copy of the background and changes no member, so one painter can serve many
    // colourings.
    Bytes Paint(const Coloring& coloring) const {
        QImage image = _background;
        QPainter painter(&image);
        Prepare(painter);
        for (const auto& [shape, path] : _shapes) {
            if (const std::optional<TerritoryIDType> id = TerritoryOfObjectID(shape->ID)) {
                // A territory without a fill of its own is handed to the colouring as white.
                const QColor fill = coloring(*id, QColor::fromRgb(shape->Fill.value_or(BeginFill{0xffffff}).color));
                painter.setBrush(fill);
                // A pen of width 0 draws a line one pixel wide whatever the scale, so borders look
                // alike on large and small maps.
                painter.setPen(QPen(QColorOf(ThumberMain::StrokeColor(&_map, *id)), 0));
                painter.drawPath(path);
            } else {
                PaintDecoration(painter, *shape, path);
            }
        }
        // The painter has to let go of the image before it is encoded.
        painter.end();

        QBuffer jpeg;
        Assert::Fatal(image.save(&jpeg, "jpeg", kJpegQuality), "Could not encode a picture as JPEG");
        return {jpeg.data().begin(), jpeg.data().end()};
    }

private:
    void Prepare(QPainter& painter) const {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(_placement);
    }

    /// A little lighter towards the middle, which draws the eye to the land.
    void PaintSea() {
        const QColor sea = QColor::fromRgbF(kSeaColor.R, kSeaColor.G, kSeaColor.B);
        // The radius is 0.6 of the width, more than the distance to the left and right edges. In a
        // picture 400 pixels wide the darkest tone lies 240 pixels from the middle while those
        // edges are at 200, so the sea is still darkening where it is cut off.
        QRadialGradient glow(QRectF(_background.rect()).center(), _background.width() * 0.6);
        glow.setColorAt(0, sea.lighter(145));
        glow.setColorAt(1, sea.darker(115));
        QPainter(&_background).fillRect(_background.rect(), glow);
    }

    // Fills first and strokes second, so that the line lies over the edge of the fill; a shape may
    // lack either. The line's width is in the drawing's units and grows with the picture, unlike
    // the borders of territories. Every cap style other than NONE is drawn round.
    static void PaintDecoration(QPainter& painter, const SvgShape& shape, const QPainterPath& path) {
        if (shape.Fill) {
            painter.fillPath(path, ColorOf(shape.Fill->color, shape.Fill->alpha));
        }
        if (const auto& line = shape.Stroke) {
            const Qt::PenCapStyle caps = line->stroke_linecap == CapsStyle::NONE ? Qt::FlatCap : Qt::RoundCap;
            painter.strokePath(path,
                               QPen(ColorOf(line->color, line->stroke_opacity), line->width, Qt::SolidLine, caps));
        }
    }

    const MapDetails& _map;
    QImage _background;
    QTransform _placement;
    // In the drawing's order. The paths are kept because each call of Paint needs them again.
    std::vector<std::pair<const SvgShape*, QPainterPath>> _shapes;
};

/// The drawing's tints are pale, to sit behind numbers. A picture can take more colour.
QColor Vivid(TerritoryIDType, QColor drawn) {
    // Raises the saturation by 55 percent but not beyond 1: 0.2 becomes 0.31, while 0.8 stops at 1
    // instead of reaching 1.24. A grey has no saturation and stays grey.
    return QColor::fromHsvF(drawn.hsvHueF(), std::min(1.f, drawn.hsvSaturationF() * 1.55f), drawn.valueF());
}

/// Shows where players can start; for the random modes, one way in which it could fall.
MapPainter::Coloring DistributionColoring(const MapDetails& map, DistributionIDType id) {
    // Holds until the function returns, so the random modes fall the same way in every run and the
    // pictures do not change.
    const ScopedRandomSeed sameEveryTime(1);
    const auto amountOf = [&](BonusIDType bonus) { return map.Bonuses.at(bonus).Amount; };
    // The distribution is built once, while the seed is in force, and kept inside the colouring.
    // Building it on each call would give every territory a different draw.
    return [mode = map.BuildDistribution(id, amountOf)](TerritoryIDType territory, QColor) {
        if (const NormalDistribution* normal = mode.Normal()) {
            return QColor::fromRgb(normal->Territories.contains(territory) ? kStartingLand : kUnusedLand);
        }
        // A mode that is not normal must be a scenario distribution, as the pointer is used
        // without a check. A territory in no scenario gets the colour of unused land.
        const std::uint16_t* scenario = SharedUtility::GetValueOrNull(mode.Scenario()->Territories, territory);
        // There are twelve colours, after which they repeat: scenario 12 looks like scenario 0.
        return QColor::fromRgb(scenario ? kScenarioColors[*scenario % std::size(kScenarioColors)] : kUnusedLand);
    };
}

std::vector<DistributionIDType> PicturedDistributions(const MapDetails& map) {
    std::vector<DistributionIDType> ids;
    std::ranges::copy(Keys(map.DistributionModes), std::back_inserter(ids));
    // Sorting makes the order independent of the dictionary's. The three built-in modes are put in
    // front only afterwards, so they keep the order written here.
    std::ranges::sort(ids);
    ids.insert(ids.begin(), {DistributionMode::RandomWarlordsDistribution, DistributionMode::RandomCitiesDistribution,
                             DistributionMode::FullDistribution});
    return ids;
}

// The fog pictures: the viewer's territories in the middle, a rival's and neutrals' around them.

constexpr int kFogPictureWidth = 480;
constexpr int kFogPictureHeight = 270;
/// How many steps from the viewer's territories the picture reaches.
constexpr int kFogPictureReach = 3;
constexpr QRgb kViewerColor = 0x38c745;
constexpr QRgb kRivalColor = 0xe8915a;
constexpr QRgb kNeutralColor = 0xc8c8c8;
constexpr QRgb kFogColor = 0x2e3646;
constexpr QRgb kFogStripeColor = 0x394254;

constexpr std::array kPicturedFogLevels = {GameFogLevel::NoFog,     GameFogLevel::LightFog,
                                           GameFogLevel::Foggy,     GameFogLevel::ModerateFog,
                                           GameFogLevel::VeryFoggy, GameFogLevel::ExtremeFog};

struct FogSeat {
    QRgb Color;
    int Armies;
    /// Steps from the viewer's nearest territory; 0 for the viewer's own.
    int Steps;
};

/// The viewer holds the territory nearest the middle of the drawing and its first neighbour; every other territory
/// near them falls to the rival or stays neutral, by a fixed pattern so that the pictures never change by chance.
Dictionary<TerritoryIDType, FogSeat> FogScene(const MapSource& source) {
    const MapDetails& map = source.Details;
    const engine::Vector2 middle = source.Drawing.Size / 2.f;
    const auto distance = [&](const TerritoryDetails& territory) {
        const PointVM point = territory.MiddlePoint();
        return glm::distance(engine::Vector2(point.X, point.Y), middle);
    };
    const TerritoryDetails* home = nullptr;
    for (const TerritoryDetails& territory : Values(map.Territories)) {
        // Only a strictly nearer territory replaces the one found, so on a tie the first stays.
        // Those without connections are passed over, because the viewer's second territory is
        // taken from the neighbours of this one.
        if (!territory.ConnectedTo.empty() && (!home || distance(territory) < distance(*home))) {
            home = &territory;
        }
    }
    Assert::Fatal(home != nullptr, "The map has no connected territory");
    Dictionary<TerritoryIDType, FogSeat> seats;
    seats.emplace(home->ID, FogSeat{kViewerColor, 6, 0});
    seats.emplace(Keys(home->ConnectedTo).front(), FogSeat{kViewerColor, 3, 0});

    // A breadth-first search that starts from both of the viewer's territories at step 0, so each
    // territory gets its steps from the nearer of the two.
    std::deque<TerritoryIDType> next(Keys(seats).begin(), Keys(seats).end());
    for (int index = 0; !next.empty(); next.pop_front()) {
        const int steps = seats.at(next.front()).Steps + 1;
        // Territories three steps away have their seat but spread no further. The loop's head
        // still removes them from the queue, so continue does not stall it.
        if (steps > kFogPictureReach) {
            continue;
        }
        for (const TerritoryIDType neighbour : Keys(map.Territories.at(next.front()).ConnectedTo)) {
            if (!seats.contains(neighbour)) {
                // Two of every five new seats go to the rival: 0 and 1, then 5 and 6. The index
                // has moved on by the time the armies are counted, so the rival's first two get 4
                // and 5 and its third, at 5, gets 3. Neutrals get 2.
                const bool rival = index++ % 5 < 2;
                seats.emplace(neighbour,
                              FogSeat{rival ? kRivalColor : kNeutralColor, rival ? 3 + index % 6 : 2, steps});
                next.push_back(neighbour);
            }
        }
    }
    return seats;
}

void PaintFogPattern(QPainter& painter, const QPainterPath& path) {
    // The solid colour goes first, because the striped brush leaves the gaps between its lines
    // unpainted. Its transform undoes the painter's placement, which leaves only a threefold
    // enlargement of the pattern.
    painter.fillPath(path, QColor::fromRgb(kFogColor));
    QBrush stripes(QColor::fromRgb(kFogStripeColor), Qt::BDiagPattern);
    // The pattern follows the pixels, not the map's units, so that every territory's stripes line up.
    stripes.setTransform(painter.transform().inverted().scale(3, 3));
    painter.fillPath(path, stripes);
}

}  // namespace

// Each painter is built once and used again. A map with two modes of its own gives seven pictures:
// the small one, five distributions and the big one.
KeyValueList<std::string, Bytes> PaintThumbnails(const MapSource& source) {
    const MapDetails& map = source.Details;
    const MapPainter small(source, MapDetails::FogThumbnail(map.ID, map.VisionRevision));
    const MapPainter big(source, MapDetails::BigThumbnail(map.ID, map.VisionRevision));

    KeyValueList<std::string, Bytes> pictures;
    pictures.emplace_back(fmt::format("Maps/{}.jpg", map.ID), small.Paint(Vivid));
    for (const DistributionIDType id : PicturedDistributions(map)) {
        pictures.emplace_back(fmt::format("Maps/{}_{}.jpg", map.ID, id), big.Paint(DistributionColoring(map, id)));
    }
    pictures.emplace_back(fmt::format("Maps/{}_big.jpg", map.ID), big.Paint(Vivid));
    return pictures;
}

BattlePictures PaintBattlePictures(const MapSource& source) {
    const SvgDrawing& drawing = source.Drawing;
    // Pixels are single bytes: the picture keeps the map's proportions within the largest size they allow.
    const double scale = std::min(BattleThumbnailData::kLargestWidth / drawing.Size.x,
                                  BattleThumbnailData::kLargestHeight / drawing.Size.y);
    // Rounding down keeps the picture within the largest size, and the lower limit of 1 keeps a
    // very long, thin drawing from ending up with an image that has no pixels.
    const int width = std::max(1, static_cast<int>(std::floor(drawing.Size.x * scale)));
    const int height = std::max(1, static_cast<int>(std::floor(drawing.Size.y * scale)));
    QTransform placement;
    placement.scale(scale, scale);

    QImage baseline(width, height, QImage::Format_ARGB32);
    baseline.fill(QColor::fromRgbF(kSeaColor.R, kSeaColor.G, kSeaColor.B));
    // Each territory in a colour that names it, without smoothing, so that every pixel belongs to one.
    QImage owners(width, height, QImage::Format_RGB32);
    // Black is the number 0, which stands for no territory, so what stays black is sea or
    // decoration.
    owners.fill(Qt::black);
    // A territory's place in this list plus one is its colour in the owners picture. An id drawn
    // as two shapes is in it twice, and both numbers lead to the same territory.
    std::vector<TerritoryIDType> painted;
    {
        // The block around the two painters ends them before the images are read and encoded
        // below.
        QPainter land(&baseline);
        land.setRenderHint(QPainter::Antialiasing);
        land.setTransform(placement);
        QPainter marks(&owners);
        marks.setTransform(placement);
        marks.setPen(Qt::NoPen);
        for (const SvgShape& shape : drawing.Shapes) {
            if (BonusLinkOfObjectID(shape.ID)) {
                continue;
            }
            const QPainterPath path = PathOf(shape.Path);
            const std::optional<TerritoryIDType> id = TerritoryOfObjectID(shape.ID);
            // A decoration is filled but not stroked, and leaves no mark among the owners: where
            // it covers a territory, the pixels still belong to that territory.
            if (!id) {
                if (shape.Fill) {
                    land.fillPath(path, ColorOf(shape.Fill->color, shape.Fill->alpha));
                }
                continue;
            }
            const QColor fill = QColor::fromRgb(kUnusedLand);
            land.setBrush(fill);
            land.setPen(QPen(fill.darker(160), 0));
            land.drawPath(path);
            // Must come before the size is used as a colour, so that the first territory is marked
            // 1 and not 0.
            painted.push_back(*id);
            marks.setBrush(QColor::fromRgb(static_cast<QRgb>(painted.size())));
            marks.drawPath(path);
        }
    }

    BattleThumbnailData data{.Width = width, .Height = height};
    for (const TerritoryIDType id : painted) {
        // The lookup alone creates an empty entry, so a territory too small to own a pixel is
        // still in the data.
        data.TerrPixels[id];
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The mask takes off the alpha byte, which this format keeps at 0xff.
            const auto index = static_cast<std::size_t>(owners.pixel(x, y) & 0xffffffU);
            if (index >= 1 && index <= painted.size()) {
                // Rows count from 1 at the top.
                Bytes& pixels = data.TerrPixels[painted[index - 1]];
                // Each pixel adds two bytes, its column from 0 and its row from 1: the sixth pixel
                // of the top row adds 5 and 1. Both must fit a byte, so the largest size must not
                // exceed 256 columns and 255 rows.
                pixels.push_back(static_cast<std::uint8_t>(x));
                pixels.push_back(static_cast<std::uint8_t>(y + 1));
            }
        }
    }
    QBuffer png;
    Assert::Fatal(baseline.save(&png, "png"), "Could not encode a picture as PNG");
    return {.BaselinePng = {png.data().begin(), png.data().end()}, .Data = data.Serialize()};
}

KeyValueList<std::string, Bytes> PaintFogPictures(const MapSource& source) {
    const Dictionary<TerritoryIDType, FogSeat> seats = FogScene(source);
    std::vector<std::pair<const SvgShape*, QPainterPath>> shapes;
    // Starts as a null rectangle, which gives way entirely to the first one it is united with, so
    // the origin is not drawn into the region.
    QRectF region;
    for (const SvgShape& shape : source.Drawing.Shapes) {
        const std::optional<TerritoryIDType> id = TerritoryOfObjectID(shape.ID);
        if (id && seats.contains(*id)) {
            shapes.emplace_back(&shape, PathOf(shape.Path));
            if (seats.at(*id).Steps <= 1) {
                region |= shapes.back().second.boundingRect();
            }
        }
    }
    // The viewer's territories and their neighbours fill the picture; those beyond show at its edges.
    const QSize size(kFogPictureWidth * kPixelsPerUnit, kFogPictureHeight * kPixelsPerUnit);
    // The smaller ratio fits the region whole, and 0.92 leaves a margin. A region of 400 by 200 in
    // a picture of 960 by 540 has the ratios 2.4 and 2.7, so the scale is 2.208 and the region
    // becomes 883 pixels wide.
    const double scale = std::min(size.width() / region.width(), size.height() / region.height()) * 0.92;
    QTransform placement;
    // The last call acts on a point first: the region's centre moves to the origin, is scaled
    // there, and then moves to the middle of the picture.
    placement.translate(size.width() / 2.0, size.height() / 2.0)
        .scale(scale, scale)
        .translate(-region.center().x(), -region.center().y());

    KeyValueList<std::string, Bytes> pictures;
    for (const GameFogLevel level : kPicturedFogLevels) {
        const FogReach reach = FogReachOf(level);
        QImage image(size, QImage::Format_RGB32);
        const QColor sea = QColor::fromRgbF(kSeaColor.R, kSeaColor.G, kSeaColor.B);
        image.fill(sea);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(placement);
        QFont font("Inter");
        font.setWeight(QFont::Bold);
        font.setPixelSize(15 * kPixelsPerUnit);
        std::vector<std::pair<QPointF, const FogSeat*>> numbers;
        for (const auto& [shape, path] : shapes) {
            const TerritoryIDType id = *TerritoryOfObjectID(shape->ID);
            const FogSeat& seat = seats.at(id);
            // Steps 2 and 3 both count as distant.
            const StandingFogLevel seen = seat.Steps == 0   ? StandingFogLevel::You
                                          : seat.Steps == 1 ? reach.Adjacent
                                                            : reach.Distant;
            // Fogged land shows neither owner nor number. The thin outline, a little lighter than
            // the stripes, keeps neighbouring territories apart.
            if (seen == StandingFogLevel::Fogged) {
                PaintFogPattern(painter, path);
                painter.strokePath(path, QPen(QColor::fromRgb(kFogStripeColor).lighter(130), 0));
                continue;
            }
            const QColor fill = QColor::fromRgb(seat.Color);
            painter.setBrush(fill);
            painter.setPen(QPen(fill.darker(165), 0));
            painter.drawPath(path);
            // At OwnerOnly the colour shows but the number does not. The point is turned into
            // pixels here, because the transform is reset before the numbers are drawn.
            if (seen != StandingFogLevel::OwnerOnly) {
                const PointVM middle = source.Details.Territories.at(id).MiddlePoint();
                numbers.emplace_back(placement.map(QPointF(middle.X, middle.Y)), &seat);
            }
        }
        // The numbers on top, upright and of one size whatever the map's scale.
        painter.resetTransform();
        painter.setFont(font);
        for (const auto& [at, seat] : numbers) {
            // A box of 160 by 48 pixels around the point, there only so that the text can be
            // centred on it.
            const QRectF box(at.x() - 40 * kPixelsPerUnit, at.y() - 12 * kPixelsPerUnit, 80 * kPixelsPerUnit,
                             24 * kPixelsPerUnit);
            painter.setPen(QColor::fromRgb(0x111111));
            painter.drawText(box, Qt::AlignCenter, QString::number(seat->Armies));
        }
        painter.end();
        QBuffer jpeg;
        Assert::Fatal(image.save(&jpeg, "jpeg", kJpegQuality), "Could not encode a picture as JPEG");
        // The file is named after the fog level and not the map, so packing the levels from
        // another map replaces these pictures.
        pictures.emplace_back(fmt::format("FogImages/{}.jpg", EnumName(level)),
                              Bytes(jpeg.data().begin(), jpeg.data().end()));
    }
    return pictures;
}

}  // namespace quorvel::mappack
