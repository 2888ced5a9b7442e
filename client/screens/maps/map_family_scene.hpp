#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/map/map_family.hpp"

namespace quorvel {

/// One map family of its designer: its versions, its name, description and unlock level, the note that the
/// reviewers left about it, and deleting it once it has no versions.
class MapFamilyScene final : public Screen {
public:
    MapFamilyScene(StackRef stack, MapFamily family, Action refreshFamilies, std::vector<MapDetails> versions);

    engine::LabelRef NameLabel, RejectionLabel;
    engine::ButtonRef DeleteBtn, RefreshBtn, EditNameDescriptionBtn, EditUnlockLevelBtn, AcknowledgeRejection;
    engine::ObjectRef MapFamilyRows, RejectionContainer;

    /// Shows the screen once its versions have come.
    static void Open(StackRef stack, MapFamily family, Action refreshFamilies);
    /// Lists the versions again.
    void Refresh(Action contOpt = {});
    void DeleteClicked();
    void EditNameDescriptionClicked();
    void EditUnlockLevelClicked();

    const MapFamily& Family() const { return _fam; }

private:
    void Build() override;
    /// Asks for the versions, with the wait dialog on `waitOn` when it is set.
    void Read(StackRef waitOn, Action contOpt);
    void ShowVersions(std::vector<MapDetails> versions);
    /// The reviewers' note, which only the designer reads.
    void ShowRejection();
    /// Reads the family again, for a note that a reviewer has just left.
    void ReadFamily();
    void AddRow(const MapDetails& version);
    void AcknowledgeClicked();

    MapFamily _fam;
    Action _refreshFamilies;
    std::vector<MapDetails> _versions;
};

/// The row of one version: its label and state, and what its designer may do with it.
class MapFamilyRow final : public engine::View {
public:
    MapFamilyRow(SceneStack& stack, MapDetails map, Action refresh);

    engine::LabelRef VersionLabel, StateLabel;
    engine::ButtonRef EditBtn, DuplicateBtn, DeleteBtn, ChangeVersionBtn, ChangeModeBtn;

    void EditClicked();
    void ChangeModeClicked();
    void ChangeVersionClicked();
    void DeleteClicked();
    void DuplicateClicked();

private:
    void Build() override;
    void OpenDesigner();
    /// Runs `then` on the server's current copy of this version, which the designer's saves may have moved past
    /// the copy the row was made with.
    void WithCurrentVersion(Action then);

    SceneStack& _stack;
    MapDetails _map;
    Action _refresh;
};

/// The player level needed to make games on the family's maps, with the level that the fewest maps use suggested.
class MapUnlockLevelScene final : public Screen {
public:
    using Saved = std::function<void(int level)>;

    MapUnlockLevelScene(StackRef stack, MapFamily family, std::vector<int> countsByLevel, Saved saved);

    engine::LabelRef IntroductionLabel;
    engine::InputFieldRef Box;
    engine::SliderRef Slider;
    engine::ButtonRef SaveBtn;

    static void Open(StackRef stack, MapFamily family, Saved saved);
    void SaveClicked();

private:
    void Build() override;

    MapFamily _fam;
    std::vector<int> _counts;
    Saved _saved;
};

}  // namespace quorvel
