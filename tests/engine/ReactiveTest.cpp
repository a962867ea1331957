// Observable values, events and subscriptions: who is told what and when, changes to
// the subscriber list during a raise, and subscriptions that end with their owner.
#include "SceneFixture.h"

#include "engine/reactive/Event.h"
#include "engine/reactive/ObservableValue.h"
#include "engine/reactive/SubscriptionBag.h"

#include <functional>
#include <memory>

using namespace enginetest;
using engine::Event;
using engine::ObservableValue;
using engine::Subscription;
using engine::SubscriptionBag;

// --- ObservableValue ------------------------------------------------------------

template <class T>
concept Writable = requires(T& t) {
    // Met only when SetValue(true) compiles on a non-const T, so a type without that method gives
    // false instead of a build error.
    t.SetValue(true);
};

TEST(ObservableValue, ANewSubscriberGetsTheCurrentValueAtOnceThenEveryChange) {
    ObservableValue<double> money(2.5);
    std::vector<double> seen;
    // The handler already runs inside Subscribe, which is why 2.5 is in the list before any
    // SetValue. The list then grows once for 3, not for the repeated 3, and once for -1.
    Subscription s = money.Subscribe([&](double v) { seen.push_back(v); });
    EXPECT_EQ(seen, std::vector<double>{2.5});
    money.SetValue(3);
    money.SetValue(3); // equal: nobody is told
    money.SetValue(-1);
    EXPECT_EQ(seen, (std::vector<double>{2.5, 3, -1}));
    s.Dispose();
    // Disposing cuts off the handler, not the value: the list stays at three entries while Value()
    // moves on to 4.
    money.SetValue(4);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(money.Value(), 4);
}

TEST(ObservableValue, AssigningAnEqualValueNotifiesNobody) {
    ObservableValue<bool> flag(false);
    int calls = 0;
    Subscription a = flag.Subscribe([&](bool) { ++calls; });
    Subscription b = flag.Subscribe([&](bool) { ++calls; });
    // Each Subscribe has already called its handler once with the current value, so the counter
    // stands at 2 here. Resetting it leaves just the calls made by SetValue to count.
    calls = 0;
    flag.SetValue(false);
    EXPECT_EQ(calls, 0);
    flag.SetValue(true);
    EXPECT_EQ(calls, 2);
    flag.SetValue(true);
    EXPECT_EQ(calls, 2);
}

TEST(ObservableValue, TheReadOnlyViewWatchesButCannotWrite) {
    static_assert(Writable<ObservableValue<bool>>);
    // Checked at compile time, so giving the view a SetValue would stop the build and not merely
    // fail a test.
    static_assert(!Writable<engine::ReadOnlyObservable<bool>>);
    ObservableValue<bool> source(true);
    engine::ReadOnlyObservable<bool> view = source.AsReadOnly();
    std::vector<bool> seen;
    Subscription s = view.Subscribe([&](bool v) { seen.push_back(v); });
    // The write goes to the source after the view was taken. The view must therefore follow the
    // source; one that held a copy of the value would still read true.
    source.SetValue(false);
    EXPECT_FALSE(view.Value());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(ObservableValue, SubscribeFirstCallsOnceWithTheFirstMatchingValueAndEndsItself) {
    struct Case {
        const char* name;
        double initial;
        // In the second row the values 1 and 5 fail the test and 11 passes. 30 and 40 would pass
        // too, but by then the subscription has ended, so the expected list holds just 11.
        std::vector<double> assigned;
        std::vector<double> calls;
    };
    const auto atLeastTen = [](double v) { return v >= 10; };
    const Case cases[] = {
        {"the current value matches", 12, {15, 20}, {12}},
        {"a later value matches", 1, {5, 11, 30, 9, 40}, {11}},
        {"no value matches", 1, {2, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObservableValue<double> level(c.initial);
        std::vector<double> calls;
        // In the first row 12 already matches, so the handler runs before SubscribeFirst has
        // returned. The handle it returns must then be inactive from the start, which the Active()
        // check after the loop confirms.
        Subscription s = level.SubscribeFirst(atLeastTen, [&](double v) { calls.push_back(v); });
        for (double v : c.assigned)
            level.SetValue(v);
        EXPECT_EQ(calls, c.calls);
        // An empty expected list means nothing matched, so the subscription must still be waiting;
        // a list with an entry means it must be over.
        EXPECT_EQ(s.Active(), c.calls.empty()) << "the subscription ends by itself once it has fired";
    }
}

TEST(ObservableValue, SubscribeFirstDisposedBeforeAMatchNeverFires) {
    ObservableValue<double> level(0);
    int calls = 0;
    Subscription s = level.SubscribeFirst([](double v) { return v > 1; }, [&](double) { ++calls; });
    s.Dispose();
    level.SetValue(5);
    EXPECT_EQ(calls, 0);
}

TEST(ObservableValue, SubscribeFirstMaySetTheValueAgainFromItsHandler) {
    ObservableValue<double> level(0);
    std::vector<double> calls;
    Subscription s =
        level.SubscribeFirst([](double v) { return v > 1; },
                             [&](double v) {
                                 calls.push_back(v);
                                 // The 2 set below matches, and this sets 3, which matches as
                                 // well. If the subscription were still live during its own
                                 // handler, each call would set a larger value and trigger another
                                 // without end. The final value of 3 shows that the nested write
                                 // is kept.
                                 level.SetValue(v + 1); // matches again: must not call a second time
                             });
    level.SetValue(2);
    EXPECT_EQ(calls, std::vector<double>{2});
    EXPECT_EQ(level.Value(), 3);
}

// --- Event ------------------------------------------------------------------------

TEST(Event, HandlersRunInSubscriptionOrder) {
    Event<int> e;
    std::vector<std::string> order;
    Subscription a = e.Subscribe([&](int v) { order.push_back("a" + std::to_string(v)); });
    Subscription b = e.Subscribe([&](int v) { order.push_back("b" + std::to_string(v)); });
    Subscription c = e.Subscribe([&](int v) { order.push_back("c" + std::to_string(v)); });
    e.Raise(1);
    // Removing the middle handler must leave the other two in their old order, so the second raise
    // adds a2 and then c2.
    b.Dispose();
    e.Raise(2);
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2"}));
    EXPECT_EQ(e.SubscriberCount(), 2u);
}

// A raise calls the handlers subscribed when it began, skipping any removed before
// their turn; handlers added during a raise are first called by the next raise.
TEST(Event, HandlersMayAddAndRemoveHandlersDuringARaise) {
    struct Case {
        const char* name;
        // What the middle handler ("m") does to the others ("first", "last", itself, a new one).
        std::function<void(Event<>&, Subscription& first, Subscription& self, Subscription& last,
                           Subscription& added, std::vector<std::string>& calls)>
            act;
        // Expected calls of two raises in a row. The first shows what a change does to the raise
        // under way, the second what it leaves behind.
        std::vector<std::string> firstRaise, secondRaise;
    };
    const Case cases[] = {
        {"removes a later handler",
         [](Event<>&, Subscription&, Subscription&, Subscription& last, Subscription&,
            std::vector<std::string>&) { last.Dispose(); },
         {"first", "m"},
         {"first", "m"}},
        {"removes an earlier handler",
         [](Event<>&, Subscription& first, Subscription&, Subscription&, Subscription&,
            std::vector<std::string>&) { first.Dispose(); },
         {"first", "m", "last"},
         {"m", "last"}},
        {"removes itself",
         [](Event<>&, Subscription&, Subscription& self, Subscription&, Subscription&,
            std::vector<std::string>&) { self.Dispose(); },
         {"first", "m", "last"},
         {"first", "last"}},
        {"adds a handler",
         [](Event<>& e, Subscription&, Subscription&, Subscription&, Subscription& added,
            std::vector<std::string>& calls) {
             // This handler stays subscribed, so it runs again in the second raise. Without the
             // check it would subscribe again there.
             if (!added.Active()) added = e.Subscribe([&calls] { calls.push_back("added"); });
         },
         {"first", "m", "last"},
         {"first", "m", "last", "added"}},
        {"adds a handler and removes itself",
         [](Event<>& e, Subscription&, Subscription& self, Subscription&, Subscription& added,
            std::vector<std::string>& calls) {
             // No check is needed here: the handler disposes itself in the same call, so it runs
             // in the first raise only.
             added = e.Subscribe([&calls] { calls.push_back("added"); });
             self.Dispose();
         },
         {"first", "m", "last"},
         {"first", "last", "added"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Event<> e;
        std::vector<std::string> calls;
        // All four handles exist before any handler is made, because the middle handler captures
        // them by reference and changes them during the raise. Declared after the event and the
        // list, they are also destroyed before them.
        Subscription first, self, last, added;
        first = e.Subscribe([&] { calls.push_back("first"); });
        // The handler's captures live in the event: it reads them after disposing itself.
        self = e.Subscribe([&, act = c.act, tag = std::string("m")] {
            calls.push_back(tag);
            act(e, first, self, last, added, calls);
            // The tag is one character long, so this appends nothing and the expected lists stay
            // plain. What counts is the read itself, which needs the captures to be alive still.
            // The last entry is the tag just pushed, since a newly added handler does not run in
            // this raise.
            calls.back() += tag.substr(1); // reads its own captures after the changes
        });
        last = e.Subscribe([&] { calls.push_back("last"); });
        e.Raise();
        EXPECT_EQ(calls, c.firstRaise);
        calls.clear();
        e.Raise();
        EXPECT_EQ(calls, c.secondRaise);
    }
}

TEST(Event, AHandlerMayDestroyTheEventItIsRaisedFrom) {
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "from a nested raise" : "from the raise");
        // Held by pointer so that a handler can end the event's life in the middle of a raise.
        auto e = std::make_unique<Event<>>();
        std::vector<std::string> calls;
        Subscription first = e->Subscribe([&] {
            calls.push_back("first");
            // Nests exactly once: the outer call sees one entry and raises again, the inner call
            // sees two and does not. The inner raise then reaches the killer, and control returns
            // to an outer raise whose event is gone. That outer raise must stop too, so the list
            // ends at first, first, killer.
            if (nested && calls.size() == 1) e->Raise();
        });
        Subscription killer = e->Subscribe([&, tag = std::string("killer")] {
            e.reset();            // as when a close button's handler removes the popup that owns the event
            calls.push_back(tag); // its own state is still there
        });
        Subscription last = e->Subscribe([&] { calls.push_back("last"); });
        e->Raise();
        EXPECT_EQ(e, nullptr);
        EXPECT_EQ(calls, nested ? (std::vector<std::string>{"first", "first", "killer"})
                                : (std::vector<std::string>{"first", "killer"}));
        // This handler was never reached and its handle was never disposed, yet the handle must
        // report that its subscription went with the event.
        EXPECT_FALSE(last.Active());
    }
}

TEST(Event, RaisingWithNoSubscribersDoesNothingAndHandlesMayOutliveTheEvent) {
    // Declared outside the block so that the handle is still there after the event has been
    // destroyed.
    Subscription s;
    {
        Event<int> e;
        e.Raise(1);
        EXPECT_FALSE(e.HasSubscribers());
        s = e.Subscribe([](int) {});
        EXPECT_TRUE(s.Active());
    }
    EXPECT_FALSE(s.Active());
    s.Dispose(); // the event is gone: nothing to do
}

TEST(Event, AHandleEndsItsSubscriptionWhenDestroyedAndAReleasedOneLivesOn) {
    Event<> e;
    int calls = 0;
    {
        Subscription scoped = e.Subscribe([&] { ++calls; });
        // The subscription passes to the new handle and the old one becomes inactive, so at the
        // end of the block it is the new handle that ends it.
        Subscription moved = std::move(scoped);
        EXPECT_FALSE(scoped.Active());
        EXPECT_TRUE(moved.Active());
        // Without Release the temporary handle would end the subscription at the end of this
        // statement. Adding 10 tells the handlers apart: a total of 11 would mean the moved
        // subscription had survived the block as well.
        e.Subscribe([&] { calls += 10; }).Release();
    }
    e.Raise();
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(e.SubscriberCount(), 1u);
}

// --- SubscriptionBag and component subscriptions -----------------------------------

TEST(SubscriptionBag, DisposesEverySubscriptionTogether) {
    Event<> e;
    int calls = 0;
    {
        SubscriptionBag bag;
        bag += e.Subscribe([&] { ++calls; });
        bag.Add(e.Subscribe([&] { ++calls; }));
        e.Raise();
        EXPECT_EQ(calls, 2);
        bag.Dispose();
        EXPECT_EQ(bag.Size(), 0u);
        e.Raise();
        EXPECT_EQ(calls, 2);
        // A disposed bag can be filled again. This subscription is left for the bag's destructor
        // to end.
        bag += e.Subscribe([&] { ++calls; });
    }
    EXPECT_FALSE(e.HasSubscribers()) << "a bag disposes its subscriptions when destroyed";
}

namespace {

// Listens to an outside event for as long as it lives.
class Listener : public engine::Behaviour<Listener> {
public:
    // The event is not owned: it must still exist when Awake subscribes to it.
    explicit Listener(Event<int>& source) : m_source(&source) {}
    // Sum of the values heard, not a count of calls; the two agree in the test below because it
    // raises 1 while listeners are alive.
    int heard = 0;
    void Awake() override {
        // The handler captures this, so it must not outlast the component. Keeping the handle in
        // Subscriptions() ties the two lifetimes together.
        Subscriptions() += m_source->Subscribe([this](int v) { heard += v; });
    }

private:
    Event<int>* m_source;
};

// Owns an event other components listen to.
class Announcer : public engine::Behaviour<Announcer> {
public:
    Event<int> announced;
};

// Listens to an event that belongs to another component, so either side may be destroyed first.
// The handler is empty because the test looks at subscriptions, not at values.
class ListenerOf : public engine::Behaviour<ListenerOf> {
public:
    explicit ListenerOf(Announcer& a) : m_announcer(&a) {}
    void Awake() override {
        Subscriptions() += m_announcer->announced.Subscribe([](int) {});
    }

private:
    Announcer* m_announcer;
};

} // namespace

TEST_F(SceneTest, AComponentsSubscriptionsEndWhenItIsDestroyed) {
    Event<int> source;
    engine::GameObject& a = scene.CreateObject("a");
    Listener& la = a.AddComponent<Listener>(source);
    engine::GameObject& b = scene.CreateObject("b");
    b.AddComponent<Listener>(source);
    // The components subscribe in Awake, so the subscriber count is checked only after loading.
    scene.Load();
    source.Raise(1);
    EXPECT_EQ(la.heard, 1);
    EXPECT_EQ(source.SubscriberCount(), 2u);

    // A copy of a listening object has its own subscription, not a share of the original's.
    engine::GameObject& copy = scene.Instantiate(a);
    EXPECT_EQ(source.SubscriberCount(), 3u);
    // The copy goes before the next raise, and the original's total rises from 1 to 2.
    scene.DestroyImmediate(copy);
    EXPECT_EQ(source.SubscriberCount(), 2u);
    source.Raise(1);
    EXPECT_EQ(la.heard, 2);

    scene.DestroyImmediate(a);
    EXPECT_EQ(source.SubscriberCount(), 1u);
    // Unlike DestroyImmediate, this defers the removal: the count stays at 1 until Step has run
    // the frame.
    scene.Destroy(b);
    EXPECT_EQ(source.SubscriberCount(), 1u) << "still subscribed until the end of the frame";
    Step();
    EXPECT_FALSE(source.HasSubscribers());
    // No listener is left; a handler that remained would write into a destroyed component.
    source.Raise(5);
}

TEST_F(SceneTest, SubscriptionsToAnEventThatWasDestroyedFirstEndQuietly) {
    engine::GameObject& speaker = scene.CreateObject("speaker");
    Announcer& announcer = speaker.AddComponent<Announcer>();
    engine::GameObject& ears = scene.CreateObject("ears");
    ears.AddComponent<ListenerOf>(announcer);
    scene.Load();
    EXPECT_EQ(announcer.announced.SubscriberCount(), 1u);
    // The order is the point: the event goes first, so the listener's handle outlives it and must
    // not reach into it when the second object is destroyed.
    scene.DestroyImmediate(speaker);
    scene.DestroyImmediate(ears);
    EXPECT_EQ(scene.ObjectCount(), 0u);
}
