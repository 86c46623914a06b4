// Fuzz target: the player and saved-game file reader. The check value is put in front of the
// input (and with the first byte odd, a blank title and record image too), so that the input
// reaches the lists, the compartment section, the base markets and the career log. A file the
// reader accepts must read into a record again from its body.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bytes.h"
#include "player/player.h"
#include "player/player_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::ByteWriter file;
    file.u32(GetHash());
    if (size > 0 && (data[0] & 1)) {
        file.zeros(kTitleBytes + kPlayerRecordSize);
        ++data;
        --size;
    }
    file.bytes(data, size);
    PlayerFileContents contents;
    std::string error;
    if (!player_file_parse(file.data(), contents, &error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    PlayerRecord rec;
    plat::ByteReader body(contents.body);
    if (rec.ReadBody(body, &error) != 0 || !body.at_end()) __builtin_trap();
    return 0;
}
