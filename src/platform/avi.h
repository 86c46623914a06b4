// AVI films: a reader and a writer for RIFF AVI files with uncompressed DIB frames of 8, 16, 24
// or 32 bits per pixel and PCM sound (8 or 16 bits, any channel count up to 8).
//
// Films are outside input. The reader checks every chunk, size, count and index entry against
// the file when it opens it, and refuses a damaged file with an AviError and a message naming
// the file; nothing is read past the file's end. It uses the first video and the first audio
// stream. Without an idx1 index it scans the movi list instead. A frame chunk of size 0 repeats
// the picture of the frame before it. Palette-change chunks are ignored.
//
// Pixel words: "BGRA" pixels are 4 bytes each (blue, green, red, alpha), rows top-down and
// packed; "stored" pixels are the DIB as the file holds it: rows padded to 4 bytes, bottom-up
// unless the film says top-down, 16-bit pixels as x-5-5-5, 24-bit as blue, green, red.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class AviError {
    None,
    OpenFailed,     // the file cannot be found, opened or created
    ReadFailed,     // the operating system failed a read
    WriteFailed,    // the operating system failed a write, or the film would pass 4 GB
    NotAvi,         // not a RIFF file of form "AVI "
    Truncated,      // a chunk or list runs past the end of its parent or of the file
    BadChunk,       // a chunk's size or nesting makes no sense (list too short, too deep, ...)
    MissingChunk,   // "hdrl", "avih", "strh", "strf" or "movi" is absent
    BadHeader,      // a header field is out of range (sizes, rates, palette, block align, ...)
    Unsupported,    // non-PCM sound, a sound sample size we do not read
    VideoUnsupported,  // compressed video, or frames of a bit depth we do not read
    BadIndex,       // an idx1 entry does not point at the chunk it names
    BadFrame,       // a frame chunk has the wrong size, or a frame has no picture to repeat
    CountMismatch,  // a header's frame or sample count disagrees with the chunks present
    NoStream,       // the film has no video or audio stream (or not the one asked for)
    OutOfRange,     // a frame number or sample range beyond the stream
    BadArgument,    // a caller's format or buffer does not fit
};

// Outcome of an operation: error None on success; message names the file and the fault.
struct AviResult {
    AviError error = AviError::None;
    std::string message;
    bool ok() const { return error == AviError::None; }
};

// Short English name of an error kind ("Truncated").
const char* avi_error_name(AviError error);

// Video stream description.
struct AviVideoInfo {
    uint32_t frame_count = 0;            // frames in the stream
    uint32_t rate = 0, scale = 1;        // frames per second = rate / scale
    int32_t width = 0, height = 0;       // pixels (height always positive)
    int bits = 0;                        // 8, 16, 24 or 32 bits per stored pixel
    bool bottom_up = true;               // stored row order (false: first stored row is the top)
    uint32_t stride = 0;                 // bytes per stored row (a multiple of 4)
    uint32_t frame_bytes = 0;            // stride * height: bytes of one stored frame
    std::vector<uint32_t> palette;       // 8-bit films: colours as 0xAARRGGBB (alpha 255)
};

// Audio stream description (PCM).
struct AviAudioInfo {
    uint16_t channels = 0;               // 1 mono, 2 stereo, ...
    uint32_t samples_per_second = 0;     // sample frames per second (Hz)
    uint16_t bits = 0;                   // 8 (unsigned) or 16 (signed) bits per channel sample
    uint16_t block_align = 0;            // bytes per sample frame (all channels) = stream sample size
    uint32_t sample_count = 0;           // sample frames in the stream
};

struct AviInfo {
    bool has_video = false;
    AviVideoInfo video;
    bool has_audio = false;
    AviAudioInfo audio;
};

class AviReader;
struct AviReaderDeleter { void operator()(AviReader* r) const; };
using AviReaderPtr = std::unique_ptr<AviReader, AviReaderDeleter>;

// Opens and checks a film by Windows-style name (any case). Null on failure, with result set.
AviReaderPtr avi_open_file(std::string_view name, AviResult* result);
// Opens and checks a film held in memory (the bytes are copied); label names it in messages.
AviReaderPtr avi_open_memory(const uint8_t* data, size_t size, std::string_view label, AviResult* result);
// The film's streams.
const AviInfo& avi_info(const AviReader& reader);
// Frame number (from 0) shown ms milliseconds after the start: ms * rate / (scale * 1000).
uint32_t avi_frame_at_ms(const AviVideoInfo& video, int64_t ms);
// Frame (from 0) as width * height BGRA pixels, top row first, alpha 255.
AviResult avi_read_frame_bgra(AviReader& reader, uint32_t frame, std::vector<uint8_t>& out);
// Frame (from 0) as its frame_bytes stored bytes (see the top of this header).
AviResult avi_read_frame_raw(AviReader& reader, uint32_t frame, std::vector<uint8_t>& out);
// Sample frames [first, first + count) of the audio stream as count * block_align PCM bytes.
AviResult avi_read_audio(AviReader& reader, uint32_t first, uint32_t count, std::vector<uint8_t>& out);

// Format of a film to write.
struct AviVideoFormat {
    int32_t width = 0, height = 0;       // pixels, 1..32768
    int bits = 24;                       // 8, 16, 24 or 32 bits per stored pixel
    bool top_down = false;               // store the top row first (negative DIB height)
    uint32_t rate = 25, scale = 1;       // frames per second = rate / scale
    std::vector<uint32_t> palette;       // 8-bit films: 1..256 colours as 0x00RRGGBB
};
struct AviAudioFormat {
    uint16_t channels = 1;               // 1..8
    uint32_t samples_per_second = 22050; // Hz
    uint16_t bits = 16;                  // 8 or 16
};

class AviWriter;
struct AviWriterDeleter { void operator()(AviWriter* w) const; };  // unfinished: file removed
using AviWriterPtr = std::unique_ptr<AviWriter, AviWriterDeleter>;

// Starts a film under a Windows-style name (its folder must exist), with sound when audio is
// given. The film is written into the replacing writer's temporary "<file>.new" (platform/
// file_replace.h: made new and locked, never through a link, a pipe or a device; another
// program's temporary still being written refuses the start) and appears under its name only
// when avi_finish succeeds. Null on failure, the reason in result.
AviWriterPtr avi_create(std::string_view name, const AviVideoFormat& video, const AviAudioFormat* audio,
                        AviResult* result);
// Appends one frame of frame_bytes stored bytes (rows padded to 4 bytes, in the film's row order).
AviResult avi_write_frame_raw(AviWriter& writer, const uint8_t* pixels, size_t bytes);
// Appends one frame given as width * height BGRA pixels, top row first (16, 24 and 32-bit films;
// 16-bit films keep the top 5 bits of each colour, 32-bit films store the fourth byte as given).
AviResult avi_write_frame_bgra(AviWriter& writer, const uint8_t* bgra);
// Stores stored-format pixels as frame number position (from 0): skipped positions become
// empty chunks that repeat the frame before; a position already written is left as it is.
AviResult avi_write_frame_raw_at(AviWriter& writer, uint32_t position, const uint8_t* pixels, size_t bytes);
// Appends PCM bytes (whole sample frames) to the audio stream, interleaved after the last frame.
AviResult avi_write_audio(AviWriter& writer, const uint8_t* pcm, size_t bytes);
// Frames written so far (including empty ones).
uint32_t avi_frames_written(const AviWriter& writer);
// Writes the idx1 index and the final header counts, and moves the film to its name.
AviResult avi_finish(AviWriter& writer);

}  // namespace plat
