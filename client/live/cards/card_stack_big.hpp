#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/view.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/time_span.hpp"

namespace quorvel {

class CardStackVM;
class CardsPanel;
class PlayCardDialog;

/// A big view of one stack of whole cards, or of a card in pieces, in the cards dialogs. A tap opens the play-card
/// dialog beside it; a quick second tap on a stack that can be played plays a card at once.
class CardStackBig final : public engine::View {
public:
    using LaunchPlayCardDialog = std::function<PlayCardDialog*(CardStackBig&)>;

    static constexpr float kWidth = 124;
    static constexpr float kFaceHeight = 96;
    static constexpr double kDoubleClickSeconds = 0.35;

    engine::ObjectRef CardRenderContainer;
    engine::LabelRef NameLabel;
    engine::LabelRef StatusLabel;
    engine::LabelRef PlayedLabel;
    engine::ButtonRef Btn;

    CardIDType CardID;
    /// Null for a card in pieces, or a stack that is only looked at.
    std::shared_ptr<CardStackVM> StackOpt;
    int NumPieces = 0;

    CardStackBig& InitWhole(CardsPanel& parent, std::shared_ptr<CardStackVM> stack, LaunchPlayCardDialog launch);
    CardStackBig& InitPartial(CardsPanel& parent, CardIDType cardID, int numPieces, bool viewOnly,
                              LaunchPlayCardDialog launch);
    CardStackBig& InitWholeForViewOnly(CardsPanel& parent, std::shared_ptr<CardStackVM> cards);

    void SetPlayable(const std::string& statusLabel, bool playable);
    void SetLabel(const std::string& label);
    bool ViewOnly() const { return _viewOnly; }

private:
    void Build() override;
    void ShowCards(bool greyed);
    void Clicked();

    CardsPanel* _parent = nullptr;
    bool _viewOnly = false;
    LaunchPlayCardDialog _launchPlayCardDialog;
    engine::Handle<PlayCardDialog> _playCardDialogOpt;
    std::optional<TimeSpan> _lastClickDate;
};

}  // namespace quorvel
