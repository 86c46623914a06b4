/*
 * Answers questions about the fleet's fighters and crew and passes their losses on to the player
 * record, so that callers need only a craft slot or a crew index. Fighter calls start in
 * fighter_of and crew changes start in member; both also test the global gamer, so a failed lookup
 * ends the call before gamer is used. Losses and returns are logged and then handed to
 * PlayerRecord methods, while kills and health are written straight into the crew member.
 */
#include "player/fleet_crew.h"

#include <algorithm>

#include "core/game_log.h"
#include "player/crew_access.h"
#include "player/crew_classes.h"
#include "player/crew_member.h"
#include "player/crew_query.h"
#include "player/player.h"
#include "world/dynamic.h"

namespace {

// The fighter index 0..15 of a craft slot, -1 for other slots or without a record.
int fighter_of(int craft_slot) {
    // A null gamer also gives -1, so a caller holding an index of 0 or more may dereference gamer
    // without a second test.
    return gamer && craft_slot >= kSlotFirstFighter && craft_slot <= kSlotLastFighter ? craft_slot - kSlotFirstFighter
                                                                                      : -1;
}

// A seat (pilot slot 0..7, kSeatPlayer, kSeatEmpty) as a CrewIndex.
int seat_crew_index(int seat) {
    if (seat == kSeatPlayer) return 0;
    // With pilots starting at CrewIndex 9, seat 2 gives 11.
    return seat >= 0 && seat < 8 ? kCrewPilots + seat : -1;
}

CrewMember* member(int crew_index) { return gamer ? gamer->GetCrewMember(crew_index) : nullptr; }

}  // namespace

int player_fc_pilot_aboard(int craft_slot) {
    const int f = fighter_of(craft_slot);
    return f < 0 ? -1 : seat_crew_index(gamer->GetFcPilotAboard(f));
}

int player_fc_copilot_aboard(int craft_slot) {
    const int f = fighter_of(craft_slot);
    return f < 0 ? -1 : seat_crew_index(gamer->GetFcCopilotAboard(f));
}

// A negative answer from crew_health becomes 0, so a caller cannot tell nobody from a member at
// condition 0.
int player_crew_condition(int crew_index) { return std::max(0, crew_health(crew_index)); }

int player_crew_skill(int crew_index) { return std::max(0, crew_skill(crew_index)); }

void player_crew_kill_add(int crew_index) {
    // The cast gives null both for an absent member and for one of another class, so one test
    // covers both.
    auto* pilot = dynamic_cast<PilotMember*>(member(crew_index));
    if (!pilot) return;
    // The count stops at INT16_MAX instead of wrapping; the log line is still written.
    if (pilot->CountCK < INT16_MAX) ++pilot->CountCK;
    game_log_above(1, "crew %d kill (%d)\n", crew_index, pilot->CountCK);
}

void player_crew_lost(int crew_index) {
    if (!member(crew_index)) return;
    game_log_printf("crew %d lost\n", crew_index);
    gamer->KillCrew(crew_index);
}

void player_crew_health_set(int crew_index, int health) {
    CrewMember* m = member(crew_index);
    if (!m || (m->GetFlags() & CREW_DEAD)) return;
    // Clamping must come before the narrowing: 300 becomes 100, where the bare cast would give 44.
    m->Condition = static_cast<int8_t>(std::clamp(health, 0, 100));
    game_log_above(1, "crew %d health %d\n", crew_index, m->Condition);
}

namespace {
// Something happens to the fighter of craft slot: logged, then done by the record.
template <class Op>
void fighter_event(int craft_slot, const char* what, Op op) {
    const int f = fighter_of(craft_slot);
    if (f < 0) return;
    game_log_printf("flight craft %d %s\n", craft_slot, what);
    op(*gamer, f);
}
}  // namespace

void player_destroy_flight_craft(int craft_slot) {
    fighter_event(craft_slot, "destroyed", [](PlayerRecord& r, int f) { r.DestroyFlightCraft(f); });
}

void player_fc_bail_out(int craft_slot) {
    fighter_event(craft_slot, "pilot bailed out", [](PlayerRecord& r, int f) { r.EjectFlightCraft(f); });
}

void player_fc_crew_lost(int craft_slot) {
    fighter_event(craft_slot, "crew lost", [](PlayerRecord& r, int f) { r.LoseFcCrew(f); });
}

void player_fc_pods_recovered(int craft_slot) {
    fighter_event(craft_slot, "written off, its crew back aboard", [](PlayerRecord& r, int f) { r.RescueFcCrew(f); });
}

int player_flight_craft_status(int craft_slot) {
    const int f = fighter_of(craft_slot);
    return f < 0 ? 0 : gamer->FlightCraft[static_cast<size_t>(f)].Status;
}
