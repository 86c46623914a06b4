// AVI reader: checks the whole chunk structure when a film is opened, then reads frames and
// sound on demand from the file (or the memory copy).
#include "platform/avi.h"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/avi_riff.h"
#include "platform/file_open.h"
#include "platform/fs.h"

namespace plat {

using riff::fourcc;
using riff::get16;
using riff::get32;

namespace {

// One stored chunk's data: where it starts in the file and how many bytes it holds.
struct Piece {
    uint64_t pos = 0;
    uint32_t size = 0;
};

// Thrown by AviReader::fail from any depth of the parsing; finish_open and the read functions
// catch it and turn it into an AviResult, so callers of the reader see a result and not this
// exception.
struct Failure {
    AviError error;
    std::string message;
};

constexpr int kMaxListDepth = 8;       // lists inside movi ("rec ") nest at most this deep
constexpr unsigned kMaxStreams = 100;  // stream numbers are two decimal digits
// A longer 'strf' is cut to this size, not refused. The largest format the reader needs from a
// plain header is 40 + 256 * 4 = 1064 bytes, header and full palette.
constexpr uint32_t kMaxFormatBytes = 8192;

}  // namespace

// An open film: the byte source plus the tables that open() fills once. Later reads look up a
// Piece in those tables and fetch its bytes through read(), without parsing the chunk structure
// again.
class AviReader {
public:
    std::string label;
    // The film's bytes when file is null; left empty for a film read from disk.
    std::vector<uint8_t> memory;
    FILE* file = nullptr;
    // Byte count of the source, taken once at opening. Every range check rests on it, so a file
    // that grows later is still read as the shorter one.
    uint64_t size = 0;
    AviInfo info;
    std::vector<Piece> frames;             // per frame: the picture it shows (size 0: none yet)
    std::vector<Piece> audio;              // audio chunks in stream order
    // Runs parallel to audio and never decreases: chunks of 100, 0 and 50 sample frames give 0,
    // 100, 100. avi_read_audio does a binary search in it.
    std::vector<uint64_t> audio_first;     // first sample frame of each audio chunk

    // Also closes the file when opening fails, because finish_open then destroys the reader. A
    // memory film has no file to close.
    ~AviReader() {
        if (file) std::fclose(file);
    }

    // Does not return, so code after a failed check can rely on the checked condition.
    [[noreturn]] void fail(AviError error, const std::string& what) const { throw Failure{error, label + ": " + what}; }

    // Reads n bytes at off; the caller has checked that they lie inside the file.
    void read(uint64_t off, void* dst, size_t n) {
        // Compares by subtraction, since off + n could wrap. The first test guarantees that size -
        // off does not.
        if (off > size || n > size - off) fail(AviError::Truncated, "read past the end of the file at offset " + std::to_string(off));
        // Leaves before the copy because an empty vector may hand out a null pointer, which memcpy
        // must not get even for zero bytes.
        if (n == 0) return;
        if (file == nullptr) {
            std::memcpy(dst, memory.data() + off, n);
            return;
        }
        // pread, not stdio: a buffered stream could hand back stale bytes of a file cut since.
        auto* d = static_cast<uint8_t*>(dst);
        // pread may deliver fewer bytes than asked, so the loop continues from where the last call
        // stopped.
        for (size_t done = 0; done < n;) {
            ssize_t got = pread(fileno(file), d + done, n - done, static_cast<off_t>(off + done));
            // A return of 0 means the file has become shorter than the size noted at opening; it
            // is reported as a failed read, otherwise the loop would spin forever.
            if (got <= 0) {
                if (got < 0 && errno == EINTR) continue;
                fail(AviError::ReadFailed, "cannot read " + std::to_string(n) + " bytes at offset " + std::to_string(off));
            }
            done += static_cast<size_t>(got);
        }
    }
    // The buffer is allocated before read() checks the range, so n should already be bounded. The
    // callers pass either a small constant or a chunk size that walk has held against its parent.
    std::vector<uint8_t> read_vector(uint64_t off, size_t n) {
        std::vector<uint8_t> v(n);
        read(off, v.data(), n);
        return v;
    }

    void open();

private:
    // A chunk header is 8 bytes, so data is pos + 8. size counts the data alone, without header or
    // pad byte.
    struct Chunk {
        uint32_t id = 0;
        uint32_t size = 0;
        uint64_t pos = 0;   // of the chunk header
        uint64_t data = 0;  // of the chunk's data
    };
    // number is the position of the stream's 'strl' list and forms its chunk ids; length is the
    // count claimed by the stream header, compared in open() with what was found.
    struct Stream {
        unsigned number = 0;
        uint32_t length = 0;
    };

    // Calls f for every chunk in [begin, end); chunks are padded to even sizes, and a missing
    // pad byte at the very end of the parent is tolerated.
    template <typename F>
    void walk(uint64_t begin, uint64_t end, const char* parent, F&& f) {
        uint64_t p = begin;
        while (p < end) {
            // With at least 8 bytes left, p + 8 cannot pass end, so the subtraction in the size
            // check below cannot wrap.
            if (end - p < 8) fail(AviError::Truncated, std::string("chunk header cut short at offset ") + std::to_string(p) + " in " + parent);
            uint8_t h[8];
            read(p, h, 8);
            Chunk c{get32(h), get32(h + 4), p, p + 8};
            if (c.size > end - c.data)
                fail(AviError::Truncated, "chunk '" + riff::fourcc_text(c.id) + "' at offset " + std::to_string(p) + " (" +
                                              std::to_string(c.size) + " bytes) runs past the end of " + parent);
            f(c);
            // A chunk at 100 with 5 data bytes has its data at 108, ends at 113 and is followed by
            // one at 114. The cap at end covers a last chunk whose pad byte is absent. Each step
            // advances at least 8 bytes, so the loop ends even on zero-sized chunks.
            p = std::min<uint64_t>(c.data + c.size + (c.size & 1), end);
        }
    }
    // List type of a LIST chunk.
    uint32_t list_type(const Chunk& c) {
        // Callers walk a list from data + 4; this check keeps that start from lying beyond the
        // list's end.
        if (c.size < 4) fail(AviError::BadChunk, "list at offset " + std::to_string(c.pos) + " is too short (" + std::to_string(c.size) + " bytes)");
        uint8_t t[4];
        read(c.data, t, 4);
        return get32(t);
    }

    void parse_header_list(const Chunk& hdrl, uint32_t& total_frames, Stream& video, Stream& audio_stream);
    void parse_stream_list(const Chunk& strl, unsigned number, Stream& video, Stream& audio_stream);
    void parse_video_format(const std::vector<uint8_t>& f);
    void parse_audio_format(const std::vector<uint8_t>& f, uint32_t strh_sample_size);
    bool use_index(const Chunk& idx1, const Chunk& movi, uint32_t video_db, uint32_t video_dc, uint32_t audio_wb,
                   std::vector<Chunk>& found);
    void scan_movi(uint64_t begin, uint64_t end, int depth, uint32_t video_db, uint32_t video_dc, uint32_t audio_wb,
                   std::vector<Chunk>& found);
};

// Works in a fixed order: locate the top-level chunks, parse the headers, list the stream chunks
// by index or by scan, then sort them into frames and audio. The headers must come before the
// chunk list, because they decide which chunk ids belong to the chosen streams and what sizes are
// valid. Any fault leaves by exception, and finish_open discards the half-filled reader.
void AviReader::open() {
    uint8_t head[12] = {};
    // Reads no more than the file has; the missing bytes stay zero.
    read(0, head, std::min<uint64_t>(size, 12));
    static const uint8_t riff_tag[4] = {'R', 'I', 'F', 'F'};
    // Compares just the bytes present, so a file holding only "RIF", or nothing at all, passes
    // here and is reported as Truncated below instead of NotAvi.
    if (std::memcmp(head, riff_tag, std::min<uint64_t>(size, 4)) != 0) fail(AviError::NotAvi, "not a RIFF file");
    if (size < 12) fail(AviError::Truncated, "file ends inside the RIFF header (" + std::to_string(size) + " bytes)");
    if (get32(head + 8) != fourcc("AVI ")) fail(AviError::NotAvi, "RIFF form '" + riff::fourcc_text(get32(head + 8)) + "' is not 'AVI '");
    // The size field counts from byte 8. Widening it first keeps a value near 0xFFFFFFFF from
    // wrapping when 8 is added.
    uint64_t riff_end = 8 + static_cast<uint64_t>(get32(head + 4));
    if (riff_end > size)
        fail(AviError::Truncated, "the RIFF chunk claims " + std::to_string(riff_end) + " bytes but the file has " + std::to_string(size));
    // Bytes 8 to 12 hold the form type, and the walk below starts at 12.
    if (riff_end < 12) fail(AviError::BadChunk, "the RIFF chunk is too short");

    Chunk hdrl, movi, idx1;
    bool have_hdrl = false, have_movi = false, have_idx1 = false;
    // The first chunk of each kind counts and later ones are passed over. They are only noted
    // here, so the order in which the file stores them does not matter.
    walk(12, riff_end, "the RIFF chunk", [&](const Chunk& c) {
        if (c.id == fourcc("LIST")) {
            uint32_t type = list_type(c);
            if (type == fourcc("hdrl") && !have_hdrl) hdrl = c, have_hdrl = true;
            else if (type == fourcc("movi") && !have_movi) movi = c, have_movi = true;
        } else if (c.id == fourcc("idx1") && !have_idx1) {
            idx1 = c, have_idx1 = true;
        }
    });
    if (!have_hdrl) fail(AviError::MissingChunk, "no 'hdrl' header list");
    if (!have_movi) fail(AviError::MissingChunk, "no 'movi' list");

    uint32_t total_frames = 0;
    Stream video, audio_stream;
    parse_header_list(hdrl, total_frames, video, audio_stream);
    if (!info.has_video && !info.has_audio) fail(AviError::NoStream, "no video or audio stream");

    // Stands for the chunk id of an absent stream. use_index and scan_movi skip chunks with id 0,
    // so such a chunk is not taken for a stream's.
    uint32_t none = 0;
    uint32_t video_db = info.has_video ? riff::stream_chunk_id(video.number, "db") : none;
    uint32_t video_dc = info.has_video ? riff::stream_chunk_id(video.number, "dc") : none;
    uint32_t audio_wb = info.has_audio ? riff::stream_chunk_id(audio_stream.number, "wb") : none;

    std::vector<Chunk> found;
    // The scan replaces an index that is absent or names none of the wanted chunks. An index with
    // a wrong entry does not fall back to it: use_index fails the opening.
    if (!have_idx1 || !use_index(idx1, movi, video_db, video_dc, audio_wb, found)) {
        found.clear();
        scan_movi(movi.data + 4, movi.data + movi.size, 0, video_db, video_dc, audio_wb, found);
    }

    // Sort the chunks into the two streams, checking their sizes.
    Piece last;
    // 64 bits wide, so the total cannot wrap round to match the 32-bit count in the header.
    uint64_t samples = 0;
    for (const Chunk& c : found) {
        if (info.has_video && (c.id == video_db || c.id == video_dc)) {
            // Uncompressed frames share one size, so any other non-zero size is a fault.
            if (c.size != 0 && c.size != info.video.frame_bytes)
                fail(AviError::BadFrame, "frame " + std::to_string(frames.size()) + " at offset " + std::to_string(c.pos) + " has " +
                                             std::to_string(c.size) + " bytes, expected " + std::to_string(info.video.frame_bytes));
            // An empty chunk leaves last alone and so repeats the earlier picture: sizes 900, 0,
            // 900 give frames 0 and 1 the same Piece. Empty chunks before the first picture store
            // size 0, which avi_read_frame_raw refuses when asked for them.
            if (c.size != 0) last = Piece{c.data, c.size};
            frames.push_back(last);
        } else if (info.has_audio && c.id == audio_wb) {
            // block_align is at least 1 here, as parse_audio_format demands one channel or more
            // and 8 or 16 bits.
            if (c.size % info.audio.block_align != 0)
                fail(AviError::BadChunk, "audio chunk at offset " + std::to_string(c.pos) + " is not a whole number of sample frames");
            audio_first.push_back(samples);
            audio.push_back(Piece{c.data, c.size});
            samples += c.size / info.audio.block_align;
        }
    }
    if (info.has_video) {
        // Three counts must agree: the chunks found, the stream header and, below, the main
        // header. Afterwards frame_count equals frames.size().
        if (frames.size() != video.length)
            fail(AviError::CountMismatch, "the video stream header counts " + std::to_string(video.length) + " frames but the film holds " +
                                              std::to_string(frames.size()));
        if (total_frames != video.length)
            fail(AviError::CountMismatch, "the main header counts " + std::to_string(total_frames) + " frames but the video stream " +
                                              std::to_string(video.length));
        info.video.frame_count = video.length;
    }
    if (info.has_audio) {
        // Equality here is what lets avi_read_audio check a range against sample_count alone and
        // then step through the chunks without running off the table.
        if (samples != audio_stream.length)
            fail(AviError::CountMismatch, "the audio stream header counts " + std::to_string(audio_stream.length) +
                                              " sample frames but the film holds " + std::to_string(samples));
        info.audio.sample_count = audio_stream.length;
    }
}

// Takes the frame total from 'avih' and passes each 'strl' list on with its number. The walk
// starts 4 bytes in, past the list type, which open() has already read.
void AviReader::parse_header_list(const Chunk& hdrl, uint32_t& total_frames, Stream& video, Stream& audio_stream) {
    bool have_avih = false;
    unsigned streams = 0;
    walk(hdrl.data + 4, hdrl.data + hdrl.size, "the 'hdrl' list", [&](const Chunk& c) {
        if (c.id == fourcc("avih") && !have_avih) {
            if (c.size < 56) fail(AviError::BadHeader, "the 'avih' main header is too short (" + std::to_string(c.size) + " bytes)");
            std::vector<uint8_t> h = read_vector(c.data, 56);
            // The main header's total frame count lies at offset 16.
            total_frames = get32(h.data() + 16);
            have_avih = true;
        } else if (c.id == fourcc("LIST") && list_type(c) == fourcc("strl")) {
            if (streams >= kMaxStreams) fail(AviError::BadHeader, "more than 100 streams");
            // Every 'strl' takes a number, even one whose stream is not used, because chunk ids
            // such as "01wb" refer to the position among all streams.
            parse_stream_list(c, streams++, video, audio_stream);
        }
    });
    if (!have_avih) fail(AviError::MissingChunk, "no 'avih' main header");
}

// Collects header and format first and interprets them after the walk, so either may come first in
// the list. Both must be present even for a stream that is then ignored.
void AviReader::parse_stream_list(const Chunk& strl, unsigned number, Stream& video, Stream& audio_stream) {
    std::vector<uint8_t> strh, strf;
    bool have_strh = false, have_strf = false;
    walk(strl.data + 4, strl.data + strl.size, "a 'strl' list", [&](const Chunk& c) {
        if (c.id == fourcc("strh") && !have_strh) {
            if (c.size < 48) fail(AviError::BadHeader, "stream header of stream " + std::to_string(number) + " is too short");
            strh = read_vector(c.data, 48);
            have_strh = true;
        } else if (c.id == fourcc("strf") && !have_strf) {
            strf = read_vector(c.data, std::min(c.size, kMaxFormatBytes));
            have_strf = true;
        }
    });
    if (!have_strh) fail(AviError::MissingChunk, "stream " + std::to_string(number) + " has no 'strh' header");
    if (!have_strf) fail(AviError::MissingChunk, "stream " + std::to_string(number) + " has no 'strf' format");
    uint32_t type = get32(strh.data());
    // Fixed offsets in the stream header: 20 scale, 24 rate, 32 length; the sample size at 44 is
    // the last field used and ends at the 48 bytes read.
    uint32_t scale = get32(strh.data() + 20), rate = get32(strh.data() + 24), length = get32(strh.data() + 32);
    // Once has_video is set, further video streams are skipped with their formats unchecked; sound
    // works the same way below.
    if (type == fourcc("vids") && !info.has_video) {
        if (scale == 0 || rate == 0) fail(AviError::BadHeader, "the video stream's rate " + std::to_string(rate) + "/" + std::to_string(scale) + " is invalid");
        parse_video_format(strf);
        info.video.rate = rate;
        info.video.scale = scale;
        video = Stream{number, length};
        info.has_video = true;
    } else if (type == fourcc("auds") && !info.has_audio) {
        parse_audio_format(strf, get32(strh.data() + 44));
        audio_stream = Stream{number, length};
        info.has_audio = true;
    }
}

void AviReader::parse_video_format(const std::vector<uint8_t>& f) {
    if (f.size() < 40) fail(AviError::BadHeader, "the video format is too short (" + std::to_string(f.size()) + " bytes)");
    uint32_t header_size = get32(f.data());
    // The fields are signed in the file. They go through int32_t to keep the sign, then into 64
    // bits so that negating the lowest 32-bit height below cannot overflow.
    int64_t width = static_cast<int32_t>(get32(f.data() + 4));
    int64_t height = static_cast<int32_t>(get32(f.data() + 8));
    uint16_t planes = get16(f.data() + 12), bits = get16(f.data() + 14);
    uint32_t compression = get32(f.data() + 16), colours = get32(f.data() + 32);
    // A header longer than 40 bytes is accepted, but it must lie within the bytes read, since the
    // palette is looked for right after it.
    if (header_size < 40 || header_size > f.size()) fail(AviError::BadHeader, "the bitmap header size " + std::to_string(header_size) + " is invalid");
    if (compression != 0) fail(AviError::VideoUnsupported, "compressed video ('" + riff::fourcc_text(compression) + "') is not supported");
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) fail(AviError::VideoUnsupported, std::to_string(bits) + "-bit frames are not supported");
    if (planes != 1) fail(AviError::BadHeader, "the bitmap has " + std::to_string(planes) + " planes");
    int64_t rows = height < 0 ? -height : height;
    if (width < 1 || width > riff::kMaxDimension || rows < 1 || rows > riff::kMaxDimension)
        fail(AviError::BadHeader, "the frame size " + std::to_string(width) + " x " + std::to_string(height) + " is invalid");
    // Rows are padded to 4 bytes: 5 pixels of 24 bits need 15 bytes and take 16, so 3 such rows
    // make a frame of 48.
    uint64_t stride = riff::dib_stride(static_cast<uint64_t>(width), bits);
    uint64_t frame_bytes = stride * static_cast<uint64_t>(rows);
    // Checked on the 64-bit product, before it is narrowed into the 32-bit fields.
    if (frame_bytes > 0x7FFFFFFF) fail(AviError::BadHeader, "frames of " + std::to_string(frame_bytes) + " bytes are too large");
    AviVideoInfo& v = info.video;
    v.width = static_cast<int32_t>(width);
    v.height = static_cast<int32_t>(rows);
    v.bits = bits;
    // A negative height marks a film stored top row first; rows already holds its absolute value.
    v.bottom_up = height > 0;
    v.stride = static_cast<uint32_t>(stride);
    v.frame_bytes = static_cast<uint32_t>(frame_bytes);
    if (bits == 8) {
        // A colour count of 0 means the full palette of the bit depth.
        if (colours == 0) colours = 256;
        if (colours > 256) fail(AviError::BadHeader, "the palette has " + std::to_string(colours) + " colours");
        if (header_size + 4 * static_cast<uint64_t>(colours) > f.size())
            fail(AviError::BadHeader, "the palette of " + std::to_string(colours) + " colours does not fit the video format");
        for (uint32_t i = 0; i < colours; ++i) {
            const uint8_t* q = f.data() + header_size + 4 * i;
            // Entries are stored blue, green, red and a fourth byte that is dropped in favour of
            // alpha 255: bytes 10 20 30 00 (hex) become 0xFF302010.
            v.palette.push_back(0xFF000000u | static_cast<uint32_t>(q[2]) << 16 | static_cast<uint32_t>(q[1]) << 8 | q[0]);
        }
    }
}

// Accepts plain PCM and checks its fields against each other, since later code divides by the
// block align and turns sample numbers into byte offsets with it.
void AviReader::parse_audio_format(const std::vector<uint8_t>& f, uint32_t strh_sample_size) {
    if (f.size() < 16) fail(AviError::BadHeader, "the audio format is too short (" + std::to_string(f.size()) + " bytes)");
    uint16_t tag = get16(f.data()), channels = get16(f.data() + 2);
    uint32_t rate = get32(f.data() + 4);
    uint16_t align = get16(f.data() + 12), bits = get16(f.data() + 14);
    if (tag != 1) fail(AviError::Unsupported, "audio format " + std::to_string(tag) + " is not PCM");
    if (bits != 8 && bits != 16) fail(AviError::Unsupported, std::to_string(bits) + "-bit sound is not supported");
    if (channels < 1 || channels > 8) fail(AviError::BadHeader, "the sound has " + std::to_string(channels) + " channels");
    if (rate < 1 || rate > 1000000) fail(AviError::BadHeader, "the sound rate " + std::to_string(rate) + " Hz is invalid");
    // Stereo 16-bit sound must give 2 * 16 / 8 = 4 bytes per sample frame.
    if (align != channels * bits / 8) fail(AviError::BadHeader, "the sound's block align " + std::to_string(align) + " does not match its format");
    // The stream header's length counts units of this sample size; requiring the block align makes
    // it a count of sample frames, as open() compares it.
    if (strh_sample_size != align)
        fail(AviError::BadHeader, "the audio stream's sample size " + std::to_string(strh_sample_size) + " is not its block align " + std::to_string(align));
    // The sample count stays 0 until open() has checked it against the chunks.
    info.audio = AviAudioInfo{channels, rate, bits, align, 0};
}

// Fills found in the order of the index, which thereby sets the order of frames and sound. Each
// entry used must match a real chunk header inside 'movi'. Returns false when no entry names a
// wanted stream, and open() then scans.
bool AviReader::use_index(const Chunk& idx1, const Chunk& movi, uint32_t video_db, uint32_t video_dc, uint32_t audio_wb,
                          std::vector<Chunk>& found) {
    if (idx1.size % 16 != 0) fail(AviError::BadIndex, "the idx1 index size " + std::to_string(idx1.size) + " is not a multiple of 16");
    std::vector<uint8_t> index = read_vector(idx1.data, idx1.size);
    uint64_t movi_begin = movi.data + 4, movi_end = movi.data + movi.size;
    // Offsets count from the 'movi' list type, or (in some writers' files) from the file start.
    uint64_t base = 0;
    bool based = false;
    // Confirms that a chunk header with this id and size stands at pos and that its data ends
    // within 'movi'. The range tests come first, so nothing outside the list is read and neither
    // subtraction wraps.
    auto header_matches = [&](uint64_t pos, uint32_t id, uint32_t size) {
        if (pos < movi_begin || pos > movi_end || movi_end - pos < 8) return false;
        uint8_t h[8];
        read(pos, h, 8);
        return get32(h) == id && get32(h + 4) == size && size <= movi_end - (pos + 8);
    };
    // Entries are 16 bytes: id, flags, offset, size. The flags are not used.
    for (size_t e = 0; e + 16 <= index.size(); e += 16) {
        const uint8_t* q = index.data() + e;
        uint32_t id = get32(q), offset = get32(q + 8), size = get32(q + 12);
        if (id == 0 || (id != video_db && id != video_dc && id != audio_wb)) continue;
        // The first wanted entry settles the base and all later ones must fit it. With movi.data
        // at 2000 and a first chunk at 2004, offset 4 matches as 2000 + 4; offset 2004 fails at
        // 4004 and then matches as a file position.
        if (!based) {
            if (header_matches(movi.data + offset, id, size)) base = movi.data;
            else if (header_matches(offset, id, size)) base = 0;
            else fail(AviError::BadIndex, "idx1 entry " + std::to_string(e / 16) + " points at no '" + riff::fourcc_text(id) + "' chunk");
            based = true;
        } else if (!header_matches(base + offset, id, size)) {
            fail(AviError::BadIndex, "idx1 entry " + std::to_string(e / 16) + " ('" + riff::fourcc_text(id) + "', " + std::to_string(size) +
                                         " bytes at " + std::to_string(offset) + ") does not match the film");
        }
        found.push_back(Chunk{id, size, base + offset, base + offset + 8});
    }
    return based;
}

// Collects the wanted chunks in file order, going into nested lists where they stand, so frames
// inside "rec " lists keep their place.
void AviReader::scan_movi(uint64_t begin, uint64_t end, int depth, uint32_t video_db, uint32_t video_dc, uint32_t audio_wb,
                          std::vector<Chunk>& found) {
    // 'movi' itself is depth 0, so a list at depth 8 is still scanned and one at depth 9 is
    // refused. This bounds the recursion on a film made of nested lists.
    if (depth > kMaxListDepth) fail(AviError::BadChunk, "lists nested too deep in 'movi' at offset " + std::to_string(begin));
    walk(begin, end, "the 'movi' list", [&](const Chunk& c) {
        if (c.id == fourcc("LIST")) {
            // Called for its length check; the type is not used, so lists of any type are entered.
            list_type(c);
            scan_movi(c.data + 4, c.data + c.size, depth + 1, video_db, video_dc, audio_wb, found);
        } else if (c.id != 0 && (c.id == video_db || c.id == video_dc || c.id == audio_wb)) {
            found.push_back(c);
        }
    });
}

// Defined here because AviReader is an incomplete type in the header and cannot be deleted there.
void AviReaderDeleter::operator()(AviReader* r) const { delete r; }

namespace {

// Shared end of both ways to open: runs the checks and turns a Failure into a result. On failure r
// still owns the reader and frees it, file included.
AviReaderPtr finish_open(std::unique_ptr<AviReader> r, AviResult* result) {
    AviResult local;
    // Lets the code below write an outcome even when the caller passed no result.
    AviResult& res = result ? *result : local;
    try {
        r->open();
    } catch (const Failure& f) {
        res = AviResult{f.error, f.message};
        return nullptr;
    }
    res = AviResult{};
    // Ownership moves to a pointer with the header's deleter type, hence the release.
    return AviReaderPtr(r.release());
}

}  // namespace

AviReaderPtr avi_open_file(std::string_view name, AviResult* result) {
    auto r = std::make_unique<AviReader>();
    r->label = std::string(name);
    // Streamed, but only from a plain file: a pipe would hold the open, a device never end.
    std::string why;
    FileOpen opened = FileOpen::ok;
    r->file = fs_file_fopen(name, kStreamFileFlags, &why, &opened);
    if (r->file == nullptr) {
        // Anything there that cannot be opened (a pipe, a folder, no read permission) is named
        // with its reason; a film simply missing is the caller's to mention.
        const bool refused = opened != FileOpen::missing;
        if (refused) file_refusal_report(name, why);
        if (result) *result = AviResult{AviError::OpenFailed, r->label + ": " + why};
        return nullptr;
    }
    struct stat st {};
    // A failed fstat or an empty file gives size 0, which open() reports as Truncated.
    r->size = ::fstat(::fileno(r->file), &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    return finish_open(std::move(r), result);
}

AviReaderPtr avi_open_memory(const uint8_t* data, size_t size, std::string_view label, AviResult* result) {
    auto r = std::make_unique<AviReader>();
    r->label = std::string(label);
    // With size 0 data is not touched, so it may be null.
    if (size > 0) r->memory.assign(data, data + size);
    r->size = size;
    return finish_open(std::move(r), result);
}

// The reference points into the reader and is valid as long as the reader lives.
const AviInfo& avi_info(const AviReader& reader) { return reader.info; }

// Rounds down: at 25/1, 1999 ms gives 49975 / 1000 = frame 49; at 30000/1001, 1000 ms gives frame
// 29. The result is not limited to frame_count, so a time past the end yields a number that the
// read functions refuse.
uint32_t avi_frame_at_ms(const AviVideoInfo& video, int64_t ms) {
    if (ms <= 0 || video.rate == 0 || video.scale == 0) return 0;
    // 128 bits hold any 63-bit time multiplied by a 32-bit rate; the quotient is then capped to
    // what the return type can carry.
    unsigned __int128 f = static_cast<unsigned __int128>(ms) * video.rate / (static_cast<uint64_t>(video.scale) * 1000);
    return f > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(f);
}

AviResult avi_read_frame_raw(AviReader& reader, uint32_t frame, std::vector<uint8_t>& out) {
    try {
        if (!reader.info.has_video) reader.fail(AviError::NoStream, "the film has no video stream");
        if (frame >= reader.frames.size())
            reader.fail(AviError::OutOfRange, "frame " + std::to_string(frame) + " is beyond the film's " + std::to_string(reader.frames.size()) + " frames");
        const Piece& p = reader.frames[frame];
        if (p.size == 0) reader.fail(AviError::BadFrame, "frame " + std::to_string(frame) + " has no picture");
        // out is resized before the read, so after a failed read its contents are not a picture.
        out.resize(p.size);
        reader.read(p.pos, out.data(), p.size);
    } catch (const Failure& f) {
        return AviResult{f.error, f.message};
    }
    return {};
}

// Fetches the stored bytes through avi_read_frame_raw and converts them row by row; out is left
// untouched if that read fails.
AviResult avi_read_frame_bgra(AviReader& reader, uint32_t frame, std::vector<uint8_t>& out) {
    std::vector<uint8_t> raw;
    AviResult r = avi_read_frame_raw(reader, frame, raw);
    if (!r.ok()) return r;
    const AviVideoInfo& v = reader.info.video;
    size_t w = static_cast<size_t>(v.width), h = static_cast<size_t>(v.height);
    out.resize(w * h * 4);
    for (size_t y = 0; y < h; ++y) {
        // For a bottom-up film of 3 rows, output row 0 comes from stored row 2. Stepping by stride
        // skips the padding at each row's end.
        const uint8_t* s = raw.data() + (v.bottom_up ? h - 1 - y : y) * v.stride;
        uint8_t* d = out.data() + y * w * 4;
        for (size_t x = 0; x < w; ++x, d += 4) {
            switch (v.bits) {
            case 8: {
                uint8_t i = s[x];
                // An index beyond a short palette shows as opaque black instead of reading past
                // the table.
                uint32_t c = i < v.palette.size() ? v.palette[i] : 0xFF000000u;
                d[0] = static_cast<uint8_t>(c), d[1] = static_cast<uint8_t>(c >> 8), d[2] = static_cast<uint8_t>(c >> 16);
                break;
            }
            case 16: {
                uint16_t p = get16(s + 2 * x);
                uint8_t b = p & 31, g = (p >> 5) & 31, rr = (p >> 10) & 31;
                // Repeating the top 3 bits in the low ones spreads 0..31 over the full 0..255: 31
                // gives 248 | 7 = 255 and 16 gives 128 | 4 = 132.
                d[0] = static_cast<uint8_t>(b << 3 | b >> 2), d[1] = static_cast<uint8_t>(g << 3 | g >> 2), d[2] = static_cast<uint8_t>(rr << 3 | rr >> 2);
                break;
            }
            // 24-bit and 32-bit pixels differ here just in their step of 3 or 4 bytes; the fourth
            // byte of a 32-bit pixel is not passed on.
            default: {
                const uint8_t* q = s + x * static_cast<size_t>(v.bits / 8);
                d[0] = q[0], d[1] = q[1], d[2] = q[2];
                break;
            }
            }
            d[3] = 0xFF;
        }
    }
    return {};
}

// Copies across chunk borders. With chunks starting at 0, 100, 100 and 150, a read of 60 from 100
// picks the last chunk starting at or before 100, the third, so the empty second one is passed
// over; it takes 50 there and 10 from the fourth.
AviResult avi_read_audio(AviReader& reader, uint32_t first, uint32_t count, std::vector<uint8_t>& out) {
    try {
        const AviAudioInfo& a = reader.info.audio;
        if (!reader.info.has_audio) reader.fail(AviError::NoStream, "the film has no audio stream");
        // Added in 64 bits, since first + count could wrap in 32 and slip past the check.
        if (static_cast<uint64_t>(first) + count > a.sample_count)
            reader.fail(AviError::OutOfRange, "sound samples " + std::to_string(first) + " to " + std::to_string(static_cast<uint64_t>(first) + count) +
                                                  " are beyond the film's " + std::to_string(a.sample_count));
        out.resize(static_cast<size_t>(count) * a.block_align);
        // Must return before the search: a stream without chunks has an empty table, and the index
        // computed below would wrap below zero.
        if (count == 0) return {};
        // The chunk holding the first sample frame, then on through the following chunks.
        size_t c = static_cast<size_t>(std::upper_bound(reader.audio_first.begin(), reader.audio_first.end(), first) - reader.audio_first.begin()) - 1;
        uint64_t sample = first, end = static_cast<uint64_t>(first) + count;
        size_t written = 0;
        // The range check above guarantees that the remaining chunks hold enough sample frames, so
        // c stays within the table.
        for (; sample < end; ++c) {
            const Piece& p = reader.audio[c];
            uint64_t chunk_samples = p.size / a.block_align;
            // Non-zero at most for the first chunk; the later ones are entered at their start.
            uint64_t skip = sample - reader.audio_first[c];
            // Takes what the chunk still holds or what is still wanted, whichever is less. An
            // empty chunk on the way gives 0 and the loop moves on.
            uint64_t take = std::min(chunk_samples - skip, end - sample);
            reader.read(p.pos + skip * a.block_align, out.data() + written, static_cast<size_t>(take * a.block_align));
            written += static_cast<size_t>(take * a.block_align);
            sample += take;
        }
    } catch (const Failure& f) {
        return AviResult{f.error, f.message};
    }
    return {};
}

const char* avi_error_name(AviError error) {
    switch (error) {
    case AviError::None: return "None";
    case AviError::OpenFailed: return "OpenFailed";
    case AviError::ReadFailed: return "ReadFailed";
    case AviError::WriteFailed: return "WriteFailed";
    case AviError::NotAvi: return "NotAvi";
    case AviError::Truncated: return "Truncated";
    case AviError::BadChunk: return "BadChunk";
    case AviError::MissingChunk: return "MissingChunk";
    case AviError::BadHeader: return "BadHeader";
    case AviError::Unsupported: return "Unsupported";
    case AviError::VideoUnsupported: return "VideoUnsupported";
    case AviError::BadIndex: return "BadIndex";
    case AviError::BadFrame: return "BadFrame";
    case AviError::CountMismatch: return "CountMismatch";
    case AviError::NoStream: return "NoStream";
    case AviError::OutOfRange: return "OutOfRange";
    case AviError::BadArgument: return "BadArgument";
    }
    // Reached for a value that is not one of the enumerators, such as a number cast to AviError.
    return "Unknown";
}

}  // namespace plat
