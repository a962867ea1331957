// The component steps the game relies on: when creation, enable, first-frame and
// disable steps run, in which order components run within a step, and how objects
// are removed (at the end of the frame or at once).
#include "SceneFixture.h"

#include <functional>

using namespace enginetest;
using engine::GameObject;
using engine::Ref;

namespace {

// Instantiates its template in Update, writing around the call.
class Spawner : public engine::Behaviour<Spawner> {
public:
    // The template and the log are kept as plain pointers, so both have to outlive the spawner.
    Spawner(const GameObject& original, StepLog& log) : m_original(&original), m_log(&log) {}
    // Spawns one copy in its first Update and does nothing after that. The "before" and "after"
    // lines bracket the call, so whatever the log holds between them ran inside Instantiate.
    void Update() override {
        if (m_done) return;
        m_done = true;
        m_log->Write("spawner", "before");
        GetScene().Instantiate(*m_original);
        m_log->Write("spawner", "after");
    }

private:
    const GameObject* m_original;
    StepLog* m_log;
    bool m_done = false;
};

// Removes its target in its first Update, at once or at the end of the frame, and notes
// whether references to the target still read as alive right after the call.
class Remover : public engine::Behaviour<Remover> {
public:
    // The target is held through a Ref, not a pointer, because this class goes on asking about the
    // object after removing it.
    Remover(GameObject& target, bool immediate, StepLog& log)
        : m_target(target), m_immediate(immediate), m_log(&log) {}
    void Update() override {
        GameObject* target = m_target.Get();
        // Get gives null once the target is gone, so later frames leave here without touching a
        // removed object.
        if (!target || m_done) return;
        m_done = true;
        if (m_immediate)
            GetScene().DestroyImmediate(*target);
        else
            GetScene().Destroy(*target);
        // Asks the Ref again instead of using the local pointer, which no longer points to a live
        // object after DestroyImmediate.
        m_log->Write("remover", m_target.Alive() ? "after:alive" : "after:gone");
    }

private:
    Ref<GameObject> m_target;
    bool m_immediate;
    StepLog* m_log;
    bool m_done = false;
};

// Notes whether a reference to its own object reads as alive while it is being destroyed.
class DestroyWitness : public engine::Behaviour<DestroyWitness> {
public:
    explicit DestroyWitness(StepLog& log) : m_log(&log) {}
    void OnDestroy() override {
        // The reference is built here, inside OnDestroy, so the line tells whether an object in
        // the middle of its removal can still be referred to.
        m_log->Write("witness", Ref<GameObject>(GetGameObject()).Alive() ? "self-alive" : "self-gone");
    }

private:
    StepLog* m_log;
};

} // namespace

// --- 1. the creation step -------------------------------------------------------

TEST(ComponentCreation, RunsWhenTheObjectFirstBecomesActiveInTheHierarchy) {
    // The function that build returns captures references to objects of the scene, so it may only
    // be called while that scene exists.
    struct Case {
        const char* name;
        // Builds the scene before Load and returns what "shows" the component later.
        std::function<std::function<void()>(engine::Scene&, StepLog&)> build;
        // Lines written by Load alone; atShow holds those written by the returned function alone,
        // with no frame in between.
        Lines atLoad;
        Lines atShow;
    };
    const Lines both{"p:Awake", "p:OnEnable"};
    const Case cases[] = {
        {"active at load",
         [](engine::Scene& s, StepLog& log) {
             s.CreateObject("o").AddComponent<Probe>("p", log);
             // There is nothing left to show here. The empty atShow then checks that the frames
             // after Load bring no second Awake or OnEnable.
             return std::function<void()>([] {});
         },
         both,
         {}},
        {"hidden at start, shown later",
         [](engine::Scene& s, StepLog& log) {
             GameObject& popup = s.CreateObject("popup");
             popup.AddComponent<Probe>("p", log);
             // Hidden before Load, so Load passes the component over and even Awake waits for the
             // first showing.
             popup.SetActive(false);
             return std::function<void()>([&popup] { popup.SetActive(true); });
         },
         {},
         both},
        {"under a hidden parent",
         [](engine::Scene& s, StepLog& log) {
             GameObject& parent = s.CreateObject("parent");
             s.CreateObject("child", &parent.GetTransform()).AddComponent<Probe>("p", log);
             // Only the parent is switched off. The child's own flag stays on, so showing the
             // parent is enough to wake the probe.
             parent.SetActive(false);
             return std::function<void()>([&parent] { parent.SetActive(true); });
         },
         {},
         both},
        {"hidden itself under a parent shown later",
         [](engine::Scene& s, StepLog& log) {
             GameObject& parent = s.CreateObject("parent");
             GameObject& child = s.CreateObject("child", &parent.GetTransform());
             child.AddComponent<Probe>("p", log);
             // Both flags are off, so neither SetActive call is enough alone: the probe wakes in
             // the second one, when the child and its parent are both on.
             child.SetActive(false);
             parent.SetActive(false);
             return std::function<void()>([&parent, &child] {
                 parent.SetActive(true); // the child stays hidden: nothing runs yet
                 child.SetActive(true);
             });
         },
         {},
         both},
        {"moved from a hidden parent to a shown one",
         [](engine::Scene& s, StepLog& log) {
             GameObject& hidden = s.CreateObject("hidden");
             GameObject& shown = s.CreateObject("shown");
             GameObject& child = s.CreateObject("child", &hidden.GetTransform());
             child.AddComponent<Probe>("p", log);
             hidden.SetActive(false);
             // No SetActive is called here. The child's own flag was on all along, and the change
             // of parent alone makes it active in the hierarchy, which wakes it inside SetParent.
             return std::function<void()>(
                 [&child, &shown] { child.GetTransform().SetParent(&shown.GetTransform()); });
         },
         {},
         both},
        {"component disabled: created at load, enabled later",
         [](engine::Scene& s, StepLog& log) {
             Probe& p = s.CreateObject("o").AddComponent<Probe>("p", log);
             // Disabling the component holds back OnEnable but not Awake, which depends on the
             // object being active. The two steps are therefore split between Load and SetEnabled.
             p.SetEnabled(false);
             return std::function<void()>([&p] { p.SetEnabled(true); });
         },
         {"p:Awake"},
         {"p:OnEnable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepLog log; // outlives the scene, whose removal still writes to it
        engine::Engine engine;
        engine::Scene scene(engine);
        auto show = c.build(scene, log);
        // Covers the SetActive(false) and SetEnabled(false) calls made by build too: before Load
        // they write no OnDisable.
        EXPECT_EQ(log.Take(), Lines{}) << "nothing runs while the scene is being built";
        scene.Load();
        EXPECT_EQ(log.Take(), c.atLoad);
        // A few frames pass first, so a component that woke on its own, without being shown, would
        // miss its lines in the check after show().
        for (int i = 0; i < 3; ++i)
            engine.Tick(kFrame);
        // Throws away what those frames wrote, such as Start, so that the next Take sees only what
        // show() causes.
        log.Take();
        show();
        EXPECT_EQ(log.Take(), c.atShow);
    }
}

TEST_F(SceneTest, AComponentAddedAtRunTimeWakesInsideTheCallOnlyWhenItsObjectIsActive) {
    GameObject& shown = scene.CreateObject("shown");
    GameObject& hidden = scene.CreateObject("hidden");
    hidden.SetActive(false);
    scene.Load();
    // A frame has run by now, so the components below join a scene that is already running and not
    // one about to load.
    Step();

    shown.AddComponent<Probe>("a", log);
    // No frame runs between AddComponent and this check, so both steps must have happened inside
    // the call.
    EXPECT_EQ(log.Take(), (Lines{"a:Awake", "a:OnEnable"}));
    hidden.AddComponent<Probe>("b", log);
    EXPECT_EQ(log.Take(), Lines{});
    // The hidden object's component catches up here, inside SetActive, with the same two steps in
    // the same order.
    hidden.SetActive(true);
    EXPECT_EQ(log.Take(), (Lines{"b:Awake", "b:OnEnable"}));
}

TEST_F(SceneTest, ACreationStepRunsOnceHoweverOftenTheObjectIsShown) {
    GameObject& popup = Probed("p");
    popup.SetActive(false);
    scene.Load();
    for (int i = 0; i < 3; ++i) {
        popup.SetActive(true);
        Step();
        popup.SetActive(false);
        Step();
    }
    // Take without an argument leaves out the steps that repeat each frame, so the three frames
    // with the popup shown add only Start. The first round gives Awake, OnEnable, Start and
    // OnDisable, the other two OnEnable and OnDisable: 4 + 2 + 2 = 8 lines.
    EXPECT_EQ(log.Take(), (Lines{"p:Awake", "p:OnEnable", "p:Start", "p:OnDisable", "p:OnEnable",
                                 "p:OnDisable", "p:OnEnable", "p:OnDisable"}));
}

namespace {

// Notes, in each step, whether the first child of its object is active in the hierarchy.
class ChildWatcher : public engine::Behaviour<ChildWatcher> {
public:
    explicit ChildWatcher(StepLog& log) : m_log(&log) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }

private:
    // Reads child 0 in every step, so the object needs a child before its first Awake. The step
    // name goes first in the line, giving for example "Awake:child-active".
    void Note(const char* step) {
        const bool childActive = GetTransform().GetChild(0).GetGameObject().ActiveInHierarchy();
        m_log->Write(step, childActive ? "child-active" : "child-inactive");
    }
    StepLog* m_log;
};

} // namespace

TEST_F(SceneTest, AShownOrHiddenSubtreeTakesItsNewStateBeforeAnyOfItsStepsRun) {
    GameObject& popup = scene.CreateObject("popup");
    popup.AddComponent<ChildWatcher>(log);
    // The button carries no component; only its active state matters. It has to exist before the
    // popup is first shown, because the watcher reads it in Awake.
    scene.CreateObject("button", &popup.GetTransform());
    popup.SetActive(false);
    scene.Load();
    popup.SetActive(true);
    popup.SetActive(false);
    // The parent's steps already see the child's new state: active during Awake and OnEnable,
    // inactive during OnDisable. The whole subtree is switched first and the steps run afterwards.
    EXPECT_EQ(log.Take(), (Lines{"Awake:child-active", "OnEnable:child-active", "OnDisable:child-inactive"}));
}

// --- 2. instantiation ------------------------------------------------------------

TEST_F(SceneTest, InstantiateWakesAndEnablesTheWholeCopyInsideTheCall) {
    GameObject& original = scene.CreateTemplate("egg");
    original.AddComponent<Probe>("root", log);
    scene.CreateObject("shell", &original.GetTransform()).AddComponent<Probe>("child", log);
    GameObject& hiddenParent = scene.CreateObject("hidden");
    hiddenParent.SetActive(false);
    scene.Load();
    Step(3);
    // Take(false) keeps the per-frame steps as well, so this also rules out a FixedUpdate, Update
    // or LateUpdate on the template.
    EXPECT_EQ(log.Take(false), Lines{}) << "a template never wakes or runs";

    scene.Instantiate(original);
    // The copy is woken object by object: the root gets both of its steps before the child gets
    // its first, rather than all Awakes coming before all OnEnables.
    EXPECT_EQ(log.Take(), (Lines{"root:Awake", "root:OnEnable", "child:Awake", "child:OnEnable"}));

    scene.Instantiate(original, &hiddenParent.GetTransform());
    EXPECT_EQ(log.Take(), Lines{}) << "a copy under a hidden parent wakes when first shown";
    // The delayed wake runs inside SetActive and keeps the same order as a copy that wakes at
    // once.
    hiddenParent.SetActive(true);
    EXPECT_EQ(log.Take(), (Lines{"root:Awake", "root:OnEnable", "child:Awake", "child:OnEnable"}));
}

// --- 3. the first-frame step -------------------------------------------------------

TEST_F(SceneTest, StartRunsOnceBeforeTheFirstUpdateInTheFrameAfterEnabling) {
    Probed("p");
    scene.Load();
    EXPECT_EQ(log.Take(false), (Lines{"p:Awake", "p:OnEnable"}));
    Step(1, 0.05f); // two fixed steps in this frame: Start comes before them too
    EXPECT_EQ(log.Take(false),
              (Lines{"p:Start", "p:FixedUpdate", "p:FixedUpdate", "p:Update", "p:LateUpdate"}));
    // The frame steps are filtered out of the next check, so only a repeated Start, Awake or
    // OnEnable could show up there.
    Step();
    EXPECT_EQ(log.Take(), Lines{}) << "Start runs once";
}

TEST_F(SceneTest, AnObjectSpawnedDuringUpdateStartsAndUpdatesFromTheNextFrame) {
    GameObject& original = scene.CreateTemplate("chick");
    original.AddComponent<Probe>("copy", log);
    scene.CreateObject("spawner").AddComponent<Spawner>(original, log);
    scene.Load();
    Step();
    // The copy exists for the rest of this frame, yet nothing follows "spawner:after": no Start,
    // no Update and not even LateUpdate.
    EXPECT_EQ(log.Take(false), (Lines{"spawner:before", "copy:Awake", "copy:OnEnable", "spawner:after"}));
    Step();
    // The spawner writes nothing in this frame because it has already done its work, so the list
    // holds the copy's steps alone.
    EXPECT_EQ(log.Take(false), (Lines{"copy:Start", "copy:FixedUpdate", "copy:Update", "copy:LateUpdate"}));
}

TEST_F(SceneTest, AComponentDisabledBeforeItsFirstFrameStartsWhenItIsEnabledAgain) {
    GameObject& o = Probed("p");
    scene.Load();
    log.Clear();
    // Switched off after OnEnable but before any frame, so Start is still owed when the component
    // goes off.
    o.GetComponent<Probe>()->SetEnabled(false);
    Step(3);
    // OnDisable answers OnEnable even though Start has not run, and three frames while off do not
    // bring Start.
    EXPECT_EQ(log.Take(false), Lines{"p:OnDisable"});
    o.GetComponent<Probe>()->SetEnabled(true);
    Step();
    // The first line comes from SetEnabled itself and the rest from the frame, where the owed
    // Start is made up before FixedUpdate.
    EXPECT_EQ(log.Take(false), (Lines{"p:OnEnable", "p:Start", "p:FixedUpdate", "p:Update", "p:LateUpdate"}));
    // Off and on with no frame between. Both steps are still written, one inside each call, and
    // Start does not come back.
    o.SetActive(false);
    o.SetActive(true);
    Step();
    EXPECT_EQ(log.Take(false),
              (Lines{"p:OnDisable", "p:OnEnable", "p:FixedUpdate", "p:Update", "p:LateUpdate"}));
}

// --- 4. disabling ---------------------------------------------------------------

TEST(ComponentDisable, StopsEveryStepWhetherTheComponentItsObjectOrAnAncestorIsSwitchedOff) {
    struct Case {
        const char* name;
        // Switches the probe off or on by one of three routes; every route has to give the same
        // lines.
        std::function<void(GameObject& parent, GameObject& child, Probe& probe, bool on)> set;
    };
    const Case cases[] = {
        {"the object", [](GameObject&, GameObject& child, Probe&, bool on) { child.SetActive(on); }},
        {"an ancestor", [](GameObject& parent, GameObject&, Probe&, bool on) { parent.SetActive(on); }},
        {"the component", [](GameObject&, GameObject&, Probe& p, bool on) { p.SetEnabled(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepLog log; // outlives the scene, whose removal still writes to it
        engine::Engine engine;
        engine::Scene scene(engine);
        GameObject& grand = scene.CreateObject("grand");
        GameObject& parent = scene.CreateObject("parent", &grand.GetTransform());
        GameObject& child = scene.CreateObject("child", &parent.GetTransform());
        Probe& probe = child.AddComponent<Probe>("p", log);
        scene.Load();
        // This frame uses up Start, so a Start seen later in the test would be a second one.
        engine.Tick(kFrame);
        log.Clear();

        c.set(parent, child, probe, false);
        // Read before the next Tick, so OnDisable must have run inside the call that switched the
        // probe off.
        EXPECT_EQ(log.Take(false), Lines{"p:OnDisable"});
        EXPECT_FALSE(probe.IsActiveAndEnabled());
        for (int i = 0; i < 3; ++i)
            engine.Tick(0.05f);
        EXPECT_EQ(log.Take(false), Lines{}) << "no Update, FixedUpdate or LateUpdate while off";

        c.set(parent, child, probe, true);
        EXPECT_EQ(log.Take(false), Lines{"p:OnEnable"});
        // This frame is long enough for two fixed steps. Exactly two are expected, so the time
        // that passed while the probe was off is not made up for.
        engine.Tick(0.05f);
        EXPECT_EQ(log.Take(false), (Lines{"p:FixedUpdate", "p:FixedUpdate", "p:Update", "p:LateUpdate"}))
            << "no second Start";
    }
}

TEST_F(SceneTest, ShowingAnAncestorLeavesAHiddenDescendantHidden) {
    GameObject& parent = Probed("parent");
    GameObject& child = Probed("child", &parent.GetTransform());
    scene.Load();
    log.Clear();
    child.SetActive(false);
    parent.SetActive(false);
    // Each line comes from its own call. Hiding the parent writes nothing for the child, which was
    // already off and must not get a second OnDisable.
    EXPECT_EQ(log.Take(), (Lines{"child:OnDisable", "parent:OnDisable"}));
    parent.SetActive(true);
    // The child's own flag is still off, so showing the parent enables the parent's probe alone.
    EXPECT_EQ(log.Take(), Lines{"parent:OnEnable"});
    EXPECT_FALSE(child.ActiveInHierarchy());
}

// --- 5. order within a step ---------------------------------------------------------

// Creation order is the order components were added (or copied): it decides the
// order of Start, FixedUpdate, Update and LateUpdate, whatever the hierarchy. Load
// wakes the objects built so far in hierarchy order (depth first).
TEST_F(SceneTest, ComponentsRunInCreationOrderWithinEachStep) {
    GameObject& a = scene.CreateObject("A");
    GameObject& b = scene.CreateObject("B");
    GameObject& c = scene.CreateObject("C", &a.GetTransform());
    // Components are added as b1, a1, b2, c1, on purpose neither the order the objects were made
    // in (A, B, C) nor the hierarchy order (A, C, B), so the checks below can tell the three
    // apart.
    b.AddComponent<Probe>("b1", log);
    Probe& a1 = a.AddComponent<Probe>("a1", log);
    b.AddComponent<Probe>("b2", log);
    c.AddComponent<Probe>("c1", log);
    scene.Load();
    // Depth first: A with a1, then its child C with c1, then B with b1 and b2. An object's
    // components keep the order they were added in.
    EXPECT_EQ(log.Take(), (Lines{"a1:Awake", "a1:OnEnable", "c1:Awake", "c1:OnEnable", "b1:Awake",
                                 "b1:OnEnable", "b2:Awake", "b2:OnEnable"}));
    Step();
    // All four Starts come first as one block, before any component's FixedUpdate, and they
    // already follow creation order although the components woke in another.
    Lines first{"b1:Start", "a1:Start", "b2:Start", "c1:Start"};
    for (const auto& line : FrameSteps({"b1", "a1", "b2", "c1"}))
        first.push_back(line);
    EXPECT_EQ(log.Take(false), first);

    // Switching a component off and on again keeps its place.
    a1.SetEnabled(false);
    Step();
    a1.SetEnabled(true);
    // Drops the frame without a1 as well as its OnDisable and OnEnable lines, leaving one full
    // frame to compare.
    log.Clear();
    Step();
    EXPECT_EQ(log.Take(false), FrameSteps({"b1", "a1", "b2", "c1"}));

    // A copy's components come after every existing one.
    GameObject& copy = scene.Instantiate(a);
    // A copied probe writes under the same name as its original, so both copies are renamed to
    // tell their lines apart.
    copy.GetComponent<Probe>()->Rename("a1'");
    copy.GetTransform().GetChild(0).GetGameObject().GetComponent<Probe>()->Rename("c1'");
    // The copies run their Start in this frame. It is cleared from the log so that the next frame
    // holds frame steps only.
    Step();
    log.Clear();
    Step();
    EXPECT_EQ(log.Take(false), FrameSteps({"b1", "a1", "b2", "c1", "a1'", "c1'"}));
}

// --- 6. removal -----------------------------------------------------------------

TEST(ObjectRemoval, DestroyRemovesAtTheEndOfTheFrameAndDestroyImmediateAtOnce) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
        StepLog log; // outlives the scene, whose removal still writes to it
        engine::Engine engine;
        engine::Scene scene(engine);
        GameObject& root = scene.CreateObject("root");
        GameObject& child = scene.CreateObject("child", &root.GetTransform());
        scene.CreateObject("remover").AddComponent<Remover>(root, immediate, log); // runs before the target
        Probe& rootProbe = root.AddComponent<Probe>("r", log);
        root.AddComponent<DestroyWitness>(log);
        child.AddComponent<Probe>("k", log);
        // Taken while everything is alive. After the removal these are the only valid way to ask
        // about the objects, as the plain references above no longer refer to anything.
        Ref<GameObject> rootRef = root, childRef = child;
        Ref<Probe> probeRef = rootProbe;
        scene.Load();
        // Counted before the removal. Destroying the root takes its child along, so the count has
        // to drop by two.
        const size_t objects = scene.ObjectCount();
        log.Clear();

        engine.Tick(kFrame);
        const Lines frame = log.Take(false);
        // Gives the index of the first matching line, or the size of the frame when there is none.
        // Below, "less than the size" therefore means the line was written and "equal to the size"
        // that it was not.
        const auto at = [&frame](std::string_view line) {
            return std::find(frame.begin(), frame.end(), line) - frame.begin();
        };
        // The remover writes one of these two lines. The absent one yields the frame size, so the
        // smaller index is the one that was written.
        const auto removerAt = std::min(at("remover:after:alive"), at("remover:after:gone"));
        // Stops here if neither line was written, because removerAt is used as an index into the
        // frame further down.
        ASSERT_LT(removerAt, std::ssize(frame));
        for (const char* who : {"r", "k"}) {
            const std::string name = who;
            // Also fails when OnDisable is missing altogether, since its index is then the frame
            // size.
            EXPECT_LT(at(name + ":OnDisable"), at(name + ":OnDestroy")) << name;
            EXPECT_LT(at(name + ":OnDestroy"), std::ssize(frame)) << name;
            if (immediate) {
                EXPECT_LT(at(name + ":OnDestroy"), removerAt) << name << ": removed inside the call";
                // Only Update is looked for. FixedUpdate runs earlier in the frame than the
                // remover's Update, so the target may already have had it.
                EXPECT_EQ(at(name + ":Update"), std::ssize(frame)) << name << ": no step after removal";
            } else {
                // A missing LateUpdate would fail here as well, so this also shows that the target
                // finishes the frame it was destroyed in.
                EXPECT_GT(at(name + ":OnDisable"), at(name + ":LateUpdate"))
                    << name << ": removed at the frame's end";
            }
        }
        EXPECT_EQ(frame[static_cast<size_t>(removerAt)],
                  immediate ? "remover:after:gone" : "remover:after:alive");
        EXPECT_LT(at("witness:self-alive"), std::ssize(frame)) << "references hold while OnDestroy runs";

        EXPECT_FALSE(rootRef.Alive());
        EXPECT_FALSE(childRef.Alive());
        // References to a component end together with its object, not only references to the
        // object itself.
        EXPECT_FALSE(probeRef);
        EXPECT_EQ(probeRef.Get(), nullptr);
        EXPECT_EQ(scene.ObjectCount(), objects - 2);
        EXPECT_EQ(scene.Find("child"), nullptr);
        // One more frame must stay silent: the removed probes get no steps, and the remover finds
        // its target gone.
        engine.Tick(kFrame);
        EXPECT_EQ(log.Take(false), Lines{});
    }
}

TEST(ObjectRemoval, RemovingAnObjectOnceMoreOrTogetherWithItsParentRemovesItOnce) {
    struct Case {
        const char* name;
        std::function<void(engine::Scene&, GameObject& parent, GameObject& child)> remove;
    };
    // The cases mix both orders of parent and child with both kinds of removal. Destroying the
    // parent takes the child with it, so in most rows the child is reached by two routes.
    const Case cases[] = {
        {"child then parent",
         [](engine::Scene& s, GameObject& p, GameObject& c) { s.Destroy(c), s.Destroy(p); }},
        {"parent then child",
         [](engine::Scene& s, GameObject& p, GameObject& c) { s.Destroy(p), s.Destroy(c); }},
        {"twice", [](engine::Scene& s, GameObject& p, GameObject&) { s.Destroy(p), s.Destroy(p); }},
        {"child deferred, parent at once",
         [](engine::Scene& s, GameObject& p, GameObject& c) { s.Destroy(c), s.DestroyImmediate(p); }},
        {"parent deferred, child at once",
         [](engine::Scene& s, GameObject& p, GameObject& c) { s.Destroy(p), s.DestroyImmediate(c); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepLog log; // outlives the scene, whose removal still writes to it
        engine::Engine engine;
        engine::Scene scene(engine);
        GameObject& parent = scene.CreateObject("parent");
        parent.AddComponent<Probe>("p", log);
        GameObject& child = scene.CreateObject("child", &parent.GetTransform());
        child.AddComponent<Probe>("c", log);
        Ref<GameObject> parentRef = parent, childRef = child;
        scene.Load();
        engine.Tick(kFrame);
        // Called between frames, so a deferred removal is carried out by the next Tick. From here
        // on parent and child may be gone, and only the Refs are used.
        c.remove(scene, parent, child);
        engine.Tick(kFrame);
        // The second frame gives a removal that was queued twice the chance to run again, which
        // the counts below would show.
        engine.Tick(kFrame);
        EXPECT_EQ(log.Count("p:OnDestroy"), 1);
        EXPECT_EQ(log.Count("c:OnDestroy"), 1);
        EXPECT_FALSE(parentRef.Alive());
        EXPECT_FALSE(childRef.Alive());
        // The scene held only these two objects, so nothing at all may be left.
        EXPECT_EQ(scene.ObjectCount(), 0u);
    }
}

TEST_F(SceneTest, ARemovedChildLeavesItsParentsChildren) {
    GameObject& parent = scene.CreateObject("parent");
    GameObject& a = scene.CreateObject("a", &parent.GetTransform());
    scene.CreateObject("b", &parent.GetTransform());
    scene.Load();
    scene.DestroyImmediate(a);
    // Stops the test if the list is wrong, since the next line needs a child at index 0.
    ASSERT_EQ(parent.GetTransform().ChildCount(), 1);
    // The remaining child moves up from index 1 to 0, leaving no gap in the list.
    EXPECT_EQ(parent.GetTransform().GetChild(0).GetGameObject().Name(), "b");
}
