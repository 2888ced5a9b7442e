/*
 * Checks what a texture hands over for upload after it is redrawn or written to, and that its
 * pixels can be had again from a callback once they were released. Both tests first take the
 * pending rows and then release the pixels, because what a later write leaves to be sent depends
 * on whether the pixels are still held.
 */
#include "engine/graphics/texture.hpp"

#include <gtest/gtest.h>

namespace quorvel::engine {
namespace {

constexpr Color32 kTextureRed{255, 0, 0, 255};
constexpr Color32 kTextureBlue{0, 0, 255, 255};

TEST(Texture, ARedrawnTextureIsDrawnAgainAndSentWhole) {
    int draws = 0;
    // The first call paints red and later ones blue, so a blue pixel proves that the callback ran
    // again.
    const auto texture = Texture::Redrawable([&] { return Bitmap({4, 3}, draws++ == 0 ? kTextureRed : kTextureBlue); });
    texture->TakeChangedRows();
    texture->ReleasePixels();
    texture->Redraw();
    const Texture::Rows rows = texture->TakeChangedRows();
    EXPECT_EQ(rows.First, 0);
    EXPECT_EQ(rows.End, 3);
    EXPECT_EQ(texture->Pixels().At(3, 2), kTextureBlue);
    EXPECT_TRUE(texture->IsRedrawable());

    Texture plain(Bitmap({2, 2}, kTextureRed));
    EXPECT_ANY_THROW(plain.Redraw());
}

TEST(Texture, AnAssembledTextureSendsItsLaterWritesAsTheyStand) {
    auto written = std::make_shared<std::vector<Texture::Piece>>();
    const auto texture = Texture::Assembled(
        [written] {
            Bitmap picture({8, 8});
            for (const Texture::Piece& piece : *written) {
                picture.Paste(piece.Pixels, piece.Position);
            }
            return picture;
        },
        {.Filter = TextureFilter::Bilinear});
    const auto write = [&](const Bitmap& pixels, Vector2Int position) {
        // The list gets the piece before the texture does, so a rebuild at any later moment
        // includes it.
        written->push_back({pixels, position});
        texture->Write(pixels, position, true);
    };
    texture->TakeChangedRows();

    // Before the device has the picture, a write goes into its pixels.
    write(Bitmap({2, 2}, kTextureRed), {1, 1});
    const Texture::Rows rows = texture->TakeChangedRows();
    EXPECT_EQ(rows.First, 1);
    // The end is exclusive: two rows written from row 1 give 1 to 3.
    EXPECT_EQ(rows.End, 3);
    EXPECT_TRUE(texture->TakePieces().empty());

    // Once it is there, only the piece is kept, to be sent.
    texture->ReleasePixels();
    write(Bitmap({1, 2}, kTextureBlue), {5, 6});
    EXPECT_EQ(texture->TakeChangedRows().End, 0);
    const std::vector<Texture::Piece> pieces = texture->TakePieces();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].Position, Vector2Int(5, 6));
    // Counted within the piece, so this is the pixel at (5, 7) of the texture.
    EXPECT_EQ(pieces[0].Pixels.At(0, 1), kTextureBlue);
    EXPECT_TRUE(texture->IsRedrawable());

    // Anything that reads it gets every write.
    EXPECT_EQ(texture->Pixels().At(1, 1), kTextureRed);
    EXPECT_EQ(texture->Pixels().At(5, 7), kTextureBlue);

    texture->ReleasePixels();
    // Two pixels from 7 would reach 9 in a picture 8 wide.
    EXPECT_ANY_THROW(texture->Write(Bitmap({2, 2}, kTextureRed), {7, 7}));
    EXPECT_ANY_THROW(Texture::Assembled([] { return Bitmap({2, 2}); }, {.Filter = TextureFilter::Mipmapped}));
}

}  // namespace
}  // namespace quorvel::engine
