/*
 * Gives a client a fresh current player, starts a panel session with it and offers helpers that
 * put artifacts into that player's list or slots. The player has to exist before the session,
 * because `PanelSession` starts its level with whichever player is current. That is why `Root` is
 * optional: it stays empty until the constructor body has made the player.
 */
#pragma once

#include <memory>
#include <optional>

#include "client/idle/store/kelv_player_vm.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/idle_panels/panel_session.hpp"

namespace quorvel::test {

/// A client whose new lasting player plays the panels' level with its artifact slots empty, and hands artifacts to
/// that player.
struct ArtifactSession : TestClient {
    ArtifactSession() {
        KelvPlayerVM::Reset();
        KelvPlayerVM::Create();
        Root.emplace(Stack(), PanelsLevel());
        Player().PadEquippedArtifacts();
    }
    ~ArtifactSession() { KelvPlayerVM::Reset(); }

    KelvPlayer& Player() { return KelvPlayerVM::Current(); }
    std::shared_ptr<KelvArtifact> Unequipped(KelvArtifactID id,
                                             KelvArtifactRarity rarity = KelvArtifactRarity::Common) {
        auto art = KelvArtifact::Create(id, rarity);
        Player().UnequippedArtifacts.push_back(art);
        return art;
    }
    // Goes through `Unequipped`, so the artifact is already in the player's unequipped list when
    // `EquipArtifact` is asked to move it to the slot.
    std::shared_ptr<KelvArtifact> Equipped(int slot, KelvArtifactID id,
                                           KelvArtifactRarity rarity = KelvArtifactRarity::Common) {
        auto art = Unequipped(id, rarity);
        Player().EquipArtifact(slot, art);
        return art;
    }

    std::optional<PanelSession> Root;
};

}  // namespace quorvel::test
