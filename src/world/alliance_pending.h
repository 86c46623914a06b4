// stand-in until Information texts lands: the race, caste and crew-post name tables that
// alliance_init fills from the language texts.
#pragma once

constexpr int kRaceNameCount = 14;   // races 0..13 (race 14 has no name text)
constexpr int kCasteNameCount = 23;  // castes 0..19 and caste requests 20..22
constexpr int kPostNameCount = 9;

// Language texts, valid until the language table is freed or reloaded.
extern const char* race_names[kRaceNameCount];
extern const char* caste_names[kCasteNameCount];
extern const char* post_names[kPostNameCount];

void race_names_load();
void caste_names_load();
void post_names_load();
