/*
 * Builds the backups popup, the save code popup and the achievements grid out of the shared kit
 * pieces, and adds the buttons that lead to them. Each builder creates the widgets and stores
 * pointers to them in a component, which works with those links from then on. Texts that depend on
 * the save or on progress are created empty. The confirm box, the code preview and the
 * achievements panel start hidden. BuildSavePages runs the builders and needs the options and
 * statistics pages to exist already.
 */
#include "game/scene/SavePages.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/production/TouchSpeedup.h"
#include "game/scene/AchievementToast.h"
#include "game/scene/SceneKit.h"
#include "game/ui/AchievementTracker.h"
#include "game/ui/AchievementsGrid.h"
#include "game/ui/ListScroller.h"
#include "game/ui/RestorePopup.h"
#include "game/ui/SaveCodePopup.h"

#include <string>

namespace game {

using engine::Color;
using engine::GameObject;
using engine::HAlign;
using engine::Scene;
using engine::Transform;
using engine::Vec2;
using namespace kit;

namespace {

// These tones belong to the save pages alone; the shared palette comes from kit.
const Color kRowBack = Color::Hex(0xefe4d0);
const Color kQuiet = Color::Hex(0x8d6e63);
const Color kSoftInk = Color::Hex(0x6d4c41);

engine::Text& Line(Scene& s, std::string name, Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                   std::string_view text, float fontSize, Color color, HAlign h = HAlign::Center) {
    // Centred text is the default here, so just the left-aligned lines have to name their
    // alignment.
    return UiText(s, std::move(name), parent, anchor, position, size, text, fontSize, color, h);
}

// UP and DOWN under a list, shown only when it does not fit.
ListScroller& Scroller(Scene& s, const std::string& name, GameObject& area, Transform* buttons, float y,
                       float rowHeight, int visible) {
    // The list area and the parent of the two buttons are separate arguments, because the backups
    // list has its buttons outside it on the popup's body, while the achievements panel holds its
    // own. The y is measured from the parent's bottom edge. At 150 either side of the middle,
    // buttons 260 wide leave 40 between them.
    auto& scroller = area.AddComponent<ListScroller>();
    scroller.Area = &area;
    scroller.RowHeight = rowHeight;
    scroller.Visible = visible;
    scroller.UpButton = MakeButton(s, name + "UpButton", buttons, {0.5f, 0}, {-150, y}, {260, 96}, "UP", kSoftInk, 40).button;
    scroller.DownButton =
        MakeButton(s, name + "DownButton", buttons, {0.5f, 0}, {150, y}, {260, 96}, "DOWN", kSoftInk, 40).button;
    return scroller;
}

// The popup gets a fixed set of four row slots, however many backups there are; the scroller is
// told the same row height and count, so the two must change together.
RestorePopup& BuildRestorePopup(Scene& s, Transform& popups) {
    const Vec2 size{900, 1240};
    PopupFrame frame = MakePopupFrame(s, "RestorePopup", &popups, "BACKUPS", size);
    auto& popup = frame.root->AddComponent<RestorePopup>();
    Line(s, "RestoreInfo", frame.body, {0.5f, 1}, {0, -205}, {800, 90},
         "The saves kept on this device. Restoring one keeps your progress now as a backup.", 32, kInk);
    GameObject& list = Ui(s, "RestoreList", frame.body, {0.5f, 1}, {0, -620}, {840, 720});
    Panel(list, Color(0, 0, 0, 0), 0); // takes the drags between the rows
    // Four rows of 178 take 712 of the list's 720. Each row is 164 high, which leaves 14 between
    // neighbours.
    constexpr int kVisible = 4;
    constexpr float kRowHeight = 178;
    for (int i = 0; i < kVisible; ++i) {
        const std::string name = "RestoreRow" + std::to_string(i);
        GameObject& row = Ui(s, name, &list.GetTransform(), {0.5f, 1}, {0, -88 - kRowHeight * static_cast<float>(i)},
                             {830, 164});
        Panel(row, kRowBack, 26);
        Transform* r = &row.GetTransform();
        RestorePopup::Row slot;
        slot.Root = &row;
        // Positions are box centres, so 300 with a width of 560 and 415 with a width of 790 both
        // begin 20 from the row's left edge, and the three texts line up.
        slot.Title = &Line(s, name + "Title", r, {0, 1}, {300, -38}, {560, 50}, "", 38, kInk, HAlign::Left);
        slot.When = &Line(s, name + "When", r, {0, 1}, {300, -82}, {560, 44}, "", 30, kSoftInk, HAlign::Left);
        slot.Figures = &Line(s, name + "Figures", r, {0, 0}, {415, 34}, {790, 44}, "", 30, kInk, HAlign::Left);
        slot.Restore = MakeButton(s, name + "RestoreButton", r, {1, 1}, {-125, -58}, {220, 90}, "RESTORE", kGreen, 34)
                           .button;
        // The slot is copied into the list, so it goes in last, once all its pointers are set.
        popup.Rows.push_back(slot);
    }
    engine::Text& empty = Line(s, "RestoreEmpty", frame.body, {0.5f, 1}, {0, -420}, {800, 60},
                                 "No backups yet: the first is kept with the next save.", 34, kQuiet, HAlign::Center);
    // The note lies within the list's area, where the rows would be, and is linked here so the
    // popup can reach it.
    popup.Empty = &empty;
    popup.Scroller = &Scroller(s, "Restore", list, frame.body, 150, kRowHeight, kVisible);

    // The question before anything is replaced, over the list.
    GameObject& confirm = Ui(s, "RestoreConfirm", frame.body, {0.5f, 0.5f}, {0, -40}, {840, 560});
    Panel(confirm, kCream, 36).SetOutline(kInk, 6);
    Transform* c = &confirm.GetTransform();
    // The question and the figures are left empty for the chosen backup, while the explanation
    // under them is fixed and needs no link.
    popup.ConfirmText = &Line(s, "RestoreConfirmText", c, {0.5f, 1}, {0, -105}, {780, 120}, "", 40, kInk);
    popup.ConfirmFigures = &Line(s, "RestoreConfirmFigures", c, {0.5f, 1}, {0, -200}, {780, 50}, "", 30, kInk);
    Line(s, "RestoreConfirmInfo", c, {0.5f, 1}, {0, -290}, {760, 100},
         "Your progress now is kept as a backup, and the game starts again on this one.", 34, kSoftInk);
    popup.ConfirmButton =
        MakeButton(s, "RestoreConfirmButton", c, {0.5f, 0}, {-200, 120}, {340, 130}, "RESTORE", kGreen, 44).button;
    popup.CancelButton =
        MakeButton(s, "RestoreCancelButton", c, {0.5f, 0}, {200, 120}, {340, 130}, "CANCEL", kQuiet, 44).button;
    popup.Confirm = &confirm;
    // Hidden at first, so the popup begins with the list and not with a question.
    confirm.SetActive(false);
    AddCloseButton(s, "Restore", frame, popup, size);
    return popup;
}

// Copy and paste stand at the top and are measured from the body's upper edge; the preview below
// them is measured from its lower edge. Changing the popup's height therefore moves the two groups
// apart or together.
SaveCodePopup& BuildSaveCodePopup(Scene& s, Transform& popups) {
    const Vec2 size{900, 1240};
    PopupFrame frame = MakePopupFrame(s, "SaveCodePopup", &popups, "SAVE CODE", size);
    auto& popup = frame.root->AddComponent<SaveCodePopup>();
    Transform* b = frame.body;
    Line(s, "SaveCodeInfo", b, {0.5f, 1}, {0, -205}, {800, 90},
         "Carry your progress to another device, or keep it safe, as a text code.", 34, kInk);
    popup.CopyButton = MakeButton(s, "SaveCodeCopyButton", b, {0.5f, 1}, {0, -330}, {560, 120}, "COPY CODE", kBlue, 48).button;
    popup.CodeText = &Line(s, "SaveCodeText", b, {0.5f, 1}, {0, -425}, {800, 50}, "", 30, kSoftInk);
    popup.PasteButton =
        MakeButton(s, "SaveCodePasteButton", b, {0.5f, 1}, {0, -530}, {560, 120}, "PASTE CODE", kPurple, 48).button;
    // The status line has its own place between the paste button and the preview, so a message can
    // show whether or not the preview does.
    popup.Status = &Line(s, "SaveCodeStatus", b, {0.5f, 1}, {0, -645}, {820, 90}, "", 32, kInk);

    GameObject& preview = Ui(s, "SaveCodePreview", b, {0.5f, 0}, {0, 280}, {840, 500});
    Panel(preview, kRowBack, 30);
    Transform* p = &preview.GetTransform();
    // Both columns come from the same code, which keeps their lines level. The first pass gives
    // the device's at x -210 in green, the second the code's at 210 in purple. At 400 wide they
    // leave 20 between them in the middle.
    for (const bool isCode : {false, true}) {
        const float x = isCode ? 210.0f : -210.0f;
        const std::string side = isCode ? "Code" : "Device";
        Line(s, "SaveCode" + side + "Caption", p, {0.5f, 1}, {x, -45}, {400, 60}, isCode ? "THE CODE" : "THIS DEVICE",
               40, isCode ? kPurple : kGreen);
        // A reference into the popup, so the assignments below fill its own Side and nothing has
        // to be copied back.
        SaveCodePopup::Side& figures = isCode ? popup.Code : popup.Device;
        figures.Balance = &Line(s, "SaveCode" + side + "Balance", p, {0.5f, 1}, {x, -110}, {400, 56}, "", 38, kInk);
        figures.Floors = &Line(s, "SaveCode" + side + "Floors", p, {0.5f, 1}, {x, -165}, {400, 56}, "", 38, kInk);
        figures.Level = &Line(s, "SaveCode" + side + "Level", p, {0.5f, 1}, {x, -220}, {400, 56}, "", 38, kInk);
        figures.SuperEggs =
            &Line(s, "SaveCode" + side + "SuperEggs", p, {0.5f, 1}, {x, -275}, {400, 56}, "", 38, kInk);
    }
    Line(s, "SaveCodeReplaceInfo", p, {0.5f, 1}, {0, -335}, {800, 50},
           "This device's progress is kept as a backup.", 30, kSoftInk);
    popup.ReplaceButton =
        MakeButton(s, "SaveCodeReplaceButton", p, {0.5f, 0}, {-200, 80}, {340, 120}, "REPLACE", kGreen, 44).button;
    popup.CancelButton =
        MakeButton(s, "SaveCodeCancelButton", p, {0.5f, 0}, {200, 80}, {340, 120}, "CANCEL", kQuiet, 44).button;
    popup.Preview = &preview;
    // The two columns and the REPLACE button are children of the preview, so they are hidden with
    // it until it is activated.
    preview.SetActive(false);
    AddCloseButton(s, "SaveCode", frame, popup, size);
    return popup;
}

// The grid component sits on the statistics page itself and not on the panel, so it stays on an
// active object while the panel is hidden.
void BuildAchievementsGrid(Scene& s, Transform& stats, AchievementTracker* tracker) {
    auto& grid = stats.GetGameObject().AddComponent<AchievementsGrid>();
    grid.Tracker = tracker;
    UiButton show =
        MakeButton(s, "AchievementsButton", &stats, {0.5f, 0}, {0, 200}, {640, 110}, "ACHIEVEMENTS", kGold, 40);
    grid.ShowButton = show.button;
    grid.ShowText = show.label;

    // Over the figures while shown, down to the popup's foot.
    GameObject& panel = Ui(s, "AchievementsGrid", &stats, {0.5f, 0.5f}, {0, -60}, {860, 840});
    Panel(panel, kCream, 30);
    Transform* g = &panel.GetTransform();
    grid.Summary = &Line(s, "AchievementsSummary", g, {0, 1}, {230, -50}, {420, 60}, "", 38, kInk, HAlign::Left);
    grid.HideButton =
        MakeButton(s, "AchievementsBackButton", g, {1, 1}, {-150, -50}, {260, 84}, "FIGURES", kGold, 36).button;
    // Three rows of 210 hold cells 200 high, leaving 10 between them. The last row ends 710 below
    // the panel's top, and the scroll buttons begin at about 727, so a taller row or a fourth one
    // would run into them.
    constexpr int kVisibleRows = 3;
    constexpr float kRowHeight = 210;
    for (int row = 0; row < kVisibleRows; ++row)
        for (int col = 0; col < AchievementsGrid::kColumns; ++col) {
            // Cells are numbered row by row: with two columns, row 1 and column 1 give
            // AchievementCell3, centred 400 below the top. The x below has two positions, so a
            // third column would land on the second.
            const std::string name = "AchievementCell" + std::to_string(row * AchievementsGrid::kColumns + col);
            GameObject& cell = Ui(s, name, g, {0.5f, 1}, {col == 0 ? -212.0f : 212.0f, -190 - kRowHeight * row},
                                  {410, 200});
            Transform* c = &cell.GetTransform();
            AchievementsGrid::Cell slot;
            slot.Root = &cell;
            // The back is kept in the slot along with the texts, so a cell's colour can be changed
            // later.
            slot.Back = &Panel(cell, kRowBack, 24);
            GameObject& picture = Ui(s, name + "Picture", c, {0, 0.5f}, {58, 18}, {92, 92});
            slot.Picture = &picture.AddComponent<engine::Image>();
            slot.Picture->SetRaycastTarget(false);
            slot.Name = &Line(s, name + "Name", c, {0, 1}, {257, -34}, {290, 44}, "", 28, kInk, HAlign::Left);
            slot.Description = &Line(s, name + "Description", c, {0, 1}, {257, -88}, {290, 62}, "", 22, kSoftInk,
                                     HAlign::Left);
            slot.Progress = &Line(s, name + "Progress", c, {0.5f, 0}, {0, 48}, {390, 40}, "", 26, kInk);
            GameObject& back = Ui(s, name + "BarBack", c, {0.5f, 0}, {0, 18}, {370, 16});
            Panel(back, Color(0, 0, 0, 0.15f), 8).SetRaycastTarget(false);
            GameObject& bar = Ui(s, name + "Bar", &back.GetTransform(), {0.5f, 0.5f}, {0, 0}, {370, 16});
            // The bar has the full size of its track, and the horizontal fill decides how much of
            // it is drawn, so progress never needs a change of width.
            slot.Bar = &Panel(bar, kGold, 8);
            slot.Bar->SetFillMethod(engine::FillMethod::Horizontal);
            slot.Bar->SetRaycastTarget(false);
            grid.Cells.push_back(slot);
        }
    // The panel itself is the scroll area here, and the scroll buttons are its children, so they
    // hide with it.
    grid.Scroller = &Scroller(s, "Achievements", panel, g, 65, kRowHeight, kVisibleRows);
    grid.Grid = &panel;
    panel.SetActive(false);
}

} // namespace

void BuildSavePages(Scene& s, Transform& popups, GameSceneObjects& out) {
    Transform* options = popups.Find("OptionsPage");
    Transform* stats = popups.Find("StatsPage");
    // Checked before anything is built, so a missing page leaves no popup behind that no button
    // could open.
    if (!options || !stats) return;
    // The popups come first because the buttons below are wired to them by reference.
    RestorePopup& restore = BuildRestorePopup(s, popups);
    SaveCodePopup& code = BuildSaveCodePopup(s, popups);
    // Centred 195 either side of the middle, the two buttons of 360 leave 30 between them.
    UiButton backups = MakeButton(s, "BackupsButton", options, {0.5f, 0}, {-195, 160}, {360, 100}, "BACKUPS", kBlue, 40);
    OpensPopup(*backups.button, restore, PopupButton::Action::Open);
    UiButton codes = MakeButton(s, "SaveCodeButton", options, {0.5f, 0}, {195, 160}, {360, 100}, "SAVE CODE", kBlue, 40);
    OpensPopup(*codes.button, code, PopupButton::Action::Open);
    // The tracker's pointer is read once here, so it must be set in the scene's objects before
    // this call.
    BuildAchievementsGrid(s, *stats, out.achievements.Get());
}

} // namespace game
