// The d3d device model through its Null back end.
#include "platform/d3d/null/d3d_null.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/debugout.h"

namespace {

using namespace plat::d3d;

// A driver, a 64 x 32 render target and a device on it; everything is released at the end.
class NullDeviceTest : public ::testing::Test {
protected:
    // The target is created first because the device is made on it. The cast holds since the
    // driver is the Null one, and it gives the tests calls(), draws() and count().
    void SetUp() override {
        ASSERT_EQ(create_null_driver(NullOptions{}, &driver), kOk);
        SurfaceDesc d;
        d.width = 64;
        d.height = 32;
        d.caps = kCapsOffscreenPlain | kCaps3DDevice;
        ASSERT_EQ(driver->CreateSurface(d, &target), kOk);
        Device* dev = nullptr;
        ASSERT_EQ(driver->CreateDevice(0, target, &dev), kOk);
        device = static_cast<NullDevice*>(dev);
    }
    // The device goes before the target it draws on, and the driver last. The null checks cover a
    // SetUp that stopped early.
    void TearDown() override {
        if (device) device->Release();
        if (target) target->Release();
        if (driver) driver->Release();
    }
    // The caller owns the returned reference and must release it. mips is passed on unchanged, and
    // a chain also needs the mipmap caps.
    Surface* texture(uint32_t w, uint32_t h, const PixelFormat& f, uint32_t caps = kCapsTexture, uint32_t mips = 0) {
        SurfaceDesc d;
        d.width = w;
        d.height = h;
        d.caps = caps;
        d.mipmap_count = mips;
        d.has_pixel_format = true;
        d.pixel_format = f;
        Surface* s = nullptr;
        driver->CreateSurface(d, &s);  // null when refused
        return s;
    }

    Driver* driver = nullptr;
    Surface* target = nullptr;
    NullDevice* device = nullptr;
};

TEST(D3dFormats, VertexStridesAndColourPacking) {
    struct Case {
        uint32_t fvf, stride;
    };
    const Case cases[] = {
        {kFvfLVertex, 24}, {kFvfLVertex2, 32}, {kFvfTLVertex, 32}, {kFvfMesh, 32}, {kFvfMesh2, 40},
        {kFvfXyz, 12},     {kFvfXyzRhw | kFvfDiffuse, 20},
        {kFvfXyz | kFvfXyzRhw, 0}, {kFvfDiffuse | kFvfTex1, 0},  // not exactly one position kind
    };
    // The stride is the sum of the parts: a position with rhw is four floats, 16 bytes, and a
    // diffuse colour adds 4, giving 20. A format with both position kinds or with none gives 0.
    for (const Case& c : cases) EXPECT_EQ(fvf_stride(c.fvf), c.stride) << std::hex << c.fvf;
    EXPECT_EQ(null_pack_color(null_format_565(), 0xFFFFFFFF), 0xFFFFu);
    EXPECT_EQ(null_pack_color(null_format_565(), 0xFF00FF00), 0x07E0u);
    // Alpha 0x80 keeps its top bit as 0x8000 and red 0xFF becomes 31 << 10 = 0x7C00, together
    // 0xFC00.
    EXPECT_EQ(null_pack_color(null_format_1555(), 0x80FF0000), 0xFC00u);
    EXPECT_EQ(null_pack_color(null_format_8888(), 0x12345678), 0x12345678u);
    EXPECT_EQ(null_pack_color(null_format_888(), 0x12345678), 0x00345678u);
    EXPECT_EQ(mask_bits(0x07E0), 6);
}

TEST(D3dFactory, DriverFactoryChoosesTheBackEnd) {
    int made = 0;
    // The lambda holds made by reference, so the factory has to be taken out again before the test
    // ends. A width of 320 differs from the default 640 and so shows which driver answered.
    set_driver_factory([&](Driver** out) {
        ++made;
        NullOptions o;
        o.client_width = 320;
        return create_null_driver(o, out);
    });
    Driver* d = nullptr;
    ASSERT_EQ(create_driver(&d), kOk);
    Rect r;
    d->GetClientRect(nullptr, r);
    EXPECT_EQ(r.width(), 320);
    d->Release();
    set_driver_factory(nullptr);
    ASSERT_EQ(create_driver(&d), kOk);
    d->GetClientRect(nullptr, r);
    EXPECT_EQ(r.width(), 640) << "the Null default again";
    EXPECT_EQ(d->Release(), 0u);
    // Still 1 after the second create_driver, so that one did not go through the removed factory.
    EXPECT_EQ(made, 1);
}

TEST_F(NullDeviceTest, DriverListsModesDevicesAndFormats) {
    std::vector<SurfaceDesc> modes;
    ASSERT_EQ(driver->EnumDisplayModes(modes), kOk);
    ASSERT_EQ(modes.size(), 7u);
    EXPECT_EQ(modes[0].pixel_format.bit_count, 8u);
    EXPECT_EQ(modes[1].pixel_format, null_format_565());
    std::vector<DeviceDesc> devices;
    ASSERT_EQ(driver->EnumDevices(devices), kOk);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_TRUE(devices[0].hardware);
    EXPECT_EQ(devices[0].render_depths, kDepth16 | kDepth32);
    EXPECT_TRUE(driver->CanRenderWindowed());
    Device* second = nullptr;
    // The list has one device, so 0 is the only valid index. A refused call must also leave the
    // output pointer null.
    EXPECT_EQ(driver->CreateDevice(1, target, &second), kErrInvalidParams);
    EXPECT_EQ(second, nullptr);
    std::vector<PixelFormat> formats;
    device->EnumTextureFormats(formats);
    EXPECT_EQ(formats.size(), 6u);
    std::vector<PixelFormat> z;
    driver->EnumZBufferFormats(z);
    EXPECT_EQ(z.size(), 3u);
    DeviceCaps caps;
    device->GetCaps(caps);
    EXPECT_TRUE(caps.hardware);
    EXPECT_FALSE(caps.tri_raster_caps & kRasterWBuffer);
}

TEST_F(NullDeviceTest, LockUnlockAndPitch) {
    Surface* s = texture(8, 4, null_format_565());
    LockedRect lr;
    ASSERT_EQ(s->Lock(nullptr, lr, kLockWait | kLockWriteOnly), kOk);
    // Eight pixels of two bytes make 16 bytes a row, with no padding.
    EXPECT_EQ(lr.pitch, 16);
    auto* base = static_cast<uint8_t*>(lr.bits);
    // The first byte of the last pixel, at 16 * 3 + 2 * 7 = 62. The locked corner below must find
    // the same byte.
    base[lr.pitch * 3 + 2 * 7] = 0xAB;
    LockedRect again;
    EXPECT_EQ(s->Lock(nullptr, again, kLockWait), kErrSurfaceBusy);
    ASSERT_EQ(s->Unlock(), kOk);
    EXPECT_EQ(s->Unlock(), kErrNotLocked);
    // Locking a rectangle makes bits point at its first pixel, here (7, 3), and not at the start
    // of the surface.
    const Rect corner{7, 3, 8, 4};
    ASSERT_EQ(s->Lock(&corner, lr, kLockReadOnly), kOk);
    EXPECT_EQ(*static_cast<uint8_t*>(lr.bits), 0xAB);
    s->Unlock();
    // The right edge 9 is past the width of 8, and the lock is refused, not cut down to fit.
    const Rect outside{6, 2, 9, 4};
    EXPECT_EQ(s->Lock(&outside, lr, 0), kErrInvalidParams);
    // Sets the lost state by hand. Until Restore is called both IsLost and Lock report it.
    dynamic_cast<NullSurface*>(s)->set_lost(true);
    EXPECT_EQ(s->IsLost(), kErrSurfaceLost);
    EXPECT_EQ(s->Lock(nullptr, lr, 0), kErrSurfaceLost);
    s->Restore();
    EXPECT_EQ(s->IsLost(), kOk);
    s->Release();
}

TEST_F(NullDeviceTest, BlitStretchesAndSkipsColourKeyedPixels) {
    Surface* src = texture(2, 1, null_format_888());
    Surface* dst = texture(4, 2, null_format_888());
    auto* sp = dynamic_cast<NullSurface*>(src);
    auto* dp = dynamic_cast<NullSurface*>(dst);
    const Rect left{0, 0, 1, 1}, right{1, 0, 2, 1};
    sp->fill(&left, 0x00FF0000);
    sp->fill(&right, 0x000000FF);
    dp->fill(nullptr, 0x00112233);
    // Null rectangles mean the whole surface, so 2 x 1 goes to 4 x 2 and each source pixel covers
    // a 2 x 2 block: red in columns 0 and 1, blue in 2 and 3.
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, kBltWait), kOk);
    auto px = [&](NullSurface* s, int x, int y) {
        uint32_t v;
        // The 16 is the row size of the 4-pixel destination at four bytes a pixel, so px gives
        // right results only for surfaces of that width and format.
        std::memcpy(&v, &s->pixels()[static_cast<size_t>(y) * 16 + x * 4], 4);
        return v;
    };
    EXPECT_EQ(px(dp, 0, 0), 0xFF0000u);
    EXPECT_EQ(px(dp, 1, 1), 0xFF0000u);
    EXPECT_EQ(px(dp, 2, 0), 0x0000FFu);
    EXPECT_EQ(px(dp, 3, 1), 0x0000FFu);

    // Puts the background back, so that a keyed pixel shows 0x112233 and not blue from the first
    // blit.
    dp->fill(nullptr, 0x00112233);
    const ColorKey key{0x0000FF, 0x0000FF};
    src->SetColorKey(&key);
    ColorKey got;
    ASSERT_EQ(src->GetColorKey(got), kOk);
    EXPECT_EQ(got, key);
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, kBltWait | kBltKeySrc), kOk);
    EXPECT_EQ(px(dp, 0, 0), 0xFF0000u);
    EXPECT_EQ(px(dp, 3, 0), 0x112233u) << "keyed pixels are not copied";
    src->SetColorKey(nullptr);
    EXPECT_EQ(src->GetColorKey(got), kErrNotFound);

    Surface* wide = texture(2, 1, null_format_565());
    // The blit does not convert between formats: a 565 source is refused by an 888 destination.
    EXPECT_EQ(dst->Blt(nullptr, wide, nullptr, 0), kErrUnsupported);
    const Rect beyond{0, 0, 3, 1};
    EXPECT_EQ(dst->Blt(nullptr, src, &beyond, 0), kErrInvalidParams);
    wide->Release();
    src->Release();
    dst->Release();
}

TEST_F(NullDeviceTest, MipmapChainsBackBuffersAndFlips) {
    Surface* tex = texture(256, 256, null_format_565(), kCapsTexture | kCapsMipMap | kCapsComplex, 8);
    int levels = 1;
    Surface* level = tex;
    // Gives the walk a reference of its own, so that releasing each level on the way down does not
    // use up the one tex holds.
    level->AddRef();
    uint32_t w = 256;
    for (;;) {
        Surface* next = nullptr;
        if (level->GetAttachedSurface(kCapsMipMap, &next) != kOk) break;
        level->Release();
        level = next;
        SurfaceDesc d;
        level->GetDesc(d);
        EXPECT_EQ(d.width, w / 2);
        w /= 2;
        ++levels;
    }
    level->Release();
    EXPECT_EQ(levels, 8) << "256 down to 2";
    EXPECT_EQ(w, 2u);
    tex->Release();

    SurfaceDesc pd;
    pd.caps = kCapsPrimarySurface | kCapsFlip | kCapsComplex | kCaps3DDevice;
    pd.back_buffer_count = 2;
    Surface* primary = nullptr;
    ASSERT_EQ(driver->CreateSurface(pd, &primary), kOk);
    Surface* back = nullptr;
    ASSERT_EQ(primary->GetAttachedSurface(kCapsBackBuffer, &back), kOk);
    SurfaceDesc bd;
    back->GetDesc(bd);
    EXPECT_EQ(bd.width, 1024u) << "the display's size";
    dynamic_cast<NullSurface*>(back)->fill(nullptr, 0x00FFFFFF);
    ASSERT_EQ(primary->Flip(kFlipWait), kOk);
    // Flip exchanges the contents while the pointers stay valid: the white filled into back is now
    // read through primary, and back no longer holds it.
    EXPECT_EQ(dynamic_cast<NullSurface*>(primary)->pixels()[0], 0xFF) << "the back buffer is shown";
    EXPECT_EQ(dynamic_cast<NullSurface*>(back)->pixels()[0], 0x00);
    // Only the front of the chain can be flipped; calling it on a back buffer is refused.
    EXPECT_EQ(back->Flip(0), kErrInvalidParams);
    back->Release();
    primary->Release();

    SurfaceDesc zd;
    zd.width = 4;
    zd.height = 4;
    zd.caps = kCapsZBuffer;
    zd.has_pixel_format = true;
    zd.pixel_format = null_format_z(8);
    Surface* z = nullptr;
    EXPECT_EQ(driver->CreateSurface(zd, &z), kErrInvalidPixelFormat);
    Surface* odd = texture(4, 4, PixelFormat{kPfRgb, 0, 16, 0xF, 0xF0, 0xF00, 0});
    EXPECT_EQ(odd, nullptr) << "a texture format the device never reported";
}

TEST_F(NullDeviceTest, TransformsMultiplyWithTheGivenMatrixFirst) {
    Matrix move;
    move.m[12] = 1;
    Matrix scale;
    scale.m[0] = 2;
    device->SetTransform(TransformKind::World, move);
    device->MultiplyTransform(TransformKind::World, scale);
    Matrix m;
    device->GetTransform(TransformKind::World, m);
    // multiply(scale, move) takes x = 1 to 1 * 2 + 1 = 3. In the other order the move would be
    // doubled, giving 4, and m[12] would be 2.
    EXPECT_EQ(m, multiply(scale, move));
    EXPECT_EQ(m.m[12], 1.0f) << "scale acts first, so the move is not scaled";
    device->GetTransform(TransformKind::View, m);
    EXPECT_EQ(m, Matrix{}) << "other transforms untouched";
    // Only the set and the multiply are counted; the two GetTransform calls leave no record.
    ASSERT_EQ(device->calls().size(), 2u);
    EXPECT_EQ(device->calls()[1].op, "MultiplyTransform");
    EXPECT_EQ(device->calls()[1].matrix, scale);
}

TEST_F(NullDeviceTest, DrawsAreRecordedOnlyInsideScenesWithValidIndices) {
    // Six floats make 24 bytes, the stride of kFvfLVertex. The values after the position serve
    // only as bytes to compare later.
    const float verts[3][6] = {{0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 0, 1}};
    const uint16_t good[3] = {0, 1, 2};
    // With three vertices the highest valid index is 2, so 3 must be refused.
    const uint16_t bad[3] = {0, 1, 3};
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleList, kFvfLVertex, verts, 3, 0), kErrNotInScene);
    EXPECT_EQ(device->EndScene(), kErrNotInScene);
    ASSERT_EQ(device->BeginScene(), kOk);
    EXPECT_EQ(device->BeginScene(), kErrInScene);
    Surface* tex = texture(4, 4, null_format_565());
    device->SetTexture(0, tex);
    tex->Release();  // the device keeps its own reference
    Matrix world;
    world.m[13] = 5;
    device->SetTransform(TransformKind::World, world);
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, kFvfLVertex, verts, 3, bad, 3, 0),
              kErrInvalidParams);
    ASSERT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, kFvfLVertex, verts, 3, good, 3, 0), kOk);
    StridedData sd;
    // The position stream is still empty here, which is refused. Once it is set the same kind of
    // draw passes, although the format's other streams are left empty.
    EXPECT_EQ(device->DrawIndexedPrimitiveStrided(PrimitiveType::TriangleList, kFvfMesh, sd, 3, good, 3, 0),
              kErrInvalidParams);
    sd.position = {verts, 24};
    ASSERT_EQ(device->DrawIndexedPrimitiveStrided(PrimitiveType::TriangleStrip, kFvfMesh, sd, 3, good, 3, 0), kOk);
    device->EndScene();
    ASSERT_EQ(device->draws().size(), 2u);
    const NullDraw& d = device->draws()[0];
    // Three vertices of 24 bytes. The draw keeps the vertex bytes, the indices and the world
    // matrix, so a test can look at them after the scene has ended.
    EXPECT_EQ(d.vertices.size(), 72u);
    EXPECT_EQ(std::memcmp(d.vertices.data(), verts, 72), 0);
    EXPECT_EQ(d.indices, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(d.world, world);
    EXPECT_NE(d.texture0, 0u);
    EXPECT_TRUE(device->draws()[1].strided);
    EXPECT_EQ(device->draws()[1].type, PrimitiveType::TriangleStrip);
    // The refused draw and the good one make two. The strided draws are counted under their own
    // name.
    EXPECT_EQ(device->count("DrawIndexedPrimitive"), 2u) << "refused calls are recorded too";
}

TEST_F(NullDeviceTest, StatesLightsMaterialAndViewport) {
    // Address stands for both directions, so setting it must be visible through AddressV as well.
    device->SetTextureStageState(1, TextureStageState::Address, kTaddressClamp);
    uint32_t v = 0;
    device->GetTextureStageState(1, TextureStageState::AddressV, v);
    EXPECT_EQ(v, kTaddressClamp);
    // Stages count from 0, so kMaxTextureStages itself is the first index out of range.
    EXPECT_EQ(device->SetTextureStageState(kMaxTextureStages, TextureStageState::ColorOp, kTopDisable),
              kErrInvalidParams);

    Light l;
    EXPECT_EQ(device->GetLight(3, l), kErrLightNotSet);
    bool on = true;
    EXPECT_EQ(device->GetLightEnable(3, on), kErrLightNotSet);
    device->LightEnable(3, true);
    ASSERT_EQ(device->GetLight(3, l), kOk);
    EXPECT_EQ(l, Light{}) << "enabling an unset index makes a default light";
    l.type = LightType::Spot;
    l.diffuse = {0.5f, 0.25f, 1, 0.5f};
    device->SetLight(3, l);
    Light back;
    device->GetLight(3, back);
    EXPECT_EQ(back, l);
    device->GetLightEnable(3, on);
    EXPECT_TRUE(on);

    Material m;
    m.power = 8;
    device->SetMaterial(m);
    Material mb;
    device->GetMaterial(mb);
    EXPECT_EQ(mb, m);

    EXPECT_EQ(device->SetViewport(Viewport{0, 0, 64, 32}), kOk);
    // 1 + 64 = 65 is one column past the 64-pixel target. The refused call leaves the earlier
    // viewport in force, as the last check shows.
    EXPECT_EQ(device->SetViewport(Viewport{1, 0, 64, 32}), kErrInvalidParams) << "beyond the target";
    Viewport vp;
    device->GetViewport(vp);
    EXPECT_EQ(vp, (Viewport{0, 0, 64, 32}));
}

TEST(DebugOutput, CapturesNest) {
    plat::DebugOutputCapture outer;
    plat::debug_output("a");
    {
        // While the inner capture lives it alone takes the output, and when it is destroyed the
        // outer one carries on, so "b" is missing from the outer text.
        plat::DebugOutputCapture inner;
        plat::debug_output("b");
        EXPECT_EQ(inner.text(), "b");
    }
    plat::debug_output("c");
    EXPECT_EQ(outer.text(), "ac");
}

}  // namespace
