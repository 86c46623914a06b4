// GfxD3D: fog, the light table with its setters and getters, and the bump-mapped texture pair.
#include <cmath>
#include <cstring>

#include "gfx/GfxD3D.h"
#include "gfx/gfxdebug.h"
#include "platform/debugout.h"

namespace d3d = plat::d3d;

// Sets up fog, keeps the table of lights and binds a base texture with its bump map. SetFog
// remembers its last values in members and sends them on as vertex or table fog: FogKind 1 forces
// vertex fog, 2 forces table fog, and other values leave the choice to the device's capabilities.
// The lights table records just which indices are in use; the light parameters live in the device.
// Light setters and getters therefore pass through ReadLight, which fails for an unused index or
// without a device, and then WriteLight.
int FogKind = 0;

namespace {

// Render states take 32-bit integers, so a float is passed as its bit pattern: 1.0f becomes
// 0x3F800000.
uint32_t float_bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Truncates rather than rounds, so 0.5 gives 127. Input is expected in 0 to 1; there is no clamp,
// and 2.0 gives 510, of which the low byte 254 remains.
uint32_t to_byte(float v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 255.0f)) & 0xFF; }

}  // namespace

d3d::ColorValue ArgbToColorValue(uint32_t c) {
    // The value is filled in the order red, green, blue, alpha, although alpha is the top byte of
    // the packed colour: 0x80FF0000 gives red 1.0 and alpha 128/255, about 0.5.
    return d3d::ColorValue{static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                           static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
}

uint32_t ColorValueToArgb(const d3d::ColorValue& c) {
    return to_byte(c.a) << 24 | to_byte(c.r) << 16 | to_byte(c.g) << 8 | to_byte(c.b);
}

// --- Fog ---

void GfxD3D::SetFog(int mode, float start, float end, float density, uint32_t colour) {
    // Repeating the current settings costs no device calls. FogKind is not compared, so a change
    // to it shows only once one of these values changes too.
    if (mode == fogMode && start == fogStart && end == fogEnd && density == fogDensity && colour == fogColour) return;
    if (mode < 0 || mode > 2) return;  // not a fog mode
    fogMode = mode;
    fogStart = start;
    fogEnd = end;
    fogDensity = density;
    fogColour = colour;
    // The values are already stored at this point, so the members follow the call even without a
    // device.
    if (!pd3dDevice) return;
    d3d::Device& dev = *pd3dDevice;
    uint32_t modeValue = d3d::kFogLinear;
    // Mode 0 is linear fog and uses start and end; modes 1 and 2 are the exponential kinds and use
    // density alone.
    if (mode == 0) {
        dev.SetRenderState(d3d::RenderState::FogStart, float_bits(start));
        dev.SetRenderState(d3d::RenderState::FogEnd, float_bits(end));
    } else {
        dev.SetRenderState(d3d::RenderState::FogDensity, float_bits(density));
        modeValue = mode == 1 ? d3d::kFogExp : d3d::kFogExp2;
    }
    dev.SetRenderState(d3d::RenderState::FogColor, colour);
    d3d::DeviceCaps caps;
    dev.GetCaps(caps);
    // With FogKind 0, for example, table fog is used when the device reports it, and vertex fog
    // otherwise.
    const bool table = FogKind == 2 || (FogKind != 1 && (caps.tri_raster_caps & d3d::kRasterFogTable));
    if (table) {
        // The other kind is switched off first, so that fog is not applied both per vertex and per
        // pixel.
        dev.SetRenderState(d3d::RenderState::FogVertexMode, d3d::kFogNone);
        dev.SetRenderState(d3d::RenderState::FogTableMode, modeValue);
    } else {
        dev.SetRenderState(d3d::RenderState::FogTableMode, d3d::kFogNone);
        dev.SetRenderState(d3d::RenderState::FogVertexMode, modeValue);
        // Range-based fog belongs to vertex fog and is switched on only where the device reports
        // it.
        dev.SetRenderState(d3d::RenderState::RangeFogEnable, (caps.tri_raster_caps & d3d::kRasterFogRange) ? 1 : 0);
    }
}

// --- Lights ---

int GfxD3D::AddLight() {
    // Finds the lowest free index: with 0, 1 and 3 in use the new light gets 2. Testing count
    // first keeps operator[] from inserting entries during the search.
    int i = 0;
    while (lights.count(i) && lights[i]) ++i;
    // The light is enabled before any parameter is set. The setters start by reading it back, so
    // they depend on the device holding a light at this index.
    if (pd3dDevice) pd3dDevice->LightEnable(static_cast<uint32_t>(i), true);
    lights[i] = true;
    return i;
}

void GfxD3D::RemoveLight(int i) {
    auto it = lights.find(i);
    if (it == lights.end() || !it->second) return;
    if (pd3dDevice) pd3dDevice->LightEnable(static_cast<uint32_t>(i), false);
    // Erasing the entry frees the index, which a later AddLight may hand out again.
    lights.erase(it);
}

void GfxD3D::EnableLight(int i, bool on) {
    auto it = lights.find(i);
    if (it == lights.end() || !it->second) return;
    // Only the device switch changes. The index stays in use, so the light is still counted and
    // can still be edited.
    if (pd3dDevice) pd3dDevice->LightEnable(static_cast<uint32_t>(i), on);
}

int GfxD3D::GetLightCount() {
    int n = 0;
    for (const auto& [i, used] : lights) n += used ? 1 : 0;
    return n;
}

// Turns a position from 0 to GetLightCount() - 1 into a light index, so callers can step through
// lights whose indices have gaps. A negative or too large n gives -1.
int GfxD3D::GetLightIndex(int n) {
    for (const auto& [i, used] : lights) {
        if (!used) continue;
        if (n-- == 0) return i;
    }
    return -1;
}

// The common gate for the setters and getters: on false they return at once, and a getter leaves
// its output argument as it was.
bool GfxD3D::ReadLight(int i, d3d::Light& out) {
    auto it = lights.find(i);
    if (it == lights.end() || !it->second || !pd3dDevice) return false;
    return !d3d::failed(pd3dDevice->GetLight(static_cast<uint32_t>(i), out));
}

void GfxD3D::WriteLight(int i, const d3d::Light& light) {
    // The table is not consulted here; callers have already passed ReadLight.
    if (pd3dDevice) pd3dDevice->SetLight(static_cast<uint32_t>(i), light);
}

namespace {

d3d::Vector to_vector(const Vector3& v) { return d3d::Vector{v.x, v.y, v.z}; }
Vector3 from_vector(const d3d::Vector& v) { return Vector3(v.x, v.y, v.z); }

}  // namespace

// Setters and getters: read the device light, change or copy one field, write it back.
#define LIGHT_SETTER(Name, Param, Body)                  \
    void GfxD3D::Name(int i, Param) {                    \
        d3d::Light l;                                    \
        if (!ReadLight(i, l)) return;                    \
        Body;                                            \
        WriteLight(i, l);                                \
    }
// Each line below expands to a whole method, with Body working on the local light l. Light kinds
// are 0 for point, 1 for spot and 2 for directional; SetLightType leaves the type alone for other
// values. The getters also write the light back, unchanged.
LIGHT_SETTER(SetLightPosition, const Vector3& v, l.position = to_vector(v))
LIGHT_SETTER(SetLightDirection, const Vector3& v, l.direction = to_vector(v))
LIGHT_SETTER(SetLightDiffuse, uint32_t c, l.diffuse = ArgbToColorValue(c))
LIGHT_SETTER(SetLightSpecular, uint32_t c, l.specular = ArgbToColorValue(c))
LIGHT_SETTER(SetLightAmbient, uint32_t c, l.ambient = ArgbToColorValue(c))
LIGHT_SETTER(SetLightRange, float v, l.range = v)
LIGHT_SETTER(SetLightFalloff, float v, l.falloff = v)
LIGHT_SETTER(SetLightType, int kind, if (kind == 0) l.type = d3d::LightType::Point;
             else if (kind == 1) l.type = d3d::LightType::Spot; else if (kind == 2) l.type = d3d::LightType::Directional)
LIGHT_SETTER(GetLightType, int& kind, kind = l.type == d3d::LightType::Point ? 0 : l.type == d3d::LightType::Spot ? 1 : 2)
LIGHT_SETTER(GetLightDirection, Vector3& out, out = from_vector(l.direction))
LIGHT_SETTER(GetLightPosition, Vector3& out, out = from_vector(l.position))
LIGHT_SETTER(GetLightDiffuse, uint32_t& c, c = ColorValueToArgb(l.diffuse))
LIGHT_SETTER(GetLightSpecular, uint32_t& c, c = ColorValueToArgb(l.specular))
LIGHT_SETTER(GetLightAmbient, uint32_t& c, c = ColorValueToArgb(l.ambient))
LIGHT_SETTER(GetLightRange, float& v, v = l.range)
LIGHT_SETTER(GetLightFalloff, float& v, v = l.falloff)
#undef LIGHT_SETTER

void GfxD3D::SetLightAttenuation(int i, float a0, float a1, float a2) {
    d3d::Light l;
    if (!ReadLight(i, l)) return;
    // Direct3D divides the light by a0 + a1 * d + a2 * d * d at distance d. With 1, 0.1 and 0, a
    // light 10 units away has half its strength.
    l.attenuation0 = a0;
    l.attenuation1 = a1;
    l.attenuation2 = a2;
    WriteLight(i, l);
}

void GfxD3D::SetLightCone(int i, float theta, float phi) {
    d3d::Light l;
    if (!ReadLight(i, l)) return;
    // Theta is the inner, fully lit cone and phi the outer edge, both in radians.
    l.theta = theta;
    l.phi = phi;
    WriteLight(i, l);
}

void GfxD3D::GetLightAttenuation(int i, float& a0, float& a1, float& a2) {
    d3d::Light l;
    if (!ReadLight(i, l)) return;
    // The outputs are written only after a successful read, so callers should give them starting
    // values.
    a0 = l.attenuation0;
    a1 = l.attenuation1;
    a2 = l.attenuation2;
    WriteLight(i, l);
}

void GfxD3D::GetLightCone(int i, float& theta, float& phi) {
    d3d::Light l;
    if (!ReadLight(i, l)) return;
    theta = l.theta;
    phi = l.phi;
    WriteLight(i, l);
}

void GfxD3D::IsLightEnabled(int i, bool& on) {
    auto it = lights.find(i);
    if (it == lights.end() || !it->second || !pd3dDevice) {
        // Unlike the other getters, this one sets its output for an unknown light too.
        on = false;
        return;
    }
    bool enabled = false;
    pd3dDevice->GetLightEnable(static_cast<uint32_t>(i), enabled);
    on = enabled;
}

// --- Bump-mapped pair ---

void GfxD3D::SetBumpTexture(int h) {
    if (h < 0 || !pd3dDevice) return;
    TextureRecord* base = FindTextureRecord(h);
    // The bump map is found at the handle right after the base texture. Handles are given out in
    // sequence, so the two must be created one directly after the other.
    TextureRecord* bump = FindTextureRecord(h + 1);
    // Without a bump surface nothing on the device is touched. A missing base texture is tolerated
    // and leaves stage 0 empty.
    if (!bump || !bump->surface) return;
    using TS = d3d::TextureStageState;
    d3d::Device& dev = *pd3dDevice;
    for (uint32_t s = 0; s < 3; ++s) {
        dev.SetTextureStageState(s, TS::Address, d3d::kTaddressWrap);
        dev.SetTextureStageState(s, TS::MagFilter, d3d::kTfLinear);
        dev.SetTextureStageState(s, TS::MinFilter, d3d::kTfLinear);
    }
    for (uint32_t s = 0; s < 3; ++s) dev.SetTexture(s, nullptr);

    dev.SetTextureStageState(0, TS::ColorOp, d3d::kTopModulate);
    dev.SetTextureStageState(0, TS::ColorArg1, d3d::kTaTexture);
    dev.SetTextureStageState(0, TS::ColorArg2, d3d::kTaDiffuse);
    dev.SetTextureStageState(0, TS::AlphaOp, d3d::kTopSelectArg1);
    dev.SetTextureStageState(0, TS::AlphaArg1, d3d::kTaTexture);
    dev.SetTextureStageState(0, TS::TexCoordIndex, 0);
    // This replaces the modulate set above, so stage 0 passes on the texture's colour without the
    // diffuse colour.
    dev.SetTextureStageState(0, TS::ColorOp, d3d::kTopSelectArg1);
    if (base && base->surface) {
        // A lost surface needs its memory restored before it can be used again.
        if (base->surface->IsLost() == d3d::kErrSurfaceLost) base->surface->Restore();
        dev.SetTexture(0, base->surface);
    }

    if (bump->surface->IsLost() == d3d::kErrSurfaceLost) bump->surface->Restore();
    dev.SetTexture(1, bump->surface);
    dev.SetTextureStageState(1, TS::ColorOp, d3d::kTopBumpEnvMapLuminance);
    dev.SetTextureStageState(1, TS::ColorArg1, d3d::kTaTexture);
    dev.SetTextureStageState(1, TS::ColorArg2, d3d::kTaCurrent);
    dev.SetTextureStageState(1, TS::TexCoordIndex, 0);
    // The 2x2 bump matrix is symmetric: one member fills both diagonal entries and the other both
    // remaining ones.
    dev.SetTextureStageState(1, TS::BumpEnvMat00, float_bits(bumpDiagonal));
    dev.SetTextureStageState(1, TS::BumpEnvMat01, float_bits(bumpOffDiagonal));
    dev.SetTextureStageState(1, TS::BumpEnvMat10, float_bits(bumpOffDiagonal));
    dev.SetTextureStageState(1, TS::BumpEnvMat11, float_bits(bumpDiagonal));
    dev.SetTextureStageState(1, TS::BumpEnvLScale, float_bits(0.9f));
    dev.SetTextureStageState(1, TS::BumpEnvLOffset, float_bits(0.0f));

    // Disabling stage 2 ends the chain of stages after the bump map.
    dev.SetTextureStageState(2, TS::ColorOp, d3d::kTopDisable);

    uint32_t passes = 0;
    // Asks the device whether it can render with this combination of stages. A refusal is only
    // reported; the stages stay set.
    const d3d::Result r = dev.ValidateDevice(passes);
    if (d3d::failed(r)) {
        plat::debug_output("Something messed up!\n");
        plat::debug_output(DDErrorName(r));
        plat::debug_output("\n");
    }
}
