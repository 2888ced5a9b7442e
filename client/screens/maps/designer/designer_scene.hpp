#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/map_design/map_design_metadata.hpp"
#include "shared/viewmodels/map/sprite_vm.hpp"

namespace quorvel {

class BonusesDialog;
class Designer3dSettingsDialog;
class DesignerSceneImplementation;
class DistributionsDialog;
class LinksDialog;
class MapInput;
class MapRenderRoot;
class IVision;
class ServerException;
struct PointVM;

/// The in-app map designer. It edits everything the server keeps about a map beside its drawing: names and center
/// points of territories, connections, bonuses, distribution modes and, on 3-D maps, the design metadata. Edits stay
/// in memory until a save sends the map and its metadata together.
class DesignerScene final : public Screen {
public:
    enum class Tool {
        Select = 0,
        Connect = 1,
        ConnectWithHorizontalWrap = 2,
        ConnectWithVerticalWrap = 3,
        MoveCenterPoint = 4
    };
    enum class ConnectionMode { All = 0, None = 1, Selected = 2 };

    using Continuation = std::function<void(DesignerScene&)>;

    /// The only way in: asks for the metadata, loads the map, and hands the ready screen to `cont`.
    static DesignerScene& Init(bool is3d, StackRef stack, MapDetails map, Continuation cont);
    /// Asks whether to design the version in 3-D, then pushes the designer on it; "Cancel" opens nothing.
    static void AskModeAndOpen(StackRef stack, MapDetails map);

    DesignerScene(StackRef stack, bool is3d, MapDetails map, Continuation cont);
    ~DesignerScene() override;

    // The control panel.
    engine::ObjectRef MapArea;
    engine::ObjectRef Panel;
    engine::LabelRef MapNameLabel;
    engine::ButtonRef SaveBtn;
    engine::ButtonRef SelectTerritoriesBtn, SetCenterPointBtn, ConnectDirectBtn, ConnectHorizontalWrapBtn,
        ConnectVerticalWrapBtn;
    engine::ButtonRef ShowNoConnectionsBtn, ShowSelectedConnectionsBtn, ShowAllConnectionsBtn;
    engine::ButtonRef BonusesBtn, DistributionsBtn;
    engine::ToggleRef ShowExampleArmyNumbersToggle;
    engine::ButtonRef DownloadSvgBtn, UploadSvgBtn, ValidateBtn, LinksBtn, ThreeDSettingsDialogBtn;
    engine::InputFieldRef NameBox;
    engine::ObjectRef BonusesContainer, DistributionsContainer;
    engine::ObjectRef MagnifyingButtonsContainer;

    /// The map being edited; the map view draws this same record.
    std::shared_ptr<MapDetails> Map;
    MapDesignMetadata Metadata;
    /// As loaded, to tell what needs tessellating again.
    MapDesignMetadata MetadataAtLoad;
    Tool SelectedTool = Tool::Select;
    ConnectionMode SelectedConnectionMode = ConnectionMode::Selected;
    HashSet<TerritoryIDType> SelectedTerritories;

    MapRenderRoot* MapRender() const;
    DesignerSceneImplementation* MapOverlay() const { return _impl.get(); }
    bool IsDirty() const { return _isDirty; }
    bool Is3d() const { return _is3d; }
    void SetDirty() { _isDirty = true; }

    // Saving, reloading and closing.
    void Save(std::function<void(bool)> contOpt = {});
    void SaveAndReload();
    void Reload();
    /// Whether the screen closed at once; with unsaved changes it asks first. The back arrow and key come here.
    bool CloseClicked();
    void Close() override;
    /// Pops the screen.
    void CloseNow();
    void ValidateClicked();
    void ExampleArmyNumbersToggled(bool on);
    void RefreshReserve();

    // Tools and selection.
    void SelectTool(Tool tool);
    void SelectConnectionMode(ConnectionMode mode);
    void SelectTerritories(const std::vector<TerritoryIDType>& ids);
    void Deselect();
    void DeselectTerritories(const std::vector<TerritoryIDType>& ids);
    void RefreshSelectedTerritories();
    void SelectionChanged();
    void TerritoryClicked(TerritoryIDType territoryID, VMEventArgs& args);
    void BonusLinkClicked(BonusIDType bonusID, VMEventArgs& args);
    void UnhandledClick(ModifierKeys keys);
    void NameBoxChanged(const std::string& text);

    // Memberships.
    void RefreshBonusesList();
    void RefreshDistributionModes();
    void BonusChecked(BonusIDType bonusID, bool on);
    void NormalDistChecked(DistributionIDType modeID, bool on);
    void ScenarioChecked(DistributionIDType modeID, std::uint16_t scenario, bool on);
    void BonusEdited(const BonusDetails& bonus);
    void RefreshTerritoryBorders(const std::vector<TerritoryIDType>& ids);

    // Connections and center points.
    TerritoryConnectionWrap WrapMode() const;
    void ConnectOrDisconnect(TerritoryIDType first, TerritoryIDType second, TerritoryConnectionWrap wrap);
    void SetCenterPoint(TerritoryIDType territoryID, PointVM point);
    void AutoSetCenterPoints();
    /// The middle of the territory's outline in the drawing's units; of its fill where it has no outline.
    PointVM GetTerritoryMiddle(TerritoryIDType territoryID) const;

    // The drawing.
    void UploadSvgClicked();
    void UploadSvg2();

    // The dialogs.
    void BonusesClicked();
    void DistributionsClicked();
    void LinksClicked();
    void ThreeDSettingsClicked();
    Designer3dSettingsDialog* ThreeDSettingsDialogOpt() const;

    /// The membership check boxes, by bonus ID, and by mode ID and scenario number.
    const Dictionary<BonusIDType, engine::ToggleRef>& BonusToggles() const { return _bonusToggles; }
    const Dictionary<DistributionIDType, Dictionary<std::uint16_t, engine::ToggleRef>>& DistToggles() const {
        return _distToggles;
    }

private:
    void Build() override;
    void LateUpdate() override;
    void OnDestroy() override;
    engine::Node PanelNode();
    void RequestMetadata();
    void Wire();
    void LoadMap();
    void MapLoaded();
    void LoadFailed(const ServerException& error, std::function<void(std::shared_ptr<const IVision>)> retry);
    void RefreshToolButtons();
    void RefreshConnectionModeButtons();
    void RegisterBonusLinkClicks();
    engine::Toggle& MakeCheckBox(engine::Object& container, const std::string& label);
    void WhileSettingBoxes(const std::function<void()>& write);
    std::vector<TerritoryIDType> SelectedList() const;

    bool _is3d;
    Continuation _cont;
    bool _isDirty = false;
    bool _settingNameBox = false;
    bool _settingBonusDistBoxes = false;
    bool _loaded = false;
    std::unique_ptr<DesignerSceneImplementation> _impl;
    engine::Handle<MapRenderRoot> _mapRender;
    engine::Handle<MapInput> _mapInput;
    Dictionary<BonusIDType, engine::ToggleRef> _bonusToggles;
    Dictionary<DistributionIDType, Dictionary<std::uint16_t, engine::ToggleRef>> _distToggles;
    engine::Handle<BonusesDialog> _bonusesDialog;
    engine::Handle<DistributionsDialog> _distributionsDialog;
    engine::Handle<LinksDialog> _linksDialog;
    engine::Handle<Designer3dSettingsDialog> _3dSettingsDialog;
    std::optional<engine::Insets> _lastReserve;
};

}  // namespace quorvel
