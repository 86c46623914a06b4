// appkit's mouse side without a window: the flags of a message (compared whole), the base view
// turning mouse messages into its handlers (double click after its press), the cursor shape kept,
// and a pop-up menu waiting at its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appkit/appkit.h"

namespace {

namespace appkit = plat::appkit;
using plat::WindowMessage;
using plat::WindowMessageKind;

// Builds one message at the fixed point 12,34, which is why each call recorded below ends in those
// numbers. button is the one that changed (0 left, 1 right, 2 middle), while buttons is the mask
// of those held.
WindowMessage mouse(WindowMessageKind kind, int button, int buttons, bool shift = false, bool ctrl = false,
                    int clicks = 1) {
    WindowMessage m;
    m.kind = kind;
    m.button = button;
    m.buttons = buttons;
    m.shift = shift;
    m.ctrl = ctrl;
    m.clicks = clicks;
    m.x = 12;
    m.y = 34;
    return m;
}

TEST(AppkitMouse, FlagsFromTheButtonsHeldAndTheKeys) {
    // Expected flags add 1 for left, 2 for right, 4 for shift and 8 for ctrl, so right with both
    // keys is 2 + 4 + 8 = 14. The mask can't be passed through as it is: its 4 means the middle
    // button, but a 4 in the flags means shift.
    struct Case {
        int buttons;
        bool shift, ctrl;
        int flags;
    } cases[] = {
        {0, false, false, 0},  {1, false, false, 1}, {2, false, false, 2},  {2, true, false, 6},
        {2, false, true, 10},  {2, true, true, 14},  {3, false, false, 3},  {4, false, false, 0},  // middle: no flag
        {0, true, false, 4},
    };
    for (const Case& c : cases) {
        WindowMessage m = mouse(WindowMessageKind::MouseMove, 0, c.buttons, c.shift, c.ctrl);
        EXPECT_EQ(appkit::MouseFlagsOf(m), c.flags) << c.buttons << c.shift << c.ctrl;
    }
}

// Writes each handler call down as text, such as "move 5 12,34", so one vector comparison checks
// handler, flags, position and order together.
struct Recorder : appkit::View {
    std::vector<std::string> calls;
    void record(const char* what, int flags, int x, int y) {
        calls.push_back(std::string(what) + " " + std::to_string(flags) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnMouseMove(int f, int x, int y) override { record("move", f, x, y); }
    void OnLButtonDown(int f, int x, int y) override { record("ldown", f, x, y); }
    void OnLButtonUp(int f, int x, int y) override { record("lup", f, x, y); }
    void OnLButtonDblClk(int f, int x, int y) override { record("ldbl", f, x, y); }
    void OnRButtonDown(int f, int x, int y) override { record("rdown", f, x, y); }
    void OnRButtonUp(int f, int x, int y) override { record("rup", f, x, y); }
};

TEST(AppkitMouse, TheViewGetsEachMessageAtItsHandler) {
    Recorder v;
    v.OnMessage(mouse(WindowMessageKind::MouseButtonDown, 0, 1));
    v.OnMessage(mouse(WindowMessageKind::MouseMove, 0, 1, true));
    // The mask is already 0 on release, so the expected flags are 0 too.
    v.OnMessage(mouse(WindowMessageKind::MouseButtonUp, 0, 0));
    // A message with clicks at 2 yields two calls, the ordinary press and then the double click,
    // both with the same flags.
    v.OnMessage(mouse(WindowMessageKind::MouseButtonDown, 0, 1, false, false, 2));
    v.OnMessage(mouse(WindowMessageKind::MouseButtonDown, 1, 2, false, true));
    v.OnMessage(mouse(WindowMessageKind::MouseButtonUp, 1, 0));
    v.OnMessage(mouse(WindowMessageKind::MouseButtonDown, 2, 4));  // middle button: no handler
    v.OnMessage(mouse(WindowMessageKind::MouseWheel, 0, 0));
    // Eight messages give seven calls: the middle press and the wheel add none, the double click
    // adds one. A stray call would fail here as well.
    EXPECT_EQ(v.calls, (std::vector<std::string>{"ldown 1 12,34", "move 5 12,34", "lup 0 12,34", "ldown 1 12,34",
                                                 "ldbl 1 12,34", "rdown 10 12,34", "rup 0 12,34"}));
}

TEST(AppkitMouse, CursorShapeAndPopupWithoutAWindow) {
    Recorder v;
    EXPECT_EQ(v.Cursor(), appkit::CursorShape::Arrow);
    v.SetCursor(appkit::CursorShape::Cross);
    EXPECT_EQ(v.Cursor(), appkit::CursorShape::Cross);
    v.SetCursorPos(5, 5);  // nothing to move without a window

    struct A : appkit::App {
        A() : App("mousetest") {}
        bool InitInstance() override { return true; }
    } app;
    // The view needs its app before TrackPopupMenu, since the pending menu is read back from the
    // app.
    v.Attach(nullptr, &app, nullptr);
    EXPECT_EQ(app.PendingPopup(), nullptr);
    v.TrackPopupMenu(appkit::MenuItem::Popup("Nodes", {appkit::MenuItem::Command("Root", 2999)}), 40, 50);
    // ASSERT stops the test here on null, because the next line dereferences the pointer.
    ASSERT_NE(app.PendingPopup(), nullptr);
    EXPECT_EQ(app.PendingPopup()->items[0].id, 2999);
    EXPECT_EQ(app.PopupX(), 40);
    EXPECT_EQ(app.PopupY(), 50 + app.ViewTop());  // window pixels: below the bars
    app.ClosePopup();
    EXPECT_EQ(app.PendingPopup(), nullptr);
}

}  // namespace
