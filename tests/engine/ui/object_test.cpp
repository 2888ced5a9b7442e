/*
 * Tests the tree of objects and the life of their components: when hooks run, what destroying does
 * at once and what waits for the end of the frame, and how children are ordered, moved, placed and
 * cloned. A recording component writes its hooks into a log and can be made to act from inside one
 * of them. The tests step the stage by hand and compare the log.
 */
#include "engine/scene/object.hpp"

#include <gmock/gmock.h>

#include "engine/canvas/label.hpp"
#include "engine/scene/stage.hpp"
#include "shared/foundation/core/exceptions.hpp"

namespace quorvel::engine {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Writes down its hooks, and can be told to do something in one of them.
class Recorder final : public Component {
public:
    // Keeps a reference, so the log must outlive the component. The destructor writes "freed",
    // which sets the release of the memory apart from the "destroy" hook.
    explicit Recorder(std::vector<std::string>& log) : _log(log) {}
    ~Recorder() override { _log.emplace_back("freed"); }

    // Looked up by the hook's name when that hook runs. It is filled after the component was
    // added, too late for its first "enable".
    std::map<std::string, std::function<void()>> During;

private:
    // Writes the name before it acts, so the log stays in order even when the action destroys the
    // object.
    void Note(const std::string& hook) {
        _log.push_back(hook);
        if (During.contains(hook)) {
            During[hook]();
        }
    }

    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void Start() override { Note("start"); }
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late"); }
    void OnDestroy() override { Note("destroy"); }

    std::vector<std::string>& _log;
};

struct SceneTree : testing::Test {
    // Declared before the stage and so destroyed after it, because components freed along with the
    // stage still write here.
    std::vector<std::string> Log;
    Stage TheStage;

    // Freeing comes last, so whatever is destroyed during the two updates stays in memory until
    // both are done.
    void Frame() {
        TheStage.Update();
        TheStage.LateUpdate();
        TheStage.FreeDestroyed();
    }

    // Empties the log as well, so each check sees only what happened since the one before.
    std::vector<std::string> TakeLog() { return std::exchange(Log, {}); }

    // Joined without separators, which is readable as long as the names are single letters.
    static std::string ChildNames(const Object& parent) {
        std::string names;
        for (const Object* child : parent.Children()) {
            names += child->Name();
        }
        return names;
    }
};

TEST_F(SceneTree, ComponentsRunOnlyWhileEveryAncestorIsActive) {
    Object& parent = Object::Create("parent");
    Object& child = Object::Create("child", &parent);
    child.Add<Recorder>(Log);
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("enable", "start", "update", "late"));

    parent.SetActive(false);
    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("disable"));
    // The child's own flag is untouched. It stopped because of its parent, so leaving the parent
    // is enough to run again.
    EXPECT_TRUE(child.IsActiveSelf());
    EXPECT_FALSE(child.IsActiveInHierarchy());

    child.SetParent(nullptr);
    Frame();
    // There is no second "start", which runs once in a component's life.
    EXPECT_THAT(TakeLog(), ElementsAre("enable", "update", "late"));
}

TEST_F(SceneTree, ADestroyedObjectLeavesAtOnceAndIsFreedAfterTheFrame) {
    Object& root = Object::Create("root");
    const Handle<Object> doomed = Object::Create("doomed", &root);
    const Handle<Recorder> below = Object::Create("below", doomed.Get()).Add<Recorder>(Log);
    int calls = 0;
    // Tied to the component: once that is destroyed, the call does nothing.
    auto callback = below->Bind([&] { ++calls; });
    // Drops the "enable" from adding the component.
    TakeLog();

    doomed->Destroy();
    callback();
    EXPECT_EQ(root.ChildCount(), 0);
    // A handle turns false as soon as its object is destroyed, although the memory is kept until
    // the end of the frame. That is why the name can still be read below, and why the same access
    // throws after the frame.
    EXPECT_FALSE(doomed);
    EXPECT_FALSE(below);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(below->Owner().Name(), "below");
    EXPECT_THAT(TakeLog(), ElementsAre("disable", "destroy"));

    Frame();
    EXPECT_THAT(TakeLog(), ElementsAre("freed"));
    EXPECT_THROW(below->Owner(), AssertFailedException);
}

TEST_F(SceneTree, HooksMayDestroyTheirOwnAncestors) {
    for (const char* hook : {"start", "update", "disable", "destroy"}) {
        SCOPED_TRACE(hook);
        const Handle<Object> parent = Object::Create("parent");
        Object& child = Object::Create("child", parent.Get());
        // Destroys the parent while one of the child's own hooks is still running.
        child.Add<Recorder>(Log).During[hook] = [&] { parent->Destroy(); };
        TheStage.Update();
        // For "start" and "update" the child is already destroyed and this must do nothing. For
        // "disable" and "destroy" it is the call that sets off the hook. The reference is still
        // good because nothing is freed before Frame.
        child.Destroy();
        Frame();
        EXPECT_THAT(TheStage.Roots(), IsEmpty());
        // However the two calls meet, the hook runs once. Taking the log also clears it for the
        // next round.
        EXPECT_EQ(std::ranges::count(TakeLog(), "destroy"), 1);
    }
}

TEST_F(SceneTree, WhatIsAddedToADestroyedObjectDiesWithIt) {
    Object& screen = Object::Create("screen");
    // No frame follows, so the reference stays usable. What is added is destroyed from the start
    // and does not turn up as a stray root.
    screen.Destroy();
    EXPECT_TRUE(Object::Create("late row", &screen).IsDestroyed());
    EXPECT_TRUE(screen.Add<Recorder>(Log).IsDestroyed());
    EXPECT_THAT(TheStage.Roots(), IsEmpty());
}

TEST_F(SceneTree, ChildrenKeepTheirOrderAndCannotFormACycle) {
    Object& root = Object::Create("root");
    Object& a = Object::Create("a", &root);
    Object::Create("b", &root);
    Object& c = Object::Create("c", &root);
    c.SetAsFirstSibling();
    EXPECT_EQ(ChildNames(root), "cab");
    // An index beyond the end means the last place.
    a.SetSiblingIndex(99);
    EXPECT_EQ(ChildNames(root), "cba");
    // c is a child of root, so this would close a ring.
    EXPECT_THROW(root.SetParent(&c), AssertFailedException);
}

TEST_F(SceneTree, UiAndWorldObjectsDoNotMix) {
    Object& panel = Object::CreateUi("panel");
    Object& world = Object::Create("world");
    Object& label = Object::CreateUi("label", &panel);
    Object& mesh = Object::Create("mesh", &world);
    const struct {
        Object& Child;
        Object& Parent;
        const char* Error;
    } cases[] = {
        {label, world, "Child label should not have a layout rectangle"},
        {mesh, panel, "Child mesh should have a layout rectangle"},
    };
    for (const auto& [child, parent, error] : cases) {
        // A refused move must leave the object where it was, so the parent is compared after the
        // throw.
        Object* const before = child.Parent();
        EXPECT_THAT([&] { child.SetParent(&parent); },
                    testing::ThrowsMessage<AssertFailedException>(testing::HasSubstr(error)));
        EXPECT_EQ(child.Parent(), before) << error;
    }
    const std::size_t roots = TheStage.Roots().size();
    EXPECT_THROW(Object::Create("new", &panel), AssertFailedException);
    EXPECT_THROW(Object::CreateUi("new", &world), AssertFailedException);
    EXPECT_EQ(TheStage.Roots().size(), roots) << "nothing is left behind";
    // Either kind may stand alone as a root.
    label.SetParent(nullptr);
    mesh.SetParent(nullptr);
    EXPECT_EQ(label.Parent(), nullptr);
}

TEST_F(SceneTree, PlacementComposesAndCanSurviveANewParent) {
    Object& parent = Object::Create("parent");
    parent.Transform().SetLocalPosition({10, 0, 0});
    parent.Transform().SetLocalAngle(90);
    parent.Transform().SetLocalScale({2, 2, 2});
    Object& child = Object::Create("child", &parent);
    child.Transform().SetLocalPosition({1, 0, 3});
    // The scale makes (1, 0, 3) into (2, 0, 6), the turn by 90 degrees into (0, 2, 6), and the
    // parent's position adds 10 to x.
    EXPECT_LT(glm::distance(child.Transform().Position(), Vector3(10, 2, 6)), 1e-4f);

    // Passing true keeps the place in the world. The point one unit along the child's x axis still
    // lies 2 further up, so the turn and the scale were kept as well.
    child.SetParent(nullptr, true);
    EXPECT_LT(glm::distance(child.Transform().TransformPoint({1, 0, 0}), Vector3(10, 4, 6)), 1e-4f);
}

TEST_F(SceneTree, ACloneCopiesTheLookButNotTheBehaviour) {
    Object& row = Object::CreateUi("row");
    row.RectTransform().SetSize({200, 30});
    row.Add<Recorder>(Log);
    auto& label = Object::CreateUi("text", &row).Add<Label>("Mira");

    // The row is both the source and the new parent. The copy must have just the one child and not
    // contain itself.
    const Object& copy = row.Clone(&row);
    // Changed after the copy was made, to show that the two labels share no text.
    label.SetText("Tobias");
    EXPECT_EQ(copy.ChildCount(), 1);
    EXPECT_EQ(copy.RectTransform().Size(), Vector2(200, 30));
    EXPECT_EQ(copy.RequireInChildren<Label>().Text(), "Mira");
    EXPECT_EQ(copy.Get<Recorder>(), nullptr);
}

TEST_F(SceneTree, ListenersMayChangeTheListWhileItIsRaised) {
    Event<int> event;
    Object& owner = Object::Create("owner");
    // This listener destroys the owner of the next one and adds another during the same call.
    // "owned" must then stay silent, and what is added waits for the next raise.
    event.Add([&] {
        owner.Destroy();
        event.Add([&] { Log.emplace_back("added"); });
    });
    event.Add(owner, [&] { Log.emplace_back("owned"); });
    event.Add([&](int value) { Log.push_back(std::to_string(value)); });
    event.Raise(1);
    event.Raise(2);
    // The second raise adds one more listener, which again does not run in that raise, so "added"
    // appears once.
    EXPECT_THAT(Log, ElementsAre("1", "2", "added"));
}

}  // namespace
}  // namespace quorvel::engine
