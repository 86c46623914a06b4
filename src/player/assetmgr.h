// Asset classes: what each kind of asset the player can command carries (bays, fuel, power
// consumers, crew complement, excluded locations, systems and items, carried craft), read once
// from the signed data table ASSETS.INI into the global AssetManager.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The keyword block reader of ASSETS.INI (and of the front end's entity definitions). Keeps no
// state: every call gets a text pointer into a zero-terminated text.
struct KeywordParser {
    // Just after the '{' that opens the first entry or block named by the keyword (matched
    // case-insensitively as a prefix of a line at brace depth 0); null when there is none or the
    // enclosing block ends first.
    static const char* FindBlock(const char* text, std::string_view keyword);
    // Copies the next value into out; returns how far to advance (0 and "" when there is none).
    static size_t GetToken(const char* text, std::string& out);
    // Just after the '}' that closes the block or entry in which the text pointer stands; null
    // when the text ends first.
    static const char* NextLine(const char* text);
};

struct PowerEntry {
    std::string name;
    int32_t minimum = 0;
    int32_t maximum = 0;
    const std::string& Name() const { return name; }
    int32_t Minimum() const { return minimum; }
    int32_t Maximum() const { return maximum; }
};
// The entry of a consumer a class does not list: "default", 0, 0.
const PowerEntry& power_entry_default();

struct CraftEntry {
    std::string category, type, model;
};

// Crew groups of the CREW entries.
enum CrewType : int { kCrewOfficer, kCrewPilot, kCrewSyseng, kCrewFlteng, kCrewMedic, kCrewMarine, kCrewGuest,
                      kCrewPrisoner, kCrewTypeCount };
// Fuel kinds of the FUEL entries.
enum FuelKind : int { kFuelOther, kFuelReactor, kFuelCloak, kFuelShields };
// Power consumers matched against POWER names; 19 means "not in the class".
inline constexpr int kPowerConsumerCount = 19;
inline constexpr int kPowerNotListed = 19;
// Each carried-craft list has at most this many slots.
inline constexpr int kCraftSlots = 16;

struct CrewPair {
    int32_t listed = 0;
    int32_t capacity = 0;
};

struct AssetClass {
    virtual ~AssetClass() = default;
    // Reads one CLASS block body (text just after its '{'). Problems go to *problems when given.
    virtual void Parse(const char* block, std::vector<std::string>* problems = nullptr);

    std::string category;  // up to 31 characters
    std::string type;      // up to 31
    std::string name;      // up to 31: the class name shown for craft of this class
    std::string model;     // up to 255: the key of the player's own class
    uint8_t flag = 0;
    std::vector<const AssetClass*> shuttles, fighters, other_craft;
    std::vector<CraftEntry> shuttle_entries, fighter_entries, gv_entries;
    std::vector<PowerEntry> power;
    std::vector<int32_t> officer_posts, pilot_callsigns;
    std::array<CrewPair, kCrewTypeCount> crew{};
    std::vector<int32_t> location_excludes, system_excludes, item_excludes;
    // CARGOBAY and WEAPONBAY: (number of bays, total capacity).
    std::array<int32_t, 2> cargo_bay{};
    std::array<int32_t, 2> weapon_bay{};
    std::array<int32_t, 4> fuel{-1, -1, -1, -1};

    const std::string& Class() const { return category; }
    const std::string& Model() const { return type; }
    const std::string& Name() const { return model; }
    // Number of cargo bays and their total capacity; the same for the weapon bays.
    int32_t CargoBays() const { return cargo_bay[0]; }
    int32_t CargoBayCapacity() const { return cargo_bay[1]; }
    int32_t CargoBay2() const { return cargo_bay[1]; }
    int32_t WeaponBays() const { return weapon_bay[0]; }
    int32_t WeaponBayCapacity() const { return weapon_bay[1]; }
    int32_t WeaponBay2() const { return weapon_bay[1]; }
    // Capacity of fuel kind 0..3; -1 when the class lists none (or the kind is out of range).
    // Fuel figure i (1..3); -1 outside.
    int32_t FuelFigure(int i) const { return i >= 1 && i <= 3 ? fuel[static_cast<size_t>(i)] : -1; }
    // The class's item list.
    int32_t ItemCount() const { return ItemExcludeCount(); }
    int32_t ItemAt(int n) const { return ItemExcludeAt(n); }
    const std::vector<PowerEntry>& PowerList() const { return power; }
    int32_t FuelCapacity(int kind) const { return kind >= 0 && kind < 4 ? fuel[kind] : -1; }
    // The (listed, capacity) pair of a crew type; (0, 0) out of range.
    CrewPair CrewComplement(int type) const { return type >= 0 && type < kCrewTypeCount ? crew[type] : CrewPair{}; }
    const std::vector<int32_t>& OfficerList() const { return officer_posts; }
    const std::vector<int32_t>& PilotCallsigns() const { return pilot_callsigns; }
    // Position of the first POWER entry named like the consumer, 19 when none.
    int FindPowerEntry(int consumer) const;
    const PowerEntry& PowerEntryFor(int consumer) const;
    // Entry n of the POWER list; the default entry out of range.
    const PowerEntry& PowerEntryAt(int n) const;
    int PowerEntryCount() const { return static_cast<int>(power.size()); }
    bool HasSystem(int index) const;
    bool HasLocation(int id) const;
    bool HasItem(int item) const;
    int ItemExcludeCount() const { return static_cast<int>(item_excludes.size()); }
    int32_t ItemExcludeAt(int n) const;
    // Free space of the four ship bays (cargo 1, 2, weapon 1, 2) before any stock: each bay kind's
    // total shared evenly by its number of bays. The bay counts are clamped to the two bays of
    // each kind, so nothing is written past the four.
    std::array<int16_t, 4> BayCapacities() const;
};

class AssetManager {
public:
    virtual ~AssetManager() = default;
    // Reads and parses a signed table from the player module's resource library: 0 on success,
    // -1 when the file is missing or unreadable, 1 when the digest check fails.
    int Load(const char* name);
    // Why the last Load found no table: "missing from the resource libraries", or where the
    // library's copy is and why it cannot be read.
    const std::string& LoadError() const { return load_error_; }
    // Parses the text after the digest line and resolves the carried craft of every class.
    virtual void ParseClasses(const char* text);
    // The class at position i (file order), null when i is out of range.
    const AssetClass* GetClass(int i) const;
    int Count() const { return static_cast<int>(classes_.size()); }
    // The class whose model equals the text (case-insensitive), or null.
    const AssetClass* FindByModel(std::string_view model) const;
    void Clear() { classes_.clear(); }
    // Problems met while parsing (unknown names, entries out of range, missing ASSET entries).
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    void ResolveCrafts(AssetClass& c);
    std::vector<std::unique_ptr<AssetClass>> classes_;
    std::vector<std::string> problems_;
    std::string load_error_;
};

// The global manager, filled once at start-up.
AssetManager& asset_manager();
// A model text that names no craft ("NONE", any case): a person career plays without one.
bool asset_model_is_none(std::string_view model);
// The resource library handle that holds the player module's data tables.
void player_library_set(int handle);
int player_library();

const std::string& asset_name(const AssetClass& c);
int asset_shuttle_count(const AssetClass& c);
int asset_fighter_count(const AssetClass& c);
int asset_other_craft_count(const AssetClass& c);
// Element n of a resolved craft list, null out of range. Fighter n is the class of fighter slot n+1.
const AssetClass* asset_shuttle(const AssetClass& c, int n);
const AssetClass* asset_fighter(const AssetClass& c, int n);
const AssetClass* asset_other_craft(const AssetClass& c, int n);

// Name tables (case-insensitive lookups; -1 when the name is not in the table).
int crew_type_number(std::string_view word);
int officer_post_number(std::string_view word);
int pilot_callsign_number(std::string_view word);
// The callsign of pilot slot 0..7 ("Scorpion", ...), "" for any other slot.
const char* pilot_callsign(int slot);
int location_number(std::string_view word);
int system_exclude_number(std::string_view word);
// Name of power consumer 0..18, "" otherwise.
const char* power_consumer_name(int consumer);
