// Special effects on the Null device with a test clock: the list and its batches, the common
// preset keys, placement through model handles, and each class's timing, geometry and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gfx/ParamFile.h"
#include "gfx/zqSpecialFX.h"
#include "model_fixture.h"
#include "platform/clock.h"
#include "platform/d3d/null/d3d_null.h"

namespace {

namespace d3d = plat::d3d;
using modelfix::near;

// Fixture for effects on the recording Null device, with time moved by hand. An effect added to
// list belongs to it: the list deletes the effect when it ends or is removed, so a raw pointer
// kept by a test is good only as long as list.Contains gives true. Tests that update therefore
// assert Contains before they read the effect's fields again.
class Effects : public modelfix::ModelFixture {
protected:
    // The base goes first because it prepares the file table and the device that the lines below
    // write to and draw with.
    void SetUp() override {
        ModelFixture::SetUp();
        // Both pictures are plain white under two names, so beam and flare, or first and second
        // texture, differ only in which texture is bound.
        files.main["spark.bmp"] = modelfix::bmp(0xFFFFFFFF);
        files.main["flare.bmp"] = modelfix::bmp(0xFFFFFFFF);
        // The list becomes the current list, as the program's start-up makes its list current.
        list.Remove(list.Add(new SpecialEffect(0, Vector3(), 0, nullptr, EFFECT_MANUAL, 0)));
    }
    // The order matters: the effects give back their textures and model handles while the renderer
    // still exists, and only then does the base take it down. The parameter sections are shared by
    // all ParamFile objects, so without the clear a preset of one test would be found by the next.
    void TearDown() override {
        list.Clear();
        ParamFile::Clear();
        ModelFixture::TearDown();
    }
    // The primitive draws of the last call to run.
    std::vector<d3d::NullDraw> draws_of(const std::function<void()>& run) {
        // The record is cleared after BeginScene and read after EndScene, so it holds what run
        // caused plus the end of the scene. Afterwards dev().calls() still covers that same
        // stretch, which lets a test look at the state changes as well as the draws.
        gfx->BeginScene();
        dev().clear_record();
        run();
        gfx->EndScene();
        return dev().draws();
    }
    // A preset section with the given key=value lines.
    ParamSection* preset(const char* group, const char* type, const char* name,
                         const std::vector<std::pair<const char*, const char*>>& keys) {
        // pf is local, yet the section stays findable after it is gone, because sections live
        // until the static ParamFile::Clear. LoadParams finds it later by group and name, with the
        // effect's own type as the middle part of the key.
        ParamFile pf;
        ParamSection* s = pf.AddSection(group, type, name);
        for (const auto& [k, v] : keys) pf.SetString(s, k, v);
        return s;
    }
    // Batch vertices are 24 bytes: position at 0, colour at 12, texture coordinates at 16. Vertex
    // 2 thus has its colour at byte 2 * 24 + 12 = 60. The copy avoids reading a 32-bit value
    // through a byte pointer.
    static uint32_t colour_of(const d3d::NullDraw& d, size_t vertex) {
        uint32_t c;
        std::memcpy(&c, d.vertices.data() + vertex * 24 + 12, 4);
        return c;
    }

    // In milliseconds, while effects keep their times in seconds, so a test begins at 5.0 s.
    // Members are destroyed in reverse order, so the clock outlives the list declared after it.
    plat::TestClock clock{5000};
    EffectList list;
};

// --- Helpers of the base ---

TEST_F(Effects, NearestIntRoundsHalfwayToEven) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // The last rows are values a damaged preset gives an effect's colour (not a number, infinite,
    // far beyond the int range): they must not be undefined conversions.
    const std::pair<float, int> cases[] = {{0.5f, 0},         {1.5f, 2},         {2.5f, 2},    {127.5f, 128},
                                           {-0.5f, 0},        {254.6f, 255},     {std::nanf(""), 0},
                                           {kInf, kMax},      {-kInf, kMin},     {4.2e23f, kMax},
                                           {-3.3e21f, kMin},  {2147483520.0f, 2147483520}};
    // A tie goes to the even neighbour, so 1.5 and 2.5 both give 2. 2147483520 is the largest
    // float below 2^31 and must come through unchanged, while anything from 2^31 up is held at the
    // int maximum. That maximum has no exact float, so a limit compared as float is easy to get
    // wrong by one step.
    for (const auto& [f, n] : cases) EXPECT_EQ(NearestInt(f), n) << f;
}

TEST_F(Effects, RandomDirectionsComeFromTheUnitSphereTableThroughTheGamesGenerator) {
    const Vector3* t = UnitSphereTable();
    EXPECT_FLOAT_EQ(t[0].y, -1.0f);
    EXPECT_NEAR(t[1].x, 0.894427f, 1e-5f);
    EXPECT_NEAR(t[2].z, 0.850651f, 1e-5f);
    // Each direction takes one number from the queue, modulo the 812 entries of the table: 2 picks
    // entry 2, and 813 wraps to entry 1. The argument is the length of the result, hence the
    // factor 3 for a and none for b.
    files.random = {2, 812 + 1};
    const Vector3 a = RandomDirection(3.0f), b = RandomDirection(1.0f);
    EXPECT_NEAR(a.z, t[2].z * 3.0f, 1e-5f);
    EXPECT_NEAR(b.x, t[1].x, 1e-5f);
}

TEST_F(Effects, TypeNamesFollowTheTypeIndex) {
    EXPECT_STREQ(EffectTypeName(0), "Manual");
    EXPECT_STREQ(EffectTypeName(12), "SparkRing");
    EXPECT_STREQ(EffectTypeName(16), "Decal");
    // 16 is the last index with a name. The neighbours outside the range give null instead of a
    // read past the table, so a caller with an unchecked type has to test for null.
    EXPECT_EQ(EffectTypeName(17), nullptr);
    EXPECT_EQ(EffectTypeName(-1), nullptr);
}

// --- The list ---

TEST_F(Effects, AManualEffectNeverEndsByItself) {
    auto* e = list.Add(new SpecialEffect(5, Vector3(1, 2, 3), 0, nullptr, EFFECT_MANUAL, 7));
    e->Init();
    for (int i = 0; i < 50; ++i) {
        // Fifty seconds in steps of one: time alone takes no energy from a manual effect, so all
        // five particles stay alive and only Remove ends it.
        clock.advance(1000);
        list.RunFrame();
    }
    ASSERT_TRUE(list.Contains(e));
    EXPECT_EQ(e->liveCount, 5);
    EXPECT_EQ(e->user, 7);
    EXPECT_TRUE(near(e->particles[0].position, Vector3(1, 2, 3)));
    list.Remove(e);
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(Effects, AnEffectThatEndsIsDeletedAndTheNextIsStillUpdatedInThatPass) {
    auto* dying = list.Add(new SpecialEffect(0, Vector3(), 0, nullptr, EFFECT_MANUAL, 0));  // no particles
    auto* next = list.Add(new SpecialEffect(2, Vector3(), 0, nullptr, EFFECT_MANUAL, 0));
    next->Init();
    // With no energy this particle has to be found dead. The -1 below is a count no update can
    // produce, so a liveCount of 1 proves that next was updated in the very pass that deleted the
    // effect before it and moved next to index 0.
    next->particles[1].energy = 0.0f;
    next->liveCount = -1;
    list.Update();
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.effects[0], next);
    EXPECT_EQ(next->liveCount, 1);
    EXPECT_EQ(next->particles[1].alive, 0);
    (void)dying;
}

TEST_F(Effects, AddMakesTheListCurrentAndRemoveIgnoresStrangers) {
    EffectList other;
    other.Add(new SpecialEffect(0, Vector3(), 0, nullptr, EFFECT_MANUAL, 0));
    EXPECT_EQ(&CurrentEffectList(), &other);
    SpecialEffect stranger(0, Vector3(), 0, nullptr, EFFECT_MANUAL, 0);
    // stranger sits on the stack, so Remove must first look it up and leave it alone; deleting a
    // pointer the list does not hold would be fatal here.
    other.Remove(&stranger);
    EXPECT_EQ(other.Count(), 1u);
    // Besides checking the switch back, this leaves the current list pointing at one that outlives
    // other, which is destroyed when the test body ends.
    list.Add(new SpecialEffect(0, Vector3(), 0, nullptr, EFFECT_MANUAL, 0));
    EXPECT_EQ(&CurrentEffectList(), &list);
}

TEST_F(Effects, ABatchOf7000TrianglesIsDrawnIn20001And999Vertices) {
    // 7000 particles of one triangle each make 21000 vertices. A batch is sent once it reaches
    // 20000, and since triangles stay whole that happens at 6667 * 3 = 20001, leaving 333
    // triangles or 999 vertices. The buffer of 20025 is 20000 plus 25 spare, which gives room for
    // the vertex past 20000.
    auto* e = list.Add(new SpecialEffect(7000, Vector3(0, 0, 10), 0, "spark.bmp", EFFECT_MANUAL, 0));
    e->Init();
    const auto draws = draws_of([&] { list.RunFrame(); });
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].vertex_count, 20001u);
    EXPECT_EQ(draws[1].vertex_count, 999u);
    EXPECT_EQ(draws[0].fvf, 0x142u);
    EXPECT_EQ(list.vertices.size(), 20025u);
    // The fixed texture coordinates of every vertex triple.
    float uv[2];
    // Third vertex of the first triangle in the second draw, at byte 48, with its coordinates 16
    // bytes further on. Reading the second draw shows that the coordinates are still in place when
    // the buffer is filled again from its start.
    std::memcpy(uv, draws[1].vertices.data() + 24 * 2 + 16, 8);
    EXPECT_FLOAT_EQ(uv[0], 0.5f);
    EXPECT_FLOAT_EQ(uv[1], 1.5f);
    // A small batch afterwards shrinks the buffer to its need plus 25.
    list.Remove(e);
    // Ten particles need 30 vertices, and 30 + 25 gives the 55 expected below.
    list.Add(new SpecialEffect(10, Vector3(0, 0, 10), 0, "spark.bmp", EFFECT_MANUAL, 0))->Init();
    draws_of([&] { list.RunFrame(); });
    EXPECT_EQ(list.vertices.size(), 55u);
}

TEST_F(Effects, TheBatchKeyIsBlendModeTextureAndType) {
    auto add = [&](int blend, const char* tex, int type) {
        list.Add(new SpecialEffect(3, Vector3(0, 0, 10), blend, tex, type, 0))->Init();
    };
    add(0, "spark.bmp", EFFECT_MANUAL);
    add(0, "spark.bmp", EFFECT_MANUAL);   // same key: same batch
    add(0, "spark.bmp", EFFECT_SPARKS);   // another type
    add(1, "spark.bmp", EFFECT_MANUAL);   // another blend mode
    add(0, nullptr, EFFECT_MANUAL);       // no texture
    const auto draws = draws_of([&] { list.RunFrame(); });
    // Five effects make four batches, because the first two share a key. Their three particles
    // each add up to the six triangles in batch 0.
    ASSERT_EQ(list.batches.size(), 4u);
    EXPECT_EQ(list.batches[0].triangles.size(), 6u);
    EXPECT_EQ(draws.size(), 4u);
    // A batch whose effects are gone keeps its place and draws nothing.
    list.Clear();
    // This key equals that of the untextured effect above, so its old batch is filled again. The
    // count stays at four, and only the one batch with triangles is drawn.
    list.Add(new SpecialEffect(3, Vector3(0, 0, 10), 0, nullptr, EFFECT_MANUAL, 0))->Init();
    const auto later = draws_of([&] { list.RunFrame(); });
    EXPECT_EQ(list.batches.size(), 4u);
    EXPECT_EQ(later.size(), 1u);
}

TEST_F(Effects, ParticleTrianglesFaceTheCameraInViewSpaceWithTheEnergyAsAlpha) {
    Matrix4 view;
    // The view moves everything 5 units along z, so the particle at z = 3 must appear at 8 in the
    // vertices. World space coordinates would show 3.
    view.SetTranslation(Vector3(0, 0, 5));
    gfx->LoadView(view);
    auto* e = list.Add(new SpecialEffect(1, Vector3(1, 2, 3), 0, nullptr, EFFECT_MANUAL, 0));
    e->Init();
    // The fields are set after Init, which starts the particles afresh and would overwrite them. A
    // manual effect leaves them alone during the frame.
    e->particles[0].size = 2.0f;
    e->particles[0].energy = 100.4f;
    e->particles[0].colour = 0x12345678;
    const auto draws = draws_of([&] { list.RunFrame(); });
    ASSERT_EQ(draws.size(), 1u);
    float p[3];
    std::memcpy(p, draws[0].vertices.data() + 24 * 2, 12);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    // The third vertex is the tip of the triangle, straight above the centre by twice the size: 2
    // + 2 * 2 = 6.
    EXPECT_FLOAT_EQ(p[1], 2.0f + 4.0f);
    EXPECT_FLOAT_EQ(p[2], 8.0f);
    // The energy 100.4 rounds to 100, which is 0x64, and replaces the top byte of the particle's
    // colour. The alpha 0x12 stored there is never used, while the lower three bytes pass through.
    EXPECT_EQ(colour_of(draws[0], 0), 0x64345678u);
    // The batch vertices are in view space: drawn with an identity view, the view then restored.
    Matrix4 after;
    gfx->GetView(after);
    EXPECT_EQ(after, view);
}

TEST_F(Effects, TheBatchDrawLeavesStatesAndTheAlphaTestAsTheyWere) {
    // The blend factors and the blending switch get values that the effects' own drawing changes,
    // so a state that is not put back shows up in the comparison at the end.
    gfx->SetState(RS_ZWRITEENABLE, 1);
    gfx->SetState(RS_CULLMODE, 2);
    gfx->SetState(RS_SRCBLEND, 1);
    gfx->SetState(RS_DESTBLEND, 0);
    gfx->SetState(RS_ALPHABLENDENABLE, 0);
    gfx->SetState(RS_ZFUNC, 1);
    gfx->ApplyStates();
    // This one goes straight to the device, past the renderer's records. The loop over rstates
    // can't see it, so it is read back from the device separately.
    dev().SetRenderState(d3d::RenderState::AlphaTestEnable, 1);
    Matrix4 view;
    view.RotateY(30.0f);
    gfx->LoadView(view);
    std::vector<int32_t> before;
    for (const RenderStateRecord& r : gfx->rstates) before.push_back(r.value);

    // One effect for each way of drawing: particles through a batch, then an arc, a beam with
    // flare, a ring with two textures and a shell, each of which draws itself and has its own
    // states to restore.
    list.Add(new SpecialEffect(4, Vector3(0, 0, 10), 1, "spark.bmp", EFFECT_MANUAL, 0))->Init();
    ElectricityParams arc;
    arc.endPoint = Vector3(0, 5, 10);
    list.Add(new ElectricityEffect(Vector3(0, 0, 10), &arc, 0, "spark.bmp", EFFECT_ELECTRICITY));
    LaserParams beam;
    beam.endPoint = Vector3(5, 0, 10);
    beam.flareTexture = "flare.bmp";
    list.Add(new LaserEffect(Vector3(0, 0, 10), &beam, 0, "spark.bmp", EFFECT_LASER));
    ShockWaveParams ring;
    ring.secondTexture = "flare.bmp";
    list.Add(new ShockWaveEffect(Vector3(0, 0, 10), &ring, 0, "spark.bmp", EFFECT_SHOCKWAVE));
    list.Add(new ShockWave3DEffect(Vector3(0, 0, 10), nullptr, 1, "spark.bmp", EFFECT_SHOCKWAVE3D));

    bool alphaTestOffInBatches = false;
    const auto draws = draws_of([&] {
        // The stages of a frame one by one. Placement comes before collecting because vertices are
        // built from the effects' current transforms, and collecting before drawing because
        // DrawBatches sends what was collected. The recorded calls are searched inside the lambda,
        // before the scene ends.
        list.StepAll();
        list.UpdateTransforms();
        list.Update();
        list.CollectBatches();
        list.DrawBatches();
        for (const d3d::NullCall& c : dev().calls())
            if (c.op == "SetRenderState" && c.a == static_cast<uint32_t>(d3d::RenderState::AlphaTestEnable) && c.b == 0)
                alphaTestOffInBatches = true;
    });
    // The flare is a second draw of the laser, while the ring's second texture goes on stage 1 of
    // the ring's single draw and adds none.
    EXPECT_EQ(draws.size(), 6u);  // arc, beam, flare, ring, shell, one batch
    EXPECT_TRUE(alphaTestOffInBatches);
    uint32_t alphaTest = 0;
    dev().GetRenderState(d3d::RenderState::AlphaTestEnable, alphaTest);
    EXPECT_EQ(alphaTest, 1u);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(gfx->rstates[i].value, before[i]) << "state " << i;
    Matrix4 after;
    gfx->GetView(after);
    EXPECT_EQ(after, view);
    // Stage 1 is off again after the ring's second texture.
    uint32_t op = 0;
    dev().GetTextureStageState(1, d3d::TextureStageState::ColorOp, op);
    EXPECT_EQ(op, static_cast<uint32_t>(d3d::kTopDisable));
}

TEST_F(Effects, BlendModesSetTheirBlendFactorsAndAlphaSources) {
    ApplyEffectBlendMode(*gfx, 0);
    EXPECT_EQ(gfx->rstates[RS_SRCBLEND].value, 4);
    EXPECT_EQ(gfx->rstates[RS_DESTBLEND].value, 1);
    uint32_t op = 0;
    dev().GetTextureStageState(0, d3d::TextureStageState::AlphaOp, op);
    // In mode 0 one argument alone supplies the alpha; in mode 1 the two arguments are multiplied.
    // The operation is read from the device, the blend factors from the renderer's records.
    EXPECT_EQ(op, static_cast<uint32_t>(d3d::kTopSelectArg2));
    ApplyEffectBlendMode(*gfx, 1);
    EXPECT_EQ(gfx->rstates[RS_DESTBLEND].value, 5);
    dev().GetTextureStageState(0, d3d::TextureStageState::AlphaOp, op);
    EXPECT_EQ(op, static_cast<uint32_t>(d3d::kTopModulate));
}

// --- Placement ---

TEST_F(Effects, AnEffectFollowsItsModelAndKeepsItsPlaceWhenTheModelGoes) {
    files.main["ship.3d"] = write_model(modelfix::box_node("hull", Vector3(0, 0, 0), Vector3(1, 1, 1)));
    auto model = std::make_unique<zqModel>("ship.3d", nullptr);
    ASSERT_NE(model->GetMesh(), nullptr);
    model->SetPosition(Vector3(10, 0, 0));
    model->Update(0.0f);
    ASSERT_EQ(model->CreateHandle(true), 1);
    ModelHandle* h = model->handle;
    auto* a = list.Add(new SpecialEffect(1, Vector3(0, 1, 0), 0, nullptr, EFFECT_MANUAL, 0));
    auto* b = list.Add(new SpecialEffect(1, Vector3(0, 2, 0), 0, nullptr, EFFECT_MANUAL, 0));
    a->attachment.AttachHandle(h);
    b->attachment.AttachHandle(h);
    // The count covers the effects that hold the handle and not the model, so two attachments give
    // 2. It therefore does not change when the model goes.
    EXPECT_EQ(h->refCount, 2);
    list.UpdateTransforms();
    EXPECT_TRUE(near(a->attachment.GetWorldPosition(), Vector3(10, 1, 0)));
    model.reset();  // the handle outlives its model while effects hold it
    EXPECT_EQ(h->refCount, 2);
    EXPECT_EQ(h->GetModel(), nullptr);
    // With no model behind the handle, the update must keep the last world position. Falling back
    // to the local offset would throw the effect from (10, 2, 0) to (0, 2, 0).
    list.UpdateTransforms();
    EXPECT_TRUE(near(b->attachment.GetWorldPosition(), Vector3(10, 2, 0)));
    list.Remove(a);
    EXPECT_EQ(h->refCount, 1);
    list.Remove(b);  // the last side lets go: the handle is freed (the leak check sees it)
    EXPECT_EQ(list.Count(), 0u);
}

// --- Common preset keys ---

TEST_F(Effects, BlendModeKeyOnlyAlphaBlendInAnyCaseGivesAlphaBlending) {
    const std::pair<const char*, int> cases[] = {{"AlphaBlend", 1}, {"alphaBLEND", 1}, {"AddAlpha", 0}, {"Other", 0}};
    for (const auto& [text, mode] : cases) {
        preset("m", "Manual", "p", {{"BlendMode", text}, {"NumParticles", "2"}});
        // The effect starts with the opposite mode, so a key that was ignored would fail in each
        // row.
        SpecialEffect e(0, Vector3(), 1 - mode, nullptr, EFFECT_MANUAL, 0);
        ASSERT_EQ(e.LoadParams("m", "p"), 0);
        EXPECT_EQ(e.blendMode, mode) << text;
        EXPECT_EQ(e.ParticleCount(), 2);
        // The next row adds a section with the same group, type and name; without the clear there
        // would be two and the lookup could return the old one.
        ParamFile::Clear();
    }
    preset("m", "Manual", "p", {{"Texture", "spark.bmp"}});
    SpecialEffect e(0, Vector3(), 1, nullptr, EFFECT_MANUAL, 0);
    EXPECT_EQ(e.LoadParams("m", "p"), 0);
    EXPECT_EQ(e.blendMode, 1);  // absent: unchanged
    EXPECT_GE(e.texture, 0);
    // A missing section is reported as -1, unlike a section that merely lacks some keys, which
    // loads and returns 0.
    EXPECT_EQ(e.LoadParams("m", "missing"), -1);
}

TEST_F(Effects, EveryClassGivesBackItsTexturesAfterPresetLoads) {
    // A class's load starts the effect twice; each start must give back what the one before took.
    preset("m", "Sparks", "p", {{"Texture", "spark.bmp"}, {"NumParticles", "3"}});
    preset("m", "Laser", "p", {{"Texture", "spark.bmp"}, {"FlareTexture", "flare.bmp"}});
    preset("m", "ShockWave", "p", {{"Texture", "spark.bmp"}, {"SecondTexture", "flare.bmp"}});
    for (int type : {EFFECT_SPARKS, EFFECT_LASER, EFFECT_SHOCKWAVE}) {
        // The three presets share group and name. LoadParams is given only those two, so the type
        // of the effect made here decides which section it reads.
        std::unique_ptr<SpecialEffect> e(NewEffectOfType(type, Vector3()));
        ASSERT_EQ(e->LoadParams("m", "p"), 0);
        ASSERT_EQ(e->LoadParams("m", "p"), 0);
        // FindTexture gives an index while the texture is held and a negative number once it is
        // not. If any start failed to release what the start before it took, a reference would
        // remain and the checks after the reset would still find the texture.
        EXPECT_GE(gfx->FindTexture("spark.bmp", true), 0);
        e.reset();
        EXPECT_LT(gfx->FindTexture("spark.bmp", true), 0) << EffectTypeName(type);
        EXPECT_LT(gfx->FindTexture("flare.bmp", true), 0) << EffectTypeName(type);
    }
}

TEST_F(Effects, APresetWithoutNumParticlesEndsAtTheNextUpdate) {
    preset("m", "Manual", "p", {{"BlendMode", "AddAlpha"}});
    auto* e = list.Add(new SpecialEffect(5, Vector3(), 0, nullptr, EFFECT_MANUAL, 0));
    e->Init();
    ASSERT_EQ(e->LoadParams("m", "p"), 0);
    // A missing NumParticles counts as 0 and replaces the 5 given to the constructor. This differs
    // from a negative number, which is refused and leaves the old count. With no particles nothing
    // is alive, so the next update deletes the effect.
    EXPECT_EQ(e->ParticleCount(), 0);
    list.Update();
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(Effects, PresetCountsThatCannotWorkAreRefusedAndTheEffectKeepsItsValue) {
    // NumParticles.
    preset("m", "Sparks", "neg", {{"NumParticles", "-5"}});
    SparksEffect sparks(8, Vector3(), nullptr, 0, nullptr, EFFECT_SPARKS);
    sparks.LoadParams("m", "neg");
    EXPECT_EQ(sparks.ParticleCount(), 8);
    // Ring segments.
    preset("m", "ShockWave", "zero", {{"NRSegments", "0"}});
    // A ring has two circles of segments + 1 vertices, so 40000 segments would need 80002, more
    // than a 16-bit index can reach.
    preset("m", "ShockWave", "huge", {{"NRSegments", "40000"}});
    ShockWaveEffect ring(Vector3(), nullptr, 0, nullptr, EFFECT_SHOCKWAVE);
    ring.LoadParams("m", "zero");
    EXPECT_EQ(ring.params.segments, 32);
    ring.LoadParams("m", "huge");
    EXPECT_EQ(ring.params.segments, 32);
    // Shell segments.
    preset("m", "ShockWave3D", "zero", {{"nrUSegs", "0"}, {"nrVSegs", "-3"}});
    // A shell has (U + 1) * (V + 1) vertices, here 1001 * 1001, again far past 16-bit indices.
    // Both counts keep their earlier value, not just one of them.
    preset("m", "ShockWave3D", "huge", {{"nrUSegs", "1000"}, {"nrVSegs", "1000"}});
    ShockWave3DEffect shell(Vector3(), nullptr, 0, nullptr, EFFECT_SHOCKWAVE3D);
    shell.LoadParams("m", "zero");
    EXPECT_EQ(shell.params.uSegs, 32);
    EXPECT_EQ(shell.params.vSegs, 32);
    shell.LoadParams("m", "huge");
    EXPECT_EQ(shell.params.uSegs, 32);
    EXPECT_EQ(shell.params.vSegs, 32);
    // Ring systems.
    preset("m", "SparkRing", "none", {{"NumSystems", "0"}, {"NumParticles", "0"}});
    // The particles are divided among the systems, so a count of zero would be a division by zero;
    // the default of 10 stays.
    SparkRingEffect sparkRing(20, Vector3(), nullptr, 0, nullptr, EFFECT_SPARKRING);
    sparkRing.LoadParams("m", "none");
    EXPECT_EQ(sparkRing.params.numSystems, 10);
    // Blood's birth rate divides.
    preset("m", "Blood", "still", {{"BirthRate", "0"}});
    BloodEffect blood(4, Vector3(), nullptr, 0, nullptr, EFFECT_BLOOD);
    blood.LoadParams("m", "still");
    EXPECT_FLOAT_EQ(blood.params.birthRate, 50.0f);
    // An arc whose tree would not fit 16-bit indices.
    preset("m", "Electricity", "big", {{"MainSubDivs", "5000"}, {"MaxTreeDepth", "5000"}});
    preset("m", "Electricity", "neg", {{"MainSubDivs", "-1"}});
    ElectricityEffect arc(Vector3(), nullptr, 0, nullptr, EFFECT_ELECTRICITY);
    arc.LoadParams("m", "big");
    EXPECT_EQ(arc.params.mainSubDivs, 8);
    EXPECT_EQ(arc.params.maxTreeDepth, 10);
    arc.LoadParams("m", "neg");
    EXPECT_EQ(arc.params.mainSubDivs, 8);
    // The ring and the blood effect are on the stack, but the spark systems and splats they
    // created are members of a list. They are cleared here while their owners still exist, from
    // whichever list took them.
    list.Clear();
    GlobalEffectList().Clear();
}

// --- Sparks ---

TEST_F(Effects, SparksAreBornInAStreamAndDieOneLifetimeAfterTheirBirth) {
    SparksParams p;  // birth rate 0, decay 100: lifetime 2.56 s, births 0.256 s apart
    auto* s = new SparksEffect(10, Vector3(), &p, 0, nullptr, EFFECT_SPARKS);
    list.Add(s);
    // Without a birth rate the births are spread over one lifetime: 2.56 s divided by 10
    // particles. With a rate the interval is its inverse, as the next test shows with 1 / 4 =
    // 0.25.
    EXPECT_FLOAT_EQ(s->birthInterval, 0.256f);
    list.Update();
    EXPECT_EQ(s->liveCount, 1);  // the first is born at the first update; the others wait
    clock.advance(300);
    list.Update();
    EXPECT_EQ(s->liveCount, 2);
    clock.advance(2300);  // 2.6 s: every particle has been born, the first has faded
    // Births fall at multiples of 0.256 s, the tenth at 2.304 s. The first particle ends at 2.56 s
    // and the second at 2.816 s, so at 2.6 s exactly nine are alive.
    list.Update();
    EXPECT_EQ(s->liveCount, 9);
    EXPECT_EQ(s->particles[0].alive, 0);
    clock.advance(2240);  // 4.84 s: the last, born at 2.304 s, is about to fade
    list.Update();
    ASSERT_TRUE(list.Contains(s));
    EXPECT_EQ(s->liveCount, 1);
    clock.advance(30);
    // The last particle ends at 2.304 + 2.56 = 4.864 s. The clock is now at 4.87 s, nothing is
    // alive and no birth is left, so the list deletes the effect.
    list.Update();
    EXPECT_FALSE(list.Contains(s));
}

TEST_F(Effects, SparksWithABirthRateAndAlwaysAliveStreamForever) {
    SparksParams p;
    p.birthRate = 4.0f;
    p.alwaysAlive = true;
    auto* s = new SparksEffect(3, Vector3(), &p, 0, nullptr, EFFECT_SPARKS);
    list.Add(s);
    EXPECT_FLOAT_EQ(s->birthInterval, 0.25f);
    for (int i = 0; i < 40; ++i) {
        list.Update();
        clock.advance(500);
    }
    ASSERT_TRUE(list.Contains(s));
    // Each particle must have been born again recently. It can be at most one lifetime old, 2.56 s
    // rounded up to 2.6, at the last update, and the loop moves the clock another 0.5 s after
    // that. Twenty seconds have passed, so a particle never restarted would fail by far.
    for (const EffectParticle& q : s->particles) EXPECT_GT(q.birthTime, clock.now() * 0.001f - 2.6f - 0.5f);
}

TEST_F(Effects, ColorifiedSparksTakeTheEnergyRamp) {
    EXPECT_EQ(SparkRampColour(160.0f), 0xFFFF8000u);
    EXPECT_EQ(SparkRampColour(255.0f), 0xFFFFFFFFu);
    EXPECT_EQ(SparkRampColour(0.0f), 0u);
    EXPECT_EQ(SparkRampColour(32.0f), 0x80000080u);
    SparksParams p;
    p.colorify = true;
    auto* s = new SparksEffect(1, Vector3(0, 0, 10), &p, 0, nullptr, EFFECT_SPARKS);
    list.Add(s);
    const auto draws = draws_of([&] {
        list.Update();
        // The energy is set between the update, which would work it out anew, and the collecting,
        // which turns it into a colour. The ramp supplies the alpha too: 0xFF here, where plain
        // energy would give 160, or 0xA0.
        s->particles[0].energy = 160.0f;
        list.CollectBatches();
        list.DrawBatches();
    });
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(colour_of(draws[0], 0), 0xFFFF8000u);
}

TEST_F(Effects, SparkParticlesLiveInTheSpaceOfTheirModel) {
    auto* s = new SparksEffect(1, Vector3(0, 0, 0), nullptr, 0, nullptr, EFFECT_SPARKS);
    s->params.speed = 0.0f;
    // The constructor has already started the particle with the default speed. Starting again
    // after setting the speed to zero keeps it at the origin of its space, so the z of 10 below
    // can come only from the model.
    s->Init();
    list.Add(s);
    files.main["ship.3d"] = write_model(modelfix::box_node("hull", Vector3(0, 0, 0), Vector3(1, 1, 1)));
    auto model = std::make_unique<zqModel>("ship.3d", nullptr);
    model->SetPosition(Vector3(0, 0, 10));
    model->Update(0.0f);
    s->attachment.AttachModel(model.get());
    const auto draws = draws_of([&] { list.RunFrame(); });
    ASSERT_EQ(draws.size(), 1u);
    float p[3];
    std::memcpy(p, draws[0].vertices.data() + 24 * 2, 12);
    EXPECT_FLOAT_EQ(p[2], 10.0f);
    // The model is a local and dies before TearDown runs, so the effect attached to it is removed
    // first.
    list.Clear();
}

// --- SparkRing ---

TEST_F(Effects, ARingSharesItsParticlesAmongItsSystemsAndKeepsTheShareAfterAReload) {
    auto* ring = new SparkRingEffect(100, Vector3(), nullptr, 0, nullptr, EFFECT_SPARKRING);
    list.Add(ring);
    ASSERT_EQ(ring->children.size(), 10u);
    EXPECT_EQ(ring->children[0]->ParticleCount(), 10);
    // The ring itself plus its ten spark systems, which are list members of their own and are
    // updated and deleted like any other effect.
    EXPECT_EQ(list.Count(), 11u);
    // A copy of the pointers, because the reload fills children with new systems. The old ones
    // stay in the list and can be read here since no update has run.
    std::vector<SparksEffect*> first = ring->children;
    preset("m", "SparkRing", "p", {{"NumSystems", "5"}, {"NumParticles", "3"}});
    ASSERT_EQ(ring->LoadParams("m", "p"), 0);
    ASSERT_EQ(ring->children.size(), 5u);
    // The share comes from the 100 particles given to the constructor, divided by the new 5
    // systems. The preset's NumParticles of 3 applies only to the ring's own particles; using it
    // here would leave the systems empty.
    EXPECT_EQ(ring->children[0]->ParticleCount(), 20);
    EXPECT_EQ(ring->ParticleCount(), 3);  // the ring's own base particles
    // The earlier children fade instead of streaming forever.
    for (SparksEffect* c : first) EXPECT_FALSE(c->params.alwaysAlive);
}

TEST_F(Effects, ARingCirclesEndsAfterItsLifetimeAndItsChildrenFadeAfterIt) {
    SparkRingParams p;
    p.numSystems = 4;
    p.radius = 10.0f;
    p.rotateSpeed = 0.25f;
    p.moveSpeed = 2.0f;
    p.lifeTime = 3.0f;
    auto* ring = new SparkRingEffect(40, Vector3(0, 0, 0), &p, 0, nullptr, EFFECT_SPARKRING);
    list.Add(ring);
    clock.advance(1000);  // a quarter turn, 2 units along the move axis
    list.StepAll();
    EXPECT_TRUE(near(ring->children[0]->attachment.local, Vector3(0, 10, 2), 1e-3f));
    EXPECT_TRUE(near(ring->children[0]->params.direction, Vector3(1, 0, 0), 1e-3f));
    // The sparks leave along the tangent of the circle at a fifteenth of the rim speed. The rim
    // moves at 2 pi * 10 * 0.25 = 15.71 units a second, so the sparks get about 1.05.
    EXPECT_NEAR(ring->children[0]->params.speed, 6.2831853f * 10.0f * 0.25f / 15.0f, 1e-4f);
    list.Update();
    EXPECT_TRUE(list.Contains(ring));
    // Copied before the update that deletes the ring, since the children are looked at afterwards.
    std::vector<SparksEffect*> children = ring->children;
    clock.advance(2000);
    // The clock has reached the lifetime of 3 s, so the ring goes. Its children remain to let
    // their sparks fade, and their pointer back to the ring must be null or a later update would
    // reach a deleted object.
    list.Update();
    EXPECT_FALSE(list.Contains(ring));
    ASSERT_TRUE(list.Contains(children[0]));
    EXPECT_FALSE(children[0]->params.alwaysAlive);
    EXPECT_EQ(children[0]->ring, nullptr);
    clock.advance(5000);
    list.Update();
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(Effects, AModelsHyperJumpFadeStartsARingInTheCurrentList) {
    files.main["ship.3d"] = write_model(modelfix::box_node("hull", Vector3(0, 0, 0), Vector3(1, 1, 2)));
    auto model = std::make_unique<zqModel>("ship.3d", nullptr);
    list.Add(new SpecialEffect(0, Vector3(), 0, nullptr, EFFECT_MANUAL, 0));
    model->SetHyperJumpEffect(FADE_HYPERJUMP, 100.0f, 50, "spark.bmp", 0, 0, 0);
    // The duration is set before the first Draw, and the ring takes it over as its lifetime,
    // checked below.
    model->SetHyperJumpDuration(2.0f);
    gfx->BeginScene();
    model->Draw(1, 1);
    gfx->EndScene();
    SparkRingEffect* ring = nullptr;
    // The model does not hand out the ring it starts, so the test finds it by type in the list
    // that was current during the draw.
    for (SpecialEffect* e : list.effects)
        if (e->type == EFFECT_SPARKRING) ring = dynamic_cast<SparkRingEffect*>(e);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->attachment.handle, model->handle);
    EXPECT_EQ(ring->children.size(), 10u);
    EXPECT_FLOAT_EQ(ring->params.lifeTime, 2.0f);
    model.reset();  // the ring follows a handle, so it survives its model
    clock.advance(100);
    list.RunFrame();
    list.Clear();
}

// --- Smoke and blood ---

TEST_F(Effects, SmokeFadesOutUnlessAlwaysAliveStartsItsParticlesAgain) {
    // Constant random numbers make the start values and the drift predictable: 10.5 energy, size
    // 3.5, and direction 32767 % 812 = 287 for each particle.
    files.random = std::vector<int>(100, 32767);
    auto* puff = new SmokeEffect(4, Vector3(0, 0, 0), nullptr, 0, nullptr, EFFECT_SMOKE);
    list.Add(puff);
    EXPECT_NEAR(puff->particles[0].energy, 10.5f, 0.01f);
    EXPECT_NEAR(puff->particles[0].size, 3.5f, 0.01f);
    list.Update();
    clock.advance(1000);
    list.Update();
    // One second costs 2 energy and adds 0.3 to the size, while the particle rises 0.5 and drifts
    // 0.1 along its random direction. After six seconds in all the loss of 12 exceeds the 10.5 it
    // began with, and the puff is gone.
    EXPECT_NEAR(puff->particles[0].energy, 8.5f, 0.01f);
    EXPECT_NEAR(puff->particles[0].size, 3.8f, 0.01f);
    EXPECT_TRUE(near(puff->particles[0].position, Vector3(0, 0.5f, 0) + UnitSphereTable()[32767 % 812] * 0.1f, 1e-3f));
    clock.advance(5000);
    list.Update();
    EXPECT_FALSE(list.Contains(puff));

    SmokeParams p;
    p.alwaysAlive = true;
    auto* stack = new SmokeEffect(4, Vector3(0, 0, 0), &p, 0, nullptr, EFFECT_SMOKE);
    list.Add(stack);
    // Twenty seconds, several times the 5.25 s that 10.5 energy lasts at 2 a second, so the
    // particles must have been started again for all four to be alive.
    for (int i = 0; i < 20; ++i) {
        list.Update();
        clock.advance(1000);
    }
    ASSERT_TRUE(list.Contains(stack));
    EXPECT_EQ(stack->liveCount, 4);
    for (const EffectParticle& q : stack->particles) EXPECT_GT(q.energy, 0.0f);
}

TEST_F(Effects, ALandedDropLeavesOneSplatAndStaysDown) {
    BloodParams p;
    p.speed = 0.0f;
    p.gravity = -10.0f;
    p.birthRate = 10.0f;
    p.splat.lifeTime = 30.0f;
    p.splat.fadeSpeed = 10.0f;
    auto* blood = new BloodEffect(2, Vector3(3, 5, 4), &p, 0, nullptr, EFFECT_BLOOD);
    list.Add(blood);
    BloodSplatEffect* splats = blood->companion;
    ASSERT_NE(splats, nullptr);
    ASSERT_TRUE(list.Contains(splats));
    list.Update();
    EXPECT_EQ(blood->liveCount, 1);
    clock.advance(1500);  // y = 5 - 10 t^2 reaches the ground before 1 s
    list.Update();
    // From height 5 a drop lands after about 0.71 s, and the second is born 0.1 s after the first.
    // At 1.5 s both are down and each has left one splat at ground height below its start.
    ASSERT_EQ(splats->ParticleCount(), 2);
    EXPECT_FLOAT_EQ(splats->particles[0].position.x, 3.0f);
    EXPECT_FLOAT_EQ(splats->particles[0].position.z, 4.0f);
    EXPECT_FLOAT_EQ(splats->particles[0].position.y, 0.0f);
    // With no drop in the air the blood effect ends in the same update. The splats carry on alone
    // as a separate list member, and the updates that follow must not add more.
    EXPECT_FALSE(list.Contains(blood));
    for (int i = 0; i < 5; ++i) {
        clock.advance(100);
        list.Update();
    }
    EXPECT_EQ(splats->ParticleCount(), 2);
    // A splat fades by 10 a second: invisible from 25.5 s, still counted until 30 s.
    clock.advance(26000);
    list.Update();
    ASSERT_TRUE(list.Contains(splats));
    EXPECT_EQ(splats->particles[0].alive, 0);
    clock.advance(4000);
    list.Update();
    EXPECT_FALSE(list.Contains(splats));
}

TEST_F(Effects, ABloodPresetReloadLetsTheEarlierSplatsEnd) {
    auto* blood = new BloodEffect(2, Vector3(0, 5, 0), nullptr, 0, nullptr, EFFECT_BLOOD);
    list.Add(blood);
    BloodSplatEffect* first = blood->companion;
    preset("m", "Blood", "p", {{"NumParticles", "2"}, {"BirthRate", "20"}});
    ASSERT_EQ(blood->LoadParams("m", "p"), 0);
    EXPECT_NE(blood->companion, first);
    EXPECT_TRUE(first->ownerGone);
    list.Update();
    EXPECT_FALSE(list.Contains(first));  // no splats: it ends
    // The new companion is just as empty as the first, yet it stays because its owner still exists
    // and may add splats. An empty splat effect ends only once ownerGone is set.
    EXPECT_TRUE(list.Contains(blood->companion));
    // A companion removed early is forgotten by its blood effect, which must not reach it later.
    list.Remove(blood->companion);
    EXPECT_EQ(blood->companion, nullptr);
    list.Clear();
}

// --- Beams and arcs ---

TEST_F(Effects, ALaserFadesAsItTurnsTowardsTheViewerAndShowsItsFlare) {
    // Beams from (0, 0, 10) at an angle whose cosine to the view ray is c.
    auto beam_alpha = [&](float c, float* flare) {
        LaserParams p;
        // With s as the sine, (s, 0, -c) has length 1 and points back towards the viewer at the
        // origin by cosine c: 1 is straight at the eye, 0 is sideways, negative points away.
        const float s = std::sqrt(1.0f - c * c);
        p.endPoint = Vector3(0, 0, 10) + Vector3(s, 0, -c) * 5.0f;
        p.flareTexture = "flare.bmp";
        LaserEffect laser(Vector3(0, 0, 10), &p, 0, "spark.bmp", EFFECT_LASER);
        // The laser is in no list, so its frame steps are called by hand. The placement must come
        // first, as AddToBatch works out the beam's vertices and the flare's alpha from it.
        laser.UpdateTransform();
        laser.AddToBatch();
        if (flare) *flare = laser.flareAlpha;
        return laser.beam[2].colour >> 24;
    };
    float flare = 0.0f;
    EXPECT_EQ(beam_alpha(1.0f, nullptr), 0u);
    const uint32_t a = beam_alpha(0.985f, &flare);
    // Half of 255 is 127.5, and float error decides which way it rounds. The flare behaves the
    // opposite way: its alpha is the cosine times 255, so it is strongest towards the viewer and
    // held at 0 when the beam points away.
    EXPECT_TRUE(a == 127u || a == 128u) << a;
    EXPECT_NEAR(flare, 0.985f * 255.0f, 0.1f);
    EXPECT_EQ(beam_alpha(0.5f, &flare), 255u);
    EXPECT_EQ(beam_alpha(-0.5f, &flare), 255u);
    EXPECT_FLOAT_EQ(flare, 0.0f);
}

TEST_F(Effects, ALaserLivesUntilBothEndsHaveFaded) {
    LaserParams p;
    p.endPoint = Vector3(0, 0, 20);
    auto* laser = new LaserEffect(Vector3(0, 0, 10), &p, 0, nullptr, EFFECT_LASER);
    list.Add(laser);
    // The fade follows the renderer's frame time, not the clock, which stands still here. Each
    // update takes 25 from an alpha of 255, so ten leave 5 and the eleventh ends the laser.
    gfx->frameTime = 0.1f;
    for (int i = 0; i < 10; ++i) list.Update();
    ASSERT_TRUE(list.Contains(laser));  // 1.0 s: 5 left
    list.Update();
    EXPECT_FALSE(list.Contains(laser));
}

TEST_F(Effects, ALaserWithoutFlareDrawsOnlyItsBeam) {
    LaserParams p;
    p.endPoint = Vector3(0, 0, 20);
    list.Add(new LaserEffect(Vector3(0, 0, 10), &p, 0, nullptr, EFFECT_LASER));
    const auto draws = draws_of([&] { list.RunFrame(); });
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // Drawing a flare switches the depth test to pass everywhere. Seeing no such call shows that
    // the flare's code was not entered at all, which the draw count alone could not tell.
    for (const d3d::NullCall& c : dev().calls())
        EXPECT_FALSE(c.op == "SetRenderState" && c.a == static_cast<uint32_t>(d3d::RenderState::ZFunc) &&
                     c.b == d3d::kCmpAlways);
}

// Additive lasers side by side in the list are drawn together: one call for the beams of each
// texture and one for the flares of each, holding the very vertices their own draws send. A laser
// that blends otherwise, and any other effect, keeps its own draw in its place in the list.
TEST_F(Effects, AdditiveLasersSideBySideAreDrawnInOneCallPerTextureAsTheirOwnDrawsWould) {
    files.main["beam.bmp"] = modelfix::bmp(0xFF808080);
    const auto laser = [&](float x, const char* texture, const char* flare, int blend) {
        LaserParams p;
        p.endPoint = Vector3(x, 1, 20);
        p.thickness = 0.5f;
        if (flare) p.flareTexture = flare;
        return list.Add(new LaserEffect(Vector3(x, 0, 10), &p, blend, texture, EFFECT_LASER));
    };
    // Each x is different, so the vertices identify the laser they came from. Grouping by texture
    // changes the drawing order, which is harmless for additive light because a sum does not
    // depend on order. Alpha blending does depend on it, so the fifth laser must split the run.
    laser(0, "spark.bmp", "flare.bmp", BLEND_ADD_ALPHA);
    laser(1, "beam.bmp", nullptr, BLEND_ADD_ALPHA);
    laser(2, "spark.bmp", "flare.bmp", BLEND_ADD_ALPHA);
    laser(3, "spark.bmp", nullptr, BLEND_ADD_ALPHA);
    laser(4, "spark.bmp", "flare.bmp", BLEND_ALPHA_BLEND);  // ends the run
    laser(5, "spark.bmp", "flare.bmp", BLEND_ADD_ALPHA);    // alone: its own draw
    list.StepAll();
    list.UpdateTransforms();
    list.CollectBatches();
    const auto batched = draws_of([&] { list.DrawBatches(); });
    std::vector<std::vector<d3d::NullDraw>> own;
    // Both ways of drawing use the vertices collected once above, with no update in between, so
    // nothing fades or moves and the bytes can be compared exactly.
    for (SpecialEffect* e : list.effects) own.push_back(draws_of([&] { e->Draw(); }));
    // Each laser's own draws: its beam, then its flare when it has one.
    ASSERT_EQ(own.size(), 6u);
    for (size_t i = 0; i < own.size(); ++i) ASSERT_EQ(own[i].size(), i == 1 || i == 3 ? 1u : 2u) << i;
    const auto joined = [](std::initializer_list<const d3d::NullDraw*> parts) {
        std::vector<uint8_t> bytes;
        for (const d3d::NullDraw* d : parts) bytes.insert(bytes.end(), d->vertices.begin(), d->vertices.end());
        return bytes;
    };
    // The run of four: spark.bmp's beams (0, 2, 3), beam.bmp's beam (1), the flares (0, 2); then
    // the alpha-blended laser's and the last one's own draws.
    ASSERT_EQ(batched.size(), 7u);
    EXPECT_EQ(batched[0].vertices, joined({&own[0][0], &own[2][0], &own[3][0]}));
    // Three quads in one indexed draw. Each repeats the pattern 0, 1, 2, 0, 2, 3 shifted by the
    // four vertices of every quad before it; without the shift all would draw the first beam.
    EXPECT_EQ(batched[0].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
    EXPECT_EQ(batched[0].texture0, own[0][0].texture0);
    EXPECT_EQ(batched[1].vertices, own[1][0].vertices);
    EXPECT_EQ(batched[1].texture0, own[1][0].texture0);
    EXPECT_NE(batched[1].texture0, batched[0].texture0);
    EXPECT_EQ(batched[2].vertices, joined({&own[0][1], &own[2][1]}));
    EXPECT_EQ(batched[2].texture0, own[0][1].texture0);
    EXPECT_TRUE(batched[2].indices.empty());
    // k is 0 for the beam and 1 for the flare, so draws 3 and 4 belong to the alpha-blended laser,
    // and 5 and 6 to the last one.
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(batched[3 + k].vertices, own[4][k].vertices) << k;
        EXPECT_EQ(batched[5 + k].vertices, own[5][k].vertices) << k;
    }
    for (const d3d::NullDraw& d : batched) {
        EXPECT_EQ(d.fvf, own[0][0].fvf);
        EXPECT_EQ(d.view, own[0][0].view);  // view space: the identity view, as each laser draws
    }
}

TEST_F(Effects, AnArcWithoutSubdivisionsIsOneQuadAndFadesInOneFrame) {
    ElectricityParams p;
    p.mainSubDivs = 0;
    p.endPoint = Vector3(0, 4, 10);
    auto* arc = new ElectricityEffect(Vector3(0, 0, 10), &p, 0, nullptr, EFFECT_ELECTRICITY);
    list.Add(arc);
    const auto draws = draws_of([&] { list.RunFrame(); });
    EXPECT_EQ(arc->pointCount, 2);
    // Two points with two vertices each make one quad of two triangles. The draw may carry more
    // indices than indexAt, so only the first six are compared.
    EXPECT_EQ(arc->vertexAt, 4);
    EXPECT_EQ(arc->indexAt, 6);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(std::vector<uint16_t>(draws[0].indices.begin(), draws[0].indices.begin() + 6),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(colour_of(draws[0], 0) >> 24, 105u);  // 255 less one frame's 150
    // The second frame would take the alpha from 105 to below zero, so the arc ends.
    list.RunFrame();
    EXPECT_FALSE(list.Contains(arc));
}

TEST_F(Effects, AnArcKeepsItsShapeWithoutAnimation) {
    files.random.clear();
    // Spread-out numbers that do not repeat: if the second frame drew a new shape, it would take
    // other numbers and the point compared below would move.
    for (int i = 0; i < 400; ++i) files.random.push_back((i * 7919) % 32768);
    ElectricityParams p;
    p.animate = false;
    // A slow fade keeps the arc alive through both frames; the default loss of 150 a frame would
    // end it in the second.
    p.alphaSpeed = 1.0f;
    p.endPoint = Vector3(10, 0, 0);
    auto* arc = new ElectricityEffect(Vector3(), &p, 0, nullptr, EFFECT_ELECTRICITY);
    list.Add(arc);
    list.RunFrame();
    ASSERT_NE(arc->root, nullptr);
    ASSERT_FALSE(arc->root->children.empty());
    const Vector3 first = arc->root->children[0]->current;
    list.RunFrame();
    EXPECT_TRUE(near(arc->root->children[0]->current, first));
    // The default of 8 main subdivisions plus the two ends gives at least 10 points, and branches
    // can add more.
    EXPECT_GE(arc->pointCount, 10);
    EXPECT_TRUE(near(arc->endPoint->current, Vector3(10, 0, 0)));
}

// --- Shock waves ---

TEST_F(Effects, MeshIndexPatterns) {
    // Vertices 0 to 4 are the outer circle and 5 to 9 the inner one, taken alternately for the
    // strip. Four segments need five vertices a circle, because the last repeats the first to
    // close the ring.
    EXPECT_EQ(ShockRingIndices(4), (std::vector<uint16_t>{0, 5, 1, 6, 2, 7, 3, 8, 4, 9}));
    // Rows of U + 1 pairs (the last wedge closes the shell) joined by two repeated indices.
    EXPECT_EQ(ShockShellIndices(2, 2), (std::vector<uint16_t>{0, 3, 1, 4, 2, 5, 5, 3, 3, 6, 4, 7, 5, 8}));
}

TEST_F(Effects, TheShellStripHasNoStrayFaces) {
    // Every non-degenerate triangle of the strip joins two neighbouring rows and neighbouring columns.
    const int U = 5, V = 4;
    const std::vector<uint16_t> idx = ShockShellIndices(U, V);
    int real = 0;
    for (size_t i = 2; i < idx.size(); ++i) {
        const int a = idx[i - 2], b = idx[i - 1], c = idx[i];
        // The repeated indices between rows form triangles without area that only carry the strip
        // to the next row. Leaving out the repeats would turn them into visible faces across the
        // shell.
        if (a == b || b == c || a == c) continue;
        ++real;
        const int rows[3] = {a / (U + 1), b / (U + 1), c / (U + 1)};
        const int cols[3] = {a % (U + 1), b % (U + 1), c % (U + 1)};
        EXPECT_LE(*std::max_element(rows, rows + 3) - *std::min_element(rows, rows + 3), 1);
        EXPECT_LE(*std::max_element(cols, cols + 3) - *std::min_element(cols, cols + 3), 1);
    }
    // Each of the V bands has U columns of two triangles, so 2 * 5 * 4 = 40. This also catches
    // faces that are missing, which the checks in the loop cannot.
    EXPECT_EQ(real, 2 * U * V);
}

TEST_F(Effects, ARingGrowsAndFadesAtItsOwnRates) {
    auto* ring = new ShockWaveEffect(Vector3(0, 0, 0), nullptr, 0, nullptr, EFFECT_SHOCKWAVE);
    list.Add(ring);
    list.Update();
    clock.advance(1000);
    list.Update();
    // The effect grows its own params, so they hold the present radii and not the starting ones.
    EXPECT_NEAR(ring->params.outerRadius, 10.01f, 1e-4f);
    EXPECT_NEAR(ring->params.innerRadius, 5.01f, 1e-4f);
    clock.advance(1500);  // 2.5 s: the inner circle has gone, the outer not yet
    list.Update();
    ASSERT_TRUE(list.Contains(ring));
    EXPECT_FLOAT_EQ(ring->params.innerAlpha, 0.0f);
    // The ring lives as long as either circle shows. The 60 ms carry the outer alpha, the last one
    // left, down to zero.
    clock.advance(60);
    list.Update();
    EXPECT_FALSE(list.Contains(ring));
}

TEST_F(Effects, ARingOf4SegmentsLiesInItsModelsPlane) {
    ShockWaveParams p;
    p.segments = 4;
    p.outerRadius = 2.0f;
    p.innerRadius = 1.0f;
    auto* ring = new ShockWaveEffect(Vector3(0, 0, 10), &p, 0, nullptr, EFFECT_SHOCKWAVE);
    list.Add(ring);
    const auto draws = draws_of([&] { list.RunFrame(); });
    ASSERT_EQ(ring->vertices.size(), 10u);
    // Vertex 1 is a quarter turn along the outer circle: 2 units from the centre at z = 10 gives
    // 12. Vertex 5 starts the inner circle, 1 unit along x. The ring lies flat, with y unchanged.
    EXPECT_TRUE(near(Vector3(ring->vertices[1].x, ring->vertices[1].y, ring->vertices[1].z), Vector3(0, 0, 12), 1e-4f));
    EXPECT_TRUE(near(Vector3(ring->vertices[5].x, ring->vertices[5].y, ring->vertices[5].z), Vector3(1, 0, 10), 1e-4f));
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, d3d::PrimitiveType::TriangleStrip);
    EXPECT_EQ(draws[0].fvf, d3d::kFvfLVertex2);
}

TEST_F(Effects, AShellCollapsesAtItsPolesAndClampsItsAlpha) {
    ShockWave3DParams p;
    p.uSegs = 2;
    p.vSegs = 2;
    p.radius = 4.0f;
    p.startAlpha = 400.0f;
    auto* shell = new ShockWave3DEffect(Vector3(1, 1, 1), &p, 0, nullptr, EFFECT_SHOCKWAVE3D);
    list.Add(shell);
    // The update brings the start alpha of 400 down to 255 before any vertex is built; a larger
    // value would not fit the byte of the colour.
    list.Update();
    EXPECT_FLOAT_EQ(shell->params.startAlpha, 255.0f);
    list.CollectBatches();
    // Three rows of three vertices, and 14 indices: two bands of six and the two that join them.
    ASSERT_EQ(shell->vertices.size(), 9u);
    EXPECT_EQ(shell->indices.size(), 14u);
    // The three vertices of the first row share one point and so do those of the last row, which
    // begins at 6. The poles lie half of params.radius from the centre, here 1 + 2 and 1 - 2 in y.
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(near(Vector3(shell->vertices[k].x, shell->vertices[k].y, shell->vertices[k].z), Vector3(1, 3, 1)));
        const auto& b = shell->vertices[6 + k];
        EXPECT_TRUE(near(Vector3(b.x, b.y, b.z), Vector3(1, -1, 1)));
    }
}

}  // namespace
