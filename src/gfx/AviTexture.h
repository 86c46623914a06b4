// AviTexture: plays the video stream of an AVI clip into an ordinary renderer texture. The owner
// creates a texture of the clip's size, opens the clip by its bare name (the file
// <start folder>\gfx\avi\<name>.avi, any case) and asks for the frame of the elapsed time; the
// frame is decoded and its pixels converted straight into the locked texture.
//
// Clips are outside input: the platform reader (platform/avi.h) checks them when they open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/avi.h"

// The folder the game or the editor started in; clips are read from its gfx\avi folder. Empty
// (the default) means the current folder at the first use.
void SetGfxStartFolder(const std::string& folder);
const std::string& GfxStartFolder();

// Results of AviTexture::Open.
enum AviOpenResult : int { AVI_OPEN_OK = 0, AVI_NO_STREAM = 1, AVI_NO_FRAME_READER = 2, AVI_NO_INFO = 3,
                           AVI_NO_FIRST_FRAME = 4 };
// Results of AviTexture::CopyFrame.
enum AviCopyResult : int { AVI_COPY_OK = 0, AVI_NOT_OPEN = 1, AVI_BAD_FRAME = 2, AVI_NO_LOCK = 3,
                           AVI_NO_TEXTURE = 4 };

class AviTexture {
public:
    AviTexture() = default;
    ~AviTexture() { Close(); }
    AviTexture(const AviTexture&) = delete;
    AviTexture& operator=(const AviTexture&) = delete;

    // Opens the clip by bare name (no folder, no extension); a result of AviOpenResult, each
    // failure written to the graphics debug log and leaving the object closed.
    int Open(const char* clipName);
    // Closes the clip; 0.
    int Close();
    // Decodes frame into the texture: a frame at or past the clip's length is reduced by the
    // length with wrap (the clip loops), and without wrap (or in a clip of no frames) nothing is
    // copied and the result is 0. A result of AviCopyResult otherwise.
    int CopyFrame(int texture, uint32_t frame, bool wrap);

    bool IsOpen() const { return open; }
    uint32_t Length() const { return length; }
    // Frames per second of the clip (0 when closed).
    double Rate() const { return scale ? static_cast<double>(rate) / scale : 0.0; }

    int width = 0, height = 0;
    int pixelFormat = 6;       // 4 for 16-bit frames, 5 for 24-bit, 6 for 32-bit
    std::string name;          // the owner's
    uint32_t length = 0, rate = 0, scale = 1;

private:
    bool open = false;
    plat::AviReaderPtr reader;
    plat::AviVideoInfo video;
    std::vector<uint8_t> stored;
};

// The file name of a clip: <start folder>\gfx\avi\<name>.avi. Empty when name is not a bare name
// (empty, or holding a folder separator, a drive colon or "..").
std::string AviClipPath(const char* name);

// Converts count pixels of a stored frame (rows in the file's order, from its first pixel) into
// texels of bytesPerTexel bytes: 2 = 5-6-5, 3 = blue, green, red, 4 = blue, green, red, alpha 255.
// Frame pixels are read by their own size (8-bit through the palette, 16-bit as x-5-5-5).
void ConvertAviPixels(const uint8_t* stored, const plat::AviVideoInfo& video, uint8_t* texels, int bytesPerTexel,
                      size_t count);
