// The model information dialog and the small value dialogs: lengths per unit, the node tree with
// duplicate names, textures listed once by whole name, totals, Select, the resize rule, the layout
// kept in the profile (its entries' format and the zero rule), and the range and number prompts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/appkit/appkit_dialogs.h"
#include "studio/ModelInfoDlg.h"
#include "studio/TagDialogs.h"
#include "studio/ViewDialogs.h"
#include "studio/resource.h"
#include "studio_fix.h"

namespace {

namespace appkit = plat::appkit;
using appkit::Rect;

// The feet rows follow from 39.37 inches to a unit of length: 1.0 gives 39.37, which is 3 feet and
// 3.37 inches, and 10.0 gives 393.7, which is 32 feet (384 inches) and 9.70. A unit letter that is
// unknown or empty gives empty text, not a bare number.
TEST(StudioFormatLength, EachUnitsText) {
    struct Case {
        float length;
        const char* unit;
        const char* text;
    } const cases[] = {
        {1.0f, "M", "1.00M"},   {12.345f, "M", "12.35M"},  {1.0f, "F", "3'3.37\""},   {0.0f, "F", "0'0.00\""},
        {10.0f, "F", "32'9.70\""}, {1000.0f, "L", "0.62Miles"}, {0.0f, "L", "0.00Miles"}, {5.0f, "X", ""},
        {5.0f, "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatLength(c.length, c.unit), c.text) << c.length << c.unit;
}

TEST(StudioModelInfoLayout, EntriesAreLeftRightTopBottomAndZeroCoordinatesAreNotRestored) {
    // The entry's order differs from Rect's own, which is left, top, right, bottom, so Rect 10,
    // 20, 300, 400 is written as 10 300 20 400. The flag picks plain numbers; without it each
    // number is padded to three places. The profile has the dialog's own entry plain and those of
    // its controls padded.
    EXPECT_EQ(layout_entry(Rect{10, 20, 300, 400}, true), "10 300 20 400");
    EXPECT_EQ(layout_entry(Rect{5, 20, 80, 400}, false), "  5  80  20 400");
    struct Case {
        const char* text;
        // A zero in any one place is enough to refuse the entry, as the rows with a zero left and
        // a zero bottom show. Negative coordinates are accepted, so the rule tests for zero and
        // not for positive numbers. Too few numbers, empty text and words are refused too.
        bool ok;
    } const cases[] = {
        {"10 300 20 400", true}, {"  5  80  20 400", true}, {"0 300 20 400", false}, {"10 300 20 0", false},
        {"10 300 20", false},    {"", false},               {"a b c d", false},      {"-5 300 -20 400", true},
    };
    for (const Case& c : cases) {
        Rect r;
        EXPECT_EQ(parse_layout_entry(c.text, r), c.ok) << c.text;
    }
    Rect r;
    ASSERT_TRUE(parse_layout_entry("10 300 20 400", r));
    EXPECT_EQ(r, (Rect{10, 20, 300, 400}));
}

// A node names its parent by text alone, so with two parents of the same name the search order
// decides which one gets the child. A null, empty or unknown parent name makes the node a root.
TEST(StudioModelInfoTree, NodesNestUnderTheFirstItemFoundDepthFirst) {
    ModelInfoDialog d;
    d.InsertNode(nullptr, "hull");
    d.InsertNode("hull", "gun");
    d.InsertNode("gun", "barrel");
    d.InsertNode("hull", "gun");     // a second "gun"
    d.InsertNode("gun", "sight");    // under the first gun (found before the second)
    d.InsertNode("nowhere", "loose");  // no such parent: the last root
    d.InsertNode("", "empty");         // no parent name: a root too
    // The items lie in one flat vector; the roots and each item's children are indexes into it.
    // That is why every step down the tree goes back through items.
    const auto& items = *d.TreeItems(ModelInfoDialog::kTree);
    const auto& roots = *d.TreeRoots(ModelInfoDialog::kTree);
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(items[static_cast<size_t>(roots[1])].text, "loose");
    EXPECT_EQ(items[static_cast<size_t>(roots[2])].text, "empty");
    const auto& hull = items[static_cast<size_t>(roots[0])];
    ASSERT_EQ(hull.children.size(), 2u);
    const auto& firstGun = items[static_cast<size_t>(hull.children[0])];
    // The first gun holds barrel and then sight. Had the search settled on the later gun, sight
    // would be missing here and the last check of hull's second child would find it.
    ASSERT_EQ(firstGun.children.size(), 2u);
    EXPECT_EQ(items[static_cast<size_t>(firstGun.children[1])].text, "sight");
    EXPECT_TRUE(items[static_cast<size_t>(hull.children[1])].children.empty());
    // Children come before the item itself: an "x" below an "x" is found first.
    std::vector<appkit::Dialog::TreeItem> nested = {{"x", -1, {1}}, {"x", 0, {}}};
    // Item 0 is the root and item 1 its child, both named x. The search goes through the children
    // before it compares the item itself, so it returns 1 and not 0; -1 means that nothing
    // matched.
    EXPECT_EQ(tree_search(nested, {0}, "x"), 1);
    EXPECT_EQ(tree_search(nested, {0}, "X"), -1);  // exact text
}

TEST(StudioModelInfoTextures, ListedOnceByWholeNameAnyCaseWithTheirMemory) {
    ModelInfoDialog d;
    d.InsertTexture("hull.bmp", 4096);
    d.InsertTexture("HULL.BMP", 4096);  // the same name: not again, no memory
    d.InsertTexture("hull", 3000);      // begins another's name, but is another texture
    // A null name and an empty name share one line of the list. The second therefore counts as a
    // repeat and adds no memory, although it passes 1024 bytes like the first.
    d.InsertTexture(nullptr, 1024);
    d.InsertTexture("", 1024);          // "Missing Texture!" once
    d.InsertTexture("Alpha.tga", 1023); // less than a KB
    const auto& lines = d.FindControl(ModelInfoDialog::kTextures)->lines;
    // The list is sorted without regard to case: by plain character codes the capital M of the
    // missing entry would come before hull.
    EXPECT_EQ(lines, (std::vector<std::string>{"Alpha.tga", "hull", "hull.bmp", "Missing Texture!"}));
    // Each texture is cut down to whole KB before it is added: hull.bmp gives 4, hull gives 2
    // (3000 / 1024), the missing texture 1 and Alpha.tga 0, 7 in all. Adding up the bytes first
    // would give 8143 and still 7, but counting a repeat would show.
    EXPECT_EQ(d.memoryTotal, 4 + 2 + 1 + 0);
}

// Points the profile at a temporary directory for each test, so that a layout kept by one test or
// by the user's own program can't change what another test sees.
class StudioModelInfo : public studiotest::StudioApp {
protected:
    void SetUp() override {
        // The old value is copied into a string because the pointer from getenv may not survive
        // the setenv below. had_ tells a variable that was not set from one that was set but
        // empty, which TearDown has to put back differently.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        had_ = old != nullptr;
        if (had_) saved_ = old;
        ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        // The base starts up after the variable is changed, so a profile path taken during its
        // start already leads to the temporary directory. TearDown goes the other way round, and
        // the application is gone before the old value returns.
        StudioApp::SetUp();
    }
    void TearDown() override {
        StudioApp::TearDown();
        if (had_) ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }
    // Opens Model > Info and plays the user in it.
    void info(const std::function<void(ModelInfoDialog&)>& play) {
        // The handler runs while the command has the dialog open, so whatever play did is finished
        // when info returns and the tests can look at the view or the profile at once. The cast is
        // unchecked: the command must open a ModelInfoDialog and nothing else.
        appkit::SetDialogHandler([&](appkit::Dialog& d) { play(static_cast<ModelInfoDialog&>(d)); });
        view()->OnCommand(ID_MODEL_INFO);
    }
    testsupport::TempDir config_;
    std::string saved_;
    bool had_ = false;
};

TEST_F(StudioModelInfo, AnEmptySceneShowsZerosAndTheCommandIsGreyed) {
    appkit::CmdUI ui{ID_MODEL_INFO};
    view()->OnUpdateCommand(ui);
    EXPECT_FALSE(ui.enabled);
    // OnCommand is called directly and does not go through the greyed menu item, so the dialog has
    // to cope with a scene that has no model.
    info([](ModelInfoDialog& d) {
        for (int id : {ModelInfoDialog::kPolygons, ModelInfoDialog::kPolygonTotal, ModelInfoDialog::kTextureTotal,
                       ModelInfoDialog::kMemoryTotal, ModelInfoDialog::kModelTotal, ModelInfoDialog::kTextureCount,
                       ModelInfoDialog::kMemory})
            EXPECT_EQ(d.GetItemText(id), "0") << id;
        EXPECT_EQ(d.GetItemText(ModelInfoDialog::kHeight), "0'0.00\"");
        d.PressEscape();
    });
}

TEST_F(StudioModelInfo, CountsTheShownModelAndTotalsTheScene) {
    ASSERT_TRUE(doc()->OnOpenDocument(path("pair.3dg")));
    view()->OnInitialUpdate();
    ASSERT_EQ(doc()->GetModelCount(), 2);
    info([](ModelInfoDialog& d) {
        EXPECT_EQ(d.GetItemText(ModelInfoDialog::kPolygons), "12");  // a box
        // Twelve polygons for each of the two models: the plain count covers the shown model, the
        // total covers the scene. The texture total stays at 1 because both models use the same
        // texture.
        EXPECT_EQ(d.GetItemText(ModelInfoDialog::kPolygonTotal), "24");
        EXPECT_EQ(d.GetItemText(ModelInfoDialog::kModelTotal), "2");
        EXPECT_EQ(d.GetItemText(ModelInfoDialog::kTextureCount), "1");
        EXPECT_EQ(d.GetItemText(ModelInfoDialog::kTextureTotal), "1");  // one texture, shared
        EXPECT_EQ(d.FindControl(ModelInfoDialog::kTextures)->lines, (std::vector<std::string>{"grey.bmp"}));
        // 2 x 39.37 is 78.74 inches, or 6 feet (72 inches) and 6.74.
        EXPECT_EQ(d.GetItemText(ModelInfoDialog::kWidth), "6'6.74\"");  // 2 units in feet
        EXPECT_EQ(d.TreeRoots(ModelInfoDialog::kTree)->size(), 1u);
        // Select: the root puts the view in object selection.
        d.SelectTreeItem(ModelInfoDialog::kTree, 0);
        d.Click(ModelInfoDialog::kSelect);
        // The pending work runs before Escape, so that Select is handled while the dialog is still
        // open.
        d.RunPending();
        d.PressEscape();
    });
    EXPECT_EQ(view()->selectionMode, 0);
    // An assertion and not an expectation, because the next line dereferences the node.
    ASSERT_NE(view()->selectedNode, nullptr);
    EXPECT_STREQ(view()->selectedNode->GetName(), "hull");
}

TEST_F(StudioModelInfo, CloseKeepsTheLayoutAndTheNextOpeningRestoresIt) {
    ASSERT_TRUE(doc()->OnOpenDocument(path("ship.3d")));
    view()->OnInitialUpdate();
    info([](ModelInfoDialog& d) {
        // The first size is 520 x 380 and this one is 560 x 420, so controls that follow the right
        // and bottom edges shift by 40 each way. Close goes from 425, 340 to 465, 380.
        d.MoveWindow(Rect{40, 30, 600, 450});  // the user moves and widens it by 40 and 40
        d.Click(appkit::kIdOk);
    });
    std::ifstream in(config_.path() + "/zqStudio/zqStudio.ini");
    const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(ini.find("[Model Info Dialog]"), std::string::npos);
    EXPECT_NE(ini.find("Main=40 600 30 450"), std::string::npos) << ini;
    // Control entries are keyed by control id, while the dialog's own place is under Main. The
    // numbers are again left, right, top, bottom.
    EXPECT_NE(ini.find("1=465 545 380 402"), std::string::npos) << ini;  // Close moved right and down
    EXPECT_NE(ini.find("1000= 10 300  72 370"), std::string::npos) << ini;  // the tree grew both ways
    // The next opening (a new view's dialog) puts everything back.
    view()->modelInfo.reset();
    appkit::App::Current()->WriteProfileString(kModelInfoSection, "1005", "0 100 200 300");  // a zero: not restored
    info([](ModelInfoDialog& d) {
        EXPECT_EQ(d.WindowRect(), (Rect{40, 30, 600, 450}));
        EXPECT_EQ(d.ControlRect(appkit::kIdOk), (Rect{465, 380, 545, 402}));
        // Restoring the entry written above would have put the button at 0, 200, 100, 300. Since
        // its left is zero it is passed over, and the button stays where the layout for the
        // restored window size puts it, level with Close.
        EXPECT_EQ(d.ControlRect(ModelInfoDialog::kSelect), (Rect{110, 380, 190, 402}));  // moved by the size only
        d.PressEscape();
    });
}

// A kept window smaller than the dialog's first size (the 304 x 216 an editor in a 320 x 240
// window stored): the dialog opens at that place at its first size, 520 x 380, with its controls
// where that size lays them out, and Close keeps that size.
TEST_F(StudioModelInfo, AKeptSizeSmallerThanTheFirstOpensAtTheFirstSize) {
    ASSERT_TRUE(doc()->OnOpenDocument(path("ship.3d")));
    view()->OnInitialUpdate();
    appkit::App::Current()->WriteProfileString(kModelInfoSection, "Main", "8 312 30 246");
    info([](ModelInfoDialog& d) {
        // The left and top are taken from the entry, and the rest comes from the first size: 8 +
        // 520 is 528 and 30 + 380 is 410.
        EXPECT_EQ(d.WindowRect(), (Rect{8, 30, 528, 410}));
        EXPECT_EQ(d.ControlRect(appkit::kIdOk), (Rect{425, 340, 505, 362}));
        EXPECT_EQ(d.ControlRect(ModelInfoDialog::kTree), (Rect{10, 72, 260, 330}));
        d.Click(appkit::kIdOk);
    });
    std::ifstream in(config_.path() + "/zqStudio/zqStudio.ini");
    const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(ini.find("Main=8 528 30 410"), std::string::npos) << ini;
}

TEST_F(StudioModelInfo, ShrinkingBelowTheFirstSizeDoesNotMoveControlsPastTheirFirstPlaces) {
    ModelInfoDialog d;
    const Rect close = d.ControlRect(appkit::kIdOk), tree = d.ControlRect(ModelInfoDialog::kTree);
    const Rect first = d.WindowRect();
    // This call comes first because it sets the size against which later calls measure growth. The
    // expected places below are the first places plus that growth, not plus the change since the
    // previous call.
    d.OnSize(first.Width(), first.Height());  // the first size: the minimum
    d.OnSize(first.Width() + 100, first.Height() + 20);
    EXPECT_EQ(d.ControlRect(appkit::kIdOk), (Rect{close.left + 100, close.top + 20, close.right + 100, close.bottom + 20}));
    // The tree's right edge has moved from 260 to 360, so the texture list has to move along to
    // stay clear of it.
    EXPECT_EQ(d.ControlRect(ModelInfoDialog::kTextures).left, 375);
    EXPECT_EQ(d.ControlRect(ModelInfoDialog::kTree), (Rect{tree.left, tree.top, tree.right + 100, tree.bottom + 20}));
    // This is smaller than the first size both ways, and it comes after a larger one. The growth
    // counts as zero, not as -200 and -100, so the controls return exactly to their first places.
    d.OnSize(first.Width() - 200, first.Height() - 100);
    EXPECT_EQ(d.ControlRect(appkit::kIdOk), close);
    EXPECT_EQ(d.ControlRect(ModelInfoDialog::kTree), tree);
    EXPECT_EQ(d.ControlRect(ModelInfoDialog::kPolygons), (Rect{85, 30, 150, 46}));  // never moves
}

class StudioValueDialogs : public studiotest::StudioApp {};

TEST_F(StudioValueDialogs, PolygonSidesRefusesValuesOutsideThreeToOneHundred) {
    struct Case {
        const char* text;
        bool closes;
        const char* prompt;
    } const cases[] = {
        {"2", false, "Please enter an integer between 3 and 100."},
        {"101", false, "Please enter an integer between 3 and 100."},
        {"six", false, appkit::kPromptInteger},
        {"3", true, nullptr},
        {"100", true, nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the count of one message below belongs to this case alone.
        messages_.clear();
        PolygonSidesDialog d;
        EXPECT_EQ(d.FindControl(PolygonSidesDialog::kSides)->spinMin, 3);
        EXPECT_EQ(d.FindControl(PolygonSidesDialog::kSides)->spinMax, 100);
        bool open = false;
        appkit::SetDialogHandler([&](appkit::Dialog& dialog) {
            dialog.SetItemText(PolygonSidesDialog::kSides, c.text);
            dialog.Click(appkit::kIdOk);
            dialog.RunPending();
            // Read inside the handler, after the click has been worked off. A refused value leaves
            // the dialog open at this point, and DoModal then returns something other than kIdOk.
            open = dialog.IsOpen();
        });
        EXPECT_EQ(d.DoModal() == appkit::kIdOk, c.closes) << c.text;
        EXPECT_EQ(open, !c.closes) << c.text;
        if (c.prompt) {
            ASSERT_EQ(messages_.size(), 1u) << c.text;
            EXPECT_NE(messages_[0].find(c.prompt), std::string::npos) << messages_[0];
            // 4 is the value a new dialog starts with; refused text must not reach the member.
            EXPECT_EQ(d.sides, 4) << c.text;  // kept
        } else {
            EXPECT_EQ(d.sides, std::atoi(c.text));
        }
    }
}

TEST_F(StudioValueDialogs, OpacityDepthBufferAndUnitsReachTheViewAndTheRenderer) {
    // These globals outlive a test, so they are set to known values here, and set back once the
    // dialog's changes have been checked.
    ModelOpacity = 1.0f;
    GridworkBlend = 0.0f;
    std::string shown;
    appkit::SetDialogHandler([&](appkit::Dialog& d) {
        shown = d.GetItemText(OpacityDialog::kOpacity);
        d.SetItemText(OpacityDialog::kOpacity, "0.75");
        d.SetItemText(OpacityDialog::kBlend, "0.5");
        d.Click(appkit::kIdOk);
    });
    view()->OnCommand(ID_SET_OPACITY);
    // The dialog opens with the current value, written without trailing zeros: 1.0f shows as 1.
    EXPECT_EQ(shown, "1");
    EXPECT_FLOAT_EQ(ModelOpacity, 0.75f);
    EXPECT_FLOAT_EQ(GridworkBlend, 0.5f);
    ModelOpacity = 1.0f;
    GridworkBlend = 0.0f;
    appkit::SetDialogHandler([](appkit::Dialog& d) {
        d.SetRadio(DepthBufferDialog::kNone, 0);
        d.Click(appkit::kIdOk);
    });
    view()->OnCommand(ID_DEPTH_BUFFER);
    EXPECT_EQ(CurrentRenderer->rstates[RS_ZENABLE].value, 0);
    EXPECT_EQ(view()->depthBuffer.mode, 0);  // kept for the next opening
    // Units: the letter FormatLength uses, the factor, one item checked.
    view()->OnCommand(ID_UNITS_METERS);
    EXPECT_EQ(UnitName, "M");
    EXPECT_FLOAT_EQ(UnitFactor, 1.0f);
    EXPECT_TRUE(frame()->FindMenuItem(ID_UNITS_METERS)->checked);
    EXPECT_FALSE(frame()->FindMenuItem(ID_UNITS_FEET)->checked);
    view()->OnCommand(ID_UNITS_MILES);
    EXPECT_FLOAT_EQ(UnitFactor, 0.000621f);
    view()->OnCommand(ID_UNITS_FEET);
    EXPECT_EQ(UnitName, "F");
    EXPECT_FLOAT_EQ(UnitFactor, 3.1f);
}

TEST_F(StudioValueDialogs, DefaultsAndPromptsOfTheOtherValueDialogs) {
    DepthBufferDialog depth;
    EXPECT_EQ(depth.mode, 1);
    appkit::SetDialogHandler([&](appkit::Dialog& d) {
        // The W-buffer choice depends on the renderer, so the test compares it with what the
        // renderer reports and does not expect a fixed answer.
        EXPECT_EQ(d.IsRadioButtonEnabled(DepthBufferDialog::kWBuffer), CurrentRenderer->SupportsWBuffer());
        EXPECT_TRUE(d.IsRadioButtonEnabled(DepthBufferDialog::kNone));
        d.SetRadio(DepthBufferDialog::kNone, 0);
        d.Click(appkit::kIdOk);
    });
    EXPECT_EQ(depth.DoModal(), appkit::kIdOk);
    EXPECT_EQ(depth.mode, 0);

    // A reference to settings kept elsewhere, not a new dialog, so these defaults hold only as
    // long as nothing has changed them before.
    GridDialog& grid = GridSettings();
    EXPECT_EQ(grid.type, 0);
    EXPECT_EQ(grid.sizeX, 1);
    EXPECT_EQ(grid.colour, 0x7F7F7Fu);
    OpacityDialog opacity;
    bool open = false;
    appkit::SetDialogHandler([&](appkit::Dialog& d) {
        // One run of the handler plays both attempts: the text is refused, the dialog stays open,
        // and the corrected numbers then close it. The kIdOk that DoModal returns comes from the
        // second click.
        d.SetItemText(OpacityDialog::kOpacity, "half");
        d.Click(appkit::kIdOk);
        d.RunPending();
        open = d.IsOpen();
        d.SetItemText(OpacityDialog::kOpacity, "0.5");
        d.SetItemText(OpacityDialog::kBlend, "0.25");
        d.Click(appkit::kIdOk);
    });
    EXPECT_EQ(opacity.DoModal(), appkit::kIdOk);
    EXPECT_TRUE(open);  // the number prompt kept it open
    EXPECT_FLOAT_EQ(opacity.opacity, 0.5f);
    EXPECT_FLOAT_EQ(opacity.blend, 0.25f);
    IsoAnglesDialog iso;
    EXPECT_EQ(iso.FindControl(IsoAnglesDialog::kX)->choices, (std::vector<std::string>{"0", "90", "180", "270"}));
}

}  // namespace
