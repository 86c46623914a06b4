// The player craft's weapon locks as the cockpit shows them: whether any lock is active, whether
// a weapon can engage a target, the weapon line (the primary lock's weapon, its state and the
// TAC/NAV mode word) and the scanner filter options with their on/off colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FleetCraftRecord;
struct RegionObject;

// Item flag words of weapon compatibility.
constexpr uint32_t kItemGround = 0x400, kItemAir = 0x800, kItemSpace = 0x1000;

// 1 when the player craft's weapons are armed and one of its locks (9 on the command craft, else
// 1) has a store slot; else 0.
int weapon_locks_active();
int weapon_locks_active(const FleetCraftRecord& craft);
// Whether a weapon with these item flags can engage a target with these item flags: on a planet
// surface both ground or both air; elsewhere a space target and a space weapon that is not a
// ground weapon.
bool weapon_can_engage(uint32_t weapon_flags, uint32_t target_flags, bool surface);
// The weapon item index when it can engage the target, else 0 (also for 0 or null).
int weapon_target_row(int weapon, RegionObject* target);

// What the weapon line shows. Empty texts are not drawn.
struct WeaponLineTexts {
    std::string name;      // the weapon's name (the display text from its fifth character)
    std::string code;      // its first three characters
    bool code_fits = false;  // HUD colour, else colour 4 blinking
    std::string state;     // the lock state's language text, or the no-weapons text
    int state_colour = -1; // -1 the HUD colour, else a palette index (blinking)
    std::string mode;      // "TAC" or "NAV"
};
// display: the weapon's display text; same_stores: for an other craft the number of its store
// slots holding the same item (else -1); stores_empty: the craft's stores hold no weapon.
WeaponLineTexts weapon_line_texts(bool armed, bool active, const std::string& display, int same_stores,
                                  bool fits, int lock_state, bool stores_empty);
void weapon_lock_line_draw(int state_x, int state_y, int name_x, int name_y, int code_x, int code_y);

struct FilterOption {
    const char* text;
    bool lit;
};
// The nine scanner filter options of a TACSCAN mode for a filter word.
std::vector<FilterOption> scanner_filter_options(int tacscan_mode, int32_t filter);
// Draws the nine options (colour 111 lit, 68 unlit) in rows 12 per 480 apart; returns the y
// after the ninth row.
int scanner_filter_list_draw(int x, int y);
