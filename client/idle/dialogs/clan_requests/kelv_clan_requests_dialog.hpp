#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/refs.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/protocol/idle/kelv_clan_request.hpp"

namespace quorvel {

class KelvPanelHost;
class KelvSession;
class KelvSessionPlayer;

/// What filling a clan request takes of the level that is open: where to ask, whose armies and money it spends, and
/// how to mark the level changed once it has.
struct KelvClanRequestPayer {
    StackRef Stack;
    /// The level's player while its screen is open, else null.
    std::function<KelvSessionPlayer*()> PlayerOpt;
    std::optional<int> PersistInIndex;
    /// Marks the level changed; called only while its screen is open.
    std::function<void(const std::string& source)> MarkDirty;
};

/// Asking the clan for money or armies for the level that is open, and gifting clanmates what they asked for.
class KelvClanRequestsDialog final : public Dialog {
public:
    KelvClanRequestsDialog(StackRef stack, KelvPanelHost& root, KelvGetClanRequestsReturn data);

    engine::LabelRef RequestLabel, FulfillLabel;
    engine::InputFieldRef RequestMessageBox;
    engine::ButtonRef RequestMoneyBtn, RequestArmiesBtn;
    engine::ObjectRef FulfillContainer;

    /// Sends the player's own request; one of the two amounts is 0.
    void SendRequest(double money, double armies);
    /// Pays a request out of the open level and tells the server; `successCont` runs once it is filled.
    static void FillRequest(const KelvClanRequestPayer& payer, const KelvClanRequest& request,
                            std::function<void()> successCont);
    /// What a request asks for, the same for every row: about the level's production over 90 minutes for each step
    /// of the advancement that raises it, with the random factor of caches.
    const KelvCache& RequestSize() const { return _size; }
    /// "2 clanmates are requesting resources..." and the like.
    static std::string FulfillText(std::size_t open);

private:
    void Build() override;
    engine::Node CreateUnfilledRequestRow(const KelvClanRequest& request);
    /// The gift button of a row: fills the request and, once paid, removes the row.
    void FillClicked(const KelvClanRequest& request, engine::ObjectRef row);
    KelvClanRequestPayer Payer() const;

    KelvPanelHost& _root;
    KelvGetClanRequestsReturn _data;
    KelvCache _size;
};

}  // namespace quorvel
