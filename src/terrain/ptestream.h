// Terrain engine file streams.
//
// The engine reads its configuration text, palettes and pictures through these calls, which look
// like the C file functions. Until the first pteOpenFile they are the C library's (stdio mode);
// pteOpenFile switches the engine into MFS mode for the rest of the run, where every open copies
// a whole file of the engine's resource libraries into memory and reads from that copy.
//
// In MFS mode a stream lives in one of 64 slots handed out round robin; a slot still open is
// passed over, and a 65th stream open at once is a fatal error. Every failure to open is fatal
// (pteFatalError): MFSfopen never returns null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ResourceEntry;

struct TerrainStream {
    ResourceEntry* entry = nullptr;   // the library entry it was opened from (null for a copy of bytes)
    std::vector<uint8_t> buffer;      // the whole file
    size_t pos = 0;                   // read offset into buffer
    std::FILE* file = nullptr;        // stdio mode: the C stream
    bool open = false;
};

constexpr int kTerrainStreamSlots = 64;

// Opens a file: in MFS mode the bare name (the text after the last '\\') from the engine library,
// else the tools library; in stdio mode the Windows-style path on disk (null when missing). The
// mode text is used only in stdio mode.
TerrainStream* MFSfopen(const char* path, const char* mode);
// Switches to MFS mode for the rest of the run, then MFSfopen.
TerrainStream* pteOpenFile(const char* path, const char* mode);
// A stream in MFS form over a copy of bytes (what MFSfopen makes of a library file); name is
// only logged.
TerrainStream* pteOpenMemory(const void* data, size_t size, const char* name);

// The next byte, sign-extended; a carriage return directly followed by a line feed is skipped.
// Past the end: 0 in MFS mode, EOF in stdio mode.
int MFSfgetc(TerrainStream* s);
// Copies up to n - 1 bytes into buffer, stopping after a line feed (kept), and terminates the
// text; carriage return + line feed arrive as one line feed. Null when nothing is left.
char* MFSfgets(char* buffer, int n, TerrainStream* s);
// One whole line of any length, without its line feed (and without a carriage return before
// it). False when nothing is left.
bool MFSfgetline(TerrainStream* s, std::string& line);
// Copies size x count bytes and returns count; when fewer remain, copies nothing and returns 0.
size_t MFSfread(void* dest, size_t size, size_t count, TerrainStream* s);
// The read offset from the start of the file; 0 on success.
int MFSfgetpos(TerrainStream* s, long* pos);
// Moves the read offset; non-zero (and nothing moved) when it lies beyond the end.
int MFSfsetpos(TerrainStream* s, const long* pos);
// The bytes from the read offset to the end (moves the offset to the end).
std::vector<uint8_t> pte_stream_rest(TerrainStream* s);
// Frees the stream's copy and its slot (or closes the C stream). Null is ignored.
int MFSfclose(TerrainStream* s);

// Opens a palette and reads exactly 768 bytes into palette; 1 on success, 0 otherwise (palette
// untouched).
int pteLoadPalette(const char* name, uint8_t* palette);

// True once pteOpenFile has switched the engine to MFS mode.
bool pte_stream_mfs_mode();
// Closes every stream and returns to stdio mode, as at program start.
void pte_stream_reset();
