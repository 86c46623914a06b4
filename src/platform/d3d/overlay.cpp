/*
 * Brackets overlay drawing between a save and a restore of device state, and builds the quads
 * drawn in between. The constructor reads the states, set_overlay_states changes them and the
 * destructor writes the old values back, so a saver must outlive the overlay's draw calls.
 */
#include "platform/d3d/overlay.h"

#include <iterator>

namespace plat::d3d {
namespace {

// rs_[i] belongs to kStates[i], so save and restore must walk the table in the same order. A
// render state added to set_overlay_states needs an entry here, or it stays changed afterwards.
constexpr RenderState kStates[] = {
    RenderState::AlphaBlendEnable, RenderState::SrcBlend, RenderState::DestBlend, RenderState::AlphaTestEnable,
    RenderState::ZEnable,          RenderState::FogEnable, RenderState::CullMode,
};
// Includes operations, arguments and addressing that set_overlay_states leaves alone, so drawing
// code may set them itself.
constexpr TextureStageState kStage0[] = {
    TextureStageState::ColorOp,   TextureStageState::ColorArg1, TextureStageState::ColorArg2,
    TextureStageState::AlphaOp,   TextureStageState::AlphaArg1, TextureStageState::AlphaArg2,
    TextureStageState::MagFilter, TextureStageState::MinFilter, TextureStageState::MipFilter,
    TextureStageState::TexCoordIndex, TextureStageState::AddressU, TextureStageState::AddressV,
};

}  // namespace

StateSaver::StateSaver(Device& dev) : dev_(dev) {
    for (RenderState s : kStates) {
        uint32_t v = 0;
        dev_.GetRenderState(s, v);
        rs_.push_back(v);
    }
    for (TextureStageState t : kStage0) {
        uint32_t v = 0;
        dev_.GetTextureStageState(0, t, v);
        ts_.push_back(v);
    }
    dev_.GetTextureStageState(1, TextureStageState::ColorOp, stage1_);
    dev_.GetTexture(0, &texture_);
}

StateSaver::~StateSaver() {
    for (size_t i = 0; i < std::size(kStates); ++i) dev_.SetRenderState(kStates[i], rs_[i]);
    for (size_t i = 0; i < std::size(kStage0); ++i) dev_.SetTextureStageState(0, kStage0[i], ts_[i]);
    dev_.SetTextureStageState(1, TextureStageState::ColorOp, stage1_);
    dev_.SetTexture(0, texture_);
    // Gives back the reference held since the constructor, only after the texture is bound again.
    if (texture_) texture_->Release();
}

void StateSaver::set_overlay_states() {
    using RS = RenderState;
    using TS = TextureStageState;
    dev_.SetRenderState(RS::AlphaBlendEnable, 1);
    dev_.SetRenderState(RS::SrcBlend, kBlendSrcAlpha);
    dev_.SetRenderState(RS::DestBlend, kBlendInvSrcAlpha);
    dev_.SetRenderState(RS::AlphaTestEnable, 0);
    dev_.SetRenderState(RS::ZEnable, kZFalse);
    dev_.SetRenderState(RS::FogEnable, 0);
    dev_.SetRenderState(RS::CullMode, kCullNone);
    dev_.SetTextureStageState(0, TS::MagFilter, kTfPoint);
    dev_.SetTextureStageState(0, TS::MinFilter, kTfPoint);
    dev_.SetTextureStageState(0, TS::MipFilter, kMipNone);
    dev_.SetTextureStageState(0, TS::TexCoordIndex, 0);
    dev_.SetTextureStageState(1, TS::ColorOp, kTopDisable);
}

void add_pixel_quad(std::vector<TLVertex>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                    float v1, uint32_t colour) {
    // Pixel centres are on integer coordinates: a run of pixels spans -0.5 to +0.5 around them.
    const float l = x0 - 0.5f, t = y0 - 0.5f, r = x1 - 0.5f, b = y1 - 0.5f;
    // With x0 = 10 and x1 = 12 the edges are 9.5 and 11.5, which takes in centres 10 and 11 but
    // not 12.
    const TLVertex a{l, t, 0, 1, colour, 0, u0, v0}, bb{r, t, 0, 1, colour, 0, u1, v0};
    const TLVertex c{r, b, 0, 1, colour, 0, u1, v1}, d{l, b, 0, 1, colour, 0, u0, v1};
    // Both triangles share the diagonal a-c and wind the same way.
    out.insert(out.end(), {a, bb, c, a, c, d});
}

}  // namespace plat::d3d
