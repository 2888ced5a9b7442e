#include "client/screens/maps/designer/designer_scene.hpp"

#include <algorithm>

#include "client/map/authoring/map_tessellation_cache.hpp"
#include "client/map/view/magnifying_buttons.hpp"
#include "client/map/view/map_input.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/view/svg_object_manager.hpp"
#include "client/map/vision/built_in_vision.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "client/platform/services/file_picker.hpp"
#include "client/screens/maps/designer/bonuses_dialogs.hpp"
#include "client/screens/maps/designer/designer_3d_settings_dialog.hpp"
#include "client/screens/maps/designer/designer_overlay.hpp"
#include "client/screens/maps/designer/distributions_dialogs.hpp"
#include "client/screens/maps/designer/links_dialog.hpp"
#include "client/screens/maps/designer/svg_transfer.hpp"
#include "client/screens/maps/map_design_scene.hpp"
#include "client/screens/scenarios/scenario_map.hpp"
#include "client/shell/display_options.hpp"
#include "client/ui/navigation/scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/scene/object.hpp"
#include "engine/world/camera.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr std::string_view kDesignerLogArea = "DesignerScene";
constexpr float kPanelWidth = 340;
/// On a phone the panel stands below the map and leaves its upper half in view.
constexpr float kPhonePanelHeight = 380;
constexpr int kLongestTerritoryName = 50;
constexpr float kHighlightSeconds = 0.2f;
constexpr float kToggleHeight = 28;
constexpr float kToggleFontSize = 11;
constexpr float kScenePopupFontSize = 20;

/// On when every selected territory passes, off when none does or nothing is selected, else mixed.
std::optional<bool> AllOrNone(const HashSet<TerritoryIDType>& selected,
                              const std::function<bool(TerritoryIDType)>& test) {
    std::size_t passing = 0;
    for (const TerritoryIDType id : selected) {
        passing += test(id) ? 1 : 0;
    }
    if (passing == 0) {
        return false;
    }
    if (passing == selected.size()) {
        return true;
    }
    return std::nullopt;
}

template <class Record>
std::vector<const Record*> ByName(const auto& records) {
    std::vector<const Record*> sorted;
    for (const Record& record : Values(records)) {
        sorted.push_back(&record);
    }
    std::ranges::stable_sort(sorted, [](const Record* a, const Record* b) { return a->Name < b->Name; });
    return sorted;
}

}  // namespace

DesignerScene& DesignerScene::Init(bool is3d, StackRef stack, MapDetails map, Continuation cont) {
    auto& scene = MakeScreen<DesignerScene>(stack, is3d, std::move(map), std::move(cont));
    scene.RequestMetadata();
    return scene;
}

void DesignerScene::AskModeAndOpen(StackRef stack, MapDetails map) {
    AlertVM::DoPrompt(stack, "Do you want to enable 3d mode?", {"3d", "2d", "Cancel"},
                      [stack, map = std::move(map)](int button) {
                          if (button == 0 || button == 1) {
                              Init(button == 0, stack, map, [](DesignerScene& scene) { scene.Push(); });
                          }
                      });
}

DesignerScene::DesignerScene(StackRef stack, bool is3d, MapDetails map, Continuation cont)
    : Screen(std::move(stack), "Map Designer"),
      Map(std::make_shared<MapDetails>(std::move(map))),
      _is3d(is3d),
      _cont(std::move(cont)) {}

DesignerScene::~DesignerScene() = default;

MapRenderRoot* DesignerScene::MapRender() const {
    return _mapRender.Get();
}

Node DesignerScene::PanelNode() {
    const auto tool = [](ButtonRef& button, std::string icon, std::string text) {
        return SecondaryButton(button, std::move(text)).WithIcon(std::move(icon)).Small();
    };
    return FloatingPanel(
               Row(IconButton(CloseBtn, "arrow_back"), Subheading(MapNameLabel, "").Grow(),
                   PrimaryButton(SaveBtn, "Save").WithIcon("save").Small())
                   .Gap(Theme::kItemGap),
               Scroll(Column(Caption("Tool"),
                             Wrap(tool(SelectTerritoriesBtn, "near_me", "Select"),
                                  tool(SetCenterPointBtn, "my_location", "Center point"),
                                  tool(ConnectDirectBtn, "timeline", "Connect"),
                                  tool(ConnectHorizontalWrapBtn, "swap_horiz", "Wrap left-right"),
                                  tool(ConnectVerticalWrapBtn, "swap_vert", "Wrap top-bottom"))
                                 .Gap(Theme::kTightGap),
                             Caption("Show connections"),
                             Wrap(tool(ShowNoConnectionsBtn, "visibility_off", "None"),
                                  tool(ShowSelectedConnectionsBtn, "filter_center_focus", "Selected"),
                                  tool(ShowAllConnectionsBtn, "hub", "All"))
                                 .Gap(Theme::kTightGap),
                             Divider(), Caption("Territory name"),
                             TextField(NameBox, "Select one territory to rename it"), Divider(),
                             Row(Subheading("Bonuses").Grow(),
                                 SecondaryButton(BonusesBtn, "Edit").WithIcon("edit").Small())
                                 .Gap(Theme::kItemGap),
                             Column().Gap(Theme::kTightGap).As(BonusesContainer),
                             Row(Subheading("Distribution modes").Grow(),
                                 SecondaryButton(DistributionsBtn, "Edit").WithIcon("edit").Small())
                                 .Gap(Theme::kItemGap),
                             Column().Gap(Theme::kTightGap).As(DistributionsContainer), Divider(),
                             SwitchRow(ShowExampleArmyNumbersToggle, "Example army numbers",
                                       "See how numbers fit the territories"),
                             Wrap(tool(ValidateBtn, "fact_check", "Validate"), tool(LinksBtn, "link", "Links"),
                                  tool(ThreeDSettingsDialogBtn, "landscape", "3-D settings"))
                                 .Gap(Theme::kTightGap),
                             Wrap(tool(DownloadSvgBtn, "download", "Download SVG"),
                                  tool(UploadSvgBtn, "upload", "Upload SVG"))
                                 .Gap(Theme::kTightGap),
                             Caption("Tap a territory to select it; hold Ctrl to select several. Drag from one "
                                     "territory to another with a connect tool to connect or disconnect them."))
                          .Gap(Theme::kItemGap))
                   .GrowHeight())
        .Gap(Theme::kItemGap)
        .Named("Panel")
        .As(Panel);
}

void DesignerScene::Build() {
    Content(ScenarioMap::MapWithPanel(MapArea, PanelNode(), kPanelWidth, kPhonePanelHeight));
}

void DesignerScene::RequestMetadata() {
    Message::GetMapDesignMetadataAsync(SignIn::AuthOpt(), Map->ID,
                                       WaitDialogVM::During(Stack(), "Getting metadata...", "GetMapDesignMetadata",
                                                            Bind([this](Reply<std::optional<MapDesignMetadata>> reply) {
                                                                reply.ThrowIfError();
                                                                Metadata = reply.Value.value_or(MapDesignMetadata{});
                                                                MetadataAtLoad = Metadata;
                                                                Wire();
                                                                LoadMap();
                                                            })));
}

void DesignerScene::Wire() {
    DisplayOptions::Override3dMapsForNextCall(_is3d);
    Object& world = Object::Create("DesignerScene");
    GetScene()->SetWorldRoot(world);
    Camera& camera = *GetScene()->WorldCameraOpt();
    camera.Set(&CameraSettings::Background, kSeaColor);
    MapRenderRoot& root = world.Add<MapRenderRoot>(camera, Stack());
    _mapRender = root;
    root.UseFillToDetermineIfCacheIsValid = false;
    root.VM().DisableZoomModifier = true;
    root.UnhandledClickOpt = Bind([this](ModifierKeys keys) { UnhandledClick(keys); });
    MapInput& input = MapArea->Add<MapInput>(root);
    _mapInput = input;
    input.DragOverrideOpt = {
        .Begin = [this](Vector2 at) { return _impl && _impl->OverrideDrag(at); },
        .Moved =
            [this](Vector2 at) {
                if (_impl) {
                    _impl->DragMoved(at);
                }
            },
        .Ended =
            [this](Vector2 at) {
                if (_impl) {
                    _impl->DragEnded(at);
                }
            },
    };
    GetScene()->ReserveChanged.Add(root, [this] {
        if (_mapRender) {
            _mapRender->MapCamera().SetReservedSpace(GetScene()->ReservedSpace);
        }
    });
    if (!Utility::IsPhonePortrait()) {
        MagnifyingButtonsContainer = Blank("ZoomButtons").Stretched().AddTo(*MapArea);
        MagnifyingButtons::CreateOpt(*MagnifyingButtonsContainer, root);
    }

    // The screen answers the back key itself, so the stack never pops a further screen after it.
    GetScene()->OverrideBackButtonOpt = [this] {
        CloseClicked();
        return false;
    };
    SaveBtn->Clicked.Add(*this, [this] { Save(); });
    SelectTerritoriesBtn->Clicked.Add(*this, [this] { SelectTool(Tool::Select); });
    SetCenterPointBtn->Clicked.Add(*this, [this] { SelectTool(Tool::MoveCenterPoint); });
    ConnectDirectBtn->Clicked.Add(*this, [this] { SelectTool(Tool::Connect); });
    ConnectHorizontalWrapBtn->Clicked.Add(*this, [this] { SelectTool(Tool::ConnectWithHorizontalWrap); });
    ConnectVerticalWrapBtn->Clicked.Add(*this, [this] { SelectTool(Tool::ConnectWithVerticalWrap); });
    ShowNoConnectionsBtn->Clicked.Add(*this, [this] { SelectConnectionMode(ConnectionMode::None); });
    ShowSelectedConnectionsBtn->Clicked.Add(*this, [this] { SelectConnectionMode(ConnectionMode::Selected); });
    ShowAllConnectionsBtn->Clicked.Add(*this, [this] { SelectConnectionMode(ConnectionMode::All); });
    BonusesBtn->Clicked.Add(*this, [this] { BonusesClicked(); });
    DistributionsBtn->Clicked.Add(*this, [this] { DistributionsClicked(); });
    NameBox->ValueChanged.Add(*this, [this](const std::string& text) { NameBoxChanged(text); });
    ValidateBtn->Clicked.Add(*this, [this] { ValidateClicked(); });
    LinksBtn->Clicked.Add(*this, [this] { LinksClicked(); });
    UploadSvgBtn->Clicked.Add(*this, [this] { UploadSvgClicked(); });
    ThreeDSettingsDialogBtn->Clicked.Add(*this, [this] { ThreeDSettingsClicked(); });
    ThreeDSettingsDialogBtn->Owner().SetActive(_is3d);
    ShowExampleArmyNumbersToggle->ValueChanged.Add(*this, [this](bool on) { ExampleArmyNumbersToggled(on); });

    MapNameLabel->SetText(Map->FamilyForClient ? RichTextUtility::Literal(Map->FamilyForClient->Name) : "Map");
    if (Map->StateForClient != MapState::Development) {
        SaveBtn->SetInteractable(false);
        UploadSvgBtn->SetInteractable(false);
    }
    RefreshToolButtons();
    RefreshConnectionModeButtons();
    RefreshBonusesList();
    RefreshDistributionModes();
    SelectionChanged();
}

void DesignerScene::LoadMap() {
    MapRender()->VM().LoadMap(
        Map, MapLoadOptions{
                 .DetermineBonusLabel =
                     [](const BonusDetails& bonus) { return BonusLinkLabel{.Label = std::to_string(bonus.Amount)}; },
                 .OnDone = Bind([this] { MapLoaded(); }),
                 .LoadFailedOpt = Bind([this](const ServerException& error, MapLoadOptions::Retry retry) {
                     LoadFailed(error, std::move(retry));
                 })});
}

void DesignerScene::LoadFailed(const ServerException& error,
                               std::function<void(std::shared_ptr<const IVision>)> retry) {
    if (error.ErrorType != ErrorTypes::VisionMissing) {
        throw error;
    }
    MapTessellationCache::PromptToMake(
        Stack(), Map, Metadata, _is3d,
        [retry = std::move(retry)](std::shared_ptr<const VantorCustomVision> vision) { retry(std::move(vision)); });
}

void DesignerScene::MapLoaded() {
    MapRenderVM& vm = MapRender()->VM();
    for (TerritorySvgObjectVM* territory : Values(vm.Territories())) {
        territory->RegisterMouseClickListener(
            [this, id = territory->TerritoryID](VMEventArgs& args) { TerritoryClicked(id, args); });
        territory->SetFill(Utility::PlainFillOf(Theme::kDesignerTerritory));
        territory->SetStrokeColor(StandingManager::StrokeColor(territory->Details(), *Map));
    }
    RegisterBonusLinkClicks();
    AutoSetCenterPoints();
    _impl = std::make_unique<DesignerSceneImplementation>(*this);
    _loaded = true;
    vm.RevealMap();
    if (auto cont = std::exchange(_cont, nullptr)) {
        cont(*this);
    }
}

void DesignerScene::RegisterBonusLinkClicks() {
    for (const auto& link : MapRender()->VM().BonusLinks()) {
        link->RegisterMouseClickListener([this, id = link->BonusID](VMEventArgs& args) { BonusLinkClicked(id, args); });
    }
}

void DesignerScene::LateUpdate() {
    RefreshReserve();
}

void DesignerScene::OnDestroy() {
    _impl.reset();
    if (_mapRender) {
        _mapRender->VM().Dispose();
    }
    Screen::OnDestroy();
}

void DesignerScene::RefreshReserve() {
    if (!Panel || !MapArea || !_mapRender) {
        return;
    }
    const Rect area = MapArea->RectTransform().ScreenRect();
    const Rect panel = Panel->RectTransform().ScreenRect();
    if (area.IsEmpty() || panel.IsEmpty()) {
        return;
    }
    const bool vertical = Utility::IsPhonePortrait();
    Insets reserved;
    if (vertical) {
        // The screen's rectangles rise from its bottom edge, where the panel stands.
        reserved.Bottom = panel.YMax() - area.Y;
    } else {
        reserved.Left = panel.XMax() - area.X;
    }
    if (_lastReserve && _lastReserve->Left == reserved.Left && _lastReserve->Bottom == reserved.Bottom) {
        return;
    }
    const bool first = !_lastReserve;
    _lastReserve = reserved;
    LoggingVM::Log(kDesignerLogArea, "RefreshReserve vert={} rect=({}, {}, {}, {}) scale={} left={} top={}", vertical,
                   panel.X, panel.Y, panel.Width, panel.Height, UIScale::CanvasScale(), reserved.Left, reserved.Bottom);
    GetScene()->ReservedSpace = reserved;
    GetScene()->RefreshReserve();
    if (first && _loaded) {
        _mapRender->MapCamera().ZoomToFit();
    } else if (first) {
        _lastReserve.reset();
    }
}

// Saving, reloading and closing.

void DesignerScene::Save(std::function<void(bool)> contOpt) {
    if (Map->ContainsErrors()) {
        throw UserConsumeableException("Map contains errors.");
    }
    Message::UpdateMapDetailsAsync(
        SignIn::AuthOpt(), *Map, Metadata,
        WaitDialogVM::During(Stack(), "Saving...", "UpdateMapDetails", Bind([this, contOpt](Reply<> reply) {
                                 if (reply.Error && !reply.Is(ErrorTypes::CannotChangeMapNotInDevelopment)) {
                                     throw *reply.Error;
                                 }
                                 if (reply.Error) {
                                     AlertVM::DoPopup(Stack(),
                                                      "Sorry, you can only change maps that are in development mode. "
                                                      "Please see the help page for full details on how to manage "
                                                      "your maps.",
                                                      kScenePopupFontSize);
                                 }
                                 _isDirty = false;
                                 if (contOpt) {
                                     contOpt(!reply.Error);
                                 }
                             })));
}

void DesignerScene::SaveAndReload() {
    if (!_isDirty) {
        return Reload();
    }
    Save([this](bool saved) {
        if (saved) {
            Reload();
        }
    });
}

void DesignerScene::Reload() {
    VisionCacheManager::ClearVisionCache(Map->ID, false);
    MapDetailsCacheManager::ClearCache(Map->ID, false);
    // The designer's own list of versions, which the server gives her whatever their state.
    Message::GetMapsInFamilyAsync(
        SignIn::AuthOpt(), Map->FamilyID,
        WaitDialogVM::During(Stack(), "Refreshing...", "GetMapsInFamily",
                             Bind([this](Reply<std::optional<std::vector<MapDetails>>> reply) {
                                 const std::vector<MapDetails>& versions = reply.Require();
                                 const auto fresh = std::ranges::find(versions, Map->ID, &MapDetails::ID);
                                 if (fresh == versions.end()) {
                                     AlertVM::DoPopup(Stack(), "This version no longer exists.  Please refresh.");
                                     return;
                                 }
                                 DesignerScene::Init(
                                     _is3d, Stack(), *fresh,
                                     [replaced = GetScene()](DesignerScene& next) { next.SwapIn(replaced); });
                             })));
}

bool DesignerScene::CloseClicked() {
    if (!_isDirty || Map->StateForClient != MapState::Development) {
        CloseNow();
        return true;
    }
    AlertVM::DoPrompt(Stack(), "You have unsaved changes.  Are you sure you want to discard them?", {"Yes", "Cancel"},
                      Bind([this](int button) {
                          if (button == 0) {
                              CloseNow();
                          }
                      }));
    return false;
}

void DesignerScene::Close() {
    CloseClicked();
}

void DesignerScene::CloseNow() {
    Screen::Close();
}

void DesignerScene::ValidateClicked() {
    const std::optional<std::string> problems = Map->IsReadyForPlaying(false, true);
    AlertVM::DoPopup(Stack(),
                     problems ? RichTextUtility::Literal(*problems) : "No problems detected.  Your map is good to go!",
                     kScenePopupFontSize);
}

void DesignerScene::ExampleArmyNumbersToggled(bool on) {
    if (!_mapRender) {
        return;
    }
    for (TerritorySvgObjectVM* territory : Values(MapRender()->VM().Territories())) {
        if (on) {
            territory->Show(std::nullopt, Armies(RandomUtility::RandomGenerator().Next(90) + 10));
        } else {
            territory->ShowNothing();
        }
    }
}

// Tools and selection.

void DesignerScene::SelectTool(Tool tool) {
    SelectedTool = tool;
    RefreshToolButtons();
    Deselect();
}

void DesignerScene::RefreshToolButtons() {
    const std::pair<ButtonRef*, Tool> buttons[] = {{&SelectTerritoriesBtn, Tool::Select},
                                                   {&SetCenterPointBtn, Tool::MoveCenterPoint},
                                                   {&ConnectDirectBtn, Tool::Connect},
                                                   {&ConnectHorizontalWrapBtn, Tool::ConnectWithHorizontalWrap},
                                                   {&ConnectVerticalWrapBtn, Tool::ConnectWithVerticalWrap}};
    for (const auto& [button, tool] : buttons) {
        (*button)->SetInteractable(tool != SelectedTool);
        (*button)->SetSelected(tool == SelectedTool);
    }
}

void DesignerScene::SelectConnectionMode(ConnectionMode mode) {
    SelectedConnectionMode = mode;
    RefreshConnectionModeButtons();
    if (_impl) {
        _impl->RedrawAllConnectionLines();
    }
}

void DesignerScene::RefreshConnectionModeButtons() {
    const std::pair<ButtonRef*, ConnectionMode> buttons[] = {{&ShowNoConnectionsBtn, ConnectionMode::None},
                                                             {&ShowSelectedConnectionsBtn, ConnectionMode::Selected},
                                                             {&ShowAllConnectionsBtn, ConnectionMode::All}};
    for (const auto& [button, mode] : buttons) {
        (*button)->SetInteractable(mode != SelectedConnectionMode);
        (*button)->SetSelected(mode == SelectedConnectionMode);
    }
}

std::vector<TerritoryIDType> DesignerScene::SelectedList() const {
    return {SelectedTerritories.begin(), SelectedTerritories.end()};
}

void DesignerScene::Deselect() {
    // The map is disposed as the screen goes, a moment before the map itself: nothing may deselect on it then.
    Assert::Fatal(_mapRender && !_mapRender->VM().IsDisposed(), "MapRender.VM is null");
    MapRenderVM& vm = MapRender()->VM();
    if (vm.IsLoaded()) {
        for (const TerritoryIDType id : SelectedTerritories) {
            vm.Territory(id).SetFill(Utility::PlainFillOf(Theme::kDesignerTerritory));
        }
        vm.DehighlightTerritories();
    }
    SelectedTerritories.clear();
    SelectionChanged();
}

void DesignerScene::SelectTerritories(const std::vector<TerritoryIDType>& ids) {
    Deselect();
    SelectedTerritories.insert(ids.begin(), ids.end());
    RefreshSelectedTerritories();
}

void DesignerScene::RefreshSelectedTerritories() {
    MapRenderVM& vm = MapRender()->VM();
    for (const TerritoryIDType id : SelectedTerritories) {
        vm.Territory(id).SetFill(Utility::PlainFillOf(Theme::kDesignerSelected));
    }
    vm.HighlightTerritories(SelectedList(), kHighlightSeconds);
    SelectionChanged();
}

void DesignerScene::DeselectTerritories(const std::vector<TerritoryIDType>& ids) {
    MapRenderVM& vm = MapRender()->VM();
    for (const TerritoryIDType id : ids) {
        if (SelectedTerritories.erase(id) > 0) {
            vm.Territory(id).SetFill(Utility::PlainFillOf(Theme::kDesignerTerritory));
        }
    }
    vm.HighlightTerritories(SelectedList(), kHighlightSeconds);
    SelectionChanged();
}

void DesignerScene::WhileSettingBoxes(const std::function<void()>& write) {
    _settingBonusDistBoxes = true;
    try {
        write();
    } catch (...) {
        _settingBonusDistBoxes = false;
        throw;
    }
    _settingBonusDistBoxes = false;
}

void DesignerScene::SelectionChanged() {
    const bool one = SelectedTerritories.size() == 1;
    NameBox->SetInteractable(one);
    _settingNameBox = true;
    NameBox->SetText(one ? Map->Territories.at(*SelectedTerritories.begin()).Name : "");
    _settingNameBox = false;

    const bool any = !SelectedTerritories.empty();
    WhileSettingBoxes([&] {
        for (const auto& [bonusID, toggle] : _bonusToggles) {
            const BonusDetails& bonus = Map->Bonuses.at(bonusID);
            PmqExtenz::SetValueIndeterminate(*toggle, AllOrNone(SelectedTerritories, [&](TerritoryIDType id) {
                return std::ranges::find(bonus.Territories, id) != bonus.Territories.end();
            }));
            toggle->SetInteractable(any);
        }
        for (const auto& [modeID, boxes] : _distToggles) {
            const DistributionMode& mode = Map->DistributionModes.at(modeID);
            for (const auto& [scenario, toggle] : boxes) {
                const auto test = [&](TerritoryIDType id) {
                    if (const NormalDistribution* normal = mode.Normal()) {
                        return normal->Territories.contains(id);
                    }
                    const auto found = mode.Scenario()->Territories.find(id);
                    return found != mode.Scenario()->Territories.end() && found->second == scenario;
                };
                PmqExtenz::SetValueIndeterminate(*toggle, AllOrNone(SelectedTerritories, test));
                toggle->SetInteractable(any);
            }
        }
    });
    if (_impl) {
        _impl->SelectionChanged();
    }
}

void DesignerScene::TerritoryClicked(TerritoryIDType territoryID, VMEventArgs& args) {
    // The map is disposed as the screen goes, a moment before the map itself; a click may come in between.
    if (!_mapRender || _mapRender->VM().IsDisposed()) {
        return;
    }
    args.StopPropagation = true;
    switch (SelectedTool) {
        case Tool::Select:
            if (!args.Keys.Ctrl) {
                SelectTerritories({territoryID});
                NameBox->Focus();
            } else if (SelectedTerritories.contains(territoryID)) {
                DeselectTerritories({territoryID});
            } else {
                SelectedTerritories.insert(territoryID);
                RefreshSelectedTerritories();
            }
            break;
        case Tool::MoveCenterPoint: _impl->MoveCenterPoint(territoryID); break;
        default: break;
    }
}

void DesignerScene::BonusLinkClicked(BonusIDType bonusID, VMEventArgs& args) {
    if (SelectedTool != Tool::Select || !_mapRender) {
        return;
    }
    args.StopPropagation = true;
    const std::vector<TerritoryIDType>& territories = Map->Bonuses.at(bonusID).Territories;
    if (!args.Keys.Ctrl) {
        return SelectTerritories(territories);
    }
    if (std::ranges::all_of(territories, [&](TerritoryIDType id) { return SelectedTerritories.contains(id); })) {
        return DeselectTerritories(territories);
    }
    SelectedTerritories.insert(territories.begin(), territories.end());
    RefreshSelectedTerritories();
}

void DesignerScene::UnhandledClick(ModifierKeys keys) {
    // The map's own clicks end before it is disposed with the screen.
    Assert::Fatal(_mapRender && !_mapRender->VM().IsDisposed(), "MapRenderVM");
    if (!keys.Ctrl) {
        Deselect();
    }
}

void DesignerScene::NameBoxChanged(const std::string& text) {
    if (_settingNameBox || SelectedTerritories.size() != 1) {
        return;
    }
    Map->Territories.at(*SelectedTerritories.begin()).Name =
        SharedUtility::Truncate(SharedUtility::SmartTrim(text), kLongestTerritoryName);
    _isDirty = true;
}

// Memberships.

Toggle& DesignerScene::MakeCheckBox(Object& container, const std::string& label) {
    ToggleRef toggle;
    Node(CheckBox(toggle, RichTextUtility::Literal(label)))
        .MinHeight(kToggleHeight)
        .FontSize(kToggleFontSize)
        .AddTo(container);
    toggle->SetIsOnSilently(false);
    return *toggle;
}

void DesignerScene::RefreshBonusesList() {
    BonusesContainer->DestroyChildren();
    _bonusToggles.clear();
    if (Map->Bonuses.empty()) {
        Node(Caption("None")).Named("NoneLabel").AddTo(*BonusesContainer);
    }
    for (const BonusDetails* bonus : ByName<BonusDetails>(Map->Bonuses)) {
        Toggle& toggle = MakeCheckBox(*BonusesContainer, bonus->Name);
        toggle.ValueChanged.Add(*this, [this, id = bonus->ID](bool on) {
            if (!_settingBonusDistBoxes) {
                BonusChecked(id, on);
            }
        });
        _bonusToggles.emplace(bonus->ID, toggle);
    }
    SelectionChanged();
}

void DesignerScene::RefreshDistributionModes() {
    DistributionsContainer->DestroyChildren();
    _distToggles.clear();
    if (Map->DistributionModes.empty()) {
        Node(Caption("None")).Named("NoneLabel").AddTo(*DistributionsContainer);
    }
    for (const DistributionMode* mode : ByName<DistributionMode>(Map->DistributionModes)) {
        auto& boxes = _distToggles[mode->ID];
        if (mode->Normal()) {
            Toggle& toggle = MakeCheckBox(*DistributionsContainer, mode->Name);
            toggle.ValueChanged.Add(*this, [this, id = mode->ID](bool on) {
                if (!_settingBonusDistBoxes) {
                    NormalDistChecked(id, on);
                }
            });
            boxes.emplace(std::uint16_t{0}, toggle);
            continue;
        }
        for (const auto& [number, name] : mode->Scenario()->Names) {
            Toggle& toggle = MakeCheckBox(*DistributionsContainer, mode->Name + ": " + name);
            toggle.ValueChanged.Add(*this, [this, id = mode->ID, number](bool on) {
                if (!_settingBonusDistBoxes) {
                    ScenarioChecked(id, number, on);
                }
            });
            boxes.emplace(number, toggle);
        }
    }
    SelectionChanged();
}

void DesignerScene::BonusChecked(BonusIDType bonusID, bool on) {
    if (SelectedTerritories.empty()) {
        return;
    }
    BonusDetails& bonus = Map->Bonuses.at(bonusID);
    for (const TerritoryIDType id : SelectedTerritories) {
        TerritoryDetails& territory = Map->Territories.at(id);
        const bool inBonus = std::ranges::find(bonus.Territories, id) != bonus.Territories.end();
        if (on && !inBonus) {
            bonus.Territories.push_back(id);
            territory.PartOfBonuses.push_back(bonusID);
        } else if (!on && inBonus) {
            std::erase(bonus.Territories, id);
            std::erase(territory.PartOfBonuses, bonusID);
        }
    }
    RefreshTerritoryBorders(SelectedList());
    _isDirty = true;
}

void DesignerScene::NormalDistChecked(DistributionIDType modeID, bool on) {
    if (SelectedTerritories.empty()) {
        return;
    }
    auto& territories = std::get<NormalDistribution>(Map->DistributionModes.at(modeID).Kind).Territories;
    for (const TerritoryIDType id : SelectedTerritories) {
        if (on) {
            territories.insert(id);
        } else {
            territories.erase(id);
        }
    }
    RefreshTerritoryBorders(SelectedList());
    _isDirty = true;
}

void DesignerScene::ScenarioChecked(DistributionIDType modeID, std::uint16_t scenario, bool on) {
    if (SelectedTerritories.empty()) {
        return;
    }
    auto& territories = std::get<ScenarioDistribution>(Map->DistributionModes.at(modeID).Kind).Territories;
    for (const TerritoryIDType id : SelectedTerritories) {
        if (on) {
            territories[id] = scenario;
        } else {
            territories.erase(id);
        }
    }
    RefreshTerritoryBorders(SelectedList());
    _isDirty = true;
}

void DesignerScene::RefreshTerritoryBorders(const std::vector<TerritoryIDType>& ids) {
    if (!_mapRender || !_mapRender->VM().IsLoaded()) {
        return;
    }
    for (const TerritoryIDType id : ids) {
        MapRender()->VM().Territory(id).SetStrokeColor(StandingManager::StrokeColor(Map->Territories.at(id), *Map));
    }
    MapRender()->RefreshTerritories(ids);
}

void DesignerScene::BonusEdited(const BonusDetails& bonus) {
    if (_mapRender && _mapRender->VM().IsLoaded()) {
        MapRender()->BonusEdited(bonus);
        RegisterBonusLinkClicks();
    }
    RefreshBonusesList();
}

// Connections and center points.

TerritoryConnectionWrap DesignerScene::WrapMode() const {
    switch (SelectedTool) {
        case Tool::ConnectWithHorizontalWrap: return TerritoryConnectionWrap::WrapHorizontally;
        case Tool::ConnectWithVerticalWrap: return TerritoryConnectionWrap::WrapVertically;
        default: return TerritoryConnectionWrap::Normal;
    }
}

void DesignerScene::ConnectOrDisconnect(TerritoryIDType first, TerritoryIDType second, TerritoryConnectionWrap wrap) {
    if (first == second) {
        return;
    }
    TerritoryDetails& one = Map->Territories.at(first);
    TerritoryDetails& two = Map->Territories.at(second);
    if (one.ConnectedTo.contains(second)) {
        one.ConnectedTo.erase(second);
        two.ConnectedTo.erase(first);
    } else {
        one.ConnectedTo.emplace(second, TerritoryConnection{second, wrap});
        two.ConnectedTo.emplace(first, TerritoryConnection{first, wrap});
    }
    _isDirty = true;
}

void DesignerScene::SetCenterPoint(TerritoryIDType territoryID, PointVM point) {
    TerritoryDetails& territory = Map->Territories.at(territoryID);
    territory.MiddlePointX = static_cast<double>(point.X);
    territory.MiddlePointY = static_cast<double>(point.Y);
    _isDirty = true;
    if (_mapRender && _mapRender->VM().IsLoaded()) {
        MapRender()->RefreshTerritories(std::array{territoryID});
        MapRender()->MiddlePointsMoved();
    }
}

void DesignerScene::AutoSetCenterPoints() {
    bool any = false;
    for (TerritoryDetails& territory : Values(Map->Territories)) {
        if (territory.MiddlePointX == 0 && territory.MiddlePointY == 0) {
            const PointVM middle = GetTerritoryMiddle(territory.ID);
            territory.MiddlePointX = middle.X;
            territory.MiddlePointY = middle.Y;
            any = true;
        }
    }
    if (any) {
        _isDirty = true;
        MapRender()->MiddlePointsMoved();
    }
}

PointVM DesignerScene::GetTerritoryMiddle(TerritoryIDType territoryID) const {
    const SvgObjectManager* objects = MapRender()->Objects();
    Assert::Fatal(objects != nullptr, "The map has no drawing");
    const SVGObject& object = objects->ObjectFromKey(fmt::format("Territory_{}", territoryID)).Object;
    float left = std::numeric_limits<float>::max();
    float top = left;
    float right = -left;
    float bottom = -left;
    for (const SVGObjectShape& shape : object.Borders) {
        for (const Vector2 vertex : shape.Verts) {
            left = std::min(left, vertex.x);
            top = std::min(top, vertex.y);
            right = std::max(right, vertex.x);
            bottom = std::max(bottom, vertex.y);
        }
    }
    // A territory drawn without a stroke has no outline; its fill's bounds stand in.
    if (left > right || top > bottom) {
        return {object.center.x * 100, object.center.y * 100};
    }
    left *= 100;
    right *= 100;
    top *= -100;
    bottom *= -100;
    return {left + (right - left) / 2, top + (bottom - top) / 2};
}

// The drawing.

void DesignerScene::UploadSvgClicked() {
    const auto upload = [this] { UploadSvg2(); };
    if (!_isDirty) {
        return upload();
    }
    Save([this](bool saved) {
        if (saved) {
            UploadSvg2();
        }
    });
}

void DesignerScene::UploadSvg2() {
    MapDesignScene::BrowseForSvg(
        Stack(), Bind([this](std::string svg) {
            Message::UploadVisionAsync(
                SignIn::AuthOpt(), Map->ID, std::move(svg),
                WaitDialogVM::During(Stack(), "Uploading SVG...", "UploadVision", Bind([this](Reply<> reply) {
                                         MapDesignScene::HandleStoreVisionError(Stack(), reply.Error);
                                         Reload();
                                     })));
        }));
}

// The dialogs.

void DesignerScene::BonusesClicked() {
    if (!_bonusesDialog) {
        _bonusesDialog = BonusesDialog::Init(GenericContainer(), *this);
    } else {
        _bonusesDialog->StartOrClose(!_bonusesDialog->IsOpenOrOpening());
    }
}

void DesignerScene::DistributionsClicked() {
    if (!_distributionsDialog) {
        _distributionsDialog = DistributionsDialog::Init(GenericContainer(), *this);
    } else {
        _distributionsDialog->StartOrClose(!_distributionsDialog->IsOpenOrOpening());
    }
}

void DesignerScene::LinksClicked() {
    if (!_linksDialog) {
        _linksDialog = LinksDialog::Init(GenericContainer(), Stack(), *Map);
    }
}

void DesignerScene::ThreeDSettingsClicked() {
    if (_3dSettingsDialog) {
        _3dSettingsDialog->Close();
    }
    _3dSettingsDialog = Designer3dSettingsDialog::Init(GenericContainer(), *this);
}

Designer3dSettingsDialog* DesignerScene::ThreeDSettingsDialogOpt() const {
    return _3dSettingsDialog.Get();
}

}  // namespace quorvel
