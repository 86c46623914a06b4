/*
 * Turns an MP3 file into 16-bit PCM for a streamed buffer. Open chains three streams, with the
 * decoder reading through a window that reads the file, and works out the format from which the
 * ring's size follows. UpdateStream then pulls PCM with Decode and keeps its refill positions in
 * the public fields, which Close resets.
 */
#include "sound/sndMP3Context.h"

#include <cstring>

sndMP3Context::~sndMP3Context() { Close(); }

int sndMP3Context::Open(const char* path) {
    Close();
    error_.clear();
    if (!path || !*path) {
        error_ = "no file was named";
        return 2;
    }
    path_ = path;
    if (!open_music_file_stream(file_, path_, &error_)) return 2;
    // A file of 1000128 bytes with a tag gives a window of 1000000. The check needs random access,
    // and the file is put back to its start afterwards.
    int32_t length = file_.Length();
    // A trailing ID3v1 tag: the 128 bytes that begin with "TAG" at the end are not sound.
    if ((file_.GetFlags() & AudioStream::kRandomAccess) && length >= 128) {
        char tag[3] = {};
        file_.Seek(length - 128);
        if (file_.Read(tag, 3) == 3 && std::memcmp(tag, "TAG", 3) == 0) length -= 128;
        file_.Seek(0);
    }
    if (window_.Open(&file_, 0, length) != 0) {
        error_ = "it cannot be read";
        return 2;
    }
    audio_bytes_ = length;
    bool stereo = false;
    if (decoder_.Open(&window_, &rate_, &stereo, true, 0, MpegAudioDecoder::kChannelsAsCoded) != 0) {
        rate_ = 0;
        error_ = "it is damaged: no MPEG audio frame at its start";
        return 2;
    }
    channels_ = stereo ? 2 : 1;
    // Set last: after a failure Decode delivers nothing and Channels stays 0, which LoadWave takes
    // as not open.
    open_ = true;
    return 0;
}

// Closes from the decoder inwards, because each stream holds a pointer to the next one.
void sndMP3Context::Close() {
    decoder_.Close();
    window_.Close();
    file_.Close();
    path_.clear();
    event.reset();
    open_ = false;
    rate_ = 0;
    channels_ = 0;
    audio_bytes_ = 0;
    write_position = 0;
    bytes_played = 0;
    last_cursor = 0;
    end_of_data = false;
}

plat::PcmFormat sndMP3Context::Format() const {
    return plat::PcmFormat{static_cast<uint16_t>(channels_), static_cast<uint32_t>(rate_), 16};
}

uint32_t sndMP3Context::StepBytes() const {
    const uint32_t block = 2u * static_cast<uint32_t>(channels_);
    if (block == 0) return 0;
    // For 44100 Hz stereo this is 4 * 44100 * 3 / 32 = 16537, cut to 16536 so that a step never
    // splits a frame.
    const uint64_t step = static_cast<uint64_t>(block) * static_cast<uint64_t>(rate_) * 3 / 32;
    return static_cast<uint32_t>(step - step % block);
}

int32_t sndMP3Context::Decode(uint8_t* dst, int32_t count) {
    if (!open_ || count <= 0) return 0;
    return decoder_.Read(dst, count);
}

bool sndMP3Context::DecoderAtEnd() {
    return !open_ || decoder_.Control(MpegAudioDecoder::kCtlEndOfData) != 0;
}

void sndMP3Context::Rewind() {
    if (open_) decoder_.Seek(0);
}
