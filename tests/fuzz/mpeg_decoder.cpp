// Fuzz target of the MPEG audio decoder: any bytes as a music file, opened with output settings
// chosen from the input's size, then read in pieces, peeked, sought and read again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "sound/audio_stream.h"
#include "sound/mpeg_audio.h"

namespace {

// A read-only stream without seeking, as a pipe would give.
class SequentialBytes : public AudioStream {
public:
    SequentialBytes(const uint8_t* data, size_t size) : data_(data, data + size) { Init(kReadable, 0, 0); }
    ~SequentialBytes() override { Close(); }

protected:
    // pos_ never passes the size, so the subtraction cannot wrap; at the end the fill gives 0 and
    // leaves dst alone.
    int32_t v_fill(uint8_t* dst, int32_t count) override {
        size_t n = std::min(static_cast<size_t>(count), data_.size() - pos_);
        if (n) std::memcpy(dst, data_.data() + pos_, n);
        pos_ += n;
        return static_cast<int32_t>(n);
    }
    int32_t v_control(int code, void* ptr, int32_t value, int32_t* second) override {
        // The end shows as soon as the last byte is handed out, without waiting for an empty fill.
        if (code == kCtlSeekEnd) return pos_ >= data_.size() ? 1 : 0;
        return base_control(code, ptr, value, second);
    }

private:
    std::vector<uint8_t> data_;
    size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each setting comes from its own part of the size: 22 gives sixteen true, the pipe, mode 1
    // and shift 1.
    const bool sixteen = (size & 1) == 0;
    const bool sequential = (size & 2) != 0;
    static const int kModes[4] = {0, 1, 2, -2};
    const int mode = kModes[(size >> 2) & 3];
    const int shift = static_cast<int>((size >> 4) % 3);

    AudioMemoryStream memory;
    SequentialBytes pipe(data ? data : reinterpret_cast<const uint8_t*>(""), data ? size : 0);
    AudioStream* in = &pipe;
    if (!sequential) {
        memory.Open(data, size);
        in = &memory;
    }
    // Declared after both streams, so it is destroyed first, while the one it reads from still
    // exists.
    MpegAudioDecoder dec;
    int rate = 0;
    bool stereo = false;
    if (dec.Open(in, &rate, &stereo, sixteen, shift, mode) != 0) return 0;
    std::vector<uint8_t> buf(20000);
    int32_t piece = 1 + static_cast<int32_t>(size % 9000);
    int64_t total = 0;
    for (int i = 0; i < 400; ++i) {
        int32_t n = dec.Read(buf.data(), piece);
        total += n;
        if (n < piece) break;
        // Varies the piece but keeps it within 1..19999, inside the 20000-byte buffer: 9000 is
        // followed by 7002. A short read has already left the loop.
        piece = piece * 3 % 19999 + 1;
    }
    dec.Control(MpegAudioDecoder::kCtlEndOfData);
    dec.Peek(buf.data(), 100);
    int32_t length = dec.Length();
    // Goes back to the start, to places inside, past the end and below zero; a length of 0 gives
    // 0, 0, 7, 100 and -5.
    for (int32_t target : {0, length / 2, length / 3 + 7, length + 100, -5}) {
        dec.Seek(target);
        dec.Read(buf.data(), 5000);
    }
    (void)total;
    return 0;
}
