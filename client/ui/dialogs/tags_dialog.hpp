#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/theme.hpp"
#include "shared/foundation/core/containers.hpp"

namespace quorvel {

/// The community tags of a map or a mod: a row of labels with an edit button, and the dialog behind that button in
/// which a player ticks up to three tags. It also serves to pick tags for a new mod.
class TagsDialog final : public Dialog {
public:
    static constexpr std::size_t kMostTags = 3;
    /// The colour that tags are shown in.
    static constexpr engine::Color Color = engine::Theme::kTag;

    explicit TagsDialog(StackRef stack) : Dialog(stack) {}

    engine::LabelRef InstructionLabel;
    engine::ButtonRef CancelBtn;
    engine::ButtonRef SaveBtn;
    engine::ObjectRef TogglesContainer;
    Action PostCancelOpt;

    static void AddTagLabel(engine::Object& container, const std::string& tag,
                            std::optional<int> siblingIndex = std::nullopt);
    /// The item's tags, and for a signed-in player the button that opens the dialog to vote on them.
    static void AddTags(StackRef stack, engine::Object& container, engine::Object& genericContainer,
                        const std::vector<std::string>& tags, std::string tagEntityID, std::string editInstructions,
                        Action refresh);
    /// Puts these tags in place of the labels, before the edit button.
    static void RefreshTags(engine::Object& container, const std::vector<std::string>& tags);

    /// Saving sends the player's vote for the item.
    TagsDialog& Init(std::string tagEntityID, const std::vector<std::string>& allTags,
                     const std::vector<std::string>& myVotes, const std::vector<std::string>& publicTags,
                     Action postSave, std::string editInstructions);
    /// Saving only hands over the ticked tags.
    TagsDialog& Init(const std::vector<std::string>& allTags, const std::vector<std::string>& myVotes,
                     const std::vector<std::string>& publicTags, std::string editInstructions,
                     std::function<void(std::vector<std::string>)> gotVotesCallback);

    void Close() override { CloseDialog(); }

private:
    void Build() override;
    TagsDialog& Init2(std::string editInstructions, const std::vector<std::string>& allTags,
                      const std::vector<std::string>& myVotes, const std::vector<std::string>& publicTags,
                      std::function<void(std::vector<std::string>)> chosen);
    void Save();

    std::vector<std::string> _allTags;
    Dictionary<std::string, engine::ToggleRef> _toggles;
    std::function<void(std::vector<std::string>)> _chosen;
};

}  // namespace quorvel
