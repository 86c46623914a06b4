// The editor's document: opening model and group files (good, missing and damaged: a message that
// names the file and a scene left as it was), the replace-on-open flag, and the model table.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "gfx/GfxD3D.h"
#include "studio/studio_files.h"
#include "studio/zqStudioDoc.h"
#include "studio_fix.h"
#include "support/odd_files.h"

namespace {

class StudioDoc : public studiotest::StudioFiles {
protected:
    void SetUp() override {
        StudioFiles::SetUp();
        // Made after the file services: a renderer opens its libraries as it is made.
        renderer_ = std::make_unique<GfxD3D>();
        ASSERT_EQ(renderer_->Initialize(nullptr, nullptr), 1);
    }
    void TearDown() override {
        doc_.reset();
        renderer_.reset();
        StudioFiles::TearDown();
    }
    // The names of the scene's slots, joined by blanks.
    std::string scene() const {
        std::string s;
        for (int i = 0; i < doc_->GetModelCount(); ++i) s += std::string(i ? " " : "") + doc_->GetModelName(i);
        return s;
    }
    std::unique_ptr<GfxD3D> renderer_;
    std::unique_ptr<zqStudioDoc> doc_ = std::make_unique<zqStudioDoc>();
};

TEST_F(StudioDoc, AModelFileAddsOneModelNamedByItsFileAndAsksForACameraFit) {
    ASSERT_TRUE(doc_->OnOpenDocument(path("ship.3d")));
    EXPECT_EQ(doc_->GetModelCount(), 1);
    EXPECT_STREQ(doc_->GetModelName(0), "ship.3d");
    ASSERT_NE(doc_->GetModel(0), nullptr);
    EXPECT_NE(doc_->GetModel(0)->GetMesh(), nullptr);
    EXPECT_EQ(doc_->loaded, 1);
    EXPECT_TRUE(messages_.empty());
    // Its texture came from the folder the file was opened from.
    EXPECT_GE(renderer_->FindTexture("grey.bmp", false), 0);
}

TEST_F(StudioDoc, ExtensionsInCapitalsOpenLikeLowerCase) {
    ASSERT_TRUE(doc_->OnOpenDocument(path("SHIP.3D")));
    EXPECT_EQ(scene(), "SHIP.3D");
    ASSERT_TRUE(doc_->OnOpenDocument(path("PAIR.3DG")));
    EXPECT_EQ(scene(), "ship.3d ship.3d");
}

TEST_F(StudioDoc, EachOpenReplacesTheSceneUntilTheFlagIsCleared) {
    ASSERT_TRUE(doc_->OnOpenDocument(path("ship.3d")));
    ASSERT_TRUE(doc_->OnOpenDocument(path("pair.3dg")));
    EXPECT_EQ(doc_->GetModelCount(), 2);
    doc_->replaceOnOpen = 0;
    ASSERT_TRUE(doc_->OnOpenDocument(path("ship.3d")));
    EXPECT_EQ(scene(), "ship.3d ship.3d ship.3d");
}

TEST_F(StudioDoc, GroupInstancesArePlacedByTheirPositionAndRotation) {
    ASSERT_TRUE(doc_->OnOpenDocument(path("pair.3dg")));
    ASSERT_EQ(doc_->GetModelCount(), 2);
    const Vector3 a = doc_->GetModel(0)->userMatrix.Transform(Vector3(0, 0, 0));
    const Vector3 b = doc_->GetModel(1)->userMatrix.Transform(Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(a.x, -5.0f);
    EXPECT_FLOAT_EQ(b.x, 5.0f);
    // The second is turned a quarter about Y: its X axis now points along Z (or -Z).
    EXPECT_NEAR(std::fabs(doc_->GetModel(1)->userMatrix.GetXAxis().z), 1.0f, 1e-5f);
}

// A file that fails to open or load, or is of another kind than a model or group file, leaves the
// document as it was (scene, name, unsaved changes, the folder textures are found in) and names
// the file in a message.
TEST_F(StudioDoc, FailuresNameTheFileAndLeaveTheDocumentAsItWas) {
    testsupport::write_file(path("notes.txt"), "text");
    testsupport::write_file(path("kvlsfx.ini"), "[ship.Sparks.a]\nSpeed=1\n");
    testsupport::write_file(path("noextension"), "text");
    std::filesystem::create_directory(path("sub"));
    std::filesystem::copy_file(path("badmagic.3d"), path("sub/badmagic.3d"));
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"missing.3d", "Cannot open the file"},
        {"missing.3dg", "Cannot open the file"},
        {"badmagic.3d", "Cannot load the model file"},
        {"sub/badmagic.3d", "Cannot load the model file"},
        {"cut.3d", "Cannot load the model file"},
        {"none.3dg", "Cannot load the group file"},
        {"notes.txt", "it is neither a model file (.3d) nor a group file (.3dg)"},
        {"kvlsfx.ini", "it is neither a model file (.3d) nor a group file (.3dg)"},
        {"noextension", "it is neither a model file (.3d) nor a group file (.3dg)"},
        {"sub", "it is neither a model file (.3d) nor a group file (.3dg)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        doc_ = std::make_unique<zqStudioDoc>();
        ASSERT_TRUE(doc_->OnOpenDocument(path("pair.3dg")));
        doc_->SetPathName(path("pair.3dg"), false);
        doc_->SetModifiedFlag();
        doc_->loaded = 0;
        const std::string folder = studio_files_document_folder();
        messages_.clear();
        EXPECT_FALSE(doc_->OnOpenDocument(path(c.file)));
        EXPECT_EQ(scene(), "ship.3d ship.3d");
        EXPECT_EQ(doc_->GetPathName(), path("pair.3dg"));
        EXPECT_TRUE(doc_->IsModified());
        EXPECT_EQ(doc_->loaded, 0);
        EXPECT_EQ(studio_files_document_folder(), folder);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_NE(messages_[0].find(c.message), std::string::npos) << messages_[0];
        EXPECT_NE(messages_[0].find(path(c.file)), std::string::npos) << messages_[0];
    }
}

// A model or group file that is a pipe, a link to a device or a huge sparse file is refused before
// a byte is read (the editor would wait on the pipe for ever, or fill the memory), with the file
// and the reason; the scene stays.
TEST_F(StudioDoc, AFileThatIsNoPlainFileIsRefusedUnread) {
    ASSERT_TRUE(doc_->OnOpenDocument(path("pair.3dg")));
    for (const char* file : {"odd.3d", "odd.3dg"}) {
        for (const auto& odd : testsupport::kOddFiles) {
            SCOPED_TRACE(std::string(file) + ", " + odd.what);
            testsupport::make_odd_file(path(file), odd.kind);
            messages_.clear();
            EXPECT_FALSE(doc_->OnOpenDocument(path(file)));
            EXPECT_EQ(scene(), "ship.3d ship.3d");
            ASSERT_EQ(messages_.size(), 1u);
            // Not opened at all, or opened and found too large before a byte is read.
            const std::string kind = std::string(file) == "odd.3d" ? "model" : "group";
            const std::string said = odd.kind == testsupport::OddFile::sparse
                                         ? "Cannot read the " + kind + " file " + path(file) + ": " + odd.reason
                                         : "Cannot open the file " + path(file) + ": " + odd.reason;
            EXPECT_EQ(messages_[0].rfind(said, 0), 0u) << messages_[0];
        }
        std::filesystem::remove(path(file));
    }
}

TEST_F(StudioDoc, AModelFileRefusedByTheLoaderSaysWhy) {
    EXPECT_FALSE(doc_->OnOpenDocument(path("badmagic.3d")));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("not a model file"), std::string::npos) << messages_[0];
    EXPECT_EQ(doc_->GetModelCount(), 0);
}

TEST_F(StudioDoc, GroupInstancesThatDoNotLoadAreLeftOutAndNamed) {
    ASSERT_TRUE(doc_->OnOpenDocument(path("holes.3dg")));
    EXPECT_EQ(scene(), "ship.3d");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("gone.3d, cut.3d"), std::string::npos) << messages_[0];
}

TEST_F(StudioDoc, RemovingKeepsTheTableDense) {
    zqModel* a = new zqModel;
    zqModel* b = new zqModel;
    zqModel* c = new zqModel;
    EXPECT_EQ(doc_->AddModel(a, "a"), 0);
    EXPECT_EQ(doc_->AddModel(b, "b"), 1);
    EXPECT_EQ(doc_->AddModel(c, "c"), 2);
    EXPECT_EQ(doc_->FindModel(c), 2);
    // The middle one goes: the last takes its slot, and its index is returned.
    EXPECT_EQ(doc_->RemoveModel(b), 1);
    EXPECT_EQ(scene(), "a c");
    EXPECT_EQ(doc_->GetModel(1), c);
    // Removing the last returns the new last index.
    EXPECT_EQ(doc_->RemoveModel(c), 0);
    EXPECT_EQ(scene(), "a");
    EXPECT_EQ(doc_->GetModel(1), nullptr);
    EXPECT_EQ(doc_->GetModelName(1), nullptr);
    EXPECT_EQ(doc_->GetModelName(-1), nullptr);
    EXPECT_EQ(doc_->RemoveModel(nullptr), 0);
    zqModel stranger;
    EXPECT_EQ(doc_->RemoveModel(&stranger), 0);
    EXPECT_EQ(doc_->GetModelCount(), 1);
}

TEST_F(StudioDoc, TheTableRefusesModelsAtItsLimitAndAGroupStopsThere) {
    for (int i = 0; i < kSceneModelLimit - 1; ++i) ASSERT_EQ(doc_->AddModel(new zqModel, "m"), i);
    doc_->replaceOnOpen = 0;
    // A group of two finds room for one.
    ASSERT_TRUE(doc_->OnOpenDocument(path("pair.3dg")));
    EXPECT_EQ(doc_->GetModelCount(), kSceneModelLimit);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("The scene is full: 1 instances"), std::string::npos) << messages_[0];
    zqModel extra;
    EXPECT_EQ(doc_->AddModel(&extra, "x"), 0);
    EXPECT_EQ(doc_->GetModelCount(), kSceneModelLimit);
    messages_.clear();
    EXPECT_FALSE(doc_->OnOpenDocument(path("ship.3d")));
    EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(StudioDoc, NewDocumentEmptiesTheSceneAndStopsPlayback) {
    ASSERT_TRUE(doc_->OnOpenDocument(path("pair.3dg")));
    AnimClock.playing = true;
    SceneEffects.shield = true;
    ContrailRestart = false;
    EXPECT_TRUE(doc_->OnNewDocument());
    EXPECT_EQ(doc_->GetModelCount(), 0);
    EXPECT_FALSE(AnimClock.playing);
    EXPECT_FALSE(SceneEffects.shield);
    EXPECT_TRUE(ContrailRestart);
}

TEST_F(StudioDoc, SavingAModelFileRewritesItsTagsAndNothingBeforeThem) {
    // An empty scene has no model of the file: nothing is written, and the message says why.
    const std::string before = testsupport::read_file(path("ship.3d"));
    EXPECT_FALSE(doc_->OnSaveDocument(path("ship.3d")));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("its model is no longer in the scene"), std::string::npos) << messages_[0];
    messages_.clear();
    ASSERT_TRUE(doc_->OnOpenDocument(path("ship.3d")));
    // The model's tags are unchanged: the file is the same byte for byte.
    EXPECT_TRUE(doc_->OnSaveDocument(path("ship.3d")));
    EXPECT_EQ(testsupport::read_file(path("ship.3d")), before);
    EXPECT_TRUE(messages_.empty());
    // A model file that is not there is named and not made.
    EXPECT_FALSE(doc_->OnSaveDocument(path("gone.3d")));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find(path("gone.3d")), std::string::npos);
}

}  // namespace
