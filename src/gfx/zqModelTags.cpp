// Tag quads and node effects: the textured quads of a node's ANIMATE and SINGLEFRAME tags (from a
// 4 x 4 picture sheet, one picture per frame or a video clip), the shock waves of explosion quads,
// electric sparks while a fade runs, spark sprays at the joints of flying pieces, and the one
// effect a node may carry (AttachSparks, AttachSmoke, AttachLaser).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "gfx/AviTexture.h"
#include "gfx/GfxD3D.h"
#include "gfx/gfxdebug.h"
#include "gfx/model_tag_drivers.h"
#include "gfx/zqModel.h"
#include "gfx/zqSpecialFX.h"
#include "platform/clock.h"
#include "platform/fs.h"

// Draws the picture quads of a node's tags and starts or ends the effects bound to that node.
// DrawTags is the way in: it passes gun and contrail tags to optional drivers, picks the frame of
// each picture tag from this tick count (tenths of a second by default) or from TagTime, and calls
// DrawTagQuad. That method settles where the pictures come from, loads them when needed and draws
// the quad; ReleaseTagResources undoes its loading. Joint sparks share a global budget, which a
// node without a parent lowers and refills and which its descendants test before they spray.
int64_t (*TagTickSource)() = [] { return plat::clock_ms() / 100; };
int32_t JointSparkBudget = 0;
// While a driver is null, its Drive function does nothing, and DrawTags skips the whole driver
// pass when both are null.
TagEffectDriver GunTagEffectDriver = nullptr;
TagEffectDriver ContrailTagEffectDriver = nullptr;
// Clock time in milliseconds of the last refill of JointSparkBudget.
int64_t JointSparkRefillTime = 0;

namespace {

// The renderer's blend states count from the device's blend factors less one (0 = zero, 1 = one):
// the quads add their pictures to the scene, source one plus destination one.
constexpr int kBlendOne = static_cast<int>(plat::d3d::kBlendOne) - 1;
// Highest frame number a per-frame animation may name ("<name>_<frame + 1>.tga").
constexpr int32_t kMaxTagFrame = 9998;

// The video clips of tag quads, by name in lower case; each opens once.
std::map<std::string, std::unique_ptr<AviTexture>>& video_table() {
    // Built on first use. Tags that name the same clip share one open AviTexture, while each tag
    // has its own texture to copy frames into.
    static std::map<std::string, std::unique_ptr<AviTexture>> table;
    return table;
}

std::string lower(std::string s) {
    // tolower is undefined for negative values other than EOF, so each char passes through
    // unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string frame_picture(const char* name, int32_t frame) {
    char buf[80];
    // File numbers start at 1 and have at least two digits: "fire" at frame 0 gives "fire_01.tga",
    // at frame 9998 "fire_9999.tga".
    std::snprintf(buf, sizeof buf, "%s_%2.2d.tga", name, frame + 1);
    return buf;
}

Vector3 normalised(Vector3 v) {
    v.Normalize();
    return v;
}

// The frame of a cycle of range frames from first; an empty range shows its first frame.
int32_t cycle_frame(int32_t first, int32_t end, int64_t step) {
    // Taken in 64 bits so that distant ends cannot overflow. The end frame itself is not part of
    // the cycle.
    const int64_t range = static_cast<int64_t>(end) - first;
    if (range <= 0) return first;
    // The second modulo brings a negative step into range: with first 2 and end 6, step -1 gives s
    // = 3 and frame 5, and step 9 gives s = 1 and frame 3.
    const int64_t s = ((step % range) + range) % range;
    return static_cast<int32_t>(first + s);
}

// The corners must run around the quad in order. It is split along the diagonal from corner 0 to
// corner 2, and both triangles turn the same way. us, vs and size pick a square part of the
// texture.
void draw_quad(GfxD3D& g, const Vector3 q[4], float us, float vs, float size) {
    const float p[4][3] = {{q[0].x, q[0].y, q[0].z}, {q[1].x, q[1].y, q[1].z}, {q[2].x, q[2].y, q[2].z},
                           {q[3].x, q[3].y, q[3].z}};
    const float t[4][2] = {{us, vs}, {us + size, vs}, {us + size, vs + size}, {us, vs + size}};
    g.DrawTriangle(p[0], p[2], p[1], t[0], t[2], t[1]);
    g.DrawTriangle(p[0], p[3], p[2], t[0], t[3], t[2]);
}

}  // namespace

// A tag whose source is still unknown counts as showing a picture; the answer turns false once
// DrawTagQuad has found nothing to draw.
bool TagShowsPicture(const ModelTag& tag) {
    return (tag.type == TAG_ANIMATE || tag.type == TAG_SINGLEFRAME) && tag.source != TAG_SOURCE_NONE;
}

void TagPictureCorners(const ModelTag& tag, const Matrix4& vw, Vector3 q[4]) {
    // The midpoint of a diagonal serves as the centre of the quad.
    const Vector3 c = (tag.quad[0] + tag.quad[2]) * 0.5f;
    // The picture turns fully to the viewer: a and b are the view's y and x axes expressed in the
    // node's space. The result is a square sized from corner 0's distance to the centre, whatever
    // shape the stored quad has.
    if (tag.facing == 1) {
        const float s = (tag.quad[0] - c).Length() / 1.14142f;
        const Vector3 a = normalised(Vector3(vw.m[1], vw.m[5], vw.m[9])) * s;
        const Vector3 b = normalised(Vector3(vw.m[0], vw.m[4], vw.m[8])) * s;
        q[0] = c - a + b;
        q[1] = c - a - b;
        q[2] = c + a - b;
        q[3] = c + a + b;
    } else if (tag.facing == 2) {
        // The picture turns about one fixed axis, the normal of the stored quad. Its height h runs
        // along that normal and its width w along b, which is at right angles to both the normal
        // and the line from the eye.
        const float h = (tag.quad[3] - tag.quad[0]).Length();
        const float w = (tag.quad[1] - tag.quad[0]).Length();
        Matrix4 inv;
        inv.Invert(vw);
        // The view's origin taken back through the inverse is the eye in the node's space, the
        // same space as the corners.
        const Vector3 eye = inv.Transform(Vector3(0, 0, 0));
        Vector3 a = (tag.quad[1] - tag.quad[0]).Cross(tag.quad[3] - tag.quad[0]);
        Vector3 b = a.Cross(c - eye);
        a = normalised(a) * (h / 2.0f);
        b = normalised(b) * (w / 2.0f);
        q[0] = c - a - b;
        q[1] = c - a + b;
        q[2] = c + a + b;
        q[3] = c + a - b;
    } else {
        // The stored quad is used as it is, but starting two corners on, which turns the picture
        // by half a turn.
        q[0] = tag.quad[2];
        q[1] = tag.quad[3];
        q[2] = tag.quad[0];
        q[3] = tag.quad[1];
    }
}

// Also returns the tag to its unknown source, so a later draw searches and loads again. The
// markers -1 and -2 in pictures are not handles and are passed over.
void ReleaseTagResources(ModelTag& tag) {
    GfxD3D* g = RendererList;
    for (int h : tag.pictures)
        if (h >= 0 && g) g->ReleaseTexture(h);
    tag.pictures.clear();
    if (tag.aviTexture >= 0 && g) g->ReleaseTexture(tag.aviTexture);
    tag.aviTexture = -1;
    tag.aviFrame = -1;
    tag.source = TAG_SOURCE_UNKNOWN;
}

// Tests by reading the whole picture, first from the main archive and then from the supplemental
// one, so callers do well to keep the answer.
bool zqModel::PictureExists(const char* fileName) {
    GfxD3D* g = RendererList;
    const GfxShellServices& shell = gfx_shell_services();
    if (!g || !fileName || !shell.read_file) return false;
    std::vector<uint8_t> bytes;
    if (g->mainArchive > 0 && shell.read_file(g->mainArchive, fileName, bytes)) return true;
    return g->supplementalArchive > 0 && shell.read_file(g->supplementalArchive, fileName, bytes);
}

void DriveGunTagEffects(zqModel& node, ModelTag* tag) {
    if (GunTagEffectDriver) GunTagEffectDriver(node, tag);
}

void DriveContrailTagEffects(zqModel& node, ModelTag* tag) {
    if (ContrailTagEffectDriver) ContrailTagEffectDriver(node, tag);
}

int zqModel::DrawTags(int startEffects) {
    GfxD3D* g = RendererList;
    if (!g) return 0;
    if (startEffects && (GunTagEffectDriver || ContrailTagEffectDriver)) {
        // The drivers get one call with a null tag for a node without a parent, before the calls
        // for its own tags.
        if (!parent) {
            DriveGunTagEffects(*this, nullptr);
            DriveContrailTagEffects(*this, nullptr);
        }
        for (ModelTag* tag = tags; tag; tag = tag->next) {
            if (tag->type == TAG_GUN) DriveGunTagEffects(*this, tag);
            else if (tag->type == TAG_CONTRAIL) DriveContrailTagEffects(*this, tag);
        }
    }
    // Leaves before any render state is pushed. The drivers above have already run by then.
    if (!tags && !sparksOn && !jointSparksOn) return 0;
    // The six states are popped in reverse order at the end, so nothing between may return early;
    // the tag loop uses continue instead.
    g->PushState(RS_LIGHTING, 0);
    g->PushState(RS_CULLMODE, 0);
    g->PushState(RS_ALPHABLENDENABLE);
    g->PushState(RS_SRCBLEND);
    g->PushState(RS_DESTBLEND);
    g->PushState(RS_ZWRITEENABLE);
    Matrix4 world, view;
    g->GetWorld(world);
    g->GetView(view);
    const Matrix4 vw = world * view;
    for (ModelTag* tag = tags; tag; tag = tag->next) {
        if (tag->type != TAG_ANIMATE && tag->type != TAG_SINGLEFRAME) continue;
        // An endless tag follows the shared tick source, so tags with the same frame range stay in
        // step.
        if (tag->repeat == -1) {
            tag->currentFrame = cycle_frame(tag->firstFrame, tag->endFrame, TagTickSource ? TagTickSource() : 0);
        } else {
            const int64_t time = TagTime();
            // A tag with a limited run stays hidden until breakTime is set and its delay has
            // passed.
            if (breakTime == 0 || time < tag->delay) continue;
            // A repeat of 0 counts as one pass. With frames 0 to 15, delay 10 and repeat 2, the
            // tag is drawn from time 10 to time 40.
            const int64_t passes = tag->repeat > 0 ? tag->repeat : 1;
            const int64_t range = std::max<int64_t>(0, static_cast<int64_t>(tag->endFrame) - tag->firstFrame);
            if (time > tag->delay + range * passes) continue;
            tag->currentFrame = cycle_frame(tag->firstFrame, tag->endFrame, time - tag->delay + tag->firstFrame);
        }
        // effectStarted limits this to one start per tag, however often the tag is drawn. A draw
        // without startEffects leaves the effect waiting.
        if (tag->effectKind != 0 && !tag->effectStarted && startEffects) {
            tag->effectStarted = 1;
            Vector3 mn, mx;
            if (parent) GetWorldBox(mn, mx);
            else GetMeshBox(mn, mx);
            const Vector3 at((mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f, (mn.z + mx.z) * 0.5f);
            SpecialEffect* e = nullptr;
            if (tag->effectKind == 3) e = new ShockWave3DEffect(at, nullptr, 0, "shock7.tga", EFFECT_SHOCKWAVE3D);
            else e = new ShockWaveEffect(at, nullptr, 0, "shock7.tga", EFFECT_SHOCKWAVE);
            CurrentEffectList().Add(e);
            e->LoadParams(tag->text2, tag->text);
            e->attachment.AttachModel(this);
            tag->effect = e->id;
        }
        DrawTagQuad(*tag, vw);
    }
    // Both kinds of sparks depend on their own switches and run even for a node without tags.
    if (sparksOn) SpawnElectricSparks();
    if (jointSparksOn) SpawnJointSparks();
    g->PopState(RS_ZWRITEENABLE);
    g->PopState(RS_DESTBLEND);
    g->PopState(RS_SRCBLEND);
    g->PopState(RS_ALPHABLENDENABLE);
    g->PopState(RS_CULLMODE);
    g->PopState(RS_LIGHTING);
    return 0;
}

void zqModel::DrawTagQuad(ModelTag& tag, const Matrix4& vw) {
    GfxD3D* g = RendererList;
    if (!g || tag.source == TAG_SOURCE_NONE) return;
    const char* name = tag.AnimName();
    // The search runs until a source is settled: one sheet first, then numbered pictures, then a
    // video clip. A failure is kept as TAG_SOURCE_NONE, which spares later draws the archive
    // reads.
    if (tag.source == TAG_SOURCE_UNKNOWN) {
        const std::string sheet = std::string(name) + ".tga";
        if (*name && PictureExists(sheet.c_str())) {
            tag.source = TAG_SOURCE_SHEET;
        } else if (*name && (PictureExists(frame_picture(name, tag.currentFrame).c_str()) ||
                             PictureExists(frame_picture(name, tag.firstFrame).c_str()))) {
            // Found at the frame shown, or (when the cycle starts past the last picture) at the
            // first frame: the missing frame then ends the cycle below.
            tag.source = TAG_SOURCE_FRAMES;
        } else if (const std::string clip = AviClipPath(name); !clip.empty() && plat::fs_exists(clip)) {
            auto& slot = video_table()[lower(name)];
            // The slot stays in the table even if opening fails, so another tag with the same name
            // tries to open it again.
            if (!slot) slot = std::make_unique<AviTexture>();
            if (!slot->IsOpen() && slot->Open(name) != AVI_OPEN_OK) {
                GfxLog.Write("Error initializing AVI");
                tag.source = TAG_SOURCE_NONE;
                return;
            }
            if (tag.aviTexture < 0) tag.aviTexture = g->CreateTexture(slot->width, slot->height, nullptr, 4, 2);
            if (tag.aviTexture < 0) {
                GfxLog.Write("Error creating AVI texture");
            } else {
                GfxLog.Write2("File opened ", clip);
            }
            tag.source = TAG_SOURCE_VIDEO;
        } else {
            GfxLog.Write2("Can't open file ", name);
            tag.source = TAG_SOURCE_NONE;
            return;
        }
    }

    int texture = -1;
    if (tag.source == TAG_SOURCE_SHEET) {
        if (tag.pictures.empty()) {
            const int h = g->LoadTexture((std::string(name) + ".tga").c_str(), 6, 4);
            // -2 records a failed load. It also makes the list non-empty, so the load is not tried
            // on each draw.
            tag.pictures.push_back(h >= 0 ? h : -2);
        }
        texture = tag.pictures[0];
    } else if (tag.source == TAG_SOURCE_FRAMES) {
        const int32_t f = tag.currentFrame;
        if (f >= 0 && f <= kMaxTagFrame) {
            // pictures is indexed by frame: -1 means not tried yet, -2 tried and not available.
            // The resize must come before the reference below is taken, since it may move the
            // elements.
            if (tag.pictures.size() <= static_cast<size_t>(f)) tag.pictures.resize(static_cast<size_t>(f) + 1, -1);
            int& h = tag.pictures[static_cast<size_t>(f)];
            if (h == -1) {
                const std::string pic = frame_picture(name, f);
                h = PictureExists(pic.c_str()) ? g->LoadTexture(pic.c_str(), 6, 4) : -2;
                if (h < 0) h = -2;
            }
            texture = h;
        }
    } else if (tag.source == TAG_SOURCE_VIDEO) {
        // find is used rather than the index operator, which would add an empty entry for an
        // unknown name.
        auto it = video_table().find(lower(name));
        AviTexture* video = it == video_table().end() ? nullptr : it->second.get();
        if (!video || !video->IsOpen()) {
            GfxLog.Write("Attempt to use uninitalized AVI texture");
            return;
        }
        texture = tag.aviTexture;
        // The clip's frame is copied only when it differs from the one this tag's texture already
        // holds.
        if (texture >= 0 && tag.aviFrame != tag.currentFrame) {
            video->CopyFrame(texture, static_cast<uint32_t>(tag.currentFrame), true);
            tag.aviFrame = tag.currentFrame;
        }
    }
    if (texture < 0) {
        // A per-frame animation ends where its pictures end: the cycle covers every picture found.
        if (tag.currentFrame != 0) {
            // The missing frame becomes the end, which the cycle leaves out: if frame 8 is the
            // first without a picture, endFrame becomes 8 and frames up to 7 remain.
            tag.endFrame = tag.currentFrame;
            tag.currentFrame = 0;
            // Keeps at least one frame in the range: with firstFrame 5 and a missing frame 5,
            // endFrame becomes 6.
            if (tag.firstFrame >= tag.endFrame) tag.endFrame = tag.firstFrame + 1;
        }
        return;
    }
    g->SetTexture(texture, 0);

    Vector3 q[4];
    TagPictureCorners(tag, vw, q);
    // An opaque tag replaces what is behind it and writes depth; others are added to the scene
    // without writing depth. These states stay changed on return, and DrawTags restores them.
    if (tag.opaque) {
        g->SetState(RS_ALPHABLENDENABLE, 0);
        g->SetState(RS_ZWRITEENABLE, 1);
    } else {
        g->SetState(RS_ALPHABLENDENABLE, 1);
        g->SetState(RS_ZWRITEENABLE, 0);
    }
    g->SetState(RS_SRCBLEND, kBlendOne);
    g->SetState(RS_DESTBLEND, kBlendOne);
    g->PushState(RS_CULLMODE, 0);
    float us = 0.0f, vs = 0.0f, size = 1.0f;
    // The sheet is read row by row, four pictures to a row: frame 6 is column 2, row 1, so us is
    // 0.5 and vs 0.25. Frame 16 starts again at the first picture. A SINGLEFRAME tag shows the
    // whole texture.
    if (tag.source == TAG_SOURCE_SHEET && tag.type == TAG_ANIMATE) {
        const auto f = static_cast<uint32_t>(tag.currentFrame);
        us = static_cast<float>(f % 4) * 0.25f;
        vs = static_cast<float>((f / 4) % 4) * 0.25f;
        size = 0.25f;
    }
    draw_quad(*g, q, us, vs, size);
    g->PopState(RS_CULLMODE);
}

void zqModel::SpawnElectricSparks() {
    // About one call in ten makes a spark. The vertex test also keeps the modulo below from
    // dividing by zero.
    if (EffectRand() % 10 != 0 || !pMesh || pMesh->vertices.size() <= 3) return;
    const int n = static_cast<int>(pMesh->vertices.size());
    // b stops at n - 2, so that vertex b + 1 exists. The spark joins two vertices that are
    // neighbours in the list.
    const int b = EffectRand() % (n - 1);
    const float s = (boxMax - boxMin).Length();
    const MeshVertex& from = pMesh->vertices[static_cast<size_t>(b + 1)];
    const MeshVertex& to = pMesh->vertices[static_cast<size_t>(b)];
    ElectricityParams p;
    p.endPoint = Vector3(to.x, to.y, to.z);
    // Dividing by 32767 treats that as the top of the random range, so thickness and spread reach
    // at most a hundredth of the box diagonal.
    p.thickness = static_cast<float>(EffectRand()) * s * 0.01f / 32767.0f;
    p.alphaSpeed = static_cast<float>(EffectRand()) * 10.0f / 32767.0f + 10.0f;
    p.spread = static_cast<float>(EffectRand()) * s * 0.01f / 32767.0f;
    p.animStrength = s * 0.01f;
    auto* e = new ElectricityEffect(Vector3(from.x, from.y, from.z), &p, 0, sparkTexture.c_str(), EFFECT_ELECTRICITY);
    CurrentEffectList().Add(e);
    // The node's handle is preferred; the node itself is attached when it has none.
    if (handle) e->attachment.AttachHandle(handle);
    else e->attachment.AttachModel(this);
}

void zqModel::SpawnJointSparks() {
    const int64_t now = plat::clock_ms();
    const auto rate = static_cast<int32_t>(jointSparkParams.rate);
    // A node without a parent has no joint, so it just keeps the budget: each call takes off its
    // rate, whether or not any child sprays.
    if (!parent) {
        JointSparkBudget -= rate;
        const auto interval = static_cast<int64_t>(jointSparkParams.interval);
        if (interval > 0 && now > JointSparkRefillTime + interval) {
            // The budget is replaced, not topped up: with rate 20 and interval 100, a call 250 ms
            // after the last refill sets 2 * 20 = 40. The cap matters after long gaps, when the
            // 64-bit product may not fit.
            JointSparkBudget = static_cast<int32_t>(std::min<int64_t>((now - JointSparkRefillTime) / interval * rate,
                                                                      INT32_MAX));
            JointSparkRefillTime = now;
        }
        return;
    }
    if (JointSparkBudget <= 0 || rate <= 0) return;
    const float r1 = (boxMax - boxMin).Length();
    const float r2 = (parent->boxMax - parent->boxMin).Length();
    // The spray sits between the two centres, divided by box size: with diagonals 1 and 3 the
    // share is 0.25, a quarter of the way to the parent. Two empty boxes give the middle.
    const float share = r1 + r2 > 0.0f ? r1 / (r1 + r2) : 0.5f;
    const Vector3 at = centre + (parent->centre - centre) * share;
    SparksParams p;
    p.stretch = false;
    p.speed = jointSparkParams.speed;
    p.size = jointSparkParams.size;
    p.useDirection = false;
    p.direction = Vector3(0.0f, 0.05f, 0.0f);
    p.alwaysAlive = false;
    p.variation = jointSparkParams.variation;
    p.gravity = -jointSparkParams.gravity;
    // One spray per joint at a time: however short the interval, the sprays never pile up. The
    // last goes once the new one holds its texture, which so stays loaded.
    EffectList& list = CurrentEffectList();
    const EffectId last = jointSparkEffect;
    jointSparkEffect = list.Add(new SparksEffect(std::min(rate, 10000), at, &p, 1, jointSparkParams.texture.c_str(),
                                                 EFFECT_SPARKS))->id;
    if (last) list.RemoveById(last);
}

void zqModel::SetJointSparks(int on, float rate, float interval, float speed, float size, float variation,
                             float gravity_, const char* texture) {
    // The settings go to the whole subtree, and each node keeps its own copy. Calling this on a
    // part of a model leaves its ancestors unchanged.
    for (int i = 0; i < childCount; ++i)
        children[i]->SetJointSparks(on, rate, interval, speed, size, variation, gravity_, texture);
    jointSparkParams.rate = rate;
    jointSparkParams.interval = interval;
    jointSparkParams.speed = speed;
    jointSparkParams.size = size;
    jointSparkParams.variation = variation;
    jointSparkParams.gravity = gravity_;
    jointSparkParams.texture = texture ? texture : "";
    jointSparksOn = on ? 1 : 0;
    // Off ends the joint's spray.
    if (!on && jointSparkEffect) CurrentEffectList().RemoveById(jointSparkEffect);
    // 0 stands for no spray, so the ended effect is not removed a second time.
    if (!on) jointSparkEffect = 0;
}

// Does nothing when no effect is attached. The pointer is cleared before the removal so that the
// node does not keep naming an effect that is going away.
void zqModel::DetachEffect() {
    if (!attachedEffect) return;
    SpecialEffect* e = attachedEffect;
    attachedEffect = nullptr;
    RemoveEffectFromItsList(e);
}

void zqModel::AttachSparks(const Vector3& position, const Vector3& direction, const char* texture, int attach,
                           int count, float speed, float size, float variation, int colorify, float decaySpeed) {
    // A node holds one attached effect, so the previous one ends here, whichever Attach method
    // made it.
    DetachEffect();
    SparksParams p;
    p.stretch = false;
    p.size = size;
    p.speed = speed;
    p.useDirection = true;
    // Just the heading counts; the length of the given direction has no influence, as speed is
    // passed separately.
    p.direction = normalised(direction);
    p.alwaysAlive = true;
    p.variation = variation;
    p.gravity = 0.0f;
    p.decaySpeed = decaySpeed;
    p.colorify = colorify != 0;
    auto* e = new SparksEffect(std::clamp(count, 1, kMaxEffectParticles), position, &p, 0, texture, EFFECT_SPARKS);
    CurrentEffectList().Add(e);
    attachedEffect = e;
    // Without attach the effect is not tied to the node, but attachedEffect still refers to it and
    // the next Attach call ends it.
    if (attach) e->attachment.AttachModel(this);
}

void zqModel::AttachSmoke(const Vector3& position, const Vector3& direction, const char* texture, int attach,
                          int count, const float smoke[8], float directionLength) {
    DetachEffect();
    SmokeParams p;
    // A null pointer keeps the defaults of SmokeParams; otherwise all eight values must be
    // present, in this order.
    if (smoke) {
        p.scaleSpeed = smoke[0];
        p.energySpeed = smoke[1];
        p.windDistortion = smoke[2];
        p.initSizeMin = smoke[3];
        p.initSizeMax = smoke[4];
        p.initEnergyMin = smoke[5];
        p.initEnergyMax = smoke[6];
        p.birthRate = smoke[7];
    }
    // The wind's strength comes from directionLength alone, since the direction is first brought
    // to length 1.
    p.windDirection = normalised(direction) * directionLength;
    auto* e = new SmokeEffect(std::clamp(count, 1, kMaxEffectParticles), position, &p, 0, texture, EFFECT_SMOKE);
    CurrentEffectList().Add(e);
    attachedEffect = e;
    if (attach) e->attachment.AttachModel(this);
}

void zqModel::AttachLaser(const Vector3& position, const Vector3& direction, const char* texture, float length,
                          const LaserParams* beamParams, int flare, const char* flareTexture) {
    DetachEffect();
    LaserParams p;
    // The caller's settings are copied first; the end point and flare texture in them are then
    // overwritten.
    if (beamParams) p = *beamParams;
    // From position (0, 0, 0) with direction (0, 0, 2) and length 5, the beam ends at (0, 0, 5).
    p.endPoint = position + normalised(direction) * length;
    // An empty name is passed when the flare is off or has no texture name.
    p.flareTexture = flare && flareTexture ? flareTexture : "";
    auto* e = new LaserEffect(position, &p, 0, texture, EFFECT_LASER);
    CurrentEffectList().Add(e);
    attachedEffect = e;
    // Unlike sparks and smoke, a laser is attached to the node in every case.
    e->attachment.AttachModel(this);
}
