// People brought aboard the player's capital ship by mission scripts: guests, prisoners and
// intruders. Each occupies a crew slot of the player record (crew indices 117-156 guests,
// 157-196 prisoners, 197-236 intruders) and is remembered in its kind's list under the number
// the script gave it, so that the script can take it off again by that number and the docking
// code can release delivered prisoners by crew index. The lists belong to the flight saved game.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/bytes.h"

enum VisitorKind : int { kVisitorGuest = 0, kVisitorPrisoner = 1, kVisitorIntruder = 2 };

struct Visitor {
    int16_t key = 0;         // the visitor number the script gave
    int16_t crew_index = 0;  // the crew slot it occupies
};

// The list of a kind (0..2), head first; empty for any other kind.
const std::vector<Visitor>& visitor_list(int kind);
// Brings a visitor aboard: kind 0 a guest named name (refused when a guest of that name, compared
// without regard to case, is aboard), 1 a prisoner, 2 an intruder; an earlier visitor of the same
// key and kind is released first. 1 on success, 0 when refused (also when the group's 40 slots
// hold living people, or for another kind).
int visitor_add(int kind, int key, int argument, const char* name);
// Releases the first visitor of the kind whose key equals key or whose crew index equals
// crew_index (pass -1 for the one not used) and frees its crew slot; 1 when one was released.
int visitor_remove(int kind, int key, int crew_index);
// Forgets every visitor (restart; the crew slots are the player record's).
void visitors_free();
// The saved form: per kind (guests, prisoners, intruders) a uint16 count, then int16 key and
// int16 crew index per visitor in list order.
void visitors_save(plat::ByteWriter& out);
// Reads the saved form. A count of 0 leaves that list as it is; otherwise the list is rebuilt.
// False (and every list unchanged) when the data is short or a crew index lies outside its
// kind's range; file names the file for the log line. Without apply the data is only checked
// (no list changes, nothing logged).
bool visitors_load(plat::ByteReader& in, std::string_view file, bool apply = true);
