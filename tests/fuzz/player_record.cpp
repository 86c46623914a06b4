// Fuzz target: the player record reader. The input (padded or cut to the record's size) is read
// into a record; writing it and reading that back must give the same image again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PlayerRecord rec;
    std::vector<uint8_t> as_given(data, data + size);
    bool ok = player_record_read(rec, as_given);
    if (ok != (size == kPlayerRecordSize)) __builtin_trap();
    std::vector<uint8_t> image(kPlayerRecordSize, 0);
    std::copy(data, data + std::min(size, kPlayerRecordSize), image.begin());
    if (!player_record_read(rec, image)) __builtin_trap();
    std::vector<uint8_t> once = player_record_write(rec);
    if (once.size() != kPlayerRecordSize) __builtin_trap();
    PlayerRecord again;
    if (!player_record_read(again, once) || player_record_write(again) != once) __builtin_trap();
    return 0;
}
