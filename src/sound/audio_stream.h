// Byte streams the music decoder reads from and delivers through.
//
// `AudioStream` is the common interface: buffered byte reads, peeks and writes, absolute and
// relative seeks, bit-level reads and writes, typed integer and text reads and writes, and one
// numbered control operation for everything else (lengths, end tests, flags, buffer sizes,
// flushing). A stream can forward every operation to a delegate stream and can copy every byte
// it reads or writes to an attached copy stream.
//
// Kinds: `AudioFileStream` (a C library file), `AudioMemoryStream` (bytes in memory),
// `AudioWindowStream` (a byte range of another stream) and `MpegAudioDecoder`
// (sound/mpeg_audio.h, whose reads deliver decoded PCM).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class AudioStream {
public:
    // Stream flags.
    static constexpr uint32_t kOpen = 1;
    static constexpr uint32_t kReadable = 2;
    static constexpr uint32_t kWritable = 4;
    static constexpr uint32_t kRandomAccess = 8;
    static constexpr uint32_t kUpdate = 0x10;

    // Control codes of every stream.
    enum ControlCode : int {
        kCtlPosition = 0,
        kCtlPositionOrWritten = 1,
        kCtlAtEnd = 2,
        kCtlAtWriteEnd = 3,
        kCtlLength = 4,
        kCtlShortRead = 9,
        kCtlShortReadClear = 10,
        kCtlError = 11,
        kCtlErrorClear = 12,
        kCtlRemaining = 13,
        kCtlRemaining2 = 14,
        kCtlSetReadBufferSize = 15,
        kCtlReadBufferSize = 16,
        kCtlBuffered = 17,
        kCtlSetBufferSize = 18,
        kCtlBufferSize = 19,
        kCtlReadOffset = 20,
        kCtlSetFillByte = 21,
        kCtlFillByte = 22,
        kCtlSetReadBitOrder = 23,
        kCtlReadBitOrder = 24,
        kCtlSetBitOrder = 25,
        kCtlBitOrder = 26,
        kCtlSetPad = 27,
        kCtlPad = 28,
        kCtlFlushReadKeep = 29,
        kCtlFlushReadFlag = 30,
        kCtlFlushReadDrop = 31,
        kCtlFlushWriteKeep = 32,
        kCtlFlushWrite = 33,
        kCtlFlushWriteDrop = 34,
        kCtlEndReading = 42,
        kCtlEndWriting = 43,
        kCtlFlushAll = 44,
        kCtlSeekEnd = 49,  // decoders answer "end of data" to this code instead
        kCtlAttachCopy = 51,
    };

    AudioStream();
    virtual ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // Sets the flags (always with kOpen), the position and the end; clears counts and buffers.
    void Init(uint32_t flags, int32_t position, int32_t end);
    // Closes the delegate when one is set (deleting an owned one); otherwise releases this stream.
    void Close();
    // Forwards every operation to `delegate` from now on; `owned` deletes it on Close.
    void SetDelegate(AudioStream* delegate, bool owned);

    // Reads up to count bytes (null destination: skips them); returns the bytes read.
    int32_t Read(void* dst, int32_t count);
    // Reads without moving the position; a short peek sets the short-read flag.
    int32_t Peek(void* dst, int32_t count);
    // Writes count bytes; returns the bytes stored (0 when not writable).
    int32_t Write(const void* src, int32_t count);
    // Moves a random-access stream to position (negative: 0; cut at the end); returns the
    // new position. Other streams keep their position.
    int32_t Seek(int32_t position);
    int32_t SeekRelative(int32_t delta);
    int32_t SeekFromEnd(int32_t delta);
    uint32_t GetFlags() const;
    // The numbered control operation; `second` receives the second result word when given.
    int32_t Control(int code, void* ptr = nullptr, int32_t value = 0, int32_t* second = nullptr);
    int32_t Length() { return Control(kCtlLength); }
    int32_t AtEnd() { return Control(kCtlAtEnd); }
    int32_t Position() { return Control(kCtlPosition); }

    // Bit operations (bit order chosen by the bit order flags: 1 = most significant first).
    uint32_t ReadBit();
    uint32_t ReadBits(int n);  // n up to 32
    uint32_t PeekBit();
    uint32_t PeekBits(int n);
    void WriteBit(uint32_t bit);
    void WriteBits(uint32_t bits, int n);
    void SkipBits(int n);
    void AlignBits();  // reading: drops the rest of the byte; writing: pads the byte
    void FlushBits();  // writes gathered bits, padding the last byte

    // Typed reads and writes (little-endian, or big-endian with the "be" names).
    uint8_t ReadU8();
    int8_t ReadS8() { return static_cast<int8_t>(ReadU8()); }
    uint16_t ReadU16();
    uint16_t ReadU16BE();
    int16_t ReadS16() { return static_cast<int16_t>(ReadU16()); }
    int16_t ReadS16BE() { return static_cast<int16_t>(ReadU16BE()); }
    uint32_t ReadU32();
    uint32_t ReadU32BE();
    int32_t ReadS32() { return static_cast<int32_t>(ReadU32()); }
    int32_t ReadS32BE() { return static_cast<int32_t>(ReadU32BE()); }
    uint64_t ReadU64();
    uint64_t ReadU64BE();
    uint8_t PeekU8();
    uint16_t PeekU16();
    uint16_t PeekU16BE();
    uint32_t PeekU32();
    uint32_t PeekU32BE();
    uint64_t PeekU64();
    uint64_t PeekU64BE();
    char ReadChar() { return static_cast<char>(ReadU8()); }
    char PeekChar() { return static_cast<char>(PeekU8()); }
    int32_t WriteU8(uint8_t v);
    int32_t WriteU16(uint16_t v);
    int32_t WriteU16BE(uint16_t v);
    int32_t WriteU32(uint32_t v);
    int32_t WriteU32BE(uint32_t v);
    int32_t WriteU64(uint64_t v);
    int32_t WriteU64BE(uint64_t v);
    int32_t WriteChar(char c) { return WriteU8(static_cast<uint8_t>(c)); }
    // Writes a text, with its terminating zero when `with_zero`.
    int32_t WriteText(std::string_view text, bool with_zero);
    // Reads a text up to a zero (or `delimiter`) into buf of `size` bytes (always terminated);
    // the rest of an over-long text is skipped. Returns the characters stored.
    int32_t ReadText(char* buf, int32_t size, int delimiter = 0);

protected:
    // Raw operations of a stream kind (the base does nothing).
    virtual void v_close() {}
    virtual int32_t v_fill(uint8_t* dst, int32_t count);
    virtual int32_t v_peek(uint8_t* dst, int32_t count);
    virtual int32_t v_write(const uint8_t* src, int32_t count);
    virtual int32_t v_seek(int32_t position);
    // Kind-specific control codes; the default is the base's table.
    virtual int32_t v_control(int code, void* ptr, int32_t value, int32_t* second);

    // The base's control table, for kinds that extend it.
    int32_t base_control(int code, void* ptr, int32_t value, int32_t* second);

    int32_t position_ = 0;
    int32_t end_ = 0;
    uint32_t flags_ = 0;

private:
    int32_t read_buffered(uint8_t* dst, int32_t count);
    int32_t set_read_buffer_size(int32_t size);
    int32_t set_write_buffer_size(int32_t size);
    bool flush_read_buffer(int code);
    bool flush_write_buffer(int code);
    int32_t store_raw(const uint8_t* src, int32_t count);
    void apply_fill(uint8_t* dst, int32_t got, int32_t count);
    void copy_out(const uint8_t* data, int32_t count);

    uint8_t small_read_[8] = {};
    std::vector<uint8_t> big_read_;
    uint8_t* read_buf_ = small_read_;
    int32_t read_size_ = 8;
    int32_t read_held_ = 0;
    int32_t read_offset_ = 0;
    int32_t read_start_ = 0;
    bool read_dirty_ = false;

    uint8_t small_write_[8] = {};
    std::vector<uint8_t> big_write_;
    uint8_t* write_buf_ = small_write_;
    int32_t write_size_ = 8;
    int32_t write_held_ = 0;

    int read_msb_first_ = 1;
    int bit_pos_ = 0;
    uint32_t bit_byte_ = 0;
    int write_msb_first_ = 1;
    int write_bit_count_ = 0;
    uint32_t write_bits_ = 0;
    uint8_t pad_ = 0;

    int fill_byte_ = -1;
    bool short_read_ = false;
    bool error_ = false;

    AudioStream* delegate_ = nullptr;
    bool delegate_owned_ = false;
    AudioStream* copy_ = nullptr;
    int32_t written_ = 0;
};

// A stream over a C library file.
class AudioFileStream : public AudioStream {
public:
    AudioFileStream() = default;
    ~AudioFileStream() override;
    // Opens a file by its game name. Mode bits 0-1: 0 read, 1 write, 2 read with seeking,
    // 3 read-write with seeking; bits 2-3 choose append (4) or create (8). Returns 0 or -1 (the
    // reason, without the file's name, in why when given).
    int Open(std::string_view path, int mode, std::string* why = nullptr);

protected:
    void v_close() override;
    int32_t v_fill(uint8_t* dst, int32_t count) override;
    int32_t v_peek(uint8_t* dst, int32_t count) override;
    int32_t v_write(const uint8_t* src, int32_t count) override;
    int32_t v_seek(int32_t position) override;

private:
    FILE* file_ = nullptr;
};

// A read-only random-access stream over bytes in memory (the stream keeps its own copy).
class AudioMemoryStream : public AudioStream {
public:
    AudioMemoryStream() = default;
    ~AudioMemoryStream() override;
    int Open(const void* data, size_t size);
    int Open(std::vector<uint8_t> data);

protected:
    void v_close() override;
    int32_t v_fill(uint8_t* dst, int32_t count) override;
    int32_t v_peek(uint8_t* dst, int32_t count) override;
    int32_t v_seek(int32_t position) override;

private:
    std::vector<uint8_t> data_;
    int32_t raw_pos_ = 0;
};

// A window on a byte range of a parent stream.
class AudioWindowStream : public AudioStream {
public:
    AudioWindowStream() = default;
    ~AudioWindowStream() override;
    // Shows length bytes of parent from start. Returns 0 or -1 (unusable parent).
    int Open(AudioStream* parent, int32_t start, int32_t length);

protected:
    void v_close() override;
    int32_t v_fill(uint8_t* dst, int32_t count) override;
    int32_t v_peek(uint8_t* dst, int32_t count) override;
    int32_t v_write(const uint8_t* src, int32_t count) override;
    int32_t v_seek(int32_t position) override;

private:
    int32_t prepare(int32_t count);

    AudioStream* parent_ = nullptr;
    int32_t start_ = 0;
    int32_t window_pos_ = 0;
    int32_t window_len_ = 0;
};

// The one place where music files are opened: a random-access read stream over the named
// file. Returns false when it cannot be opened, the reason (without the file's name) in why.
bool open_music_file_stream(AudioFileStream& stream, std::string_view path, std::string* why = nullptr);
