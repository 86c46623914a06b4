// What the flight code asks of the player record about the people aboard the fleet's craft:
// the fighters' crews by craft slot (1..16), crew members by CrewIndex (0 the commander, 9..16
// the pilots), and the losses and returns that change them. Without a player record nobody is
// aboard and nothing changes.
#pragma once

// CrewIndex of the pilot / copilot seated in fighter craft slot, -1 when nobody is.
int player_fc_pilot_aboard(int craft_slot);
int player_fc_copilot_aboard(int craft_slot);
// A member's condition 0..100 and skill 0..255; 0 for nobody.
int player_crew_condition(int crew_index);
int player_crew_skill(int crew_index);
// One more combat kill for a pilot (or the commander); nothing for other members.
void player_crew_kill_add(int crew_index);
// A person in the world was lost (the member dies; the commander's death ends the career) or
// hurt: the member's condition follows the person's integrity.
void player_crew_lost(int crew_index);
void player_crew_health_set(int crew_index, int health);
// The fighter of craft slot: destroyed; its crew bail out into the escape pods; the pod crew is
// lost; the returning pod is taken aboard (its crew back on the flight deck).
void player_destroy_flight_craft(int craft_slot);
void player_fc_bail_out(int craft_slot);
void player_fc_crew_lost(int craft_slot);
void player_fc_pods_recovered(int craft_slot);
// The fighter's status in the player record (3 destroyed, 13 bailed out); 0 without one.
int player_flight_craft_status(int craft_slot);
