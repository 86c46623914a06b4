// Saving never loses a modder's work: a model file takes only its own model's tags, a group keeps
// the records whose models did not load, Save As writes group files only and asks before it writes
// a group the editor could not open again, and tag edits mark the document, also where Save cannot
// write them (a group file holds no tags), until the file that holds them is saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/appkit_dialogs.h"
#include "platform/debugout.h"
#include "studio/TagDialogs.h"
#include "studio/resource.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"
#include "studio_fix.h"

namespace {

namespace appkit = plat::appkit;

// A box named hull with a gun tag.
std::vector<uint8_t> fighter_model() {
    ModelWriterNode hull = studiotest::box_node("hull", Vector3(0, 0, 0), Vector3(2, 1, 4));
    hull.tags = {{"/GUN:1,LASER", 0xFFFF0000, {{0, 0, 4}, {0, 0, 5}}}};
    return write_model(hull);
}

// A mast with an arm, a tag on each: its tag section lies elsewhere in its file than the fighter's.
std::vector<uint8_t> rotor_model() {
    ModelWriterNode mast = studiotest::box_node("mast", Vector3(0, 2, 0), Vector3(0.2f, 2, 0.2f));
    mast.tags = {{"/LANE:1", 0xFF00FF00, {{0, 0, 0}, {0, 4, 0}}}};
    ModelWriterNode arm = studiotest::box_node("arm", Vector3(1, 4, 0), Vector3(1, 0.1f, 0.1f));
    arm.tags = {{"/WP:2", 0xFF0000FF, {{2, 4, 0}}}};
    mast.children = {arm};
    return write_model(mast);
}

class StudioNoLoss : public studiotest::StudioApp {
protected:
    void SetUp() override {
        StudioApp::SetUp();
        ModelsFolder = StartFolder;
        testsupport::write_file(dir_ / "fighter.3d", fighter_model());
        testsupport::write_file(dir_ / "rotor.3d", rotor_model());
        answer();
    }
    // The user: every message kept in asked_, questions answered by ok_ and yes_.
    void answer() {
        appkit::SetMessageHandler([this](const std::string& text, const std::string&, int kind) {
            asked_.push_back(text);
            switch (kind & 0xF) {
            case appkit::MB_OKCANCEL: return ok_;
            case appkit::MB_YESNO:
            case appkit::MB_YESNOCANCEL: return yes_;
            default: return static_cast<int>(appkit::IDOK);
            }
        });
    }
    void TearDown() override {
        ModelsFolder.clear();
        StudioApp::TearDown();
    }
    std::string file(const std::string& name) const { return testsupport::read_file(dir_ / name); }
    // Loads a model with I, typing its path, and drops it where the mouse is.
    void load_and_drop(const std::string& typed) {
        appkit::SetDialogHandler([typed](appkit::Dialog& d) {
            dynamic_cast<appkit::FileDialog&>(d).NameText() = typed;
            d.PressEnter();
        });
        EXPECT_TRUE(app_->RouteCommand(ID_INSTANCE_LOAD));
        appkit::SetDialogHandler(nullptr);
        view()->OnLButtonUp(0, 160, 120);
    }
    // File > Open's way: unsaved changes dropped (No), the scene replaced.
    void open(const std::string& name) {
        const int yes = yes_;
        yes_ = appkit::IDNO;
        ASSERT_TRUE(frame()->OpenReplacing(path(name))) << name;
        yes_ = yes;
    }
    // D on scene model `index`.
    void unload(int index) {
        view()->SelectObject(doc()->GetModel(index), 0);
        EXPECT_TRUE(app_->RouteCommand(ID_INSTANCE_UNLOAD));
    }
    // Save As answered by typing names in turn (Enter after each); the dialog is cancelled when it
    // is still open after the last. The number of Save As dialogs shown.
    int save_as_typing(std::vector<std::string> names, int command = appkit::ID_FILE_SAVE_AS) {
        int shown = 0;
        appkit::SetDialogHandler([&](appkit::Dialog& d) {
            ++shown;
            for (const std::string& name : names) {
                dynamic_cast<appkit::FileDialog&>(d).NameText() = name;
                d.PressEnter();
                d.RunPending();
                if (!d.IsOpen()) return;
            }
            d.PressEscape();
        });
        app_->RouteCommand(command);
        appkit::SetDialogHandler(nullptr);
        return shown;
    }
    // The Tags List run with the user's actions.
    void tags_list(const std::function<void(TagsListDialog&)>& play) {
        appkit::SetDialogHandler([&](appkit::Dialog& d) {
            auto& t = dynamic_cast<TagsListDialog&>(d);
            play(t);
            t.RunPending();
            t.PressEscape();
        });
        EXPECT_TRUE(app_->RouteCommand(ID_TAGS_LIST));
        appkit::SetDialogHandler(nullptr);
    }
    bool asked_about(const std::string& part) const {
        for (const std::string& a : asked_)
            if (a.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> asked_;
    int ok_ = appkit::IDOK;
    int yes_ = appkit::IDYES;
    testsupport::ScopedCwd cwd_{"."};  // Save and Save As change the current folder
};

// The rotor loaded with I, the fighter unloaded with D: File > Save of fighter.3d must not write
// the rotor's tag section into it. Save says so and offers Save As; the close question's Yes
// takes the same way. With the rotor unloaded instead, the fighter's own tags are written.
TEST_F(StudioNoLoss, AModelFileTakesOnlyTheTagsOfItsOwnModel) {
    const std::string before = file("fighter.3d");
    open("fighter.3d");
    load_and_drop(path("rotor.3d"));
    ASSERT_EQ(doc()->GetModelCount(), 2);
    unload(0);
    ASSERT_EQ(doc()->GetModelCount(), 1);
    ASSERT_STREQ(doc()->GetModelName(0), "rotor.3d");
    EXPECT_EQ(save_as_typing({}, ID_FILE_SAVE_GROUP), 1);  // Save As offered, then cancelled
    EXPECT_TRUE(asked_about("The model of " + path("fighter.3d") + " is no longer in the scene"));
    EXPECT_EQ(file("fighter.3d"), before);
    // Cancel there keeps the question's answer: nothing written, the changes still unsaved.
    ok_ = appkit::IDCANCEL;
    EXPECT_EQ(save_as_typing({}, ID_FILE_SAVE_GROUP), 0);
    yes_ = appkit::IDYES;
    EXPECT_EQ(save_as_typing({}, appkit::ID_APP_EXIT), 1);  // the close question's Yes: Save As
    EXPECT_FALSE(app_->QuitRequested());
    EXPECT_TRUE(doc()->IsModified());
    EXPECT_EQ(file("fighter.3d"), before);

    // The rotor goes instead: Save writes the fighter's tags, its file as it was.
    ok_ = appkit::IDOK;
    open("fighter.3d");
    load_and_drop(path("rotor.3d"));
    unload(1);
    ASSERT_STREQ(doc()->GetModelName(0), "fighter.3d");
    asked_.clear();
    EXPECT_EQ(save_as_typing({}, ID_FILE_SAVE_GROUP), 0);
    EXPECT_EQ(asked_, (std::vector<std::string>{"Save update to file " + path("fighter.3d") + "?"}));
    EXPECT_EQ(file("fighter.3d"), before);
    EXPECT_FALSE(doc()->IsModified());
}

// A group whose second record's model is missing: Save writes that record back as it was, at its
// place, and the question says it is kept; it stays when other instances go, and Save As keeps it
// too.
TEST_F(StudioNoLoss, AGroupKeepsTheRecordsWhoseModelsDidNotLoad) {
    const std::string text =
        "3\n{\nship.3d\n0 0 0\n1 2 3\n}\n\n{\nmissing_ship.3d\n0 45 0\n30 0 -4.5\n}\n\n{\nship.3d\n0 0 0\n9 9 9\n}\n\n";
    testsupport::write_file(dir_ / "partial.3dg", text);
    // The message about the missing model waits for its answer while the view draws: the view
    // has let go of the models of the scene that the open replaced.
    open("fighter.3d");
    view()->SelectObject(doc()->GetModel(0), 0);
    bool pointsAtOldScene = false;
    appkit::SetMessageHandler([&](const std::string& text, const std::string&, int) {
        asked_.push_back(text);
        pointsAtOldScene = view()->selectedNode != nullptr;
        return static_cast<int>(appkit::IDOK);
    });
    open("partial.3dg");
    answer();
    EXPECT_FALSE(pointsAtOldScene);
    EXPECT_TRUE(asked_about("could not be loaded: missing_ship.3d."));
    ASSERT_EQ(doc()->GetModelCount(), 2);
    asked_.clear();
    app_->RouteCommand(ID_FILE_SAVE_GROUP);
    EXPECT_EQ(asked_, (std::vector<std::string>{"Save update to file " + path("partial.3dg") +
                                                "?\n1 instance that did not load (missing_ship.3d)\nis kept in the "
                                                "file as it was."}));
    EXPECT_EQ(file("partial.3dg"), text);
    unload(0);
    app_->RouteCommand(ID_FILE_SAVE_GROUP);
    EXPECT_EQ(file("partial.3dg"), "2\n{\nship.3d\n0 0 0\n9 9 9\n}\n\n{\nmissing_ship.3d\n0 45 0\n30 0 -4.5\n}\n\n");
    EXPECT_EQ(save_as_typing({"copy.3dg"}), 1);
    EXPECT_EQ(file("copy.3dg"), file("partial.3dg"));
    // A new scene holds none of them.
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_NEW));
    load_and_drop(path("ship.3d"));
    EXPECT_EQ(save_as_typing({"fresh.3dg"}), 1);
    EXPECT_EQ(file("fresh.3dg").find("missing_ship"), std::string::npos) << file("fresh.3dg");
}

// A group of 1005 records, the fourth naming a model that is missing: the scene takes 999
// models, and the records that did not fit are kept as the missing one is. Save says how many
// records of each kind it keeps and writes every record back at its place; saved again unchanged,
// the file stays byte for byte; a model unloaded leaves the others in their order.
TEST_F(StudioNoLoss, AGroupLargerThanTheSceneKeepsEveryRecord) {
    std::vector<ModelGroupInstance> records;
    for (int i = 0; i < 1005; ++i)
        records.push_back({i == 3 ? "missing_ship.3d" : "ship.3d", Vector3(0, static_cast<float>(i % 360), 0),
                           Vector3(static_cast<float>(i), 0.5f, -static_cast<float>(i) * 0.25f)});
    testsupport::write_file(dir_ / "crowd.3dg", WriteModelGroupText(records));
    open("crowd.3dg");
    ASSERT_EQ(doc()->GetModelCount(), kSceneModelLimit);
    EXPECT_TRUE(asked_about("could not be loaded: missing_ship.3d."));
    EXPECT_TRUE(asked_about("The scene is full: 5 instances of " + path("crowd.3dg") + " were not added."));
    asked_.clear();
    app_->RouteCommand(ID_FILE_SAVE_GROUP);
    EXPECT_EQ(asked_, (std::vector<std::string>{"Save update to file " + path("crowd.3dg") +
                                                "?\n1 instance that did not load (missing_ship.3d)\nis kept in the "
                                                "file as it was.\n5 instances that did not fit in the scene\nare "
                                                "kept in the file as they were."}));
    const auto same_records = [](const std::vector<ModelGroupInstance>& got, const std::vector<ModelGroupInstance>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].modelFile, want[i].modelFile);
            EXPECT_TRUE(studiotest::near(got[i].rotation, want[i].rotation, 0.0f));
            EXPECT_TRUE(studiotest::near(got[i].position, want[i].position, 0.0f));
        }
    };
    const std::string saved = file("crowd.3dg");
    same_records(ReadModelGroupText(saved, "crowd.3dg"), records);
    // Opened again and saved with no change: the same bytes.
    open("crowd.3dg");
    ASSERT_EQ(doc()->GetModelCount(), kSceneModelLimit);
    app_->RouteCommand(ID_FILE_SAVE_GROUP);
    EXPECT_EQ(file("crowd.3dg"), saved);
    // The first model unloaded (the last moves into its slot): the scene's models, then the kept.
    unload(0);
    app_->RouteCommand(ID_FILE_SAVE_GROUP);
    std::vector<ModelGroupInstance> after = records;
    after[0] = records[999];
    after.erase(after.begin() + 999);
    same_records(ReadModelGroupText(file("crowd.3dg"), "crowd.3dg"), after);
}

// A group is written only when the group reader would read every record of it back: a model
// with a blank in its name, or a rotation or position that is not finite or beyond 1e+07, is
// refused by Save and Save As with a message naming the instance, and nothing is written.
TEST_F(StudioNoLoss, AGroupIsWrittenOnlyWhenEveryRecordReadsBack) {
    testsupport::write_file(dir_ / "my ship.3d", fighter_model());
    open("ship.3d");
    load_and_drop(path("my ship.3d"));
    ASSERT_EQ(doc()->GetModelCount(), 2);
    asked_.clear();
    EXPECT_EQ(save_as_typing({"blank.3dg"}), 0) << "no name is asked for";
    EXPECT_FALSE(std::filesystem::exists(dir_ / "blank.3dg"));
    EXPECT_TRUE(asked_about("Cannot save the scene as a group file: the instance \"my ship.3d\" (model 2 of the "
                            "scene) has a blank in its model name.")) << (asked_.empty() ? "" : asked_[0]);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Vector3 rotation, position;
    } const cases[] = {
        {"a rotation that is no number", Vector3(nan, nan, 0), Vector3(-5, 0, 0)},
        {"an infinite position", Vector3(0, 0, 0), Vector3(inf, 0, 0)},
        {"a position beyond 1e+07", Vector3(0, 0, 0), Vector3(1.05e7f, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open("pair.3dg");
        const std::string pair = file("pair.3dg");
        doc()->GetModel(1)->SetRotation(c.rotation);
        doc()->GetModel(1)->SetPosition(c.position);
        doc()->SetModifiedFlag();
        asked_.clear();
        app_->RouteCommand(ID_FILE_SAVE_GROUP);
        EXPECT_EQ(asked_, (std::vector<std::string>{"Cannot save the group file " + path("pair.3dg") +
                                                    ": the instance \"ship.3d\" (model 2 of the scene) "
                                                    "holds a number that is not finite or beyond 1e+07.\nA group file names each model by one word and "
                                                    "places it by numbers within 1e+07; nothing was written."}));
        EXPECT_EQ(file("pair.3dg"), pair);
        EXPECT_TRUE(doc()->IsModified());
        EXPECT_EQ(save_as_typing({"other.3dg"}), 0);
        EXPECT_FALSE(std::filesystem::exists(dir_ / "other.3dg"));
        // The close's Save takes the same way.
        EXPECT_FALSE(doc()->DoFileSave());
        EXPECT_EQ(file("pair.3dg"), pair);
    }
}

// A record whose model did not load goes back with the text it was read with; the loaded models
// are written with "%g".
TEST_F(StudioNoLoss, AKeptRecordKeepsTheTextOfItsNumbers) {
    testsupport::write_file(dir_ / "exact.3dg",
                            "2\n{\nship.3d\n0.123456789 0 0\n1 2 3\n}\n\n{\nNOSUCH.3D\n1.23456789  +2 -0\n4e1 .5 "
                            "-3.25000\n}\n\n");
    open("exact.3dg");
    ASSERT_EQ(doc()->GetModelCount(), 1);
    app_->RouteCommand(ID_FILE_SAVE_GROUP);
    EXPECT_EQ(file("exact.3dg"),
              "2\n{\nship.3d\n0.123457 0 0\n1 2 3\n}\n\n{\nNOSUCH.3D\n1.23456789 +2 -0\n4e1 .5 -3.25000\n}\n\n");
}

// Save As writes a group file: any other name, a model file's above all, is refused with a message
// and the dialog stays for another name.
TEST_F(StudioNoLoss, SaveAsWritesGroupFilesOnly) {
    open("pair.3dg");
    const std::string ship = file("ship.3d");
    EXPECT_EQ(save_as_typing({"ship.3d", "SHIP.3D", "notes.txt"}), 1);
    EXPECT_EQ(file("ship.3d"), ship);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "notes.txt"));
    EXPECT_TRUE(asked_about("Cannot save the scene as " + path("ship.3d") +
                            ":\nSave As writes a group file, whose name ends in .3dg."));
    EXPECT_FALSE(asked_about("already exists")) << "refused before the replace question";
    EXPECT_EQ(doc()->GetPathName(), path("pair.3dg"));
    EXPECT_EQ(save_as_typing({"ship.3d", "ship2"}), 1);  // the default extension makes it a group
    EXPECT_EQ(file("ship2.3dg"), file("pair.3dg"));
    EXPECT_EQ(doc()->GetPathName(), path("ship2.3dg"));
}

// A group names its models by file name alone and is opened by finding them beside it, in the
// models folder and in the libraries: a group that would not find a model again, or would find
// another file of that name, is written only after the user said yes.
TEST_F(StudioNoLoss, AGroupTheEditorCouldNotOpenAgainIsAskedAbout) {
    std::filesystem::create_directory(dir_ / "mymods");
    testsupport::write_file(dir_ / "mymods/ship_a.3d", studiotest::box_model());
    testsupport::write_file(dir_ / "mymods/ship.3d", studiotest::box_model(Vector3(0, 0, 0), Vector3(3, 3, 3)));
    struct Case {
        const char* opened;
        const char* saved;  // in the start folder, which is the models folder here
        const char* warning;  // "" for none
    } cases[] = {
        {"mymods/ship_a.3d", "ship_group.3dg", "ship_a.3d (read from "},
        {"mymods/ship.3d", "other.3dg", "it would find "},
        {"ship.3d", "plain.3dg", ""},
        {"mymods/ship_a.3d", "mymods/beside.3dg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        open(c.opened);
        asked_.clear();
        yes_ = appkit::IDNO;  // No returns to the dialog
        save_as_typing({path(c.saved)});
        const bool warned = *c.warning != '\0';
        EXPECT_EQ(asked_about(c.warning) && !asked_.empty(), warned) << (asked_.empty() ? "" : asked_[0]);
        EXPECT_EQ(std::filesystem::exists(path(c.saved)), !warned);
        yes_ = appkit::IDYES;
        save_as_typing({path(c.saved)});
        EXPECT_TRUE(std::filesystem::exists(path(c.saved)));
    }
    // File > Save of a group that gained such a model asks too.
    open("pair.3dg");
    const std::string pair = file("pair.3dg");
    load_and_drop(path("mymods/ship_a.3d"));
    asked_.clear();
    yes_ = appkit::IDNO;
    app_->RouteCommand(ID_FILE_SAVE_GROUP);
    EXPECT_TRUE(asked_about("ship_a.3d (read from "));
    EXPECT_EQ(file("pair.3dg"), pair);
    EXPECT_TRUE(doc()->IsModified());
}

// The Tags List's Set, Del and Del All mark the document (Del All only after its question's Yes),
// and File > Save of the model file clears the mark.
TEST_F(StudioNoLoss, TagsListEditsMarkTheDocument) {
    open("rotor.3d");
    struct Step {
        const char* what;
        std::function<void(TagsListDialog&)> play;
        int yes;
        bool marks;
        size_t tagsAfter;
    } steps[] = {
        {"nothing", [](TagsListDialog&) {}, appkit::IDYES, false, 2},
        {"Set",
         [](TagsListDialog& t) {
             t.ChooseLine(TagsListDialog::kList, 0);
             t.RunPending();
             t.SetItemText(TagsListDialog::kTagName, "/LANE:4");
             t.Click(TagsListDialog::kSet);
         },
         appkit::IDYES, true, 2},
        {"Del",
         [](TagsListDialog& t) {
             t.ChooseLine(TagsListDialog::kList, 1);
             t.Click(TagsListDialog::kDel);
         },
         appkit::IDYES, true, 1},
        {"Del All, No", [](TagsListDialog& t) { t.Click(TagsListDialog::kDelAll); }, appkit::IDNO, false, 1},
        {"Del All, Yes", [](TagsListDialog& t) { t.Click(TagsListDialog::kDelAll); }, appkit::IDYES, true, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        yes_ = s.yes;
        asked_.clear();
        tags_list(s.play);
        EXPECT_EQ(doc()->IsModified(), s.marks);
        EXPECT_EQ(app_->FrameTitle(), std::string("rotor.3d") + (s.marks ? "*" : "") + " - zqStudio");
        EXPECT_EQ(collect_tag_refs(doc()->GetModel(0)).size(), s.tagsAfter);
        if (std::string(s.what).rfind("Del All", 0) == 0)
            EXPECT_EQ(asked_, (std::vector<std::string>{"Delete all 1 tag of rotor.3d?"}));
        app_->RouteCommand(ID_FILE_SAVE_GROUP);
        EXPECT_FALSE(doc()->IsModified());
    }
    open("rotor.3d");
    EXPECT_TRUE(collect_tag_refs(doc()->GetModel(0)).empty());
}

// Del All deletes every tag of every node of the first model, and its question names that model
// as the scene does (its file), not the node the tree starts with.
TEST_F(StudioNoLoss, DelAllNamesTheModelAndDeletesTheTagsOfEveryNode) {
    open("rotor.3d");
    ASSERT_EQ(collect_tag_refs(doc()->GetModel(0)).size(), 2u);  // one on the mast, one on its arm
    tags_list([](TagsListDialog& t) { t.Click(TagsListDialog::kDelAll); });
    EXPECT_EQ(asked_, (std::vector<std::string>{"Delete all 2 tags of rotor.3d?"}));
    EXPECT_TRUE(collect_tag_refs(doc()->GetModel(0)).empty());
}

// In a group's scene (and on a model loaded with I into a new scene) no command can save a tag,
// so the Tags List shows the tags and refuses every edit with the message the drawing tools give:
// nothing changes and the document stays unmarked.
TEST_F(StudioNoLoss, TheTagsListOfAGroupShowsTheTagsAndRefusesEveryEdit) {
    // A group of one: the Tags List is offered for a scene of one model.
    testsupport::write_file(dir_ / "fleet.3dg", "1\n{\nrotor.3d\n0 0 0\n0 0 0\n}\n\n");
    struct Edit {
        const char* what;
        int button;
    } const edits[] = {{"Del", TagsListDialog::kDel},
                       {"Set", TagsListDialog::kSet},
                       {"Del All", TagsListDialog::kDelAll},
                       {"Select And Move", TagsListDialog::kSelectAndMove}};
    for (const char* scene : {"fleet.3dg", "new"}) {
        if (std::string(scene) == "new") {
            EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_NEW));
            load_and_drop(path("rotor.3d"));
        } else {
            open(scene);
        }
        ASSERT_STREQ(doc()->GetModelName(0), "rotor.3d");
        const std::string refusal = view()->TagToolRefusal();
        ASSERT_NE(refusal.find("tags are saved into a model opened from its own file"), std::string::npos);
        for (const Edit& e : edits) {
            SCOPED_TRACE(std::string(scene) + ": " + e.what);
            doc()->SetModifiedFlag(false);
            asked_.clear();
            std::vector<std::string> lines;
            tags_list([&](TagsListDialog& t) {
                if (const auto* list = t.FindControl(TagsListDialog::kList)) lines = list->lines;
                t.ChooseLine(TagsListDialog::kList, 0);
                t.RunPending();
                t.SetItemText(TagsListDialog::kTagName, "/LANE:4");
                t.Click(e.button);
            });
            EXPECT_EQ(lines, (std::vector<std::string>{"/LANE:1,0", "/WP:2"}));
            EXPECT_EQ(asked_, std::vector<std::string>{refusal});
            const std::vector<TagRef> tags = collect_tag_refs(doc()->GetModel(0));
            ASSERT_EQ(tags.size(), 2u);
            EXPECT_EQ(tags[0].node->GetTag(tags[0].position)->Format(), "/LANE:1,0");
            EXPECT_EQ(view()->editedTag, nullptr);
            EXPECT_EQ(DrawingMode, 0);
            EXPECT_FALSE(doc()->IsModified());
        }
    }
}

// A model file saved as a group is a group document from then on: its Save writes no tags, so
// tag drawing and the Tags List's edits are refused as in a group opened from its file. The edit
// made before keeps the mark after the group's saves, and the question before it would be lost
// names the model and advises no Save that cannot be made.
TEST_F(StudioNoLoss, TagEditsOfAModelSavedAsAGroupAreRefusedAndTheQuestionOffersNoSave) {
    open("fighter.3d");
    tags_list([](TagsListDialog& t) {
        t.ChooseLine(TagsListDialog::kList, 0);
        t.Click(TagsListDialog::kDel);
    });
    ASSERT_TRUE(doc()->IsModified());
    const size_t tags = collect_tag_refs(doc()->GetModel(0)).size();
    EXPECT_EQ(save_as_typing({"alone.3dg"}), 1);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "alone.3dg"));
    EXPECT_TRUE(doc()->IsModified());
    app_->RouteCommand(ID_FILE_SAVE_GROUP);
    EXPECT_EQ(file("alone.3dg").substr(0, 2), "1\n");
    EXPECT_TRUE(doc()->IsModified());
    EXPECT_EQ(app_->FrameTitle(), "alone.3dg* - zqStudio");

    const std::string refusal = view()->TagToolRefusal();
    EXPECT_NE(refusal.find("tags are saved into a model opened from its own file"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("alone.3dg"), std::string::npos) << refusal;
    for (int tool : {ID_DRAW_LINE, ID_DRAW_RECTANGLE, ID_DRAW_POLYGON}) {
        asked_.clear();
        EXPECT_TRUE(app_->RouteCommand(tool));
        EXPECT_EQ(DrawingMode, 0) << tool;
        EXPECT_EQ(asked_, std::vector<std::string>{refusal}) << tool;
    }
    for (int button : {TagsListDialog::kDel, TagsListDialog::kDelAll, TagsListDialog::kSelectAndMove}) {
        asked_.clear();
        tags_list([button](TagsListDialog& t) {
            t.ChooseLine(TagsListDialog::kList, 0);
            t.RunPending();
            t.Click(button);
        });
        EXPECT_EQ(asked_, std::vector<std::string>{refusal}) << button;
        EXPECT_EQ(collect_tag_refs(doc()->GetModel(0)).size(), tags) << button;
        EXPECT_EQ(view()->editedTag, nullptr);
    }

    asked_.clear();
    yes_ = appkit::IDCANCEL;
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_APP_EXIT));
    EXPECT_FALSE(app_->QuitRequested());
    EXPECT_EQ(asked_, (std::vector<std::string>{"Save changes to alone.3dg?\nThe tag changes of fighter.3d are not "
                                                "saved:\na group file holds no tags.\nYes saves alone.3dg "
                                                "without them."}));
    EXPECT_NE(file("fighter.3d").find("/GUN:1,LASER"), std::string::npos) << "the model file was not touched";
}

// A move Save cannot write keeps the mark: a model moved in its own .3d document (Save writes only
// its tags) and a node moved in a group (a group record holds the whole model's place). Save's
// question names what it will not write, the file takes what it can hold, the title keeps its "*"
// and the close question names the move again; Save As of the model document writes its place.
TEST_F(StudioNoLoss, AMoveSaveCannotWriteKeepsTheMarkAndIsNamed) {
    plat::DebugOutputCapture log;
    const auto move_drag = [&](zqModel* node) {
        view()->FitCameraToScene();
        view()->selectionMode = 2;
        view()->SelectObject(node, 0);
        ASSERT_EQ(view()->selectedNode, node);
        const Vector3 before = node->position;
        view()->OnMouseMove(0, 160, 120);
        view()->OnMouseMove(appkit::MK_LBUTTON, 180, 110);
        ASSERT_GT((node->position - before).Length(), 0.0f) << "the drag moved it";
        view()->selectionMode = 0;
    };
    const std::string model = file("fighter.3d");
    open("fighter.3d");
    move_drag(doc()->GetModel(0));
    EXPECT_TRUE(doc()->IsModified());
    const std::string note =
        "The place of fighter.3d is not saved: a model file holds no placement; Save As writes a group.";
    asked_.clear();
    log.clear();
    app_->RouteCommand(ID_FILE_SAVE_GROUP);
    EXPECT_EQ(asked_, std::vector<std::string>{"Save update to file " + path("fighter.3d") + "?\n" + note});
    EXPECT_EQ(file("fighter.3d"), model);
    EXPECT_TRUE(doc()->IsModified());
    EXPECT_EQ(app_->FrameTitle(), "fighter.3d* - zqStudio");
    EXPECT_NE(log.text().find("not saved: " + note + "\n"), std::string::npos) << log.text();
    asked_.clear();
    yes_ = appkit::IDCANCEL;
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_APP_EXIT));
    EXPECT_FALSE(app_->QuitRequested());
    EXPECT_EQ(asked_, std::vector<std::string>{"Save changes to fighter.3d?\n" + note + "\nYes saves fighter.3d without it."});
    // Save As writes a group, which holds the place: nothing is left unsaved.
    const Vector3 moved = doc()->GetModel(0)->position;
    EXPECT_EQ(save_as_typing({"placed.3dg"}), 1);
    EXPECT_FALSE(doc()->IsModified());
    char line[96];
    std::snprintf(line, sizeof line, "\n%g %g %g\n}", static_cast<double>(moved.x), static_cast<double>(moved.y),
                  static_cast<double>(moved.z));
    EXPECT_NE(file("placed.3dg").find(line), std::string::npos) << file("placed.3dg");

    // A node moved in a group: the group's Save writes the records, the node stays marked; the
    // whole model moved as well is written.
    const std::string group = "2\n{\nfighter.3d\n0 0 0\n0 0 0\n}\n\n{\nrotor.3d\n0 0 0\n5 0 0\n}\n\n";
    testsupport::write_file(dir_ / "pair.3dg", group);
    yes_ = appkit::IDYES;
    open("pair.3dg");
    ASSERT_EQ(doc()->GetModelCount(), 2);
    zqModel* rotor = doc()->GetModel(1);
    ASSERT_EQ(rotor->GetChildCount(), 1);
    move_drag(rotor->GetChild(0));
    const std::string nodeNote =
        "The place of the node arm of rotor.3d is not saved: a group file holds the places of whole models, not of "
        "their nodes.";
    asked_.clear();
    app_->RouteCommand(ID_FILE_SAVE_GROUP);
    EXPECT_EQ(asked_, std::vector<std::string>{"Save update to file " + path("pair.3dg") + "?\n" + nodeNote});
    EXPECT_EQ(file("pair.3dg"), group);
    EXPECT_TRUE(doc()->IsModified());
    EXPECT_EQ(app_->FrameTitle(), "pair.3dg* - zqStudio");
    move_drag(doc()->GetModel(0));
    app_->RouteCommand(ID_FILE_SAVE_GROUP);
    EXPECT_NE(file("pair.3dg"), group) << "the whole model's move is written";
    EXPECT_TRUE(doc()->IsModified());
    asked_.clear();
    yes_ = appkit::IDCANCEL;
    EXPECT_TRUE(app_->RouteCommand(appkit::ID_APP_EXIT));
    EXPECT_EQ(asked_, std::vector<std::string>{"Save changes to pair.3dg?\n" + nodeNote + "\nYes saves pair.3dg without it."});
    // Unloading the model drops its node's move with it.
    yes_ = appkit::IDYES;
    unload(1);
    app_->RouteCommand(ID_FILE_SAVE_GROUP);
    EXPECT_FALSE(doc()->IsModified());
}

// A tag is drawn only where a command can save it: on the model the document's own model file was
// opened into. In a group's scene (and on a model loaded with I into a new scene) the tools are
// refused with a message saying where tags are saved.
TEST_F(StudioNoLoss, TagToolsStartOnlyOnAModelOpenedFromItsOwnFile) {
    testsupport::write_file(dir_ / "one.3dg", "1\n{\nfighter.3d\n0 0 0\n0 0 0\n}\n\n");
    const std::string refusal = "tags are saved into a model opened from its own file";
    for (const char* scene : {"one.3dg", "new"}) {
        SCOPED_TRACE(scene);
        if (std::string(scene) == "new") {
            EXPECT_TRUE(app_->RouteCommand(appkit::ID_FILE_NEW));
            load_and_drop(path("fighter.3d"));
        } else {
            open(scene);
        }
        ASSERT_EQ(doc()->GetModelCount(), 1);
        for (int tool : {ID_DRAW_LINE, ID_DRAW_RECTANGLE, ID_DRAW_POLYGON}) {
            asked_.clear();
            EXPECT_TRUE(app_->RouteCommand(tool));
            EXPECT_EQ(DrawingMode, 0) << tool;
            EXPECT_TRUE(asked_about(refusal)) << tool;
        }
    }
    // Opened from its own file, the model takes the tools.
    open("fighter.3d");
    asked_.clear();
    EXPECT_TRUE(app_->RouteCommand(ID_DRAW_LINE));
    EXPECT_EQ(DrawingMode, 1);
    EXPECT_TRUE(asked_.empty());
    DrawingMode = 0;
    DrawingPoints.clear();
}

// D on the only model and Unload All empty the scene into a new document: unsaved changes are
// asked about first, as New asks. Cancel keeps the scene and its mark, No drops the changes, Yes
// saves them; a scene without changes goes without a question.
TEST_F(StudioNoLoss, EmptyingTheSceneAsksBeforeUnsavedChangesGo) {
    const std::string before = file("fighter.3d");
    struct Case {
        const char* what;
        int command;  // ID_INSTANCE_UNLOAD (D on the model) or ID_INSTANCE_UNLOAD_ALL
        int answer;
        bool kept;
    } cases[] = {
        {"D, Cancel", ID_INSTANCE_UNLOAD, appkit::IDCANCEL, true},
        {"D, No", ID_INSTANCE_UNLOAD, appkit::IDNO, false},
        {"D, Yes", ID_INSTANCE_UNLOAD, appkit::IDYES, false},
        {"Unload All, Cancel", ID_INSTANCE_UNLOAD_ALL, appkit::IDCANCEL, true},
        {"Unload All, No", ID_INSTANCE_UNLOAD_ALL, appkit::IDNO, false},
        {"Unload All, Yes", ID_INSTANCE_UNLOAD_ALL, appkit::IDYES, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::write_file(dir_ / "fighter.3d", before);
        open("fighter.3d");
        tags_list([](TagsListDialog& t) {
            t.ChooseLine(TagsListDialog::kList, 0);
            t.Click(TagsListDialog::kDel);
        });
        ASSERT_TRUE(doc()->IsModified());
        asked_.clear();
        yes_ = c.answer;
        view()->SelectObject(doc()->GetModel(0), 0);
        EXPECT_TRUE(app_->RouteCommand(c.command));
        EXPECT_EQ(asked_, (std::vector<std::string>{"Save changes to fighter.3d?"}));
        EXPECT_EQ(doc()->GetModelCount(), c.kept ? 1 : 0);
        EXPECT_EQ(app_->FrameTitle(), c.kept ? "fighter.3d* - zqStudio" : "Untitled - zqStudio");
        // The file holds the deleted tag until Yes saved it.
        open("fighter.3d");
        EXPECT_EQ(collect_tag_refs(doc()->GetModel(0)).size(), c.answer == appkit::IDYES ? 0u : 1u);
    }
    // Nothing unsaved: no question.
    testsupport::write_file(dir_ / "fighter.3d", before);
    for (int command : {int(ID_INSTANCE_UNLOAD), int(ID_INSTANCE_UNLOAD_ALL)}) {
        open("fighter.3d");
        asked_.clear();
        view()->SelectObject(doc()->GetModel(0), 0);
        EXPECT_TRUE(app_->RouteCommand(command));
        EXPECT_TRUE(asked_.empty()) << asked_[0];
        EXPECT_EQ(doc()->GetModelCount(), 0);
    }
}

// The sample game's models live in its libraries, where a group's open finds them: I finds a
// model there too, by the name typed, also once no instance of it is left in the scene (which
// would otherwise have given a copy).
class StudioLibraryModels : public StudioNoLoss {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir_ / "pods");
        testsupport::write_file(dir_ / "pods/cargo.3d", studiotest::box_model(Vector3(0, 0, 0), Vector3(1, 1, 2)));
        testsupport::write_file(dir_ / "kvlsetup.ini",
                                "[RESOURCE]\narchive=RESLIB4.RES\ndirectory=.\\pods\\\ninclude=*.*\n");
        testsupport::write_file(dir_ / "outpost.3dg",
                                "2\n{\nship.3d\n0 0 0\n0 0 0\n}\n\n{\ncargo.3d\n0 0 0\n9 0 0\n}\n\n");
        StudioNoLoss::SetUp();
    }
};

TEST_F(StudioLibraryModels, ILoadsAModelOfTheLibrariesByItsName) {
    open("outpost.3dg");
    ASSERT_EQ(doc()->GetModelCount(), 2);
    ASSERT_STREQ(doc()->GetModelName(1), "cargo.3d");
    unload(1);
    ASSERT_EQ(doc()->GetModelCount(), 1);
    asked_.clear();
    for (const char* typed : {"cargo.3d", "CARGO.3D"}) {
        SCOPED_TRACE(typed);
        load_and_drop(path(typed));
        EXPECT_TRUE(asked_.empty()) << asked_[0];
        ASSERT_EQ(doc()->GetModelCount(), 2);
        EXPECT_EQ(doc()->GetModel(1)->treeMax.z - doc()->GetModel(1)->treeMin.z, 4.0f);
        EXPECT_EQ(doc()->GetModelSource(1), "");  // not a file on disk
        unload(1);
    }
    // A name found nowhere is refused, naming it; the scene stays.
    load_and_drop(path("gone.3d"));
    EXPECT_TRUE(asked_about("Cannot read the model file " + path("gone.3d")));
    EXPECT_EQ(doc()->GetModelCount(), 1);
    // The group saved with the model loaded from the libraries opens again without a question.
    load_and_drop(path("cargo.3d"));
    asked_.clear();
    EXPECT_EQ(save_as_typing({"again.3dg"}), 1);
    EXPECT_TRUE(asked_.empty()) << asked_[0];
    open("again.3dg");
    EXPECT_EQ(doc()->GetModelCount(), 2);
}

}  // namespace
