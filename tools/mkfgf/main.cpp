// mkfgf: makes an ".fgf" bitmap font for the management screens from a TrueType font.
//
//   mkfgf [--bits 1|8] [--first CODE] [--last CODE] FONT.ttf PIXEL_SIZE OUT.fgf
//
// --bits 1 (the default) gives hinted on/off pixels, 8 antialiased coverage (the kit draws
// coverage of 128 and more). The character range defaults to 32..126.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tool_main.h"
#include "platform/file_replace.h"
#include "platform/output_file.h"
#include "platform/kit2d/fgf.h"
#include "platform/kit2d/fontgen.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: mkfgf [--bits 1|8] [--first CODE] [--last CODE] FONT.ttf PIXEL_SIZE OUT.fgf\n");
    return 2;
}

bool parse_int(const char* text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < -1000000 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

// Writes the bytes whole as the game's saves do: a temporary beside the target renamed over it,
// so a failure never leaves half a font behind; false with the reason.
bool write_whole(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    plat::FileReplace out;
    if (!out.open(path, error)) return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size()) {
        const int e = errno ? errno : EIO;
        out.abandon();
        if (error) *error = std::string("it could not be written whole (") + std::strerror(e) + ")";
        return false;
    }
    return out.commit(error);
}

}  // namespace

int tool_main(int argc, char** argv) {
    plat::FgfGenOptions options;
    int i = 1;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        int* target = std::strcmp(argv[i], "--bits") == 0    ? &options.bits
                      : std::strcmp(argv[i], "--first") == 0 ? &options.first
                      : std::strcmp(argv[i], "--last") == 0  ? &options.last
                                                             : nullptr;
        if (!target || !parse_int(argv[i + 1], *target)) return usage();
    }
    if (argc - i != 3) return usage();
    if (!*argv[i + 2]) {
        std::fprintf(stderr, "mkfgf: the OUT.fgf name is empty; name the font file to write\n");
        return 2;
    }
    int pixel_size = 0;
    if (!parse_int(argv[i + 1], pixel_size)) return usage();

    // Writing the font over itself would lose it: the same file by device and inode, whatever the
    // names or links that lead to it.
    if (plat::fs_same_file(argv[i], argv[i + 2])) {
        std::fprintf(stderr, "mkfgf: %s is the font %s; name another output\n", argv[i + 2], argv[i]);
        return 1;
    }
    plat::FgfFont font;
    std::string error;
    if (!plat::fgf_generate(argv[i], pixel_size, options, font, &error)) {
        std::fprintf(stderr, "mkfgf: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes = plat::fgf_write(font);
    if (std::string why; bytes.empty() || !write_whole(argv[i + 2], bytes, &why)) {
        std::fprintf(stderr, "mkfgf: cannot write %s%s%s\n", argv[i + 2], why.empty() ? "" : ": ", why.c_str());
        return 1;
    }
    std::printf("mkfgf: %s: height %d, baseline %d, characters %d..%d\n", argv[i + 2], font.height, font.baseline,
                font.first, font.last);
    return 0;
}
