// The rescue after the player's ship is lost, and commandeering a fleet craft on foot.
#include "regions/rescue.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <strings.h>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/random.h"
#include "platform/fs.h"
#include "player/datatables.h"
#include "player/player.h"
#include "regions/base_table.h"
#include "regions/docking.h"
#include "regions/region.h"
#include "regions/region_load.h"
#include "regions/transition.h"
#include "world/damage.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/script_handlers.h"
#include "world/anomaly.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/target_list.h"
#include "world/objects.h"

namespace {

// The player record's caste list (index -> name) and each caste's acceptance code (-1: none).
constexpr std::array<const char*, 16> kCasteNames = {
    "EARTHCOM", "INSURGENT", "MILITARY", "EXPLORER", "", "SCIENTIST", "POLICE", "RAIDER",
    "ASSASSIN", "DIPLOMAT", "MERCENARY", "PARAMEDIC", "", "TRADER", "", "COMMERCIAL"};
constexpr std::array<int, 16> kCasteCodes = {4, 3, 3, 1, -1, 1, 1, 2, 2, 1, 2, 1, -1, 1, -1, 1};
// The race list: index 0 has no name.
constexpr std::array<const char*, 13> kRaceNames = {
    "", "TERRAN", "EMPIRIAN", "VESPERON", "CREDIAN", "KANDORIAN", "MANDORIAN",
    "ZELON", "VALKERIE", "FALKERIE", "GAMMULAN", "SYRION", "DROIDAN"};
// Whether a player of code row takes refuge with owners of code column.
constexpr int kAccepts[5][5] = {
    {1, 1, 1, 1, 1}, {1, 1, 0, 1, 1}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}};
// Castes whose members are taken in whatever their race: RAIDER, ASSASSIN, MERCENARY.
bool race_free(int caste) { return caste == 7 || caste == 8 || caste == 10; }
constexpr int kRelationAccepted = 99;  // a relation above this lets the owners take the player in
constexpr int kScreenManagement = 2;

template <size_t N>
int name_index(const std::array<const char*, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (*names[i] && name == names[i]) return static_cast<int>(i);
    return -1;
}

RegionObject* g_offered = nullptr;

// The model file of the escape units of the command craft's class ("" when it has none).
std::string escape_pod_model() {
    const FleetCraftRecord& command = fleet_craft(kSlotCommandCraft);
    std::vector<ClassListEntry> units;
    if (!class_list(command.class_record, kAttrEscapePods, units)) return {};
    for (const ClassListEntry& u : units)
        if (u.kind > 0 && u.kind < objects_kind_count()) return object_kind_names()[static_cast<size_t>(u.kind)].model_file;
    return {};
}

// The first escape pod of the command craft's kind in a live region goes.
void escape_pod_remove() {
    const std::string model = escape_pod_model();
    if (model.empty()) return;
    for (RegionRecord* r = region_live_head(); r; r = r->next_live)
        for (RegionObject* o = r->objects; o; o = o->next) {
            DynamicObject* d = o->as_dynamic();
            if (!d || d == PlayerCraft || d->craft_slot >= 0 || d->kind <= 0 || d->kind >= objects_kind_count()) continue;
            if (!plat::fs_name_equal(object_kind_names()[static_cast<size_t>(d->kind)].model_file, model)) continue;
            game_log_printf("Escape pod found in %s removed\n", r->name ? r->name : "");
            dynamic_vanish(d);
            return;
        }
}

}  // namespace

void rescue_candidates(std::vector<std::string>& bases, std::vector<std::string>& regions, int p, int r) {
    const int b = p >= 0 && p < static_cast<int>(kCasteCodes.size()) ? kCasteCodes[static_cast<size_t>(p)] : -1;
    if (b < 0) return;  // a caste without a code finds no refuge
    for (size_t i = 0; i < base_table_size(); ++i) {
        const BaseEntry& base = base_table()[i];
        const int owner = name_index(kCasteNames, base.caste);
        if (owner < 0) {
            game_log_printf("internal error: base %s has the unknown caste %s\n", base.name, base.caste);
            continue;
        }
        const int e = kCasteCodes[static_cast<size_t>(owner)];
        const bool by_caste = e >= 0 && kAccepts[b][e] == 1 && (b != 3 || owner == p);
        const bool by_race = std::string_view(base.race) == "MIXED" || race_free(p) ||
                             relation_table_get(name_index(kRaceNames, base.race) - 1, r) > kRelationAccepted;
        const std::string_view region = base.region;
        // Stations in space only: their regions carry the marker letter (planet bases of this
        // galaxy do too, so the table's station mark decides as well).
        if (by_caste && by_race && base.station && !region.empty() && region.back() == 'Z') {
            bases.emplace_back(base.name);
            regions.emplace_back(base.region);
        }
    }
}

void rescue_answer() {
    if (!gamer || !PlayerCraft) return;
    std::vector<std::string> bases, regions;
    rescue_candidates(bases, regions, gamer->Caste, gamer->Race);
    if (bases.empty()) {
        game_log_printf("rescue: no station takes in caste %d, race %d\n", gamer->Caste, gamer->Race);
        crew_message_post(0, text_lookup("TRANSIT_RESCUE_NONE"), nullptr, nullptr, 1000, 15, 0);
        return;
    }
    const size_t n = static_cast<size_t>(kvl::rand()) % bases.size();
    rescue_move(bases[n], regions[n]);
    gamer->PlayerCraftGroup = craft_slot_group(PlayerCraft->craft_slot);
    gamer->PlayerCraftIndex = craft_slot_index(PlayerCraft->craft_slot);
    ReturnScreen = kScreenFlight;
    ActiveScreen = kScreenManagement;
}

void rescue_move(const std::string& base, const std::string& region) {
    if (!gamer || !PlayerCraft) return;
    gamer->SetCurrentLocation(base);
    gamer->StartRegion = region;
    RegionRecord* from = PlayerCraft->region;
    if (!from || !from->name || strcasecmp(from->name, region.c_str()) != 0) {
        RegionRecord* to = region_find_by_name(region.c_str());
        if (!to) {
            game_log_printf("rescue: no region %s\n", region.c_str());
            return;
        }
        region_load(to, 1, 1);
        craft_region_change(*PlayerCraft, Vector3d{100.0, 0, 0}, Vector3d{0, 0, 0}, from, to);
    }
    escape_pod_remove();
}

void commandeer_prompt() {
    if (!PlayerCraft || !PlayerCraft->IsAlterEgoSlot()) return;
    const FleetCraftRecord* person = fleet_record(PlayerCraft);
    DynamicObject* t = person && person->selected_target ? person->selected_target->as_dynamic() : nullptr;
    if (!t || t->craft_slot < kSlotFirstFighter || t->craft_slot > kSlotLastVehicle || !fleet_record(t)) return;
    if (t->IsFighterSlot() && gamer && gamer->FindFcPilot(t->craft_slot - kSlotFirstFighter) != 255) return;
    g_offered = t;
    char question[160];
    std::snprintf(question, sizeof question, "Commandeer %s?", object_name_long(t));
    crew_message_post(0, question, "BEEP12.WAV", nullptr, 0, 271, kPromptCommandeer);
}

void commandeer_answer() {
    FleetCraftRecord* person = fleet_record(PlayerCraft);
    if (!g_offered || !fleet_record(g_offered) || !person) return;
    person->selected_target = g_offered;
    asset_dock();
}

RegionObject* commandeer_offered() { return g_offered; }

void commandeer_forget(const RegionObject* object) {
    if (g_offered == object) g_offered = nullptr;
}
