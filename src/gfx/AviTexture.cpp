// AviTexture: clip frames into textures.
#include "gfx/AviTexture.h"

#include <algorithm>
#include <cstring>

#include "gfx/GfxD3D.h"
#include "gfx/gfxdebug.h"
#include "platform/fs.h"

namespace {

// The string is a function-local static, built on the first call, so SetGfxStartFolder also works
// when called from another file's static initialisation.
std::string& start_folder_slot() {
    static std::string folder;
    return folder;
}

// Drops the low 3, 2 and 3 bits of red, green and blue. For example b 0xFF, g 0x80, r 0x10 gives
// 0x1000 | 0x0400 | 0x001F = 0x141F.
uint16_t to565(uint8_t b, uint8_t g, uint8_t r) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

}  // namespace

void SetGfxStartFolder(const std::string& folder) { start_folder_slot() = folder; }

const std::string& GfxStartFolder() {
    // Held by reference so the folder found below is stored: a later change of the current
    // directory does not move the clips. Setting an empty folder makes the next call look it up
    // again.
    std::string& f = start_folder_slot();
    if (f.empty()) f = plat::fs_current_directory();
    return f;
}

std::string AviClipPath(const char* name) {
    if (!name || !*name) return {};
    const std::string n(name);
    // The name is pasted into a path, so one that could lead out of the clip folder gives an empty
    // path, which Open reports as AVI_NO_STREAM. Two dots are refused anywhere, even inside a name
    // such as "a..b".
    if (n.find_first_of("\\/:") != std::string::npos || n.find("..") != std::string::npos) return {};
    return GfxStartFolder() + "\\gfx\\avi\\" + n + ".avi";
}

void ConvertAviPixels(const uint8_t* stored, const plat::AviVideoInfo& video, uint8_t* texels, int bytesPerTexel,
                      size_t count) {
    const int bpp = video.bits / 8;
    // At least 1, because the loop divides by it.
    const auto width = static_cast<size_t>(std::max(1, video.width));
    for (size_t i = 0; i < count; ++i) {
        // Pixel i lies in row i / width at column i % width. With width 100, 24 bits and a stride
        // of 304, pixel 205 is row 2, column 5, at byte 608 + 15 = 623. Stepping by stride skips
        // any padding at the end of a row.
        const uint8_t* p = stored + (i / width) * video.stride + (i % width) * static_cast<size_t>(std::max(1, bpp));
        uint8_t b = 0, g = 0, r = 0;
        if (video.bits == 8) {
            // An index past the end of the palette becomes black instead of reading beyond it.
            const uint32_t c = p[0] < video.palette.size() ? video.palette[p[0]] : 0;
            b = static_cast<uint8_t>(c);
            g = static_cast<uint8_t>(c >> 8);
            r = static_cast<uint8_t>(c >> 16);
        } else if (video.bits == 16) {
            // The value is stored low byte first. Each 5-bit channel is shifted up by 3, so the
            // brightest value 31 becomes 248, not 255.
            const unsigned v = p[0] | (p[1] << 8);
            b = static_cast<uint8_t>((v & 0x1F) << 3);
            g = static_cast<uint8_t>(((v >> 5) & 0x1F) << 3);
            r = static_cast<uint8_t>(((v >> 10) & 0x1F) << 3);
        } else {
            b = p[0];
            g = p[1];
            r = p[2];
        }
        // Texels are written one after another with no gap between rows, unlike the source rows.
        uint8_t* t = texels + i * static_cast<size_t>(bytesPerTexel);
        switch (bytesPerTexel) {
        case 2: {
            const uint16_t v = to565(b, g, r);
            t[0] = static_cast<uint8_t>(v);
            t[1] = static_cast<uint8_t>(v >> 8);
            break;
        }
        case 3: t[0] = b; t[1] = g; t[2] = r; break;
        case 4: t[0] = b; t[1] = g; t[2] = r; t[3] = 0xFF; break;
        default: break;
        }
    }
}

int AviTexture::Open(const char* clipName) {
    Close();
    // Each failure after this point leaves through here, so a half-opened reader is released
    // before the code is returned.
    auto fail = [this](int code, const char* message, const std::string& detail) {
        GfxLog.Write2(message, detail.empty() ? std::string() : " " + detail);
        Close();
        return code;
    };
    const std::string path = AviClipPath(clipName);
    if (path.empty()) return fail(AVI_NO_STREAM, "Can't open AVI stream", clipName ? clipName : "");
    plat::AviResult result;
    reader = plat::avi_open_file(path, &result);
    // A clip whose video stream is there but whose frames the reader cannot decode has no frame
    // decoder; a missing or damaged file, or one without video, has no stream.
    if (!reader && result.error == plat::AviError::VideoUnsupported)
        return fail(AVI_NO_FRAME_READER, "Can't open AVI frame", result.message);
    if (!reader) return fail(AVI_NO_STREAM, "Can't open AVI stream", result.message);
    const plat::AviInfo& info = plat::avi_info(*reader);
    if (!info.has_video) return fail(AVI_NO_STREAM, "Can't open AVI stream", path);
    // CopyFrame works from this description of the stored frame: its stride, depth, palette and
    // byte size.
    video = info.video;
    if (video.width <= 0 || video.height <= 0 || video.stride == 0)
        return fail(AVI_NO_INFO, "Can't get AVI stream info", path);
    // Frame 0 must be there and readable: a clip of no frames has no picture to show.
    if (video.frame_count == 0) return fail(AVI_NO_FIRST_FRAME, "Can't get AVI frame", path + ": no frames");
    // Reading frame 0 now makes an undecodable clip fail at opening rather than at the first draw.
    // The buffer is reused by CopyFrame.
    const plat::AviResult first = plat::avi_read_frame_raw(*reader, 0, stored);
    if (!first.ok()) return fail(AVI_NO_FIRST_FRAME, "Can't get AVI frame", first.message);
    switch (video.bits) {
    case 16: pixelFormat = 4; break;
    case 24: pixelFormat = 5; break;
    case 32: pixelFormat = 6; break;
    default: break;
    }
    width = video.width;
    height = video.height;
    length = video.frame_count;
    rate = video.rate;
    scale = video.scale;
    // Set last, so CopyFrame accepts the object only after every check has passed.
    open = true;
    return AVI_OPEN_OK;
}

int AviTexture::Close() {
    reader.reset();
    open = false;
    stored.clear();
    return 0;
}

// Everything that can fail is done before the texture is locked, so one unlock at the end is
// enough.
int AviTexture::CopyFrame(int texture, uint32_t frame, bool wrap) {
    if (texture < 0) {
        GfxLog.Write("Attempt to write to empty surface!");
        return AVI_NO_TEXTURE;
    }
    if (!open || !reader) {
        GfxLog.Write("Trying to read uninitialized AVI stream!");
        return AVI_NOT_OPEN;
    }
    if (frame >= length) {
        if (!wrap || length == 0) return AVI_COPY_OK;
        // In a clip of 50 frames, frame 120 becomes frame 20.
        frame %= length;
    }
    const plat::AviResult r = plat::avi_read_frame_raw(*reader, frame, stored);
    // The size is checked as well as the result, because the conversion reads the buffer without
    // bounds checks of its own.
    if (!r.ok() || stored.size() < video.frame_bytes) {
        GfxLog.Write2("Can't get AVI frame", r.message.empty() ? std::string() : " " + r.message);
        return AVI_BAD_FRAME;
    }
    GfxD3D* g = RendererList;
    int format = 0, bytesPerTexel = 0;
    void* px = g ? g->LockTexture(texture, &format, &bytesPerTexel) : nullptr;
    if (!px) {
        GfxLog.Write("Can't lock texture surface");
        return AVI_NO_LOCK;
    }
    // A texture smaller than the clip takes as many texels as it holds.
    const size_t texels = static_cast<size_t>(std::max(0, g->GetTextureWidth(texture))) *
                          static_cast<size_t>(std::max(0, g->GetTextureHeight(texture)));
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The smaller count bounds both buffers: a 64 x 64 texture takes 4096 of the 76800 pixels of a
    // 320 x 240 clip. Other texel sizes leave the texture unchanged, but it must still be
    // unlocked.
    if (bytesPerTexel >= 2 && bytesPerTexel <= 4)
        ConvertAviPixels(stored.data(), video, static_cast<uint8_t*>(px), bytesPerTexel, std::min(texels, pixels));
    g->UnlockTexture(texture, px);
    return AVI_COPY_OK;
}
