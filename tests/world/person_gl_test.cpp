// The sample marine in space on the OpenGL back end: its body model from the sample game folder,
// the space kit's jetpack embedded at "~imbed0" and the SABRE rifle drawn by its item manager and
// hung at "~rweapon". Pixel rules: the jetpack's magenta and the rifle's green are found around
// the points their nodes project to, apart from each other, beside the grey body
// (person_gl_test.tga in the build folder).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gl_fixture.h"
#include "gfx/zqModel.h"
#include "platform/d3d/gl/d3d_gl.h"
#include "world/dyn_fp.h"
#include "world/dynamic.h"
#include "world/itemmgr/zqitemmgr.h"
#include "support/support.h"

namespace {

namespace d3d = plat::d3d;

constexpr uint32_t kBackground = 0xFF000000;

class PersonOnOpenGL : public glfix::GlRendererSuite {
protected:
    const char* title() const override { return "person gl test"; }
    uint32_t at(int x, int y) const {
        const uint8_t* p = &bgra_[(static_cast<size_t>(y) * w_ + static_cast<size_t>(x)) * 4];
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    static int r(uint32_t c) { return int(c >> 16 & 0xFF); }
    static int g(uint32_t c) { return int(c >> 8 & 0xFF); }
    static int b(uint32_t c) { return int(c & 0xFF); }
    // The pixels that pass the rule, with their mean position.
    template <class Rule>
    int find(Rule rule, double& mx, double& my) const {
        int n = 0;
        mx = my = 0;
        for (int y = 0; y < static_cast<int>(h_); ++y)
            for (int x = 0; x < static_cast<int>(w_); ++x)
                if (rule(at(x, y))) {
                    ++n;
                    mx += x;
                    my += y;
                }
        if (n) {
            mx /= n;
            my /= n;
        }
        return n;
    }
    std::vector<uint8_t> bgra_;
    uint32_t w_ = 0, h_ = 0;
};

TEST_F(PersonOnOpenGL, TheJetpackAndTheHeldRifleHangBesideTheBody) {
    DynamicObject person;
    person.model = new zqModel("MARINE_SPACE_A.3D", nullptr);
    ASSERT_NE(person.model->GetMesh(), nullptr) << person.model->loadError;
    person_jetpack_embed(&person);
    ASSERT_NE(person.embedded_model, nullptr) << "jetpack2.3d";
    std::vector<int16_t> stock(kItemStockKinds, 0);
    stock[312] = 1;  // the SABRE
    auto* items = new ItemManager();
    person.item_manager = items;
    items->Init(stock.data());
    items->SetPersonModel(person.model);
    ASSERT_TRUE(items->Select(6));
    for (int i = 0; i < 30; ++i) items->Update(0.05f);
    ASSERT_EQ(items->CurrentItem(), 6);
    ASSERT_NE(items->BodyModel(6), nullptr) << "SABRE.3d";
    zqModel* hand = person.model->FindChild("~rweapon");
    zqModel* back = person.model->FindChild("~imbed0");
    ASSERT_EQ(items->BodyModel(6)->parent, hand);
    person.model->Update(0.0f);

    // Seen from behind, right and a little above: the back and the right hand face the camera.
    GfxD3D& gfx = *g_;
    gfx.SetClearValue(1, &kBackground);
    gfx.SetPerspective(45.0f, 0.1f, 100.0f);
    gfx.LoadView(glfix::look_at(Vector3(1.4f, 1.8f, -2.6f), Vector3(0, 1.1f, 0)));
    d3d::Material mat;
    mat.diffuse = mat.ambient = {1, 1, 1, 1};
    gfx.SetMaterial(mat);
    gfx.SetState(RS_LIGHTING, 0);
    gfx.SetState(RS_ZENABLE, 1);
    gfx.BeginScene();
    gfx.Clear(d3d::kClearTarget | d3d::kClearZBuffer);
    gfx.LoadWorldIdentity();
    person.model->Draw(0, 1);
    Vector3 back_at, hand_at;
    gfx.Project(back_at, Vector3(back->worldMatrix.m[12], back->worldMatrix.m[13], back->worldMatrix.m[14]));
    gfx.Project(hand_at, Vector3(hand->worldMatrix.m[12], hand->worldMatrix.m[13], hand->worldMatrix.m[14]));
    gfx.EndScene();
    ASSERT_TRUE(gfx.SaveScreenShot((testsupport::binary_dir() + "/person_gl_test.tga").c_str()));
    ASSERT_EQ(d3d::read_surface_bgra(gfx.pddsTarget, bgra_, w_, h_), d3d::kOk);

    double jx, jy, rx, ry, bx, by;
    // The jetpack's dark steel is bluer than the suit's grey and than the edges where either fades
    // into the black.
    const int jet = find([](uint32_t c) { return r(c) >= 60 && r(c) <= 110 && b(c) - r(c) >= 14 && g(c) > r(c); }, jx, jy);
    const int rifle = find([](uint32_t c) { return g(c) > 120 && r(c) < 80 && b(c) < 80; }, rx, ry);
    const int body = find([](uint32_t c) { return r(c) > 120 && g(c) > 120 && b(c) > 120; }, bx, by);
    EXPECT_GT(jet, 150) << "the jetpack's dark steel";
    EXPECT_GT(rifle, 100) << "the rifle's green";
    EXPECT_GT(body, 500) << "the suit's grey";
    // Each lies around the point its node projects to (screen y runs down), and apart.
    const double bax = back_at.x, bay = h_ - 1 - back_at.y, hax = hand_at.x, hay = h_ - 1 - hand_at.y;
    EXPECT_LT(std::hypot(jx - bax, jy - bay), 60.0) << jx << "," << jy << " vs " << bax << "," << bay;
    EXPECT_LT(std::hypot(rx - hax, ry - hay), 90.0) << rx << "," << ry << " vs " << hax << "," << hay;
    EXPECT_GT(std::hypot(jx - rx, jy - ry), 40.0);
    person.release();  // the item manager and the jetpack go with the person
}

}  // namespace
