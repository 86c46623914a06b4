// The MP3 side of a streamed sound buffer: the music file on disk, a window on it that hides a
// trailing ID3v1 tag, the MPEG audio decoder that turns it into 16-bit PCM, and the state of the
// refill that keeps the buffer's ring of about three seconds ahead of the play cursor.
#pragma once

#include "platform/audio.h"
#include "sound/audio_stream.h"
#include "sound/mpeg_audio.h"

#include <cstdint>
#include <memory>
#include <string>

// Notification steps in the ring of a streamed buffer.
constexpr uint32_t kStreamSteps = 32;

class sndMP3Context {
public:
    sndMP3Context() = default;
    ~sndMP3Context();
    sndMP3Context(const sndMP3Context&) = delete;
    sndMP3Context& operator=(const sndMP3Context&) = delete;

    // Opens an MP3 file (a game path, resolved without regard to case) for decoding: 0 on
    // success, 2 when the file is missing, unreadable or not MPEG audio (the reason in Error).
    int Open(const char* path);
    // Why the last Open failed, without the file's name; empty after a good one.
    const std::string& Error() const { return error_; }
    // Closes the decoder and the file and forgets the notification event.
    void Close();

    const std::string& Path() const { return path_; }
    int SampleRate() const { return rate_; }  // frames per second, from the decoder
    int Channels() const { return channels_; }  // 1 or 2
    // The sound buffer's format: 16-bit PCM of the decoder's channels and rate.
    plat::PcmFormat Format() const;
    // Bytes between two notifications: three thirty-seconds of a second in whole frames.
    uint32_t StepBytes() const;
    // The ring's size: kStreamSteps steps.
    uint32_t BufferBytes() const { return StepBytes() * kStreamSteps; }
    // The bytes of the file the decoder reads: all of them, less a trailing ID3v1 tag.
    int32_t AudioBytes() const { return audio_bytes_; }
    // The decoder's estimate of the whole file's PCM bytes.
    int32_t DecodedLength() { return decoder_.Length(); }

    // Refill state (see sndBuffer::UpdateStream).
    uint32_t write_position = 0;  // where the next refill begins, bytes in the ring
    uint32_t bytes_played = 0;    // bytes the play cursor passed since playing began
    uint32_t last_cursor = 0;     // the play cursor at the previous refill
    bool end_of_data = false;     // the decoder delivered its last byte
    std::shared_ptr<plat::AudioEvent> event;  // signalled at every notification position

    // Decodes up to count PCM bytes into dst; returns the bytes delivered.
    int32_t Decode(uint8_t* dst, int32_t count);
    // True once the decoder has delivered its last byte.
    bool DecoderAtEnd();
    // Moves the decoder back to the start of the sound.
    void Rewind();

private:
    std::string path_;
    std::string error_;
    AudioFileStream file_;
    AudioWindowStream window_;
    MpegAudioDecoder decoder_;
    bool open_ = false;
    int rate_ = 0;
    int channels_ = 0;
    int32_t audio_bytes_ = 0;
};
