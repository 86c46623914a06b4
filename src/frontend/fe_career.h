// The rules of the new-career form, kept apart from its drawing: the choice lists and the
// cascade that rebuilds them when a field changes, which launch bases a commander may start
// from, the personal gear of the marine careers (weights, counts, the reserve), and what
// starting a career writes into the player record and the settings. Every function works on a
// CareerForm and the tables; none draws.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "player/launch_bases.h"

class PlayerRecord;
struct AssetClass;

// The form's choice fields, in the order of its lines (the popup values of its arrows).
enum CareerField : int {
    kFieldStart = -1,
    kFieldSex = 0,
    kFieldRace,
    kFieldCaste,
    kFieldCareer,
    kFieldBase,
    kFieldAssetClass,
    kFieldAssetType,
    kFieldAssignment,
    kFieldPrimary,
    kFieldSecondary,
    kFieldArmor = 11,
};

// A piece of gear of a choice table: shown name (with its weight), weight, the ammunition entry
// it fires (-1 none) and its item number (-1 none).
struct GearChoice {
    const char* name;
    double weight;
    int ammo;
    int item;
};
struct GearTables {
    std::vector<GearChoice> primary, secondary, armor;
};
// The tables of a career: 3 and 4 have their own, every other career shares one.
const GearTables& gear_tables(int career);

// Counted gear: the ammunition entries 0..6, then the auxiliary entries 7..9.
struct GearCount {
    const char* name;
    double weight;
    int count, maximum, initial;
    int item;
};
constexpr int kAmmoEntries = 7, kGearCounts = 10;
constexpr int kAmmoType1 = 0, kAmmoType2 = 1, kAuxFirst = 7, kAuxMedpak = 9;
std::array<GearCount, kGearCounts> gear_counts_default();

struct CareerForm {
    std::string name;
    std::string asset_name;  // the text of the ASSET NAME field
    std::string asset_default;  // the class name the field was last given as its default
    // The eight choices (defaults as a new form shows them).
    int sex = 0, race = 1, caste = 2, career_choice = 0, base = 0, asset_class = 1, asset_type = 2, assignment = 0;
    int primary = 0, secondary = 0, armor = 0;
    std::array<GearCount, kGearCounts> counts = gear_counts_default();
    int reserve = 10;
    bool gear_shown = false;
    // The built lists.
    std::vector<std::string> careers;
    std::vector<const LaunchBaseRow*> bases;
    std::vector<std::string> asset_classes;
    std::vector<const AssetClass*> asset_types;

    // career_index of the chosen career (0 without a list).
    int career() const;
    const GearTables& tables() const { return gear_tables(career()); }
    const LaunchBaseRow* chosen_base() const;
    const AssetClass* chosen_type() const;
    // The chosen asset class's text ("" when the list is empty).
    std::string chosen_class() const;
};

// Choice lists of the fixed fields (index 0 of races and the unused castes are empty).
const std::vector<std::string>& sex_choices();
const std::vector<std::string>& race_choices();
const std::vector<std::string>& caste_choices();
const std::vector<std::string>& assignment_choices();

// Caste group 1..4 of a caste number (EARTHCOM 4; INSURGENT, MILITARY 3; RAIDER, ASSASSIN,
// MERCENARY 2; every other named caste 1); 0 for an empty or unknown number.
int caste_group(int caste);
// The caste number of a name (any case), -1 when the caste table has none.
int caste_number(const std::string& name);
// The race number of a name (any case), -1 when none.
int race_number(const std::string& name);

// Whether a commander of this caste, race and career (0..5) may start from the base. A base
// whose caste is unknown, or a career above 5, is a fatal assertion.
bool launch_base_allowed(const LaunchBaseRow& base, int caste, int race, int career);
// The rows offered (the scenario's own "XC" rows left out), in table order.
std::vector<const LaunchBaseRow*> launch_base_list(int caste, int race, int career);

// The form after a change of `field` (kFieldStart when the form opens): each step rebuilds what
// depends on it (race -> caste -> careers -> bases, asset classes and gear -> asset types).
void career_field_change(CareerForm& form, int field);
// Whether the chosen asset class carries a ship's own name (its text or its class's category
// names a CRUISER, CARRIER or TRANSPORT).
bool career_form_names_asset(const CareerForm& form);
// Every count back to its initial value.
void gear_reset(CareerForm& form);
// The reserve recomputed: 10 spare units, less what counts above their maximum take with the
// first secondary choice; without it (or beyond the reserve) such counts are cut to the maximum.
void gear_reserve_recompute(CareerForm& form);
// Raises (delta 1) or lowers (-1) a count within 0 and its maximum, or above it while the reserve
// lasts with the first secondary choice (not career 5). False when nothing changed.
bool gear_count_step(CareerForm& form, int entry, int delta);
// The ammunition entry of the chosen primary (entry 0 for none).
int gear_primary_ammo(const CareerForm& form);
// Total weight of the gear carried.
double gear_weight(const CareerForm& form);
// Whether a name was given: a name of nothing but blanks is none.
bool career_name_given(const std::string& name);
// Why OK may not start the career, as the form says it (one or two lines, split by '\n'), or
// null when it may: a career (a caste without one has none to start), a base, a name (not only
// blanks), and at most 100 of gear for careers 3 and 4.
const char* career_form_refusal(const CareerForm& form);
// Whether OK may start the career (no refusal).
bool career_form_acceptable(const CareerForm& form);
// "<name>: <count>; " for each counted ammunition carried and each auxiliary entry.
std::string gear_ammo_text(const CareerForm& form);

// The form into the record (identity, asset, base, models) and the gear settings.
void career_form_apply(const CareerForm& form, PlayerRecord& player);
// The commander's own items from the gear, then the ship's fuel and the class's excluded items.
void personal_stock_fill(const CareerForm& form, PlayerRecord& player);
// The vehicle the career starts aboard by the asset class's category ("NONE" for none):
// PlayerCraftGroup, PlayerCraftIndex, Craft and the first duties; careers 1 and above empty the
// first shuttle's loads.
void career_vehicle_set(PlayerRecord& player, const std::string& category);
// Starting money by caste; castes without a figure start with their salary.
int64_t career_start_finances(int caste, int32_t salary);
// 5 when the base's start region ends in "Z" (docked at a station), else 4.
int career_return_screen(const LaunchBaseRow& base);
