/*
 * Reads and writes bytes, bits, fixed-width integers and text over a file, a block of memory or a
 * window cut from another stream. The base class keeps the position, the buffers and the bit
 * state, and reaches the real source through the v_ methods; that source stands ahead of position_
 * while the read buffer holds unread bytes. A random-access stream stores its writes at once, a
 * sequential one gathers them until the buffer is full, flushed or closed. Opening closes what was
 * open before and ends in Init. With a delegate set, transfers, seeks and controls go to it
 * instead.
 */
#include "sound/audio_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/file_open.h"
#include "platform/file_read.h"
#include "platform/fs.h"

AudioStream::AudioStream() = default;

// A virtual call made here would no longer reach a derived class, so the file, memory and window
// streams each call Close in their own destructors, while their v_close can still run.
AudioStream::~AudioStream() {
    if (delegate_ && delegate_owned_) delete delegate_;
}

// Starts a new session: position, end, bit state, fill byte and the sticky short-read and error
// marks begin afresh. Buffer sizes, bit orders, pad and the attached copy stream are not touched,
// so settings made earlier carry over.
void AudioStream::Init(uint32_t flags, int32_t position, int32_t end) {
    flags_ = flags | kOpen;
    position_ = position;
    end_ = end;
    read_held_ = read_offset_ = 0;
    read_start_ = position;
    read_dirty_ = false;
    write_held_ = 0;
    bit_pos_ = 0;
    bit_byte_ = 0;
    write_bit_count_ = 0;
    write_bits_ = 0;
    fill_byte_ = -1;
    short_read_ = false;
    error_ = false;
    written_ = 0;
}

void AudioStream::Close() {
    if (delegate_) {
        delegate_->Close();
        if (delegate_owned_) delete delegate_;
        delegate_ = nullptr;
        delegate_owned_ = false;
        return;
    }
    if (flags_ & kOpen) {
        if (flags_ & kWritable) {
            // The order matters: padding out the last partial byte puts one more byte into the
            // write buffer, the flush hands that buffer to the source, and only then may the
            // source be closed.
            FlushBits();
            flush_write_buffer(kCtlFlushWrite);
        }
        v_close();
        flags_ = 0;
        position_ = 0;
        end_ = 0;
        read_held_ = read_offset_ = 0;
        write_held_ = 0;
        big_read_.clear();
        big_read_.shrink_to_fit();
        big_write_.clear();
        big_write_.shrink_to_fit();
        // The vectors have just given up their memory, so the buffer pointers must go back to the
        // built-in 8-byte arrays; otherwise they would point at freed storage when the stream is
        // opened again.
        read_buf_ = small_read_;
        write_buf_ = small_write_;
        read_size_ = write_size_ = 8;
    }
}

// Replaces the delegate and deletes the former one if it was owned. Passing the same pointer again
// only changes the ownership, so the object in use is not deleted under the stream.
void AudioStream::SetDelegate(AudioStream* delegate, bool owned) {
    if (delegate_ && delegate_owned_ && delegate_ != delegate) delete delegate_;
    delegate_ = delegate;
    delegate_owned_ = owned;
}

// Defaults for a stream without a source: nothing is transferred, so reads come up short and
// writes set the error mark. In an override, v_fill and v_write advance the source, v_peek leaves
// it where it was, and v_seek returns the position actually reached.
int32_t AudioStream::v_fill(uint8_t*, int32_t) { return 0; }
int32_t AudioStream::v_peek(uint8_t*, int32_t) { return 0; }
int32_t AudioStream::v_write(const uint8_t*, int32_t) { return 0; }
int32_t AudioStream::v_seek(int32_t) { return 0; }
int32_t AudioStream::v_control(int code, void* ptr, int32_t value, int32_t* second) {
    return base_control(code, ptr, value, second);
}

void AudioStream::copy_out(const uint8_t* data, int32_t count) {
    if (copy_ && count > 0) copy_->Write(data, count);
}

// Marks a short read and, if a fill byte is set, pads the rest of the caller's buffer: 3 bytes got
// of 8 wanted leaves the last 5 set to it. The callers still return the true count, so padding is
// not mistaken for data.
void AudioStream::apply_fill(uint8_t* dst, int32_t got, int32_t count) {
    if (got < count) {
        short_read_ = true;
        if (fill_byte_ >= 0 && dst) std::memset(dst + got, fill_byte_, static_cast<size_t>(count - got));
    }
}

int32_t AudioStream::read_buffered(uint8_t* dst, int32_t count) {
    // Positions are 32-bit: a stream ends where they end (2 GB in).
    count = std::min(count, INT32_MAX - std::max(position_, 0));
    int32_t done = std::min(read_held_ - read_offset_, count);
    if (done > 0) {
        std::memcpy(dst, read_buf_ + read_offset_, static_cast<size_t>(done));
        read_offset_ += done;
    }
    int32_t rest = count - done;
    if (rest > 0) {
        // The buffer is used up: the source stands at position_ + done.
        read_held_ = read_offset_ = 0;
        read_start_ = position_ + done;
        // A remainder at least as large as the buffer goes straight to the caller; a smaller one
        // refills the buffer first. With a buffer of 8 and 3 bytes held, a read of 20 copies 3 and
        // fetches 17 directly, while a read of 5 copies 3, fetches up to 8 and leaves read_offset_
        // at 2.
        if (rest >= read_size_) {
            int32_t got = v_fill(dst + done, rest);
            done += std::max(got, 0);
            read_start_ = position_ + done;
        } else {
            int32_t got = std::max(v_fill(read_buf_, read_size_), 0);
            read_held_ = got;
            int32_t n = std::min(got, rest);
            std::memcpy(dst + done, read_buf_, static_cast<size_t>(n));
            read_offset_ = n;
            done += n;
        }
    }
    position_ += done;
    // The length of a sequential source may not be known beforehand, so the end moves along with
    // what has been read.
    if (!(flags_ & kRandomAccess) && position_ > end_) end_ = position_;
    return done;
}

int32_t AudioStream::Read(void* dst, int32_t count) {
    if (delegate_) return delegate_->Read(dst, count);
    if (!(flags_ & kReadable) || count < 1) return 0;
    // A null destination skips data: the bytes are still read, in pieces of up to 256, and still
    // go to the attached copy stream. There is nothing to pad here, so the short-read mark is set
    // directly.
    if (!dst) {
        uint8_t tmp[256];
        int32_t total = 0;
        while (total < count) {
            int32_t want = std::min<int32_t>(256, count - total);
            int32_t got = read_buffered(tmp, want);
            copy_out(tmp, got);
            total += got;
            if (got < want) {
                short_read_ = true;
                break;
            }
        }
        return total;
    }
    auto* out = static_cast<uint8_t*>(dst);
    int32_t got = read_buffered(out, count);
    copy_out(out, got);
    apply_fill(out, got, count);
    return got;
}

int32_t AudioStream::Peek(void* dst, int32_t count) {
    if (delegate_) return delegate_->Peek(dst, count);
    if (!(flags_ & kReadable) || count < 1 || !dst) return 0;
    auto* out = static_cast<uint8_t*>(dst);
    int32_t got = 0;
    if (flags_ & kRandomAccess) {
        int32_t pos = position_;
        // The copy stream is detached during the trial read, or the peeked bytes would be written
        // to it now and once more when they are really read. It is attached again before the Seek,
        // which moves it too.
        AudioStream* copy = copy_;
        copy_ = nullptr;
        got = read_buffered(out, count);
        copy_ = copy;
        Seek(pos);
    } else {
        int32_t avail = read_held_ - read_offset_;
        if (avail < count && count <= read_size_) {
            // A sequential source cannot be taken back, so the unread bytes slide to the front of
            // the buffer and more are fetched behind them. read_start_ moves by the same amount to
            // go on naming the position of the buffer's first byte.
            std::memmove(read_buf_, read_buf_ + read_offset_, static_cast<size_t>(avail));
            read_start_ += read_offset_;
            read_offset_ = 0;
            read_held_ = avail;
            while (read_held_ < count) {
                int32_t n = v_fill(read_buf_ + read_held_, read_size_ - read_held_);
                if (n <= 0) break;
                read_held_ += n;
            }
            avail = read_held_;
        }
        got = std::min(avail, count);
        std::memcpy(out, read_buf_ + read_offset_, static_cast<size_t>(got));
        // Whatever the buffer cannot supply, as when count is larger than the buffer, is asked of
        // the source without consuming it.
        if (got < count) got += std::max(v_peek(out + got, count - got), 0);
    }
    apply_fill(out, got, count);
    return got;
}

// The one place where bytes reach v_write. A short store sets error_, which stays set until
// kCtlErrorClear or the next Init, so a caller may make many writes and ask once at the end.
int32_t AudioStream::store_raw(const uint8_t* src, int32_t count) {
    int32_t n = std::max(v_write(src, count), 0);
    if (n < count) error_ = true;
    return n;
}

int32_t AudioStream::Write(const void* src, int32_t count) {
    if (delegate_) return delegate_->Write(src, count);
    if (!(flags_ & kWritable) || count < 1 || !src) return 0;
    auto* in = static_cast<const uint8_t*>(src);
    int32_t stored = 0;
    if (flags_ & kRandomAccess) {
        // Read-ahead has left the source beyond position_. The buffer is dropped and the source
        // moved back, or the bytes would be stored too far along and the buffer would hold
        // outdated data.
        if (read_held_ > 0) {
            read_held_ = read_offset_ = 0;
            v_seek(position_);
        }
        stored = store_raw(in, count);
        position_ += stored;
        read_start_ = position_;
        end_ = std::max(end_, position_);
    } else {
        stored = count;
        int32_t at = 0;
        while (at < count) {
            int32_t n = std::min(write_size_ - write_held_, count - at);
            std::memcpy(write_buf_ + write_held_, in + at, static_cast<size_t>(n));
            write_held_ += n;
            at += n;
            if (write_held_ == write_size_ && !flush_write_buffer(kCtlFlushWrite)) break;
        }
        // Sequential output counts in written_ and leaves position_ alone; kCtlPositionOrWritten
        // picks the right one of the two.
        written_ += stored;
    }
    copy_out(in, stored);
    return stored;
}

int32_t AudioStream::Seek(int32_t position) {
    if (delegate_) return delegate_->Seek(position);
    if (!(flags_ & kRandomAccess)) return position_;
    position = std::clamp(position, 0, std::max(end_, 0));
    bit_pos_ = 0;
    // A target within the buffered range only moves read_offset_. With read_start_ 100 and 8 bytes
    // held, Seek(105) sets the offset to 5. Seek(108) is allowed as well: the buffer is then used
    // up and the source already stands at 108.
    if (read_held_ > 0 && position >= read_start_ && position <= read_start_ + read_held_) {
        read_offset_ = position - read_start_;
        position_ = position;
    } else {
        read_held_ = read_offset_ = 0;
        // The source may stop elsewhere than asked, so position_ takes what v_seek reports, held
        // to end_.
        position_ = std::min(v_seek(position), end_);
        read_start_ = position_;
    }
    if (copy_) copy_->Seek(position_);
    return position_;
}

int32_t AudioStream::SeekRelative(int32_t delta) {
    if (delegate_) return delegate_->SeekRelative(delta);
    return Seek(position_ + delta);
}

int32_t AudioStream::SeekFromEnd(int32_t delta) {
    if (delegate_) return delegate_->SeekFromEnd(delta);
    return Seek(end_ + delta);
}

uint32_t AudioStream::GetFlags() const {
    if (delegate_) return delegate_->GetFlags();
    return flags_;
}

int32_t AudioStream::Control(int code, void* ptr, int32_t value, int32_t* second) {
    if (delegate_) return delegate_->Control(code, ptr, value, second);
    // Cleared before the dispatch, so a code that gives no second value leaves 0 there and not
    // what the caller had in it.
    if (second) *second = 0;
    return v_control(code, ptr, value, second);
}

namespace {
// Points buf at the small built-in buffer (8 bytes or less) or at an allocated one of size.
void choose_buffer(int32_t size, uint8_t* small, std::vector<uint8_t>& big, uint8_t*& buf, int32_t& buf_size) {
    if (size <= 8) {
        big.clear();
        buf = small;
    } else {
        big.assign(static_cast<size_t>(size), 0);
        buf = big.data();
    }
    buf_size = size;
}
}  // namespace

// Returns 0 and changes nothing while unread bytes are held, since choosing another buffer would
// lose them. A size below 1 is refused too.
int32_t AudioStream::set_read_buffer_size(int32_t size) {
    if (read_held_ - read_offset_ > 0 || size < 1) return 0;
    read_held_ = read_offset_ = 0;
    choose_buffer(size, small_read_, big_read_, read_buf_, read_size_);
    return 1;
}

int32_t AudioStream::set_write_buffer_size(int32_t size) {
    if (write_held_ > 0 || size < 1) return 0;
    choose_buffer(size, small_write_, big_write_, write_buf_, write_size_);
    return 1;
}

// In a random-access stream the code makes no difference: the read-ahead is dropped and the source
// put back at position_, so nothing is lost. A sequential stream gives up its held bytes only for
// kCtlFlushReadDrop, because they cannot be fetched again.
bool AudioStream::flush_read_buffer(int code) {
    if (flags_ & kRandomAccess) {
        if (read_held_ > 0) {
            read_held_ = read_offset_ = 0;
            read_start_ = position_;
            v_seek(position_);
        }
    } else if (code == kCtlFlushReadDrop) {
        read_held_ = read_offset_ = 0;
    }
    return true;
}

bool AudioStream::flush_write_buffer(int code) {
    // A random-access stream has no writes waiting, as Write stores them at once, so all that is
    // left to settle is its read-ahead.
    if (flags_ & kRandomAccess) return flush_read_buffer(code - 3);
    if (code == kCtlFlushWriteDrop) {
        // Dropping succeeds only if there was nothing to lose: the result is false when held bytes
        // were thrown away.
        bool was_empty = write_held_ == 0;
        write_held_ = 0;
        return was_empty;
    }
    if (write_held_ == 0) return true;
    int32_t n = store_raw(write_buf_, write_held_);
    bool all = n == write_held_;
    // Only the keep code saves what the source did not take, for another try: with 8 held and 5
    // stored, the last 3 move to the front. Under the other code the remainder is discarded and
    // the result is false.
    if (code == kCtlFlushWriteKeep && !all) {
        std::memmove(write_buf_, write_buf_ + n, static_cast<size_t>(write_held_ - n));
        write_held_ -= n;
    } else {
        write_held_ = 0;
    }
    return all;
}

int32_t AudioStream::base_control(int code, void* ptr, int32_t value, int32_t*) {
    switch (code) {
    case kCtlPosition: return position_;
    case kCtlPositionOrWritten: return (flags_ & kRandomAccess) ? position_ : written_;
    case kCtlAtEnd:
        if (!(flags_ & kReadable)) return 1;
        if (read_held_ - read_offset_ > 0) return 0;
        return v_control(kCtlSeekEnd, nullptr, 0, nullptr);
    case kCtlAtWriteEnd:
        if (!(flags_ & kWritable)) return 1;
        // Without kUpdate the stream cannot grow, so it is at its write end once position_ reaches
        // end_. A sequential writer has no such limit and answers 0.
        if (flags_ & kRandomAccess) return (position_ >= end_ && !(flags_ & kUpdate)) ? 1 : 0;
        return 0;
    case kCtlLength: return end_;
    case kCtlShortRead: return short_read_ ? 1 : 0;
    case kCtlShortReadClear: {
        int32_t r = short_read_ ? 1 : 0;
        short_read_ = false;
        return r;
    }
    case kCtlError: return error_ ? 1 : 0;
    case kCtlErrorClear: {
        int32_t r = error_ ? 1 : 0;
        error_ = false;
        return r;
    }
    case kCtlRemaining:
    case kCtlRemaining2: return end_ - position_;
    case kCtlSetReadBufferSize: return set_read_buffer_size(value);
    case kCtlReadBufferSize: return read_size_;
    case kCtlBuffered: return read_held_ - read_offset_;
    case kCtlSetBufferSize:
        return (flags_ & kRandomAccess) ? set_read_buffer_size(value) : set_write_buffer_size(value);
    case kCtlBufferSize: return (flags_ & kRandomAccess) ? read_size_ : write_size_;
    case kCtlReadOffset: return read_offset_;
    case kCtlSetFillByte: {
        int32_t old = fill_byte_;
        // A negative value turns padding off; others are cut to a byte, so 0x1FF is kept as 0xFF.
        // The former setting is returned so that a caller can restore it.
        fill_byte_ = value < 0 ? -1 : (value & 0xFF);
        return old;
    }
    case kCtlFillByte: return fill_byte_;
    case kCtlSetReadBitOrder: read_msb_first_ = value ? 1 : 0; return 0;
    case kCtlReadBitOrder: return read_msb_first_;
    case kCtlSetBitOrder:
        if (flags_ & kRandomAccess) read_msb_first_ = value ? 1 : 0;
        else write_msb_first_ = value ? 1 : 0;
        return 0;
    case kCtlBitOrder: return (flags_ & kRandomAccess) ? read_msb_first_ : write_msb_first_;
    case kCtlSetPad: pad_ = value ? 0xFF : 0; return 0;
    case kCtlPad: return pad_;
    case kCtlFlushReadKeep:
    case kCtlFlushReadFlag:
    case kCtlFlushReadDrop: return flush_read_buffer(code) ? 1 : 0;
    case kCtlFlushWriteKeep:
    case kCtlFlushWrite:
    case kCtlFlushWriteDrop: return flush_write_buffer(code) ? 1 : 0;
    case kCtlEndReading:
        // Partial bits and read-ahead are dropped before reading is switched off. A random-access
        // stream keeps kReadable, so it can still be read afterwards.
        AlignBits();
        flush_read_buffer(kCtlFlushReadDrop);
        if (!(flags_ & kRandomAccess)) flags_ &= ~kReadable;
        return 0;
    case kCtlEndWriting:
        // The padded last byte must be in the buffer before the flush, and the flush must come
        // before kWritable is cleared, because Write refuses to work without that flag.
        FlushBits();
        flush_write_buffer(kCtlFlushWriteKeep);
        flags_ &= ~kWritable;
        return 0;
    case kCtlFlushAll:
        FlushBits();
        return flush_write_buffer(kCtlFlushWrite) ? 1 : 0;
    case kCtlSeekEnd: position_ = end_; return 0;
    // The copy stream is borrowed: neither Close nor the destructor deletes or detaches it, so it
    // must outlive its use here. A null ptr detaches it.
    case kCtlAttachCopy: copy_ = static_cast<AudioStream*>(ptr); return 0;
    default: return 0;
    }
}

// ---- bits ----

uint32_t AudioStream::ReadBit() {
    // bit_pos_ 0 means that no byte is partly used, so a new one is fetched. Past the end ReadU8
    // yields 0, or the fill byte if one is set, so bits keep coming and only the short-read mark
    // tells.
    if (bit_pos_ == 0) bit_byte_ = ReadU8();
    uint32_t bit = read_msb_first_ ? (bit_byte_ >> (7 - bit_pos_)) & 1u : (bit_byte_ >> bit_pos_) & 1u;
    bit_pos_ = (bit_pos_ + 1) & 7;
    return bit;
}

// Both orders give an ordinary number. From the byte 0xB2, four bits read high bit first are 1, 0,
// 1, 1 and make 11; low bit first they are 0, 1, 0, 0 and make 2.
uint32_t AudioStream::ReadBits(int n) {
    n = std::clamp(n, 0, 32);
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t bit = ReadBit();
        if (read_msb_first_) v = (v << 1) | bit;
        else v |= bit << i;
    }
    return v;
}

uint32_t AudioStream::PeekBits(int n) {
    n = std::clamp(n, 0, 32);
    // Six bytes are enough: 7 used bits and 32 wanted ones span 39 bits, or 5 bytes.
    uint8_t bytes[6] = {};
    int have = 0;
    if (bit_pos_ > 0) bytes[have++] = static_cast<uint8_t>(bit_byte_);
    int total_bits = (bit_pos_ > 0 ? bit_pos_ : 0) + n;
    int need = (total_bits + 7) / 8 - have;
    if (need > 0) Peek(bytes + have, need);
    uint32_t v = 0;
    int pos = bit_pos_;
    for (int i = 0; i < n; ++i, ++pos) {
        uint32_t byte = bytes[pos / 8];
        int b = pos % 8;
        uint32_t bit = read_msb_first_ ? (byte >> (7 - b)) & 1u : (byte >> b) & 1u;
        if (read_msb_first_) v = (v << 1) | bit;
        else v |= bit << i;
    }
    return v;
}

uint32_t AudioStream::PeekBit() { return PeekBits(1); }

void AudioStream::SkipBits(int n) {
    while (n > 0) {
        // On a byte boundary whole bytes are skipped in one read. With 3 bits of a byte used and n
        // 20, five single bits reach the boundary, one byte is skipped whole and the last 7 bits
        // go one at a time.
        if (bit_pos_ == 0 && n >= 8) {
            int bytes = n / 8;
            Read(nullptr, bytes);
            n -= bytes * 8;
        } else {
            ReadBit();
            --n;
        }
    }
}

// Needed between bit and byte access. Byte calls ignore the bit state: after a few ReadBit calls,
// ReadU8 takes the next whole byte while the rest of the old one stays pending, and a Write would
// put its bytes ahead of an unfinished bit byte.
void AudioStream::AlignBits() {
    if (flags_ & kReadable) bit_pos_ = 0;
    if ((flags_ & kWritable) && write_bit_count_ > 0) FlushBits();
}

void AudioStream::WriteBit(uint32_t bit) {
    bit &= 1u;
    // High bit first, each new bit pushes the earlier ones up, so the first of eight ends in bit
    // 7. Low bit first, each bit goes directly to its final place.
    if (write_msb_first_) write_bits_ = (write_bits_ << 1) | bit;
    else write_bits_ |= bit << write_bit_count_;
    if (++write_bit_count_ == 8) {
        WriteU8(static_cast<uint8_t>(write_bits_));
        write_bits_ = 0;
        write_bit_count_ = 0;
    }
}

// Sends the low n bits of the value in the order ReadBits expects: 6 in three bits goes out as 1,
// 1, 0 high bit first and as 0, 1, 1 low bit first.
void AudioStream::WriteBits(uint32_t bits, int n) {
    n = std::clamp(n, 0, 32);
    for (int i = 0; i < n; ++i) {
        uint32_t bit = write_msb_first_ ? (bits >> (n - 1 - i)) & 1u : (bits >> i) & 1u;
        WriteBit(bit);
    }
}

// Adds pad bits until WriteBit completes the byte and sets the count back to 0; three waiting bits
// take five pad bits. With no bits waiting nothing is written.
void AudioStream::FlushBits() {
    while (write_bit_count_ > 0) WriteBit(pad_ & 1u);
}

// ---- typed ----

namespace {
// The value is built by shifts, so the result does not depend on the byte order of the machine:
// the bytes 34 12 (hex) give 0x1234 here and 0x3412 in be_value.
template <int N>
uint64_t le_value(const uint8_t* b) {
    uint64_t v = 0;
    for (int i = N - 1; i >= 0; --i) v = (v << 8) | b[i];
    return v;
}
template <int N>
uint64_t be_value(const uint8_t* b) {
    uint64_t v = 0;
    for (int i = 0; i < N; ++i) v = (v << 8) | b[i];
    return v;
}
template <int N>
void put_le(uint8_t* b, uint64_t v) {
    for (int i = 0; i < N; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}
template <int N>
void put_be(uint8_t* b, uint64_t v) {
    for (int i = 0; i < N; ++i) b[i] = static_cast<uint8_t>(v >> (8 * (N - 1 - i)));
}
}  // namespace

// Defines a read and its matching peek. The bytes start at zero, so a value cut off by the end of
// the stream has zeros for the missing ones unless a fill byte is set: a lone 0x34 gives 0x0034
// from ReadU16 and 0x3400 from ReadU16BE.
#define KVL_TYPED(NAME, PEEKNAME, TYPE, N, ORDER)                      \
    TYPE AudioStream::NAME() {                                         \
        uint8_t b[N] = {};                                             \
        Read(b, N);                                                    \
        return static_cast<TYPE>(ORDER##_value<N>(b));                 \
    }                                                                  \
    TYPE AudioStream::PEEKNAME() {                                     \
        uint8_t b[N] = {};                                             \
        Peek(b, N);                                                    \
        return static_cast<TYPE>(ORDER##_value<N>(b));                 \
    }
KVL_TYPED(ReadU8, PeekU8, uint8_t, 1, le)
KVL_TYPED(ReadU16, PeekU16, uint16_t, 2, le)
KVL_TYPED(ReadU16BE, PeekU16BE, uint16_t, 2, be)
KVL_TYPED(ReadU32, PeekU32, uint32_t, 4, le)
KVL_TYPED(ReadU32BE, PeekU32BE, uint32_t, 4, be)
KVL_TYPED(ReadU64, PeekU64, uint64_t, 8, le)
KVL_TYPED(ReadU64BE, PeekU64BE, uint64_t, 8, be)
#undef KVL_TYPED

#define KVL_WRITE(NAME, TYPE, N, ORDER)  \
    int32_t AudioStream::NAME(TYPE v) {  \
        uint8_t b[N];                    \
        put_##ORDER<N>(b, v);            \
        return Write(b, N);              \
    }
KVL_WRITE(WriteU8, uint8_t, 1, le)
KVL_WRITE(WriteU16, uint16_t, 2, le)
KVL_WRITE(WriteU16BE, uint16_t, 2, be)
KVL_WRITE(WriteU32, uint32_t, 4, le)
KVL_WRITE(WriteU32BE, uint32_t, 4, be)
KVL_WRITE(WriteU64, uint64_t, 8, le)
KVL_WRITE(WriteU64BE, uint64_t, 8, be)
#undef KVL_WRITE

int32_t AudioStream::WriteText(std::string_view text, bool with_zero) {
    int32_t n = Write(text.data(), static_cast<int32_t>(text.size()));
    if (with_zero) n += WriteU8(0);
    return n;
}

// Stops after a zero byte, the delimiter or the end of the stream; the stopping byte is consumed
// but not stored. Text too long for buf is read to its end and cut: "abcdef" with size 4 stores
// "abc" and returns 3. An empty text and the end of the stream both return 0.
int32_t AudioStream::ReadText(char* buf, int32_t size, int delimiter) {
    if (!buf || size < 1) return 0;
    int32_t stored = 0;
    for (;;) {
        uint8_t c = 0;
        if (Read(&c, 1) != 1) break;
        if (c == 0 || c == static_cast<uint8_t>(delimiter)) break;
        if (stored < size - 1) buf[stored++] = static_cast<char>(c);
    }
    buf[stored] = 0;
    return stored;
}

// ---- file stream ----

AudioFileStream::~AudioFileStream() { Close(); }

int AudioFileStream::Open(std::string_view path, int mode, std::string* reason) {
    Close();
    const char* cmode = nullptr;
    switch (mode & 15) {
    case 0: case 2: cmode = "rb"; break;
    case 3: cmode = "r+b"; break;
    case 4: case 6: cmode = "a+b"; break;
    case 5: cmode = "ab"; break;
    case 8: case 9: case 10: cmode = "wb"; break;
    case 11: cmode = "w+b"; break;
    default: return -1;
    }
    // The low two bits of mode choose the access: 0 reads, 1 writes, 2 reads with seeking, 3 does
    // both with seeking. The higher bits only affect the fopen mode, so 11 creates an empty file
    // ("w+b") and uses entry 3.
    static constexpr uint32_t kModeFlags[4] = {kReadable, kWritable, kReadable | kRandomAccess,
                                               kReadable | kWritable | kRandomAccess | kUpdate};
    uint32_t flags = kModeFlags[mode & 3];
    // Streamed, but only from a plain file: a pipe would hold the open, a device never end.
    std::string why;
    file_ = plat::fs_fopen_plain(path, cmode, &why);
    if (!file_) {
        // A file that is simply not there is left to the caller to judge; any other refusal is
        // reported here as well.
        if (why != plat::kNoSuchFile) plat::file_refusal_report(path, why);
        if (reason) *reason = why;
        return -1;
    }
    int32_t length = 0;
    if (flags != kWritable) {
        if (std::fseek(file_, 0, SEEK_END) == 0) {
            long l = std::ftell(file_);
            // Positions are 32-bit, so a longer file is cut at INT32_MAX, and a failed ftell
            // counts as length 0. The file is then wound back because Init is told that the
            // position is 0.
            length = l < 0 ? 0 : static_cast<int32_t>(std::min<long>(l, INT32_MAX));
        }
        std::fseek(file_, 0, SEEK_SET);
    }
    Init(flags, 0, length);
    return 0;
}

void AudioFileStream::v_close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

int32_t AudioFileStream::v_fill(uint8_t* dst, int32_t count) {
    if (!file_ || count < 1) return 0;
    return static_cast<int32_t>(std::fread(dst, 1, static_cast<size_t>(count), file_));
}

int32_t AudioFileStream::v_peek(uint8_t* dst, int32_t count) {
    int32_t n = v_fill(dst, count);
    // stdio has no peek for a block, so the file is moved back by exactly what was read, which may
    // be less than count near the end.
    if (n > 0) std::fseek(file_, -n, SEEK_CUR);
    return n;
}

int32_t AudioFileStream::v_write(const uint8_t* src, int32_t count) {
    if (!file_ || count < 1) return 0;
    return static_cast<int32_t>(std::fwrite(src, 1, static_cast<size_t>(count), file_));
}

int32_t AudioFileStream::v_seek(int32_t position) {
    if (!file_) return 0;
    std::fseek(file_, position, SEEK_SET);
    long p = std::ftell(file_);
    return p < 0 ? 0 : static_cast<int32_t>(p);
}

bool open_music_file_stream(AudioFileStream& stream, std::string_view path, std::string* why) {
    return stream.Open(path, 2, why) == 0;
}

// ---- memory stream ----

AudioMemoryStream::~AudioMemoryStream() { Close(); }

int AudioMemoryStream::Open(const void* data, size_t size) {
    // A null pointer gives an empty stream whatever the size says. The bytes are copied, so the
    // caller's block may go away after the call.
    const auto* p = static_cast<const uint8_t*>(data);
    return Open(std::vector<uint8_t>(p, p + (p ? size : 0)));
}

int AudioMemoryStream::Open(std::vector<uint8_t> data) {
    // Close comes first because v_close empties data_. Data too long for 32-bit positions is then
    // refused, which leaves the stream closed with its former content gone.
    Close();
    if (data.size() > static_cast<size_t>(INT32_MAX)) return -1;
    data_ = std::move(data);
    raw_pos_ = 0;
    Init(kReadable | kRandomAccess, 0, static_cast<int32_t>(data_.size()));
    return 0;
}

void AudioMemoryStream::v_close() {
    data_.clear();
    raw_pos_ = 0;
}

int32_t AudioMemoryStream::v_fill(uint8_t* dst, int32_t count) {
    int32_t n = v_peek(dst, count);
    // raw_pos_ is where the source stands, and it runs ahead of position_ while the base class
    // holds read-ahead.
    raw_pos_ += n;
    return n;
}

int32_t AudioMemoryStream::v_peek(uint8_t* dst, int32_t count) {
    int32_t avail = static_cast<int32_t>(data_.size()) - raw_pos_;
    int32_t n = std::clamp(count, 0, std::max(avail, 0));
    if (n > 0) std::memcpy(dst, data_.data() + raw_pos_, static_cast<size_t>(n));
    return n;
}

int32_t AudioMemoryStream::v_seek(int32_t position) {
    raw_pos_ = std::clamp(position, 0, static_cast<int32_t>(data_.size()));
    return raw_pos_;
}

// ---- window stream ----

AudioWindowStream::~AudioWindowStream() { Close(); }

int AudioWindowStream::Open(AudioStream* parent, int32_t start, int32_t length) {
    Close();
    if (!parent) return -1;
    // Without kUpdate the window cannot grow past its length. A closed parent has no flags left
    // and is refused. The parent is borrowed, not owned: it must stay alive and open while the
    // window is in use.
    uint32_t flags = parent->GetFlags() & ~kUpdate & ~kOpen;
    if (!flags) return -1;
    start = std::max(start, 0);
    length = std::max(length, 0);
    if (flags & kRandomAccess) {
        // The window is cut to fit the parent: in one of 1000 bytes, start 900 with length 200
        // leaves 100, and start 1200 gives an empty window at 1000.
        int32_t plen = parent->Length();
        start = std::min(start, plen);
        length = std::min(length, plen - start);
    } else {
        // A sequential parent cannot be moved, so it must already stand at the window's start, and
        // the window can only be read.
        if (!(flags & kReadable) || parent->Position() != start) return -1;
        flags = kReadable;
    }
    parent_ = parent;
    start_ = start;
    window_pos_ = 0;
    window_len_ = length;
    Init(flags, 0, length);
    return 0;
}

void AudioWindowStream::v_close() {
    parent_ = nullptr;
    start_ = window_pos_ = window_len_ = 0;
}

// Cuts a transfer at the window's end and puts a random-access parent where it begins.
int32_t AudioWindowStream::prepare(int32_t count) {
    if (!parent_) return 0;
    count = std::min(count, window_len_ - window_pos_);
    if (count <= 0) return 0;
    // Done before each transfer, because another window or reader may have moved the shared
    // parent. A sequential parent gets no such correction, so nothing else may read from it in the
    // meantime.
    if (flags_ & kRandomAccess) parent_->Seek(start_ + window_pos_);
    return count;
}

int32_t AudioWindowStream::v_fill(uint8_t* dst, int32_t count) {
    count = prepare(count);
    int32_t n = count > 0 ? parent_->Read(dst, count) : 0;
    window_pos_ += n;
    return n;
}

int32_t AudioWindowStream::v_peek(uint8_t* dst, int32_t count) {
    count = prepare(count);
    return count > 0 ? parent_->Peek(dst, count) : 0;
}

int32_t AudioWindowStream::v_write(const uint8_t* src, int32_t count) {
    count = prepare(count);
    // A write across the window's end is cut there, and the short count makes store_raw set the
    // error mark.
    int32_t n = count > 0 ? parent_->Write(src, count) : 0;
    window_pos_ += n;
    return n;
}

int32_t AudioWindowStream::v_seek(int32_t position) {
    // Only the offset is noted; the parent is moved by prepare at the next transfer.
    window_pos_ = std::clamp(position, 0, window_len_);
    return window_pos_;
}
