// What the crew messages and the key commands ask about crew members: who is aboard and on
// station, gag flags, condition, the fighters' seats and the craft's passengers, and the player
// log. Crew indexes are PlayerRecord::Crew slots (0..246); a pilot seat answers a pilot slot
// 0..7, 253 for the player, 255 for nobody.
#pragma once

#include <cstdint>

constexpr uint8_t kSeatPlayer = 253, kSeatEmpty = 255;

// The member exists, is aboard the command craft and is on station (duty 744).
bool crew_on_station(int crew_index);
// The member's gag flag (its Spare byte); false for nobody.
bool crew_gagged(int crew_index);
// Flips the gag flag: 0 becomes 1, any other value 0. Nothing for nobody.
void crew_gag_flip(int crew_index);
// Condition 0..100 of an existing member, -1 for nobody.
int crew_condition(int crew_index);
// Pilot slot seated in fighter f (0..15) as pilot / copilot: 0..7, kSeatPlayer or kSeatEmpty.
uint8_t fc_pilot_aboard(int fighter);
uint8_t fc_copilot_aboard(int fighter);
// The first member riding craft slot 17..48 whose task is slot + 58, -1 when none.
int crew_riding_craft(int craft_slot);
// An entry of the career log: the speaker's name as its title and the text (nothing without a
// player record).
void player_log_entry(const char* speaker, const char* text);
// Injures a member by amount (nothing for nobody).
void crew_injure(int crew_index, int amount);
