// Effects on models: video textures, tag quads (frame cycles, sheets, explosion shock waves),
// explosion presets and the break-up motion, on the Null device with the game's generator
// replaced by a seeded one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/AviTexture.h"
#include "gfx/gfxdebug.h"
#include "gfx/model_writer.h"
#include "gfx/zqModel.h"
#include "gfx/zqSpecialFX.h"
#include "model_fixture.h"
#include "platform/avi.h"
#include "platform/clock.h"
#include "platform/image/tga.h"
#include "support/support.h"

namespace {

using modelfix::box_node;

std::vector<uint8_t> solid_tga(uint32_t argb) {
    std::vector<uint32_t> px(8 * 8, argb);
    return plat::tga_write(8, 8, px.data());
}

// Writes a clip of frames frames of w x h pixels of bits bits; frame f is filled with blue f * 10.
void write_clip(const std::string& path, int frames, int bits, int w = 4, int h = 2) {
    plat::AviVideoFormat f;
    f.width = w;
    f.height = h;
    f.bits = bits;
    plat::AviResult r;
    auto writer = plat::avi_create(path, f, nullptr, &r);
    // An ASSERT inside a helper returns from the helper alone, which is why it returns void. The
    // calling test runs on after a failure here and then fails at its own checks of the clip.
    ASSERT_TRUE(writer) << r.message;
    for (int i = 0; i < frames; ++i) {
        std::vector<uint8_t> bgra(static_cast<size_t>(w * h * 4), 0);
        for (int p = 0; p < w * h; ++p) {
            // The cast keeps the low eight bits, so the blues tell frames apart up to frame 25
            // (250). Frame 26 would store 260 - 256 = 4.
            bgra[static_cast<size_t>(p) * 4] = static_cast<uint8_t>(i * 10);
            bgra[static_cast<size_t>(p) * 4 + 3] = 0xFF;
        }
        ASSERT_TRUE(plat::avi_write_frame_bgra(*writer, bgra.data()).ok());
    }
    // With frames 0 the loop above is skipped and the clip is still finished, which gives a file
    // with a video stream but no picture in it. The failure test uses such a file as its empty
    // clip.
    ASSERT_TRUE(plat::avi_finish(*writer).ok());
}

// A seeded stand-in for the game's generator (0..32767).
struct SeededRand {
    // The start value is fixed and SetUp makes a new generator for every test, so a test draws the
    // same sequence whichever tests ran before it.
    uint32_t state = 12345;
    int operator()() {
        // The unsigned product wraps modulo 2^32, which is well defined. The result takes bits 16
        // to 30 of the state, which gives the range 0 to 32767.
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

// Fixture for effects whose outcome depends on chance, on the tick count or on files on disk.
// SetUp puts a seeded generator, a tick counter set by the test and a temporary start folder in
// place of the program-wide ones. These are globals, so TearDown has to put them back or later
// tests would run with them.
class ModelFx : public modelfix::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        auto services = gfx_shell_services();
        // The copy is taken before rand is replaced, so TearDown restores the services as they
        // were found.
        saved = services;
        // The generator is held by a shared pointer because the lambda may be copied along with
        // the services. Copies then advance one common sequence instead of each starting again
        // from the seed.
        auto rng = std::make_shared<SeededRand>();
        services.rand = [rng] { return (*rng)(); };
        gfx_set_shell_services(services);
        savedTicks = TagTickSource;
        // TagTickSource is a plain function pointer, so the lambda cannot capture the fixture.
        // That is why Ticks is a static member.
        TagTickSource = [] { return Ticks; };
        // Ticks outlives the fixture object, so the value left by the test before has to be
        // cleared here.
        Ticks = 0;
        SetGfxStartFolder(dir.path());
    }
    void TearDown() override {
        // The model goes before the base TearDown, which destroys the renderer and then expects
        // the list of shared meshes to be empty.
        model.reset();
        TagTickSource = savedTicks;
        SetGfxStartFolder("");
        ModelFixture::TearDown();
        // The services come back last, so the seeded generator is still in place while the base
        // class clears the effects and the renderer.
        gfx_set_shell_services(saved);
    }
    void load_ship(const ModelWriterNode& root) {
        files.main["fx.3d"] = write_model(root);
        model = std::make_unique<zqModel>("fx.3d", nullptr);
        ASSERT_NE(model->GetMesh(), nullptr) << model->loadError;
        Matrix4 m;
        // Moves the object 20 units along Z, in front of the eye. A model behind the eye is culled
        // and would draw nothing.
        m.SetTranslation(Vector3(0, 0, 20));
        gfx->LoadWorld(m);
    }
    // The stage-0 textures of the quads (two triangles each) of one draw.
    std::vector<uint32_t> quad_textures() {
        gfx->BeginScene();
        dev().clear_record();
        // With drawMeshes 0 the tree is still walked but its meshes are left out, so the triangles
        // recorded here come from the tags. A visible quad adds two entries to the result, one for
        // each of its triangles.
        model->Draw(1, 0);
        gfx->EndScene();
        std::vector<uint32_t> out;
        for (const auto& d : dev().draws())
            if (d.vertex_count == 3) out.push_back(d.texture0);
        return out;
    }
    static inline int64_t Ticks = 0;
    testsupport::TempDir dir;
    GfxShellServices saved;
    int64_t (*savedTicks)() = nullptr;
    std::unique_ptr<zqModel> model;
};

// --- Video textures ---

TEST(AviPixels, ConvertsEveryPixelByItsOwnSize) {
    // One conversion: a stored pixel of the given bit depth, the bytes per texel of the target,
    // and the texel bytes expected. The expected values cover channel order, the rounding down to
    // 5-6-5 and the alpha byte, which becomes 0xFF even where the stored fourth byte is 0x77.
    struct Case {
        int bits;
        std::vector<uint8_t> pixel;  // one stored pixel
        int texBytes;
        std::vector<uint8_t> want;
    };
    const Case cases[] = {
        {32, {0xFF, 0, 0, 0}, 2, {0x1F, 0x00}},
        {32, {0, 0, 0xFF, 0}, 2, {0x00, 0xF8}},
        {32, {0, 0xFF, 0, 0}, 2, {0xE0, 0x07}},
        {24, {0xFF, 0, 0}, 2, {0x1F, 0x00}},
        {24, {0x10, 0x20, 0x30}, 4, {0x10, 0x20, 0x30, 0xFF}},
        {24, {0x10, 0x20, 0x30}, 3, {0x10, 0x20, 0x30}},
        {32, {0x10, 0x20, 0x30, 0x77}, 4, {0x10, 0x20, 0x30, 0xFF}},
        {16, {0x1F, 0x7C}, 4, {0xF8, 0x00, 0xF8, 0xFF}},  // x-5-5-5: red 31, blue 31
        {16, {0xE0, 0x03}, 2, {0xC0, 0x07}},              // green 31 of 5 bits -> 62 of 6
    };
    for (const Case& c : cases) {
        plat::AviVideoInfo v;
        v.width = 2;
        v.height = 1;
        v.bits = c.bits;
        // Rows are padded to a multiple of four bytes. Two pixels of 24 bits take 6 bytes, and (6
        // + 3) & ~3 gives 8; two of 16 bits take 4 and stay 4.
        v.stride = static_cast<uint32_t>(((2 * c.bits / 8) + 3) & ~3);
        // Two pixels: the first is the case's, so a start past the first pixel shows.
        std::vector<uint8_t> stored(v.stride, 0);
        std::memcpy(stored.data(), c.pixel.data(), c.pixel.size());
        // 0xAA marks bytes that were not written. The second stored pixel is zero, so once it is
        // converted its first output byte is no longer 0xAA.
        std::vector<uint8_t> out(static_cast<size_t>(2 * c.texBytes), 0xAA);
        ConvertAviPixels(stored.data(), v, out.data(), c.texBytes, 2);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + c.texBytes), c.want) << c.bits << " -> " << c.texBytes;
        EXPECT_NE(out[static_cast<size_t>(c.texBytes)], 0xAA) << "the second pixel is converted too";
    }
}

TEST_F(ModelFx, ClipsWrapOpenByBareNameAndReportMissingOnes) {
    std::filesystem::create_directories(dir / "gfx/avi");
    write_clip(dir / "gfx/avi/ten.avi", 10, 24);
    AviTexture video;
    ASSERT_EQ(video.Open("TEN"), AVI_OPEN_OK);  // any case
    EXPECT_EQ(video.Length(), 10u);
    EXPECT_EQ(video.pixelFormat, 5);
    // The texture has the clip's own size of 4 x 2.
    const int tex = gfx->CreateTexture(4, 2, "clip", 6, 2);
    ASSERT_GE(tex, 0);
    auto first_blue = [&] {
        int format = 0, bpp = 0;
        auto* px = static_cast<uint8_t*>(gfx->LockTexture(tex, &format, &bpp));
        // The first byte of a texel is its blue. A failed lock gives 0xEE (238), which is no
        // multiple of ten and so cannot pass for a frame of the clip.
        const uint8_t b = px ? px[0] : 0xEE;
        gfx->UnlockTexture(tex, px);
        return b;
    };
    // The clip has 10 frames, so with wrapping 23 becomes 23 mod 10 = 3, whose blue is 3 * 10 =
    // 30.
    EXPECT_EQ(video.CopyFrame(tex, 23, true), AVI_COPY_OK);
    EXPECT_EQ(first_blue(), 30);  // frame 3
    // Frame 23 is past the end and is not wrapped. The call still reports success, and the texture
    // keeps the picture of the copy before.
    EXPECT_EQ(video.CopyFrame(tex, 23, false), AVI_COPY_OK);
    EXPECT_EQ(first_blue(), 30) << "without wrap nothing changes";
    EXPECT_EQ(video.CopyFrame(-1, 0, true), AVI_NO_TEXTURE);

    AviTexture missing;
    EXPECT_EQ(missing.Open("nothere"), AVI_NO_STREAM);
    EXPECT_EQ(missing.Open("..\\ten"), AVI_NO_STREAM) << "only bare names";
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.CopyFrame(tex, 0, true), AVI_NOT_OPEN);
}

TEST_F(ModelFx, ClipsThatCannotShowAPictureFailWithTheirOwnResult) {
    std::filesystem::create_directories(dir / "gfx/avi");
    write_clip(dir / "gfx/avi/good.avi", 3, 24);
    write_clip(dir / "gfx/avi/empty.avi", 0, 24);
    {
        // The good clip with its video marked as compressed.
        std::string bytes = testsupport::read_file(dir / "gfx/avi/good.avi");
        // In a RIFF file a chunk starts with a four-byte id and a four-byte size, so the format
        // header begins 8 bytes after the id. Its compression code lies 16 bytes into that header.
        const size_t strf = bytes.find("strf");
        ASSERT_NE(strf, std::string::npos);
        // Four bytes replace four bytes, so the chunk sizes and offsets in the file stay right and
        // the compression code is the one thing that differs.
        bytes.replace(strf + 8 + 16, 4, "MJPG");
        testsupport::write_file(dir / "gfx/avi/packed.avi", bytes);
    }
    testsupport::TempDir logDir;
    // The log is read back from logDir below, so that has to be the working folder while the log
    // is opened. The scope is declared after logDir and is therefore destroyed first: the old
    // working folder is back before the temporary one is removed.
    testsupport::ScopedCwd cwd(logDir.path());
    GraphicsLoggingFlag = 1;
    GfxLog.Reopen();
    struct Case {
        const char* clip;
        int result;
        const char* line;  // the log line the failure writes
    };
    const Case cases[] = {
        {"nothere", AVI_NO_STREAM, "Can't open AVI stream"},
        {"packed", AVI_NO_FRAME_READER, "Can't open AVI frame"},
        {"empty", AVI_NO_FIRST_FRAME, "Can't get AVI frame"},
        {"good", AVI_OPEN_OK, nullptr},
    };
    std::vector<bool> opened;
    for (const Case& c : cases) {
        AviTexture video;
        if (c.result != AVI_OPEN_OK) {
            // The failing cases start from an object that already holds a clip. Their IsOpen
            // result then shows that a failed Open does not leave the earlier clip behind.
            ASSERT_EQ(video.Open("good"), AVI_OPEN_OK) << "an open clip is closed first";
        }
        EXPECT_EQ(video.Open(c.clip), c.result) << c.clip;
        opened.push_back(video.IsOpen());
    }
    GraphicsLoggingFlag = 0;
    // The flag is cleared and the log reopened before the file is read. The results were collected
    // in opened so that they can be checked together with the log afterwards.
    GfxLog.Reopen();
    const std::string log = testsupport::read_file(logDir / "zqgfxdebug.log");
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(opened[i], cases[i].result == AVI_OPEN_OK) << cases[i].clip;
        if (!cases[i].line) continue;
        const size_t at = log.find(std::string(cases[i].line));
        ASSERT_NE(at, std::string::npos) << cases[i].clip << "\n" << log;
        const size_t end = log.find('\n', at);
        // The clip's name is looked for between the message and the end of its line, so a name in
        // some other line does not count.
        EXPECT_NE(log.substr(at, end - at).find(cases[i].clip), std::string::npos)
            << "the line names the clip: " << log.substr(at, end - at);
    }
}

// --- Tag quads ---

ModelWriterNode tagged(const std::string& tagText) {
    ModelWriterNode root = box_node("hull", Vector3(0, 0, 0), Vector3(1, 1, 2));
    ModelWriterTag t;
    t.text = tagText;
    // The corners go round a 2 x 2 square in the plane y = 0, from z 3 to z 1. The first one is
    // the corner that the sheet test reads back as the first vertex.
    t.points = {Vector3(-1, 0, 3), Vector3(1, 0, 3), Vector3(1, 0, 1), Vector3(-1, 0, 1)};
    root.tags.push_back(t);
    return root;
}

TEST_F(ModelFx, PerFramePicturesCycleOverEveryPictureFound) {
    std::vector<int> handles;
    for (int i = 1; i <= 8; ++i) {
        char name[32];
        // Picture names count from 01 while frames count from 0: frame 0 shows FLAME_01 and frame
        // 7 shows FLAME_08. Frame 8 asks for FLAME_09, which is not there.
        std::snprintf(name, sizeof name, "FLAME_%02d.tga", i);
        files.main[name] = solid_tga(0xFF000000u | static_cast<uint32_t>(i));
    }
    load_ship(tagged("ANIMATE-FLAME"));
    ModelTag* tag = model->GetTag(0);
    ASSERT_NE(tag, nullptr);
    std::vector<uint32_t> seen;
    for (Ticks = 0; Ticks < 24; ++Ticks) {
        // Draws once per tick, in order, because the end of the cycle is found by drawing: tick 8
        // meets the missing picture and sets endFrame to 8. Tick 9 then shows frame 9 mod 8 = 1.
        const auto quads = quad_textures();
        seen.push_back(quads.empty() ? 0 : quads[0]);
    }
    EXPECT_EQ(tag->source, TAG_SOURCE_FRAMES);
    EXPECT_EQ(tag->endFrame, 8) << "the cycle ends at the first missing picture";
    EXPECT_EQ(seen[8], 0u) << "the missing frame draws nothing";
    // From then on frames 0..7 repeat, the last picture included.
    for (int t = 9; t < 24; ++t) EXPECT_NE(seen[static_cast<size_t>(t)], 0u) << "tick " << t;
    EXPECT_EQ(seen[15], seen[7]) << "tick 15 shows frame 7 (15 mod 8)";
    EXPECT_NE(seen[7], seen[6]);
    // One texture per picture, loaded once however often it is drawn.
    EXPECT_EQ(tag->pictures.size(), 9u);
    // The table has nine entries, one for each frame asked for. Frames 0 to 7 hold texture
    // handles, and the ninth belongs to the picture that was not found.
    for (int i = 0; i < 8; ++i) EXPECT_GE(tag->pictures[static_cast<size_t>(i)], 0);
}

TEST_F(ModelFx, ACycleFirstDrawnPastItsLastPictureStillFindsThem) {
    for (int i = 1; i <= 8; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "FLAME_%02d.tga", i);
        files.main[name] = solid_tga(0xFF000000u | static_cast<uint32_t>(i));
    }
    load_ship(tagged("ANIMATE-FLAME"));
    ModelTag* tag = model->GetTag(0);
    Ticks = 12;  // frame 12: no picture
    EXPECT_TRUE(quad_textures().empty());
    EXPECT_EQ(tag->source, TAG_SOURCE_FRAMES);
    // The first draw fails at frame 12, so the cycle is cut to 12 although the pictures end at 8.
    // That is enough to get back to existing ones: tick 13 gives 13 mod 12 = 1, which is FLAME_02.
    EXPECT_EQ(tag->endFrame, 12);
    Ticks = 13;  // frame 1
    EXPECT_EQ(quad_textures().size(), 2u);
}

// The quads add their pictures to the scene: the device blends source one plus destination one
// when a quad's triangles are drawn (other factors darken the flame or wash out what lies behind).
TEST_F(ModelFx, TagQuadsAddTheirPicturesToTheScene) {
    files.main["FLAME_01.tga"] = solid_tga(0xFFFF8000);
    load_ship(tagged("ANIMATE-FLAME"));
    gfx->BeginScene();
    dev().clear_record();
    model->Draw(1, 0);
    gfx->EndScene();
    namespace d3d = plat::d3d;
    // The blend states start at 0 and are followed through the recorded calls in order, so each
    // triangle is checked against the values in force when it is drawn. States set before the
    // record was cleared are not seen.
    uint32_t src = 0, dest = 0, blend = 0;
    int quadTriangles = 0;
    for (const auto& c : dev().calls()) {
        if (c.op == "SetRenderState" && c.a == static_cast<uint32_t>(d3d::RenderState::SrcBlend)) src = c.b;
        if (c.op == "SetRenderState" && c.a == static_cast<uint32_t>(d3d::RenderState::DestBlend)) dest = c.b;
        if (c.op == "SetRenderState" && c.a == static_cast<uint32_t>(d3d::RenderState::AlphaBlendEnable)) blend = c.b;
        if (c.op == "DrawPrimitive" && c.c == 3) {
            ++quadTriangles;
            EXPECT_EQ(src, static_cast<uint32_t>(d3d::kBlendOne));
            EXPECT_EQ(dest, static_cast<uint32_t>(d3d::kBlendOne));
            EXPECT_EQ(blend, 1u);
        }
    }
    // Without this count the test would pass when no quad was drawn, because the checks inside the
    // loop would not run.
    EXPECT_EQ(quadTriangles, 2);
}

TEST_F(ModelFx, SheetCellsAndEmptyRanges) {
    files.main["XPL01.tga"] = solid_tga(0xFFFF8000);
    load_ship(tagged("ANIMATE-XPL01,-1,0,15,20"));
    ModelTag* tag = model->GetTag(0);
    tag->endFrame = 15;  // an empty range: the first frame shows
    Ticks = 7;
    EXPECT_EQ(quad_textures().size(), 2u);
    EXPECT_EQ(tag->currentFrame, 15);
    EXPECT_EQ(tag->source, TAG_SOURCE_SHEET);
    // Frame 6 of the sheet is cell (2, 1).
    tag->firstFrame = 0;
    tag->endFrame = 16;
    // The sheet has four cells in a row, each a quarter of the texture wide and high. Frame 6 is
    // column 6 mod 4 = 2 and row 6 / 4 = 1, so its corner is at u = 2 * 0.25 = 0.5 and v = 1 *
    // 0.25 = 0.25.
    Ticks = 6;
    gfx->BeginScene();
    dev().clear_record();
    model->Draw(1, 0);
    gfx->EndScene();
    ASSERT_GE(dev().draws().size(), 1u);
    const auto& d = dev().draws()[0];
    const float* v = reinterpret_cast<const float*>(d.vertices.data());
    // The record holds raw bytes. Dividing by the vertex count and the size of a float gives the
    // floats per vertex, and the texture coordinates are the last two of them.
    const size_t stride = d.vertices.size() / d.vertex_count / sizeof(float);
    // The first vertex is Q0 at (us, vs).
    EXPECT_FLOAT_EQ(v[stride - 2], 0.5f);
    EXPECT_FLOAT_EQ(v[stride - 1], 0.25f);
}

TEST_F(ModelFx, ExplosionQuadsStartOneShockWaveUntilReset) {
    files.main["XPL01.tga"] = solid_tga(0xFFFF8000);
    load_ship(box_node("hull", Vector3(0, 0, 0), Vector3(1, 1, 2)));
    // The empty first field puts the quad on the root. The third field is split at its dots: the
    // part in the middle selects the effect kind, and the outer parts end up in text2 and text.
    // The section name is matched in any case.
    const std::string preset = "[fighter.xpl1]\n,4,fx.ShockWave3D.big,0,ANIMATE-XPL01,1,0,0,15\n";
    ASSERT_EQ(model->ApplyExplosionPreset(preset, "FIGHTER.XPL1", 0), 0);
    ASSERT_EQ(model->GetTagCount(), 1);
    EXPECT_EQ(model->GetTag(0)->effectKind, 3);
    EXPECT_STREQ(model->GetTag(0)->text2, "fx");
    EXPECT_STREQ(model->GetTag(0)->text, "big");
    EffectList& list = CurrentEffectList();
    const size_t before = list.Count();
    quad_textures();
    EXPECT_EQ(list.Count(), before) << "not before the break-up runs";
    model->StartBreakUp();
    // Two draws during one break-up must add a single wave, since the tag remembers that it has
    // started one.
    quad_textures();
    quad_textures();
    EXPECT_EQ(list.Count(), before + 1);
    EXPECT_EQ(list.effects.back()->type, EFFECT_SHOCKWAVE3D);
    // The tag keeps the identity of the wave it started.
    const EffectId first = model->GetTag(0)->effect;
    EXPECT_EQ(list.Find(first), list.effects.back());
    // The reset lets the tag start a wave again but leaves the first one in the list, so the count
    // rises to before + 2 and the tag now holds the new wave's id.
    model->ResetBreakUp();
    model->StartBreakUp();
    quad_textures();
    EXPECT_EQ(list.Count(), before + 2);
    EXPECT_EQ(list.Find(model->GetTag(0)->effect), list.effects.back());
    EXPECT_NE(model->GetTag(0)->effect, first);
}

// --- Presets ---

ModelWriterNode two_piece() {
    ModelWriterNode root = box_node("body", Vector3(0, 0, 0), Vector3(2, 2, 2));
    // The child's centre lies 6 units along Z from the root's. The break-up needs such a distance
    // to get a direction of flight, and its name in capitals lets the preset's lower-case hull
    // show that case is ignored.
    root.children = {box_node("HULL", Vector3(0, 0, 6), Vector3(1, 1, 1))};
    return root;
}

TEST_F(ModelFx, PresetLinesApplyToTheirNodesOnceWithRemoveOld) {
    load_ship(two_piece());
    // A step of zero builds the nodes' matrices without moving any animation on.
    model->Update(0.0f);
    // The section holds two good lines, one for the child with size 20 and one for the root with
    // no size. The others must be skipped: a line without fields, sizes of NaN and -3, and a line
    // without a picture. The section before it also names the root, so a tag too many there would
    // show that sections leak into one another.
    const std::string text =
        "; explosion presets\n[other]\n,1,,0,ANIMATE-XPL09,1,0,0,15\n\n"
        "[ship.xpl1]\nhull,20,,0,ANIMATE-XPL01,1,0,0,15\n,,,1,ANIMATE-Xpl02,1,1,0,15\n"
        "bad line\nhull,NaN,,0,ANIMATE-XPL01,1,0,0,15\nhull,-3,,0,ANIMATE-XPL01\n,5,,0,\n\n";
    EXPECT_EQ(model->ApplyExplosionPreset(text, "missing.xpl1", 1), 1);
    EXPECT_EQ(model->GetTagCount(), 0);
    ASSERT_EQ(model->ApplyExplosionPreset(text, "ship.xpl1", 0), 0);
    zqModel* hull = model->FindChild("HULL");
    ASSERT_NE(hull, nullptr);
    ASSERT_EQ(hull->GetTagCount(), 1) << "damaged lines are skipped";
    const ModelTag* q = hull->GetTag(0);
    EXPECT_STREQ(q->AnimName(), "XPL01");
    EXPECT_EQ(q->repeat, 1);
    EXPECT_EQ(q->lastFrame, 15);
    EXPECT_EQ(q->effectKind, 0);
    EXPECT_NEAR((q->quad[1] - q->quad[0]).Length(), 20.0f, 1e-4f);
    EXPECT_EQ(q->colour, kExplosionQuadColour);
    ASSERT_EQ(model->GetTagCount(), 1);
    // Default size: the mean extent of the root's box over 3; raised to half of it.
    Vector3 mn, mx;
    model->GetWorldBox(mn, mx);
    // An empty size field falls back to the mean of the three extents of the root's box. The
    // quad's edge has that length, and its first corner is lifted by half of it.
    const float d = ((mx.x - mn.x) + (mx.y - mn.y) + (mx.z - mn.z)) / 3.0f;
    const ModelTag* r = model->GetTag(0);
    EXPECT_NEAR((r->quad[1] - r->quad[0]).Length(), d, 1e-4f);
    EXPECT_NEAR(r->quad[0].y, d / 2.0f, 1e-4f);

    ASSERT_EQ(model->ApplyExplosionPreset(text, "ship.xpl1", 0), 0);
    EXPECT_EQ(hull->GetTagCount(), 2) << "without remove-old the quads pile up";
    // The child holds two quads by now. Removing the old ones first leaves just the one this call
    // adds.
    ASSERT_EQ(model->ApplyExplosionPreset(text, "ship.xpl1", 1), 0);
    EXPECT_EQ(hull->GetTagCount(), 1);
    EXPECT_EQ(model->GetTagCount(), 1) << "mixed-case explosion quads are removed too";
}

// --- Break-up ---

TEST_F(ModelFx, PiecesWaitTheirDelayThenFlyBounceAndFade) {
    load_ship(two_piece());
    model->Update(0.0f);
    zqModel* hull = model->FindChild("HULL");
    model->SetBreakUpGravity(10.0f);
    model->StartBreakUp();
    EXPECT_GE(hull->breakDelay, 0);
    EXPECT_LT(hull->breakDelay, 15000);
    // Replaces the random delay, in milliseconds, so that the steps below fall just before and
    // just after it.
    hull->breakDelay = 5000;
    EXPECT_GT(hull->velocity.z, 0.0f) << "flies away from its parent's centre";

    Matrix4 e;
    model->AdvanceBreakUp(4999);
    hull->ApplyBreakUpMotion(e);
    EXPECT_EQ(e, Matrix4()) << "waits for its parent's clock to pass the delay";
    EXPECT_EQ(hull->breakTime, 1);
    // The clock goes from 4999 to 5001 and so passes the delay of 5000.
    model->AdvanceBreakUp(2);
    EXPECT_GT(model->AnyPieceFlying(), 0);
    // The piece falls to the ground plane and bounces with half its speed and spin.
    const float speed = hull->velocity.Length(), spin = hull->spinRate;
    // segmentStart turns from 0 to the time of the bounce, which ends the loop at the first one.
    // The limit of 100 steps of 100 ms stops the test after 10 s of flight if the ground is not
    // reached.
    for (int i = 0; i < 100 && hull->segmentStart == 0; ++i) {
        model->AdvanceBreakUp(100);
        Matrix4 m;
        hull->ApplyBreakUpMotion(m);
    }
    ASSERT_NE(hull->segmentStart, 0) << "it reached the ground";
    EXPECT_NEAR(hull->velocity.Length(), speed * 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(hull->spinRate, spin * 0.5f);
    EXPECT_GT(hull->offset.y, 0.0f);
    // After 30 s of flight the piece is gone.
    model->AdvanceBreakUp(30000);
    Matrix4 m;
    hull->ApplyBreakUpMotion(m);
    EXPECT_EQ(hull->opacity, 0.0f);

    model->ResetBreakUp();
    EXPECT_EQ(hull->breakTime, 0);
    EXPECT_EQ(hull->opacity, 1.0f);
    EXPECT_EQ(model->AnyPieceFlying(), 0);
}

TEST_F(ModelFx, APieceCentredOnItsParentStaysPut) {
    ModelWriterNode root = box_node("body", Vector3(0, 0, 0), Vector3(2, 2, 2));
    // Both centres coincide, so the direction away from the parent has length zero. Normalising it
    // would divide by zero and put NaN into the matrix, which the check of the matrix entries at
    // the end would catch.
    root.children = {box_node("core", Vector3(0, 0, 0), Vector3(1, 1, 1))};
    load_ship(root);
    model->Update(0.0f);
    model->StartBreakUp();
    zqModel* core = model->FindChild("core");
    EXPECT_EQ(core->velocity.Length(), 0.0f);
    core->breakDelay = 0;
    model->AdvanceBreakUp(1000);
    Matrix4 m;
    core->ApplyBreakUpMotion(m);
    for (float f : m.m) EXPECT_TRUE(std::isfinite(f));
}

// --- Attached node effects ---

TEST_F(ModelFx, EachAttachReplacesTheNodesOneEffect) {
    load_ship(box_node("hull", Vector3(0, 0, 0), Vector3(1, 1, 2)));
    EffectList list;
    list.Add(new SpecialEffect(0, Vector3(), 0, nullptr, EFFECT_MANUAL, 0));  // makes this list current
    // The effect added by hand stays in the list throughout, so counts are compared with this base
    // and not with zero.
    const size_t base = list.Count();
    model->DetachEffect();  // nothing attached: nothing happens
    EXPECT_EQ(model->attachedEffect, nullptr);
    EXPECT_EQ(list.Count(), base);

    struct Case {
        const char* what;
        std::function<void()> run;
        int type;
        // Whether the effect follows the node. Loose ones are still remembered in attachedEffect,
        // so the next attach replaces them too, but their attachment names no model.
        bool onNode;
    };
    const float smoke[8] = {0.5f, 3.0f, 0.2f, 1.0f, 4.0f, 2.0f, 8.0f, 20.0f};
    LaserParams beam;
    beam.thickness = 7.0f;
    const Case cases[] = {
        {"sparks attached", [&] { model->AttachSparks(Vector3(1, 2, 3), Vector3(0, 0, 5), "spark.tga", 1, 12, 4.0f, 2.0f, 0.5f, 1, 30.0f); },
         EFFECT_SPARKS, true},
        {"sparks loose", [&] { model->AttachSparks(Vector3(1, 2, 3), Vector3(0, 0, 5), "spark.tga", 0, 12, 4.0f, 2.0f, 0.5f, 1, 30.0f); },
         EFFECT_SPARKS, false},
        {"smoke attached", [&] { model->AttachSmoke(Vector3(0, 1, 0), Vector3(3, 0, 4), "smoke.tga", 1, 20, smoke, 10.0f); },
         EFFECT_SMOKE, true},
        {"smoke loose", [&] { model->AttachSmoke(Vector3(0, 1, 0), Vector3(3, 0, 4), "smoke.tga", 0, 20, smoke, 10.0f); },
         EFFECT_SMOKE, false},
        {"laser with flare", [&] { model->AttachLaser(Vector3(1, 0, 0), Vector3(0, 2, 0), "beam.tga", 50.0f, &beam, 1, "flare.tga"); },
         EFFECT_LASER, true},
        {"laser without flare", [&] { model->AttachLaser(Vector3(1, 0, 0), Vector3(0, 2, 0), "beam.tga", 50.0f, &beam, 0, "flare.tga"); },
         EFFECT_LASER, true},
    };
    for (const Case& c : cases) {
        // Effects are told apart by identity: a new one may take the freed one's address.
        const EffectId before = model->attachedEffect ? model->attachedEffect->id : EffectId{0};
        c.run();
        SpecialEffect* e = model->attachedEffect;
        ASSERT_NE(e, nullptr) << c.what;
        EXPECT_NE(e->id, before) << c.what;
        if (before) {
            EXPECT_EQ(list.Find(before), nullptr) << c.what << ": the effect before is removed";
        }
        EXPECT_TRUE(list.Contains(e)) << c.what;
        EXPECT_EQ(list.Count(), base + 1) << c.what << ": one attached effect at a time";
        EXPECT_EQ(e->type, c.type) << c.what;
        EXPECT_EQ(e->blendMode, 0) << c.what;
        EXPECT_EQ(e->attachment.model, c.onNode ? model.get() : nullptr) << c.what;
    }
    // The values each class takes.
    model->AttachSparks(Vector3(1, 2, 3), Vector3(0, 0, 5), "spark.tga", 1, 12, 4.0f, 2.0f, 0.5f, 1, 30.0f);
    auto* sparks = dynamic_cast<SparksEffect*>(model->attachedEffect);
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->ParticleCount(), 12);
    EXPECT_FALSE(sparks->params.stretch);
    EXPECT_TRUE(sparks->params.useDirection);
    EXPECT_TRUE(sparks->params.alwaysAlive);
    EXPECT_TRUE(sparks->params.colorify);
    EXPECT_EQ(sparks->params.gravity, 0.0f);
    EXPECT_EQ(sparks->params.speed, 4.0f);
    EXPECT_EQ(sparks->params.size, 2.0f);
    EXPECT_EQ(sparks->params.variation, 0.5f);
    EXPECT_EQ(sparks->params.decaySpeed, 30.0f);
    // The direction (0, 0, 5) is passed on with length one.
    EXPECT_NEAR(sparks->params.direction.z, 1.0f, 1e-6f);
    model->AttachSmoke(Vector3(0, 1, 0), Vector3(3, 0, 4), "smoke.tga", 1, 20, smoke, 10.0f);
    auto* puff = dynamic_cast<SmokeEffect*>(model->attachedEffect);
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(puff->params.scaleSpeed, 0.5f);
    EXPECT_EQ(puff->params.initEnergyMax, 8.0f);
    // The wind is the unit direction times the strength: (3, 0, 4) has length 5, so (0.6, 0, 0.8)
    // * 10 gives (6, 0, 8).
    EXPECT_NEAR(puff->params.windDirection.x, 6.0f, 1e-5f);
    EXPECT_NEAR(puff->params.windDirection.z, 8.0f, 1e-5f);
    model->AttachLaser(Vector3(1, 0, 0), Vector3(0, 2, 0), "beam.tga", 50.0f, &beam, 1, "flare.tga");
    auto* laser = dynamic_cast<LaserEffect*>(model->attachedEffect);
    ASSERT_NE(laser, nullptr);
    // The end point is the start plus the unit direction times the length: (1, 0, 0) + (0, 1, 0) *
    // 50 = (1, 50, 0).
    EXPECT_NEAR(laser->params.endPoint.x, 1.0f, 1e-5f);
    EXPECT_NEAR(laser->params.endPoint.y, 50.0f, 1e-5f);
    EXPECT_EQ(laser->params.thickness, 7.0f);
    EXPECT_EQ(laser->params.flareTexture, "flare.tga");
    model->AttachLaser(Vector3(1, 0, 0), Vector3(0, 2, 0), "beam.tga", 50.0f, &beam, 0, "flare.tga");
    laser = dynamic_cast<LaserEffect*>(model->attachedEffect);
    ASSERT_NE(laser, nullptr);
    // With the flare flag at 0 the texture name passed in is dropped.
    EXPECT_EQ(laser->params.flareTexture, "");

    // The list is local and is destroyed before TearDown frees the model, so the model gives up
    // its effect while the list still exists.
    model->DetachEffect();
    EXPECT_EQ(model->attachedEffect, nullptr);
    EXPECT_EQ(list.Count(), base);
}

// --- Shield and animated plane ---

TEST_F(ModelFx, TheSphereCoversEveryColumnAndABigHitLightsAHemisphere) {
    std::vector<EffectVertex2> v;
    std::vector<uint16_t> idx;
    BuildSphereMesh(Vector3(0, 0, 0), Vector3(1, 1, 1), 16, 16, 1000.0f, v, idx);
    // A 16 x 16 sphere has 17 rows of 17 vertices, 289 in all, because the closing column repeats
    // the first one's place.
    EXPECT_EQ(v.size(), 289u);
    for (uint16_t i : idx) ASSERT_LT(i, v.size());
    // Every column of every row, the closing one included, takes part in the strip.
    std::vector<bool> used(v.size(), false);
    for (uint16_t i : idx) used[i] = true;
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);

    plat::TestClock clock(1000);
    ShieldEffect shield(Vector3(0, 0, 0), nullptr, 0, nullptr, EFFECT_SHIELD);
    EXPECT_EQ(shield.flash, 0.0f) << "dark until hit";
    shield.Hit(0, 0, 2000.0f);  // larger than the radius: the cap limit is 0
    EXPECT_EQ(shield.flash, 55.0f);
    size_t lit = 0;
    // A u of -100 marks a vertex outside the hit's cap, so this counts the vertices inside it.
    for (const EffectVertex2& w : shield.vertices) lit += w.u != -100.0f;
    EXPECT_GE(lit, shield.vertices.size() / 2);
    EXPECT_LT(lit, shield.vertices.size());
}

TEST_F(ModelFx, AHitMarksTheSameCapWhereverTheShieldIsCentred) {
    // The generator always picks vertex 100 (row 5, column 15 of a 16 x 16 sphere).
    auto services = gfx_shell_services();
    // Vertex 100 follows from 17 vertices to a row: 5 * 17 + 15. TearDown puts the saved services
    // back, so this replacement ends with the test.
    services.rand = [] { return 100; };
    gfx_set_shell_services(services);
    ShieldParams params;
    params.radius = 100.0f;
    struct Mark {
        size_t vertex;
        float u, v;
    };
    auto marks = [&](const Vector3& centre, float size) {
        // A new shield for each call, so the marks of one hit cannot mix with those of another.
        ShieldEffect shield(centre, &params, 0, nullptr, EFFECT_SHIELD);
        shield.Hit(0, 0, size);
        std::vector<Mark> out;
        for (size_t i = 0; i < shield.vertices.size(); ++i)
            if (shield.vertices[i].u != -100.0f) out.push_back({i, shield.vertices[i].u, shield.vertices[i].v});
        return out;
    };
    // One size well below the radius of 100 and one above it, so both a small cap and the limited
    // one are compared.
    for (float size : {1.0f, 250.0f}) {
        const std::vector<Mark> atOrigin = marks(Vector3(0, 0, 0), size);
        // Moving the centre must not change the marks. They would differ if the cap were worked
        // out from vertex positions without taking the centre away.
        const std::vector<Mark> moved = marks(Vector3(0, 0, 50), size);
        ASSERT_FALSE(atOrigin.empty()) << "size " << size;
        ASSERT_EQ(moved.size(), atOrigin.size()) << "size " << size;
        for (size_t i = 0; i < atOrigin.size(); ++i) {
            EXPECT_EQ(moved[i].vertex, atOrigin[i].vertex) << "size " << size;
            EXPECT_NEAR(moved[i].u, atOrigin[i].u, 1e-3f) << "size " << size << " vertex " << atOrigin[i].vertex;
            EXPECT_NEAR(moved[i].v, atOrigin[i].v, 1e-3f) << "size " << size << " vertex " << atOrigin[i].vertex;
        }
        const auto hit = std::find_if(moved.begin(), moved.end(), [](const Mark& m) { return m.vertex == 100; });
        ASSERT_NE(hit, moved.end()) << "size " << size;
        // The vertex that was hit lies in the middle of the hit's picture.
        EXPECT_NEAR(hit->u, 0.5f, 1e-4f);
        EXPECT_NEAR(hit->v, 0.5f, 1e-4f);
    }
}

TEST_F(ModelFx, EachShieldFadesOnItsOwnClock) {
    plat::TestClock clock(5000);
    ShieldEffect a(Vector3(), nullptr, 0, nullptr, EFFECT_SHIELD), b(Vector3(), nullptr, 0, nullptr, EFFECT_SHIELD);
    a.Hit(0, 0, 10.0f);
    b.Hit(0, 0, 10.0f);
    a.Update();
    b.Update();
    clock.advance(500);
    EXPECT_TRUE(a.Update());
    EXPECT_TRUE(b.Update());
    // The flash falls evenly from 55 to 0 over one second: 55 * (1 - 0.5) = 27.5 after 500 ms. At
    // 1100 ms it is past the end and must be exactly 0, not negative.
    EXPECT_NEAR(a.flash, 27.5f, 1e-3f);
    EXPECT_NEAR(b.flash, 27.5f, 1e-3f) << "the second shield fades in the same frame too";
    clock.advance(600);
    a.Update();
    b.Update();
    EXPECT_EQ(a.flash, 0.0f);
    EXPECT_EQ(b.flash, 0.0f);
    EXPECT_TRUE(a.Update()) << "a shield lives until it is removed";
}

TEST_F(ModelFx, TheAnimatedPlaneFadesAndRestoresTheView) {
    plat::TestClock clock(10000);
    AnimationParams p;
    p.lifetime = 2.0f;
    p.decayTime = 1.0f;
    AnimationEffect e(&p, 0, "nodot");
    // The name has no file extension, so no texture is loaded and the plane has to update and draw
    // without one.
    EXPECT_EQ(e.texture, -1);
    ASSERT_TRUE(e.Update());
    EXPECT_EQ(e.particles[0].energy, 255.0f);
    clock.advance(2500);
    ASSERT_TRUE(e.Update());
    // The fade begins after the lifetime of 2 s and takes the decay time of 1 s. At 2.5 s half of
    // it is over: 255 * 0.5 = 127.5. At 3.1 s both times are used up and Update reports the end.
    EXPECT_NEAR(e.particles[0].energy, 127.5f, 1e-3f);
    Matrix4 view;
    // The view is not the identity, so a draw that left its own view behind, or reset it, would
    // show in the comparison.
    view.SetTranslation(Vector3(1, 2, 3));
    gfx->LoadView(view);
    e.AddToBatch();
    e.Draw();
    Matrix4 after;
    gfx->GetView(after);
    EXPECT_EQ(after, view);
    clock.advance(600);
    EXPECT_FALSE(e.Update());
}

TEST_F(ModelFx, AnAnimatedPlaneOfAClipTakesTheClipsSize) {
    std::filesystem::create_directories(dir / "gfx/avi");
    // The width and height differ from each other and from the helper's defaults, so swapped or
    // fixed sizes would be noticed.
    write_clip(dir / "gfx/avi/film.avi", 3, 24, 8, 4);
    AnimationEffect e(nullptr, 0, "FILM.AVI");
    ASSERT_TRUE(e.film);
    ASSERT_GE(e.texture, 0);
    EXPECT_EQ(gfx->GetTextureWidth(e.texture), 8);
    EXPECT_EQ(gfx->GetTextureHeight(e.texture), 4);
    EXPECT_STREQ(gfx->GetTextureName(e.texture), "FILM.AVI");
}

}  // namespace
