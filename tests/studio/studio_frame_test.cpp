// The editor's main frame and command table without a window: the status line's formats, the
// window's placement, every command routed or greyed, the accelerators, the toolbar's order, the
// command hook, File Open through the preview dialog (a file that fails leaves the scene), the
// preview's camera fit and renderer, and PickColour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <SDL_keycode.h>

#include "platform/appkit/appkit_dialogs.h"
#include "platform/fs.h"
#include "studio/GfxFileDlg.h"
#include "studio/MainFrm.h"
#include "studio/TagDialogs.h"
#include "studio/studio_tags.h"
#include "studio/command_table.h"
#include "studio/resource.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"
#include "studio_fix.h"

namespace {

namespace appkit = plat::appkit;

// --- Status line ---

TEST(StudioStatusLine, TheStartState) {
    StatusLineState s;
    std::string animation;
    EXPECT_EQ(studio_status_line(s, &animation),
              "SEL: None   ANIM: None  FRAME: 0, 1  STEP: 1  NCP: 0.001  FCP: 20000  VIEW: Free  ");
    EXPECT_EQ(animation, "None");
}

TEST(StudioStatusLine, ASelectedNodeOfANamedModel) {
    StatusLineState s;
    s.selectedName = "turret";
    s.modelName = "icmk2";
    s.moveStep = 0.5f;
    s.nearClip = 0.25f;
    s.farClip = 1500.0f;
    s.viewName = "Top";
    EXPECT_EQ(studio_status_line(s),
              "SEL: turret (icmk2)  ANIM: None  FRAME: 0, 1  STEP: 0.5  NCP: 0.25  FCP: 1500  VIEW: Top  ");
    s.animationName = "open %s doors";  // names are never formats
    s.frameCount = 40;
    s.frame = 9;
    std::string animation;
    EXPECT_EQ(studio_status_line(s, &animation),
              "SEL: turret (icmk2)  ANIM: open %s doors  FRAME: 40, 10  STEP: 0.5  NCP: 0.25  FCP: 1500  VIEW: Top  ");
    EXPECT_EQ(animation, "open %s doors");
    // An animation without a selection is not shown.
    s.selectedName = nullptr;
    EXPECT_EQ(studio_status_line(s, &animation).substr(0, 24), "SEL: None   ANIM: None  ");
}

TEST(StudioStatusLine, EachDrawingMode) {
    StatusLineState s;
    s.cursor = Vector3(4, 6, -1);
    s.points = {Vector3(1, 2, 3), Vector3(0, 0, 0), Vector3(3, 4, 0)};
    const std::string tail = "STEP: 1  NCP: 0.001  FCP: 20000  VIEW: Free  ";
    const std::map<int, std::string> expected = {
        {0, "SEL: None   ANIM: None  FRAME: 0, 1  " + tail},
        {1, tail + "Draw: Line  C: (3.00,4.00,-4.00)  L: 5.00"},
        {2, tail + "Draw: Box  C: (3.00,4.00,-4.00)"},
        {3, tail + "Draw: Poly  C: (3.00,4.00,-4.00)"},
        {4, "SEL: None   ANIM: None  FRAME: 0, 1  " + tail},
    };
    for (const auto& [mode, line] : expected) {
        s.drawingMode = mode;
        EXPECT_EQ(studio_status_line(s), line) << mode;
    }
    // A line with one point has no segment yet.
    s.drawingMode = 1;
    s.points = {Vector3(4, 6, -1)};
    EXPECT_EQ(studio_status_line(s), tail + "Draw: Line  C: (0.00,0.00,0.00)  L: 0.00");
}

// --- Placement ---

TEST(StudioPlacement, CentredInTheWorkAreaAndNeverNegative) {
    struct Case {
        int w, h, x, y;
    } cases[] = {{1024, 768, 112, 84}, {1280, 1024, 240, 212}, {801, 603, 0, 1},
                 {640, 480, 0, 0},     {799, 599, 0, 0},       {100, 2000, 0, 700}};
    for (const Case& c : cases) {
        int x = -9, y = -9;
        studio_frame_placement(c.w, c.h, x, y);
        EXPECT_EQ(x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(y, c.y) << c.w << "x" << c.h;
    }
}

// --- Command table ---

TEST(StudioCommandTable, TheMenuHoldsThePartsTextsAndEveryFixedCommand) {
    const auto menu = studio_main_menu();
    std::vector<std::string> tops;
    for (const auto& m : menu) tops.push_back(m.text);
    EXPECT_EQ(tops, (std::vector<std::string>{"&File", "&Draw", "&Model", "&Animations", "&View", "&Effects", "&Lights",
                                              "&Help"}));
    struct F : appkit::Frame {} frame;
    frame.Menu() = menu;
    const std::map<int, std::string> texts = {
        {57601, "&Open...\tCtrl+O"}, {33029, "Load New Textrue"},  {32895, "&Enviroment"},
        {32991, "Polygon Sides.."},  {32985, "&Isometric\tAlt-F8"}, {57664, "&About zqStudio..."},
        {32943, "Type &1 (Bitmap)"}, {33033, "320 x 240"}};
    for (const auto& [id, text] : texts) {
        const appkit::MenuItem* item = frame.FindMenuItem(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->text, text);
    }
    // Feet, 1x and Interpolation are checked at start, as the menu resource says.
    for (int id : {32838, 32826, 32832}) EXPECT_TRUE(frame.FindMenuItem(id)->checked) << id;
    for (int id : {32837, 32904, 32827}) EXPECT_FALSE(frame.FindMenuItem(id)->checked) << id;
    // Toolbar-only commands are in no menu.
    for (int id : {32798, 32809, 32775, 33019}) EXPECT_EQ(frame.FindMenuItem(id), nullptr) << id;
    const appkit::MenuItem popup = studio_view_type_popup();
    ASSERT_EQ(popup.items.size(), 8u);
    EXPECT_EQ(popup.items[0].id, 32978);
    EXPECT_EQ(popup.items[0].text, "&Free\tAlt-F1");
    EXPECT_EQ(popup.items[7].id, 32985);
}

TEST(StudioCommandTable, AcceleratorsLeadToTheirCommands) {
    using A = appkit::Accelerator;
    const auto keys = studio_accelerators();
    auto find = [&](int key, int mods) {
        for (const A& a : keys)
            if (a.key == key && a.modifiers == mods) return a.id;
        return 0;
    };
    struct Case {
        int key, mods, id;
    } cases[] = {{SDLK_o, A::Ctrl, 57601},           {SDLK_n, A::Ctrl, 57600},          {SDLK_n, 0, 32796},
                 {SDLK_n, A::Shift, 32910},          {SDLK_n, A::Ctrl | A::Shift, 32923}, {SDLK_z, 0, 32884},
                 {SDLK_z, A::Ctrl, 57643},           {SDLK_F5, A::Ctrl, 32774},         {SDLK_F5, 0, 32825},
                 {SDLK_F5, A::Alt, 32982},           {SDLK_F1, A::Alt, 32978},          {SDLK_F8, A::Alt, 32985},
                 {SDLK_F8, 0, 33013},                {SDLK_F9, 0, 33006},               {SDLK_TAB, 0, 33014},
                 {SDLK_RETURN, 0, 33019},            {SDLK_ESCAPE, 0, 32925},           {SDLK_SPACE, 0, 32975},
                 {SDLK_PAGEUP, A::Ctrl, 32920},      {SDLK_PAGEUP, 0, 33012},           {SDLK_INSERT, A::Shift, 57637},
                 {SDLK_BACKSPACE, A::Alt, 57643},    {SDLK_F6, A::Shift, 57681},        {SDLK_s, A::Ctrl, 57603}};
    for (const Case& c : cases) EXPECT_EQ(find(c.key, c.mods), c.id) << c.key << "+" << c.mods;
    // No key is given twice.
    std::set<std::pair<int, int>> seen;
    for (const A& a : keys) EXPECT_TRUE(seen.insert({a.key, a.modifiers}).second) << a.key << "+" << a.modifiers;
}

TEST(StudioCommandTable, ToolbarOrderAndTooltips) {
    const auto bar = studio_toolbar();
    std::string order;
    for (const auto& b : bar) order += b.separator() ? "|" : std::to_string(b.id) + " ";
    EXPECT_EQ(order,
              "57600 57601 57603 |32798 32809 32797 32796 |32884 |32771 32773 |32774 |32824 32786 32974 32864 32865 "
              "32787 |32901 32948 |32779 32780 32776 32800 32781 32775 |32777 32931 32782 32783 32935 |57664 ");
    auto tip = [&](int id) {
        for (const auto& b : bar)
            if (b.id == id) return b.tooltip;
        return std::string("?");
    };
    EXPECT_EQ(tip(57601), "Open...");
    EXPECT_EQ(tip(32798), "Select Object");
    EXPECT_EQ(tip(32948), "Play Shockwave");  // its own name, not the menu's "Single"
    EXPECT_EQ(tip(57664), "About zqStudio...");
}

TEST(StudioCommandTable, UpdateRules) {
    using R = CommandRule;
    EXPECT_EQ(studio_command_rule(32987), R::SceneNotEmptyAndPath);
    EXPECT_EQ(studio_command_rule(57603), R::SceneNotEmpty);
    EXPECT_EQ(studio_command_rule(32990), R::SingleModel);
    EXPECT_EQ(studio_command_rule(33028), R::SingleModel);
    EXPECT_EQ(studio_command_rule(32771), R::Always);
    EXPECT_EQ(studio_command_rule(12345), R::Always);
    struct Case {
        R rule;
        int models;
        bool path;
        bool pass;
    } cases[] = {{R::Always, 0, false, true},          {R::SceneNotEmpty, 0, true, false},
                 {R::SceneNotEmpty, 2, false, true},   {R::SceneNotEmptyAndPath, 1, false, false},
                 {R::SceneNotEmptyAndPath, 1, true, true}, {R::SingleModel, 1, false, true},
                 {R::SingleModel, 2, true, false},     {R::SingleModel, 0, false, false}};
    for (const Case& c : cases) EXPECT_EQ(studio_rule_passes(c.rule, c.models, c.path), c.pass);
}

// --- The frame in a windowless application ---

using StudioFrame = studiotest::StudioApp;

TEST_F(StudioFrame, EveryCommandIsRoutedOrGreyedAsListed) {
    // The commands whose handlers exist now; the others show greyed until theirs come.
    // (Save, Save As, Validate Scene and Ground Reposition wait for a scene or a selection.)
    const std::set<int> live = {57600, 57601, 57665, 57664, 59392, 59393, 32771, 32773, 32774, 32787, 32958,
                                32864, 32865, 32806, 32884, 33005, 32791, 32793, 32794, 32782, 32783,
                                32796, 32797, 32798, 32809, 32810, 32811, 32824, 32905, 32906, 32913,
                                32925, 32975,
                                // tags: the tools need one model, Jump to nearest point a tool
                                32891, 32993, 32930, 32991, 33007, 33008, 33009, 33010, 33011, 33012, 33019,
                                // cameras and views (the second display's items, Dual Head View and the
                                // view-type pop-up wait for a second display or the mouse; 2D Rotation
                                // Angle for an axis view; Model Info for a scene), the lights dialog
                                32799, 32814, 32815, 32816, 33033, 32885, 32907, 32908, 32910, 32911, 32912,
                                32914, 32915, 32916, 32917, 32918, 32919, 32920, 32921, 32922, 32923, 32924,
                                32976, 32977, 32978, 32979, 32980, 32981, 32982, 32983, 32984, 32985, 33013,
                                33015, 33016, 32935, 32928,
                                // the value dialogs of the display settings, the length units
                                32927, 33032, 32837, 32838, 32904,
                                // shots, playback, animations, background, grid and mipmaps (Load New
                                // Textrue and Restore Base Textures wait for one model)
                                32777, 32931, 32826, 32827, 32831, 32828, 32829, 32832, 32775, 32779, 32776,
                                32800, 32781, 32780, 32853, 32926, 32973, 32848, 32929, 32882,
                                // the effect settings dialogs and the special-effect presets (XPL
                                // Preset Load waits for a model)
                                32934, 32937, 32940, 32945, 32947, 32955, 32957, 32960, 32967, 33024,
                                33026, 33027, 33030,
                                // the effect toggles and types, Destroy Object and bump mapping
                                32892, 32894, 32895, 32901, 32933, 32936, 32942, 32943, 32944, 32946, 32948,
                                32949, 32950, 32951, 32954, 32956, 32959, 32962, 32964, 32966, 32968, 33023,
                                33025};
    std::set<int> ids;
    for (const CommandRow& row : studio_command_table())
        if (row.id != 0) ids.insert(row.id);
    for (int id : ids) EXPECT_EQ(app_->UpdateCommand(id).enabled, live.count(id) != 0) << id;
    for (int id : live) EXPECT_TRUE(ids.count(id)) << id;
    // The instance and node items are the view's; an animation item is greyed while no selected
    // instance has that animation.
    for (int id : {2000, 2999, 3000, 4000}) EXPECT_TRUE(app_->UpdateCommand(id).enabled);
    EXPECT_FALSE(app_->UpdateCommand(1000).enabled);
    // The recent files are greyed while the list is empty.
    EXPECT_FALSE(app_->UpdateCommand(57616).enabled);
}

TEST_F(StudioFrame, ModelSwitchesAreCheckedByTheFrameAndApplyToTheCurrentModel) {
    ASSERT_NE(app_->OpenDocumentFile(path("ship.3d")), nullptr);
    EXPECT_EQ(view()->currentModel, 0);
    for (int id : {ID_BOUNDING_BOXES, ID_MATRICES, ID_NORMALS}) {
        frame()->OnInitMenu();
        EXPECT_FALSE(frame()->FindMenuItem(id)->checked);
        EXPECT_TRUE(app_->RouteCommand(id));
        frame()->OnInitMenu();
        EXPECT_TRUE(frame()->FindMenuItem(id)->checked) << id;
        EXPECT_TRUE(app_->UpdateCommand(id).checked);
    }
    zqModel* m = doc()->GetModel(0);
    EXPECT_TRUE(m->displayFlags & DISPLAY_BOX);
    EXPECT_TRUE(m->displayFlags & DISPLAY_AXES);
    app_->RouteCommand(ID_BOUNDING_BOXES);
    EXPECT_FALSE(m->displayFlags & DISPLAY_BOX);
    app_->RouteCommand(ID_MATRICES);
    app_->RouteCommand(ID_NORMALS);
    EXPECT_FALSE(ShowNormals);
}

TEST_F(StudioFrame, TheStatusPaneFollowsTheView) {
    frame()->OnUpdateStatus();
    EXPECT_EQ(frame()->StatusTexts()[0],
              "SEL: None   ANIM: None  FRAME: 0, 1  STEP: 1  NCP: 0.001  FCP: 20000  VIEW: Free  ");
    ASSERT_NE(app_->OpenDocumentFile(path("ship.3d")), nullptr);
    view()->selectedNode = doc()->GetModel(0);
    view()->moveStep = 2.5f;
    frame()->animationFrameCount = 12;
    frame()->animationFrame = 3;
    frame()->OnUpdateStatus();
    const std::string line = frame()->StatusTexts()[0];
    EXPECT_EQ(line.substr(0, line.find("NCP: ") + 5), "SEL: " + doc()->GetModel(0)->name + " (" + doc()->GetModelName(0) +
                                                    ")  ANIM: None  FRAME: 12, 4  STEP: 2.5  NCP: ");
    EXPECT_EQ(frame()->AnimationName(), "None");
    // The next model opened starts with no animation's frames: the old count goes.
    view()->animationFrameCount = 24;
    view()->animationFrame = 0;
    view()->ShowAnimationFrame();
    ASSERT_NE(app_->OpenDocumentFile(path("pair.3dg")), nullptr);
    frame()->OnUpdateStatus();
    EXPECT_EQ(frame()->StatusTexts()[0].substr(0, 36), "SEL: None   ANIM: None  FRAME: 0, 1 ");
}

// A picked node shows under its own name, also deep in the tree; the root under its file's name.
TEST_F(StudioFrame, ThePickedNodeShowsUnderItsOwnName) {
    ModelWriterNode root = studiotest::box_node("body");
    ModelWriterNode arm = studiotest::box_node("arm", Vector3(2, 0, 0));
    arm.children.push_back(studiotest::box_node("claw", Vector3(3, 0, 0)));
    root.children.push_back(arm);
    testsupport::write_file(dir_ / "tagwork.3d", write_model(root));
    ASSERT_NE(app_->OpenDocumentFile(path("tagwork.3d")), nullptr);
    zqModel* body = doc()->GetModel(0);
    const std::pair<const char*, const char*> picks[] = {{"body", "tagwork"}, {"arm", "arm"}, {"claw", "claw"}};
    for (const auto& [node_name, shown] : picks) {
        zqModel* node = body->FindChild(node_name);
        ASSERT_NE(node, nullptr) << node_name;
        view()->SelectObject(node, 0);
        frame()->OnUpdateStatus();
        const std::string line = frame()->StatusTexts()[0];
        EXPECT_EQ(line.substr(0, line.find("  ANIM")), std::string("SEL: ") + shown + " (" + doc()->GetModelName(0) + ")");
    }
}

// "Tag kept 4 of 6 points" is news of the tag just finished: the next command takes it off the
// head of the status line, and so do a Save and an Open (also one that is not a command: a
// file dropped on the window).
TEST_F(StudioFrame, TheNoteOnAFinishedTagGoesWithTheNextCommandSaveOrOpen) {
    testsupport::write_file(dir_ / "tagwork.3d", studiotest::box_model());
    ASSERT_NE(app_->OpenDocumentFile(path("tagwork.3d")), nullptr);
    const int sides = PolygonSides;
    PolygonSides = 6;
    appkit::SetDialogHandler([](appkit::Dialog& d) {
        if (d.Title() != "Tag Properties") return d.PressEscape();
        d.SetItemText(TagPropertiesDialog::kTagName, "ANIMATE-FLARE");
        d.PressEnter();
    });
    const std::string note = "Tag kept 4 of 6 points: a quad has 4 corners";
    auto status = [&] {
        frame()->OnUpdateStatus();
        return frame()->StatusTexts()[0];
    };
    auto draw_hexagon = [&] {
        view()->OnMouseMove(0, 160, 120);
        ASSERT_TRUE(app_->RouteCommand(ID_DRAW_POLYGON));
        ASSERT_TRUE(app_->RouteCommand(ID_PLACE_POINT));
        view()->OnMouseMove(0, 200, 150);
        ASSERT_TRUE(app_->RouteCommand(ID_PLACE_POINT));  // finishes the tag
        ASSERT_EQ(status().substr(0, note.size()), note);
    };
    const struct {
        const char* what;
        std::function<void()> act;
    } nexts[] = {
        {"a command", [&] { app_->RouteCommand(ID_ZOOM_EXTENTS); }},
        {"Save", [&] { app_->RouteCommand(ID_FILE_SAVE_GROUP); }},
        {"an Open", [&] { app_->RouteCommand(appkit::ID_FILE_MRU_FIRST); }},
        {"a dropped file", [&] { app_->OpenDocumentFile(path("ship.3d")); }},
    };
    for (const auto& next : nexts) {
        ASSERT_NO_FATAL_FAILURE(draw_hexagon()) << next.what;
        next.act();
        EXPECT_EQ(status().find("Tag kept"), std::string::npos) << next.what << ": " << status();
        EXPECT_EQ(status().substr(0, 5), "SEL: ") << next.what;
        if (doc()->GetModelCount() == 0 || doc()->GetPathName() != path("tagwork.3d"))
            ASSERT_NE(app_->OpenDocumentFile(path("tagwork.3d")), nullptr);
    }
    PolygonSides = sides;
}

TEST_F(StudioFrame, FileOpenChangesTheFolderAndAFileThatFailsLeavesTheScene) {
    testsupport::ScopedCwd cwd(StartFolder);
    testsupport::write_file(dir_ / "other/ship.3d", studiotest::box_model());
    std::string typed = dir_ / "other/ship.3d";
    appkit::SetDialogHandler([&](appkit::Dialog& d) {
        auto& f = dynamic_cast<appkit::FileDialog&>(d);
        EXPECT_EQ(f.Title(), "Open");
        EXPECT_EQ(f.Filters().size(), 3u);
        f.NameText() = typed;
        f.PressEnter();
    });
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_OPEN));
    EXPECT_EQ(doc()->GetModelCount(), 1);
    EXPECT_EQ(plat::fs_current_directory(), dir_ / "other");
    EXPECT_EQ(doc()->GetPathName(), dir_ / "other/ship.3d");
    // A missing file and a damaged one: the message, and the scene and path as they were.
    for (const std::string& bad : {std::string("nothere.3d"), dir_ / "badmagic.3d"}) {
        messages_.clear();
        typed = bad;
        EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_OPEN));
        EXPECT_EQ(doc()->GetModelCount(), 1) << bad;
        EXPECT_EQ(doc()->GetPathName(), dir_ / "other/ship.3d");
        EXPECT_FALSE(messages_.empty());
    }
    // Cancel does nothing.
    appkit::SetDialogHandler([](appkit::Dialog& d) { d.PressEscape(); });
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_OPEN));
    EXPECT_EQ(doc()->GetModelCount(), 1);
    // File New empties it.
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_NEW));
    EXPECT_EQ(doc()->GetModelCount(), 0);
    EXPECT_EQ(view()->selectedNode, nullptr);
}

TEST_F(StudioFrame, TheCommandHookSeesEveryCommandFirst) {
    EXPECT_FALSE(frame()->PreRouteCommand(ID_ZOOM_EXTENTS));  // passed on to the routing
    EXPECT_FALSE(frame()->PreRouteCommand(57616));            // the framework opens recent files
    EXPECT_FALSE(frame()->PreRouteCommand(1003));             // no run-time menu built yet
    EXPECT_TRUE(studio_is_dynamic_command(1000));
    EXPECT_TRUE(studio_is_dynamic_command(2999));
    EXPECT_TRUE(studio_is_dynamic_command(3999));
    EXPECT_TRUE(studio_is_dynamic_command(4999));
    EXPECT_TRUE(studio_is_dynamic_command(32906));
    EXPECT_FALSE(studio_is_dynamic_command(999));
    EXPECT_FALSE(studio_is_dynamic_command(5000));
    EXPECT_FALSE(studio_is_dynamic_command(32884));
}

// --- Preview ---

TEST(StudioPreviewFit, TheCameraFitsTheLargestCoordinateOfTheBox) {
    PreviewCamera c;
    studio_preview_fit(c, {}, 222, 221);
    EXPECT_FLOAT_EQ(c.distance, 5.0f);
    EXPECT_FLOAT_EQ(c.angleX, -45.0f);
    EXPECT_FLOAT_EQ(c.angleY, 45.0f);
    EXPECT_FLOAT_EQ(c.angleZ, 0.0f);
    EXPECT_FLOAT_EQ(c.viewport.far, 1000.0f);
    EXPECT_FLOAT_EQ(c.viewport.near, 0.005f);
    EXPECT_EQ(c.viewport.width, 222);
    EXPECT_EQ(c.viewport.height, 221);
    EXPECT_FLOAT_EQ(c.viewport.fov, 60.0f);

    const float k = 2.0f * (std::tan(30.0f * 0.017453292f) + 1.0f);
    // Two boxes: the centre is the middle of their union; the distance follows the largest
    // maximum co-ordinate (x here), not the size.
    studio_preview_fit(c, {{Vector3(10, 0, 0), Vector3(100, 10, 5)}, {Vector3(20, -4, 1), Vector3(30, 2, 2)}}, 100, 80);
    EXPECT_FLOAT_EQ(c.centreX, 55.0f);
    EXPECT_FLOAT_EQ(c.centreY, 3.0f);
    EXPECT_FLOAT_EQ(c.distance, k * 100.0f);
    EXPECT_FLOAT_EQ(c.viewport.near, k * 0.1f);
    EXPECT_FLOAT_EQ(c.viewport.far, k * 1000.0f);
    // A box far on the negative side has no positive co-ordinate: the least distance.
    studio_preview_fit(c, {{Vector3(-502, -502, -502), Vector3(-498, -498, -498)}}, 100, 80);
    EXPECT_FLOAT_EQ(c.distance, 0.001f);
    EXPECT_FLOAT_EQ(c.viewport.near, 0.001f);
    EXPECT_FLOAT_EQ(c.viewport.far, 1000.0f);
    EXPECT_FLOAT_EQ(c.centreX, -500.0f);
}

TEST_F(StudioFrame, ThePreviewLoadsDrawsAndGivesTheEnginesRendererBack) {
    ASSERT_NE(MainRenderer, nullptr);
    ASSERT_EQ(RendererList, MainRenderer);
    CGfxFileDlg dialog(true, ".3d", "", 0, "Model Files (*.3d)|*.3d|Group Files (*.3dg)|*.3dg|All Files (*.*)|*.*||");
    dialog.SetFolder(StartFolder);
    dialog.SetFilterIndex(2);
    std::vector<size_t> counts;
    std::vector<int> pictures;
    GfxD3D* during = nullptr;
    appkit::SetDialogHandler([&](appkit::Dialog&) {
        during = dialog.Renderer();
        EXPECT_EQ(RendererList, MainRenderer);  // the editor's renderer stays current between draws
        for (const char* name : {"ship.3d", "pair.3dg", "grey.bmp", "holes.3dg"}) {
            const auto& e = dialog.Entries();
            const auto it = std::find_if(e.begin(), e.end(), [&](const auto& x) { return x.name == name; });
            ASSERT_NE(it, e.end()) << name;
            dialog.ClickEntry(static_cast<size_t>(it - e.begin()), false);
            dialog.RunPending();
            dialog.OnIdleDialog();
            counts.push_back(dialog.Models().size());
            pictures.push_back(dialog.PreviewPictureWidth());
            EXPECT_EQ(RendererList, MainRenderer);
            EXPECT_EQ(CurrentRenderer, MainRenderer);
        }
        dialog.PressEscape();
    });
    EXPECT_EQ(dialog.DoModal(), appkit::IDCANCEL);
    ASSERT_NE(during, nullptr);
    EXPECT_NE(during, MainRenderer);
    EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 0, 1}));
    EXPECT_EQ(pictures, (std::vector<int>{kPreviewWidth, kPreviewWidth, 0, kPreviewWidth}));
    // Closed: no preview renderer and no models; the view draws with its own renderer.
    EXPECT_EQ(dialog.Renderer(), nullptr);
    EXPECT_TRUE(dialog.Models().empty());
    EXPECT_EQ(RendererList, MainRenderer);
    EXPECT_EQ(RendererList->next, nullptr);
    EXPECT_EQ(view()->RenderFrame(), 1);
}

TEST_F(StudioFrame, APreviewRendererThatCannotStartIsReportedAndTheDialogStillWorks) {
    plat::d3d::set_driver_factory([](plat::d3d::Driver**) { return plat::d3d::kErrGeneric; });
    CGfxFileDlg dialog(true, ".3d", "", 0, "Model Files (*.3d)|*.3d||");
    dialog.SetFolder(StartFolder);
    appkit::SetDialogHandler([&](appkit::Dialog&) {
        dialog.NameText() = "ship";
        dialog.PressEnter();
    });
    EXPECT_EQ(dialog.DoModal(), appkit::IDOK);
    EXPECT_EQ(dialog.GetPathName(), path("ship.3d"));
    EXPECT_NE(std::find(messages_.begin(), messages_.end(), kPreviewStartFailed), messages_.end());
    EXPECT_EQ(RendererList, MainRenderer);
}

// --- Colours ---

TEST(StudioPickColour, OkGivesTheChosenColourOpaqueAndCancelKeepsItWhole) {
    uint32_t shown = 0;
    appkit::SetDialogHandler([&](appkit::Dialog& d) {
        auto& c = dynamic_cast<appkit::ColourDialog&>(d);
        shown = c.GetColor();
        c.SetColor(0x00FF8040);  // blue ff, green 80, red 40
        c.PressEnter();
    });
    EXPECT_EQ(PickColour(0x80112233), 0xFF4080FFu);
    EXPECT_EQ(shown, 0x00332211u);  // red and blue swapped for the chooser
    appkit::SetDialogHandler([](appkit::Dialog& d) {
        dynamic_cast<appkit::ColourDialog&>(d).SetColor(0x00FFFFFF);
        d.PressEscape();
    });
    EXPECT_EQ(PickColour(0x80112233), 0x80112233u);

    // A colour button stores the pick.
    appkit::SetDialogHandler([](appkit::Dialog& d) {
        if (auto* c = dynamic_cast<appkit::ColourDialog*>(&d)) {
            c->SetColor(0x000000FF);
            c->PressEnter();
            return;
        }
        d.Click(7);
        d.RunPending();
        d.PressEnter();
    });
    uint32_t colour = 0x00000000;
    appkit::Dialog grid("Grid");
    ColourButton button;
    button.Attach(grid, 7, "Colour", &colour);
    EXPECT_EQ(grid.DoModal(), appkit::IDOK);
    EXPECT_EQ(colour, 0xFFFF0000u);
    appkit::SetDialogHandler(nullptr);
}

}  // namespace
