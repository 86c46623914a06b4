/*
 * Holds the parts of a renderer that do not depend on how it draws: shell services, shared
 * archives, cached render states, visibility and projection arithmetic, and bitmap loading. The
 * services must be installed before the first GfxDevice is made, because its constructor opens the
 * archives through them and later devices only copy the handles. LoadBitmap fetches files through
 * those handles and passes the bytes to the readers. Project and Unproject obtain their matrices
 * from virtual getters that the derived class implements.
 */
#include "gfx/gfx.h"

#include <cassert>
#include <cmath>
#include <cstring>

#include "gfx/bitmap.h"
#include "gfx/gfxdebug.h"
#include "resource/mfs.h"

namespace {

// A function-local static is built on first use, so it is ready even when other static objects
// call in during start-up.
GfxShellServices& services_slot() {
    static GfxShellServices services;
    return services;
}

}  // namespace

GfxShellServices gfx_resource_library_services(std::function<int()> rand) {
    GfxShellServices s;
    s.open_archive = [](int number, const char* name) { return MFSopen(static_cast<uint32_t>(number), name); };
    s.close_all_archives = [] { MFScloseall(); };
    // A file that is absent or unreadable gives false, which lets LoadBitmap go on to the other
    // archive. The bytes are copied, so the caller's vector does not depend on the library's
    // buffer.
    s.read_file = [](int library, const char* name, std::vector<uint8_t>& out) {
        ResourceEntry* entry = MFSstat(library, name);
        if (!entry) return false;
        const uint8_t* bytes = MFSread(library, entry);
        if (!bytes) return false;
        out.assign(bytes, bytes + entry->size);
        return true;
    };
    s.rand = std::move(rand);
    return s;
}

// Replaces the whole set at once. Archives that are already open keep their handles and are not
// opened again.
void gfx_set_shell_services(GfxShellServices services) { services_slot() = std::move(services); }
const GfxShellServices& gfx_shell_services() { return services_slot(); }

bool Viewport::SameSettings(const Viewport& o) const {
    // The floats are compared exactly, so even a tiny difference counts as a change.
    return x == o.x && y == o.y && width == o.width && height == o.height && orthographic == o.orthographic &&
           fov == o.fov && near == o.near && far == o.far;
}

namespace {

// The archives are opened by the first renderer, shared by the renderers made while it lives (an
// editor's preview renderer), and closed with the last one.
struct SharedArchives {
    // Counts living devices: the archives open when it goes from 0 to 1 and close when it returns
    // to 0.
    int devices = 0;
    int main = 0;
    int supplemental = 0;
};
SharedArchives& shared_archives() {
    static SharedArchives a;
    return a;
}

}  // namespace

GfxDevice::GfxDevice() : rstates(RS_COUNT) {
    SharedArchives& shared = shared_archives();
    if (shared.devices++ == 0) {
        const GfxShellServices& shell = gfx_shell_services();
        // An archive that does not open is only logged. Construction goes on with handle 0, which
        // LoadBitmap passes over.
        shared.main = shell.open_archive ? shell.open_archive(0, "RESLIB4.RES") : 0;
        if (shared.main == 0) GfxLog.Write("Can't initialize file thread - get ready for troubles!");
        shared.supplemental = shell.open_archive ? shell.open_archive(0, "RESLIB2.RES") : 0;
        if (shared.supplemental == 0) GfxLog.Write("Can't initialize supplemental thread - get ready for troubles!");
    }
    mainArchive = shared.main;
    supplementalArchive = shared.supplemental;
    defaultTextureFormat = 4;
    mipmaps = true;
    currentViewport = 0;
    // Only records the mode; nothing is created on the display here.
    SetDisplayMode(true, 640, 480, 16, 2, false);
}

GfxDevice::~GfxDevice() {
    SharedArchives& shared = shared_archives();
    if (--shared.devices > 0) return;
    // Clears the handles along with the count, so the next device made opens the archives afresh.
    shared = SharedArchives{};
    const GfxShellServices& shell = gfx_shell_services();
    if (shell.close_all_archives) shell.close_all_archives();
}

void GfxDevice::SetState(int id, int32_t value) {
    assert(id >= 0 && id < static_cast<int>(rstates.size()) && "type >= 0 && type < rstates.size()");
    rstates[static_cast<size_t>(id)].value = value;
}

void GfxDevice::PushState(int id, int32_t value) {
    assert(id >= 0 && id < static_cast<int>(rstates.size()) && "type >= 0 && type < rstates.size()");
    RenderStateRecord& r = rstates[static_cast<size_t>(id)];
    r.saved.push_back(r.value);
    // The old value is saved even when -1 is passed, so such a push still needs its pop. With
    // value 2, pushing 7 saves 2 and stores 7, and the pop brings 2 back.
    if (value != -1) r.value = value;
}

void GfxDevice::PopState(int id) {
    assert(id >= 0 && id < static_cast<int>(rstates.size()) && "type >= 0 && type < rstates.size()");
    RenderStateRecord& r = rstates[static_cast<size_t>(id)];
    assert(r.saved.size() > 1 && "PopState without a matching PushState");
    // A size of 1 means that no push is outstanding. Where asserts are compiled out, this return
    // is what protects the bottom entry.
    if (r.saved.size() <= 1) return;  // the base entry stays
    r.value = r.saved.back();
    r.saved.pop_back();
}

int GfxDevice::SetDisplayMode(bool windowed, int width, int height, int bitsPerPixel, int backBuffers, bool vsync) {
    fullScreen = !windowed;
    modeWidth = width;
    modeHeight = height;
    modeBitsPerPixel = bitsPerPixel;
    modeBackBuffers = backBuffers;
    modeVSync = vsync;
    return 0;
}

bool GfxDevice::IsSphereVisible(const Matrix4& m, const Vector3& centre, float r, float k) {
    const Viewport& vp = viewports[currentViewport];
    const Vector3 p = m.Transform(centre);
    // Hidden when even the farthest point of the sphere lies before the near plane: p.z = -3 and r
    // = 3.5 reach 0.5, short of a near distance of 1.
    if (r + p.z < vp.near) return false;
    // The viewport's far distance is not used; this is the only far limit. With k = 1 and r = 2,
    // spheres whose centre is beyond 128 are culled.
    if (k != 0.0f && p.z > k * r * 64.0f) return false;
    if (vp.orthographic) {
        // An orthographic view is fov units wide (and as high as its shape gives) at every depth.
        const float halfWidth = std::fabs(vp.fov) * 0.5f;
        // A view 100 units wide in a 640 x 480 viewport has half sizes 50 and 37.5. A zero width
        // falls back to a square view, avoiding the division.
        const float halfHeight = vp.width > 0 ? halfWidth * static_cast<float>(vp.height) / static_cast<float>(vp.width) : halfWidth;
        return std::fabs(p.x) - r <= halfWidth && std::fabs(p.y) - r <= halfHeight;
    }
    // The scaled centre may lie outside half the depth by at most r. With scaleX 1, p.z = 10 and r
    // = 1, p.x passes up to 6. The absolute value keeps the bound positive for a centre behind the
    // camera.
    const float e = std::fabs(p.z * 0.5f);
    if (std::fabs(p.y * vp.scaleY) - r > e) return false;
    if (std::fabs(p.x * vp.scaleX) - r > e) return false;
    return true;
}

namespace {

Matrix4 full_transform(GfxDevice& d) {
    Matrix4 world, view, projection;
    d.GetWorld(world);
    d.GetView(view);
    d.GetProjection(projection);
    return world * view * projection;
}

}  // namespace

void GfxDevice::Project(Vector3& out, const Vector3& world) {
    const Vector3 h = full_transform(*this).Transform(world);
    const Viewport& vp = viewports[currentViewport];
    // The perspective divide. A point whose w is 0 has no window position, and the results are
    // then not finite.
    const float nx = h.x / h.w, ny = h.y / h.w, nz = h.z / h.w;
    // Maps -1..1 onto the viewport: nx = 0.5 in a viewport 640 wide at x = 0 gives 480. Depth goes
    // from -1..1 to 0..1.
    out = Vector3((nx + 1.0f) / 2.0f * static_cast<float>(vp.width) + static_cast<float>(vp.x),
                  (ny + 1.0f) / 2.0f * static_cast<float>(vp.height) + static_cast<float>(vp.y),
                  (nz + 1.0f) / 2.0f);
}

void GfxDevice::Unproject(Vector3& out, const Vector3& screen) {
    const Viewport& vp = viewports[currentViewport];
    // Undoes the mapping in Project, so 480 in the same viewport gives 0.5 again. The viewport's
    // width and height must not be 0.
    const Vector3 n((screen.x - static_cast<float>(vp.x)) * 2.0f / static_cast<float>(vp.width) - 1.0f,
                    (screen.y - static_cast<float>(vp.y)) * 2.0f / static_cast<float>(vp.height) - 1.0f,
                    screen.z * 2.0f - 1.0f);
    Matrix4 inverse;
    inverse.Invert(full_transform(*this));
    const Vector3 h = inverse.Transform(n);
    // The inverse of a projection also yields a w other than 1, so the divide is needed here too.
    out = Vector3(h.x / h.w, h.y / h.w, h.z / h.w);
}

std::unique_ptr<GfxBitmap> GfxDevice::LoadBitmap(const char* path, int& w, int& h, bool& alpha) {
    // Cleared up front because only ReadTga sets it; BMP and PCX pictures report no alpha.
    alpha = false;
    if (!path) return nullptr;
    const char* name = std::strrchr(path, '\\');
    name = name ? name + 1 : path;
    const GfxShellServices& shell = gfx_shell_services();
    std::vector<uint8_t> bytes;
    // The supplemental archive is asked only when the main one does not supply the file, so a name
    // present in both comes from the main one.
    const bool found = shell.read_file && ((mainArchive > 0 && shell.read_file(mainArchive, name, bytes)) ||
                                           (supplementalArchive > 0 && shell.read_file(supplementalArchive, name, bytes)));
    loadError.clear();
    if (!found) {
        loadError = "not in the resource libraries";
        return nullptr;
    }
    // The contents decide the format, not the file extension. TGA comes last because the format
    // has no signature at its start to tell it apart.
    if (auto b = ReadBmp(bytes.data(), bytes.size(), w, h)) return b;
    if (auto b = ReadPcx(bytes.data(), bytes.size(), w, h)) return b;
    if (auto b = ReadTga(bytes.data(), bytes.size(), w, h, alpha)) return b;
    GfxLog.Write("file");
    GfxLog.Write("is not a TGA, BMP or PCX bitmap");
    loadError = "damaged: it reads as no TGA, BMP or PCX picture";
    return nullptr;
}
