// Fuzz target: the player record reader and the whole player-file reader.
// First byte even: the input (padded or cut to the record's size) is read as a record image;
// writing it and reading that back must give the same image again.
// First byte odd: the input is written over a valid player file (a career with compartments,
// placed crew, lists, a log and a flight save, made once) at an offset taken from the next three
// bytes, and with bit 1 of the first byte the file ends right after it. The file goes through
// the whole reader; a file it accepts must load into a record, and the body written from it must
// come back unchanged from a further load once that load's lists are put back in their saved
// order (a load reverses each list).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "player/cmdlist.h"
#include "player/compartment.h"
#include "player/player.h"
#include "player/player_file.h"

namespace {

void record_image(const uint8_t* data, size_t size) {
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
}

const std::vector<uint8_t>& valid_file() {
    static const std::vector<uint8_t> file = [] {
        PlayerRecord rec;
        rec.Name = "FUZZ";
        rec.CreateCrew();
        rec.BuildCompartments();
        rec.AttachSystems();
        rec.Compartments->Nth(3)->AddCrew(rec.GetCrewMember(0));
        rec.Compartments->Nth(17)->AddCrew(rec.GetCrewMember(20));
        rec.GetCrewMember(20)->SetTarget(3);
        rec.Commands = std::make_unique<CommandList>();
        rec.Commands->Append(new CommandEntry(1, 0, "HELLO", "V1", nullptr));
        rec.Commands->Append(new CommandEntry(2, 3, "AGAIN", nullptr, "V2"));
        rec.AddCheck(1, 2, 3);
        plat::ByteWriter out;
        out.u32(GetHash());
        out.fixed_text("AUTOSAVE", kTitleBytes);
        rec.WriteBody(out);
        out.bytes("[01/01/3000]\0 \0", 15);
        out.bytes(kLogEndMarker, 13);
        out.bytes("FLIGHT", 6);
        return std::move(out.data());
    }();
    return file;
}

// The list in the reverse of its order: entries copied, so the list stays the owner.
template <class T>
void reverse_list(std::unique_ptr<CursorList<T>>& list) {
    auto back = std::make_unique<CursorList<T>>();
    for (auto* n = list->Head(); n; n = n->next) back->PushFront(new T(*n->entry));
    list = std::move(back);
}

// Loads a body into a new record (which must accept all of it) and writes it again into out
// (kept from run to run, so that its memory is reused); with saved_order, the loaded lists are
// turned back to the order they had in the body first.
const std::vector<uint8_t>& round_trip(std::span<const uint8_t> body, bool saved_order, plat::ByteWriter& out) {
    auto rec = std::make_unique<PlayerRecord>();
    plat::ByteReader in(body);
    std::string error;
    if (rec->ReadBody(in, &error) != 0 || !in.at_end()) __builtin_trap();
    if (saved_order) {
        reverse_list(rec->Commands);
        reverse_list(rec->Checks);
    }
    out.data().clear();
    rec->WriteBody(out);
    return out.data();
}

void player_file(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> file;  // kept from run to run, so that its memory is reused
    file.assign(valid_file().begin(), valid_file().end());
    size_t at = 0;
    const bool cut = size > 0 && (data[0] & 2);
    if (size >= 4) at = (data[1] | data[2] << 8 | static_cast<size_t>(data[3]) << 16) % file.size();
    const size_t skip = std::min<size_t>(size, 4);
    data += skip;
    size -= skip;
    if (file.size() < at + size) file.resize(at + size);
    std::copy(data, data + size, file.begin() + static_cast<ptrdiff_t>(at));
    if (cut) file.resize(at + size);

    PlayerFileContents contents;
    std::string error;
    if (!player_file_parse(file, contents, &error)) {
        if (error.empty()) __builtin_trap();
        return;
    }
    static plat::ByteWriter first_out, second_out;
    const std::vector<uint8_t>& first = round_trip(contents.body, false, first_out);
    if (round_trip(first, true, second_out) != first) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0 && (data[0] & 1)) player_file(data, size);
    else record_image(data, size);
    return 0;
}
