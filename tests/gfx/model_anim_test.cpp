// Model animations: the animation list and files read with the model, stepping with a time step,
// cross-fades between animations, and choosing, stopping and restarting animations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gfx/model_writer.h"
#include "gfx/zqModel.h"
#include "model_fixture.h"
#include "platform/bytes.h"
#include "platform/debugout.h"
#include "support/support.h"

namespace {

using testsupport::bytes_of;

using modelfix::box_node;
using modelfix::near;

// Keyframes of the two nodes (body, leg): the body stays put; the leg's translation per frame.
std::vector<uint8_t> animation(int frames, int rate, Vector3 (*legAt)(int)) {
    std::vector<Matrix4> body(static_cast<size_t>(frames)), leg(static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f) leg[static_cast<size_t>(f)].SetTranslation(legAt(f));
    return write_animation({body, leg}, rate);
}

class ModelAnimation : public modelfix::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ModelWriterNode body = box_node("body", Vector3(0, 0, 0), Vector3(1, 1, 1));
        body.children = {box_node("leg", Vector3(0, -1, 0), Vector3(0.2f, 1, 0.2f))};
        model_ = write_model(body);
        files.main["walker.3d"] = model_;
        // walk: 8 frames at 10 a second, the leg at (0, -1, f); wave: 4 frames at 20, (100 + f, 0, 0).
        files.main["WALK1.3D"] = animation(8, 10, [](int f) { return Vector3(0, -1, static_cast<float>(f)); });
        files.main["WAVE.3D"] = animation(4, 20, [](int f) { return Vector3(100.0f + static_cast<float>(f), 0, 0); });
        files.main["walker.ini"] =
            bytes_of("; the walker's animations\n[animations] ignored to the end\nWALK1 walk\nWAVE wave ; wave\n");
    }
    std::unique_ptr<zqModel> walker() {
        auto m = std::make_unique<zqModel>("walker.3d", nullptr);
        EXPECT_NE(m->GetMesh(), nullptr) << m->loadError;
        return m;
    }
    // Steps the tree n times by dt.
    static void steps(zqModel& m, int n, float dt) {
        for (int i = 0; i < n; ++i) m.Update(dt);
    }
    std::vector<uint8_t> model_;
};

TEST_F(ModelAnimation, TheListAndItsFilesLoadIntoEveryMesh) {
    auto m = walker();
    EXPECT_EQ(m->animationCount, 2);
    EXPECT_EQ(m->totalFrames, 12);
    EXPECT_EQ(m->FindAnimation("WALK"), 0);
    EXPECT_EQ(m->FindAnimation("wave"), 1);
    EXPECT_EQ(m->FindAnimation("run"), -1);
    EXPECT_STREQ(m->GetAnimationName(1), "wave");
    EXPECT_EQ(m->GetAnimationName(2), nullptr);
    EXPECT_EQ(m->GetAnimationFrames(0), 8);
    EXPECT_EQ(m->GetAnimationFrames(1), 4);
    EXPECT_EQ(m->GetAnimationFrames(2), 0);
    // The child's table has the same frames and rates.
    const zqMesh& leg = *m->GetChild(0)->GetMesh();
    ASSERT_EQ(leg.animations.size(), 2u);
    EXPECT_EQ(leg.animations[1].firstFrame, 8);
    EXPECT_EQ(leg.animations[1].endFrame, 12);
    EXPECT_EQ(leg.animations[1].frameRate, 20);
    EXPECT_EQ(leg.frameMatrices[10].m[12], 102.0f);
    // A second load shares the meshes and only counts.
    plat::DebugOutputCapture out;
    auto again = walker();
    EXPECT_EQ(again->GetMesh(), m->GetMesh());
    EXPECT_EQ(again->animationCount, 2);
    EXPECT_EQ(again->loadedAnimations, 2);
    EXPECT_EQ(again->FindAnimation("wave"), 1);
}

TEST_F(ModelAnimation, MissingBadAndShortFilesAreSkippedWithTheirMessages) {
    files.main["walker.ini"] = bytes_of("GONE gone\nBAD bad\nWALK1 walk\nSHORT short\nWAVE wave\n");
    files.main["BAD.3D"] = bytes_of("NOPE and more bytes");
    auto shortFile = animation(8, 10, [](int f) { return Vector3(0, 0, static_cast<float>(f)); });
    shortFile[4] = 200;  // claims 201 frames
    files.main["SHORT.3D"] = shortFile;
    plat::DebugOutputCapture out;
    auto m = walker();
    EXPECT_NE(out.text().find("Animation file does not exist:GONE.3D"), std::string::npos);
    EXPECT_NE(out.text().find("Animation file header mis-match:BAD.3D"), std::string::npos);
    EXPECT_NE(out.text().find("Animation file is cut short:SHORT.3D"), std::string::npos);
    // The good ones load, with their own names.
    EXPECT_EQ(m->animationCount, 2);
    EXPECT_EQ(m->FindAnimation("walk"), 0);
    EXPECT_EQ(m->FindAnimation("wave"), 1);
    EXPECT_EQ(m->FindAnimation("bad"), -1);
}

TEST_F(ModelAnimation, AKeyframedModelWithoutItsListLosesTheFlag) {
    ModelWriterNode n = box_node("blob", Vector3(0, 0, 0), Vector3(1, 1, 1));
    n.mesh.flags = MESH_ANIMATED;
    files.main["blob.3d"] = write_model(n);
    plat::DebugOutputCapture out;
    zqModel m("blob.3d", nullptr);
    ASSERT_NE(m.GetMesh(), nullptr);
    EXPECT_NE(out.text().find("Keyframe flag set and no corresponding .ini file found"), std::string::npos);
    EXPECT_EQ(m.GetMesh()->flags & MESH_ANIMATED, 0u);
}

TEST_F(ModelAnimation, AFreshModelPlaysItsFirstAnimationAtReducedSpeed) {
    auto m = walker();
    EXPECT_EQ(m->currentAnimation, 0);
    EXPECT_FLOAT_EQ(m->animationSpeed, 0.6f);
    // One second of steps at 10 frames a second and 0.6 of the rate: six frames.
    steps(*m, 10, 0.1f);
    EXPECT_NEAR(static_cast<float>(m->frame) + m->blend, 6.0f, 1e-3f);
}

TEST_F(ModelAnimation, StepsAdvanceFramesAndAOneShotStopsOnItsLastFrame) {
    auto m = walker();
    zqModel* leg = m->GetChild(0);
    m->SetAnimationFrame(0);
    m->animationSpeed = leg->animationSpeed = 1.0f;
    // 8 frames at 10 a second in steps of 0.05 s: one frame every two steps.
    steps(*m, 3, 0.05f);
    EXPECT_EQ(leg->frame, 1);
    steps(*m, 2, 0.05f);
    EXPECT_EQ(leg->frame, 2);
    EXPECT_FLOAT_EQ(leg->blend, 0.5f);
    // The leg's matrix blends its two keyframes: z 2.5.
    EXPECT_TRUE(near(leg->worldMatrix.Transform(Vector3(0, 0, 0)), Vector3(0, -1, 2.5f)));
    EXPECT_NEAR(m->GetAnimationProgress(), 3.5f / 9.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m->GetAnimationLength(), 0.8f);
    // Without the loop flag it stays on its last frame.
    for (int i = 0; i < 40; ++i) {
        m->Update(0.05f);
        EXPECT_GE(leg->frame, 2);
        if (i < 20) continue;
        EXPECT_EQ(leg->nextFrame, 7);
        EXPECT_TRUE(near(leg->worldMatrix.Transform(Vector3(0, 0, 0)), Vector3(0, -1, 7)));
    }
    // Asking again for the playing animation with the loop flag only sets the flag: it wraps.
    m->SetAnimation(0, 1);
    EXPECT_EQ(leg->transitionRequested, 0);
    steps(*m, 4, 0.05f);
    EXPECT_LE(leg->frame, 1);
}

TEST_F(ModelAnimation, AChangeCrossFadesFromTheCurrentFrameToTheNewFirstFrame) {
    auto m = walker();
    zqModel* leg = m->GetChild(0);
    m->SetAnimationFrame(3);
    m->SetAnimation(1, 1);
    EXPECT_EQ(leg->pendingAnimation, 1);
    EXPECT_EQ(leg->transitionRequested, 1);
    EXPECT_FLOAT_EQ(leg->animationSpeed, 0.6f);
    // The old animation runs on at 0.6 of its rate towards the new first frame.
    m->Update(0.1f);  // blend 0.6
    EXPECT_EQ(leg->currentAnimation, 0);
    EXPECT_EQ(leg->frame, 3);
    EXPECT_EQ(leg->nextFrame, 8);
    EXPECT_EQ(leg->transitionRunning, 1);
    const Vector3 half = leg->worldMatrix.Transform(Vector3(0, 0, 0));
    EXPECT_TRUE(near(half, Vector3(60, -0.4f, 1.2f), 1e-3f)) << half.x << " " << half.y << " " << half.z;
    // Past a blend of 1 the new animation takes over from its first frame at full speed (and
    // the rest of the step moves on one frame).
    m->Update(0.1f);
    EXPECT_EQ(leg->currentAnimation, 1);
    EXPECT_EQ(leg->frame, 9);
    EXPECT_EQ(leg->transitionRequested, 0);
    EXPECT_EQ(leg->transitionRunning, 0);
    EXPECT_FLOAT_EQ(leg->animationSpeed, 1.0f);
    EXPECT_EQ(m->GetFrame(1), 1);
    EXPECT_EQ(m->GetFrame(0), 9);
    // Looping at 20 frames a second over four frames.
    steps(*m, 10, 0.05f);
    EXPECT_GE(leg->frame, 8);
    EXPECT_LT(leg->frame, 12);
}

TEST_F(ModelAnimation, StoppingAndStartingAgainPlaysTheAnimationAskedFor) {
    auto m = walker();
    zqModel* leg = m->GetChild(0);
    m->SetAnimation(-1, 0);
    m->Update(0.1f);
    EXPECT_EQ(leg->currentAnimation, -1);
    EXPECT_EQ(leg->pendingAnimation, -1);
    EXPECT_EQ(leg->frame, 0);
    EXPECT_FLOAT_EQ(m->GetAnimationProgress(), 0.0f);
    // Stopped: the animation asked for starts at once, from its own first frame (not animation 0).
    m->SetAnimation(1, 1);
    EXPECT_EQ(leg->currentAnimation, 1);
    EXPECT_EQ(leg->transitionRequested, 0);
    EXPECT_EQ(leg->frame, 8);
    m->SetAnimationFrame(2);
    EXPECT_EQ(leg->frame, 10);
    m->Update(0.0f);
    EXPECT_TRUE(near(leg->worldMatrix.Transform(Vector3(0, 0, 0)), Vector3(102, 0, 0)));
    // By name, any case; unknown names and indices change nothing.
    EXPECT_EQ(m->SetAnimationByName("WALK", 1), 0);
    EXPECT_EQ(leg->pendingAnimation, 0);
    EXPECT_EQ(m->SetAnimationByName("run", 1), -1);
    m->SetAnimation(7, 1);
    EXPECT_EQ(leg->pendingAnimation, 0);
    // An offset beyond the animation's end does nothing.
    m->SetAnimationFrame(50);
    EXPECT_EQ(leg->frame, 10);
}

TEST_F(ModelAnimation, HugeAndBadTimeStepsStayInRange) {
    auto m = walker();
    zqModel* leg = m->GetChild(0);
    for (int loop : {0, 1}) {
        m->SetAnimation(0, loop);
        for (float dt : {1.0e9f, 3.0e38f, -5.0f, 12345.678f}) {
            m->Update(dt);
            EXPECT_GE(leg->frame, 0) << dt;
            EXPECT_LT(leg->frame, 8) << dt;
            EXPECT_LT(leg->nextFrame, 8) << dt;
            EXPECT_GE(leg->blend, 0.0f) << dt;
            EXPECT_LE(leg->blend, 1.0f) << dt;
        }
    }
}

// Vertex frames of a packed mesh holding a NaN or an infinity: the file is named as damaged and
// its animations are dropped; the model still loads and plays nothing.
TEST_F(ModelAnimation, NonFiniteFrameValuesDamageTheFileByName) {
    ModelWriterNode n = box_node("blob", Vector3(0, 0, 0), Vector3(1, 1, 1));
    n.mesh.flags = MESH_ANIMATED | MESH_PACKED_POSITIONS;  // float frames are packed on reading
    files.main["blob.3d"] = write_model(n);
    files.main["blob.ini"] = bytes_of("BLOB1 pulse\n");
    // Two frames: the box as it is, then moved by 0.5 along x.
    auto frames = [&n] {
        ModelWriterFrames f;
        f.matrices.resize(2);
        for (int i = 0; i < 2; ++i) {
            std::vector<Vector3> ps = n.mesh.positions;
            for (Vector3& p : ps) p.x += 0.5f * static_cast<float>(i);
            f.positions.push_back(ps);
            f.normals.push_back(n.mesh.normals);
        }
        return f;
    };
    {
        files.main["BLOB1.3D"] = write_animation({frames()}, 10);
        zqModel m("blob.3d", nullptr);
        ASSERT_NE(m.GetMesh(), nullptr) << m.loadError;
        EXPECT_EQ(m.animationCount, 1);
        zqMesh& mesh = *m.GetMesh();
        mesh.SetFrame(1, 1, 0.0f);
        EXPECT_NEAR(mesh.vertices[0].x, n.mesh.positions[mesh.vertexPosition[0]].x + 0.5f, 0.01f);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        void (*spoil)(ModelWriterFrames&, float);
        float value;
    };
    const Case cases[] = {
        {"position", [](ModelWriterFrames& f, float v) { f.positions[1][2].x = v; }, nan},
        {"normal", [](ModelWriterFrames& f, float v) { f.normals[0][4].y = v; }, inf},
        {"matrix", [](ModelWriterFrames& f, float v) { f.matrices[1].m[13] = v; }, -inf},
    };
    for (const Case& c : cases) {
        ModelWriterFrames f = frames();
        c.spoil(f, c.value);
        files.main["BLOB1.3D"] = write_animation({f}, 10);
        plat::DebugOutputCapture out;
        zqModel m("blob.3d", nullptr);
        ASSERT_NE(m.GetMesh(), nullptr) << c.what << ": " << m.loadError;
        EXPECT_NE(out.text().find("Animation file damaged: BLOB1.3D"), std::string::npos) << c.what;
        EXPECT_EQ(m.animationCount, 0) << c.what;
        EXPECT_TRUE(m.GetMesh()->animations.empty()) << c.what;
        m.Update(0.1f);
        m.Draw(1, 1);
        for (const MeshVertex& v : m.GetMesh()->vertices)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << c.what;
    }
}

}  // namespace
