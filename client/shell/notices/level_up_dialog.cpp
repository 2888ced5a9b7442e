/*
 * Builds the level-up dialog from the data in a toast. The view model supplies the texts and the
 * unlocked features and maps, and Build turns each feature and map into a row through FeatureRow
 * and MapRow. Map pictures are requested while the rows are built and may arrive later, so each
 * row starts with a placeholder. Text from the data is made literal before it enters a label.
 */
#include "client/shell/notices/level_up_dialog.hpp"

#include "client/shell/notices/notice_hooks.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/assets.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/graphics/bitmap.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/viewmodels/caches/map_images.hpp"

namespace quorvel {

using namespace engine;
using RichTextUtility::Literal;

namespace {

// The aspects are width to height: a thumbnail 96 wide is 72 high, and a card 56 high is about 39
// wide.
constexpr float kThumbnailWidth = 96;
constexpr float kThumbnailAspect = 4.f / 3;
constexpr float kPlaceholderGlyph = 32;
constexpr float kCardHeight = 56;
constexpr float kCardAspect = 0.7f;
constexpr float kNoFeaturesFontSize = 12;

// Checks both that the toast has data and that it is of the level-up kind, since std::get would
// throw on another kind. Returns a copy, so the dialog does not depend on the toast's lifetime.
ToastDataLevelUp LevelUpOf(const Toast& toast) {
    Assert::Fatal(toast.Data && std::holds_alternative<ToastDataLevelUp>(*toast.Data), "Not a level-up toast");
    return std::get<ToastDataLevelUp>(*toast.Data);
}

// The picture comes back either as an address or as bytes, each with its own callback. Both test
// `image` again, because the row may be gone by the time an answer arrives.
void ShowThumbnail(const ImageRef& image, const UnlockedMapInfo& map) {
    ResourcesVM::LoadFogMapImage(
        map.MapID, map.VisionRevision,
        [image](const std::string& url) {
            // The hook may not be installed; the map sign then stays visible.
            if (image && NoticeHooks::Installed().SetSpriteFromUrl) {
                NoticeHooks::Installed().SetSpriteFromUrl(*image, url);
            }
        },
        [image](Bytes bytes) {
            // Bytes that cannot be decoded change nothing, so the placeholder remains.
            if (auto bitmap = Bitmap::Decode(bytes); bitmap && image) {
                image->SetSprite({std::make_shared<Texture>(std::move(*bitmap))});
            }
        });
}

}  // namespace

LevelUpDialog::LevelUpDialog(StackRef stack, const Toast& toast) : Dialog(stack), VM({LevelUpOf(toast)}) {}

// One map gives "this map", other counts "these maps". Zero does too, but Build hides the whole
// section in that case.
std::string LevelUpDialog::MapInstructions(std::size_t maps) {
    return fmt::format("You may use {} when creating multi-player or single-player games",
                       maps == 1 ? "this map" : "these maps");
}

// The names must match those of the sprites, which need not follow the enumerator: AbandonCard
// uses "EmergencyBlockade". The switch has no default, so a compiler can warn about an enumerator
// left out. A value that matches no case is logged and gets no picture, while None is expected and
// stays silent.
std::string LevelUpDialog::SpriteFor(LevelUnlockableImage image) {
    switch (image) {
        case LevelUnlockableImage::None: return {};
        case LevelUnlockableImage::OrderPriorityCard: return "PriorityCard";
        case LevelUnlockableImage::GiftCard: return "GiftCard";
        case LevelUnlockableImage::BlockadeCard: return "BlockadeCard";
        case LevelUnlockableImage::SpyCard: return "SpyCard";
        case LevelUnlockableImage::SanctionsCard: return "SanctionsCard";
        case LevelUnlockableImage::AirliftCard: return "AirliftCard";
        case LevelUnlockableImage::AbandonCard: return "EmergencyBlockade";
        case LevelUnlockableImage::DiplomacyCard: return "DiplomacyCard";
    }
    LoggingVM::Log("LevelUpUnlockable", "Need handler for {}", EnumName(image));
    return {};
}

void LevelUpDialog::Build() {
    const std::vector<UnlockedMapInfo> maps = VM.MapsUnlocked();
    const std::vector<LevelUnlockable> features = VM.FeaturesUnlocked();
    const std::string featuresHeader = VM.FeaturesUnlockedText();
    // The references such as MapsSection and FooterCloseBtn are bound while this tree is built, so
    // they can be used only after it. The feature container exists in both cases, holding either
    // the rows or a single caption. The maps section is also always built and merely hidden when
    // there are no maps.
    DialogWindow(VM.HeaderText(), Paragraph(IntroText, VM.IntroText()),
                 Subheading(FeatureUnlockedHeader, featuresHeader.empty() ? "" : featuresHeader + ":"),
                 features.empty()
                     ? Column(Caption(VM.NoFeaturesText()).FontSize(kNoFeaturesFontSize).Named("NoFeaturesLabel"))
                           .As(FeaturesUnlockedContainer)
                     : List(Each(features, [this](const LevelUnlockable& feature) { return FeatureRow(feature); }))
                           .As(FeaturesUnlockedContainer),
                 Column(Subheading(MapsUnlockedHeader, VM.MapsUnlockedText()),
                        Caption(MapInstructionsLabel, MapInstructions(maps.size())),
                        List(Each(maps, [this](const UnlockedMapInfo& map) { return MapRow(map); })).As(MapsContainer))
                     .Gap(Theme::kItemGap)
                     .Hidden(maps.empty())
                     .As(MapsSection),
                 Actions(PrimaryButton(FooterCloseBtn, "Close")));
    FooterCloseBtn->Clicked.Add([this] { Close(); });
}

Node LevelUpDialog::MapRow(const UnlockedMapInfo& map) {
    ImageRef thumbnail;
    ButtonRef open;
    // The map sign lies under the picture and shows until a picture covers it, which offline may never happen.
    const Node picture = Overlay(Column(Glyph("map", kPlaceholderGlyph).Tint(Theme::kMutedText))
                                     .Align(Alignment::MiddleCenter)
                                     .Background(Theme::kSunken)
                                     .Radius(Theme::kSmallRadius)
                                     .Named("MapPlaceholder"),
                                 Picture(thumbnail))
                             .Width(kThumbnailWidth)
                             .Aspect(kThumbnailAspect);
    const Node row = ListRow(picture, Titled(Literal(map.Name), "Created by " + Literal(map.CreatorName)),
                             GhostButton(open, "View map").Small());
    // Cleared so that the picture does not cover the map sign with a placeholder of its own, and
    // done before the request, which may answer at once.
    thumbnail->SetPlaceholder(std::nullopt);
    ShowThumbnail(thumbnail, map);
    // The picture is requested by map ID and vision revision, but the page is addressed by the
    // family ID.
    Utility::MakeLink(*open, Stack(), fmt::format("{}/Map?ID={}", ZkUtility::WebSiteRoot(), map.FamilyID));
    return row;
}

// The description may be extended by a second paragraph, set apart by an empty line, when the
// feature carries an additional message.
Node LevelUpDialog::FeatureRow(const LevelUnlockable& feature) {
    std::string description = Literal(feature.Description);
    if (feature.MCSpecificMessageOpt) {
        description += "\n\n" + Literal(*feature.MCSpecificMessageOpt);
    }
    const std::string spriteName = SpriteFor(feature.Image);
    // There are three cases. Without a name the sprite is empty and the picture's container is
    // hidden. A name whose sprite is found shows the card. A name without a sprite falls back to
    // an icon tile, which bears the name so that it can still be identified.
    const Sprite sprite = spriteName.empty() ? Sprite() : Assets::GetSprite(spriteName);
    ButtonRef wiki;
    const Node picture = sprite ? Picture({}, sprite).Height(kCardHeight).Aspect(kCardAspect)
                                : IconTile("style", Tone::Accent, kCardHeight).Named(spriteName);
    const Node row = ListRow(Fragment({picture.Named("ImageContainer").Hidden(spriteName.empty())}),
                             Titled(Literal(feature.Name), description),
                             GhostButton(wiki, "Wiki").WithIcon("menu_book").Small().Hidden(!feature.WikiLinkOpt));
    // The button is part of the row either way and is hidden without a link. The optional may be
    // dereferenced only inside this check.
    if (feature.WikiLinkOpt) {
        Utility::MakeLink(*wiki, Stack(), ZkUtility::WikiURL(*feature.WikiLinkOpt, ""));
    }
    return row;
}

}  // namespace quorvel
