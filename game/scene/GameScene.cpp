/*
 * Builds the whole scene in code. The helpers in kit each create an object or a small group with
 * its components and return references to it; BuildGameScene uses them to make the managers,
 * camera, templates, world, interface and popups in that order. Templates come first because
 * Floor, Depot, IncomeView and FloorManager are given pointers to them. Most wiring is done
 * through component fields, but some goes by object name, so renaming an object also means
 * changing the Find calls here and in Comforts.cpp. What later steps need is collected in
 * GameSceneObjects, and the last three Build calls receive it filled.
 */
#include "game/scene/GameScene.h"

#include "engine/render/CullGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/PointerEvents.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSurface.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/CullGroup.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextSizeGroup.h"
#include "game/art/Animators.h"
#include "game/art/Sounds.h"
#include "game/art/Sprites.h"
#include "game/core/GameController.h"
#include "game/production/Chicken.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"
#include "game/production/Hatchery.h"
#include "game/production/TouchSpeedup.h"
#include "game/scene/AchievementToast.h"
#include "game/scene/KeyboardWiring.h"
#include "game/scene/Readability.h"
#include "game/ui/AchievementTracker.h"
#include "game/scene/AdOverlay.h"
#include "game/scene/Comforts.h"
#include "game/scene/SaveFailureBanner.h"
#include "game/scene/PopupButton.h"
#include "game/scene/SceneKit.h"
#include "game/scene/TopBarLayout.h"
#include "game/selling/Depot.h"
#include "game/selling/PlayerLevel.h"
#include "game/selling/Truck.h"
#include "game/selling/Wall.h"
#include "game/services/Ad2XIncome.h"
#include "game/services/AdController.h"
#include "game/services/BackendController.h"
#include "game/services/GameConfig.h"
#include "game/ui/AutoClickOnHold.h"
#include "game/ui/BannerResize.h"
#include "game/ui/CameraController.h"
#include "game/ui/CameraScaller.h"
#include "game/ui/CrateFill.h"
#include "game/ui/GlobalSoundManager.h"
#include "game/ui/IncomeTextAnimation.h"
#include "game/ui/IncomeView.h"
#include "game/ui/LevelUpPopup.h"
#include "game/ui/MoneyView.h"
#include "game/ui/CloudSavePopup.h"
#include "game/ui/OfflineIncomePopup.h"
#include "game/ui/PlaySoundOnClick.h"
#include "game/ui/RefusedTap.h"
#include "game/ui/ScreenFader.h"
#include "game/ui/SetCanvasBounds.h"
#include "game/ui/SpriteButton.h"
#include "game/ui/SuperHoneyPopup.h"
#include "game/ui/UpgradeFloorPopup.h"
#include "game/ui/UpgradePipePopup.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::HAlign;
using engine::Scene;
using engine::Transform;
using engine::VAlign;
using engine::Vec2;
using engine::Vec3;

// The building blocks are shared with the files that build parts of the scene (SceneKit.h).
namespace kit {

// What the interface is laid out to fit (canvas units): the height holds the tallest popup
// (1240) with its offset and a margin on a landscape screen.
const Vec2 kInterfaceReference{1080, 1360};

// --- palette --------------------------------------------------------------------
const Color kInk = Color::Hex(0x4e342e);
const Color kCream = Color::Hex(0xfff8e1);
const Color kGold = Color::Hex(0xffca28);
const Color kGreen = Color::Hex(0x43a047);
// In the popups' pairs of buttons purple marks the right-hand choice (the doubled reward, the
// cloud save), with green on the left.
const Color kPurple = Color::Hex(0x8e24aa);
const Color kBlue = Color::Hex(0x1e88e5);
const Color kRed = Color::Hex(0xe53935);

// --- world helpers --------------------------------------------------------------

GameObject& Object(Scene& s, std::string name, Transform* parent, Vec3 local = {}) {
    // The position is relative to the parent. With a null parent the object is a root, and its
    // local position is its place in the world.
    GameObject& go = s.CreateObject(std::move(name), parent);
    go.GetTransform().SetLocalPosition(local);
    return go;
}

// A template is filled with components like any other object, but is then handed to the component
// that uses it as a pattern, such as Depot for trucks.
GameObject& Template(Scene& s, std::string name) {
    return s.CreateTemplate(std::move(name));
}

// The renderer is given the sprite's address, so pass a sprite that lives as long as the scene.
// Higher orders draw later: floor ground 0, road 1, hatchery 2, depot 3, chicken 4, its speed-up
// effect 5, truck 6, market 7, buttons 8, arrows 9, labels 10.
engine::SpriteRenderer& Sprite(GameObject& go, const engine::VectorSprite& sprite, int order) {
    auto& r = go.AddComponent<engine::SpriteRenderer>();
    r.SetSprite(&sprite);
    r.SetSortingOrder(order);
    return r;
}

// Sets the look but no text, which is left to the component that gets the label. Order 10 keeps it
// over the sprites. The default outline has zero alpha, so a label has no visible outline unless
// one is asked for.
engine::TextMesh& Label(GameObject& go, float size, Color color, Color outline = {0, 0, 0, 0}) {
    auto& t = go.AddComponent<engine::TextMesh>();
    t.SetCharacterSize(size);
    t.SetColor(color);
    t.SetOutlineColor(outline);
    t.SetSortingOrder(10);
    return t;
}

// Shared by world and interface buttons, so both kinds get the same sound and a RefusedTap. The
// AudioSource goes on first, so that it is already there when PlaySoundOnClick is added.
void AddClickSound(GameObject& go) {
    go.AddComponent<engine::AudioSource>();
    auto& sound = go.AddComponent<PlaySoundOnClick>();
    sound.m_sound = &art::ClickSound();
    go.AddComponent<RefusedTap>();
}

SpriteButton& WorldButton(Scene& s, std::string name, Transform* parent, Vec3 local,
                          const engine::VectorSprite& sprite, Vec3 colliderSize) {
    GameObject& go = Object(s, std::move(name), parent, local);
    Sprite(go, sprite, 8);
    // The hit area is the collider and doesn't depend on the sprite, so it can be larger than the
    // picture for a finger's sake.
    auto& collider = go.AddComponent<engine::BoxCollider>();
    collider.SetSize(colliderSize);
    auto& button = go.AddComponent<SpriteButton>();
    // The colours tint the sprite: white leaves it as drawn, and the two greys darken it to 80 and
    // 50 percent.
    button.NormalColor = Color::White();
    button.PressedColor = Color(0.8f, 0.8f, 0.8f, 1);
    button.DisabledColor = Color(0.5f, 0.5f, 0.5f, 1);
    // Enabled from the start, until the component that owns the button decides otherwise.
    button.Interactable.SetValue(true);
    AddClickSound(go);
    return button;
}

// --- interface helpers ----------------------------------------------------------

GameObject& Ui(Scene& s, std::string name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size) {
    // The anchor is a fraction of the parent, with {0, 0} at the bottom left and {0.5, 1} at the
    // top middle; the position leads from there to the centre of the box, with y upwards. The
    // balance, for instance, at {0.5, 1} with y -90 and height 130, covers 25 to 155 units below
    // the top.
    GameObject& go = s.CreateObject(std::move(name), parent);
    go.AddComponent<engine::RectTransform>().Place(anchor, position, size);
    return go;
}

// Returns the image so that callers can go on setting it up. Decorations that lie over a button
// need SetRaycastTarget(false) on the result, or they take its taps.
engine::Image& Panel(GameObject& go, Color color, float radius = 0) {
    auto& image = go.AddComponent<engine::Image>();
    image.SetColor(color);
    image.SetCornerRadius(radius);
    return image;
}

engine::Text& UiText(Scene& s, std::string name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                     std::string_view text, float fontSize, Color color, HAlign h = HAlign::Center) {
    GameObject& go = Ui(s, std::move(name), parent, anchor, position, size);
    auto& t = go.AddComponent<engine::Text>();
    t.SetText(text);
    t.SetFontSize(fontSize);
    t.SetColor(color);
    // Centred vertically in every case, so a line stays in the middle of its box when its font
    // size changes.
    t.SetAlignment(h, VAlign::Middle);
    return t;
}

// For labels that fill their parent: with no box of its own, the text follows the parent's size.
// The alignment is left at the component's default.
engine::Text& Stretched(Scene& s, std::string name, Transform* parent, std::string_view text, float fontSize,
                        Color color) {
    GameObject& go = s.CreateObject(std::move(name), parent);
    go.AddComponent<engine::RectTransform>().Stretch();
    auto& t = go.AddComponent<engine::Text>();
    t.SetText(text);
    t.SetFontSize(fontSize);
    t.SetColor(color);
    return t;
}

// Makes the face, the Button and the sounds on one object, with the shadow and the label as its
// children, so the whole button moves and hides together. The returned struct only points at the
// Button and the label; the scene's objects hold them.
UiButton MakeButton(Scene& s, std::string name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                    std::string_view text, Color color, float fontSize = 56) {
    GameObject& go = Ui(s, name, parent, anchor, position, size);
    GameObject& shadow = Ui(s, name + "Shadow", &go.GetTransform(), {0.5f, 0.5f}, {0, -10}, size);
    // The shadow sticks out 10 units below the face and ignores raycasts, so that strip isn't part
    // of the button's hit area.
    Panel(shadow, Color(0, 0, 0, 0.25f), 36).SetRaycastTarget(false);
    auto& face = Panel(go, color, 36);
    face.SetOutline(Color(0, 0, 0, 0.25f), 4);
    auto& button = go.AddComponent<engine::Button>();
    // The graphic the button acts on when its state changes: the face, not the shadow or the
    // label.
    button.targetGraphic = &face;
    AddClickSound(go);
    engine::Text& label = Stretched(s, name + "Label", &go.GetTransform(), text, fontSize, Color::White());
    label.SetShadow(Color(0, 0, 0, 0.35f));
    return {&button, &label};
}

// Despite the name it wires closing as well, when given the Close action. CloseButtonOf in
// Comforts.cpp searches for this same PopupButton, so a close button wired in another way would be
// missed by Escape and back.
void OpensPopup(engine::Button& button, UIPopup& popup,
                PopupButton::Action action = PopupButton::Action::Open) {
    auto& wire = button.GetGameObject().AddComponent<PopupButton>();
    wire.Button = &button;
    wire.Popup = &popup;
    wire.action = action;
}

PopupFrame MakePopupFrame(Scene& s, std::string name, Transform* parent, std::string_view title, Vec2 size) {
    // Centred 40 units above the middle. The tallest frame, 1240 high, therefore reaches 660 above
    // the centre, 20 less than half of the 1360 that the interface is laid out for.
    GameObject& root = Ui(s, name, parent, {0.5f, 0.5f}, {0, 40}, size);
    // Each popup is inactive by itself, besides the layer that holds them all, so showing the
    // layer doesn't show every popup at once.
    root.SetActive(false);
    auto& panel = root.AddComponent<engine::Image>();
    panel.SetPicture(art::PanelPicture);
    // Narrower than the header bar: the close button sits at its right end.
    UiText(s, name + "Title", &root.GetTransform(), {0.5f, 1}, {-20, -70}, {size.x - 280, 100}, title, 54,
           kInk);
    // Root and body are the same object, once as a GameObject for adding components and once as a
    // Transform for placing children.
    return {&root, &root.GetTransform()};
}

void AddCloseButton(Scene& s, const std::string& name, PopupFrame& frame, UIPopup& popup, Vec2 size) {
    // In a frame 900 wide the button covers x 330 to 430 from the centre. The title's box, 620
    // wide and centred at -20, ends at 290, so the two stay 40 units apart.
    UiButton close = MakeButton(s, name + "Close", frame.body, {1, 1}, {-70, -70}, {100, 100}, "X", kRed, 60);
    (void)size;
    OpensPopup(*close.button, popup, PopupButton::Action::Close);
}

engine::TextSizeGroup& CaptionSizes(Transform* parent) {
    // Finds the parent's group or creates it on first use. Every caption under one parent so joins
    // the same group, and it makes no difference which row is built first.
    GameObject& go = parent->GetGameObject();
    if (auto* group = go.GetComponent<engine::TextSizeGroup>()) return *group;
    return go.AddComponent<engine::TextSizeGroup>();
}

// A row "caption ...... value (+gain)" of an upgrade popup.
struct StatTexts {
    // value is set for each row; gain is null for a row built without one, so check it before use.
    engine::Text* value;
    engine::Text* gain;
};

StatTexts StatRow(Scene& s, Transform* body, const std::string& name, float y, std::string_view caption,
                  bool withGain) {
    // The value ends and the gain starts either side of a fixed gap, so long numbers never meet;
    // the caption's box ends before the value's begins, so larger texts never meet either.
    CaptionSizes(body).Add(
        UiText(s, name + "Caption", body, {0.5f, 1}, {-225, y}, {370, 80}, caption, 44, kInk, HAlign::Left));
    // In the body, which reaches from -450 to 450, the caption covers -410 to -40, the value -20
    // to 170 and the gain 195 to 425. The value is aligned right and the gain left, so both keep
    // to the 25 units between 170 and 195 whatever their length.
    engine::Text* value = &UiText(s, name, body, {0.5f, 1}, {75, y}, {190, 80}, "", 48, kInk, HAlign::Right);
    engine::Text* gain = withGain ? &UiText(s, name + "Gain", body, {0.5f, 1}, {310, y}, {230, 80}, "", 44,
                                            kGreen, HAlign::Left)
                                  : nullptr;
    return {value, gain};
}

// The big button of an upgrade popup: "UPGRADE" over the price, repeating while held.
UiButton MakeUpgradeButton(Scene& s, const std::string& name, Transform* body, Color color) {
    // The label is made empty because it becomes the price, which the popup writes through its
    // UpgradePrice field.
    UiButton b = MakeButton(s, name, body, {0.5f, 0}, {0, 150}, {600, 190}, "", color, 60);
    b.button->GetGameObject().AddComponent<AutoClickOnHold>();
    // The button is 190 high. Measured from its middle, this caption covers 25 to 85 and the
    // price, once moved below, covers -86 to 14, so the two lines never share space.
    UiText(s, name + "Caption", &b.button->GetTransform(), {0.5f, 1}, {0, -40}, {560, 60}, "UPGRADE", 40,
           Color::White());
    // The price takes the button's lower part, under the caption.
    b.label->GetComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {0, -36}, {560, 100});
    return b;
}

} // namespace kit

using namespace kit;

// Call it once on an empty scene: it makes every object anew, several of which are later looked up
// by name. The order of the sections follows the wiring, since a field can only be pointed at
// something that exists already.
GameSceneObjects BuildGameScene(Scene& s) {
    GameSceneObjects out;

    // --- managers -------------------------------------------------------------------
    GameObject& managers = Object(s, "Managers", nullptr);
    Object(s, "BackendController", &managers.GetTransform()).AddComponent<BackendController>();
    auto& gameController =
        Object(s, "GameController", &managers.GetTransform()).AddComponent<GameController>();
    Object(s, "AdController", &managers.GetTransform()).AddComponent<AdController>();
    Object(s, "GameConfig", &managers.GetTransform()).AddComponent<GameConfig>();
    Object(s, "GlobalSoundManager", &managers.GetTransform()).AddComponent<GlobalSoundManager>();
    // BuildComforts reaches the managers object as the parent of this controller, so the
    // controller has to stay directly beneath it.
    out.gameController = &gameController;

    // --- camera and the ground that takes taps and drags -----------------------------
    GameObject& camera = Object(s, "Main Camera", nullptr, {0, 60, 0});
    camera.SetTag("MainCamera");
    // Turned 90 degrees about x, the camera at height 60 looks straight down. On the screen x then
    // runs to the right and z upwards, while y only decides height above the ground.
    camera.GetTransform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
    auto& cam = camera.AddComponent<engine::Camera>();
    cam.SetOrthographicSize(32);
    cam.SetBackgroundColor(Color::Hex(0x9ccc65));
    auto& scaller = camera.AddComponent<CameraScaller>();
    scaller.defaultWidth = 18.5f;
    // A landscape screen still shows the depot and the first floor whole.
    scaller.minimumHalfHeight = 30;
    out.camera = &camera;

    GameObject& world = Object(s, "World", nullptr);
    // The box is 2060 deep and centred at z -990, so it runs from z 40, beyond the road, down to
    // -2020, because the floors continue towards negative z. Its top is at height 0: -0.1 plus
    // half of 0.2.
    GameObject& ground = Object(s, "Ground", &world.GetTransform(), {0, -0.1f, -990});
    ground.AddComponent<engine::BoxCollider>().SetSize({40, 0.2f, 2060});
    engine::PointerEvents::On(ground);
    out.ground = &ground;
    // The camera and, further down, TouchSpeedup use this one collider, so changing its size
    // affects dragging and tapping alike.
    camera.AddComponent<CameraController>().Collider = ground.GetComponent<engine::BoxCollider>();

    // --- templates ------------------------------------------------------------------
    // Floating income text of a floor trip.
    GameObject& hiveText = Template(s, "HiveIncomeText");
    auto& hiveLabel = Label(hiveText, 1.3f, kGold, Color::Hex(0x5d4037));
    hiveLabel.SetLiftWithHeight(0.6f); // its rise (in height) shows as a rise up the screen
    hiveText.AddComponent<art::LabelEgg>().SetSortingOrder(10);
    hiveText.AddComponent<IncomeTextAnimation>();

    // Chicken.
    GameObject& chicken = Template(s, "Chicken");
    chicken.SetTag("Chicken");
    // A new chicken waits at the floor's exit facing the hatchery, the way it will walk.
    chicken.GetTransform().SetLocalRotation(engine::Quaternion::Euler(0, -90, 0));
    auto& agent = chicken.AddComponent<engine::NavAgent>();
    // In degrees per second: turning right round, 180 degrees, takes a third of a second.
    agent.SetAngularSpeed(540);
    agent.LeaveStepToOwner(); // the chicken walks it in its own step
    chicken.AddComponent<art::ChickenRenderer>().SetSortingOrder(4);
    auto& chickenComponent = chicken.AddComponent<Chicken>();
    // The effect is part of the template and starts hidden, so a new chicken doesn't show it.
    // Order 5 puts it just over the chicken's 4.
    GameObject& speedup = Object(s, "SpeedupPS", &chicken.GetTransform(), {0, 0.2f, 0});
    Sprite(speedup, art::SpeedupEffect(), 5);
    speedup.SetActive(false);
    chickenComponent.SpeedupPS = &speedup;

    // Hatcheries: one per threshold, each with its own look.
    std::vector<engine::Ref<Hatchery>> hatcheries;
    // The index picks the picture while the threshold itself becomes the name's ending and the
    // Level. Adding a threshold therefore also needs a picture for its index in art::Hatchery.
    for (size_t i = 0; i < std::size(kHatcheryThresholds); ++i) {
        GameObject& h = Template(s, "Hatchery" + std::to_string(kHatcheryThresholds[i]));
        Sprite(h, art::Hatchery(static_cast<int>(i)), 2);
        auto& hatchery = h.AddComponent<Hatchery>();
        hatchery.Level = kHatcheryThresholds[i];
        // Both points are local to the hatchery. Since that stands at floor z -1, the + 1 in the
        // egg source below cancels the offset: -1 + kChuteZ + 1 is kChuteZ in the floor's own
        // coordinates.
        hatchery.Destination = &Object(s, "Destination", &h.GetTransform(), {1, 0.1f, 1}).GetTransform();
        // Eggs leave through the pipe at the floor's left edge (the hatchery stands at floor z −1).
        hatchery.EggSourcePos =
            &Object(s, "EggSourcePos", &h.GetTransform(), {art::kPipeX, 0.6f, art::kChuteZ + 1})
                 .GetTransform();
        hatcheries.push_back(&hatchery);
    }

    // Floor.
    GameObject& floorTemplate = Template(s, "Floor");
    Sprite(floorTemplate, art::FloorGround(), 0);
    auto& floor = floorTemplate.AddComponent<Floor>();
    // All a floor draws (its chickens, labels, buttons and rising income texts) stays in
    // this box, so a floor scrolled off screen is skipped whole (its eggs flying up the
    // pipe are drawn on their own).
    floorTemplate.AddComponent<engine::CullGroup>().SetLocalBounds({-22, -9, 44, 20});
    GameObject& yard = Object(s, "Yard", &floorTemplate.GetTransform(), {0, 0.1f, 0});
    auto& surface = yard.AddComponent<engine::NavSurface>();
    // The walkable area covers x 0 to 17 and z -5.5 to 5.5, the right part of the floor, which
    // keeps the chickens out of the labels and the upgrade button at its left.
    surface.SetCenter({8.5f, 0});
    surface.SetSize({17, 11});
    // The floor's name and income at its top left, clear of the pipe and the hatchery below.
    floor.LevelName =
        &Label(Object(s, "LevelName", &floorTemplate.GetTransform(), {-15, 0.3f, 5.6f}), 1.0f, kInk);
    // Aligned left, the text starts at x -15 and grows to the right, so a longer name keeps its
    // beginning in line with the income below it.
    floor.LevelName->SetAlignment(HAlign::Left);
    floor.ProductivityText =
        &Label(Object(s, "ProductivityText", &floorTemplate.GetTransform(), {-15, 0.3f, 4.45f}), 0.95f,
               Color::Hex(0x1b5e20));
    floor.ProductivityText->SetAlignment(HAlign::Left);
    // Hit areas larger than the art: a finger's 48 points on a phone.
    floor.UpgradeButton = &WorldButton(s, "UpgradeButton", &floorTemplate.GetTransform(), {-13, 0.5f, -4.3f},
                                       art::UpgradeButton(), {4.7f, 0.5f, 4.7f});
    // Sits 2.9 units up the screen from the upgrade button, with order 9 over the button's 8.
    GameObject& floorArrow =
        Object(s, "UpgradeAvailableImage", &floorTemplate.GetTransform(), {-13, 0.7f, -1.4f});
    Sprite(floorArrow, art::Arrow(), 9);
    floor.UpgradeAvailableImage = &floorArrow.GetTransform();
    GameObject& particles = Object(s, "Particles", &floorTemplate.GetTransform(), {-5, 0.6f, 2});
    auto& emitter = particles.AddComponent<engine::ParticleEmitter>();
    emitter.SetLook(&art::Egg());
    // Eggs ride up the pipe to the depot. A floor's eggs live longer the deeper it is
    // (3.5 lifetimes more per stage), so at this speed they arrive from every floor.
    emitter.SetStartLifetime(0.35f);
    // In one lifetime of 0.35 seconds an egg covers about 4 units. The 3.5 extra lifetimes per
    // stage are 1.225 seconds, or 13.7 to 14.2 units, which matches the 14 units from the first
    // floor to the slot below it. Changing the speed, the lifetime or the floor distance alone
    // would break this.
    emitter.SetStartSpeed(11.2f, 11.6f);
    // Straight up the screen with no spread and no gravity, so the eggs keep to the pipe at an
    // even speed.
    emitter.SetDirection({0, 0, 1}, 0);
    emitter.SetGravity({0, 0, 0});
    emitter.SetStartSize(0.9f);
    emitter.SetCapacity(48);
    // Under the depot (and its glass pipe), so that the eggs go in there and not over it.
    emitter.SetSortingOrder(1);
    floor.Particles = &emitter;
    // The floor gets the components, not the objects, of the two templates made above; they have
    // to exist before this point.
    floor.ChickenTemplate = &chickenComponent;
    floor.HiveIncomeTextTemplate = &hiveLabel;

    // Truck.
    GameObject& truckTemplate = Template(s, "Truck");
    truckTemplate.SetTag("Truck");
    Sprite(truckTemplate, art::Truck(), 6);
    // The box and the rigid body are the truck's side of its meeting with the trigger on the
    // selling wall.
    truckTemplate.AddComponent<engine::BoxCollider>().SetSize({4.6f, 2, 2.4f});
    truckTemplate.AddComponent<engine::Rigidbody>();
    auto& truck = truckTemplate.AddComponent<Truck>();
    truckTemplate.AddComponent<art::TruckLook>();

    // Floating "+$" text of a sale.
    GameObject& crateText = Template(s, "CrateIncomeText");
    auto& crateLabel = Label(crateText, 1.6f, Color::White(), Color::Hex(0x1b5e20));
    crateLabel.SetLiftWithHeight(0.6f);
    crateText.AddComponent<IncomeTextAnimation>();

    // --- the world ------------------------------------------------------------------
    GameObject& road = Object(s, "Road", &world.GetTransform(), {0, 0.02f, 9.8f});
    Sprite(road, art::Road(), 1);

    GameObject& depotObject = Object(s, "Depot", &world.GetTransform(), {art::kDepotX, 0, art::kDepotZ});
    Sprite(depotObject, art::Depot(), 3);
    auto& depot = depotObject.AddComponent<Depot>();
    // Trucks start on the road at x −5 wherever the depot stands.
    depot.SpawnPoint = &Object(s, "SpawnPoint", &depotObject.GetTransform(), {-5 - art::kDepotX, 0.3f, -6.2f})
                            .GetTransform();
    // The pointer leads to the template's Truck component, which is why the truck is set up before
    // the depot.
    depot.TruckTemplate = &truck;
    depot.AmountText = &Label(Object(s, "AmountText", &depotObject.GetTransform(), {0, 0.4f, 3.4f}), 1.4f,
                              kCream, Color::Hex(0x3e2723));
    GameObject& depotArrow =
        Object(s, "UpgradeAvailableImage", &depotObject.GetTransform(), {5.5f, 0.6f, 4.5f});
    Sprite(depotArrow, art::Arrow(), 9);
    depot.UpgradeAvailableImage = &depotArrow.GetTransform();
    out.depot = &depot;

    GameObject& market = Object(s, "SellingWall", &world.GetTransform(), {17, 0, 9.8f});
    Sprite(market, art::Market(), 7);
    // A trigger is only notified and doesn't stop the truck. It stands across the road at x 17 and
    // is 1 unit thick, so for a truck 4.6 long driving along x, contact begins when the truck's
    // centre reaches 14.2: 16.5 minus 2.3.
    auto& trigger = market.AddComponent<engine::BoxCollider>();
    trigger.SetIsTrigger(true);
    trigger.SetCenter({0, 1, 0});
    trigger.SetSize({1, 4, 4});
    market.AddComponent<Wall>();

    // BuildComforts looks this object up by name under the world to add a LabelStacker to it.
    GameObject& incomeViewObject = Object(s, "IncomeView", &world.GetTransform(), {12.5f, 1, 12.5f});
    incomeViewObject.AddComponent<IncomeView>().CrateIncomeTextTemplate = &crateLabel;

    GameObject& touch = Object(s, "TouchSpeedup", &world.GetTransform(), {0, 0, 0});
    GameObject& burst = Object(s, "TapBurst", &touch.GetTransform(), {0, 0.3f, 0});
    auto& burstEmitter = burst.AddComponent<engine::ParticleEmitter>();
    burstEmitter.SetLook(&art::TapBurst());
    burstEmitter.SetStartLifetime(0.35f);
    // Without speed the burst stays where the tap was for its 0.35 seconds. Order 12 keeps it over
    // everything else drawn here in the world.
    burstEmitter.SetStartSpeed(0, 0);
    burstEmitter.SetStartSize(1.6f);
    burstEmitter.SetCapacity(8);
    burstEmitter.SetSortingOrder(12);
    auto& touchSpeedup = touch.AddComponent<TouchSpeedup>();
    touchSpeedup.FloorCollider = ground.GetComponent<engine::BoxCollider>();
    for (const engine::AudioClip* clip : art::ChickenSounds())
        touchSpeedup.ChickenSounds.push_back(clip);

    GameObject& managerObject = Object(s, "FloorManager", &world.GetTransform(), {0, 0, 0});
    auto& floorManager = managerObject.AddComponent<FloorManager>();
    // The slot for the next floor starts 14 units below the first floor; FloorManager gets its
    // transform further down.
    GameObject& emptyFloor = Object(s, "EmptyFloor", &managerObject.GetTransform(), {0, 0, -14});
    Sprite(emptyFloor, art::EmptyFloor(), 0);
    // The two buttons are centred at z 2.45 and -2.45 with hit areas 4.7 deep, so they cover 0.1
    // to 4.8 and -4.8 to -0.1. The gap of 0.2 keeps one tap from landing on both.
    auto& buyButton = WorldButton(s, "BuyNewFloorButton", &emptyFloor.GetTransform(), {6, 0.5f, 2.45f},
                                  art::BuyFloorButton(), {9, 0.5f, 4.7f});
    // A child of the button, so the price is shown, hidden and moved along with it.
    auto& buyPrice = Label(Object(s, "BuyNewFloorPrice", &buyButton.GetTransform(), {0, 0.1f, -0.6f}), 1.0f,
                           Color::Hex(0x4e2600));
    auto& watchButton = WorldButton(s, "WatchVideoButton", &emptyFloor.GetTransform(), {6, 0.5f, -2.45f},
                                    art::WatchVideoButton(), {9, 0.5f, 4.7f});
    auto& watchText =
        Label(Object(s, "WatchVideoButtonText", &watchButton.GetTransform(), {0.6f, 0.1f, -0.6f}), 1.0f,
              Color::White());
    // FloorManager gets all it needs to add floors: the two buttons with their texts, the slot,
    // the floor template and the hatcheries in the order of their thresholds.
    floorManager.BuyNewFloorButton = &buyButton;
    floorManager.BuyNewFloorPrice = &buyPrice;
    floorManager.WatchVideoButton = &watchButton;
    floorManager.WatchVideoButtonText = &watchText;
    floorManager.EmptyFloor = &emptyFloor.GetTransform();
    floorManager.FloorTemplate = &floor;
    floorManager.Hatcheries = hatcheries;
    out.floorManager = &floorManager;

    // --- the interface --------------------------------------------------------------
    GameObject& canvasObject = Object(s, "UI", nullptr);
    // The layout fits 1080 units across and 1200 up: a portrait phone is fitted to its width,
    // and a landscape screen to its height, with its interface as large as on a phone.
    canvasObject.AddComponent<engine::Canvas>().referenceResolution = kInterfaceReference;
    out.canvas = &canvasObject;
    // BuildComforts finds this object by the name "SafeArea" under the canvas and adds nothing if
    // it is missing. The bars go inside it, while the popup layer is its sibling and covers the
    // whole canvas.
    GameObject& safe = s.CreateObject("SafeArea", &canvasObject.GetTransform());
    safe.AddComponent<engine::RectTransform>().Stretch();
    safe.AddComponent<SetCanvasBounds>();
    Transform* safeT = &safe.GetTransform();

    // The top bar's backing, reaching past the top of the safe area (under a notch).
    GameObject& backing = s.CreateObject("TopBarBacking", safeT);
    auto& backingRect = backing.AddComponent<engine::RectTransform>();
    // The anchors span the full width at the top edge, so a sizeDelta of 0 in x means exactly as
    // wide as the parent. In y the box starts kAboveSafeArea over the edge and is that much plus
    // 320 high, so its lower edge is 320 below the safe area's top, whatever the constant is.
    backingRect.anchorMin = {0, 1};
    backingRect.anchorMax = {1, 1};
    backingRect.pivot = {0.5f, 1};
    backingRect.anchoredPosition = {0, TopBarLayout::kAboveSafeArea};
    backingRect.sizeDelta = {0, TopBarLayout::kAboveSafeArea + 320};
    Panel(backing, Color::Hex(0x6d4c41)).SetOutline(Color::Hex(0x3e2723), 6);

    // Balance.
    GameObject& balance = Ui(s, "Balance", safeT, {0.5f, 1}, {0, -90}, {620, 130});
    Panel(balance, Color(0.1f, 0.06f, 0.02f, 0.55f), 60).SetRaycastTarget(false);
    // The rewards' coins fly to this icon, which BuildRewardFeedback finds by the name "Coin".
    GameObject& coin = Ui(s, "Coin", &balance.GetTransform(), {0, 0.5f}, {70, 0}, {100, 100});
    coin.AddComponent<engine::Image>().SetPicture(art::CoinPicture);
    coin.GetComponent<engine::Image>()->SetRaycastTarget(false);
    GameObject& moneyObject = Ui(s, "MoneyText", &balance.GetTransform(), {0.5f, 0.5f}, {40, 0}, {480, 120});
    auto& moneyText = moneyObject.AddComponent<engine::Text>();
    moneyText.SetFontSize(80);
    moneyText.SetColor(Color::White());
    moneyText.SetShadow(Color(0, 0, 0, 0.5f));
    moneyObject.AddComponent<MoneyView>();

    // Player level: bar, label, level-up button with its rays.
    GameObject& levelObject = Ui(s, "PlayerLevel", safeT, {0.5f, 1}, {0, -230}, {900, 90});
    auto& playerLevel = levelObject.AddComponent<PlayerLevel>();
    // The bar covers x -430 to 250 and the level-up button further down 250 to 450, so they meet
    // edge to edge within the 900 units of the row.
    GameObject& barBack =
        Ui(s, "ProgressBack", &levelObject.GetTransform(), {0.5f, 0.5f}, {-90, 0}, {680, 70});
    Panel(barBack, Color(0.1f, 0.06f, 0.02f, 0.55f), 35).SetRaycastTarget(false);
    // Smaller than its back by 10 units at each end and 9 above and below, which leaves a dark rim
    // around the gold.
    GameObject& bar = Ui(s, "Progress", &barBack.GetTransform(), {0.5f, 0.5f}, {0, 0}, {660, 52});
    auto& progress = Panel(bar, kGold, 26);
    progress.SetFillMethod(engine::FillMethod::Horizontal);
    progress.SetFillAmount(0);
    progress.SetRaycastTarget(false);
    // Centred over the whole bar for now. BuildLevelNumbers later moves it to the left half to
    // make room for the numbers.
    auto& levelText = UiText(s, "LevelText", &barBack.GetTransform(), {0.5f, 0.5f}, {0, 0}, {660, 70},
                             "Level 1", 48, Color::White());
    levelText.SetShadow(Color(0, 0, 0, 0.5f));
    GameObject& rays = Ui(s, "LevelUpRays", &levelObject.GetTransform(), {0.5f, 0.5f}, {350, 0}, {320, 320});
    rays.AddComponent<engine::Image>().SetPicture(art::RaysPicture);
    rays.GetComponent<engine::Image>()->SetRaycastTarget(false);
    UiButton levelUp = MakeButton(s, "LevelupButton", &levelObject.GetTransform(), {0.5f, 0.5f}, {350, 0},
                                  {200, 90}, "LEVEL UP", kGreen, 36);
    playerLevel.Progress = &progress;
    playerLevel.LevelupButton = levelUp.button;
    playerLevel.LevelText = &levelText;
    playerLevel.LevelUpRays = &rays.GetTransform();
    out.playerLevel = &playerLevel;
    // Added once the backing, the balance and the level row exist, because it gets the rectangles
    // of all three to arrange.
    auto& topBar = safe.AddComponent<TopBarLayout>();
    topBar.Backing = &backingRect;
    topBar.Balance = balance.GetComponent<engine::RectTransform>();
    topBar.Level = levelObject.GetComponent<engine::RectTransform>();

    // Bottom bar: prestige, boost, depot.
    UiButton prestigeButton =
        MakeButton(s, "PrestigeButton", safeT, {0, 0}, {190, 110}, {300, 130}, "PRESTIGE", kPurple, 48);
    // On a canvas 1080 wide the three buttons cover 40 to 340, 390 to 690 and 740 to 1040, so 50
    // units are left between neighbours. The outer two are anchored to the corners and move apart
    // on a wider screen.
    UiButton boostButton =
        MakeButton(s, "BoostButton", safeT, {0.5f, 0}, {0, 110}, {300, 130}, "BOOST!", kRed, 56);
    // The boost lives beside the managers, not on its button: the button is hidden while a
    // video plays, and the countdown must go on (and the boost stay findable) meanwhile.
    auto& boost = Object(s, "Ad2XIncome", &managers.GetTransform()).AddComponent<Ad2XIncome>();
    boost.Button = boostButton.button;
    boost.Text = boostButton.label;
    out.boost = &boost;
    UiButton depotButton =
        MakeButton(s, "DepotButton", safeT, {1, 0}, {-190, 110}, {300, 130}, "DEPOT", kBlue, 52);
    // Starts with no height, so it takes no room at the bottom until it is resized.
    GameObject& bannerPlace = Ui(s, "BannerPlace", safeT, {0.5f, 0}, {0, 20}, {1080, 0});
    auto& bannerResize = canvasObject.AddComponent<BannerResize>();
    bannerResize.Canvas = canvasObject.GetComponent<engine::Canvas>();
    bannerResize.BannerPlace = bannerPlace.GetComponent<engine::RectTransform>();

    // Popups under one dimmed layer.
    GameObject& popups = s.CreateObject("Popups", &canvasObject.GetTransform());
    // Stretched over the canvas and not the safe area, so that the dimming also reaches the parts
    // of the screen outside it.
    popups.AddComponent<engine::RectTransform>().Stretch();
    // Fully transparent at first, but it still takes raycasts, unlike the decorations: while the
    // layer is active, taps beside a popup don't reach the buttons under it.
    Panel(popups, Color(0, 0, 0, 0));
    popups.AddComponent<ScreenFader>();
    // The whole layer is inactive while no popup is open, so its image doesn't block the game.
    popups.SetActive(false);
    Transform* popupsT = &popups.GetTransform();

    // Level-up popup.
    PopupFrame lf = MakePopupFrame(s, "LevelUpPopup", popupsT, "LEVEL UP!", {900, 900});
    auto& levelUpPopup = lf.root->AddComponent<LevelUpPopup>();
    UiText(s, "LevelUpInfo", lf.body, {0.5f, 1}, {0, -190}, {760, 90}, "You reached a new level!", 48, kInk);
    GameObject& lrays = Ui(s, "LevelUpPopupRays", lf.body, {0.5f, 0.5f}, {0, 0}, {340, 340});
    lrays.AddComponent<engine::Image>().SetPicture(art::RaysPicture);
    lrays.GetComponent<engine::Image>()->SetRaycastTarget(false);
    GameObject& lcoin = Ui(s, "LevelUpCoin", lf.body, {0.5f, 0.5f}, {0, 0}, {170, 170});
    lcoin.AddComponent<engine::Image>().SetPicture(art::CoinPicture);
    // Both labels are empty because they become the reward amounts. The pair covers x -400 to -20
    // and 20 to 400; the offline and cloud popups place their pairs the same way.
    UiButton collect =
        MakeButton(s, "LevelUpCollectButton", lf.body, {0.5f, 0}, {-210, 140}, {380, 170}, "", kGreen);
    UiButton collect2 =
        MakeButton(s, "LevelUpDoubleButton", lf.body, {0.5f, 0}, {210, 140}, {380, 170}, "", kPurple);
    levelUpPopup.LevelupButton = collect.button;
    levelUpPopup.LevelUpRewardText = collect.label;
    levelUpPopup.LevelupButton2X = collect2.button;
    levelUpPopup.LevelUpRewardText2X = collect2.label;
    AddCloseButton(s, "LevelUp", lf, levelUpPopup, {900, 900});
    // The button was made with the top bar, but it can only be wired here, now that its popup
    // exists.
    OpensPopup(*levelUp.button, levelUpPopup);
    out.levelUpPopup = &levelUpPopup;

    // Offline income popup with its crate.
    PopupFrame of = MakePopupFrame(s, "OfflineIncomePopup", popupsT, "WELCOME BACK!", {900, 1000});
    auto& offline = of.root->AddComponent<OfflineIncomePopup>();
    UiText(s, "OfflineInfo", of.body, {0.5f, 1}, {0, -210}, {760, 80}, "Your chickens kept working:", 46,
           kInk);
    GameObject& crate = Ui(s, "Crate", of.body, {0.5f, 0.5f}, {0, 60}, {360, 300});
    auto& crateBack = crate.AddComponent<engine::Image>();
    crateBack.SetPicture(art::CratePicture);
    // Starts empty. This picture is what CrateFill gets as its Fill, so the crate itself appears
    // from the share that is set.
    crateBack.SetFillAmount(0);
    GameObject& crateFillObject = Ui(s, "CrateFill", &crate.GetTransform(), {0.5f, 0.5f}, {0, 0}, {360, 300});
    auto& fillImage = Panel(crateFillObject, Color::Hex(0xffe082, 0.0f));
    GameObject& crateTop = Ui(s, "CrateTop", &crate.GetTransform(), {0.5f, 0}, {0, 20}, {330, 16});
    auto& topImage = Panel(crateTop, Color::Hex(0xffb300), 8);
    auto& crateFill = crateFillObject.AddComponent<CrateFill>();
    // Fill is the picture on the parent object, while the component sits on the child.
    crateFill.Fill = &crateBack;
    crateFill.Top = &topImage;
    crateFill.FillMin = 0.05f;
    crateFill.FillMax = 1;
    // The strip is anchored to the crate's bottom and 16 high, so over this range it covers 12 to
    // 288 and stays inside the crate's 300.
    crateFill.TopPosYMin = 20;
    crateFill.TopPosYMax = 280;
    (void)fillImage;
    auto& amount = UiText(s, "OfflineAmount", of.body, {0.5f, 0}, {0, 330}, {760, 100}, "", 72, kInk);
    UiButton claim =
        MakeButton(s, "OfflineClaimButton", of.body, {0.5f, 0}, {-210, 140}, {380, 170}, "CLAIM", kGreen);
    UiButton claim2 =
        MakeButton(s, "OfflineDoubleButton", of.body, {0.5f, 0}, {210, 140}, {380, 170}, "2X CLAIM", kPurple);
    offline.ClaimButton = claim.button;
    offline.DoubleCollectButton = claim2.button;
    offline.AmountText = &amount;
    offline.CrateFill = &crateFill;
    AddCloseButton(s, "Offline", of, offline, {900, 1000});
    // GameController was created at the very start and gets its popup only now. The scene has to
    // be built completely before the controller runs.
    gameController.OfflineIncomePopup = &offline;
    out.offlineIncomePopup = &offline;

    // Prestige popup.
    PopupFrame pf = MakePopupFrame(s, "SuperHoneyPopup", popupsT, "PRESTIGE", {900, 1000});
    auto& prestige = pf.root->AddComponent<SuperHoneyPopup>();
    UiText(s, "PrestigeInfo", pf.body, {0.5f, 1}, {0, -200}, {800, 120},
           "Start over for super eggs: every egg sells for more, for good.", 40, kInk);
    GameObject& superEgg = Ui(s, "SuperEgg", pf.body, {0.5f, 0.5f}, {-270, 40}, {170, 215});
    superEgg.AddComponent<engine::Image>().SetPicture(art::SuperEggPicture);
    UiText(s, "OwnedCaption", pf.body, {0.5f, 0.5f}, {90, 150}, {560, 70}, "Super eggs owned", 42, kInk);
    // The zeros here and in the claimable amount only stand until SuperHoneyPopup writes the real
    // numbers through the two fields set below.
    auto& owned = UiText(s, "TotalAmount", pf.body, {0.5f, 0.5f}, {90, 75}, {560, 80}, "0", 64, kInk);
    UiText(s, "ClaimCaption", pf.body, {0.5f, 0.5f}, {90, -30}, {560, 70}, "Claimed with restart", 42, kInk);
    auto& claimable =
        UiText(s, "ClaimedWithRestart", pf.body, {0.5f, 0.5f}, {90, -105}, {560, 80}, "0", 64, kPurple);
    UiButton restart =
        MakeButton(s, "PrestigeClaimButton", pf.body, {0.5f, 0}, {0, 140}, {560, 170}, "RESTART", kPurple);
    prestige.TotalAmount = &owned;
    prestige.ClaimedWithRestart = &claimable;
    prestige.ClaimButton = restart.button;
    AddCloseButton(s, "Prestige", pf, prestige, {900, 1000});
    OpensPopup(*prestigeButton.button, prestige);
    out.prestigePopup = &prestige;

    // The choice between this device's progress and a newer one from the cloud.
    PopupFrame cf = MakePopupFrame(s, "CloudSavePopup", popupsT, "CLOUD SAVE", {900, 1000});
    auto& cloud = cf.root->AddComponent<CloudSavePopup>();
    UiText(s, "CloudSaveInfo", cf.body, {0.5f, 1}, {0, -210}, {800, 120},
           "Another device saved newer progress. Which one do you keep?", 40, kInk);
    // Builds the two columns from the same code: this device at x -210 on the first pass, the
    // cloud at 210 on the second, each over its own button. The side becomes part of the names, as
    // in CloudSaveLocalLevel, and the conditional on the left of each assignment picks the field
    // that receives the text.
    for (const bool isCloud : {false, true}) {
        const float x = isCloud ? 210.0f : -210.0f;
        const std::string side = isCloud ? "Cloud" : "Local";
        UiText(s, "CloudSave" + side + "Caption", cf.body, {0.5f, 0.5f}, {x, 170}, {400, 70},
               isCloud ? "CLOUD" : "THIS DEVICE", 44, isCloud ? kPurple : kGreen);
        auto& level = UiText(s, "CloudSave" + side + "Level", cf.body, {0.5f, 0.5f}, {x, 80}, {400, 70}, "", 44, kInk);
        // Inside the loop this name hides the outer balance, which is the top bar's object.
        auto& balance =
            UiText(s, "CloudSave" + side + "Balance", cf.body, {0.5f, 0.5f}, {x, 0}, {400, 70}, "", 44, kInk);
        auto& floors =
            UiText(s, "CloudSave" + side + "Floors", cf.body, {0.5f, 0.5f}, {x, -80}, {400, 70}, "", 44, kInk);
        (isCloud ? cloud.CloudLevel : cloud.LocalLevel) = &level;
        (isCloud ? cloud.CloudBalance : cloud.LocalBalance) = &balance;
        (isCloud ? cloud.CloudFloors : cloud.LocalFloors) = &floors;
    }
    // This popup gets no AddCloseButton, only these two choices, so BuildGameScene offers no way
    // to leave it without picking a save.
    UiButton keepLocal =
        MakeButton(s, "CloudKeepLocalButton", cf.body, {0.5f, 0}, {-210, 140}, {380, 170}, "KEEP THIS", kGreen, 48);
    UiButton keepCloud =
        MakeButton(s, "CloudKeepCloudButton", cf.body, {0.5f, 0}, {210, 140}, {380, 170}, "KEEP CLOUD", kPurple, 48);
    cloud.KeepLocalButton = keepLocal.button;
    cloud.KeepCloudButton = keepCloud.button;
    out.cloudSavePopup = &cloud;

    // Floor upgrade popup.
    PopupFrame ff = MakePopupFrame(s, "UpgradeFloorPopup", popupsT, "", {900, 1000});
    auto& floorPopup = ff.root->AddComponent<UpgradeFloorPopup>();
    // MakePopupFrame doesn't return its title, so it is fetched by name: the frame's name plus
    // "Title". The result is used without a check, so the frame's name and this string have to be
    // changed together.
    floorPopup.Title = ff.body->Find("UpgradeFloorPopupTitle")->GetGameObject().GetComponent<engine::Text>();
    StatTexts cells = StatRow(s, ff.body, "CurrentLevelCells", -270, "Chickens", true);
    StatTexts speed = StatRow(s, ff.body, "CurrentLevelSpeed", -400, "Speed", true);
    StatTexts production = StatRow(s, ff.body, "CurrentLevelProduction", -530, "Eggs per trip", true);
    // The left column holds the present value and the gain column goes to the NextLevel fields,
    // for all three rows.
    floorPopup.CurrentLevelCells = cells.value;
    floorPopup.NextLevelCells = cells.gain;
    floorPopup.CurrentLevelSpeed = speed.value;
    floorPopup.NextLevelSpeed = speed.gain;
    floorPopup.CurrentLevelProduction = production.value;
    floorPopup.NextLevelProduction = production.gain;
    UiButton floorUpgrade = MakeUpgradeButton(s, "FloorUpgradeButton", ff.body, kGreen);
    floorPopup.UpgradeButton = floorUpgrade.button;
    floorPopup.UpgradePrice = floorUpgrade.label;
    AddCloseButton(s, "Floor", ff, floorPopup, {900, 1000});
    // The depot's popup is wired to a button with OpensPopup, but a floor's upgrade button is a
    // SpriteButton in the world, which OpensPopup can't take. The floor manager holds the popup
    // instead.
    floorManager.UpgradeFloorPopup = &floorPopup;
    out.floorPopup = &floorPopup;

    // Depot upgrade popup.
    PopupFrame df = MakePopupFrame(s, "UpgradePipePopup", popupsT, "", {900, 1000});
    auto& depotPopup = df.root->AddComponent<UpgradePipePopup>();
    depotPopup.Title = df.body->Find("UpgradePipePopupTitle")->GetGameObject().GetComponent<engine::Text>();
    // Built without a gain, so income.gain is null and only the value is handed on.
    StatTexts income = StatRow(s, df.body, "CurrentLevelIncome", -270, "Price per egg", false);
    // The captions of this row and the next are replaced in BuildDepotClarity, which finds them by
    // these row names. To change the wording a player sees, change it there.
    StatTexts rate = StatRow(s, df.body, "DepotLevelSpeed", -400, "Truck rate", true);
    StatTexts capacity = StatRow(s, df.body, "CurrentLevelCapacity", -530, "Truck capacity", true);
    depotPopup.CurrentLevelIncome = income.value;
    depotPopup.CurrentLevelSpeed = rate.value;
    depotPopup.NextLevelSpeed = rate.gain;
    depotPopup.CurrentLevelCapacity = capacity.value;
    depotPopup.NextLevelCapacity = capacity.gain;
    UiButton depotUpgrade = MakeUpgradeButton(s, "DepotUpgradeButton", df.body, kBlue);
    depotPopup.UpgradeButton = depotUpgrade.button;
    depotPopup.UpgradePrice = depotUpgrade.label;
    AddCloseButton(s, "Depot", df, depotPopup, {900, 1000});
    OpensPopup(*depotButton.button, depotPopup);
    out.depotPopup = &depotPopup;

    // The house ads' full-screen overlay, above everything, taking all input while it shows.
    GameObject& adCanvas = Object(s, "AdOverlayCanvas", nullptr);
    auto& adCanvasComponent = adCanvas.AddComponent<engine::Canvas>();
    adCanvasComponent.sortOrder = 100;
    // The same reference as the main canvas, so a unit has the same size on both.
    adCanvasComponent.referenceResolution = kInterfaceReference;
    BuildAdOverlay(s, adCanvas.GetTransform());
    // Has to be set before BuildComforts, which looks in this canvas for the overlay by the name
    // "AdOverlay".
    out.adOverlayCanvas = &adCanvas;
    out.saveFailureBanner = &BuildSaveFailureBanner(s);
    auto& achievements = Object(s, "Achievements", nullptr).AddComponent<AchievementTracker>();
    achievements.Toast = &BuildAchievementToast(s);
    // The tracker gets the same TouchSpeedup that handles taps on the ground, so it needs no input
    // of its own.
    achievements.Touch = &touchSpeedup;
    out.achievements = &achievements;
    // These three come last because they work on the objects collected in out; a popup or
    // reference added after this point would not be seen by them.
    BuildComforts(s, out);
    BuildKeyboardControls(s, out);
    BuildReadability(s, out);
    return out;
}

} // namespace game
