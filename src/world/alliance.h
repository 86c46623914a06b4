// Races, castes and relations: who treats whom as an enemy or a friend.
//
// Every object has one of 15 races and one of 20 castes. An object's attitude toward another is
// decided first by the personal relations it has built up (an attack order, friendly fire; the
// RelationNode list of DynamicObject), then by the caste relation table, and where the castes
// leave it open by the race matrix, which is partly randomised at every start of a game.
//
// alliance_init builds all tables at start-up and at every restart. The race matrix is also
// written to and read from the flight saved game (225 bytes, row after row) and one entry can
// be set by a mission script. The per-object tests (race_matches, caste_matches, is_hostile,
// is_friendly, relation_add) are members of DynamicObject (world/dynamic.h).
#pragma once

#include <cstdint>
#include <cstdio>

struct DynamicObject;

constexpr int kRaceCount = 15;
constexpr int kCasteCount = 20;
constexpr int kTargetTypeCount = 29;  // object type codes 0..28

enum RaceId : uint8_t {
    kRaceMultinational = 0, kRaceTerran, kRaceEmpirian, kRaceVesperon, kRaceCredian, kRaceKandorian,
    kRaceMandorian, kRaceZelon, kRaceValkerie, kRaceFalkerie, kRaceGammulan, kRaceSyrion, kRaceDroidan,
    kRaceGalaxian, kRaceUnexplored,  // 14
};

enum CasteId : uint8_t {
    kCasteMilitary = 0, kCasteExplorer, kCasteColonist, kCasteScientist, kCasteEarthcom, kCastePolice,
    kCasteRaider, kCasteInsurgent, kCasteAssassin, kCasteDiplomat, kCasteMercenary, kCasteParamedic,
    kCasteHacker, kCasteTrader, kCasteCriminal, kCasteCommercial, kCasteJournalist, kCasteWorker,
    kCasteTourist, kCasteHazard,  // 19
};

// Race request codes (race_pick, race_matches). 1..14 ask for that race.
constexpr int16_t kRaceRequestAny = 0;
constexpr int16_t kRaceRequestAllied = 15;   // allied with the Terrans (either direction)
constexpr int16_t kRaceRequestNeutral = 16;  // neutral toward the Terrans (both directions)
constexpr int16_t kRaceRequestHostile = 17;  // hostile to the Terrans (either direction)
constexpr int16_t kRaceRequestAnyToo = 18;   // any race, like 0
// Caste request codes (caste_pick, caste_matches). 0..19 ask for that caste.
constexpr int16_t kCasteRequestHarmless = 20;
constexpr int16_t kCasteRequestAggressive = 21;
constexpr int16_t kCasteRequestAny = 22;

// Race matrix bands: an entry is the attitude of the row race toward the column race.
constexpr uint8_t kRaceAllied = 166;   // this and above: allied
constexpr uint8_t kRaceHostile = 65;   // this and below: hostile; between: neutral
constexpr uint8_t kRaceSelf = 200;     // the diagonal
constexpr uint8_t kRaceNeutral = 100;  // the untouched value

// Caste relation values: 0 the castes say nothing, 1 the races decide, 2..4 friendly, 5..10
// hostile.
constexpr uint8_t kCasteRaceDecides = 1;

// [holder][toward]; rebuilt by alliance_init, saved with the flight saved game.
extern uint8_t race_matrix[kRaceCount][kRaceCount];
// [asker's caste][other's caste]; constant after alliance_init.
extern uint8_t caste_relations[kCasteCount][kCasteCount];
// Aggression level 1..5 of each caste (weapons readiness, cloaked start of cruisers and carriers).
extern int8_t caste_aggression[kCasteCount];
// [chooser's type code][target's type code]: 1 when the chooser may take the target.
extern uint8_t target_type_table[kTargetTypeCount][kTargetTypeCount];

// The castes of caste request 20 (11 entries) and 21 (8 entries), in draw order.
extern const uint8_t kHarmlessCastes[11];
extern const uint8_t kAggressiveCastes[8];

// Loads the race, caste and crew-post names, then builds the caste aggression table, the race
// matrix (randomised from kvl::rand; written to "alliance.txt" while the game log is open), the
// caste relation table and the target type table.
void alliance_init();
// A new cruiser or carrier (type 23 or 24) of a caste whose aggression is above 3 starts cloaked
// (cloak_mode bits 0x06, cloaked at once) with chance 1/5 for caste 0 and 1/3 for the others: one
// draw of the game's generator. The group creation calls it for each craft it makes.
void spawn_cloak_roll(DynamicObject* craft);
// The race matrix before randomisation: 100 everywhere, 200 on the diagonal, and the fixed
// alliances (166) and enmities (33, and 0 between Terrans and Gammulans).
void race_matrix_fixed();
// Moves every entry between races 1..12 except 0 and the diagonal up or down by up to 24 (two
// draws each, row by row); rows and columns of race 0 become 100, races 13 and 14 stay.
void race_matrix_randomise();
// Writes the race matrix dump: per race "\n%15s:" with its display name and its row as "%03d ",
// then a final "\n".
void alliance_dump(std::FILE* out);

// A race for a race request code: 0 and 18 any of races 1..12; 15, 16 and 17 one of races 1..12
// allied with, neutral toward or hostile to the Terrans (any of 1..12 when the matrix holds none);
// any other code is returned unchanged.
int race_pick(int16_t code);
// A caste for a caste request code: 20 a harmless caste, 21 an aggressive one, 22 any caste;
// any other code is returned unchanged.
int caste_pick(int16_t code);
// The player's race and caste as the world knows them (race and caste bytes of the player's
// craft and fleet), drawn from the player record at each restart and kept by the flight save.
extern int g_player_race, g_player_caste;
// The player record keeps its caste as a position in the player caste list (EARTHCOM 0,
// INSURGENT 1, MILITARY 2, EXPLORER 3, SCIENTIST 5, POLICE 6, RAIDER 7, ASSASSIN 8, DIPLOMAT 9,
// MERCENARY 10, PARAMEDIC 11, TRADER 13, COMMERCIAL 15). The list position of a world caste, -1
// for a caste the list does not name; and the world caste of a list position, -1 for none.
int caste_list_position(int world_caste);
int caste_of_list_position(int position);
// Sets the object's caste and race from the request codes, drawing again while the pair is an
// Earthcom that is not Terran. When the codes cannot give another pair (or 64 draws did not),
// the Earthcom becomes Terran.
void race_caste_assign(DynamicObject& obj, int16_t race_code, int16_t caste_code);
// True when race satisfies race request code 15, 16 or 17 (races 1..12 only).
bool race_request_fits(int race, int16_t code);

// The caste-then-race hostility of two race and caste pairs: 1 hostile, else 0.
int race_caste_hostile(int race_a, int caste_a, int race_b, int caste_b);
// Entry [a][b] of the target type table; 0 for type codes outside 0..28.
int8_t target_type_allowed(int type_a, int type_b);

// Race matrix entry [holder][toward]; races outside 0..14 count as neutral (100).
uint8_t race_attitude(int holder, int toward);
// Caste table entry [asker][other]; castes outside 0..19 say nothing (0).
uint8_t caste_attitude(int asker, int other);
