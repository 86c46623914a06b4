// Model drawing and the model-wide fade effects (hyper-jump, cloak and decloak, beaming down and
// up): culling, keyframes, texture and opacity overrides, the fade texture and its ramp, boxes and
// axes for the editor.
#include <algorithm>
#include <cmath>

#include "gfx/GfxD3D.h"
#include "gfx/gfxdebug.h"
#include "gfx/zqModel.h"
#include "gfx/zqSpecialFX.h"
#include "platform/clock.h"

namespace d3d = plat::d3d;

// Draws a model tree and runs the fades that make it vanish or appear. SetHyperJumpEffect stores
// the kind of fade in all nodes, but the clock that counts is the root's: Draw hands the root
// down, and RunFadeControl runs when the root itself is drawn. It writes the fade's progress into
// the alphas of one small texture shared by the tree. DrawNode then maps that texture over the
// meshes through a second set of coordinates. A node's overrides are written into its mesh for one
// draw and taken back afterwards, because the mesh can be in use by other nodes. The spark ring is
// started through this pointer, which may be null.
void (*StartFadeSparkRing)(const FadeSparkRing& ring) = StartSparkRingForFade;
bool ShowAllBoxes = false;
bool ShowAllAxes = false;

namespace {

// Seconds since a fade's start; 0 before it has started.
float fade_elapsed(int64_t start) {
    if (start == kFadeNotStarted) return 0.0f;
    return static_cast<float>(static_cast<double>(plat::clock_ms() - start) * 0.001);
}

// The ramp's end texel for a fade that has run `elapsed` of `duration` seconds: 255 down to 0.
int ramp_end(float elapsed, float duration) {
    // Written this way the test also catches a NaN duration. For 1 of 4 seconds the result is 255
    // - 63.75, cut to 191.
    if (!(duration > 0.0f)) return 0;
    const float a = 255.0f - 255.0f * elapsed / duration;
    return static_cast<int>(std::clamp(std::isfinite(a) ? a : 0.0f, 0.0f, 255.0f));
}

uint32_t box_colour(int highlight, int32_t displayFlags) {
    switch (highlight) {
    case -1: return (displayFlags & DISPLAY_RED_BOX) ? 0xFFFF0000u : 0xFFC8C8C8u;
    case 0: return 0xFFFFFFFFu;
    case 1: return 0xFF00FF00u;
    case 2: return 0xFFFF0000u;
    default: return 0xFFC8C8C8u;
    }
}

void stage_state(GfxD3D& g, int stage, d3d::TextureStageState type, uint32_t value) {
    g.SetTextureStageState(stage, static_cast<int>(type), value);
}

// The device's alpha-test states, saved while a fade draws and put back after it.
struct AlphaTestStates {
    uint32_t enable = 0, ref = 0, func = d3d::kCmpAlways;
    void save(d3d::Device& dev) {
        dev.GetRenderState(d3d::RenderState::AlphaTestEnable, enable);
        dev.GetRenderState(d3d::RenderState::AlphaRef, ref);
        dev.GetRenderState(d3d::RenderState::AlphaFunc, func);
    }
    void restore(d3d::Device& dev) const {
        dev.SetRenderState(d3d::RenderState::AlphaTestEnable, enable);
        dev.SetRenderState(d3d::RenderState::AlphaRef, ref);
        dev.SetRenderState(d3d::RenderState::AlphaFunc, func);
    }
};

// Writes the 256 alphas of a fade texture: alphaOf(texel) for a 32-bit texture, and for a 16-bit
// one (one alpha bit) an opaque high byte where opaqueAt(texel).
template <typename AlphaOf, typename OpaqueAt>
void write_fade_alphas(int texture, AlphaOf alphaOf, OpaqueAt opaqueAt) {
    GfxD3D* g = RendererList;
    if (!g || texture < 0) return;
    int format = 0, bytesPerPixel = 0;
    auto* px = static_cast<uint8_t*>(g->LockTexture(texture, &format, &bytesPerPixel));
    if (!px) return;
    // A texture narrower than 256 texels gets just the first part of the ramp, which keeps the
    // writes inside its row.
    const int width = std::min(256, g->GetTextureWidth(texture));
    for (int c = 0; c < width; ++c) {
        // A 32-bit texel has its alpha in byte 3. In a 16-bit texel the high byte also holds
        // colour bits, which do no harm because DrawNode takes only the alpha from this texture.
        if (format == 6 && bytesPerPixel == 4) px[c * 4 + 3] = static_cast<uint8_t>(alphaOf(c));
        else if (format == 2 && bytesPerPixel == 2) px[c * 2 + 1] = opaqueAt(c) ? 0xFF : 0x00;
    }
    g->UnlockTexture(texture, px);
}

}  // namespace

// The edge is 10 texels wide and ends at a. For a = 100 and a vanishing model, texel 100 gets 0,
// texel 95 gets 127 and texel 90 gets 255; for an appearing one, 255, 127 and 0. As a falls from
// 255 to 0, the change sweeps from the high end of the model to the low end.
void FadeRamp(int texture, int a, int appear) {
    write_fade_alphas(
        texture,
        [a, appear](int c) {
            if (!appear) {
                if (c > a) return 0;
                if (c < a - 10) return 255;
                return std::max(0, static_cast<int>(static_cast<float>(a - c) * 25.5f));
            }
            if (c > a) return 255;
            if (c >= a - 10) return std::max(0, static_cast<int>(255.0f - static_cast<float>(a - c) * 25.5f));
            return 0;
        },
        [a, appear](int c) { return appear ? c > a : c <= a; });
}

void FadeFill(int texture, float f) {
    // A NaN would pass through clamp, and turning it into an int is undefined.
    if (!std::isfinite(f)) f = 0.0f;
    const int alpha = static_cast<int>(std::clamp(f, 0.0f, 1.0f) * 255.0f);
    write_fade_alphas(texture, [alpha](int) { return alpha; }, [alpha](int) { return alpha > 0; });
}

// --- Setters ---

void zqModel::SetHyperJumpEffect(int kind, float decay, int count, const char* particleTexture, int appear, int axisY,
                                 int colorify) {
    // The handle is made before the recursion, so the direct children already share it when their
    // own CreateHandle runs.
    CreateHandle(true);
    for (int i = 0; i < childCount; ++i)
        children[i]->SetHyperJumpEffect(kind, decay, count, particleTexture, appear, axisY, colorify);
    fadeKind = kind;
    fadeTexture = particleTexture ? particleTexture : "";
    fadeFlags = (axisY ? 0x1 : 0) | (appear ? 0x2 : 0) | (colorify ? 0x4 : 0);
    fadeDecay = decay;
    fadeCount = count;
    const int64_t now = plat::clock_ms();
    // Phase 1 fades out and phase 2 fades in. Kinds set to kFadeNotStarted get their start time
    // from RunFadeControl at the first draw.
    switch (kind) {
    case FADE_NONE: fadePhase = 0; break;
    case FADE_HYPERJUMP: fadeStart = kFadeNotStarted; break;
    case FADE_CLOAK: fadeStart = now; fadePhase = 1; break;
    case FADE_DECLOAK: fadeStart = now; fadePhase = 2; break;
    case FADE_BEAM_DOWN: fadeStart = kFadeNotStarted; fadePhase = 2; break;
    case FADE_BEAM_UP: fadeStart = kFadeNotStarted; fadePhase = 1; break;
    default: break;
    }
}

void zqModel::SetHyperJumpDuration(float seconds) {
    fadeDuration = seconds;
    for (int i = 0; i < childCount; ++i) children[i]->SetHyperJumpDuration(seconds);
}

float zqModel::GetHyperJumpProgress() const {
    // RunFadeControl writes the start time into the root alone, so ask the root for progress. The
    // result goes above 1 once the fade has run past its duration.
    if (fadeStart == kFadeNotStarted) return 0.0f;
    if (!(fadeDuration > 0.0f)) return 1.0f;
    return fade_elapsed(fadeStart) / fadeDuration;
}

void zqModel::SetEffectPhaseFlag(int on) {
    sparksOn = on ? 1 : 0;
    for (int i = 0; i < childCount; ++i) children[i]->SetEffectPhaseFlag(on);
}

void zqModel::SetOpacity(float value, int wholeTree) {
    opacity = value;
    if (wholeTree)
        for (int i = 0; i < childCount; ++i) children[i]->SetOpacity(value, wholeTree);
}

int zqModel::CreateHandle(bool on) {
    if (on) {
        if (handle) return 0;
        handle = new ModelHandle();
        handle->model = this;
        for (int i = 0; i < childCount; ++i) children[i]->handle = handle;
        return 1;
    }
    if (!handle) return 0;
    // Direct children that share this handle must let go of it before CheckFree is called. A child
    // that merely borrowed the handle drops its own pointer and leaves the handle to its owner.
    for (int i = 0; i < childCount; ++i)
        if (children[i]->handle == handle) children[i]->handle = nullptr;
    if (handle->model == this) {
        handle->model = nullptr;
        ModelHandle::CheckFree(handle);
    }
    handle = nullptr;
    return 1;
}

void zqModel::SetHighlight(int state) {
    highlight = state;
    if (state >= 0) displayFlags |= DISPLAY_BOX;
    else displayFlags &= ~DISPLAY_BOX;
    // Highlighting a node with 0 gives its children 1 and all deeper levels 2, so box_colour shows
    // white, green and red. A negative state clears the whole branch.
    const int childState = state < 0 ? -1 : state == 0 ? 1 : 2;
    for (int i = 0; i < childCount; ++i) children[i]->SetHighlight(childState);
}

void zqModel::SetDisplayFlag(int32_t flag, int on) {
    // Turning a single-bit flag off also clears the lower bits: flag 8 clears the mask 15. Turning
    // it on sets that bit alone.
    if (on) displayFlags |= flag;
    else displayFlags &= ~(flag | (flag - 1));
}

// --- Drawing ---

std::string zqModel::FadeTextureName() { return GetRoot()->name + "_alphachannel_effect_"; }

int zqModel::FindOrCreateFadeTexture() {
    GfxD3D* g = RendererList;
    if (!g) return -1;
    // The name comes from the root, so all nodes of a tree find the same texture. Models whose
    // roots have equal names share it as well.
    const std::string texName = FadeTextureName();
    int h = g->FindTexture(texName.c_str(), false);
    if (h < 0) h = g->CreateTexture(256, 1, texName.c_str(), 6, 2);
    return h;
}

void zqModel::Draw(int startEffects, int drawMeshes) { DrawNode(startEffects, drawMeshes, GetRoot()); }

void zqModel::RunFadeControl(float& elapsed) {
    const int64_t now = plat::clock_ms();
    if (fadeKind == FADE_HYPERJUMP) {
        const int tex = FindOrCreateFadeTexture();
        if (fadeStart == kFadeNotStarted) {
            fadeStart = now;
            elapsed = 0.0f;
            if (StartFadeSparkRing) {
                Vector3 mn, mx;
                GetWorldBox(mn, mx);
                const Vector3 extent = mx - mn;
                const float speedScale = fadeDuration > 0.0f ? 1.0f / fadeDuration : 0.0f;
                FadeSparkRing ring;
                ring.root = this;
                // The ring starts at the high end of the chosen axis and crosses the box in one
                // fade, level with the moving edge of the ramp. An extent of 20 and a duration of
                // 4 seconds give a drift of -5. The radius is half the diagonal of the
                // cross-section: 6 by 8 gives 5.
                if (fadeFlags & 0x1) {
                    ring.start = Vector3(0, mx.y, 0);
                    ring.ringAxisA = Vector3(1, 0, 0);
                    ring.ringAxisB = Vector3(0, 0, 1);
                    ring.driftAxis = Vector3(0, 1, 0);
                    ring.driftSpeed = -extent.y * speedScale;
                    ring.ringRadius = 0.5f * std::sqrt(extent.x * extent.x + extent.z * extent.z);
                } else {
                    ring.start = Vector3(0, 0, mx.z);
                    ring.driftSpeed = -extent.z * speedScale;
                    ring.ringRadius = 0.5f * std::sqrt(extent.x * extent.x + extent.y * extent.y);
                }
                ring.particleSize = ring.ringRadius * 0.2f;
                ring.decaySpeed = fadeDecay;
                ring.colorify = fadeFlags & 0x4;
                ring.particleCount = fadeCount;
                ring.lifetime = fadeDuration;
                ring.texture = fadeTexture;
                StartFadeSparkRing(ring);
            }
        }
        FadeRamp(tex, ramp_end(elapsed, fadeDuration), fadeFlags & 0x2);
        return;
    }
    if (fadePhase == 0 && fadeKind != FADE_CLOAK && fadeKind != FADE_BEAM_DOWN) return;
    if (fadeStart == kFadeNotStarted) {
        fadeStart = now;
        elapsed = 0.0f;
    }
    if (fadePhase != 0 && elapsed < fadeDuration) {
        // The clock restarts at the first draw, so time spent undrawn within the duration does not
        // shorten the fade. Adding 16 marks it as running, 1 to 17 or 2 to 18, and the low four
        // bits keep the direction. The restart therefore happens once.
        if (fadePhase == 1 || fadePhase == 2) {
            fadeStart = now;
            elapsed = 0.0f;
            fadePhase += 16;
            SetEffectPhaseFlag(1);
        }
        const int tex = FindOrCreateFadeTexture();
        if (fadeKind == FADE_CLOAK || fadeKind == FADE_DECLOAK) {
            const int a = ramp_end(elapsed, fadeDuration);
            if ((fadePhase & 0xF) == 1) FadeRamp(tex, a, 0);
            else if ((fadePhase & 0xF) == 2) FadeRamp(tex, a, 1);
        } else {
            // Beaming down goes from clear to solid and beaming up the other way: after 1 of 4
            // seconds the fill is 0.25 or 0.75.
            float f = elapsed / fadeDuration;
            if (fadeKind == FADE_BEAM_UP) f = 1.0f - f;
            FadeFill(tex, f);
        }
    } else if (elapsed > fadeDuration && sparksOn && fadePhase > 16) {
        SetEffectPhaseFlag(0);
        // Back at phase 1, a cloaked or beamed-up model counts as faded out in DrawNode and stays
        // hidden. A model that has appeared is whole again, so its effect is removed from the
        // tree.
        fadePhase &= 0xF;
        if (fadeKind == FADE_DECLOAK || fadeKind == FADE_BEAM_DOWN)
            SetHyperJumpEffect(FADE_NONE, 100.0f, 100, "particle_silver.tga", 1, 0, 0);
    }
}

void zqModel::BuildFadeCoordinates(int axis) {
    Vector3 mn, mx;
    // Positions are measured in the root's box, not the node's own, so that the edge passes over
    // the whole tree as one.
    GetRoot()->GetWorldBox(mn, mx);
    const float lo[3] = {mn.x, mn.y, mn.z};
    const float extent[3] = {mx.x - mn.x, mx.y - mn.y, mx.z - mn.z};
    for (MeshVertex& v : pMesh->vertices) {
        const Vector3 p = worldMatrix.Transform(Vector3(v.x, v.y, v.z));
        const float at[3] = {p.x, p.y, p.z};
        const float share = extent[axis] != 0.0f ? (at[axis] - lo[axis]) / extent[axis] : 0.5f;
        // The range is drawn in to 0.01 to 0.99, which keeps the coordinates off the texture's
        // borders. A box without depth along the axis uses the middle, 0.5.
        v.u2 = share * 0.98f + 0.01f;
        v.v2 = 0.5f;
    }
}

void zqModel::DrawNode(int startEffects, int drawMeshes, zqModel* root) {
    if (!pMesh) return;
    GfxD3D* g = RendererList;
    if (!g) return;
    const bool empty = pMesh->flags & MESH_NO_POSITIONS;
    visible = empty ? 0 : 1;
    if (visible) {
        Matrix4 world, view;
        g->GetWorld(world);
        g->GetView(view);
        // A running fade keeps a node visible even when its sphere is out of view.
        visible = (g->IsSphereVisible(world * view, centre, radius, 2.0f) || fadeKind != 0) ? 1 : 0;
    }
    // The root's fade clock times the whole tree.
    float elapsed = fade_elapsed(root->fadeStart);
    if (this == root) RunFadeControl(elapsed);
    // A culled node takes its children with it, while a node without positions still passes the
    // call on. The children are drawn before this node's matrix is pushed, so they do not inherit
    // its placement or break-up motion.
    if (visible || empty)
        for (int i = 0; i < childCount; ++i) children[i]->DrawNode(startEffects, drawMeshes, root);
    if (visible) {
        g->PushWorld();
        Matrix4 placed = worldMatrix;
        // This also updates the opacity, so it must come before the opacity is copied into the
        // materials.
        ApplyBreakUpMotion(placed);
        g->MultiplyWorld(placed);
        const float shownBlend = ModelFrameInterpolation ? blend : 0.0f;
        // The frame is set for each draw, since another node may have left the same mesh at a
        // different one. With interpolation off, frame is shown unmixed.
        pMesh->SetFrame(frame, nextFrame, shownBlend);

        std::vector<float> savedOpacity;
        int savedTexture = -1;
        const bool overrideTexture = textureOverride >= 0 && !pMesh->materials.empty();
        if (overrideTexture) {
            savedTexture = pMesh->materials[0].texture[0];
            pMesh->materials[0].texture[0] = textureOverride;
        }
        if (opacity < 1.0f)
            for (MeshMaterial& m : pMesh->materials) {
                savedOpacity.push_back(m.opacity);
                m.opacity = opacity;
            }

        if (fadeKind != 0) {
            const bool alongY = fadeKind == FADE_HYPERJUMP && (fadeFlags & 0x1);
            const int32_t flag = alongY ? DISPLAY_FADE_Y : DISPLAY_FADE_Z;
            // The flag marks the coordinates as built, so the walk over all vertices is not
            // repeated at each draw.
            if (!(displayFlags & flag)) {
                BuildFadeCoordinates(alongY ? 1 : 2);
                displayFlags = alongY ? ((displayFlags & ~0x1FFF) | DISPLAY_FADE_Y)
                                      : ((displayFlags & ~0x3FFF) | DISPLAY_FADE_Z);
            }
        }
        // Without its fade texture a model draws as if no fade ran.
        const int fadeTex = (fadeKind != 0 || fadePhase != 0) ? FindOrCreateFadeTexture() : -1;
        AlphaTestStates alphaTest;
        if (fadeTex >= 0) {
            g->SetTexture(fadeTex, 1);
            // Stage 1 passes the colour of the stage before it through and takes its alpha from
            // the fade texture, using the coordinates made by BuildFadeCoordinates.
            stage_state(*g, 1, d3d::TextureStageState::ColorOp, d3d::kTopSelectArg2);
            stage_state(*g, 1, d3d::TextureStageState::ColorArg2, d3d::kTaCurrent);
            stage_state(*g, 1, d3d::TextureStageState::AlphaArg1, d3d::kTaTexture);
            stage_state(*g, 1, d3d::TextureStageState::AlphaOp, d3d::kTopSelectArg1);
            stage_state(*g, 1, d3d::TextureStageState::Address, d3d::kTaddressClamp);
            stage_state(*g, 1, d3d::TextureStageState::TexCoordIndex, 1);
            g->SetState(RS_ALPHABLENDENABLE, 1);
            g->SetState(RS_SRCBLEND, 4);
            g->SetState(RS_DESTBLEND, 5);
            if (g->pd3dDevice) {
                alphaTest.save(*g->pd3dDevice);
                // Pixels with alpha 0 are rejected, so faded parts leave no mark in the depth
                // buffer either.
                g->pd3dDevice->SetRenderState(d3d::RenderState::AlphaTestEnable, 1);
                g->pd3dDevice->SetRenderState(d3d::RenderState::AlphaRef, 0);
                g->pd3dDevice->SetRenderState(d3d::RenderState::AlphaFunc, d3d::kCmpGreater);
            }
        }
        g->GetWorld(lastWorld);
        // The root holds 17 while its fade runs and returns to 1 at the end. Children stay at 1
        // throughout, so for them the root's elapsed time decides.
        const bool fadedOut = fadePhase == 1 && elapsed >= fadeDuration;
        if (!fadedOut && !ignoreFlag && drawMeshes) pMesh->Draw(g);
        if (fadeTex >= 0) {
            stage_state(*g, 1, d3d::TextureStageState::ColorOp, d3d::kTopDisable);
            stage_state(*g, 1, d3d::TextureStageState::AlphaOp, d3d::kTopDisable);
            if (g->pd3dDevice) alphaTest.restore(*g->pd3dDevice);
        }

        if (overrideTexture) pMesh->materials[0].texture[0] = savedTexture;
        for (size_t i = 0; i < savedOpacity.size(); ++i) pMesh->materials[i].opacity = savedOpacity[i];

        const bool keyframed = pMesh->flags & MESH_ANIMATED;
        const auto frames = static_cast<int>(pMesh->frameBoxMin.size());
        // The node's box follows the same two frames and blend as the mesh; the bounds test covers
        // a mesh without frames.
        if (keyframed && frame >= 0 && nextFrame >= 0 && frame < frames && nextFrame < frames) {
            boxMin.Lerp(pMesh->frameBoxMin[static_cast<size_t>(frame)], pMesh->frameBoxMin[static_cast<size_t>(nextFrame)],
                        shownBlend);
            boxMax.Lerp(pMesh->frameBoxMax[static_cast<size_t>(frame)], pMesh->frameBoxMax[static_cast<size_t>(nextFrame)],
                        shownBlend);
        }
        if (boxFrames != 0 || ShowAllBoxes || (displayFlags & (DISPLAY_BOX | DISPLAY_NODE_BOX))) {
            // A positive boxFrames shows the box for that many draws and then stops at 0.
            boxFrames = std::max(0, boxFrames - 1);
            const bool nodeBox = (displayFlags & DISPLAY_NODE_BOX) || (keyframed && currentAnimation >= 0);
            g->DrawBox(nodeBox ? boxMin : pMesh->boxMin, nodeBox ? boxMax : pMesh->boxMax,
                       box_colour(highlight, displayFlags));
        }
        if (ShowAllAxes || (displayFlags & DISPLAY_AXES)) g->DrawAxes(PivotTM, std::fabs(pMesh->boxMax.z));
        // Tags are drawn before the pop, so they move with this node's matrix.
        DrawTags(startEffects);
        g->PopWorld();
    }
}
