// WAV sound files: the reader the sound device uses and the writer that makes our sounds.
#pragma once

#include "platform/audio.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A parsed WAV image: its PCM format and where its sound bytes lie in the image.
struct WavImage {
    plat::PcmFormat format;
    size_t data_offset = 0;  // byte offset of the sound bytes in the image
    uint32_t data_size = 0;  // bytes of sound (the "data" chunk size)
};

// Parses a WAV image: "RIFF", an optional "WAVE" word, then chunks up to the "data" chunk.
// The format tag of "fmt " is not checked (every sound plays as PCM). False with a message in
// *error for anything that is not a playable image: wrong header, chunks running past the end,
// no "fmt " before "data", no "data", or a format the mixer cannot play (1-2 channels, 8 or 16
// bits, 100..200000 samples per second, at least one whole frame of sound).
bool wav_parse(const uint8_t* image, size_t size, WavImage& out, std::string* error);

// A WAV image ("RIFF", "WAVE", a 16-byte "fmt " chunk with format tag 1, "data") holding the
// given PCM bytes.
std::vector<uint8_t> wav_write(const plat::PcmFormat& format, const std::vector<uint8_t>& pcm);
