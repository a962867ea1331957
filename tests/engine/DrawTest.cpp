// Engine::Draw: world texts seen by the main camera and interface texts show up in
// the draw list at their screen positions (pixels, origin top left), at any screen size.
#include "SceneFixture.h"

#include "engine/render/Camera.h"
#include "engine/render/CullGroup.h"
#include "engine/render/DrawContext.h"
#include "engine/render/DrawList.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace enginetest;
using engine::DrawList;
using engine::GameObject;
using engine::Vec2;

namespace {

const DrawList::TextHit* Shown(const std::vector<DrawList::TextHit>& texts, std::string_view text) {
    for (const auto& t : texts)
        if (t.text == text) return &t;
    return nullptr;
}

// A camera 10 units above the origin looking down (screen-up = +z), a world label at
// (1, 0, 2) and an interface label placed 100 right of and 200 above the canvas centre.
struct DrawScene {
    DrawScene() {
        camera.SetTag("MainCamera");
        camera.GetTransform().SetPosition({0, 10, 0});
        camera.GetTransform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
        camera.AddComponent<engine::Camera>().SetOrthographicSize(5);

        eggs.GetTransform().SetPosition({1, 0, 2});
        auto& mesh = eggs.AddComponent<engine::TextMesh>();
        mesh.SetText("12 eggs");
        mesh.SetCharacterSize(0.5f);

        GameObject& canvas = scene.CreateObject("canvas");
        canvas.AddComponent<engine::Canvas>();
        level.GetTransform().SetParent(&canvas.GetTransform());
        level.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {100, 200}, {300, 100});
        level.AddComponent<engine::Text>().SetText("Level 3");
        scene.Load();
        engine.Tick(kFrame);
    }
    std::vector<DrawList::TextHit> Texts() {
        engine.Draw(list);
        return list.VisibleTexts();
    }

    engine::Engine engine;
    engine::Scene scene{engine};
    GameObject& camera = scene.CreateObject("camera");
    GameObject& eggs = scene.CreateObject("eggs");
    GameObject& level = scene.CreateObject("level");
    DrawList list;
};

} // namespace

TEST(Draw, WorldAndInterfaceTextsAppearAtTheirScreenPositions) {
    struct Case {
        int width, height;
        Vec2 eggsAt;
        float eggsSize;
        Vec2 levelAt;
        float levelSize;
    };
    // World (1, 0, 2): 192 pixels per unit on a 1920-pixel-high screen, screen-up = +z.
    // The label: 100 right of and 200 above the canvas centre, in canvas units.
    const Case cases[] = {
        {1080, 1920, {540 + 192, 960 - 2 * 192}, 96, {540 + 100, 960 - 200}, 48},
        {540, 960, {270 + 96, 480 - 2 * 96}, 48, {270 + 50, 480 - 100}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        DrawScene d;
        d.engine.App().SetScreenSize(c.width, c.height);
        const auto texts = d.Texts();
        EXPECT_EQ(d.list.Width(), static_cast<float>(c.width));
        const DrawList::TextHit* e = Shown(texts, "12 eggs");
        ASSERT_NE(e, nullptr);
        EXPECT_NEAR(e->center.x, c.eggsAt.x, 1e-3f);
        EXPECT_NEAR(e->center.y, c.eggsAt.y, 1e-3f);
        EXPECT_NEAR(e->fontSize, c.eggsSize, 1e-3f);
        const DrawList::TextHit* l = Shown(texts, "Level 3");
        ASSERT_NE(l, nullptr);
        EXPECT_NEAR(l->center.x, c.levelAt.x, 1e-3f);
        EXPECT_NEAR(l->center.y, c.levelAt.y, 1e-3f);
        EXPECT_NEAR(l->fontSize, c.levelSize, 1e-3f);
    }
}

// An outlined label is one text, in its own colour at its own place, carrying its outline
// (6 % of its size away, fading at half the text's pace) for the back end to draw under it.
TEST(Draw, AnOutlinedLabelIsOneTextCarryingItsOutline) {
    for (const float alpha : {1.0f, 0.25f}) {
        SCOPED_TRACE(alpha);
        DrawScene d;
        auto* mesh = d.eggs.GetComponent<engine::TextMesh>();
        mesh->SetColor(engine::Color(1, 0.8f, 0, alpha));
        mesh->SetOutlineColor(engine::Color::Hex(0x5d4037));
        d.engine.Draw(d.list);
        std::vector<const engine::DrawCommand*> eggs;
        for (const auto& c : d.list.Commands())
            if (c.kind == engine::DrawKind::Text && d.list.TextOf(c) == "12 eggs") eggs.push_back(&c);
        ASSERT_EQ(eggs.size(), 1u);
        const engine::DrawCommand& c = *eggs[0];
        EXPECT_NEAR(c.x, 540 + 192, 1e-3f);
        EXPECT_NEAR(c.y, 960 - 2 * 192, 1e-3f);
        EXPECT_FLOAT_EQ(c.fill.a, alpha);
        EXPECT_FLOAT_EQ(c.stroke.r, engine::Color::Hex(0x5d4037).r);
        EXPECT_FLOAT_EQ(c.stroke.a, std::min(1.0f, 2 * alpha));
        EXPECT_NEAR(c.strokeWidth, 0.06f * 96, 1e-3f);
    }
}

TEST(Draw, HiddenTransparentAndOffScreenTextsAreNotShown) {
    struct Case {
        const char* name;
        std::function<void(GameObject& eggs, GameObject& level, GameObject& camera)> change;
        bool eggsShown, levelShown;
    };
    const Case cases[] = {
        {"as built", [](GameObject&, GameObject&, GameObject&) {}, true, true},
        {"objects hidden",
         [](GameObject& e, GameObject& l, GameObject&) {
             e.SetActive(false);
             l.SetActive(false);
         },
         false, false},
        {"transparent",
         [](GameObject& e, GameObject& l, GameObject&) {
             e.GetComponent<engine::TextMesh>()->SetAlpha(0);
             l.GetComponent<engine::Text>()->SetAlpha(0);
         },
         false, false},
        {"the world text off screen",
         [](GameObject& e, GameObject&, GameObject&) {
             e.GetTransform().SetPosition({40, 0, 0});
         },
         false, true},
        {"no main camera: no world",
         [](GameObject&, GameObject&, GameObject& cam) { cam.SetTag("Untagged"); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawScene d;
        d.Texts(); // a frame drawn before the change
        c.change(d.eggs, d.level, d.camera);
        const auto texts = d.Texts();
        EXPECT_EQ(Shown(texts, "12 eggs") != nullptr, c.eggsShown);
        EXPECT_EQ(Shown(texts, "Level 3") != nullptr, c.levelShown);
    }
}

// A cull group off screen hides the renderers below it, however their own bounds lie;
// on screen it hides nothing; a renderer that draws away from its object is not hidden.
TEST(Draw, ACullGroupOffScreenSkipsWhatItHoldsButNotWhatDrawsAwayFromIt) {
    struct Case {
        const char* name;
        engine::Vec3 groupAt;
        bool shown;
    };
    const Case cases[] = {
        {"group on screen", {0, 0, 0}, true},
        {"group scrolled off screen", {0, 0, -40}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawScene d;
        GameObject& floor = d.scene.CreateObject("floor");
        floor.GetTransform().SetPosition(c.groupAt);
        floor.AddComponent<engine::CullGroup>().SetLocalBounds({-3, -3, 6, 6});
        // A label under the group but placed on screen: the group decides.
        GameObject& label = d.scene.CreateObject("label");
        label.GetTransform().SetParent(&floor.GetTransform());
        label.GetTransform().SetPosition({-1, 0, -1});
        label.AddComponent<engine::TextMesh>().SetText("floor label");
        // Eggs flying from the floor, now on screen wherever the floor is.
        GameObject& eggs = d.scene.CreateObject("eggs");
        eggs.GetTransform().SetParent(&floor.GetTransform());
        eggs.GetTransform().SetPosition({-1, 0, -1});
        auto& emitter = eggs.AddComponent<engine::ParticleEmitter>();
        emitter.SetStartSpeed(0, 0);
        d.engine.Tick(kFrame);
        emitter.Emit(3);
        const auto texts = d.Texts();
        EXPECT_EQ(Shown(texts, "floor label") != nullptr, c.shown);
        EXPECT_NE(Shown(texts, "12 eggs"), nullptr); // outside any group
        // World (-1, 0, -1) on the 1080 × 1920 screen, 192 pixels per unit.
        EXPECT_GT(d.list.CountShapesIn({540 - 192, 960 + 192}, {60, 60}), 0);
    }
}

// An emitter on screen draws the particles that are, partly or wholly, and none of those
// that have flown past the screen's edge.
TEST(Particles, OnlyThoseOnScreenAreDrawn) {
    DrawScene d;
    GameObject& pipe = d.scene.CreateObject("pipe");
    auto& emitter = pipe.AddComponent<engine::ParticleEmitter>();
    emitter.SetDirection({0, 0, 1}, 0);
    emitter.SetStartSpeed(4, 4); // up the screen, past its top edge (z = 5) within 1.25 s
    emitter.SetGravity({0, 0, 0});
    emitter.SetStartLifetime(10);
    emitter.SetCapacity(64);
    for (int f = 0; f < 40; ++f) {
        emitter.Emit(1);
        d.engine.Tick(0.1f);
    }
    d.engine.Draw(d.list);
    int drawn = 0;
    for (const auto& c : d.list.Commands()) drawn += c.kind == engine::DrawKind::Ellipse;
    // A particle of size 0.3 reaches 0.15 units (29 pixels) from its place.
    int inside = 0, touching = 0;
    const std::vector<engine::Vec3> positions = emitter.Positions();
    for (const engine::Vec3& p : positions) {
        inside += p.z < 5;
        touching += p.z < 5 + 0.15f + 2.0f / 192;
    }
    ASSERT_LT(touching, static_cast<int>(positions.size())); // some have left the screen
    EXPECT_GE(drawn, inside);
    EXPECT_LE(drawn, touching);
    EXPECT_GT(d.list.CountShapesIn({540, 960 - 4.9f * 192}, {60, 60}), 0); // one at the edge, half shown
}

namespace {

// From its per-frame step, as the game's routines do: emits, and stops or restarts the
// emitter, on the frames it is told; and emits from its after-update step, which runs
// after the emitter's place (made later).
class SparkDriver : public engine::Behaviour<SparkDriver> {
public:
    engine::ParticleEmitter* emitter = nullptr;
    int emit = 0, emitLate = 0;
    bool run = true;
    void Update() override {
        if (emitter->Enabled() != run) emitter->SetEnabled(run);
        if (emit > 0) emitter->Emit(emit);
    }
    void LateUpdate() override {
        if (emitLate > 0) emitter->Emit(emitLate);
    }
};

} // namespace

// Particles are not stepped each frame but worked out when read: they show what a step
// after the frame's updates would give (velocity, then position, the dead dropped, the
// oldest out when the pool is full), at a fast and a slow frame rate, emitted before
// and after the emitter's place in the frame, the emitter stopped for a while (its
// particles stand still) and emitting meanwhile, and with shorter lives later (the newer
// then die before the older).
TEST(Particles, WorkedOutWhenReadTheyMatchAFrameByFrameStep) {
    for (const float frame : {1.0f / 60, 1.0f / 10}) {
        SCOPED_TRACE(frame);
        engine::Engine engine;
        engine::Scene scene{engine};
        GameObject& sparks = scene.CreateObject("sparks");
        sparks.GetTransform().SetPosition({1, 0, 2});
        auto& emitter = sparks.AddComponent<engine::ParticleEmitter>();
        const engine::Vec3 gravity{0, 0, -14}, velocity{0, 0, 3}; // thrown up the screen, falling back
        emitter.SetDirection({0, 0, 1}, 0);
        emitter.SetStartSpeed(3, 3);
        emitter.SetGravity(gravity);
        emitter.SetStartLifetime(0.47f); // no whole number of either frame: no tie at the end of a life
        emitter.SetCapacity(4);
        auto& driver = sparks.AddComponent<SparkDriver>();
        driver.emitter = &emitter;
        scene.Load();

        struct Spark {
            engine::Vec3 position, velocity;
            float age, lifetime;
        };
        std::vector<Spark> stepped; // the frame-by-frame step, written out
        for (int f = 0; f < 60; ++f) {
            // Later one short life, and another once it is over (while older ones live on).
            driver.emit = f < 40 ? (f % 7 == 0 ? 3 : (f % 3 == 0 ? 1 : 0)) : (f == 40 || f == 55 ? 1 : 0);
            driver.run = f < 20 || f >= 30;
            driver.emitLate = f % 11 == 5 ? 1 : 0;
            const float multiplier = f < 40 ? 1.0f : 0.3f;
            emitter.SetStartLifetimeMultiplier(multiplier);
            auto emit = [&](int count) {
                for (int i = 0; i < count; ++i) {
                    if (stepped.size() >= 4) stepped.erase(stepped.begin());
                    stepped.push_back({{1, 0, 2}, velocity, 0, 0.47f * multiplier});
                }
            };
            emit(driver.emit);
            if (driver.run) {
                for (Spark& s : stepped) {
                    s.age += frame;
                    s.velocity += gravity * frame;
                    s.position += s.velocity * frame;
                }
                std::erase_if(stepped, [](const Spark& s) { return s.age >= s.lifetime; });
            }
            emit(driver.emitLate);
            engine.Tick(frame);
            SCOPED_TRACE(f);
            ASSERT_EQ(emitter.AliveCount(), static_cast<int>(stepped.size()));
            const std::vector<engine::Vec3> positions = emitter.Positions();
            ASSERT_EQ(positions.size(), stepped.size());
            for (size_t i = 0; i < positions.size(); ++i)
                EXPECT_LT(engine::Vec3::Distance(positions[i], stepped[i].position), 1e-4f) << "particle " << i;
        }
    }
}

namespace {

// A small picture in local units: an ellipse, a turned rectangle, a polygon and a line.
void DrawPicture(engine::DrawContext& ctx) {
    ctx.Ellipse({0, -0.5f}, {0.5f, 0.25f}, engine::Color::Hex(0x333333));
    ctx.Rect({0.2f, 0.3f}, {0.4f, 0.2f}, engine::Color::Hex(0xff0000), 0.05f);
    ctx.Polygon({{-0.3f, 0.5f}, {0, 0.9f}, {0.3f, 0.5f}}, engine::Color::Hex(0x00ff00));
    ctx.Line({-0.2f, -0.2f}, {-0.3f, -0.8f}, engine::Color::Hex(0x0000ff), 0.1f);
}

// The commands of the group at `at`, moved back to the group's own frame: origin at
// (0, 0), not turned (each value as a flat list, points included).
std::vector<float> InGroupFrame(const DrawList& list, size_t at) {
    const engine::DrawCommand& g = list.Commands()[at];
    const float c = std::cos(-g.rotation), s = std::sin(-g.rotation);
    auto back = [&](float x, float y) { return Vec2{c * (x - g.x) - s * (y - g.y), s * (x - g.x) + c * (y - g.y)}; };
    std::vector<float> out;
    for (size_t i = at + 1; i <= at + g.count; ++i) {
        const engine::DrawCommand& k = list.Commands()[i];
        const bool turned = k.kind == engine::DrawKind::Rect || k.kind == engine::DrawKind::Ellipse;
        const Vec2 p = turned ? back(k.x, k.y) : Vec2{}; // polygons and lines: their points
        float turn = turned ? std::remainder(k.rotation - g.rotation, 2 * 3.14159265f) : 0;
        if (std::abs(turn) < 1e-5f) turn = 0;
        out.insert(out.end(), {static_cast<float>(k.kind), p.x, p.y, k.w, k.h, turn, k.radius, k.strokeWidth,
                               k.fill.r, k.fill.g});
        for (Vec2 q : list.Points(k)) {
            const Vec2 b = back(q.x, q.y);
            out.insert(out.end(), {b.x, b.y});
        }
    }
    return out;
}

} // namespace

TEST(DrawGroup, APictureIsTheSameInItsOwnFrameWhereverTheFrameMovesOrTurns) {
    DrawList list;
    list.SetScreenSize(800, 600);
    engine::DrawContext ctx(list, 0);
    const uint32_t key = engine::PictureKey(engine::NewPictureId(), 3);
    // World frames as the camera makes them (local z up the screen: mirrored in pixels),
    // at two places, two turns and one scale.
    auto frame = [](Vec2 origin, float turn) {
        const float c = std::cos(turn), s = std::sin(turn);
        return engine::Affine2D{origin, Vec2{c, s} * 40, Vec2{s, -c} * 40};
    };
    size_t groups[2];
    const engine::Affine2D frames[2] = {frame({100, 120}, 0.3f), frame({610, 420}, 2.4f)};
    for (int n = 0; n < 2; ++n) {
        ctx.SetFrame(frames[n]);
        groups[n] = list.Commands().size();
        ctx.BeginGroup(key, engine::Color(1, 1, 1, 0.5f));
        DrawPicture(ctx);
        ctx.EndGroup();
    }
    for (size_t at : groups) {
        const engine::DrawCommand& g = list.Commands()[at];
        ASSERT_EQ(g.kind, engine::DrawKind::Group);
        EXPECT_EQ(g.first, key);
        EXPECT_EQ(g.count, 4u);
        EXPECT_FLOAT_EQ(g.w, 40);
        EXPECT_EQ(g.radius, -1.0f); // mirrored
        EXPECT_FLOAT_EQ(g.fill.a, 0.5f);
    }
    const auto a = InGroupFrame(list, groups[0]), b = InGroupFrame(list, groups[1]);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 2e-3f) << "value " << i;
}

TEST(DrawGroup, OnlyAFrameOfOneScaleMakesAGroupAndEmptyOrNestedGroupsMakeNone) {
    struct Case {
        const char* name;
        engine::Affine2D frame;
        bool nested, empty;
        int groups; // group commands expected
    };
    const Case cases[] = {
        {"turned, one scale", {{50, 50}, {0, 30}, {-30, 0}}, false, false, 1},
        {"stretched", {{50, 50}, {30, 0}, {0, 20}}, false, false, 0},
        {"slanted", {{50, 50}, {30, 0}, {10, 30}}, false, false, 0},
        {"nested: one group holds both", {{50, 50}, {30, 0}, {0, 30}}, true, false, 1},
        {"nothing drawn", {{50, 50}, {30, 0}, {0, 30}}, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawList list;
        engine::DrawContext ctx(list, 0);
        ctx.SetFrame(c.frame);
        ctx.BeginGroup(1);
        if (c.nested) ctx.BeginGroup(2);
        if (!c.empty) DrawPicture(ctx);
        if (c.nested) {
            ctx.EndGroup();
            DrawPicture(ctx);
        }
        ctx.EndGroup();
        int groups = 0, shapes = 0;
        for (const auto& k : list.Commands()) {
            if (k.kind == engine::DrawKind::Group) {
                ++groups;
                EXPECT_EQ(k.first, 1u);
                EXPECT_EQ(k.count, list.Commands().size() - 1);
            } else {
                ++shapes;
            }
        }
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(shapes, c.empty ? 0 : (c.nested ? 8 : 4)); // the shapes are drawn either way
    }
}

namespace {

// A back end that keeps the pictures of some keys, each covering 10 pixels round its origin.
struct KeepsKeys final : engine::KeptPictures {
    std::vector<uint32_t> keys;
    bool Keeps(const engine::DrawCommand& group, float (&box)[4]) const override {
        if (std::find(keys.begin(), keys.end(), group.first) == keys.end()) return false;
        box[0] = group.x - 10, box[1] = group.y - 10, box[2] = group.x + 10, box[3] = group.y + 10;
        return true;
    }
};

} // namespace

TEST(DrawGroup, AKeptPictureIsSentAsItsGroupAloneAndABackEndKeepingNoneGetsEveryCommand) {
    // Groups of keys 1, 2 and 1 again (a nested group and a text inside), then a shape outside any group.
    auto fill = [](DrawList& list, std::vector<bool>& drawn) {
        list.SetScreenSize(800, 600);
        engine::DrawContext ctx(list, 0);
        for (uint32_t key : {1u, 2u, 1u}) {
            ctx.SetFrame({{100.0f * key, 50}, {0, 30}, {-30, 0}});
            drawn.push_back(ctx.BeginGroup(key));
            drawn.push_back(ctx.BeginGroup(9));
            DrawPicture(ctx);
            ctx.EndGroup();
            ctx.Text("inside", {0, 0}, 1, engine::Color::White());
            ctx.EndGroup();
        }
        ctx.SetFrame({});
        ctx.Rect({5, 5}, {2, 2}, engine::Color::White());
    };
    DrawList plain, none, some;
    KeepsKeys keepsNone, keepsOne;
    keepsOne.keys = {1};
    none.SetKeptPictures(&keepsNone);
    some.SetKeptPictures(&keepsOne);
    std::vector<bool> drawnPlain, drawnNone, drawnSome;
    fill(plain, drawnPlain);
    fill(none, drawnNone);
    fill(some, drawnSome);

    ASSERT_EQ(none.Commands().size(), plain.Commands().size());
    for (size_t i = 0; i < plain.Commands().size(); ++i) {
        const auto &a = plain.Commands()[i], &b = none.Commands()[i];
        EXPECT_TRUE(a.kind == b.kind && a.x == b.x && a.y == b.y && a.count == b.count && !b.IsKeptGroup()) << i;
    }
    EXPECT_EQ(drawnNone, std::vector<bool>(6, true));

    // Key 1 twice as its group alone, marked kept with its box; key 2 whole, as before.
    EXPECT_EQ(drawnSome, (std::vector<bool>{false, false, true, true, false, false}));
    const auto& c = some.Commands();
    ASSERT_EQ(c.size(), 1 + (1 + 5) + 1 + 1u);
    for (size_t at : {size_t{0}, size_t{7}}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(c[at].IsKeptGroup());
        EXPECT_EQ(c[at].first, 1u);
        EXPECT_EQ(c[at].count, 0u);
        EXPECT_EQ(c[at].stroke, engine::Color(c[at].x - 10, c[at].y - 10, c[at].x + 10, c[at].y + 10));
    }
    EXPECT_FALSE(c[1].IsKeptGroup());
    EXPECT_EQ(c[1].first, 2u);
    EXPECT_EQ(c[1].count, 5u);
    EXPECT_EQ(c[6].kind, engine::DrawKind::Text);
    EXPECT_EQ(c[8].kind, engine::DrawKind::Rect); // drawing goes on after a kept group
    EXPECT_EQ(some.FindText("inside"), &c[6]);
}
