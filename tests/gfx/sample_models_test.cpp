// The sample models that mkdata builds: each loads from the main graphics library of the game
// folder with its textures, and carries the tags the game looks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gfx/GfxD3D.h"
#include "gfx/zqModel.h"
#include "resource/mfs.h"
#include "support/gfxfix.h"
#include "support/mkdata_suite.h"

namespace {

// Every node of a tree, depth first.
void collect(zqModel* m, std::vector<zqModel*>& out) {
    out.push_back(m);
    for (int i = 0; i < m->GetChildCount(); ++i) collect(m->GetChild(i), out);
}

std::vector<int> tag_types(zqModel* root) {
    std::vector<zqModel*> nodes;
    collect(root, nodes);
    std::vector<int> types;
    for (zqModel* n : nodes)
        for (int i = 0; i < n->GetTagCount(); ++i) types.push_back(n->GetTag(i)->type);
    return types;
}

class SampleModels : public testsupport::MkdataSuite {
protected:
    void SetUp() override {
        enter_graphics_folder();
        gfx = std::make_unique<GfxD3D>();
        ASSERT_EQ(gfx->Initialize(nullptr, nullptr), 1);
        ASSERT_GT(gfx->mainArchive, 0);
    }
    void TearDown() override {
        gfx.reset();
        leave_graphics_folder();
        EXPECT_TRUE(meshBase.empty());
    }
    testsupport::NullDriverScope driver;
    std::unique_ptr<GfxD3D> gfx;
};

TEST_F(SampleModels, EveryModelLoadsWithItsTexturesAndTags) {
    struct Case {
        const char* file;
        std::vector<int> tags;  // tag types the model must carry
        float minSize;          // length of its box diagonal at least
    };
    const Case cases[] = {
        {"icmk2.3d", {TAG_COCKPIT, TAG_GUN, TAG_GUN, TAG_MISSILE, TAG_ANIMATE, TAG_SHIP, TAG_CONTRAIL, TAG_POD}, 8.0f},
        {"MAGELLAN.3D", {TAG_TURRET, TAG_TURRET, TAG_POD, TAG_POD, TAG_LAUNCHBAY, TAG_REACTOR, TAG_ENGINE}, 100.0f},
        {"STATION.3D", {TAG_LAUNCHBAY, TAG_AIRLOCK, TAG_LANE, TAG_STROBE}, 100.0f},
        {"CARGO1.3D", {}, 4.0f},
        {"CARGO2.3D", {}, 4.0f},
        {"HARPOON.3D", {TAG_ANIMATE}, 2.0f},
        // The transport shuttle: two engine flames, its escape capsule's point; the ground vehicle: its gun.
        {"MULE.3D", {TAG_COCKPIT, TAG_SHIP, TAG_ENGINE, TAG_POD, TAG_ANIMATE, TAG_ANIMATE}, 12.0f},
        {"ROVER.3D", {TAG_COCKPIT, TAG_SHIP, TAG_ENGINE, TAG_GUN}, 6.0f},
    };
    for (const Case& c : cases) {
        zqModel m(c.file, nullptr);
        ASSERT_NE(m.GetMesh(), nullptr) << c.file << ": " << m.loadError;
        std::vector<zqModel*> nodes;
        collect(&m, nodes);
        for (zqModel* n : nodes) {
            const zqMesh& mesh = *n->GetMesh();
            EXPECT_TRUE(mesh.built()) << c.file;
            EXPECT_GT(mesh.vertexCount, 0) << c.file << " " << mesh.name;
            for (const MeshMaterial& mat : mesh.materials) EXPECT_GE(mat.texture[0], 0) << c.file << " " << mat.names[0];
        }
        std::vector<int> have = tag_types(&m);
        for (int t : c.tags) {
            auto it = std::find(have.begin(), have.end(), t);
            EXPECT_NE(it, have.end()) << c.file << " lacks tag type " << t;
            if (it != have.end()) have.erase(it);
        }
        EXPECT_GE((m.boxMax - m.boxMin).Length(), c.minSize) << c.file;
    }
}

TEST_F(SampleModels, TheFightersGunsAndCockpitSitWhereTheGameExpectsThem) {
    zqModel m("icmk2.3d", nullptr);
    ASSERT_NE(m.GetMesh(), nullptr) << m.loadError;
    std::vector<zqModel*> nodes;
    collect(&m, nodes);
    int guns = 0, contrails = 0;
    for (zqModel* n : nodes) {
        const ModelTag* t = n->GetTagCount() ? n->GetTag(0) : nullptr;
        if (!t) continue;
        if (t->type == TAG_GUN) {
            ++guns;
            EXPECT_STREQ(t->text, "LASER");
            EXPECT_GT(n->worldMatrix.m[14], 0.0f);  // guns point forward of the centre
            // The editor's beams leave the muzzle along the tag's two points.
            EXPECT_EQ(t->pointCount, 2);
            EXPECT_GT(t->quad[1].z, t->quad[0].z);
        }
        for (const ModelTag* c = n->tags; c; c = c->next)
            if (c->type == TAG_CONTRAIL) {
                ++contrails;
                EXPECT_EQ(c->pointCount, 2);
                EXPECT_LT(c->quad[1].z, c->quad[0].z);  // trails point back
            }
        if (t->type == TAG_COCKPIT) EXPECT_GT(n->worldMatrix.m[13], 0.0f);  // above the hull
    }
    EXPECT_EQ(guns, 2);
    EXPECT_EQ(contrails, 1);
}

TEST_F(SampleModels, EveryRockOfTheAsteroidRowLoadsWithVariedSizes) {
    // The scenery makes space rocks from AST1A.3D and the kinds after it; each needs its own model.
    float smallest = 1e9f, largest = 0.0f;
    for (char l = 'A'; l <= 'L'; ++l) {
        const std::string file = std::string("AST1") + l + ".3D";
        zqModel m(file.c_str(), nullptr);
        ASSERT_NE(m.GetMesh(), nullptr) << file << ": " << m.loadError;
        for (const MeshMaterial& mat : m.GetMesh()->materials) EXPECT_GE(mat.texture[0], 0) << file;
        const float size = (m.boxMax - m.boxMin).Length();
        smallest = std::min(smallest, size);
        largest = std::max(largest, size);
    }
    EXPECT_GT(largest, 3.0f * smallest) << "a field of rocks all of one size looks like a grid";
}

}  // namespace
