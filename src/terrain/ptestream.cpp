/*
 * Gives the terrain code one stream type with two backings: a stdio file while MFS mode is off, or
 * a private memory copy of a library entry once it is on. Memory streams live in a fixed array of
 * slots, which the openers fill through fill_slot and MFSfclose hands back; stdio streams opened
 * here are heap objects. The read and position functions choose their path by whether the stream's
 * file pointer is set. The mode, the slots and the search index are shared globals with no
 * locking, and pte_stream_reset clears all three.
 */
#include "terrain/ptestream.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/file_open.h"
#include "platform/file_read.h"
#include "platform/fs.h"
#include "platform/text_lines.h"
#include "resource/mfs.h"
#include "terrain/pte.h"

namespace {

bool g_mfs_mode = false;
std::unique_ptr<TerrainStream[]> g_slots;  // allocated on the first MFS open
int g_next_slot = 0;

std::string hex(uintptr_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(v));
    return buf;
}

// Searches round-robin from the slot after the last one handed out, so a slot just closed is not
// normally the next reused. The slot is not marked open here; fill_slot does that once the copy
// has succeeded.
TerrainStream* take_slot() {
    if (!g_slots) {
        g_slots.reset(new (std::nothrow) TerrainStream[kTerrainStreamSlots]);
        if (!g_slots) pteFatalError("MFSfopen():malloc failed while initializing files buffer");
    }
    for (int tries = 0; tries < kTerrainStreamSlots; ++tries) {
        TerrainStream& s = g_slots[g_next_slot];
        g_next_slot = (g_next_slot + 1) % kTerrainStreamSlots;
        if (!s.open) return &s;
    }
    pteFatalError("MFSfopen(): all 64 file slots are in use");
}

bool in_slots(const TerrainStream* s) {
    return g_slots && s >= &g_slots[0] && s < &g_slots[0] + kTerrainStreamSlots;
}

// Copies the bytes, so the caller's data need not outlive the call.
TerrainStream* fill_slot(const void* data, size_t size, const std::string& name, ResourceEntry* entry) {
    TerrainStream* s = take_slot();
    try {
        s->buffer.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    } catch (const std::bad_alloc&) {
        pteFatalError("MFSfopen(): could not allocate file buffer memory");
    }
    s->entry = entry;
    s->pos = 0;
    s->file = nullptr;
    s->open = true;
    pteLogString("$MFS$ link to " + name + " established and de-referenced\n");
    const uintptr_t base = reinterpret_cast<uintptr_t>(s->buffer.data());
    pteLogString("$MFS$ _ptr:" + hex(base + s->pos) + " _base:" + hex(base) + " _bufsize:" + std::to_string(size) + "\n");
    return s;
}

// The next byte of an MFS stream with carriage return + line feed read as a line feed; -1 at the end.
int next_byte(TerrainStream* s) {
    if (s->pos >= s->buffer.size()) return -1;
    // A CR that is alone or is the last byte passes through unchanged. A folded pair moves pos by
    // two for one byte returned, so characters read cannot be used to work out a position.
    if (s->buffer[s->pos] == '\r' && s->pos + 1 < s->buffer.size() && s->buffer[s->pos + 1] == '\n') ++s->pos;
    return s->buffer[s->pos++];
}

}  // namespace

TerrainStream* MFSfopen(const char* path, const char* mode) {
    if (!g_mfs_mode) {
        // Only a plain file, and never waiting on a pipe.
        std::string why;
        std::FILE* f = plat::fs_fopen_plain(path ? path : "", mode && *mode ? mode : "rb", &why);
        if (!f) {
            // A file that simply does not exist returns null silently; other refusals are reported
            // first.
            if (why != plat::kNoSuchFile) plat::file_refusal_report(path ? path : "", why);
            return nullptr;
        }
        auto* s = new TerrainStream;
        s->file = f;
        s->open = true;
        return s;
    }
    std::string name = path ? path : "";
    // Library entries are looked up without their folder: "a\b.txt" becomes "b.txt". Only
    // backslashes count.
    if (size_t cut = name.rfind('\\'); cut != std::string::npos) name.erase(0, cut + 1);
    int handle = pte_engine_library();
    ResourceEntry* entry = MFSstat(handle, name.c_str());
    if (!entry && pte_tools_library() > 0) {
        handle = pte_tools_library();
        entry = MFSstat(handle, name.c_str());
    }
    if (!entry) pteFatalError("MFSfopen(): could not get MFS link to: " + name);
    // An empty entry gets a non-null pointer, so it passes the check below and opens as a stream
    // of size 0.
    static const uint8_t kEmpty = 0;
    const uint8_t* data = entry->size == 0 ? &kEmpty : MFSread(handle, entry);
    if (!data) pteFatalError("MFSfopen(): could not get data pointer from MFS");
    return fill_slot(data, entry->size, name, entry);
}

// The switch is sticky: later plain MFSfopen calls also read from the library until
// pte_stream_reset.
TerrainStream* pteOpenFile(const char* path, const char* mode) {
    g_mfs_mode = true;
    return MFSfopen(path, mode);
}

TerrainStream* pteOpenMemory(const void* data, size_t size, const char* name) {
    return fill_slot(data, size, name ? name : "", nullptr);
}

// The backings differ. From memory the end reads as 0, the same as a NUL byte, and bytes are
// sign-extended, so 0xe9 gives -23; stdio gives 233, and EOF at the end.
int MFSfgetc(TerrainStream* s) {
    if (s->file) return std::fgetc(s->file);
    const int c = next_byte(s);
    return c < 0 ? 0 : static_cast<int>(static_cast<signed char>(c));
}

char* MFSfgets(char* buffer, int n, TerrainStream* s) {
    if (s->file) return std::fgets(buffer, n, s->file);
    if (n <= 0 || s->pos >= s->buffer.size()) return nullptr;
    int i = 0;
    while (i < n - 1) {
        const int c = next_byte(s);
        if (c < 0) break;
        buffer[i++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[i] = '\0';
    return buffer;
}

bool MFSfgetline(TerrainStream* s, std::string& line) {
    line.clear();
    if (s->file) {
        int c = std::fgetc(s->file);
        if (c == EOF) return false;
        for (; c != EOF && c != '\n' && c != '\r'; c = std::fgetc(s->file)) line += static_cast<char>(c);
        // A CR LF pair is one line end.
        if (c == '\r' && (c = std::fgetc(s->file)) != '\n' && c != EOF) std::ungetc(c, s->file);
        return true;
    }
    if (s->pos >= s->buffer.size()) return false;
    // A line ends at LF, CR LF or a lone CR, as every reader of the game's text files takes it.
    const std::string_view text(reinterpret_cast<const char*>(s->buffer.data()), s->buffer.size());
    size_t end = s->pos;
    while (end < text.size() && plat::text_line_end_after(text, end) == end) ++end;
    // The line end is left out but consumed: "ab\r\ncd" gives "ab" and moves pos to 4.
    line.assign(text.substr(s->pos, end - s->pos));
    s->pos = plat::text_line_end_after(text, end);
    return true;
}

size_t MFSfread(void* dest, size_t size, size_t count, TerrainStream* s) {
    if (s->file) return std::fread(dest, size, count, s->file);
    const size_t left = s->buffer.size() - s->pos;
    // Memory reads are all or nothing: with 10 bytes left, 3 items of 4 return 0 and pos stays
    // put. Dividing avoids an overflow in size * count.
    if (size != 0 && count > left / size) return 0;
    const size_t bytes = size * count;
    if (bytes == 0) return 0;
    std::memcpy(dest, s->buffer.data() + s->pos, bytes);
    s->pos += bytes;
    return count;
}

int MFSfgetpos(TerrainStream* s, long* pos) {
    if (s->file) {
        *pos = std::ftell(s->file);
        return *pos < 0 ? -1 : 0;
    }
    *pos = static_cast<long>(s->pos);
    return 0;
}

int MFSfsetpos(TerrainStream* s, const long* pos) {
    if (s->file) return std::fseek(s->file, *pos, SEEK_SET);
    // A position equal to the size is valid and means the end.
    if (*pos < 0 || static_cast<size_t>(*pos) > s->buffer.size()) return -1;
    s->pos = static_cast<size_t>(*pos);
    return 0;
}

std::vector<uint8_t> pte_stream_rest(TerrainStream* s) {
    std::vector<uint8_t> out;
    if (s->file) {
        uint8_t chunk[65536];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, s->file)) > 0;) out.insert(out.end(), chunk, chunk + got);
        return out;
    }
    out.assign(s->buffer.begin() + static_cast<std::ptrdiff_t>(s->pos), s->buffer.end());
    s->pos = s->buffer.size();
    return out;
}

int MFSfclose(TerrainStream* s) {
    if (!s) return 0;
    if (s->file) {
        const int rc = std::fclose(s->file);
        // A heap stream is deleted, while a slot belongs to the array and is only reset.
        if (in_slots(s)) *s = TerrainStream{};
        else delete s;
        return rc;
    }
    s->buffer = {};
    s->pos = 0;
    s->entry = nullptr;
    s->open = false;
    return 0;
}

int pteLoadPalette(const char* name, uint8_t* palette) {
    TerrainStream* s = MFSfopen(name, "rb");
    if (!s) return 0;
    uint8_t bytes[768];
    // Asking for one item of 768 bytes makes a short file fail, and the local buffer keeps the
    // caller's palette untouched then.
    const size_t got = MFSfread(bytes, sizeof bytes, 1, s);
    MFSfclose(s);
    if (got != 1) return 0;
    std::memcpy(palette, bytes, sizeof bytes);
    return 1;
}

bool pte_stream_mfs_mode() { return g_mfs_mode; }

// Frees the slots even if some are open, so pointers to memory streams must not be used
// afterwards.
void pte_stream_reset() {
    g_slots.reset();
    g_next_slot = 0;
    g_mfs_mode = false;
}
