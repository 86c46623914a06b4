// Fuzz target: the zip reader over an archive held in memory. Opens it, looks every member up
// by name and reads each one whole (at most 1 MB of output per member).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "resource/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        zppZipArchive archive("fuzz.zip", std::vector<uint8_t>(data, data + size));
        std::vector<uint8_t> out(4096);
        for (size_t i = 0; i < archive.member_count(); ++i) {
            const zppZipMember& m = archive.member(i);
            if (archive.find(m.name) == nullptr) __builtin_trap();
            try {
                zppZipReader reader(m, 512);
                size_t total = 0;
                while (total < (1u << 20)) {
                    size_t n = reader.read(out.data(), out.size());
                    if (n == 0) break;
                    if (n > out.size()) __builtin_trap();
                    total += n;
                }
                if (total > m.uncompressed_size) __builtin_trap();
            } catch (const zppError&) {
            }
        }
    } catch (const zppError&) {
    }
    return 0;
}
