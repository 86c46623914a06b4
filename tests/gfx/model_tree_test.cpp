// The model tree: edits and searches, owner-set matrices, the transform pass with its oriented
// boxes, and picking by segment.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/model_writer.h"
#include "gfx/zqModel.h"
#include "model_fixture.h"
#include "platform/debugout.h"

namespace {

using modelfix::box_node;
using modelfix::near;

// hull { gun, cockpit, pod { GUN } }: two nodes named alike in different places.
ModelWriterNode named_tree() {
    ModelWriterNode root = box_node("hull", Vector3(0, 0, 0), Vector3(1, 1, 1));
    ModelWriterNode pod = box_node("pod", Vector3(0, -2, 0), Vector3(0.5f, 0.5f, 0.5f));
    pod.children = {box_node("GUN", Vector3(0, 0, 1), Vector3(0.1f, 0.1f, 0.5f))};
    root.children = {box_node("gun", Vector3(2, 0, 0), Vector3(0.1f, 0.1f, 0.5f)),
                     box_node("cockpit", Vector3(0, 1.5f, 0), Vector3(0.5f, 0.3f, 0.5f)), pod};
    return root;
}

class ModelTree : public modelfix::ModelFixture {};

TEST_F(ModelTree, SearchesFindByNameIndexAndWalk) {
    auto m = load(write_model(named_tree()));
    ASSERT_NE(m->GetMesh(), nullptr) << m->loadError;
    zqModel* pod = m->GetChild(2);
    // The later of two equal names (any case) in depth-first order.
    EXPECT_EQ(m->FindChild("gun"), pod->GetChild(0));
    EXPECT_EQ(m->FindChild("COCKPIT"), m->GetChild(1));
    EXPECT_EQ(m->FindChild("hull"), m.get());
    {
        plat::DebugOutputCapture out;
        EXPECT_EQ(m->FindChild("nothere"), nullptr);
        EXPECT_NE(out.text().find("Can't find child entity nothere"), std::string::npos);
        plat::DebugOutputCapture inner;
        EXPECT_EQ(pod->FindChild("nothere"), nullptr);
        EXPECT_EQ(inner.text().find("Can't find child entity"), std::string::npos);  // only a root logs
    }
    // Numbering depth first from the node asked.
    const char* order[] = {"hull", "gun", "cockpit", "pod", "GUN"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(m->GetNodeByIndex(i)->GetName(), order[i]) << i;
    EXPECT_EQ(m->GetNodeByIndex(5), nullptr);
    EXPECT_EQ(m->GetNodeByIndex(-1), nullptr);
    EXPECT_EQ(pod->GetNodeByIndex(1), pod->GetChild(0));
    EXPECT_EQ(m->GetChild(m->GetChildCount()), nullptr);
    EXPECT_EQ(m->GetChild(-1), nullptr);
    EXPECT_EQ(pod->GetChild(0)->GetRoot(), m.get());
    EXPECT_EQ(m->CountFaces(), 5 * 12);
    // The walk: a 0 from the visitor skips the node's children.
    struct Walk {
        std::vector<std::string> seen;
    } walk;
    m->ForEachNode(
        [](const char* parentName, const char* nodeName, const char*, void* user) {
            auto* w = static_cast<Walk*>(user);
            w->seen.push_back(std::string(parentName ? parentName : "-") + ">" + nodeName);
            return std::string(nodeName) == "pod" ? 0 : 1;
        },
        &walk);
    EXPECT_EQ(walk.seen, (std::vector<std::string>{"->hull", "hull>gun", "hull>cockpit", "hull>pod"}));
}

TEST_F(ModelTree, EditsKeepSlotsParentsAndOwnership) {
    auto parent = std::make_unique<zqModel>();
    auto* a = new zqModel();
    auto* b = new zqModel();
    auto owned = std::make_unique<zqModel>();
    EXPECT_TRUE(parent->AddChild(a));
    EXPECT_TRUE(parent->AddChild(b));
    EXPECT_EQ(parent->AddOwnedChild(owned.get()), parent.get());
    EXPECT_FALSE(parent->AddChild(nullptr));
    ASSERT_EQ(parent->GetChildCount(), 3);
    // Removing the first of three moves the third, with its keep flag, into slot 0.
    parent->RemoveChild(a);
    EXPECT_EQ(a->parent, nullptr);
    ASSERT_EQ(parent->GetChildCount(), 2);
    EXPECT_EQ(parent->GetChild(0), owned.get());
    EXPECT_EQ(parent->keepFlags[0], 1);
    EXPECT_EQ(parent->GetChild(1), b);
    EXPECT_EQ(parent->keepFlags[1], 0);
    EXPECT_EQ(parent->children[2], nullptr);
    // A node given to a second parent leaves the first, so that only one tree deletes it.
    auto other = std::make_unique<zqModel>();
    EXPECT_TRUE(other->AddChild(b));
    EXPECT_EQ(b->parent, other.get());
    EXPECT_EQ(parent->GetChildCount(), 1);
    // A node cannot become a child of its own descendant.
    EXPECT_FALSE(b->AddChild(other.get()));
    delete a;
    parent.reset();  // the owned child survives its parent
    EXPECT_EQ(owned->GetChildCount(), 0);
    other.reset();   // deletes b
}

TEST_F(ModelTree, AHundredChildrenAreTheLimit) {
    zqModel parent;
    for (int i = 0; i < kMaxModelChildren; ++i) ASSERT_TRUE(parent.AddChild(new zqModel()));
    auto extra = std::make_unique<zqModel>();
    plat::DebugOutputCapture out;
    EXPECT_FALSE(parent.AddChild(extra.get()));
    EXPECT_EQ(extra->parent, nullptr);
    EXPECT_EQ(parent.GetChildCount(), kMaxModelChildren);
    EXPECT_NE(out.text().find("100 children"), std::string::npos);
}

TEST_F(ModelTree, RotationAndPositionBuildTheOwnerMatrix) {
    zqModel n;
    // Z first, then X, then Y: (0, 1, 0) turns to +Z about X, then to +X about Y.
    n.SetRotation(Vector3(90, 90, 0));
    n.SetPosition(Vector3(1, 2, 3));
    EXPECT_TRUE(near(n.userMatrix.Transform(Vector3(0, 1, 0)), Vector3(2, 2, 3)));
    EXPECT_TRUE(near(n.userMatrix.Transform(Vector3(0, 0, 0)), Vector3(1, 2, 3)));
    Vector3 r, p;
    n.GetRotation(r);
    n.GetPosition(p);
    EXPECT_TRUE(near(r, Vector3(90, 90, 0)));
    EXPECT_TRUE(near(p, Vector3(1, 2, 3)));
    Matrix4 m;
    m.SetTranslation(Vector3(7, 0, 0));
    n.SetMatrix(m);
    Matrix4 back;
    n.GetMatrix(back);
    EXPECT_EQ(back, m);
}

TEST_F(ModelTree, TheTransformPassChainsMatricesInModelSpaceAndLeavesTheWorldStack) {
    ModelWriterNode src = box_node("root", Vector3(0, 0, 0), Vector3(1, 2, 3));
    ModelWriterNode child = box_node("child", Vector3(0, 5, 0), Vector3(0.5f, 0.5f, 0.5f));
    child.children = {box_node("grandchild", Vector3(0, 0, 2), Vector3(0.2f, 0.2f, 0.2f))};
    src.children = {child};
    auto m = load(write_model(src));
    ASSERT_NE(m->GetMesh(), nullptr) << m->loadError;
    zqModel* c = m->GetChild(0);
    zqModel* g = c->GetChild(0);

    Matrix4 objectWorld;
    objectWorld.SetTranslation(Vector3(100, 0, 0));
    gfx->LoadWorld(objectWorld);
    gfx->PushWorld();
    const int top = gfx->worldStack.top;

    m->SetRotation(Vector3(0, 90, 0));
    m->SetPosition(Vector3(10, 0, 0));
    c->SetRotation(Vector3(0, 90, 0));
    m->Update(0.0f);
    // child point (0, 0, 1): its own turn gives (1, 0, 0), its pivot (1, 5, 0), the root's turn
    // (0, 5, -1) and position (10, 5, -1). The renderer's world matrix plays no part.
    EXPECT_TRUE(near(c->worldMatrix.Transform(Vector3(0, 0, 1)), Vector3(10, 5, -1)));
    EXPECT_TRUE(near((c->worldMatrix * c->inverseWorld).Transform(Vector3(3, 4, 5)), Vector3(3, 4, 5)));
    // The grandchild at (0, 0, 2) in the child's frame.
    EXPECT_TRUE(near(g->worldMatrix.Transform(Vector3(0, 0, 0)), c->worldMatrix.Transform(Vector3(0, 0, 2))));
    EXPECT_EQ(gfx->worldStack.top, top);
    Matrix4 after;
    gfx->GetWorld(after);
    EXPECT_EQ(after, objectWorld);

    // The root's oriented box: turned a quarter about Y and moved to (10, 0, 0).
    EXPECT_TRUE(near(m->centre, Vector3(10, 0, 0)));
    EXPECT_TRUE(near(m->corners[0], Vector3(7, -2, 1)));
    EXPECT_TRUE(near(m->corners[6], Vector3(13, 2, -1)));
    EXPECT_TRUE(near(m->topCentre, Vector3(13, 0, 0)));
    Vector3 corners[8];
    m->GetCorners(corners);
    EXPECT_TRUE(near(corners[3], m->corners[3]));
    EXPECT_TRUE(near(m->GetWorldZAxis(), Vector3(1, 0, 0)));

    // Display flag 0x1 starts a new chain at the child: its parent's matrix is left out.
    c->displayFlags |= DISPLAY_NEW_CHAIN;
    m->Update(0.0f);
    EXPECT_TRUE(near(c->worldMatrix.Transform(Vector3(0, 0, 1)), Vector3(1, 5, 0)));
    gfx->PopWorld();
}

TEST_F(ModelTree, TreesDeeperThanTheWorldStackTransformCorrectly) {
    ModelWriterNode root = box_node("n0", Vector3(0, 0, 0), Vector3(0.1f, 0.1f, 0.1f));
    ModelWriterNode* at = &root;
    for (int i = 1; i < 50; ++i) {
        at->children = {box_node("n" + std::to_string(i), Vector3(0, 0, 1), Vector3(0.1f, 0.1f, 0.1f))};
        at = &at->children[0];
    }
    plat::DebugOutputCapture out;
    auto m = load(write_model(root));
    ASSERT_NE(m->GetMesh(), nullptr) << m->loadError;
    m->Update(0.0f);
    zqModel* deepest = m->FindChild("n49");
    ASSERT_NE(deepest, nullptr);
    EXPECT_TRUE(near(deepest->worldMatrix.Transform(Vector3(0, 0, 0)), Vector3(0, 0, 49)));
    EXPECT_EQ(out.text().find("Stack Overflow"), std::string::npos);
}

TEST_F(ModelTree, BoxesInTheirSpaces) {
    ModelWriterNode src = box_node("root", Vector3(0, 0, 0), Vector3(1, 1, 1));
    src.children = {box_node("child", Vector3(0, 0, 5), Vector3(0.5f, 0.5f, 0.5f))};
    auto m = load(write_model(src));
    zqModel* c = m->GetChild(0);
    Vector3 mn, mx;
    c->GetMeshBox(mn, mx);
    EXPECT_TRUE(near(mn, Vector3(-0.5f, -0.5f, -0.5f)) && near(mx, Vector3(0.5f, 0.5f, 0.5f)));
    c->GetLocalBox(mn, mx);
    EXPECT_TRUE(near(mn, c->PivotTM.Transform(c->boxMin)) && near(mx, c->PivotTM.Transform(c->boxMax)));
    m->SetPosition(Vector3(0, 3, 0));
    m->Update(0.0f);
    m->GetWorldBox(mn, mx);
    EXPECT_TRUE(near(mn, m->worldMatrix.Transform(m->boxMin)));
    m->GetWorldTreeBox(mn, mx);
    EXPECT_TRUE(near(mx, m->worldMatrix.Transform(m->treeMax)));
    zqModel empty;
    Vector3 keep(9, 9, 9), keep2 = keep;
    empty.GetMeshBox(keep, keep2);  // no mesh: nothing written
    EXPECT_TRUE(near(keep, Vector3(9, 9, 9)));
    // Vector helpers.
    Vector3 lo(0, 0, 0), hi(1, 1, 1);
    ExpandBox(lo, hi, Vector3(-1, 2, 0), Vector3(0, 3, -5));
    EXPECT_TRUE(near(lo, Vector3(-1, 0, 0)) && near(hi, Vector3(1, 3, 1)));
}

TEST_F(ModelTree, PickingFindsTheLastNodeTheSegmentsRayMeets) {
    ModelWriterNode src = box_node("root", Vector3(0, 0, 0), Vector3(1, 1, 1));
    src.children = {box_node("child", Vector3(0, 0, 5), Vector3(0.5f, 0.5f, 0.5f))};
    auto m = load(write_model(src));
    zqModel* c = m->GetChild(0);
    struct Case {
        const char* what;
        Vector3 a, b;
        zqModel* want;
        Vector3 hit;
    };
    const Case cases[] = {
        // Through both boxes: the later node in depth-first order.
        {"through both", Vector3(0, 0, -10), Vector3(0, 0, 10), c, Vector3(0, 0, 4.5f)},
        // The hit may lie beyond the second point.
        {"beyond the end", Vector3(0, -2, -4), Vector3(0, -0.5f, -2.5f), m.get(), Vector3(0, 1, -1)},
        {"beside both", Vector3(5, 0, -10), Vector3(5, 0, 10), nullptr, {}},
        {"pointing away", Vector3(0, 0, -10), Vector3(0, 5, -11), nullptr, {}},
        // Both points in the same region outside the box: no hit, whatever lies ahead.
        {"same outside region", Vector3(-3, -3, -3), Vector3(-2, -2, -2), nullptr, {}},
        {"same outside region ahead", Vector3(0, 0, -10), Vector3(0, 0, -9), nullptr, {}},
        // Starting inside the root, going away from the child: the first point.
        {"inside", Vector3(0.2f, 0, 0), Vector3(0.2f, 0, -1), m.get(), Vector3(0.2f, 0, 0)},
        {"side", Vector3(-4, 0.5f, 0), Vector3(4, 0.5f, 0), m.get(), Vector3(-1, 0.5f, 0)},
    };
    for (const Case& k : cases) {
        Vector3 hit(99, 99, 99);
        EXPECT_EQ(m->Pick(hit, k.a, k.b), k.want) << k.what;
        if (k.want) EXPECT_TRUE(near(hit, k.hit)) << k.what << ": " << hit.x << " " << hit.y << " " << hit.z;
    }
    // A node that was not drawn (visible 0) is not picked; the root always is.
    c->visible = 0;
    m->visible = 0;
    Vector3 hit;
    EXPECT_EQ(m->Pick(hit, Vector3(0, 0, -10), Vector3(0, 0, 10)), m.get());
    EXPECT_TRUE(near(hit, Vector3(0, 0, -1)));
    // A moved model: segments are in model space, so the child follows its new place.
    c->visible = 1;
    m->SetPosition(Vector3(0, 10, 0));
    m->Update(0.0f);
    EXPECT_EQ(m->Pick(hit, Vector3(0, 10, -10), Vector3(0, 10, 10)), c);
    EXPECT_TRUE(near(hit, Vector3(0, 10, 4.5f)));
}

TEST(RayHitsSphere, RadiusFromTheExtentRecordAndOnlyAhead) {
    struct Case {
        float extent[3];
        Vector3 centre, dir;
        int want;
    };
    const Case cases[] = {
        {{2, 0, 0}, Vector3(0, 0, 10), Vector3(0, 0, 1), 1},      // straight ahead
        {{2, 0, 0}, Vector3(0, 1.9f, 10), Vector3(0, 0, 1), 1},   // within the radius
        {{2, 0, 0}, Vector3(0, 2.1f, 10), Vector3(0, 0, 1), -1},  // just outside
        {{0, 0, -2}, Vector3(0, 1.9f, 10), Vector3(0, 0, 1), 1},  // |first - third| = 2
        {{2, 0, 0}, Vector3(0, 0, -10), Vector3(0, 0, 1), -1},    // behind
    };
    for (const Case& c : cases) EXPECT_EQ(RayHitsSphere(c.extent, c.centre, c.dir), c.want);
}

TEST_F(ModelTree, TexturesCanBeListedAndReplacedOnTheWholeTree) {
    auto m = load(write_model(named_tree()));
    static std::vector<int> seen;
    seen.clear();
    m->ForEachTexture([](int h) { seen.push_back(h); });
    ASSERT_EQ(seen.size(), 5u);  // one textured slot per node
    const int replacement = gfx->CreateTexture(4, 4, "other", 6, 0);
    ASSERT_GE(replacement, 0);
    m->ReplaceTextures(replacement);
    seen.clear();
    m->ForEachTexture([](int h) { seen.push_back(h); });
    EXPECT_EQ(seen, std::vector<int>(5, replacement));
    // Below 0: each slot loads its own texture again by name.
    m->ReplaceTextures(-1);
    EXPECT_STREQ(gfx->GetTextureName(m->GetMesh()->materials[0].texture[0]), "hull.bmp");
}

}  // namespace
