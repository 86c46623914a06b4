// appkit's dialogs without a window: the dialog base's binding (OK stores, Cancel keeps, a field
// that does not parse prompts and keeps the dialog open, the first field's focus), the file
// dialog's filters, folders and typed names, the colour chooser, and run-time menu edits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/appkit/appkit.h"
#include "platform/appkit/appkit_dialogs.h"
#include "platform/appkit/appkit_ui.h"
#include "platform/file_open.h"
#include "platform/file_replace.h"
#include "support/support.h"

namespace {

namespace appkit = plat::appkit;
using appkit::Dialog;
using appkit::FileDialog;

// Captures message boxes and installs a dialog handler while it lives.
class Dialogs : public ::testing::Test {
protected:
    // Every message box is answered with OK and its text kept, so no test waits for a user and
    // each can check exactly which prompts came up.
    void SetUp() override {
        old_messages_ = appkit::SetMessageHandler([this](const std::string& text, const std::string&, int) {
            messages_.push_back(text);
            return appkit::IDOK;
        });
    }
    // The dialog handler is cleared because the tests install lambdas that capture their own
    // locals by reference; left installed, one would outlive those locals and run in the next
    // test's dialog.
    void TearDown() override {
        appkit::SetMessageHandler(old_messages_);
        appkit::SetDialogHandler(nullptr);
    }
    // Texts in the order they were shown, gathered over a whole test; tests that loop over cases
    // clear it at the start of each round.
    std::vector<std::string> messages_;
    appkit::MessageHandler old_messages_;
};

// The starting values are what the dialog first shows as "6", "1.5" and "tag", and what a
// cancelled dialog has to leave in place.
struct Settings {
    int sides = 6;
    float step = 1.5f;
    std::string name = "tag";
    bool on = false;
};

// Holds pointers into the caller's Settings rather than a copy, so the Settings must outlive the
// dialog. The tests address the fields by the ids 10 to 13 given here.
class SettingsDialog : public Dialog {
public:
    explicit SettingsDialog(Settings& s) : Dialog("Settings") {
        // The label and the check box come before the first edit field on purpose: the focus test
        // shows that both are passed over.
        AddLabel("Values of the tool");
        AddCheck(10, "On", &s.on);
        AddInteger(11, "Sides", &s.sides);
        AddNumber(12, "Step", &s.step);
        AddText(13, "Name", &s.name);
    }
};

TEST_F(Dialogs, OkStoresTheFieldsAndCancelKeepsTheMembers) {
    Settings s;
    int focus = -1;
    std::vector<std::string> shown;
    // The handler stands in for the user: DoModal calls it with the open dialog, and what it
    // presses decides DoModal's result.
    appkit::SetDialogHandler([&](Dialog& d) {
        focus = d.Focus();
        shown = {d.GetItemText(11), d.GetItemText(12), d.GetItemText(13)};
        // The blanks around the number are accepted and dropped: " 12 " is stored as 12.
        d.SetItemText(11, " 12 ");
        d.SetItemText(12, "-0.25");
        d.SetItemText(13, "hull light");
        d.SetCheck(10, true);
        d.PressEnter();
    });
    {
        SettingsDialog dialog(s);
        EXPECT_EQ(dialog.DoModal(), appkit::IDOK);
    }
    EXPECT_EQ(focus, 11);  // the first field, not the label or the check box
    EXPECT_EQ(shown, (std::vector<std::string>{"6", "1.5", "tag"}));
    EXPECT_EQ(s.sides, 12);
    EXPECT_FLOAT_EQ(s.step, -0.25f);
    EXPECT_EQ(s.name, "hull light");
    EXPECT_TRUE(s.on);

    appkit::SetDialogHandler([&](Dialog& d) {
        d.SetItemText(11, "99");
        d.SetItemText(13, "changed");
        d.SetCheck(10, false);
        d.PressEscape();
    });
    // Taken after the first dialog's OK, so it holds 12 and "hull light". Cancel has to keep these
    // values, not fall back to the defaults of Settings.
    const Settings before = s;
    SettingsDialog again(s);
    EXPECT_EQ(again.DoModal(), appkit::IDCANCEL);
    EXPECT_EQ(s.sides, before.sides);
    EXPECT_EQ(s.name, before.name);
    EXPECT_TRUE(s.on);
    // Neither round raised a prompt: all the texts typed parse, and the second dialog was
    // cancelled.
    EXPECT_TRUE(messages_.empty());
}

TEST_F(Dialogs, AFieldThatDoesNotParseShowsTheNumberPromptAndTheDialogStaysOpen) {
    // One refused text per case, with the field it is typed into and the prompt it must raise. The
    // range cases sit just outside a 32-bit int: 2147483648 is one above the largest, -2147483649
    // one below the smallest.
    struct Case {
        int field;
        const char* text;
        const char* prompt;
    } cases[] = {{11, "4x", appkit::kPromptInteger},
                 {11, "", appkit::kPromptInteger},
                 // An integer beyond 32 bits is told the range an integer field takes.
                 {11, "99999999999", "Please enter an integer from -2147483648 to 2147483647."},
                 {11, "2147483648", "Please enter an integer from -2147483648 to 2147483647."},
                 {11, " -2147483649 ", "Please enter an integer from -2147483648 to 2147483647."},
                 {11, "+", appkit::kPromptInteger},
                 {12, "1.5.2", appkit::kPromptNumber},
                 {12, "nan", appkit::kPromptNumber}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        messages_.clear();
        Settings s;
        bool stayed = false;
        int focus = 0;
        appkit::SetDialogHandler([&](Dialog& d) {
            d.SetItemText(c.field, c.text);
            d.SetCheck(10, true);
            d.PressEnter();
            // Anything Enter has queued is carried out before the state is read. Both values are
            // copied out here because the dialog is closed by the time DoModal returns.
            d.RunPending();
            stayed = d.IsOpen();
            focus = d.Focus();
            // The user mends the field and presses OK again.
            d.SetItemText(c.field, "3");
            d.PressEnter();
        });
        SettingsDialog dialog(s);
        EXPECT_EQ(dialog.DoModal(), appkit::IDOK);
        EXPECT_TRUE(stayed);
        // For the field 12 cases this shows that the focus moves to the refused field, since the
        // dialog opens with the focus on 11.
        EXPECT_EQ(focus, c.field);
        // Exactly one prompt: the second Enter, with "3" in the field, must add none.
        EXPECT_EQ(messages_, std::vector<std::string>{c.prompt});
        if (c.field == 11) EXPECT_EQ(s.sides, 3);
        else EXPECT_FLOAT_EQ(s.step, 3.0f);
    }
}

// A handler that returns without pressing anything leaves the dialog open, and DoModal then ends
// it as Cancel: the "1" typed into field 11 is not stored and sides stays 6.
TEST_F(Dialogs, ADialogLeftOpenByItsUserIsCancelledAndWithoutAHandlerAtOnce) {
    Settings s;
    appkit::SetDialogHandler([](Dialog& d) { d.SetItemText(11, "1"); });
    SettingsDialog a(s);
    EXPECT_EQ(a.DoModal(), appkit::IDCANCEL);
    EXPECT_EQ(s.sides, 6);
    appkit::SetDialogHandler(nullptr);
    SettingsDialog b(s);
    EXPECT_EQ(b.DoModal(), appkit::IDCANCEL);
}

TEST_F(Dialogs, AButtonsClickRunsItsActionBetweenFrames) {
    uint32_t colour = 0xFF102030;
    int clicks = 0;
    Dialog d("Grid");
    // The button is bound to the variable and the action writes the same variable, so the last
    // check also shows that OK does not put the opening colour back over the action's.
    d.AddColourButton(20, "Colour", &colour, [&] {
        ++clicks;
        colour = 0xFFFFFFFF;
    });
    appkit::SetDialogHandler([&](Dialog& dialog) {
        dialog.Click(20);
        EXPECT_EQ(clicks, 0);  // queued, not run inside the drawing
        dialog.RunPending();
        EXPECT_EQ(clicks, 1);
        dialog.PressEnter();
    });
    EXPECT_EQ(d.DoModal(), appkit::IDOK);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
}

TEST(FileDialogFilter, PairsOfDescriptionAndPatterns) {
    // Descriptions and patterns alternate between the bars. The closing double bar ends the list
    // and must not count as a fourth, empty pair.
    const auto f = FileDialog::ParseFilter("Model Files (*.3d)|*.3d|Group Files (*.3dg)|*.3dg|All Files (*.*)|*.*||");
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].description, "Model Files (*.3d)");
    EXPECT_EQ(f[0].patterns, std::vector<std::string>{"*.3d"});
    EXPECT_EQ(f[2].patterns, std::vector<std::string>{"*.*"});
    // One description can carry several patterns separated by semicolons, and the blank after a
    // semicolon is not part of the pattern.
    const auto two = FileDialog::ParseFilter("Pictures|*.bmp; *.tga|Odd|");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].patterns, (std::vector<std::string>{"*.bmp", "*.tga"}));
    EXPECT_EQ(two[1].patterns, std::vector<std::string>{"*.*"});  // no pattern: everything
    EXPECT_TRUE(FileDialog::ParseFilter("").empty());
}

TEST(FileDialogFilter, PatternsMatchInAnyCase) {
    // A pattern has to cover the name to its end, so "*.3d" refuses "ship.3dg". A star may stand
    // for nothing, as in ".3d", and "*.*" takes even a name without a dot.
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {{"ship.3d", "*.3d", true},   {"SHIP.3D", "*.3d", true},     {"ship.3dg", "*.3d", false},
                 {"ship.3dg", "*.3dg", true}, {"noext", "*.*", true},        {"a.b.3d", "*.3d", true},
                 {"ship.3d", "s?ip.*", true}, {"ship.3d", "*hip*", true},     {"ship.3d", "x*", false},
                 {".3d", "*.3d", true}};
    for (const Case& c : cases) EXPECT_EQ(FileDialog::MatchPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

class FileDialogs : public Dialogs {
protected:
    // The base SetUp has to run too, or message boxes would not be captured; the base TearDown is
    // inherited as it stands.
    void SetUp() override {
        Dialogs::SetUp();
        testsupport::write_file(dir_ / "ship.3d", "x");
        // The capital extension tests that the filter ignores case when it picks files from the
        // folder.
        testsupport::write_file(dir_ / "Boat.3D", "x");
        testsupport::write_file(dir_ / "pair.3dg", "x");
        testsupport::write_file(dir_ / "notes.txt", "x");
        // Gives the listing its one subfolder, which the tests enter and name in typed paths.
        testsupport::write_file(dir_ / "sub/inner.3d", "x");
    }
    const char* kFilter = "Model Files (*.3d)|*.3d|Group Files (*.3dg)|*.3dg|All Files (*.*)|*.*||";
    testsupport::TempDir dir_;
};

// Folders are put in brackets so that one comparison checks the order of the entries and their
// kind together.
std::vector<std::string> names(const FileDialog& d) {
    std::vector<std::string> out;
    for (const auto& e : d.Entries()) out.push_back(e.folder ? "[" + e.name + "]" : e.name);
    return out;
}

TEST_F(FileDialogs, TheListHoldsFoldersThenTheFilesTheFilterPasses) {
    FileDialog d(true, ".3d", dir_ / "ship.3d", appkit::OFN_HIDEREADONLY, kFilter);
    // The handler uses the captured d instead of its parameter, because the listing, filter and
    // name calls belong to FileDialog and not to Dialog.
    appkit::SetDialogHandler([&](Dialog&) {
        EXPECT_EQ(d.NameText(), "ship.3d");  // the initial name's folder is the folder shown
        EXPECT_EQ(names(d), (std::vector<std::string>{"[..]", "[sub]", "Boat.3D", "ship.3d"}));
        d.SetFilterIndex(1);
        EXPECT_EQ(names(d), (std::vector<std::string>{"[..]", "[sub]", "pair.3dg"}));
        d.SetFilterIndex(2);
        // The parent entry, the subfolder and all four files: 1 + 1 + 4 = 6.
        EXPECT_EQ(names(d).size(), 6u);
        d.SetFilterIndex(7);  // out of range: unchanged
        EXPECT_EQ(d.FilterIndex(), 2);
        d.PressEscape();
    });
    EXPECT_EQ(d.DoModal(), appkit::IDCANCEL);
    // A cancelled dialog gives no path, although its name field was filled with ship.3d from the
    // start.
    EXPECT_EQ(d.GetPathName(), "");
}

TEST_F(FileDialogs, SelectingAFileNotifiesOnceAndADoubleClickOpensIt) {
    // Records the selected path at each notice, so the number and order of the notices can be
    // checked after the dialog has closed.
    struct Watch : FileDialog {
        using FileDialog::FileDialog;
        void OnFileNameChange() override { seen.push_back(SelectedPath()); }
        std::vector<std::string> seen;
    } d(true, ".3d", "", 0, kFilter);
    d.SetFolder(dir_.path());
    appkit::SetDialogHandler([&](Dialog&) {
        // A reference to the dialog's own list. The two indexes found in it are good only until
        // the double click on the subfolder replaces the listing.
        const auto& e = d.Entries();
        size_t ship = 0, sub = 0;
        for (size_t i = 0; i < e.size(); ++i) {
            if (e[i].name == "ship.3d") ship = i;
            if (e[i].name == "sub") sub = i;
        }
        d.ClickEntry(ship, false);
        d.RunPending();
        d.OnIdleDialog();
        d.OnIdleDialog();  // no change: no second notice
        d.ClickEntry(sub, false);  // one click on a folder does nothing
        d.RunPending();
        EXPECT_EQ(d.Folder(), dir_.path());
        d.ClickEntry(sub, true);  // a double click enters it
        d.RunPending();
        EXPECT_EQ(d.Folder(), dir_ / "sub");
        // ASSERT leaves only this lambda, not the test; the dialog would then still be open, so
        // DoModal would return Cancel and the check below would fail as well.
        ASSERT_EQ(d.Entries().size(), 2u);  // ".." and inner.3d
        // Entry 0 is the parent folder, so entry 1 is inner.3d. A double click on a file ends the
        // dialog with OK without Enter being pressed.
        d.ClickEntry(1, true);
    });
    EXPECT_EQ(d.DoModal(), appkit::IDOK);
    // Two notices in all: neither the click on the subfolder nor entering it adds one, while a
    // file opened straight by double click is still announced.
    EXPECT_EQ(d.seen, (std::vector<std::string>{dir_ / "ship.3d", dir_ / "sub/inner.3d"}));
    EXPECT_EQ(d.GetPathName(), dir_ / "sub/inner.3d");
    EXPECT_EQ(d.GetFileName(), "inner.3d");
    EXPECT_EQ(d.GetFileExt(), "3d");
    EXPECT_EQ(d.GetFolderPath(), dir_ / "sub");
}

TEST_F(FileDialogs, ATypedNameAndEnter) {
    // Each case is a typed name with the dialog's flags and kind, and what Enter must make of it.
    // "ship" has no extension and becomes ship.3d, "new.model" keeps its own, and
    // "sub/../pair.3dg" comes back as the plain path of pair.3dg.
    struct Case {
        std::string typed;
        int flags;
        bool open;
        int result;
        std::string path;  // the chosen path, or the folder shown afterwards when the result is cancel
    } cases[] = {
        {"ship", 0, true, appkit::IDOK, dir_ / "ship.3d"},                  // the default extension
        {"ship.3d", 0, true, appkit::IDOK, dir_ / "ship.3d"},
        {"new.model", 0, false, appkit::IDOK, dir_ / "new.model"},          // has an extension
        {"sub/../pair.3dg", 0, true, appkit::IDOK, dir_ / "pair.3dg"},
        {dir_ / "sub/inner.3d", 0, true, appkit::IDOK, dir_ / "sub/inner.3d"},
        {"missing.3d", 0, true, appkit::IDOK, dir_ / "missing.3d"},         // opened by its caller, who says
        {"missing.3d", appkit::OFN_FILEMUSTEXIST, true, appkit::IDCANCEL, dir_.path()},
        {"sub", 0, true, appkit::IDCANCEL, dir_ / "sub"},                   // a folder is entered
        {"", 0, true, appkit::IDCANCEL, dir_.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages_.clear();
        FileDialog d(c.open, ".3d", "", c.flags, kFilter);
        // The dialog is given no initial name, so the folder that relative names are resolved
        // against is set here.
        d.SetFolder(dir_.path());
        appkit::SetDialogHandler([&](Dialog&) {
            d.NameText() = c.typed;
            // Where Enter does not accept the name, the handler returns with the dialog still open
            // and DoModal reports Cancel. That is how the folder, the missing file and the empty
            // name come to expect IDCANCEL.
            d.PressEnter();
        });
        EXPECT_EQ(d.DoModal(), c.result);
        if (c.result == appkit::IDOK) EXPECT_EQ(d.GetPathName(), c.path);
        else EXPECT_EQ(d.Folder(), c.path);
        // Only the missing file under OFN_FILEMUSTEXIST brings up a message; entering a folder and
        // pressing Enter on an empty name are silent.
        EXPECT_EQ(messages_.size(), (c.flags & appkit::OFN_FILEMUSTEXIST) ? 1u : 0u);
    }
}

TEST_F(Dialogs, TheColourChooserStartsWithItsColourAndKeepsSixteenCustomColours) {
    // A reference to the list shared by the choosers, so the colour written to entry 3 below is
    // the one the handler picks up.
    auto& custom = appkit::ColourDialog::CustomColours();
    EXPECT_EQ(custom.size(), 16u);
    custom[3] = 0x00123456;
    appkit::SetDialogHandler([](Dialog& d) {
        // Casting to a reference throws if the handler is given some other kind of dialog, so a
        // wrong dialog cannot pass unnoticed.
        auto& c = dynamic_cast<appkit::ColourDialog&>(d);
        EXPECT_EQ(c.GetColor(), 0x00FF0080u);  // the top byte is not a colour
        c.SetColor(appkit::ColourDialog::CustomColours()[3]);
        c.PressEnter();
    });
    appkit::ColourDialog d(0x12FF0080);
    EXPECT_EQ(d.DoModal(), appkit::IDOK);
    EXPECT_EQ(d.GetColor(), 0x00123456u);
    EXPECT_EQ(appkit::ColourDialog::CustomColours()[3], 0x00123456u);  // kept for the next chooser
}

TEST(MenuEdits, ItemsAreDeletedAndInsertedBeforeANamedItemInColumnsOfFourteen) {
    struct F : appkit::Frame {} frame;
    using appkit::MenuItem;
    frame.Menu() = {MenuItem::Popup("Animations", {MenuItem::Command("None", 32882)}),
                    MenuItem::Popup("Model", {MenuItem::Command("Info", 32786), MenuItem::Separator(),
                                              MenuItem::Command("Move", 32797)})};
    // Each command goes in directly before item 32882, so command n ends up at index n with id
    // 1000 + n, and the named item is pushed down to index 30.
    for (int n = 0; n < 30; ++n)
        ASSERT_TRUE(frame.InsertMenuItem(32882, MenuItem::Command("anim " + std::to_string(n), 1000 + n), true));
    // An unknown id is refused and nothing is added, as the count of 31 below confirms.
    EXPECT_FALSE(frame.InsertMenuItem(12345, MenuItem::Command("x", 1), true));
    const auto& items = frame.Menu()[0].items;
    ASSERT_EQ(items.size(), 31u);
    EXPECT_EQ(items.back().id, 32882);  // the named item stays last
    // The break is set on the first item of each new column: indexes 0 to 13, 14 to 27, then 28
    // onwards.
    for (size_t i = 0; i < 30; ++i) EXPECT_EQ(items[i].columnBreak, i == 14 || i == 28) << i;
    EXPECT_EQ(frame.FindPopupOf(1005), &frame.Menu()[0]);
    EXPECT_EQ(frame.FindPopupOf(32797), &frame.Menu()[1]);
    EXPECT_TRUE(frame.DeleteMenuItem(1005));
    EXPECT_FALSE(frame.DeleteMenuItem(1005));
    EXPECT_EQ(frame.FindMenuItem(1005), nullptr);
    EXPECT_EQ(frame.Menu()[0].items.size(), 30u);
    // Without columns nothing breaks.
    ASSERT_TRUE(frame.InsertMenuItem(32797, MenuItem::Command("Spawn", 32810)));
    // The popup now reads Info, separator, Spawn, Move: the new item took index 2 and pushed Move
    // to 3.
    EXPECT_EQ(frame.Menu()[1].items[2].id, 32810);
    EXPECT_FALSE(frame.Menu()[1].items[2].columnBreak);
}

}  // namespace

namespace {

// A dialog with a radio group, a tree, statics and a laid-out, resizable window.
class PlacedDialog : public Dialog {
public:
    // The axis variable is bound by pointer and has to outlive the dialog. The last call gives the
    // window its 300 by 200 size and makes it resizable.
    explicit PlacedDialog(int* axis) : Dialog("Placed") {
        AddRadioGroup("Axis", {{21, "X"}, {22, "Y"}, {23, "Z"}}, axis);
        AddTree(30, "Nodes", {});
        AddStatic(40, "0");
        SetControlRect(40, appkit::Rect{10, 10, 50, 26});
        SetLayout(300, 200, true);
    }
    // Keeps every size the dialog is told of, so a notice without a real change would show up as
    // an extra entry.
    void OnSize(int width, int height) override { sizes.push_back({width, height}); }
    std::vector<std::pair<int, int>> sizes;
};

// The bound integer is the button's position in its group, counted from 0, not its control id: 1
// means Y, which is id 22.
TEST_F(Dialogs, RadioGroupsBindTheChosenIndexAndGreyOneButton) {
    int axis = 1;
    PlacedDialog d(&axis);
    appkit::SetDialogHandler([](Dialog& dialog) {
        EXPECT_EQ(dialog.RadioChosen(23), 1);  // any button finds its group
        dialog.EnableRadioButton(23, false);
        EXPECT_FALSE(dialog.IsRadioButtonEnabled(23));
        EXPECT_TRUE(dialog.IsRadioButtonEnabled(21));
        // The first argument only names the group, by any of its buttons; the second is the index
        // to choose. Index 2 is Z, which has just been greyed: disabling a button does not stop
        // the program from choosing it.
        dialog.SetRadio(21, 2);
        dialog.Click(appkit::kIdOk);
    });
    EXPECT_EQ(d.DoModal(), appkit::kIdOk);
    EXPECT_EQ(axis, 2);
    axis = 7;  // out of range: none chosen, and none stored back as -1
    appkit::SetDialogHandler([](Dialog& dialog) {
        EXPECT_EQ(dialog.RadioChosen(21), -1);
        dialog.SetRadio(21, 9);
        EXPECT_EQ(dialog.RadioChosen(21), -1);
        dialog.PressEscape();
    });
    // The same dialog object is opened again, so the group must read the variable afresh;
    // otherwise it would still show index 2 from the first round.
    d.DoModal();
    EXPECT_EQ(axis, 7);
}

TEST_F(Dialogs, TreesKeepChildrenInOrderAndStaticsTakeTexts) {
    int axis = 0;
    PlacedDialog d(&axis);
    // TreeInsert returns the item's index in TreeItems, to be used as the parent of later items;
    // parent -1 makes a root. The tree can be filled without opening the dialog.
    const int a = d.TreeInsert(30, -1, "a");
    const int b = d.TreeInsert(30, a, "b");
    const int c = d.TreeInsert(30, a, "c");
    // An unknown parent, or a control that is not a tree, gives -1 and adds nothing: the checks
    // below still find one root with two children.
    EXPECT_EQ(d.TreeInsert(30, 99, "bad"), -1);
    EXPECT_EQ(d.TreeInsert(40, -1, "not a tree"), -1);
    EXPECT_EQ((*d.TreeItems(30))[static_cast<size_t>(a)].children, (std::vector<int>{b, c}));
    EXPECT_EQ(*d.TreeRoots(30), (std::vector<int>{a}));
    d.TreeSelect(30, c);
    EXPECT_EQ(d.TreeSelected(30), c);
    // Reset drops the items and the selection together, so the indexes a, b and c mean nothing
    // from here on.
    d.TreeReset(30);
    EXPECT_EQ(d.TreeSelected(30), -1);
    EXPECT_TRUE(d.TreeItems(30)->empty());
    d.SetItemText(40, "12");
    EXPECT_EQ(d.GetItemText(40), "12");
    EXPECT_EQ(d.ControlRect(40), (appkit::Rect{10, 10, 50, 26}));
}

TEST_F(Dialogs, ALaidOutWindowTellsOnlyRealSizeChanges) {
    int axis = 0;
    PlacedDialog d(&axis);
    EXPECT_TRUE(d.LaidOut());
    EXPECT_TRUE(d.Resizable());
    EXPECT_EQ(d.WindowRect(), (appkit::Rect{0, 0, 300, 200}));
    // The serial rises when the program itself moves the window, even if the size stays the same.
    const int serial = d.PlaceSerial();
    // Rectangles are left, top, right, bottom: 350 - 50 = 300 wide and 260 - 60 = 200 high, the
    // size it already had, so OnSize is not called.
    d.MoveWindow(appkit::Rect{50, 60, 350, 260});  // moved, same size
    EXPECT_GT(d.PlaceSerial(), serial);
    EXPECT_TRUE(d.sizes.empty());
    // 400 - 50 = 350 and 300 - 60 = 240, a new size and the one notice expected. The next
    // placement is again 350 by 240, only further left, and adds none.
    d.WindowPlaced(appkit::Rect{50, 60, 400, 300});  // the user made it bigger
    d.WindowPlaced(appkit::Rect{10, 60, 360, 300});  // and moved it
    EXPECT_EQ(d.sizes, (std::vector<std::pair<int, int>>{{350, 240}}));
    EXPECT_EQ(d.WindowRect(), (appkit::Rect{10, 60, 360, 300}));
}

// Labels of controls and menu items show their mnemonic marks as the letters they mark.
TEST(AppKitLabels, MnemonicMarksDoNotShow) {
    // A single mark vanishes and the letter after it stays, a doubled mark shows as one, and a
    // mark at the very end has no letter to mark and is shown as it is.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"&Del", "Del"}, {"&Set", "Set"}, {"Del &All", "Del All"}, {"Singl&e", "Single"},
        {"Fish && Chips", "Fish & Chips"}, {"trailing&", "trailing&"}, {"", ""}, {"Texture 1 &U", "Texture 1 U"},
    };
    for (const auto& c : cases) EXPECT_EQ(appkit::ui::shown_label(c.text), c.shown) << c.text;
}

// An editor's settings file that cannot be written (its temporary held by another program saving
// it) is named with the reason and what is lost, on standard error and through the refusal hook
// (the editor's log); once free again the recent files are kept.
TEST(AppKitProfile, ASettingsFileThatCannotBeWrittenIsNamed) {
    class Program : public appkit::App {
    public:
        Program() : App("zqStudio") {}
        bool InitInstance() override { return true; }
    };
    // The settings folder, the refusal hook and standard error are put back however the case ends:
    // a failed check fails this case alone, never the cases after it.
    struct Restore {
        std::string saved;
        // Tells a variable that was not set from one set to an empty text, so that each is put
        // back as it was.
        bool had = false;
        ~Restore() {
            plat::file_refusal_hook_install(nullptr);
            if (had) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
            else ::unsetenv("XDG_CONFIG_HOME");
        }
    } restore;
    // The text is copied at once, because the pointer from getenv may no longer be valid after the
    // setenv below.
    if (const char* before = std::getenv("XDG_CONFIG_HOME")) restore.saved = before, restore.had = true;
    testsupport::TempDir config;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    // Static so that the hook's lambda can reach it without a capture; it therefore survives the
    // test and has to be cleared in case the test runs again in the same process.
    static std::vector<std::string> heard;
    heard.clear();
    plat::file_refusal_hook_install([](std::string_view line) { heard.emplace_back(line); });
    Program app;
    // Comes after the change of XDG_CONFIG_HOME, so that the program's settings land in the
    // temporary folder and not in the user's own.
    app.LoadStdProfileSettings(4);
    const std::string file = app.ProfilePath();
    // The temporary file is made beside the settings file, so the folder must exist before the
    // other writer can open it.
    std::filesystem::create_directories(config / "zqStudio");
    plat::FileReplace other;  // another editor saving its settings
    std::string why;
    // Holding this open keeps the .new file in use, which is what makes both of the program's
    // writes below fail.
    ASSERT_TRUE(other.open(file, &why)) << why;
    testing::internal::CaptureStderr();
    app.AddToRecentFileList("/models/a.3d");
    const bool written = app.WriteProfileString("Settings", "Grid", "1");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(written);
    const std::string held = file + ": it cannot be written (its temporary file " + file +
                             ".new is in use by another program saving it); ";
    // In the order of the two calls: adding a recent file tries to save at once, so its refusal
    // comes before that of the setting.
    const std::vector<std::string> expected = {held + "the recent files list is not kept",
                                               held + "the setting Grid is not kept"};
    EXPECT_EQ(heard, expected);
    // The hook gets each line bare, while standard error gets the same line with a newline after
    // it.
    EXPECT_EQ(said, expected[0] + "\n" + expected[1] + "\n");
    // Gives up the temporary file without replacing the settings, so the next save can take it and
    // succeed.
    other.abandon();
    app.AddToRecentFileList("/models/b.3d");
    EXPECT_NE(testsupport::read_file(file).find("/models/b.3d"), std::string::npos);
}

}  // namespace
