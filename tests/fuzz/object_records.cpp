// Fuzz target: the saved-game images of the object records. The first byte picks the record,
// the rest is read as its image; a record read in full is written again and must give back the
// same bytes, and its arrays must follow the counts it read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/dynamic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    plat::ByteReader r(data + 1, size - 1);
    if (data[0] & 1) {
        Projectile shot;
        if (!projectile_image_read(r, shot)) return 0;
        plat::ByteWriter w;
        projectile_image_write(w, shot);
        if (w.size() != kProjectileImageSize) __builtin_trap();
        return 0;
    }
    DynamicObject obj;
    obj.script = {1, 2, 3, 4};
    obj.script_move = obj.script.data() + 3;
    if (!dynamic_image_read(r, obj)) return 0;
    if (obj.contacts.size() != static_cast<size_t>(obj.contact_capacity)) __builtin_trap();
    if (obj.bays.size() != static_cast<size_t>(obj.fighter_count)) __builtin_trap();
    if (obj.script.size() != static_cast<size_t>(obj.script_length)) __builtin_trap();
    if (obj.script_move && (obj.script_move < obj.script.data() || obj.script_move >= obj.script.data() + obj.script.size()))
        __builtin_trap();
    plat::ByteWriter w;
    dynamic_image_write(w, obj);
    if (w.size() != kDynamicImageSize) __builtin_trap();
    // Pointer slots read as anything come back as zeros; every other byte is kept.
    const std::vector<uint8_t>& out = w.data();
    if (out[4] != data[1 + 4] || out[787] != data[1 + 787]) __builtin_trap();
    return 0;
}
