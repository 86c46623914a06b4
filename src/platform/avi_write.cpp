// AVI writer: streams chunks into the replacing writer's temporary beside the target (made new,
// locked, never through a link, a pipe or a device), then writes the idx1 index, rewrites the
// headers with the final counts and renames the file into place.
#include "platform/avi.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/avi_riff.h"
#include "platform/file_replace.h"
#include "platform/fs.h"

namespace plat {

using riff::fourcc;
using riff::put16;
using riff::put32;

namespace {

constexpr uint64_t kMaxFileBytes = 0xFFFFFFFFull;  // RIFF sizes are 32 bits
constexpr uint32_t kVideoStream = 0, kAudioStream = 1;

// One 16-byte idx1 record. The offset counts from the "movi" type code, not from the start of the
// file, and size leaves out the chunk's header and pad byte.
struct IndexEntry {
    uint32_t id, flags, offset, size;
};

}  // namespace

// State of one film between avi_create and avi_finish. avi_create checks the formats, fills the
// fields and writes a provisional header; add_chunk appends each frame or sound block and
// remembers it in index; avi_finish writes that index and then the header again with the real
// counts. The stream pointer file doubles as the open test: it is null before the temporary exists
// and again once finishing has been tried.
class AviWriter {
public:
    std::string name;        // as the caller gave it, for messages
    FileReplace out;         // the temporary the film is written into until it is finished
    FILE* file = nullptr;    // out's stream while the film is written
    AviVideoFormat video;
    bool has_audio = false;
    AviAudioFormat audio;
    // Bytes of one sample frame across the channels: 16-bit stereo gives 2 * 16 / 8 = 4. It stays
    // 0 without sound, so has_audio must be checked before dividing by it.
    uint16_t block_align = 0;
    // stride includes the row padding: a 24-bit row 5 pixels wide has 15 bytes and is stored in
    // 16. frame_bytes is stride times height, the exact size a raw frame must have.
    uint32_t stride = 0, frame_bytes = 0;
    uint64_t pos = 0;        // bytes written so far
    uint64_t movi_pos = 0;   // of the movi list's "LIST"
    std::vector<IndexEntry> index;
    // Counts the empty chunks that fill gaps as well as frames with pixels, so it is also the
    // position of the next frame.
    uint32_t frames = 0;
    uint64_t audio_blocks = 0;
    uint32_t largest_audio_chunk = 0;
    bool finished = false;
    int failure = 0;  // the system's reason of the last write that failed
    std::string failure_text() const { return std::strerror(failure ? failure : EIO); }

    // An unfinished film's temporary goes with its writer (out's destructor).

    AviResult error(AviError e, const std::string& what) const { return AviResult{e, name + ": " + what}; }

    // The whole header up to and including the movi list's type, with the current counts.
    std::vector<uint8_t> header(uint64_t file_bytes, uint64_t movi_bytes) const {
        // The length of the result depends only on has_audio, the bit depth and the palette size,
        // which are fixed once the film is created. That lets avi_finish write a second header
        // exactly over the first; a field whose length varied with the counts would overwrite the
        // first chunks or leave a gap.
        std::vector<uint8_t> h;
        // Writes the id and a zero size, and returns where that size sits so that chunk_end can
        // patch it. Nesting works because each caller keeps its own position.
        auto chunk_start = [&](const char (&id)[5]) {
            put32(h, fourcc(id));
            size_t at = h.size();
            put32(h, 0);
            return at;
        };
        // The size covers what follows the size field, hence the 4 taken off. No pad byte is added
        // here, since the header's chunks all have an even length.
        auto chunk_end = [&](size_t at) { riff::set32(h, at, static_cast<uint32_t>(h.size() - at - 4)); };
        uint32_t audio_rate = has_audio ? audio.samples_per_second * block_align : 0;
        // Worked in 64 bits: the product of frame size and rate can pass 32 bits, and the sum is
        // capped only when it is stored.
        uint64_t video_rate = static_cast<uint64_t>(frame_bytes) * video.rate / video.scale;

        put32(h, fourcc("RIFF"));
        // A RIFF size leaves out its own id and size field. With the 0 passed by avi_create this
        // wraps to 0xFFFFFFF8, a placeholder until avi_finish supplies the real length.
        put32(h, static_cast<uint32_t>(file_bytes - 8));
        put32(h, fourcc("AVI "));
        size_t hdrl = chunk_start("LIST");
        put32(h, fourcc("hdrl"));
        size_t avih = chunk_start("avih");
        // Truncated to whole microseconds: rate 30000 with scale 1001 gives 33366. The exact ratio
        // is kept in the stream header below.
        put32(h, static_cast<uint32_t>(1000000ull * video.scale / video.rate));  // microseconds per frame
        put32(h, static_cast<uint32_t>(std::min<uint64_t>(video_rate + audio_rate, 0xFFFFFFFFu)));  // max bytes per second
        put32(h, 0);                                            // padding granularity
        put32(h, 0x10 | (has_audio ? 0x100 : 0));               // has index, interleaved
        put32(h, frames);                                       // total frames
        put32(h, 0);                                            // initial frames
        put32(h, has_audio ? 2 : 1);                            // streams
        // The largest payload of either stream plus 8 bytes for a chunk's id and size.
        put32(h, std::max(frame_bytes, largest_audio_chunk) + 8);  // suggested buffer size
        put32(h, static_cast<uint32_t>(video.width));
        put32(h, static_cast<uint32_t>(video.height));
        for (int i = 0; i < 4; ++i) put32(h, 0);
        chunk_end(avih);

        size_t strl = chunk_start("LIST");
        put32(h, fourcc("strl"));
        size_t strh = chunk_start("strh");
        put32(h, fourcc("vids"));
        put32(h, 0);  // handler
        put32(h, 0);  // flags
        put32(h, 0);  // priority, language
        put32(h, 0);  // initial frames
        put32(h, video.scale);
        put32(h, video.rate);
        put32(h, 0);  // start
        put32(h, frames);
        put32(h, frame_bytes);  // suggested buffer size
        put32(h, 0xFFFFFFFFu);  // quality: default
        put32(h, 0);            // sample size: one frame per chunk
        put16(h, 0), put16(h, 0), put16(h, static_cast<uint32_t>(video.width)), put16(h, static_cast<uint32_t>(video.height));
        chunk_end(strh);
        size_t strf = chunk_start("strf");
        put32(h, 40);
        put32(h, static_cast<uint32_t>(video.width));
        // A negative height marks rows stored from the top down; a positive one means the bottom
        // row comes first. avi_write_frame_bgra orders its rows by the same flag.
        put32(h, static_cast<uint32_t>(video.top_down ? -video.height : video.height));
        put16(h, 1);
        put16(h, static_cast<uint32_t>(video.bits));
        put32(h, 0);  // uncompressed
        put32(h, frame_bytes);
        put32(h, 0), put32(h, 0);
        put32(h, video.bits == 8 ? static_cast<uint32_t>(video.palette.size()) : 0);
        put32(h, 0);
        if (video.bits == 8)
            for (uint32_t c : video.palette) put32(h, c & 0x00FFFFFFu);  // blue, green, red, 0
        chunk_end(strf);
        chunk_end(strl);

        if (has_audio) {
            size_t astrl = chunk_start("LIST");
            put32(h, fourcc("strl"));
            size_t astrh = chunk_start("strh");
            put32(h, fourcc("auds"));
            put32(h, 0), put32(h, 0), put32(h, 0), put32(h, 0);
            // Rate divided by scale must give sample frames per second: 16-bit stereo at 44100
            // stores 176400 over 4. The stream length below is therefore counted in blocks, not
            // bytes.
            put32(h, block_align);  // scale
            put32(h, audio_rate);   // rate: bytes per second
            put32(h, 0);
            put32(h, static_cast<uint32_t>(audio_blocks));
            put32(h, largest_audio_chunk);
            put32(h, 0xFFFFFFFFu);
            put32(h, block_align);  // sample size
            put32(h, 0), put32(h, 0);
            chunk_end(astrh);
            size_t astrf = chunk_start("strf");
            put16(h, 1);  // PCM
            put16(h, audio.channels);
            put32(h, audio.samples_per_second);
            put32(h, audio_rate);
            put16(h, block_align);
            put16(h, audio.bits);
            put16(h, 0);
            chunk_end(astrf);
            chunk_end(astrl);
        }
        chunk_end(hdrl);
        put32(h, fourcc("LIST"));
        put32(h, static_cast<uint32_t>(movi_bytes));
        put32(h, fourcc("movi"));
        return h;
    }

    // Advances pos only when the whole buffer was accepted. The early return for zero bytes lets
    // add_chunk pass a null pointer for an empty frame, and errno is cleared first so that an
    // older error is not reported as this one's.
    bool put(const void* data, size_t n) {
        if (n == 0) return true;
        errno = 0;
        if (std::fwrite(data, 1, n, file) != n) {
            failure = errno ? errno : EIO;
            return false;
        }
        pos += n;
        return true;
    }

    // Appends one chunk to movi and to the index.
    AviResult add_chunk(uint32_t id, uint32_t flags, const uint8_t* data, uint32_t size) {
        if (finished || file == nullptr) return error(AviError::BadArgument, "the film is already finished");
        // Reserves room for the index as well: 8 bytes of chunk header, the data, its pad byte, 16
        // index bytes for each chunk including this one, and 8 for the idx1 header. At pos 326
        // with an empty index, a 5-byte chunk gives 326 + 8 + 5 + 1 + 16 + 8 = 364.
        uint64_t after = pos + 8 + size + (size & 1) + 16 * (index.size() + 1) + 8;
        if (after > kMaxFileBytes) return error(AviError::WriteFailed, "the film would pass 4 GB");
        std::vector<uint8_t> h;
        put32(h, id);
        put32(h, size);
        // Taken before the writes below move pos. The first chunk gets 4, just past the "movi"
        // code.
        uint32_t offset = static_cast<uint32_t>(pos - (movi_pos + 8));
        static const uint8_t pad = 0;
        // Chunks start on even positions, so odd data is followed by a zero byte that the stored
        // size does not count.
        if (!put(h.data(), h.size()) || !put(data, size) || ((size & 1) && !put(&pad, 1)))
            return error(AviError::WriteFailed, "cannot write a chunk (" + failure_text() + ")");
        index.push_back(IndexEntry{id, flags, offset, size});
        return {};
    }
};

void AviWriterDeleter::operator()(AviWriter* w) const { delete w; }

// Returns null on failure, with the reason in result if the caller gave one. The arguments are all
// checked before the file system is touched, so a bad format creates no temporary.
AviWriterPtr avi_create(std::string_view name, const AviVideoFormat& video, const AviAudioFormat* audio, AviResult* result) {
    AviResult local;
    AviResult& res = result ? *result : local;
    auto w = std::make_unique<AviWriter>();
    w->name = std::string(name);
    auto bad = [&](const std::string& what) {
        res = w->error(AviError::BadArgument, what);
        return nullptr;
    };
    if (video.width < 1 || video.width > riff::kMaxDimension || video.height < 1 || video.height > riff::kMaxDimension)
        return bad("the frame size " + std::to_string(video.width) + " x " + std::to_string(video.height) + " is invalid");
    if (video.bits != 8 && video.bits != 16 && video.bits != 24 && video.bits != 32)
        return bad(std::to_string(video.bits) + "-bit frames cannot be written");
    if (video.bits == 8 && (video.palette.empty() || video.palette.size() > 256)) return bad("8-bit frames need a palette of 1 to 256 colours");
    if (video.rate == 0 || video.scale == 0) return bad("the frame rate is invalid");
    uint64_t stride = riff::dib_stride(static_cast<uint64_t>(video.width), video.bits);
    // Bounds the frame size so that the narrowing casts below lose nothing. The dimension limits
    // alone are not enough: 32768 x 32768 at 32 bits would need 4294967296 bytes.
    if (stride * static_cast<uint64_t>(video.height) > 0x7FFFFFFF) return bad("the frames are too large");
    if (audio) {
        if (audio->channels < 1 || audio->channels > 8 || (audio->bits != 8 && audio->bits != 16) || audio->samples_per_second < 1 ||
            audio->samples_per_second > 1000000)
            return bad("the sound format is invalid");
        w->has_audio = true;
        w->audio = *audio;
        w->block_align = static_cast<uint16_t>(audio->channels * audio->bits / 8);
    }
    w->video = video;
    w->stride = static_cast<uint32_t>(stride);
    w->frame_bytes = static_cast<uint32_t>(stride * static_cast<uint64_t>(video.height));

    std::optional<std::string> native = fs_resolve_for_create(name);
    if (!native) {
        res = w->error(AviError::OpenFailed, "the folder does not exist");
        return nullptr;
    }
    std::string why;
    if (!w->out.open(*native, &why)) {
        res = w->error(AviError::OpenFailed, "cannot create the file: " + why);
        return nullptr;
    }
    w->file = w->out.file();
    std::vector<uint8_t> h = w->header(0, 0);
    // The header ends with "LIST", a size and "movi", 12 bytes in all, so this is where that list
    // starts.
    w->movi_pos = h.size() - 12;
    if (!w->put(h.data(), h.size())) {
        res = w->error(AviError::WriteFailed, "cannot write the header (" + w->failure_text() + ")");
        return nullptr;
    }
    res = AviResult{};
    return AviWriterPtr(w.release());
}

AviResult avi_write_frame_raw(AviWriter& w, const uint8_t* pixels, size_t bytes) {
    return avi_write_frame_raw_at(w, w.frames, pixels, bytes);
}

// Places a frame at a given position. One before the next free position is dropped and reported as
// success; one beyond it is preceded by empty chunks. With 3 frames written, position 5 adds empty
// chunks for 3 and 4, then the pixels, leaving frames at 6.
AviResult avi_write_frame_raw_at(AviWriter& w, uint32_t position, const uint8_t* pixels, size_t bytes) {
    if (pixels == nullptr || bytes != w.frame_bytes)
        return w.error(AviError::BadArgument, "a frame needs " + std::to_string(w.frame_bytes) + " bytes, not " + std::to_string(bytes));
    if (position < w.frames) return {};
    // Each filler costs an 8-byte chunk header and a 16-byte index entry. Testing the whole gap
    // first refuses a far-off position before any filler is written.
    if (w.pos + 24ull * (position - w.frames) > kMaxFileBytes) return w.error(AviError::WriteFailed, "the film would pass 4 GB");
    uint32_t id = riff::stream_chunk_id(kVideoStream, "db");
    while (w.frames < position) {
        AviResult r = w.add_chunk(id, 0, nullptr, 0);
        if (!r.ok()) return r;
        // Counted one by one, so frames still matches the chunks in the file if a later filler
        // fails.
        ++w.frames;
    }
    AviResult r = w.add_chunk(id, riff::kIndexKeyFrame, pixels, w.frame_bytes);
    if (r.ok()) ++w.frames;
    return r;
}

// Converts tightly packed rows, top row first with 4 bytes per pixel, to the film's stored layout
// and appends the frame.
AviResult avi_write_frame_bgra(AviWriter& w, const uint8_t* bgra) {
    if (w.video.bits == 8) return w.error(AviError::BadArgument, "8-bit frames are written as stored pixels");
    if (bgra == nullptr) return w.error(AviError::BadArgument, "no pixels");
    size_t width = static_cast<size_t>(w.video.width), height = static_cast<size_t>(w.video.height);
    // Zero filling also sets the padding at the end of each row, which the loop never writes.
    std::vector<uint8_t> stored(w.frame_bytes, 0);
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* s = bgra + y * width * 4;
        // In a bottom-up film of height 4, source row 0 goes to stored row 3.
        uint8_t* d = stored.data() + (w.video.top_down ? y : height - 1 - y) * w.stride;
        for (size_t x = 0; x < width; ++x, s += 4) {
            if (w.video.bits == 16) {
                // Keeps the top 5 bits of each colour, with red highest and bit 15 clear. Blue 8,
                // green 128, red 255 become 1, 16 and 31, packed as 0x7E01 and stored low byte
                // first.
                uint32_t p = static_cast<uint32_t>(s[2] >> 3) << 10 | static_cast<uint32_t>(s[1] >> 3) << 5 | static_cast<uint32_t>(s[0] >> 3);
                d[2 * x] = static_cast<uint8_t>(p), d[2 * x + 1] = static_cast<uint8_t>(p >> 8);
            } else {
                uint8_t* q = d + x * static_cast<size_t>(w.video.bits / 8);
                q[0] = s[0], q[1] = s[1], q[2] = s[2];
                if (w.video.bits == 32) q[3] = s[3];
            }
        }
    }
    return avi_write_frame_raw(w, stored.data(), stored.size());
}

AviResult avi_write_audio(AviWriter& w, const uint8_t* pcm, size_t bytes) {
    if (!w.has_audio) return w.error(AviError::NoStream, "the film was started without sound");
    if (bytes % w.block_align != 0) return w.error(AviError::BadArgument, "sound must be written in whole sample frames");
    if (bytes == 0) return {};
    if (pcm == nullptr || bytes > 0x7FFFFFFF) return w.error(AviError::BadArgument, "invalid sound buffer");
    AviResult r = w.add_chunk(riff::stream_chunk_id(kAudioStream, "wb"), riff::kIndexKeyFrame, pcm, static_cast<uint32_t>(bytes));
    // The totals grow only after the chunk is written, because the final header reports them as
    // the stream's length and largest chunk.
    if (r.ok()) {
        w.audio_blocks += bytes / w.block_align;
        w.largest_audio_chunk = std::max(w.largest_audio_chunk, static_cast<uint32_t>(bytes));
    }
    return r;
}

uint32_t avi_frames_written(const AviWriter& writer) { return writer.frames; }

// Completes the film and can be tried once: file is cleared before the outcome is known, so later
// writes and a second finish are refused even after a failure.
AviResult avi_finish(AviWriter& w) {
    if (w.finished || w.file == nullptr) return w.error(AviError::BadArgument, "the film is already finished");
    std::vector<uint8_t> idx;
    put32(idx, fourcc("idx1"));
    put32(idx, static_cast<uint32_t>(16 * w.index.size()));
    for (const IndexEntry& e : w.index) put32(idx, e.id), put32(idx, e.flags), put32(idx, e.offset), put32(idx, e.size);
    // Measured before the index is written, because idx1 follows the movi list and is not part of
    // it. The count includes the "movi" code, so a film without chunks gives 4.
    uint64_t movi_bytes = w.pos - (w.movi_pos + 8);
    bool ok = w.put(idx.data(), idx.size());
    // Built after the index is out, when pos is the length of the whole file.
    std::vector<uint8_t> h = w.header(w.pos, movi_bytes);
    ok = ok && std::fseek(w.file, 0, SEEK_SET) == 0 && w.put(h.data(), h.size());
    if (ok) w.pos -= h.size();  // written over the start, not added
    else if (!w.failure) w.failure = errno ? errno : EIO;
    w.file = nullptr;
    if (!ok) {
        w.out.abandon();
        return w.error(AviError::WriteFailed, "cannot complete the film (" + w.failure_text() + ")");
    }
    std::string why;
    if (!w.out.commit(&why)) return w.error(AviError::WriteFailed, "cannot complete the film: " + why);
    w.finished = true;
    return {};
}

}  // namespace plat
