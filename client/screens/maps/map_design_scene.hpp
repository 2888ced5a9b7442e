#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/map/map_family.hpp"

namespace quorvel {

/// The map families that the signed-in player has made, and the way to add one from an SVG file; for those who look
/// after the maps, also those of others that wait to be made public.
class MapDesignScene final : public Screen {
public:
    MapDesignScene(StackRef stack, std::vector<MapFamily> families);
    ~MapDesignScene() override;

    engine::ButtonRef AddNewBtn;
    engine::ObjectRef RowsContainer, ReviewSection, ReviewRowsContainer;

    /// Shows the screen once the first list has come.
    static void Open(StackRef stack);
    /// Lists the families again, then runs `cont`.
    void Refresh(Action cont);
    void AddNewClicked();

    /// Hands the text of a chosen SVG file to `fileSelected`, if it is within the size that a map may have.
    static void BrowseForSvg(StackRef stack, std::function<void(std::string)> fileSelected);
    /// Says what is wrong with a refused SVG; raises any other error again.
    static void HandleStoreVisionError(StackRef stack, const std::optional<ServerException>& error);

private:
    void Build() override;
    /// Asks for the families, with the wait dialog on `waitOn` when it is set.
    void Read(StackRef waitOn, Action cont);
    void ShowFamilies(std::vector<MapFamily> families);
    void AddRow(engine::Object& list, const MapFamily& family, const std::string& name, const std::string& action,
                const std::string& icon, const std::string& caption);

    std::vector<MapFamily> _families;
    bool _followsReviews = false;
};

/// The name and description of a map family: a new one, or one to rename.
class MapFamilyNameDescriptionScene final : public Screen {
public:
    using Save = std::function<void(const std::string& name, const std::string& description)>;

    MapFamilyNameDescriptionScene(StackRef stack, std::optional<MapFamily> famOpt, Save save);

    engine::ObjectRef NoticePanel;
    engine::InputFieldRef NameBox, DescBox;
    engine::ButtonRef SaveBtn;

    void SaveClicked();

private:
    void Build() override;

    std::optional<MapFamily> _famOpt;
    Save _save;
};

}  // namespace quorvel
