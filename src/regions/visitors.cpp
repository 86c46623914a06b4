/*
 * Keeps three lists, one per visitor kind, that pair a script's key with the crew slot held in the
 * player record. Adding and removing change the list and the record together, while freeing,
 * saving and loading touch the lists alone. The record must therefore be restored separately for
 * loaded crew indices to mean anything.
 */
#include "regions/visitors.h"

#include <array>
#include <string>

#include "core/game_log.h"
#include "player/player.h"

namespace {

std::array<std::vector<Visitor>, 3> g_lists;

constexpr int kFirstIndex[3] = {117, 157, 197};
constexpr int kGroupSize = 40;

// The upper bound is exclusive: kind 1 accepts 157 to 196, and 197 already belongs to kind 2. The
// kind itself is not checked, so callers pass 0 to 2.
bool index_fits(int kind, int crew_index) {
    return crew_index >= kFirstIndex[kind] && crew_index < kFirstIndex[kind] + kGroupSize;
}

}  // namespace

const std::vector<Visitor>& visitor_list(int kind) {
    static const std::vector<Visitor> none;
    return kind >= 0 && kind <= 2 ? g_lists[static_cast<size_t>(kind)] : none;
}

int visitor_add(int kind, int key, int argument, const char* name) {
    if (kind < 0 || kind > 2 || !gamer) return 0;
    PlayerRecord& pr = *gamer;
    int index = 255;
    switch (kind) {
    case kVisitorGuest:
        // Tested before the removal, so a refused guest leaves the earlier holder of the key
        // aboard.
        if (name && *name && pr.GuestAboard(name)) return 0;
        // Releasing first lets the newcomer take the freed slot even in a full group.
        visitor_remove(kind, key, -1);
        index = pr.AddGuest(name, argument);
        break;
    case kVisitorPrisoner:
        visitor_remove(kind, key, -1);
        index = pr.AddPrisoner(argument);
        break;
    default:
        visitor_remove(kind, key, -1);
        index = pr.AddIntruder(argument);
        break;
    }
    if (index == 255) return 0;
    auto& list = g_lists[static_cast<size_t>(kind)];
    // Newest first, the order in which visitor_remove searches.
    list.insert(list.begin(), Visitor{static_cast<int16_t>(key), static_cast<int16_t>(index)});
    return 1;
}

int visitor_remove(int kind, int key, int crew_index) {
    if (kind < 0 || kind > 2) return 0;
    auto& list = g_lists[static_cast<size_t>(kind)];
    for (auto it = list.begin(); it != list.end(); ++it) {
        // Either match is enough.
        if (it->key != key && it->crew_index != crew_index) continue;
        if (gamer) gamer->VacateCrewSlot(it->crew_index);
        // Erasing invalidates the iterator, so the loop ends here.
        list.erase(it);
        return 1;
    }
    return 0;
}

void visitors_free() {
    for (auto& list : g_lists) list.clear();
}

void visitors_save(plat::ByteWriter& out) {
    for (const auto& list : g_lists) {
        out.u16(static_cast<uint32_t>(list.size()));
        for (const Visitor& v : list) {
            out.i16(v.key);
            out.i16(v.crew_index);
        }
    }
}

bool visitors_load(plat::ByteReader& in, std::string_view file, bool apply) {
    // Filled first and moved into g_lists only after all three kinds pass, so a bad third list
    // cannot leave the first two replaced.
    std::array<std::vector<Visitor>, 3> read;
    std::array<bool, 3> given{};
    for (int kind = 0; kind < 3; ++kind) {
        const uint16_t count = in.u16();
        // Two int16 values make 4 bytes per visitor: a count of 3 needs 12 bytes left.
        if (!in.ok() || !in.has(uint64_t{count} * 4)) {
            if (apply)
                game_log_printf("visitor list %d is short (%.*s)\n", kind, static_cast<int>(file.size()), file.data());
            in.fail();
            return false;
        }
        given[static_cast<size_t>(kind)] = count != 0;
        for (int i = 0; i < count; ++i) {
            Visitor v;
            v.key = in.i16();
            v.crew_index = in.i16();
            if (!index_fits(kind, v.crew_index)) {
                if (apply)
                    game_log_printf("visitor of crew index %d out of range (%.*s)\n", v.crew_index,
                                    static_cast<int>(file.size()), file.data());
                in.fail();
                return false;
            }
            read[static_cast<size_t>(kind)].push_back(v);
        }
    }
    if (!apply) return true;
    for (size_t kind = 0; kind < 3; ++kind)
        if (given[kind]) g_lists[kind] = std::move(read[kind]);
    return true;
}
