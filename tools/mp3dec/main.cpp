// mp3dec: decodes an MPEG audio file (layer I, II or III) to a WAV file or raw PCM with the
// game's own decoder.
//
//   mp3dec [options] INPUT OUTPUT
//     OUTPUT    a file name; "-" writes to standard output. A file is written under a temporary
//               name and renamed at the end; a device or a pipe (/dev/null, a FIFO) is written
//               directly. The output is never the input (also through a link).
//     --raw     raw interleaved samples instead of a WAV file
//     --mono    mix two channels into one      --stereo   duplicate a single channel
//     --float   32-bit float samples (16-bit scale) instead of 16-bit integers
//     --shift N halve the output rate N times (0..2)
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tool_main.h"
#include "platform/fs.h"
#include "platform/output_file.h"
#include "sound/audio_stream.h"
#include "sound/mpeg_audio.h"

namespace {

void put_u32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put_u16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

std::vector<uint8_t> wav_header(uint32_t data_bytes, int rate, int channels, int bytes_per_sample) {
    std::vector<uint8_t> h;
    auto tag = [&](const char* s) { h.insert(h.end(), s, s + 4); };
    tag("RIFF");
    put_u32(h, 36 + data_bytes);
    tag("WAVE");
    tag("fmt ");
    put_u32(h, 16);
    put_u16(h, bytes_per_sample == 4 ? 3 : 1);
    put_u16(h, static_cast<uint16_t>(channels));
    put_u32(h, static_cast<uint32_t>(rate));
    put_u32(h, static_cast<uint32_t>(rate * channels * bytes_per_sample));
    put_u16(h, static_cast<uint16_t>(channels * bytes_per_sample));
    put_u16(h, static_cast<uint16_t>(bytes_per_sample * 8));
    tag("data");
    put_u32(h, data_bytes);
    return h;
}

int usage() {
    std::fprintf(stderr,
                 "usage: mp3dec [--raw] [--mono|--stereo] [--float] [--shift N] INPUT OUTPUT\n"
                 "  OUTPUT \"-\" writes to standard output\n");
    return 2;
}

}  // namespace

int tool_main(int argc, char** argv) {
    bool raw = false, as_float = false;
    int mode = MpegAudioDecoder::kChannelsAsCoded, shift = 0;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--raw") raw = true;
        else if (a == "--mono") mode = MpegAudioDecoder::kChannelsMono;
        else if (a == "--stereo") mode = MpegAudioDecoder::kChannelsStereo;
        else if (a == "--float") as_float = true;
        else if (a == "--shift" && i + 1 < argc) {
            const std::string n = argv[++i];
            if (n != "0" && n != "1" && n != "2") {
                std::fprintf(stderr, "mp3dec: --shift takes 0, 1 or 2, not \"%s\"\n", n.c_str());
                return 2;
            }
            shift = n[0] - '0';
        } else if (a.size() > 1 && a[0] == '-' && a != "-") return usage();
        else files.push_back(a);
    }
    if (files.size() != 2) return usage();
    if (files[1].empty()) {
        std::fprintf(stderr, "mp3dec: the OUTPUT name is empty; name a file to write, or \"-\" for standard output\n");
        return 2;
    }
    bool to_stdout = files[1] == "-";
    // Writing the input over itself would lose it: the same file by device and inode, whatever
    // the names or links that lead to it.
    if (!to_stdout) {
        const std::optional<std::string> input = plat::fs_resolve(files[0]);
        if (input && plat::fs_same_file(*input, files[1])) {
            std::fprintf(stderr, "mp3dec: %s is the input file %s; name another output\n", files[1].c_str(), files[0].c_str());
            return 1;
        }
    }

    AudioFileStream in;
    std::string refused;
    if (!open_music_file_stream(in, files[0], &refused)) {
        std::fprintf(stderr, "mp3dec: cannot open %s: %s\n", files[0].c_str(), refused.c_str());
        return 1;
    }
    MpegAudioDecoder dec;
    int rate = 0;
    bool stereo = false;
    if (dec.Open(&in, &rate, &stereo, !as_float, shift, mode) != 0) {
        std::fprintf(stderr, "mp3dec: %s: no MPEG audio frame at its start\n", files[0].c_str());
        return 1;
    }
    int channels = stereo ? 2 : 1;
    int bps = as_float ? 4 : 2;

    plat::OutputFile output;
    std::string why;
    if (!output.open(files[1], &why)) {
        std::fprintf(stderr, "mp3dec: cannot write %s: %s\n", files[1].c_str(), why.c_str());
        return 1;
    }
    FILE* out = output.file();
    // The WAV sizes are patched in at the end (standard output, a device or a pipe gets the
    // decoder's estimate).
    std::vector<uint8_t> header;
    if (!raw) header = wav_header(static_cast<uint32_t>(dec.Length()), rate, channels, bps);
    // A write that fails keeps the system's reason (a full disk, a closed pipe) for the message.
    auto put = [&](const uint8_t* bytes, size_t size) {
        errno = 0;
        if (std::fwrite(bytes, 1, size, out) == size) return true;
        why = std::string("it could not be written whole (") + std::strerror(errno ? errno : EIO) + ")";
        return false;
    };
    bool ok = header.empty() || put(header.data(), header.size());
    uint32_t total = 0;
    std::vector<uint8_t> buf(65536);
    while (ok) {
        int32_t n = dec.Read(buf.data(), static_cast<int32_t>(buf.size()));
        if (n <= 0) break;
        ok = put(buf.data(), static_cast<size_t>(n));
        total += static_cast<uint32_t>(n);
        if (n < static_cast<int32_t>(buf.size())) break;
    }
    // A stream's positions are 32-bit: a sound longer than that ends there.
    if (ok && dec.Position() == INT32_MAX)
        std::fprintf(stderr, "mp3dec: %s: the decoded sound is longer than 2 GB; %s holds its first 2 GB\n", files[0].c_str(),
                     files[1].c_str());
    dec.Close();
    if (ok && !raw && output.seekable()) {
        header = wav_header(total, rate, channels, bps);
        ok = std::fseek(out, 0, SEEK_SET) == 0 && put(header.data(), header.size());
    }
    if (!ok) output.abandon();
    else ok = output.commit(&why);
    if (!ok) {
        std::fprintf(stderr, "mp3dec: write to %s failed%s%s\n", files[1].c_str(), why.empty() ? "" : ": ", why.c_str());
        return 1;
    }
    return 0;
}
