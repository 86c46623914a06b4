// Fixtures of the editor's tests: a folder of sample files (a small model, damaged models, group
// files), the Null device for every renderer, the editor's file services over that folder, and the
// messages the editor shows, captured.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx/DeviceEnum.h"
#include "gfx/model_writer.h"
#include "platform/appkit/appkit.h"
#include "platform/appkit/appkit_dialogs.h"
#include "platform/image/bmp.h"
#include "studio/EffectDialogs.h"
#include "studio/MainFrm.h"
#include "studio/studio_files.h"
#include "studio/zqStudioDoc.h"
#include "studio/zqStudioView.h"
#include "studio/zqStudio.h"
#include "support/gfxfix.h"
#include "support/support.h"

namespace studiotest {

// Two points equal within eps in x, y and z.
inline bool near(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

// A node named `name` holding a box of the given half size round `centre`, textured "grey.bmp".
inline ModelWriterNode box_node(const std::string& name, const Vector3& centre = Vector3(0, 0, 0),
                                const Vector3& half = Vector3(1, 1, 1)) {
    ModelWriterNode node;
    node.name = name;
    ModelWriterMaterial m;
    m.textures[0] = "grey.bmp";
    node.mesh.materials = {m};
    add_box(node.mesh, centre, half);
    return node;
}

// A box model of the given half size whose centre is at `centre`, with one texture.
inline std::vector<uint8_t> box_model(const Vector3& centre = Vector3(0, 0, 0), const Vector3& half = Vector3(1, 1, 1)) {
    return write_model(box_node("hull", centre, half));
}

class StudioFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<uint32_t> px(16 * 16, 0xFF808080);
        testsupport::write_file(dir_ / "grey.bmp", plat::bmp_write(16, 16, px.data()));
        testsupport::write_file(dir_ / "ship.3d", box_model());
        testsupport::write_file(dir_ / "far.3d", box_model(Vector3(-500, -500, -500), Vector3(2, 2, 2)));
        std::vector<uint8_t> bad = box_model();
        bad[0] ^= 0xFF;  // wrong magic
        testsupport::write_file(dir_ / "badmagic.3d", bad);
        std::vector<uint8_t> cut = box_model();
        cut.resize(cut.size() / 2);  // ends inside the node records
        testsupport::write_file(dir_ / "cut.3d", cut);
        testsupport::write_file(dir_ / "pair.3dg", "2\n{\nship.3d\n0 0 0\n-5 0 0\n}\n\n{\nship.3d\n0 90 0\n5 0 0\n}\n\n");
        testsupport::write_file(dir_ / "holes.3dg",
                                "3 {ship.3d 0 0 0 0 0 0} text between records {gone.3d 0 0 0 1 1 1}\n"
                                "{cut.3d 0 0 0 2 2 2}\n");
        testsupport::write_file(dir_ / "none.3dg", "1\n{\ngone.3d\n0 0 0\n0 0 0\n}\n");
        studio_files_start(dir_.path(), dir_.path());
        StartFolder = dir_.path();
        old_ = plat::appkit::SetMessageHandler([this](const std::string& text, const std::string& caption, int) {
            messages_.push_back(caption.empty() ? text : caption + ": " + text);
            return plat::appkit::IDOK;
        });
    }
    void TearDown() override {
        plat::appkit::SetMessageHandler(old_);
        studio_files_stop();
        DeviceEnum::FreeAll();
        StartFolder.clear();
    }
    std::string path(const std::string& name) const { return dir_ / name; }

    testsupport::TempDir dir_;
    testsupport::NullDriverScope null_;
    std::vector<std::string> messages_;
    plat::appkit::MessageHandler old_;
};

// Puts every effect settings dialog of the run back to its template's defaults (the dialogs live
// for the run, so a test that changes them leaves its values to the next).
inline void reset_effect_dialogs() {
    for (int k = 0; k < FX_INSTANCE_COUNT; ++k) {
        EffectSettingsDialog& d = EffectDialog(static_cast<FxInstance>(k));
        for (const FxControl& c : d.Template().controls) {
            if (c.type == FxType::Float) d.SetFloat(c.id, c.number);
            else if (c.type == FxType::Name) d.SetName(c.id, c.name);
            else d.SetInt(c.id, static_cast<int>(c.number));
        }
    }
    auto& s = static_cast<ShockwaveDialog&>(EffectDialog(FX_SHOCKWAVE));
    s.remembered[0] = "shock3.tga";
    s.remembered[1] = "shock11.tga";
}

// The editor's application, frame, view and document made without a window, the view 320 x 240.
class StudioApp : public StudioFiles {
protected:
    void SetUp() override {
        StudioFiles::SetUp();
        app_ = std::make_unique<zqStudioApp>();
        plat::appkit::DocTemplate t;
        t.document = [] { return std::make_unique<zqStudioDoc>(); };
        t.frame = [] { return std::make_unique<CMainFrame>(); };
        t.view = [] { return std::make_unique<zqStudioView>(); };
        app_->AddDocTemplate(std::move(t));
        ASSERT_TRUE(app_->MakeFrameObjects());
        view()->SetClientSize(320, 240);
        view()->OnSize(0, 320, 240);
    }
    void TearDown() override {
        plat::appkit::SetDialogHandler(nullptr);
        app_.reset();
        StudioFiles::TearDown();
    }
    CMainFrame* frame() const { return static_cast<CMainFrame*>(app_->MainFrame()); }
    zqStudioView* view() const { return static_cast<zqStudioView*>(app_->ActiveView()); }
    zqStudioDoc* doc() const { return static_cast<zqStudioDoc*>(app_->ActiveDocument()); }
    std::unique_ptr<zqStudioApp> app_;
};

}  // namespace studiotest
