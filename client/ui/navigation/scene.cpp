#include "client/ui/navigation/scene.hpp"

#include <fmt/format.h>

#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "engine/world/camera.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr Vector3 kCameraPosition{0, 0, -50};
const CameraSettings kWorldCamera{
    .FieldOfView = 30, .NearClipPlane = 1, .FarClipPlane = 200, .CullingMask = 0b10111, .Depth = -1};

}  // namespace

Scene::Scene(StackRef stack, std::string name, Object* canvasRoot, Object* worldRoot)
    : Stack(StackOf(stack)), CanvasRoot(canvasRoot), _name(std::move(name)) {
    if (canvasRoot) {
        canvasRoot->SetActive(false);
        canvasRoot->SetParent(&ControllerOf(Stack).SceneContainer());
        ControllerOf(Stack).PositionCanvasScene(*canvasRoot);
    }
    if (worldRoot) {
        SetWorldRoot(*worldRoot);
    }
}

void Scene::SetName(std::string name) {
    if (std::exchange(_name, name) != name) {
        Shell().TabsChanged.Raise();
    }
}

Camera* Scene::WorldCameraOpt() const {
    return _worldCamera ? _worldCamera->Get<Camera>() : nullptr;
}

void Scene::SetWorldRoot(Object& worldRoot) {
    Assert::Fatal(!_worldRoot, "{} already has a world", _name);
    Object& parent = ControllerOf(Stack).WorldRoot();
    _worldRoot = worldRoot;
    worldRoot.SetActive(false);
    worldRoot.SetParent(&parent);

    _worldCamera = Object::Create("WorldCamera_" + _name, &parent);
    _worldCamera->SetActive(false);
    _worldCamera->Transform().SetLocalPosition(kCameraPosition);
    _worldCamera->Add<Camera>(kWorldCamera);
}

std::string Scene::ToString() const {
    return fmt::format("{} ({})", _name, CanvasRoot ? CanvasRoot->Name() : _worldRoot ? "NoCanvasRoot" : "EmptyScene");
}

std::vector<ObjectRef> Scene::WorldObjects() const {
    std::vector<ObjectRef> objects{_worldRoot, _worldCamera};
    std::erase_if(objects, [](const ObjectRef& object) { return !object; });
    return objects;
}

void Scene::DestroyObjects() {
    for (const ObjectRef& object : {CanvasRoot, _worldRoot, _worldCamera}) {
        if (object) {
            object->Destroy();
        }
    }
}

}  // namespace quorvel
