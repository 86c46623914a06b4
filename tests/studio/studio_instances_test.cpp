// Instances and saving: copy names, loading and spawning, the selection's flags, placing and
// unloading, the modes, Ground Reposition, Validate Scene, the Instance menus in columns, the node
// pop-up, the group file's text and Save's branches.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/appkit/appkit_dialogs.h"
#include "studio/MainFrm.h"
#include "studio/resource.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"
#include "studio_fix.h"

namespace {

namespace appkit = plat::appkit;

// The copy suffix is a trailing "(" + digits + ")" after at least one character; copies replace
// it and group files drop it, so a bracket inside a file name stays.
TEST(StudioInstanceNames, CopiesAndGroupsDropOnlyTheCopySuffix) {
    struct Case {
        const char* source;
        int count;
        const char* copy;
        const char* base;  // as a group file names it
    } cases[] = {
        {"ship.3d", 1, "ship.3d(1)", "ship.3d"},
        {"ship(v2).3d", 1, "ship(v2).3d(1)", "ship(v2).3d"},
        {"ship(v2).3d(2)", 3, "ship(v2).3d(3)", "ship(v2).3d"},
        {"ship.3d(12)", 13, "ship.3d(13)", "ship.3d"},
        {"fighter.3d(3)", 4, "fighter.3d(4)", "fighter.3d"},
        {"a(b)(c)", 5, "a(b)(c)(5)", "a(b)(c)"},  // letters in the brackets: no suffix
        {"(odd)", 2, "(odd)(2)", "(odd)"},        // nothing before the "(": no suffix
        {"(7)", 1, "(7)(1)", "(7)"},
        {"ship.3d()", 1, "ship.3d()(1)", "ship.3d()"},  // no digits: no suffix
        {"ship.3d(1)x", 1, "ship.3d(1)x(1)", "ship.3d(1)x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(instance_copy_name(c.source, c.count), c.copy) << c.source;
        EXPECT_EQ(instance_base_name(c.source), c.base) << c.source;
    }
}

class StudioInstances : public studiotest::StudioApp {
protected:
    void SetUp() override {
        StudioApp::SetUp();
        ModelsFolder = StartFolder;
    }
    void TearDown() override {
        ModelsFolder.clear();
        StudioApp::TearDown();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int i = 0; i < doc()->GetModelCount(); ++i) out.push_back(doc()->GetModelName(i));
        return out;
    }
    // Loads through the Load command's dialog, typing the name.
    void load(const std::string& typed) {
        appkit::SetDialogHandler([typed](appkit::Dialog& d) {
            dynamic_cast<appkit::FileDialog&>(d).NameText() = typed;
            d.PressEnter();
        });
        EXPECT_TRUE(app_->RouteCommand(ID_INSTANCE_LOAD));
        appkit::SetDialogHandler(nullptr);
    }
    // Drops the placed instance where the mouse is.
    void drop() { view()->OnLButtonUp(0, 160, 120); }
    // Save and Save As change the current folder: it is restored after the test.
    testsupport::ScopedCwd cwd_{"."};
};

TEST_F(StudioInstances, LoadingTwiceSpawnsNumberedCopiesThatFollowTheMouseUntilDropped) {
    ASSERT_NE(app_->OpenDocumentFile(path("ship.3d")), nullptr);
    load(path("ship.3d"));
    EXPECT_EQ(names(), (std::vector<std::string>{"ship.3d", "ship.3d(1)"}));
    EXPECT_EQ(view()->selectionMode, 5);
    EXPECT_EQ(view()->placedObject, doc()->GetModel(1));
    EXPECT_EQ(view()->selectedNode, doc()->GetModel(1));
    EXPECT_TRUE(doc()->IsModified());
    EXPECT_EQ(doc()->replaceOnOpen, 1) << "the add is I's own: later opens replace again";
    // Load does nothing while an instance is being placed.
    load(path("ship.3d"));
    EXPECT_EQ(doc()->GetModelCount(), 2);
    drop();
    EXPECT_EQ(view()->placedObject, nullptr);
    EXPECT_EQ(view()->selectionMode, 0);
    load(path("ship.3d"));
    EXPECT_EQ(names(), (std::vector<std::string>{"ship.3d", "ship.3d(1)", "ship.3d(2)"}));
    // A copy takes the source's rotation.
    const Vector3 a = doc()->GetModel(2)->rotation, b = doc()->GetModel(0)->rotation;
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z);
}

TEST_F(StudioInstances, AModelThatFailsToLoadIsNotAddedAndIsNamed) {
    ASSERT_NE(app_->OpenDocumentFile(path("ship.3d")), nullptr);
    for (const std::string& bad : {path("badmagic.3d"), path("gone.3d")}) {
        messages_.clear();
        EXPECT_FALSE(view()->LoadInstance(bad));
        EXPECT_EQ(doc()->GetModelCount(), 1) << bad;
        ASSERT_EQ(messages_.size(), 1u) << bad;
        EXPECT_NE(messages_[0].find(bad), std::string::npos) << messages_[0];
    }
    // A new model file is added under its file name and follows the mouse.
    EXPECT_TRUE(view()->LoadInstance(path("far.3d")));
    EXPECT_EQ(names(), (std::vector<std::string>{"ship.3d", "far.3d"}));
    EXPECT_EQ(view()->placedObject, doc()->GetModel(1));
    EXPECT_EQ(view()->selectedIndex, 1);
}

TEST_F(StudioInstances, TheSelectionSetsAndClearsItsFlags) {
    ASSERT_NE(app_->OpenDocumentFile(path("pair.3dg")), nullptr);
    zqModel* a = doc()->GetModel(0);
    zqModel* b = doc()->GetModel(1);
    struct Case {
        int mode, sub;
        int flags, highlight;
    } cases[] = {
        {0, 0, DISPLAY_RED_BOX | DISPLAY_NODE_BOX, -1},
        {2, 0, DISPLAY_RED_BOX | DISPLAY_BOX, -1},
        {1, 1, DISPLAY_RED_BOX | DISPLAY_BOX, 0},
    };
    for (const Case& c : cases) {
        view()->selectionMode = c.mode;
        view()->SelectObject(a, c.sub);
        EXPECT_EQ(a->displayFlags & (DISPLAY_RED_BOX | DISPLAY_BOX | DISPLAY_NODE_BOX), c.flags) << c.mode;
        EXPECT_EQ(a->highlight, c.highlight) << c.mode;
        EXPECT_EQ(view()->selectedIndex, 0);
        view()->SelectObject(b, 0);
        EXPECT_EQ(a->displayFlags & (DISPLAY_RED_BOX | DISPLAY_BOX | DISPLAY_NODE_BOX), 0) << c.mode;
        EXPECT_EQ(a->highlight, -1);
        EXPECT_EQ(view()->selectedIndex, 1);
    }
    // The movement speed is a hundredth of the box's depth (the box is 2 deep).
    EXPECT_NEAR(view()->movementSpeed, 0.02f, 1e-5f);
}

// The status line names the instance whose selection box shows: a model loaded with I, then
// each instance chosen from Instance > Select, not the last model of the opened group.
TEST_F(StudioInstances, TheStatusLineNamesTheInstanceOfTheSelection) {
    ASSERT_NE(app_->OpenDocumentFile(path("pair.3dg")), nullptr);
    const auto shown = [&] {
        const std::string line = studio_status_line(frame()->StatusState());
        return line.substr(0, line.find("  ANIM:"));
    };
    EXPECT_EQ(shown(), "SEL: None ");
    load(path("far.3d"));
    ASSERT_EQ(view()->selectedNode, doc()->GetModel(2));
    EXPECT_EQ(shown(), "SEL: far (far.3d)");
    drop();
    load(path("ship.3d"));
    ASSERT_EQ(view()->selectedNode, doc()->GetModel(3));
    EXPECT_EQ(shown(), "SEL: ship (ship.3d(2))");  // two names began with ship.3d
    drop();
    for (int i : {3, 2, 0}) {
        EXPECT_TRUE(app_->RouteCommand(2000 + i));
        EXPECT_EQ(shown(), std::string("SEL: ") + (i == 2 ? "far" : "ship") + " (" + doc()->GetModelName(i) + ")") << i;
    }
}

TEST_F(StudioInstances, ModesAndTheirCheckMarks) {
    struct Case {
        int command, before, after;
    } cases[] = {
        {ID_MODE_MOVE, 0, 2},  {ID_MODE_MOVE, 2, 0},       {ID_MODE_ROTATE, 2, 3},  {ID_MODE_ROTATE, 3, 0},
        {ID_MODE_SELECT, 3, 0}, {ID_MODE_SUB_OBJECT, 0, 1}, {ID_MODE_SPAWN, 1, 4},  {ID_MODE_TOGGLE, 4, 0},
        {ID_MODE_TOGGLE, 0, 1},
    };
    for (const Case& c : cases) {
        view()->selectionMode = c.before;
        EXPECT_TRUE(app_->RouteCommand(c.command));
        EXPECT_EQ(view()->selectionMode, c.after) << c.command << " from " << c.before;
    }
    view()->selectionMode = 2;
    EXPECT_TRUE(app_->UpdateCommand(ID_MODE_MOVE).checked);
    EXPECT_FALSE(app_->UpdateCommand(ID_MODE_ROTATE).checked);
}

TEST_F(StudioInstances, UnloadingPlacedThenSelectedAndTheLastRunsFileNew) {
    // "D" with nothing selected or placed does nothing.
    EXPECT_TRUE(app_->RouteCommand(ID_INSTANCE_UNLOAD));
    ASSERT_NE(app_->OpenDocumentFile(path("pair.3dg")), nullptr);
    EXPECT_TRUE(app_->RouteCommand(ID_INSTANCE_UNLOAD));
    EXPECT_EQ(doc()->GetModelCount(), 2);
    // Esc while placing removes the placed copy.
    load(path("ship.3d"));
    ASSERT_EQ(doc()->GetModelCount(), 3);
    EXPECT_TRUE(app_->RouteCommand(ID_CANCEL));
    EXPECT_EQ(doc()->GetModelCount(), 2);
    EXPECT_EQ(view()->selectionMode, 0);
    EXPECT_EQ(view()->placedObject, nullptr);
    // The selected instance goes; the next one is selected.
    view()->SelectObject(doc()->GetModel(0), 0);
    EXPECT_TRUE(app_->RouteCommand(ID_INSTANCE_UNLOAD));
    EXPECT_EQ(doc()->GetModelCount(), 1);
    EXPECT_EQ(view()->selectedNode, doc()->GetModel(0));
    EXPECT_TRUE(app_->RouteCommand(ID_INSTANCE_UNLOAD));
    EXPECT_EQ(doc()->GetModelCount(), 0);
    EXPECT_EQ(view()->selectedNode, nullptr);
    EXPECT_EQ(view()->selectedIndex, -1);
    EXPECT_TRUE(doc()->GetPathName().empty()) << "File New ran";
}

TEST_F(StudioInstances, GroundRepositionPutsTheLowestVertexOnTheGround) {
    ASSERT_NE(app_->OpenDocumentFile(path("far.3d")), nullptr);
    zqModel* m = doc()->GetModel(0);
    view()->SelectObject(m, 0);
    // Only while the ground plane shows.
    EXPECT_FALSE(app_->UpdateCommand(ID_GROUND_REPOSITION).enabled);
    EXPECT_TRUE(app_->RouteCommand(ID_GROUND_REPOSITION));
    EXPECT_FLOAT_EQ(m->position.y, 0.0f);
    GroundPlaneOn = true;
    EXPECT_TRUE(app_->UpdateCommand(ID_GROUND_REPOSITION).enabled);
    EXPECT_TRUE(app_->RouteCommand(ID_GROUND_REPOSITION));
    GroundPlaneOn = false;
    EXPECT_NEAR(m->position.y, 502.0f, 0.01f);  // lowest vertex at y = -502
    EXPECT_TRUE(doc()->IsModified());
}

TEST_F(StudioInstances, ValidateSceneNamesEachInstanceWithAProblemOnItsOwnLine) {
    EXPECT_EQ(view()->ValidateReport(), "No problems found!");
    ASSERT_NE(app_->OpenDocumentFile(path("ship.3d")), nullptr);
    EXPECT_EQ(view()->ValidateReport(), "No problems found!");
    doc()->replaceOnOpen = 0;
    ASSERT_TRUE(doc()->OnOpenDocument(path("far.3d")));
    ASSERT_TRUE(doc()->OnOpenDocument(path("ship.3d")));
    doc()->GetModel(1)->PivotTM.m[0] = 2.0f;  // scaled along x
    doc()->GetModel(2)->PivotTM.m[3] = 0.5f;  // a shear column
    EXPECT_EQ(view()->ValidateReport(),
              "far.3d: WARNING: PivotTM matrix scale is not equal in different directions\n"
              "ship.3d: WARNING: PivotTM matrix has shear component\n");
    messages_.clear();
    EXPECT_TRUE(app_->RouteCommand(ID_VALIDATE_SCENE));
    ASSERT_EQ(messages_.size(), 1u);
    // A long report is cut at 1024 characters (with the terminating zero).
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(doc()->OnOpenDocument(path("far.3d")));
        doc()->GetModel(doc()->GetModelCount() - 1)->PivotTM.m[7] = 1.0f;
    }
    EXPECT_EQ(view()->ValidateReport().size(), 1023u);
}

TEST_F(StudioInstances, TheInstanceMenusListTheSceneIn14ItemColumns) {
    // An opened group is listed at once.
    ASSERT_NE(app_->OpenDocumentFile(path("pair.3dg")), nullptr);
    appkit::Frame* frame = app_->MainFrame();
    EXPECT_EQ(frame->FindPopupOf(ID_INSTANCE_SELECT_NONE)->items.size(), 3u);
    doc()->replaceOnOpen = 0;
    for (int i = 0; i < 13; ++i) ASSERT_TRUE(doc()->OnOpenDocument(path("ship.3d")));
    view()->RebuildInstanceMenus();
    for (auto [fixed, first] : {std::pair{int(ID_INSTANCE_SELECT_NONE), int(ID_INSTANCE_SELECT_FIRST)},
                                std::pair{int(ID_INSTANCE_UNLOAD_ALL), int(ID_INSTANCE_UNLOAD_FIRST)}}) {
        const appkit::MenuItem* popup = frame->FindPopupOf(fixed);
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->items.size(), 16u);
        for (int n = 0; n < 15; ++n) {
            EXPECT_EQ(popup->items[static_cast<size_t>(n)].id, first + n);
            EXPECT_EQ(popup->items[static_cast<size_t>(n)].columnBreak, n == 14) << n;
        }
        EXPECT_EQ(popup->items[15].id, fixed);
    }
    // Rebuilding replaces the items rather than adding to them.
    EXPECT_TRUE(app_->RouteCommand(ID_INSTANCE_SELECT_FIRST + 3));
    EXPECT_EQ(view()->selectedNode, doc()->GetModel(3));
    EXPECT_EQ(frame->FindPopupOf(ID_INSTANCE_SELECT_NONE)->items.size(), 16u);
    EXPECT_TRUE(app_->UpdateCommand(ID_INSTANCE_SELECT_FIRST + 3).enabled);
    EXPECT_TRUE(app_->RouteCommand(ID_INSTANCE_UNLOAD_FIRST + 14));
    EXPECT_EQ(doc()->GetModelCount(), 14);
    EXPECT_EQ(frame->FindPopupOf(ID_INSTANCE_UNLOAD_ALL)->items.size(), 15u);
    EXPECT_TRUE(app_->RouteCommand(ID_INSTANCE_SELECT_NONE));
    EXPECT_EQ(view()->selectedNode, nullptr);
    EXPECT_TRUE(app_->RouteCommand(ID_INSTANCE_UNLOAD_ALL));
    EXPECT_EQ(doc()->GetModelCount(), 0);
    EXPECT_EQ(frame->FindPopupOf(ID_INSTANCE_SELECT_NONE)->items.size(), 1u);
}

TEST_F(StudioInstances, ADoubleClickOpensTheNodePopupAtTheMouse) {
    ModelWriterNode root;
    root.name = "hull";
    add_box(root.mesh, Vector3(0, 0, 0), Vector3(1, 1, 1));
    ModelWriterNode gun = root;
    gun.name = "gun1";
    root.children.push_back(gun);
    testsupport::write_file(dir_ / "tree.3d", write_model(root));
    ASSERT_NE(app_->OpenDocumentFile(path("tree.3d")), nullptr);
    view()->OnLButtonDblClk(appkit::MK_LBUTTON, 10, 20);
    EXPECT_EQ(app_->PendingPopup(), nullptr) << "nothing selected";
    view()->SelectObject(doc()->GetModel(0), 0);
    view()->OnLButtonDblClk(appkit::MK_LBUTTON, 10, 20);
    const appkit::MenuItem* popup = app_->PendingPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->items.size(), 3u);
    EXPECT_EQ(popup->items[0].text, "Root");
    EXPECT_EQ(popup->items[0].id, ID_NODE_ROOT);
    EXPECT_EQ(popup->items[2].text, "gun1");
    EXPECT_EQ(popup->items[2].id, ID_NODE_FIRST + 1);
    EXPECT_EQ(app_->PopupX(), 10);
    EXPECT_TRUE(app_->RouteCommand(ID_NODE_FIRST + 1));
    EXPECT_EQ(view()->selectedNode, doc()->GetModel(0)->GetChild(0));
    EXPECT_EQ(view()->selectionMode, 1);
    EXPECT_TRUE(app_->RouteCommand(ID_NODE_ROOT));
    EXPECT_EQ(view()->selectedNode, doc()->GetModel(0));
    EXPECT_EQ(view()->selectionMode, 0);
}

// --- Group files and Save ---

TEST_F(StudioInstances, TheGroupTextIsWrittenByteForByte) {
    doc()->replaceOnOpen = 0;
    ASSERT_TRUE(doc()->OnOpenDocument(path("ship.3d")));
    ASSERT_TRUE(doc()->OnOpenDocument(path("ship.3d")));
    ASSERT_TRUE(doc()->OnOpenDocument(path("far.3d")));
    doc()->GetModel(1)->SetRotation(Vector3(0, 1.5f, -12.25f));
    doc()->GetModel(1)->SetPosition(Vector3(1e-7f, 123456789.0f, 0.1f));
    // A copy's name loses its suffix.
    doc()->RemoveModel(doc()->GetModel(0));
    view()->LoadInstance(path("far.3d"));
    EXPECT_EQ(doc()->GetModelName(2), std::string("far.3d(1)"));
    doc()->GetModel(2)->SetPosition(Vector3(-5, 0, 2));
    EXPECT_EQ(studio_group_text(*doc()),
              "3\n"
              "{\nfar.3d\n0 0 0\n0 0 0\n}\n\n"
              "{\nship.3d\n0 1.5 -12.25\n1e-07 1.23457e+08 0.1\n}\n\n"
              "{\nfar.3d\n0 0 0\n-5 0 2\n}\n\n");
}

// A file name with brackets of its own keeps them in its copies and in the group file.
TEST_F(StudioInstances, CopiesOfABracketedFileSaveAsAGroupThatReopensWhole) {
    std::filesystem::copy_file(path("ship.3d"), path("ship(v2).3d"));
    ASSERT_NE(app_->OpenDocumentFile(path("ship(v2).3d")), nullptr);
    const Vector3 at[3] = {Vector3(0, 0, 0), Vector3(-4, 1, 2), Vector3(6, -2, 0.5f)};
    for (int k = 1; k < 3; ++k) {
        load(path("ship(v2).3d"));
        drop();
        doc()->GetModel(k)->SetPosition(at[k]);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"ship(v2).3d", "ship(v2).3d(1)", "ship(v2).3d(2)"}));
    // The Spawn mode counts and names the same way.
    view()->SelectObject(doc()->GetModel(2), 0);
    view()->PlaceInstance(nullptr, 0);
    EXPECT_EQ(names().back(), "ship(v2).3d(3)");
    view()->SelectObject(doc()->GetModel(3), 0);
    view()->UnloadSelected();
    ASSERT_EQ(doc()->GetModelCount(), 3);
    ASSERT_TRUE(doc()->WriteGroupFile(path("v2.3dg")));
    EXPECT_EQ(testsupport::read_file(path("v2.3dg")),
              "3\n{\nship(v2).3d\n0 0 0\n0 0 0\n}\n\n{\nship(v2).3d\n0 0 0\n-4 1 2\n}\n\n"
              "{\nship(v2).3d\n0 0 0\n6 -2 0.5\n}\n\n");
    doc()->SetModifiedFlag(false);
    doc()->replaceOnOpen = 1;
    ASSERT_NE(app_->OpenDocumentFile(path("v2.3dg")), nullptr);
    ASSERT_EQ(doc()->GetModelCount(), 3);
    for (int k = 0; k < 3; ++k) {
        ASSERT_NE(doc()->GetModel(k), nullptr) << k;
        EXPECT_TRUE(studiotest::near(doc()->GetModel(k)->position, at[k])) << k;
        EXPECT_EQ(std::string(doc()->GetModelName(k)).rfind("ship(v2).3d", 0), 0u) << k;
    }
}

TEST_F(StudioInstances, SaveAsWritesAGroupThatReopensAndSavesTheSameBytes) {
    ASSERT_NE(app_->OpenDocumentFile(path("pair.3dg")), nullptr);
    std::string typed = "copy.3dg";
    appkit::SetDialogHandler([&](appkit::Dialog& d) {
        auto& f = dynamic_cast<appkit::FileDialog&>(d);
        EXPECT_FALSE(f.IsOpenDialog());
        EXPECT_EQ(f.Filters().size(), 2u);
        f.NameText() = typed;
        d.PressEnter();
    });
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_SAVE_AS));
    const std::string first = testsupport::read_file(path("copy.3dg"));
    EXPECT_EQ(first, "2\n{\nship.3d\n0 0 0\n-5 0 0\n}\n\n{\nship.3d\n0 90 0\n5 0 0\n}\n\n");
    EXPECT_EQ(doc()->GetPathName(), path("copy.3dg"));
    ASSERT_NE(app_->OpenDocumentFile(path("copy.3dg")), nullptr);
    typed = "again";  // the default extension is added
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_SAVE_AS));
    EXPECT_EQ(testsupport::read_file(path("again.3dg")), first);
    // Cancel changes nothing.
    appkit::SetDialogHandler([](appkit::Dialog& d) { d.PressEscape(); });
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_SAVE_AS));
    EXPECT_EQ(doc()->GetPathName(), path("again.3dg"));
}

// Save As onto an existing file asks first; No returns to the dialog (here cancelled), and the
// file and the document's name stay as they were.
TEST_F(StudioInstances, SaveAsAsksBeforeItReplacesAFile) {
    ASSERT_NE(app_->OpenDocumentFile(path("pair.3dg")), nullptr);
    doc()->GetModel(0)->SetPosition(Vector3(1, 2, 3));
    const std::string before = testsupport::read_file(path("pair.3dg"));
    int answer = appkit::IDNO;
    std::vector<std::string> asked;
    appkit::SetMessageHandler([&](const std::string& text, const std::string&, int kind) {
        EXPECT_EQ(kind & 0xF, appkit::MB_YESNO) << text;
        asked.push_back(text);
        return answer;
    });
    int shown = 0;
    appkit::SetDialogHandler([&](appkit::Dialog& d) {
        ++shown;
        dynamic_cast<appkit::FileDialog&>(d).NameText() = "PAIR.3DG";  // names are found in any case
        d.PressEnter();
        d.RunPending();
        EXPECT_TRUE(d.IsOpen()) << "No returns to the dialog";
        d.PressEscape();
    });
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_SAVE_AS));
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("already exists.\nDo you want to replace it?"), std::string::npos) << asked[0];
    EXPECT_EQ(testsupport::read_file(path("pair.3dg")), before);
    EXPECT_EQ(doc()->GetPathName(), path("pair.3dg"));
    // Yes replaces it.
    answer = appkit::IDYES;
    appkit::SetDialogHandler([](appkit::Dialog& d) {
        dynamic_cast<appkit::FileDialog&>(d).NameText() = "pair.3dg";
        d.PressEnter();
    });
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_SAVE_AS));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_NE(testsupport::read_file(path("pair.3dg")), before);
}

// File > Open and the recent files put the file in place of the scene, also after I (whose own
// load adds to it); unsaved changes are asked about first.
TEST_F(StudioInstances, OpenAndRecentFilesReplaceTheSceneAfterAnInstanceLoad) {
    testsupport::TempDir config;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    app_->LoadStdProfileSettings(4);
    std::vector<std::string> asked;
    appkit::SetMessageHandler([&](const std::string& text, const std::string&, int kind) {
        if ((kind & 0xF) == appkit::MB_YESNOCANCEL) asked.push_back(text);
        return (kind & 0xF) == appkit::MB_YESNOCANCEL ? appkit::IDNO : appkit::IDOK;
    });
    ASSERT_NE(app_->OpenDocumentFile(path("ship.3d")), nullptr);
    ASSERT_NE(app_->OpenDocumentFile(path("pair.3dg")), nullptr);
    ASSERT_EQ(app_->RecentFiles(), (std::vector<std::string>{path("pair.3dg"), path("ship.3d")}));
    load(path("far.3d"));
    drop();
    ASSERT_EQ(doc()->GetModelCount(), 3);
    appkit::SetDialogHandler([this](appkit::Dialog& d) {
        dynamic_cast<appkit::FileDialog&>(d).NameText() = path("ship.3d");
        d.PressEnter();
    });
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_OPEN));
    appkit::SetDialogHandler(nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"Save changes to pair.3dg?"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"ship.3d"}));
    EXPECT_EQ(doc()->replaceOnOpen, 1);
    load(path("far.3d"));
    drop();
    ASSERT_EQ(doc()->GetModelCount(), 2);
    ASSERT_EQ(app_->RecentFiles()[1], path("pair.3dg"));
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_MRU_FIRST + 1));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(names(), (std::vector<std::string>{"ship.3d", "ship.3d"}));
    EXPECT_EQ(doc()->GetPathName(), path("pair.3dg"));
    EXPECT_FALSE(doc()->IsModified());
    if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}

// A file dropped on the window opens as File Open does: in place of the scene, whatever I, New or
// Open did before, after the question about unsaved work; Cancel keeps the scene.
TEST_F(StudioInstances, ADroppedFileReplacesTheSceneAfterInstanceLoadNewAndOpen) {
    app_->DragAcceptFiles();
    int answer = appkit::IDNO;
    std::vector<std::string> asked;
    appkit::SetMessageHandler([&](const std::string& text, const std::string&, int kind) {
        if ((kind & 0xF) == appkit::MB_YESNOCANCEL) asked.push_back(text);
        return (kind & 0xF) == appkit::MB_YESNOCANCEL ? answer : appkit::IDOK;
    });
    auto drop_file = [&](const std::string& name) {
        app_->DropFile(path(name));
        app_->PumpOnce(false);
        EXPECT_EQ(app_->DropsWaiting(), 0u) << name;
    };
    auto open_with_dialog = [&](const std::string& name) {
        appkit::SetDialogHandler([this, name](appkit::Dialog& d) {
            dynamic_cast<appkit::FileDialog&>(d).NameText() = path(name);
            d.PressEnter();
        });
        EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_OPEN));
        appkit::SetDialogHandler(nullptr);
    };
    struct Case {
        const char* what;
        std::function<void()> before;  // run after an I load of far.3d into ship.3d
    } cases[] = {
        {"right after I", [] {}},
        {"after New", [&] {
             EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_NEW));
             drop_file("ship.3d");
         }},
        {"after Open", [&] { open_with_dialog("ship.3d"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(app_->OpenDocumentFile(path("ship.3d")), nullptr);
        load(path("far.3d"));
        drop();
        ASSERT_EQ(names(), (std::vector<std::string>{"ship.3d", "far.3d"}));
        c.before();
        asked.clear();
        if (doc()->GetModelCount() == 1) {  // New and Open emptied the scene: an edit to lose
            view()->LoadInstance(path("far.3d"));
            drop();
        }
        ASSERT_TRUE(doc()->IsModified());
        drop_file("pair.3dg");
        EXPECT_EQ(asked, (std::vector<std::string>{"Save changes to ship.3d?"}));
        EXPECT_EQ(names(), (std::vector<std::string>{"ship.3d", "ship.3d"}));
        EXPECT_EQ(doc()->GetPathName(), path("pair.3dg"));
        EXPECT_FALSE(doc()->IsModified());
        EXPECT_EQ(app_->FrameTitle(), "pair.3dg - zqStudio");
    }
    // Cancel: the scene and its changes stay; a dropped .3d replaces like a group.
    view()->LoadInstance(path("far.3d"));
    drop();
    answer = appkit::IDCANCEL;
    drop_file("ship.3d");
    EXPECT_EQ(names(), (std::vector<std::string>{"ship.3d", "ship.3d", "far.3d"}));
    EXPECT_TRUE(doc()->IsModified());
    answer = appkit::IDNO;
    drop_file("ship.3d");
    EXPECT_EQ(names(), (std::vector<std::string>{"ship.3d"}));
    EXPECT_EQ(doc()->GetPathName(), path("ship.3d"));
}

// A file dropped while a dialog is up waits for it to close, then opens.
TEST_F(StudioInstances, ADropWaitsForTheDialogThatIsUp) {
    app_->DragAcceptFiles();
    ASSERT_NE(app_->OpenDocumentFile(path("ship.3d")), nullptr);
    appkit::SetDialogHandler([this](appkit::Dialog& d) {
        app_->DropFile(path("pair.3dg"));
        for (int i = 0; i < 3; ++i) app_->PumpOnce(false);
        EXPECT_EQ(app_->DropsWaiting(), 1u);
        EXPECT_EQ(names(), (std::vector<std::string>{"ship.3d"})) << "opened behind the dialog";
        d.EndDialog(appkit::IDCANCEL);
    });
    EXPECT_TRUE(app_->RouteCommand(ID_INSTANCE_LOAD));
    appkit::SetDialogHandler(nullptr);
    EXPECT_EQ(app_->DropsWaiting(), 1u);
    app_->PumpOnce(false);
    EXPECT_EQ(app_->DropsWaiting(), 0u);
    EXPECT_EQ(names(), (std::vector<std::string>{"ship.3d", "ship.3d"}));
    EXPECT_EQ(doc()->GetPathName(), path("pair.3dg"));
    // Without DragAcceptFiles a drop is ignored.
    app_->DragAcceptFiles(false);
    app_->DropFile(path("ship.3d"));
    EXPECT_EQ(app_->DropsWaiting(), 0u);
}

// A line, rectangle or polygon being drawn on the scene's model ends with that scene: whatever
// replaces it (New, File Open, a recent file, a dropped file, Unload All, D on the model drawn on),
// the drawing is gone, and the next clicks finish no tag on the model that came in its place.
TEST_F(StudioInstances, ADrawingInProgressEndsWithTheSceneThatReplacedIt) {
    testsupport::TempDir config;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    app_->LoadStdProfileSettings(4);
    app_->DragAcceptFiles();
    appkit::SetMessageHandler([](const std::string&, const std::string&, int kind) {
        return (kind & 0xF) == appkit::MB_YESNOCANCEL ? appkit::IDNO : appkit::IDOK;
    });
    int properties = 0;
    const struct {
        const char* what;
        std::function<void()> replace;
        std::function<void()> prepare = nullptr;  // the scene drawn in (else ship.3d alone)
    } ways[] = {
        {"New", [&] { EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_NEW)); }},
        {"File Open", [&] {
             appkit::SetDialogHandler([this](appkit::Dialog& d) {
                 dynamic_cast<appkit::FileDialog&>(d).NameText() = path("far.3d");
                 d.PressEnter();
             });
             EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_OPEN));
         }},
        {"a recent file", [&] {
             ASSERT_FALSE(app_->RecentFiles().empty());
             EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_MRU_FIRST));
         }},
        {"a dropped file", [&] {
             app_->DropFile(path("far.3d"));
             app_->PumpOnce(false);
             EXPECT_EQ(app_->DropsWaiting(), 0u);
         }},
        {"Unload All", [&] { EXPECT_TRUE(app_->RouteCommand(ID_INSTANCE_UNLOAD_ALL)); }},
        {"D on the model drawn on", [&] { EXPECT_TRUE(app_->RouteCommand(ID_INSTANCE_UNLOAD)); },
         [&] {
             // Not the scene's only model (D keeps that one), and the one selected.
             ASSERT_NE(app_->OpenDocumentFile(path("far.3d")), nullptr);
             load(path("ship.3d"));
             drop();
             view()->SelectObject(doc()->GetModel(0), 0);
         }},
    };
    const int tools[] = {ID_DRAW_LINE, ID_DRAW_RECTANGLE, ID_DRAW_POLYGON};
    for (const auto& way : ways) {
        for (int tool : tools) {
            SCOPED_TRACE(std::string(way.what) + ", tool " + std::to_string(tool));
            appkit::SetDialogHandler(nullptr);
            if (way.prepare) way.prepare();
            else ASSERT_NE(app_->OpenDocumentFile(path("ship.3d")), nullptr);
            view()->OnMouseMove(0, 100, 100);
            EXPECT_TRUE(app_->RouteCommand(tool));
            view()->OnMouseMove(0, 120, 110);
            view()->OnLButtonDown(appkit::MK_LBUTTON, 120, 110);  // a point added, or the anchor fixed
            view()->OnMouseMove(0, 150, 140);
            ASSERT_NE(DrawingMode, 0);
            way.replace();
            appkit::SetDialogHandler(nullptr);
            EXPECT_EQ(DrawingMode, 0);
            EXPECT_TRUE(DrawingPoints.empty());
            EXPECT_FALSE(view()->anchorFixed);
            // The next clicks and Enter on the new scene open no Tag Properties and add no tag.
            zqModel* first = doc()->GetModel(0);
            const int tags = first ? first->GetTagCount() : 0;
            appkit::SetDialogHandler([&](appkit::Dialog& d) {
                if (d.Title() == "Tag Properties") ++properties;
                d.PressEscape();
            });
            view()->OnLButtonDown(appkit::MK_LBUTTON, 160, 120);
            view()->OnLButtonUp(0, 160, 120);
            EXPECT_TRUE(app_->RouteCommand(ID_PLACE_POINT));
            appkit::SetDialogHandler(nullptr);
            EXPECT_EQ(properties, 0);
            if (first) EXPECT_EQ(first->GetTagCount(), tags);
        }
    }
    appkit::SetMessageHandler(nullptr);
    if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(StudioInstances, SaveTakesTheWayThePathNames) {
    int answer = appkit::IDOK;
    std::vector<std::string> questions;
    appkit::SetMessageHandler([&](const std::string& text, const std::string&, int kind) {
        if ((kind & 0xF) == appkit::MB_OKCANCEL) questions.push_back(text);
        else messages_.push_back(text);
        return answer;
    });
    // A group file: the question, then the group rewritten.
    ASSERT_NE(app_->OpenDocumentFile(path("pair.3dg")), nullptr);
    doc()->GetModel(0)->SetPosition(Vector3(1, 2, 3));
    EXPECT_TRUE(app_->RouteCommand(ID_FILE_SAVE_GROUP));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Save update to file " + path("pair.3dg") + "?");
    EXPECT_EQ(testsupport::read_file(path("pair.3dg")).substr(0, 22), "2\n{\nship.3d\n0 0 0\n1 2 ");
    // Cancel leaves the file.
    answer = appkit::IDCANCEL;
    doc()->GetModel(0)->SetPosition(Vector3(7, 7, 7));
    EXPECT_TRUE(app_->RouteCommand(ID_FILE_SAVE_GROUP));
    EXPECT_EQ(testsupport::read_file(path("pair.3dg")).substr(0, 22), "2\n{\nship.3d\n0 0 0\n1 2 ");

    // A model file with one model: its tag section is rewritten, the bytes before it kept.
    answer = appkit::IDOK;
    const std::string before = testsupport::read_file(path("ship.3d"));
    ASSERT_NE(app_->OpenDocumentFile(path("ship.3d")), nullptr);
    ModelTag tag;
    tag.Parse(std::string("/POD:2"));
    doc()->GetModel(0)->AddTag(tag);
    EXPECT_TRUE(app_->RouteCommand(ID_FILE_SAVE_GROUP));
    const std::string after = testsupport::read_file(path("ship.3d"));
    const size_t offset = static_cast<size_t>(doc()->GetModel(0)->tagSectionOffset);
    EXPECT_EQ(after.substr(0, offset), before.substr(0, offset));
    EXPECT_NE(after.find("/POD:2"), std::string::npos);
    // The file replaced by another model since it was opened: its node records would take the
    // old tag section at the old offset. Nothing is written, and the tags stay unsaved.
    const std::string other = testsupport::read_file(path("far.3d"));
    testsupport::write_file(path("ship.3d"), other);
    doc()->GetModel(0)->AddTag(tag);
    doc()->SetModifiedFlag();
    messages_.clear();
    EXPECT_TRUE(app_->RouteCommand(ID_FILE_SAVE_GROUP));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Cannot save the tags of " + path("ship.3d") + ":\n" + path("ship.3d") +
                                " has changed on disk since it was opened.");
    EXPECT_EQ(testsupport::read_file(path("ship.3d")), other);
    EXPECT_TRUE(doc()->IsModified());
    testsupport::write_file(path("ship.3d"), after);

    // A model file with two models: the forced-group question; OK opens Save As.
    ASSERT_TRUE(doc()->OnOpenDocument(path("ship.3d")) && doc()->GetModelCount() == 1);
    doc()->replaceOnOpen = 0;
    ASSERT_TRUE(doc()->OnOpenDocument(path("far.3d")));
    doc()->SetPathName(path("ship.3d"), false);
    questions.clear();
    int dialogs = 0;
    appkit::SetDialogHandler([&](appkit::Dialog& d) {
        ++dialogs;
        dynamic_cast<appkit::FileDialog&>(d).NameText() = "forced.3dg";
        d.PressEnter();
    });
    EXPECT_TRUE(app_->RouteCommand(ID_FILE_SAVE_GROUP));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Save update to file " + path("ship.3d") +
                                "?\nNOTE: Current type is .3d\nand there're more than one model in scene.\n"
                                "Save As is forced to save group");
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(std::filesystem::exists(path("forced.3dg")));
    // "untitled" does nothing.
    doc()->SetPathName("UNTITLED", false);
    questions.clear();
    EXPECT_TRUE(app_->RouteCommand(ID_FILE_SAVE_GROUP));
    EXPECT_TRUE(questions.empty());
}

TEST_F(StudioInstances, AGroupFileThatCannotBeWrittenIsNamedAndNotHalfWritten) {
    ASSERT_NE(app_->OpenDocumentFile(path("pair.3dg")), nullptr);
    messages_.clear();
    const std::string bad = dir_ / "no/such/folder/x.3dg";
    EXPECT_FALSE(doc()->WriteGroupFile(bad));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find(bad), std::string::npos);
    // A folder that cannot be written to.
    std::filesystem::create_directory(dir_ / "locked");
    ::chmod((dir_ / "locked").c_str(), 0555);
    if (!std::filesystem::exists(dir_ / "locked/probe") && ::access((dir_ / "locked").c_str(), W_OK) != 0) {
        EXPECT_FALSE(doc()->WriteGroupFile(dir_ / "locked/x.3dg"));
        EXPECT_FALSE(std::filesystem::exists(dir_ / "locked/x.3dg"));
        EXPECT_FALSE(std::filesystem::exists(dir_ / "locked/x.3dg.new"));
    }
    ::chmod((dir_ / "locked").c_str(), 0755);
}

TEST_F(StudioInstances, UnsavedEditsAreAskedAboutBeforeNewOpenAndExit) {
    int answer = appkit::IDCANCEL;
    std::vector<std::string> asked;
    appkit::SetMessageHandler([&](const std::string& text, const std::string&, int kind) {
        if ((kind & 0xF) == appkit::MB_YESNOCANCEL) asked.push_back(text);
        return (kind & 0xF) == appkit::MB_YESNOCANCEL ? answer : appkit::IDOK;
    });
    ASSERT_NE(app_->OpenDocumentFile(path("pair.3dg")), nullptr);
    EXPECT_FALSE(doc()->IsModified());
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_NEW));
    EXPECT_TRUE(asked.empty()) << "nothing to lose: no question";
    ASSERT_NE(app_->OpenDocumentFile(path("pair.3dg")), nullptr);
    view()->SelectObject(doc()->GetModel(0), 0);
    GroundPlaneOn = true;
    app_->RouteCommand(ID_GROUND_REPOSITION);
    GroundPlaneOn = false;
    ASSERT_TRUE(doc()->IsModified());

    // Cancel: New, a recent file and Exit all stop.
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_NEW));
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_APP_EXIT));
    EXPECT_EQ(asked, (std::vector<std::string>{"Save changes to pair.3dg?", "Save changes to pair.3dg?"}));
    EXPECT_EQ(doc()->GetModelCount(), 2);
    EXPECT_FALSE(app_->QuitRequested());
    // Yes: the group file is written, then the new document starts.
    const std::string before = testsupport::read_file(path("pair.3dg"));
    answer = appkit::IDYES;
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_NEW));
    EXPECT_EQ(doc()->GetModelCount(), 0);
    EXPECT_NE(testsupport::read_file(path("pair.3dg")), before);
    // No: the edits are dropped without a save.
    ASSERT_NE(app_->OpenDocumentFile(path("pair.3dg")), nullptr);
    const std::string saved = testsupport::read_file(path("pair.3dg"));
    view()->LoadInstance(path("ship.3d"));
    answer = appkit::IDNO;
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_APP_EXIT));
    EXPECT_TRUE(app_->QuitRequested());
    EXPECT_EQ(testsupport::read_file(path("pair.3dg")), saved);
}

}  // namespace
