/*
 * Checks the profile and wiki addresses that ZkUtility builds; the two roots are shared settings
 * that the wiki test sets and clears again.
 */
#include "shared/foundation/web/links.hpp"

#include <gtest/gtest.h>

#include "shared/foundation/core/exceptions.hpp"

namespace quorvel {
namespace {

TEST(Links, ProfileAddressesHideThePlayerInTheToken) {
    const PlayerIDType player(1234);
    // The player's number goes between the halves of the four-digit token: 48, 1234, 21.
    EXPECT_EQ(ZkUtility::ProfUrl(4821, player, "Zoë & Co", 12), "Profile?p=48123421&u=Zo%C3%AB%20%26%20Co_12");
    // Without a name the whole u parameter goes, and the 12 with it.
    EXPECT_EQ(ZkUtility::ProfUrl(4821, player, "", 12), "Profile?p=48123421");
    EXPECT_THROW(ZkUtility::ProfileToken(482, player), AssertFailedException);
}

TEST(Links, WikiPagesLieUnderTheWikiThatIsSetAndNowhereWithoutOne) {
    ZkUtility::SetWebSiteRoot("https://site.test/");
    EXPECT_EQ(ZkUtility::WikiURL("Fog of war?"), "") << "a web site alone has no wiki";
    ZkUtility::SetWikiRoot("https://site.test/wiki/");
    EXPECT_EQ(ZkUtility::WikiURL("Fog of war?", "#Light"), "https://site.test/wiki/Fog_of_war%3F#Light");
    // With no page, the root loses its final slash before the suffix.
    EXPECT_EQ(ZkUtility::WikiURL(std::nullopt, "?a"), "https://site.test/wiki?a");
    // Clears both roots, so that later tests do not inherit them.
    ZkUtility::SetWikiRoot("");
    ZkUtility::SetWebSiteRoot("");
}

}  // namespace
}  // namespace quorvel
