/*
 * Describes the scene's objects and meshes as text for diagnosis. DumpTree and DumpObject both use
 * Write, which goes depth first and puts out an object's line, then its components, then its
 * children. Describe picks the details for a component by its type and sends a renderer's mesh
 * through DumpMesh in its short form. SaveTreeDump stores the dump of the active tree in the cache
 * directory.
 */
#include "client/ui/utility/dump.hpp"

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/graphics/mesh.hpp"
#include "engine/scene/stage.hpp"
#include "engine/services/files.hpp"
#include "engine/ui/ui.hpp"
#include "engine/world/mesh_renderer.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"

namespace quorvel::Utility {

using namespace engine;

namespace {

struct TreeOptions {
    bool ActiveOnly = false;
    bool Components = false;
    bool Children = false;
};

// The Text overloads must stand above Contents, which calls them by the type of its items; for a
// plain integer, a later overload would not be found.
std::string Text(std::uint32_t index) {
    return std::to_string(index);
}

std::string Text(Vector2 v) {
    return fmt::format("({:g}, {:g})", v.x, v.y);
}

std::string Text(Vector3 v) {
    return fmt::format("({:g}, {:g}, {:g})", v.x, v.y, v.z);
}

std::string Text(Color32 c) {
    return fmt::format("RGBA({}, {}, {}, {})", c.R, c.G, c.B, c.A);
}

template <class T>
std::string Contents(const std::vector<T>& items, bool compress) {
    if (compress) {
        // Encodes the items' memory as it lies, so a reader needs to know the layout and byte
        // order of T. The readable form below goes through Text item by item.
        return SharedUtility::ToBase64String(
            {reinterpret_cast<const std::uint8_t*>(items.data()), items.size() * sizeof(T)});
    }
    std::vector<std::string> texts;
    for (const T& item : items) {
        texts.push_back(Text(item));
    }
    return fmt::format("{}", fmt::join(texts, ", "));
}

std::string DescribePlacement(const Object& object) {
    const Transform& place = object.Transform();
    // The rotation is given as Euler angles in degrees, converted from the quaternion.
    std::string text =
        fmt::format("pos={} localPos={} localScale={} ea={}", Text(place.Position()), Text(place.LocalPosition()),
                    Text(place.LocalScale()), Text(glm::degrees(glm::eulerAngles(place.Rotation()))));
    if (object.IsUi()) {
        const RectTransform& rect = object.RectTransform();
        // The last four numbers are the insets from the anchors: left, right, top, bottom. The
        // maximum offsets change sign so that a positive number means inward: offsets (4, 6) and
        // (-10, -8) print as 4,10,8,6.
        text += fmt::format(" size={} anchoredPos={} sizeDelta={} pivot={} anchorMin={} anchorMax={} lrtb={},{},{},{}",
                            Text(rect.Size()), Text(rect.AnchoredPosition()), Text(rect.SizeDelta()),
                            Text(rect.Pivot()), Text(rect.AnchorMin()), Text(rect.AnchorMax()), rect.OffsetMin().x,
                            -rect.OffsetMax().x, -rect.OffsetMax().y, rect.OffsetMin().y);
    }
    return text;
}

// Gives an empty text for types not handled here; Write still prints the type's name.
std::string Describe(const Component& component) {
    if (const auto* label = dynamic_cast<const Label*>(&component)) {
        return fmt::format("text={} alignment={}", label->Text(), static_cast<int>(label->Style().Alignment));
    }
    if (const auto* field = dynamic_cast<const InputField*>(&component)) {
        // A password field's text is replaced, as this description can end up in a file.
        return "InputField text=" + (field->Rules().Content == ContentType::Password ? "(hidden)" : field->Text());
    }
    if (const auto* scroll = dynamic_cast<const ScrollView*>(&component)) {
        return fmt::format("verticalNormalizedPosition={} horizontalNormalizedPosition={}",
                           scroll->NormalizedPosition().y, scroll->NormalizedPosition().x);
    }
    if (const auto* element = dynamic_cast<const LayoutElement*>(&component)) {
        const SizeOverride& width = element->Width();
        const SizeOverride& height = element->Height();
        return fmt::format(
            "preferredWidth={} preferredHeight={} minWidth={} minHeight={} flexibleWidth={} flexibleHeight={}",
            width.Preferred, height.Preferred, width.Min, height.Min, width.Flexible, height.Flexible);
    }
    if (const auto* renderer = dynamic_cast<const MeshRenderer*>(&component); renderer && renderer->Mesh()) {
        // Counts and bounds only, since full vertex lists would swamp the tree.
        return DumpMesh(*renderer->Mesh(), false).dump();
    }
    return {};
}

void Write(std::string& out, const Object& object, const TreeOptions& options, std::size_t depth) {
    // Returns before the children are visited, so an inactive object hides its whole subtree. That
    // is why testing the object's own flag is enough.
    if (options.ActiveOnly && !object.IsActiveSelf()) {
        return;
    }
    // Two tabs for each level. Component lines share the indent of their object, and children
    // stand one level deeper.
    const std::string indent(2 * depth, '\t');
    out += fmt::format("{}name={} active={} ah={} {}\n", indent, object.Name(), LoggingVM::Bool(object.IsActiveSelf()),
                       LoggingVM::Bool(object.IsActiveInHierarchy()), DescribePlacement(object));
    for (const Component* component : options.Components ? object.GetAll<Component>() : std::vector<Component*>()) {
        // Dereferencing the pointer makes typeid give the actual class, not Component.
        out += fmt::format("{}Component {}: {}\n", indent, ShortTypeName(typeid(*component)), Describe(*component));
    }
    for (int i = 0; options.Children && i < object.ChildCount(); ++i) {
        Write(out, object.Child(i), options, depth + 1);
    }
}

}  // namespace

std::string DumpTree(bool activeOnly, bool includeComponents) {
    const auto roots = Stage::Current().Roots();
    // The count covers all roots, including inactive ones that Write then leaves out when
    // activeOnly is set.
    std::string out = fmt::format("Dumping all {} roots: {}\n", roots.size(), ToString(TimeZk::Now()));
    for (const Object* root : roots) {
        Write(out, *root, {.ActiveOnly = activeOnly, .Components = includeComponents, .Children = true}, 0);
    }
    return out;
}

std::string DumpObject(const Object& object, bool includeChildren) {
    std::string out;
    // ActiveOnly stays false, so the object is described even when it is inactive.
    Write(out, object, {.Components = true, .Children = includeChildren}, 0);
    return out;
}

// Without verbose the result holds just counts and bounds, and compress has no effect. With it,
// the vertex data and indices are added, as readable lists or as base64.
JsonValue DumpMesh(const Mesh& mesh, bool verbose, bool compress) {
    JsonValue dump{{"SubMeshCount", mesh.SubMeshCount()},
                   {"VertexCount", mesh.VertexCount()},
                   {"UVCount", mesh.UVs(0).size()},
                   {"UV2Count", mesh.UVs(1).size()},
                   {"UV3Count", mesh.UVs(2).size()},
                   {"UV4Count", mesh.UVs(3).size()},
                   {"Colors32Count", mesh.Colors().size()},
                   {"NormalsCount", mesh.Normals().size()},
                   {"Bounds", Text(mesh.LocalBounds().Center()) + " " + Text(mesh.LocalBounds().Size())}};
    if (verbose) {
        dump["vertices"] = Contents(mesh.Vertices(), compress);
        dump["colors32"] = Contents(mesh.Colors(), compress);
        dump["normals"] = Contents(mesh.Normals(), compress);
    }
    // A reference into dump, taken once the other keys are in place, so the loop fills the array
    // directly.
    JsonValue& subMeshes = dump["submeshes"] = JsonValue::array();
    for (int i = 0; i < mesh.SubMeshCount(); ++i) {
        // TrianglesCount is the length of the index list, so two triangles give 6.
        subMeshes.push_back({{"TrianglesCount", mesh.Triangles(i).size()}, {"Topology", "Triangles"}});
        if (verbose) {
            subMeshes.back()["triangles"] = Contents(mesh.Triangles(i), compress);
        }
    }
    return dump;
}

void SaveTreeDump() {
    try {
        const auto path = CacheDirectory("quorvel") / "tree.txt";
        // The whole text is built before the write begins, so an exception during the walk leaves
        // an earlier file as it was.
        WriteFileAtomically(path, AsBytes(DumpTree(true, true)));
        LoggingVM::Log("Utility", "Wrote {}", path.string());
    } catch (const std::exception& error) {
        // A failed dump is logged and not passed on, since the caller's work does not depend on
        // it.
        LoggingVM::Log("Utility", error.what());
    }
}

}  // namespace quorvel::Utility
