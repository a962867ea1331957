// Templates and their copies: a copy's references into its template are re-pointed
// into the copy, references elsewhere stay; templates stay dormant but readable.
#include "SceneFixture.h"

#include "engine/scene/CloneMap.h"

using namespace enginetest;
using engine::GameObject;
using engine::Ref;
using engine::Transform;

namespace {

// The number is copied along with the component, so it tells which original a copy was made from:
// 1 for the depot, 2 for the lid.
class Marker : public engine::Behaviour<Marker> {
public:
    int id = 0;
};

// Holds a reference to an object, a transform and a component inside the template, one outside it,
// and a list that mixes both. Its counters show whether it ever woke or ran.
class Wiring : public engine::Behaviour<Wiring> {
public:
    Ref<GameObject> inside;
    Ref<Transform> insideTransform;
    Ref<Marker> insideComponent;
    Ref<GameObject> outside;
    std::vector<Ref<GameObject>> list;
    int value = 0;

    int awakes = 0, updates = 0;
    bool awakeSawItsCopy = false;

    // Every reference goes through the map, the outside one too: the map changes only those whose
    // target was copied along. A reference left out here would go on pointing into the template.
    // The plain value needs no entry.
    void Remap(const engine::CloneMap& map) override {
        map(inside, insideTransform, insideComponent, outside, list);
    }
    void Awake() override {
        ++awakes;
        // Records the state at the moment of waking, since a check after Instantiate could not
        // tell whether the re-pointing came before Awake or after it.
        awakeSawItsCopy = inside.Get() == &GetGameObject();
    }
    void Update() override { ++updates; }
};

// The members below are initialised before the constructor's body runs, so it can wire objects
// that already exist. Their order matters: the lid needs the crate as its parent, and the wiring
// is added to the crate.
class InstantiateTest : public SceneTest {
protected:
    InstantiateTest() {
        depot.AddComponent<Marker>().id = 1;
        lid.AddComponent<Marker>().id = 2;
        lid.GetTransform().SetLocalPosition({0, 1, 0});
        crate.SetTag("Crate");
        crate.GetTransform().SetLocalPosition({3, 0, -4});
        wiring.inside = crate;
        wiring.insideTransform = lid.GetTransform();
        wiring.insideComponent = lid.GetComponent<Marker>();
        wiring.outside = depot;
        // One entry inside the template and one outside, so a copy must decide for each element
        // and keep their order.
        wiring.list = {lid, depot};
        wiring.value = 7;
    }

    GameObject& depot = scene.CreateObject("depot");
    GameObject& crate = scene.CreateTemplate("crate");
    GameObject& lid = scene.CreateObject("lid", &crate.GetTransform()); // under a template: part of it
    Wiring& wiring = crate.AddComponent<Wiring>();
};

} // namespace

TEST_F(InstantiateTest, TheCopysReferencesPointIntoTheCopyAndOutsideReferencesStay) {
    scene.Load();
    // The scene is already loaded and the new parent is active, so the copy wakes within this
    // call; no frame is run before the checks.
    GameObject& copy = scene.Instantiate(crate, &depot.GetTransform());
    auto* w = copy.GetComponent<Wiring>();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(copy.GetTransform().ChildCount(), 1);
    GameObject& copyLid = copy.GetTransform().GetChild(0).GetGameObject();

    EXPECT_EQ(w->inside.Get(), &copy);
    EXPECT_EQ(w->insideTransform.Get(), &copyLid.GetTransform());
    EXPECT_EQ(w->insideComponent.Get(), copyLid.GetComponent<Marker>());
    EXPECT_EQ(w->outside.Get(), &depot);
    ASSERT_EQ(w->list.size(), 2u);
    EXPECT_EQ(w->list[0].Get(), &copyLid);
    EXPECT_EQ(w->list[1].Get(), &depot);
    EXPECT_EQ(w->value, 7);
    EXPECT_TRUE(w->awakeSawItsCopy) << "references are re-pointed before the copy wakes";

    EXPECT_EQ(copy.Name(), "crate");
    EXPECT_EQ(copy.Tag(), "Crate");
    EXPECT_FALSE(copy.IsTemplate());
    EXPECT_EQ(copy.GetTransform().Parent(), &depot.GetTransform());
    // The local position is kept as it was in the template, now relative to the depot.
    EXPECT_EQ(copy.GetTransform().LocalPosition(), (engine::Vec3{3, 0, -4}));
    EXPECT_EQ(copyLid.GetComponent<Marker>()->id, 2);

    // The template still points into itself.
    EXPECT_EQ(wiring.inside.Get(), &crate);
    // Copying must not write to the original, or the next copy would be made from references into
    // the first.
    EXPECT_EQ(wiring.insideComponent.Get(), lid.GetComponent<Marker>());

    // A copy of the copy points into the newest copy.
    GameObject& second = scene.Instantiate(copy);
    auto* w2 = second.GetComponent<Wiring>();
    // The source here is a live object, not a template: re-pointing goes by what was copied in
    // this call, so nothing leads back to the first copy or to the crate.
    EXPECT_EQ(w2->inside.Get(), &second);
    EXPECT_EQ(w2->insideTransform.Get(), &second.GetTransform().GetChild(0));
    EXPECT_EQ(w2->outside.Get(), &depot);
}

TEST_F(InstantiateTest, InstantiatingAComponentReturnsItsCounterpartOnTheCopy) {
    scene.Load();
    Marker& original = *lid.GetComponent<Marker>();
    // Copying a component copies the object that holds it, here the lid, and hands back the
    // matching component.
    Marker& copied = scene.Instantiate(original);
    EXPECT_NE(&copied, &original);
    EXPECT_EQ(copied.id, 2);
    EXPECT_EQ(copied.GetGameObject().Name(), "lid");
    // The wiring sits on the crate, so the crate is copied with its lid and its references are
    // re-pointed as when copying the object itself.
    Wiring& copiedWiring = scene.Instantiate(wiring);
    EXPECT_EQ(copiedWiring.inside.Get(), &copiedWiring.GetGameObject());
}

TEST_F(InstantiateTest, ATemplateIsReadableButNeverWakesRunsOrIsFound) {
    scene.Load();
    Step(3);
    EXPECT_EQ(wiring.awakes, 0);
    EXPECT_EQ(wiring.updates, 0);
    EXPECT_EQ(crate.GetComponent<Wiring>(), &wiring);
    // The crate has no marker of its own, so the search goes down to the lid; it works although
    // neither object is awake.
    EXPECT_EQ(crate.GetComponentInChildren<Marker>()->id, 2);
    EXPECT_EQ(wiring.value, 7);
    EXPECT_TRUE(crate.IsTemplate());
    // The lid was made with CreateObject and is a template only through its parent.
    EXPECT_TRUE(lid.IsTemplate());
    EXPECT_EQ(scene.FindObjectOfType<Wiring>(), nullptr);
    EXPECT_EQ(scene.Find("crate"), nullptr);
    std::vector<GameObject*> tagged;
    scene.FindGameObjectsWithTag("Crate", tagged);
    EXPECT_TRUE(tagged.empty());

    GameObject& copy = scene.Instantiate(crate);
    Step(2);
    EXPECT_EQ(wiring.awakes, 0);
    EXPECT_EQ(wiring.updates, 0);
    EXPECT_EQ(copy.GetComponent<Wiring>()->awakes, 1);
    // One update for each of the two frames, while the template's own counters stay at zero.
    EXPECT_EQ(copy.GetComponent<Wiring>()->updates, 2);
    EXPECT_EQ(scene.FindObjectOfType<Wiring>(), copy.GetComponent<Wiring>());
    scene.FindGameObjectsWithTag("Crate", tagged);
    EXPECT_EQ(tagged, std::vector<GameObject*>{&copy});
}

TEST_F(InstantiateTest, ATemplateKeptUnderALiveParentStaysDormant) {
    GameObject& shelf = scene.CreateObject("shelf");
    GameObject& spare = scene.CreateTemplate("spare", &shelf.GetTransform());
    Wiring& spareWiring = spare.AddComponent<Wiring>();
    // Hidden before loading and shown after it, then toggled again once frames have run: each time
    // the parent is shown is a chance to wrongly wake what lies below it.
    shelf.SetActive(false);
    scene.Load();
    shelf.SetActive(true);
    Step(2);
    shelf.SetActive(false);
    shelf.SetActive(true);
    EXPECT_EQ(spareWiring.awakes, 0);
    EXPECT_EQ(spareWiring.updates, 0);
    // The parent is active at this point, so it is being a template that keeps the component
    // inactive.
    EXPECT_FALSE(spareWiring.IsActiveAndEnabled());
    EXPECT_EQ(scene.FindObjectOfType<Wiring>(), nullptr);

    GameObject& copy = scene.Instantiate(spare, &shelf.GetTransform());
    EXPECT_FALSE(copy.IsTemplate());
    // A copy under the same shelf does wake, so the dormancy belongs to the template and not to
    // the place.
    EXPECT_EQ(copy.GetComponent<Wiring>()->awakes, 1);
}

TEST_F(InstantiateTest, ACopyOfAHiddenTemplateStaysHiddenUntilShown) {
    crate.SetActive(false);
    scene.Load();
    GameObject& copy = scene.Instantiate(crate);
    auto* w = copy.GetComponent<Wiring>();
    EXPECT_FALSE(copy.ActiveSelf());
    // The copy takes over the hidden state, and Awake is put off rather than lost.
    EXPECT_EQ(w->awakes, 0);
    copy.SetActive(true);
    // Showing the copy wakes it at once, without a frame in between.
    EXPECT_EQ(w->awakes, 1);
    EXPECT_TRUE(w->awakeSawItsCopy);
}
