// Screen shots and movie capture of the editor's view.
#include "studio/studio_capture.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gfx/GfxD3D.h"
#include "gfx/gfxdebug.h"
#include "platform/appkit/appkit.h"
#include "platform/clock.h"
#include "platform/debugout.h"
#include "platform/file_open.h"
#include "platform/file_replace.h"
#include "platform/fs.h"
#include "studio/zqStudio.h"

namespace appkit = plat::appkit;
namespace d3d = plat::d3d;

int ScreenShotCounter = 0;

namespace {

std::string numbered_name(const std::string& folder, const char* stem, int number, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%3.3i%s", stem, number, extension);
    return folder + "/" + name;
}

// A name is taken when anything has it: a file, a folder, a pipe, a link (even one that leads
// nowhere, which a write would follow out of the folder). Nothing is opened to find out.
bool name_taken(const std::string& path) { return plat::fs_exists(path); }

}  // namespace

std::FILE* studio_photo_create(const std::string& shotsFolder, int& counter, std::string& path, std::string* why) {
    // Made new, never over anything: whatever has a name (another editor's photo, made a moment
    // ago; a pipe; a link) passes the number on to the next.
    for (int tries = 0;; ++tries, ++counter) {
        path = numbered_name(shotsFolder, "photo", counter, ".tga");
        plat::FileOpen made = plat::FileOpen::ok;
        std::FILE* f = plat::file_fopen(path, plat::open_write | plat::open_new | plat::open_plain, why, &made);
        if (f || made != plat::FileOpen::exists || tries == 10000) return f;
    }
}

bool studio_save_screen_shot(GfxD3D& g, std::string& path) {
    path = numbered_name(ShotsFolder, "photo", ScreenShotCounter, ".tga");
    std::vector<uint8_t> picture;
    if (!g.ScreenShotPicture(picture)) {
        ++ScreenShotCounter;
        return false;
    }
    std::string why;
    std::FILE* f = studio_photo_create(ShotsFolder, ScreenShotCounter, path, &why);
    ++ScreenShotCounter;
    bool written = f != nullptr;
    if (f) {
        errno = 0;
        const bool whole = std::fwrite(picture.data(), 1, picture.size(), f) == picture.size();
        int e = errno;
        written = std::fclose(f) == 0 && whole;
        if (!written) {
            if (e == 0) e = errno ? errno : EIO;
            why = std::string("it could not be written whole (") + std::strerror(e) + ")";
            ::unlink(path.c_str());  // only our own file, made just now
        }
    }
    if (!written) {
        plat::file_refusal_report(path, why);
        return false;
    }
    GfxLog.Write2("Screen shot: ", path);
    return true;
}

void studio_screen_shot_failed(const std::string& path) {
    appkit::MessageBox("Can't write the screen shot " + path, "Screen Shot", appkit::MB_ICONERROR);
}

std::string studio_movie_path(const std::string& shotsFolder, int& number) {
    for (;; ++number) {
        const std::string path = numbered_name(shotsFolder, "movie", number, ".avi");
        if (name_taken(path)) continue;
        const std::string temporary = path + ".new";
        if (!name_taken(temporary)) return path;
        // A film's temporary that nobody records into is what an editor that ended while recording
        // (killed, or the machine stopped) left: it is removed and named, and its number is free.
        // Another editor's film keeps its number; a leftover that cannot be removed is named with
        // the reason.
        std::string why;
        switch (plat::fs_temporary_leftover_remove(temporary, &why)) {
            case plat::TemporaryLeft::removed:
                plat::file_refusal_report(temporary, "an unfinished film left by an editor that ended while recording it; removed");
                return path;
            case plat::TemporaryLeft::stuck: plat::file_refusal_report(path, why); break;
            case plat::TemporaryLeft::none:
            case plat::TemporaryLeft::in_use: break;
        }
    }
}

void movie_half_frame(const uint8_t* source, uint32_t pitch, int width, int height, int bytesPerPixel,
                      uint32_t stride, std::vector<uint8_t>& out) {
    const int w = movie_frame_length(width), h = movie_frame_length(height);
    const size_t bp = static_cast<size_t>(bytesPerPixel);
    out.assign(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
    for (int r = 0; r < h; ++r) {
        // Stored row r counts from the bottom; it shows source row 2 (h - 1 - r) counted from the top.
        const uint8_t* from = source + static_cast<size_t>(2 * (h - 1 - r)) * pitch;
        uint8_t* to = out.data() + static_cast<size_t>(r) * stride;
        for (int c = 0; c < w; ++c) {
            const uint8_t* p = from + static_cast<size_t>(2 * c) * bp;
            uint8_t* q = to + static_cast<size_t>(c) * bp;
            if (bp == 2) {
                const uint16_t v = movie_pixel_555(static_cast<uint16_t>(p[0] | (p[1] << 8)));
                q[0] = static_cast<uint8_t>(v);
                q[1] = static_cast<uint8_t>(v >> 8);
            } else {
                for (size_t k = 0; k < bp; ++k) q[k] = p[k];
            }
        }
    }
}

uint32_t movie_frame_position(int64_t elapsedMs) {
    if (elapsedMs <= 0) return 0;
    return static_cast<uint32_t>(static_cast<double>(elapsedMs) * 0.025);
}

// --- The compressor chooser ---

CompressorDialog::CompressorDialog() : Dialog("Video Compression") { AddList(kList, "Compressor:", nullptr); }

bool CompressorDialog::OnInitDialog() {
    ListReset(kList);
    ListAdd(kList, kUncompressed, 0);
    ListChoose(kList, 0);
    return Dialog::OnInitDialog();
}

// --- The capture ---

MovieCapture& Movie() {
    static MovieCapture capture;
    return capture;
}

void MovieCapture::Release() {
    writer_.reset();  // an unfinished film is removed with its writer
    frame_.clear();
    frame_.shrink_to_fit();
    recording = false;
}

bool MovieCapture::Start(GfxD3D& g) {
    if (recording) return true;
    Release();
    d3d::SurfaceDesc desc;
    if (!g.pddsTarget || d3d::failed(g.pddsTarget->GetDesc(desc))) {
        appkit::MessageBox("Can't create AVI stream of that type");
        return false;
    }
    bits = static_cast<int>(desc.pixel_format.bit_count);
    frameWidth = movie_frame_length(static_cast<int>(desc.width));
    frameHeight = movie_frame_length(static_cast<int>(desc.height));
    plat::AviVideoFormat format;
    format.width = frameWidth;
    format.height = frameHeight;
    format.bits = bits;
    format.rate = 25;
    format.scale = 1;
    plat::AviResult result;
    // The film is made under a free number. Another editor filming into the same folder may take
    // the number between the choice and the making (its temporary then has the name): the next
    // free number is tried. Anything else refuses the film by name.
    int number = 0;
    for (int tries = 0;; ++tries) {
        path = studio_movie_path(ShotsFolder, number);
        writer_ = plat::avi_create(path, format, nullptr, &result);
        if (writer_ || result.error == plat::AviError::BadArgument) break;
        if (tries == 100 || !(name_taken(path) || name_taken(path + ".new"))) break;
    }
    if (!writer_) {
        if (result.error == plat::AviError::BadArgument) {
            GfxLog.Write(result.message);
            appkit::MessageBox("Can't create AVI stream of that type");
        } else {
            // Named with the reason on standard error and in the log (the refusal hook), then in
            // the message.
            const std::string why =
                result.message.rfind(path + ": ", 0) == 0 ? result.message.substr(path.size() + 2) : result.message;
            plat::file_refusal_report(path, why);
            appkit::MessageBox("Can't create file " + path + " for writing");
        }
        return false;
    }
    CompressorDialog chooser;
    if (chooser.DoModal() != appkit::IDOK || chooser.ListChosen(CompressorDialog::kList) < 0) {
        Release();
        appkit::MessageBox("User canceled");
        return false;
    }
    stride_ = ((static_cast<uint32_t>(frameWidth) * static_cast<uint32_t>(bits) + 31) / 32) * 4;
    framesWritten = 0;
    // The film starts now, once the compressor is chosen: the time the chooser stood open is
    // not in it.
    startTime = plat::clock_ms();
    recording = true;
    GfxLog.Write2("Movie started: ", path);
    return true;
}

void MovieCapture::Stop() {
    if (!recording) return;
    const plat::AviResult result = plat::avi_finish(*writer_);
    // Stopped before anything is said: the message box keeps the view drawing, and a frame drawn
    // meanwhile must not go to a film that has ended.
    Release();
    if (!result.ok()) {
        GfxLog.Write(result.message);
        appkit::MessageBox("Can't write the film " + path);
    } else {
        GfxLog.Write2("Movie written: ", path);
    }
}

bool MovieCapture::Fail(const std::string& message) {
    // The capture ends first, so that nothing is recorded while the message is up.
    Stop();
    appkit::MessageBox(message);
    return false;
}

bool MovieCapture::WriteFrame(GfxD3D& g, int64_t now) {
    if (!recording) return false;
    d3d::Surface* target = g.pddsTarget;
    d3d::SurfaceDesc desc;
    d3d::LockedRect locked;
    if (!target || d3d::failed(target->GetDesc(desc)) ||
        d3d::failed(target->Lock(nullptr, locked, d3d::kLockWait | d3d::kLockReadOnly))) {
        return Fail("Can't lock surface!");
    }
    // A target that changed size since the start is copied within the film's frame.
    const int w = std::min(static_cast<int>(desc.width), frameWidth * 2);
    const int h = std::min(static_cast<int>(desc.height), frameHeight * 2);
    const int bp = static_cast<int>((desc.pixel_format.bit_count + 7) / 8);
    if (bp == (bits + 7) / 8) movie_half_frame(static_cast<const uint8_t*>(locked.bits), locked.pitch, w, h, bp, stride_, frame_);
    frame_.resize(static_cast<size_t>(stride_) * static_cast<size_t>(frameHeight), 0);
    if (d3d::failed(target->Unlock())) {
        return Fail("Can't unlock surface!");
    }
    // The first frame opens the film; later ones fall on their real-time place, so the film
    // plays at the speed it was drawn at. A place already written keeps its frame.
    const uint32_t position = framesWritten == 0 ? 0 : movie_frame_position(now - startTime);
    const plat::AviResult result = plat::avi_write_frame_raw_at(*writer_, position, frame_.data(), frame_.size());
    if (!result.ok()) {
        // A full disk, say: the film cannot be finished either. It is given up (its temporary
        // removed) and the one message says why the capture stopped.
        GfxLog.Write(result.message);
        framesWritten = 0;
        Release();
        appkit::MessageBox("Can't write frame to stream!");
        return false;
    }
    ++framesWritten;
    plat::debug_output("movie frame: " + std::to_string(position) + "\n");
    return true;
}
