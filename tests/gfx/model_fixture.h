// Shared by the model tests: a renderer on the Null device whose main library is served from
// memory, and small node trees built with the model writer.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx/GfxD3D.h"
#include "gfx/model_writer.h"
#include "gfx/zqMesh.h"
#include "gfx/zqModel.h"
#include "gfx/zqSpecialFX.h"
#include "platform/image/bmp.h"
#include "support/gfxfix.h"

namespace modelfix {

inline std::vector<uint8_t> bmp(uint32_t argb) {
    std::vector<uint32_t> px(16 * 16, argb);
    return plat::bmp_write(16, 16, px.data());
}

inline bool near(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

inline ModelWriterMaterial material(const std::string& texture, float opacity = 1.0f, bool twoSided = false) {
    ModelWriterMaterial m;
    m.textures[0] = texture;
    m.opacity = opacity;
    m.twoSided = twoSided;
    return m;
}

// A node holding one box (textured "hull.bmp"), placed by its pivot's translation.
inline ModelWriterNode box_node(const std::string& name, const Vector3& at, const Vector3& half) {
    ModelWriterNode n;
    n.name = name;
    n.pivot.SetTranslation(at);
    n.mesh.materials = {material("hull.bmp")};
    add_box(n.mesh, Vector3(0, 0, 0), half);
    return n;
}

class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        files.main["hull.bmp"] = bmp(0xFF808080);
        gfx = std::make_unique<GfxD3D>();
        ASSERT_EQ(gfx->Initialize(nullptr, nullptr), 1);
    }
    void TearDown() override {
        // Effects a test started (a fade's spark ring) go before the renderer, as in the program.
        GlobalEffectList().Clear();
        gfx.reset();
        EXPECT_TRUE(meshBase.empty());
    }
    plat::d3d::NullDevice& dev() { return *dynamic_cast<plat::d3d::NullDevice*>(gfx->pd3dDevice); }
    std::unique_ptr<zqModel> load(const std::vector<uint8_t>& bytes, const char* name = "ship.3d") {
        auto m = std::make_unique<zqModel>();
        m->LoadFromMemory(bytes, name, nullptr);
        return m;
    }

    testsupport::NullDriverScope driver;
    testsupport::GfxFiles files;
    std::unique_ptr<GfxD3D> gfx;
};

}  // namespace modelfix
