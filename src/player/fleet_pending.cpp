// Stand-ins for the player record's craft and crew operations (see fleet_pending.h).
#include "player/fleet_pending.h"

#include "core/game_log.h"
#include "player/crew_member.h"
#include "player/pl_craft.h"
#include "player/player.h"

bool fighter_launch_allowed(int fighter) {
    game_log_above(1, "FC-%d launch control: no control bytes yet, allowed\n", fighter + 1);
    return true;
}

bool shuttle_launch_allowed(int shuttle) {
    game_log_above(1, "SC-%d launch control: no control bytes yet, allowed\n", shuttle + 1);
    return true;
}

int player_crew_task(int crew_index) {
    const CrewMember* m = gamer ? gamer->GetCrewMember(crew_index) : nullptr;
    return m ? m->GetCompartmentId() : -1;
}

void player_crew_task_move(int crew_index, int task, int duty) {
    if (!gamer || !gamer->GetCrewMember(crew_index)) return;
    game_log_printf("crew %d: task %d, duty %d\n", crew_index, task, duty);
    gamer->PlaceCrewIn(crew_index, task);
    gamer->SetCrewDuty(crew_index, duty < 0 ? DUTY_NONE : duty);
}

int32_t player_career_start() { return 0; }

int32_t PrisonerDeliveryScore = 0;
