// The interpreter of mission-script handlers: branches, conditions and every action.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "platform/bytes.h"
#include "player/pl_profile.h"
#include "player/player.h"
#include "player/xc_wing.h"
#include "regions/events.h"
#include "regions/mission.h"
#include "regions/region.h"
#include "regions/script_code.h"
#include "regions/script_handlers.h"
#include "regions/script_move.h"
#include "regions/timeline.h"
#include "regions/transition.h"
#include "regions/visitors.h"
#include "core/types.h"
#include "world/collision.h"
#include "world/npc_weapons.h"
#include "world/info_services.h"
#include "world/formation.h"
#include "world/dyn_ai.h"
#include "world/tow_dock.h"
#include "world/alliance.h"
#include "world/class.h"
#include "world/damage.h"
#include "player/crew_message_queue.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "world/world_events.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "world/probes.h"
#include "world/order_setters.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/jump.h"
#include "regions/route.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "world/target_list.h"


namespace {

// Handlers that signal user events run nested handlers; a script that signals itself in a ring
// stops at this depth.
constexpr int kMaxNesting = 16;
// Handler runs in progress, one inside another. It is back at 0 once the outermost run returns,
// and that is how a new run knows it must choose the script to charge.
int g_nesting = 0;

// The work a script may do in one frame: each handler it runs from a signal, every handler that
// one signals in turn (whoever owns it), and each branch and action they take count one step,
// charged to the owner of the handler that began it. Handlers that signal each other fan out
// (each level can signal several more), so the nesting depth alone does not bound them. A script
// whose steps are spent is cut short where it stands and its further signals of the frame are
// dropped; every other script runs on with steps of its own. The game log says so once a frame.
constexpr int kFrameSteps = 2048;
// A player restart (setting the career or the craft) rebuilds the whole player record, crew and
// compartments: it weighs as much as a long handler, so a ring of restarts stops after a few.
constexpr int kRestartSteps = 256;
// One script's account for the frame. The owner pointer is the key for finding the account, and
// its name is used in the log line.
struct Spent {
    const DynamicObject* owner;
    int steps;
};
std::vector<Spent> g_spent;          // this frame's scripts and their steps so far
// Points into g_spent. Entries are added only by an outermost run, before its first action, so the
// vector does not move while nested handlers charge through this pointer.
Spent* g_running = nullptr;          // the script the running handlers are charged to
bool g_too_long_logged = false;

// Charges n steps to the running script; false (logged once a frame, the script's steps all
// spent) when fewer than n are left.
bool work_steps(int n);
bool work_step() { return work_steps(1); }

int16_t i16_at(const uint8_t* p) { return static_cast<int16_t>(plat::le16(p)); }
uint16_t u16_at(const uint8_t* p) { return plat::le16(p); }
int32_t i32_at(const uint8_t* p) { return static_cast<int32_t>(plat::le32(p)); }

// The script a handler runs from (the owner's own, or for arrivals another object's).
struct Code {
    // Both pointers are borrowed from the object's script bytes, so those bytes must stay in place
    // while a handler runs from them.
    const uint8_t* begin;
    const uint8_t* end;
    explicit Code(const DynamicObject& o) : begin(o.script.data()), end(o.script.data() + o.script.size()) {}
};
// p must not lie beyond the end; the difference would wrap to a huge size.
size_t avail(const Code& c, const uint8_t* p) { return static_cast<size_t>(c.end - p); }

// Null means the end of the walk: p outside the script, a cut-off instruction, or nothing behind
// it. Callers use that as their loop condition.
const uint8_t* instruction_after(const Code& code, const uint8_t* p, const DynamicObject& owner) {
    if (!p || p < code.begin || p >= code.end) return nullptr;
    if (*p == kScriptSkip) {
        if (avail(code, p) < 3) return nullptr;
        const int16_t length = static_cast<int16_t>(plat::le16(p + 1));
        game_log_printf("Script for %s skipping\n", object_name_long(&owner));
        // The length counts from behind the three-byte skip, so 10 leads to p + 13. A negative
        // length ends the walk, which keeps a skip from jumping backwards into a loop, and a
        // target on or past the end gives null.
        if (length < 0 || static_cast<size_t>(length) + 3 >= avail(code, p)) return nullptr;
        return p + 3 + length;
    }
    return script_instruction_next(p, code.end);
}

const char* name_of(const RegionObject* o) { return object_name_long(o); }

Vector3d plus(const Vector3d& a, const Vector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The record's violation count moves by n and stays within 0..65535.
void player_violations_add(int64_t n) {
    // The sum is formed in 64 bits before it is clamped: 65530 plus 10 stays at 65535, and 3 minus
    // 5 gives 0.
    gamer->Violations = static_cast<uint16_t>(std::clamp<int64_t>(gamer->Violations + n, 0, 65535));
}

// Null for an id that is not found and also for one that names a static structure, so actions that
// need a craft can test once.
DynamicObject* dyn(DynamicObject* owner, int id) {
    RegionObject* o = script_object_find(owner, id);
    return o ? o->as_dynamic() : nullptr;
}

// An entry with count 0 does not count as having the item.
bool stores_has(const DynamicObject& d, int kind) {
    for (const StoreEntry& s : d.stores)
        if (s.kind == kind && s.count > 0) return true;
    return false;
}

// ---- Stores: counts by item kind, written back without empty entries ----

void store_add(DynamicObject& d, int kind, int count) {
    // Changes the first entry of the kind or appends one. A removal can leave an entry at 0, so
    // callers run stores_tidy afterwards, which also brings store_count up to date.
    for (StoreEntry& s : d.stores)
        if (s.kind == kind) {
            // Taking 8 from a count of 5 leaves 0, not a debt of 3.
            s.count = static_cast<int16_t>(std::clamp(s.count + count, 0, 32767));
            return;
        }
    // Removing an item that is not there adds nothing. The list stops at 255 entries because
    // store_count is a single byte.
    if (count > 0 && d.stores.size() < 255) d.stores.push_back({static_cast<int16_t>(kind), static_cast<int16_t>(std::min(count, 32767))});
}

void stores_tidy(DynamicObject& d) {
    std::erase_if(d.stores, [](const StoreEntry& s) { return s.count <= 0; });
    d.store_count = static_cast<uint8_t>(d.stores.size());
}

// Pairs (count, item) of a store instruction at p, n pairs from at.
template <typename F>
void each_pair(const uint8_t* at, int n, F&& f) {
    // A pair takes four bytes: pair 2 has its count at offset 8 and its item at offset 10. With n
    // at 0 or less nothing is read.
    for (int i = 0; i < n; ++i) f(i16_at(at + 4 * i), i16_at(at + 4 * i + 2));
}

// ---- Conditions ----

bool in_capital_region(const DynamicObject& o) {
    // The first test keeps two objects without a region from counting as being together.
    const DynamicObject& capital = fleet_craft(kSlotCommandCraft);
    return capital.region && capital.region == o.region;
}

bool state_bit(DynamicObject* owner, int a, uint16_t bit) { return script_state_test(owner, a, bit); }

// ---- Actions ----

int delivery_of(int code) { return code == 156 ? 2 : code == 157 ? 1 : 0; }
int after_tow_of(int op) { return op == 12 ? 3 : op == 17 ? 2 : op == 83 ? 1 : 0; }

// The owner lets go of its present tow before it takes the new one. The towed craft's back link is
// cleared only while it still names this owner, because another craft may have taken it over.
void tow_start(DynamicObject* owner, RegionObject* towed, int delivery, RegionObject* destination, int after) {
    if (owner->tow_target) {
        if (DynamicObject* t = owner->tow_target->as_dynamic(); t && t->towed_by == owner) t->towed_by = nullptr;
        owner->tow_target = nullptr;
    }
    object_tow_start(owner, towed, delivery, destination, after);
}

// A null target is ignored, so callers can hand over the result of a failed lookup directly.
void attack_or_capture(DynamicObject* owner, RegionObject* t) {
    if (!t) return;
    owner->order_target_set(t);
    owner->attack_target = t;
    owner->manoeuvre = kManPursue;
    // An object without data gets type -1, which matches none of the codes below and so leads to a
    // strike.
    const int own = owner->object_data ? owner->object_data->type_code : -1;
    const int theirs = t->object_data_p ? t->object_data_p->type_code : -1;
    // Owner type 23 or 24 against target type 26 is a capture; other pairings are a strike.
    owner->order = (own == 23 || own == 24) && theirs == 26 ? kOrderCapture : kOrderStrike;
    owner->relation_add(t, 1);
}

// The order op of a launched group's leader (opcode 62).
void leader_order(DynamicObject* owner, DynamicObject* leader, int op, int16_t p1, int16_t p2, int16_t p3, int16_t p4) {
    RegionObject* x = nullptr;
    // Looks up p1 only for the ops that take it as an object id. For the others it is a plain
    // number, and a lookup would write a false "failed to locate" line. The id is resolved
    // relative to the launching owner, not to the new leader.
    switch (op) {
    case 10: case 14: case 12: case 17: case 72: case 81: case 82: case 124: case 126:
        x = script_object_find(owner, p1);
        break;
    default: break;
    }
    switch (op) {
    case 10: case 14: if (x) order_intercept(leader, x); break;
    case 12: if (x) order_escort(leader, x); break;
    case 17: if (x) order_fly_to(leader, x, p2, 0); break;
    case 18: order_leave(leader, p1); break;
    case 61: leader->target_flee(); break;
    // The third parameter is a second id for the destination. As 0 it gives null quietly, which
    // means a tow without one.
    case 72: if (x) tow_start(leader, x, delivery_of(p2), script_object_find(owner, p3), after_tow_of(p4)); break;
    case 73: order_patrol(leader, p1); break;
    case 74: order_minelay(leader, p1, p2); break;
    case 75:
        // A negative number leaves the leader's destination region as it was.
        if (p1 >= 0) leader->dest_region_index = p1;
        leader->order_param = p2;
        leader->order = kOrderSar;
        break;
    case 76: order_sweep(leader, p1, p2); break;
    case 77: order_sad(leader, p1); break;
    case 78: order_sead(leader, p1); break;
    case 79: order_cap(leader, p1); break;
    case 81: if (x) order_strike(leader, x); break;
    case 82: if (x) order_escort_join(leader, x); break;
    case 124: if (x) order_recover(leader, x); break;
    case 126: attack_or_capture(leader, x); break;
    default: break;
    }
}

// The sign is tested first; cast to size_t, -1 would become a huge number.
bool class_position_valid(int position) {
    return position >= 0 && static_cast<size_t>(position) < class_database().classes.size();
}

void launch(DynamicObject* owner, const uint8_t* p) {
    // Caste, class and count are followed by the leader's order at byte 7 and its four parameters
    // at bytes 8 to 15.
    const int16_t caste = i16_at(p + 1), class_code = i16_at(p + 3), count = i16_at(p + 5);
    const uint8_t op = p[7];
    int kind = class_code;
    if (class_code < 0) {
        // Negative codes name a class list position: -1 is position 0 and -5 is position 4, from
        // which a concrete kind is drawn. Codes of 0 and above are taken as the kind itself.
        const int position = -class_code - 1;
        if (!class_position_valid(position)) return;
        kind = class_pick_concrete(position);
    }
    if (count < 1) return;
    // An object without a radius counts as 1, so that the distance range below does not shrink to
    // nothing. With radius 20 the group starts 100 to 10000 away.
    const float r = owner->radius > 0 ? owner->radius : 1.0f;
    const Vector3d at = plus(owner->position, random_offset_vector(5 * r, 500 * r, 100));
    FormationRequest req;
    req.region = owner->region;
    req.position = at;
    req.facing = owner->position;
    req.kind = kind;
    req.count = count;
    req.race = owner->race;
    // A negative caste means the owner's own.
    req.caste = caste < 0 ? owner->caste : caste;
    req.home = owner;
    req.escorting = true;
    // The order goes to the leader that the formation returns; if none was created there is
    // nothing to command.
    if (DynamicObject* leader = formation_create(req))
        leader_order(owner, leader, op, i16_at(p + 8), i16_at(p + 10), i16_at(p + 12), i16_at(p + 14));
}

// Unlike a launch, this takes race and caste straight from the script, sets no home and gives no
// order. The class is a list position; a negative one is rejected.
void create_hostile(DynamicObject* owner, const uint8_t* p) {
    const int16_t race = i16_at(p + 1), caste = i16_at(p + 3), position = i16_at(p + 5), count = i16_at(p + 7);
    const int16_t anchor_id = i16_at(p + 9);
    // A negative anchor id means the player's craft. If there is none, the anchor stays null and
    // the next test ends the action.
    RegionObject* anchor = anchor_id < 0 ? PlayerCraft : script_object_find(owner, anchor_id);
    if (!anchor || count < 1 || !class_position_valid(position)) return;
    const float r = anchor->radius > 0 ? anchor->radius : 1.0f;
    FormationRequest req;
    req.region = PlayerCraft ? PlayerCraft->region : anchor->region;
    req.position = plus(anchor->position, random_offset_vector(50 * r, 500 * r, 100));
    req.facing = anchor->position;
    req.kind = class_pick_concrete(position);
    req.count = count;
    req.race = race;
    req.caste = caste;
    formation_create(req);
}

void say(DynamicObject* owner, const uint8_t* p) {
    int speaker = p[1];
    const char* text = script_string(i16_at(p + 2));
    const char* voice = script_string(i16_at(p + 4));
    game_log_printf("broadcast %d,%s,%s\n", speaker, text, voice);
    // The crew message queue names an outside speaker after the craft that speaks.
    script_speaker_name() = name_of(owner);
    // The pointer refers to a static string, so it outlives this call and stays good until the
    // next speaker's name is assigned.
    ExternalSpeakerName = script_speaker_name().c_str();
    if (speaker == 0) {
        const auto find = script_services().portrait_find;
        // The portrait is looked up by the owner's second name. A missing lookup service and an
        // unknown name both end at -21.
        const int portrait = find ? find(owner->names[1].c_str()) : 0;
        speaker = portrait > 0 ? portrait : -21;  // 0: no portrait of that name
    }
    // An empty voice string is passed as null, meaning no voice.
    crew_message_post(speaker, text, *voice ? voice : nullptr, nullptr, 1000, 15, 0);
}

// Raises event n once: while it is still pending, further signals for it are dropped, so a handler
// that fires repeatedly cannot pile up copies.
void signal(const uint8_t* p) {
    const int16_t n = i16_at(p + 1);
    const int32_t minutes = i32_at(p + 3);
    game_log_printf("signal...event %d ", n);
    if (!event_pending(event_queue, n)) {
        if (minutes != 0) {
            game_log_printf("adding %d minutes\n", minutes);
            // The delay is added to the event clock in unsigned arithmetic, where an overflow
            // wraps instead of being undefined.
            event_add(kEventOneOff, nullptr, static_cast<int32_t>(static_cast<uint32_t>(event_time_now()) + static_cast<uint32_t>(minutes)),
                      event_queue, 0, n, 0);
        } else {
            game_log_printf("as user event\n");
            // Without a delay nothing is queued. The event's handlers run now, nested inside the
            // current one and charged to the same script.
            user_event_signal(n);
        }
    }
    game_log_printf("\n");
}

// Indexed by the same kind number as the record's Tally, so the order of the names must match it.
const char* const kMedalNames[8] = {"ORDER OF THE UNIVERSE", "STAR OF MERIT",    "EYE OF ANDROMEDA",
                                    "COMMANDER'S SHIELD",    "PLANETARY SHIELD", "ORDER OF THE WRAITH",
                                    "COMBAT SHIELD",         "AWARD FOR GALLANTRY"};

void add_medal(uint8_t kind, uint8_t count) {
    PlayerRecord& pr = *gamer;
    // Status 1 and 5 earn no medals. The bound on kind protects both the tally and the name table,
    // which has eight entries.
    if (pr.Status == 1 || pr.Status == 5 || kind > 7) return;
    // Kinds 0 and 2 are kept for career 0.
    if ((kind == 0 || kind == 2) && pr.Career != 0) return;
    pr.Tally[kind] = static_cast<int16_t>(static_cast<uint16_t>(pr.Tally[kind]) + count);
    // The language text holds one %s for the medal's name; only that conversion is substituted.
    std::string text = text_lookup("SCRIPT_AWARD");
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, kMedalNames[kind]);
    crew_message_post(0, text.c_str(), nullptr, nullptr, 1000, 15, 0);
}

// Null for other careers; the caller then leaves the person's model as it is.
const char* person_model_of(int career) {
    switch (career) {
    case 0: return "mcmdr.3d";
    case 1: case 2: return "pilot_a.3d";
    case 3: return "marine_infantry_a.3d";
    case 4: return "marine_eforce_a.3d";
    case 5: return "marine_space_a.3d";
    default: return nullptr;
    }
}

// The XC game's fighter (fleet craft record 1) made ready again: the wing restored, the combat
// values reset, fuel and hull from fighter 1's record, as a launch sets them, and its store list
// rebuilt.
void xc_init(PlayerRecord& pr) {
    xc_wing_reset(pr, 0);
    FleetCraftRecord& c = fleet_craft(1);
    // The reset comes before fuel and hull are set, so it cannot undo them.
    fleet_record_combat_reset(c);
    const FlightCraftRecord& f = pr.FlightCraft[0];
    // The fleet record stores fuel in millionths of the charge unit: a charge of 80 becomes
    // 80000000.
    c.fuel = f.ReactorCharge * 1000000;
    // The hull follows the armour's condition in percent: a maximum of 500 at condition 60 gives
    // 300.
    c.hull = muldiv_saturate(c.hull_max, f.Systems[kFighterHullArmor].Condition(), 100);
    // The hook may be unset; the stored list then stays as it is.
    if (transition_hooks().stores_list_rebuild) transition_hooks().stores_list_rebuild(&c);
    game_log_above(1, "xc init: fighter 1 fuel %d, hull %d of %d\n", c.fuel, c.hull, c.hull_max);
}

// Loadout n on the wing, then fighter 1's store list follows it.
void xc_rearm(PlayerRecord& pr, int n) {
    // The loadout has to be set first, since the store list is rebuilt from the result.
    xc_loadout_set(pr, n);
    if (transition_hooks().stores_list_rebuild) transition_hooks().stores_list_rebuild(&fleet_craft(1));
    game_log_above(1, "xc rearm: loadout %d\n", n);
}

void damage_system(const uint8_t* p) {
    // The slot byte covers four ranges: 0 the ship, 1 to 16 fighters, 17 to 32 shuttles, 33 to 48
    // ATVs, each counted from 0 inside its range. Slot 20 is shuttle 3. Higher slots do nothing.
    // The level is signed, so byte FF is -1.
    const int slot = p[1], system = p[2], level = static_cast<int8_t>(p[3]);
    if (slot == 0) {
        if (gamer) gamer->DamageShipSystem(system, level);
    } else if (slot <= 16) {
        if (gamer) gamer->DamageFcSystem(slot - 1, system, level);
    } else if (gamer && slot <= 32) {
        gamer->DamageShuttleSystem(slot - 17, system, level);
    } else if (gamer && slot <= 48) {
        gamer->DamageAtvSystem(slot - 33, system, level);
    }
}

// Player-record actions; false when the opcode is not one of them.
bool player_action(DynamicObject* owner, const uint8_t* p) {
    const uint8_t op = *p;
    // This first switch only settles whether the opcode belongs here, so that it is claimed even
    // when there is no player record to change.
    switch (op) {
    case 66: case 125: case 67: case 68: case 69: case 109: case 128: case 129: case 130: case 131: case 108:
    case 132: case 122: case 119: case 120:
        break;
    default:
        return false;
    }
    // Returning true keeps perform from trying the opcode in its own groups.
    if (!gamer) return true;
    // The action's own step is charged already.
    if ((op == 108 || op == 131) && !work_steps(kRestartSteps - 1)) return true;
    PlayerRecord& pr = *gamer;
    switch (op) {
    case 66: player_violations_add(u16_at(p + 1)); break;
    // Widened before the negation, because the lowest 32-bit value has no positive counterpart in
    // 32 bits.
    case 125: player_violations_add(-static_cast<int64_t>(i32_at(p + 1))); break;
    // Experience is added and subtracted unsigned, so an extreme operand wraps instead of
    // overflowing a signed value.
    case 67: pr.Experience = static_cast<int32_t>(static_cast<uint32_t>(pr.Experience) + static_cast<uint32_t>(i32_at(p + 1))); break;
    case 68: pr.Experience = static_cast<int32_t>(static_cast<uint32_t>(pr.Experience) - static_cast<uint32_t>(i32_at(p + 1))); break;
    case 69:
        // Moves the status between 0 and 1 only; a player in another status is not touched in
        // either direction.
        if (p[1] && pr.Status == 0) pr.Status = 1;
        else if (!p[1] && pr.Status == 1) pr.Status = 0;
        break;
    case 109: add_medal(p[1], p[2]); break;
    case 128: pr.Rank = p[1]; break;
    case 129:
        // The picked race goes to both the world's value and the record before it is applied to
        // the fleet.
        g_player_race = race_pick(p[1]);
        pr.Race = static_cast<uint16_t>(g_player_race);
        fleet_race_caste_apply();
        break;
    case 130: {
        // The world caste byte takes the picked caste, the record its place in the player caste list.
        const int caste = caste_pick(p[1]);
        const int position = caste_list_position(caste);
        // Nothing has been written yet at this point, so a caste without a place leaves world and
        // record in agreement.
        if (position < 0) {
            game_log_printf("set caste: caste %d has no place in the player caste list; unchanged\n", caste);
            break;
        }
        g_player_caste = caste;
        pr.Caste = static_cast<uint16_t>(position);
        game_log_above(1, "set caste: caste %d, player caste list position %d\n", caste, position);
        fleet_race_caste_apply();
        break;
    }
    case 131: {
        // The script counts classes from 1, so operand 1 is position 0, and operand 0 becomes -1
        // and is rejected.
        const int position = i16_at(p + 1) - 1;
        if (!class_position_valid(position)) break;
        const int kind = class_pick_concrete(position);
        const auto& kinds = object_kind_names();
        if (kind <= 0 || kind >= static_cast<int>(kinds.size())) break;
        pr.AssetModel = kinds[static_cast<size_t>(kind)].model_file;
        // The first named class with the drawn kind supplies the class name; if there is none, the
        // record keeps its old one.
        for (const ClassRecord& c : class_database().classes)
            if (c.concrete_id == kind && c.name) {
                pr.AssetClass = *c.name;
                break;
            }
        // Comes last, when the record holds the new craft. The action costs 256 steps in all, so a
        // handler that does nothing else gets through seven in a frame: 1 + 7 x 256 = 1793, and an
        // eighth would pass 2048.
        restart_player();
        break;
    }
    case 108:
        // Career, craft and person model are all in the record before the restart. An unknown
        // career leaves the model unchanged.
        pr.Career = p[1];
        pr.AssetClass = "NONE";
        pr.AssetModel = "NONE";
        if (const char* m = person_model_of(p[1])) pr.SelfModel = m;
        restart_player();
        break;
    case 132:
        // The player's region becomes the region's name (no planet table gives planet and
        // location names for a surface region).
        if (RegionRecord* r = region_at(i16_at(p + 1)); r && r->name) {
            pr.StartRegion = r->name;
            game_log_printf("player region set to %s\n", r->name);
        }
        break;
    case 122: damage_system(p); break;
    case 119: xc_init(pr); break;
    case 120: xc_rearm(pr, p[1]); break;
    default: break;
    }
    (void)owner;
    return true;
}

// The object switches (opcode, value at 1, id at 2).
void object_switch(DynamicObject* owner, const uint8_t* p) {
    // These switches live on dynamic objects, so an id that names a structure is ignored.
    DynamicObject* d = dyn(owner, i16_at(p + 2));
    if (!d) return;
    const uint8_t v = p[1];
    const char* on_off = v ? "ON" : "OFF";
    switch (*p) {
    case 64: d->invulnerable = v; game_log_printf("invincible %s %s\n", name_of(d), on_off); break;
    case 65: d->neutral = v; game_log_printf("ignore %s %s\n", name_of(d), on_off); break;
    case 83: d->hold_engines = v; game_log_printf("halt %s %d\n", name_of(d), v); break;
    case 127: d->kind_flag = v; game_log_printf("slave %s %s\n", name_of(d), on_off); break;
    // The script says whether something is allowed while the field says whether it is held back,
    // so the value is flipped: 1 stores 0 and 0 stores 1. Weapons and launches work the same way.
    case 85: d->hold_cloak = v ^ 1; game_log_printf("cloaking %s %d\n", name_of(d), v); break;
    case 87: d->hold_weapons = v ^ 1; game_log_printf("weapons %s %d\n", name_of(d), v); break;
    case 88: d->hold_launches = v ^ 1; game_log_printf("launches %s %d\n", name_of(d), v); break;
    case 86:
        if (v) d->cloak_set();
        else d->cloak_clear();
        game_log_printf("cloak %s %d\n", name_of(d), v);
        break;
    case 84:
        // The whole byte is stored, but bit 0 alone decides the SOS state: 3 turns it on and 2
        // turns it off.
        d->damage_flags = v;
        if (v & 1) {
            script_state_set_object(d, kScriptSos);
            const std::string text = std::string(name_of(d)) + " is emitting an SOS signal";
            probe_report(d->region, text.c_str());
        } else {
            script_state_clear_object(d, kScriptSos);
        }
        game_log_printf("sos_emit %s %d\n", name_of(d), v);
        break;
    default: break;
    }
}

void object_life(DynamicObject* owner, const uint8_t* p) {
    const uint8_t op = *p;
    // Handled ahead of the rest because it also accepts objects that are not dynamic, while the
    // other opcodes need a craft.
    if (op == 103) {
        RegionObject* o = script_object_find(owner, i16_at(p + 1));
        if (!o) return;
        o->life_state = kLifeLive;
        if (DynamicObject* d = o->as_dynamic()) d->hold_time = 1;
        return;
    }
    DynamicObject* d = dyn(owner, i16_at(p + 1));
    if (!d) return;
    switch (op) {
    case 54:
        if (d->hold_time != 0) {
            game_log_printf("activate %s\n", name_of(d));
            // Lowers the hold to the smallest value that still counts as held. The release itself
            // is not done here, and an object that is not held is left alone.
            d->hold_time = 1;
        }
        break;
    case 56:
        // A craft still on hold is removed for good; one already in play is only hidden. Hiding
        // sets a non-zero hold time, so a second deactivation of the same craft takes this branch
        // and removes it.
        if (d->hold_time != 0) {
            game_log_printf("deactivate vanishing %s\n", name_of(d));
            dynamic_vanish(d);
        } else {
            game_log_printf("deactivate hiding %s\n", name_of(d));
            d->hold_time = INT32_MAX;
            d->life_state = kLifeHeld;
        }
        break;
    case 60: {
        const int32_t time = i32_at(p + 3);
        const uint8_t mode = p[7];
        // Time 0 is stored as 1. Mode 0 sets the time and empties the pods, mode 1 sets the time
        // alone, and mode 2 makes the craft flee without a time.
        if (mode == 0 || mode == 1) d->lifetime = static_cast<int32_t>(static_cast<uint32_t>(time) + 1u);
        if (mode == 0) d->pod_count = 0;
        if (mode == 2) d->target_flee();
        break;
    }
    case 101: game_log_printf("sleep %s ON\n", name_of(d)); break;
    case 102:
        game_log_printf("sleep %s OFF\n", name_of(d));
        if (d->hold_time != 0) d->hold_time = 1;
        break;
    case 111: d->attack_count = 0; break;
    case 63: {
        const int n = i16_at(p + 7);
        // The new list replaces the old one and the index returns to 0, so an index from a longer
        // list cannot point past the end.
        d->patrol_regions.clear();
        for (int i = 0; i < n; ++i) d->patrol_regions.push_back(i16_at(p + 9 + 2 * i));
        d->patrol_region_count = static_cast<int16_t>(n);
        d->patrol_region_index = 0;
        break;
    }
    default: break;
    }
}

void stores_action(DynamicObject* owner, const uint8_t* p) {
    switch (*p) {
    case 46: case 47:
        if (DynamicObject* d = dyn(owner, i16_at(p + 1))) {
            // One code path serves both opcodes: 46 adds the listed items and 47 takes them away.
            const int sign = *p == 46 ? 1 : -1;
            each_pair(p + 5, std::max<int>(0, i16_at(p + 3)), [&](int count, int item) { store_add(*d, item, sign * count); });
            stores_tidy(*d);
        }
        break;
    case 48: {
        DynamicObject* from = dyn(owner, i16_at(p + 1));
        DynamicObject* to = dyn(owner, i16_at(p + 3));
        // Both craft must exist before either list is changed.
        if (!from || !to) break;
        each_pair(p + 7, std::max<int>(0, i16_at(p + 5)), [&](int count, int item) {
            store_add(*to, item, count);
            store_add(*from, item, -count);
        });
        stores_tidy(*from);
        stores_tidy(*to);
        break;
    }
    case 49: {
        DynamicObject* from = dyn(owner, i16_at(p + 1));
        DynamicObject* to = dyn(owner, i16_at(p + 3));
        // Emptying a craft into itself would append to the list being walked and then clear it, so
        // that case is left out.
        if (!from || !to || from == to) break;
        for (const StoreEntry& s : from->stores) store_add(*to, s.kind, s.count);
        from->stores.clear();
        // After the clear this brings store_count down to 0, as it does for opcode 50.
        stores_tidy(*from);
        stores_tidy(*to);
        break;
    }
    case 50:
        if (DynamicObject* d = dyn(owner, i16_at(p + 1))) {
            d->stores.clear();
            stores_tidy(*d);
        }
        break;
    default: break;
    }
}

void owner_order(DynamicObject* owner, const uint8_t* p) {
    if (*p == 61) {  // flee, the one order without operands: it may be the script's last byte
        owner->target_flee();
        return;
    }
    // The first operand is an object id for some orders and a plain number for others, so the
    // lookup is left to the cases that need it.
    const int16_t a = i16_at(p + 1);
    switch (*p) {
    case 12:
        // A zero here ends an escort: the owner goes over to the SAD order and forgets its leader,
        // wing target and attack target, so nothing ties it to the old group.
        if (p[3]) {
            if (RegionObject* t = script_object_find(owner, a)) order_escort(owner, t);
        } else {
            owner->order = kOrderSad;
            owner->order_target_set(nullptr);
            owner->leader = owner->wing_target = owner->attack_target = nullptr;
        }
        break;
    case 14: if (RegionObject* t = script_object_find(owner, a)) order_intercept(owner, t); break;
    case 17: if (RegionObject* t = script_object_find(owner, a)) order_fly_to(owner, t, i32_at(p + 3), 0); break;
    case 18: order_leave(owner, a); break;
    case 73: order_patrol(owner, a); break;
    case 77: order_sad(owner, a); break;
    case 78: order_sead(owner, a); break;
    case 79: order_cap(owner, a); break;
    case 74: order_minelay(owner, a, p[3]); break;
    case 76: order_sweep(owner, a, p[3]); break;
    case 75:
        // As for a launched leader, a negative number keeps the present destination region.
        if (a >= 0) owner->dest_region_index = a;
        owner->order_param = p[3];
        owner->order = kOrderSar;
        break;
    case 80: owner->target_break(); break;
    case 81: if (RegionObject* t = script_object_find(owner, a)) order_strike(owner, t); break;
    case 82: if (RegionObject* t = script_object_find(owner, a)) order_escort_join(owner, t); break;
    case 124: if (RegionObject* t = script_object_find(owner, a)) order_recover(owner, t); break;
    case 126: attack_or_capture(owner, script_object_find(owner, a)); break;
    case 72:
        // Destination id 0 resolves to null without a log line, so a tow can be ordered without a
        // destination.
        if (RegionObject* t = script_object_find(owner, a))
            tow_start(owner, t, delivery_of(p[3]), script_object_find(owner, i16_at(p + 4)), after_tow_of(p[6]));
        break;
    case 51:
        // The one case that gives an order to another craft. Both ids are resolved relative to the
        // owner, and the destination is looked up only once the craft is found.
        if (DynamicObject* d = dyn(owner, i16_at(p + 5)))
            if (RegionObject* dest = script_object_find(owner, i16_at(p + 7))) order_fly_to(d, dest, i32_at(p + 1), p[9]);
        break;
    case 121: wing_target_break(a); break;
    default: break;
    }
}

// Visitors; false when the call was refused (the instruction after is then skipped).
bool visitor_action(DynamicObject* owner, const uint8_t* p) {
    // The first argument of the visitor calls is the list: 113 and 116 work on 2, 114 and 117 on
    // 1, 115 and 118 on 0.
    const int16_t key = i16_at(p + 1);
    switch (*p) {
    case 113: return visitor_remove(2, key, -1) != 0;
    case 114: return visitor_remove(1, key, -1) != 0;
    case 115: return visitor_remove(0, key, -1) != 0;
    // The region test comes first, so outside the capital craft's region nothing is added and the
    // action counts as refused.
    case 116: return in_capital_region(*owner) && visitor_add(2, key, i16_at(p + 3), nullptr) != 0;
    case 117: return visitor_add(1, key, i16_at(p + 3), nullptr) != 0;
    case 118: return visitor_add(0, key, i16_at(p + 3), script_string(i16_at(p + 5))) != 0;
    default: return true;
    }
}

// Performs the action at p; false when it asks to skip the next instruction.
bool perform(DynamicObject* owner, const uint8_t* p) {
    const uint8_t op = *p;
    // Player-record opcodes are claimed first; the groups below see just the rest.
    if (player_action(owner, p)) return true;
    switch (op) {
    case 12: case 14: case 17: case 18: case 61: case 72: case 73: case 74: case 75: case 76: case 77: case 78:
    case 79: case 80: case 81: case 82: case 121: case 124: case 126: case 51:
        owner_order(owner, p);
        return true;
    case 64: case 65: case 83: case 84: case 85: case 86: case 87: case 88: case 127:
        object_switch(owner, p);
        return true;
    case 54: case 56: case 60: case 63: case 101: case 102: case 103: case 111:
        object_life(owner, p);
        return true;
    case 70: {
        DynamicObject* victim = dyn(owner, i16_at(p + 1));
        DynamicObject* taker = dyn(owner, i16_at(p + 3));
        // The operands name the victim first and the taker second, the reverse of the call.
        if (victim && taker) object_capture(taker, victim);
        return true;
    }
    case 46: case 47: case 48: case 49: case 50:
        stores_action(owner, p);
        return true;
    case 89: case 90: case 91: case 92: case 93: case 94: case 95: case 96: case 97: {
        // Opcode 89 is flag 1 and shifts by 0; opcode 97 is flag 9 and shifts by 8. Conditions 10
        // to 18 test the same nine bits.
        const int n = op - 88;
        const int16_t id = i16_at(p + 2);
        const auto bit = static_cast<uint16_t>(kScriptFlag1 << (n - 1));
        if (p[1]) script_state_set(owner, id, bit);
        else script_state_clear(owner, id, bit);
        game_log_printf("flag%d %d %s\n", n, id, p[1] ? "SET" : "CLEARED");
        return true;
    }
    case 53: {
        const int16_t a = i16_at(p + 1), b = i16_at(p + 3);
        // Both values index the matrix, so an entry outside the race list is dropped before the
        // write.
        if (a < 0 || a >= kRaceCount || b < 0 || b >= kRaceCount) return true;
        // Sets one direction only: how a regards b, not the reverse. Target lists built on the old
        // value are then discarded.
        race_matrix[a][b] = p[5];
        target_list_invalidate();
        return true;
    }
    case 55: {
        const int16_t r = i16_at(p + 2);
        // A negative region switches wing generation for the whole game, any other number for that
        // region alone.
        if (r < 0) {
            WingGenerationOn = p[1];
            game_log_printf("autogen now %s\n", p[1] ? "ON" : "OFF");
        } else if (RegionRecord* region = region_at(r)) {
            // The region's flag forbids wings, so turning generation on clears it.
            if (p[1]) region->flags = static_cast<int16_t>(region->flags & ~kRegionNoWings);
            else region->flags = static_cast<int16_t>(region->flags | kRegionNoWings);
        }
        return true;
    }
    case 57: case 58: say(owner, p); return true;
    case 62: launch(owner, p); return true;
    case 100: signal(p); return true;
    case 104: {
        RegionRecord* r = region_at(i16_at(p + 1));
        const int position = i16_at(p + 3);
        if (!r || !class_position_valid(position)) return true;
        const ClassRecord& c = class_database().classes[static_cast<size_t>(position)];
        const char* name = c.name ? c.name->c_str() : "";
        // Terrain is an optional service; without it the request is only logged.
        if (const auto autogen = script_services().terrain_autogen)
            autogen(r, name, i32_at(p + 5), i32_at(p + 9), i32_at(p + 13), i32_at(p + 17));
        else
            game_log_printf("terrain object %s for %s: no terrain\n", name, r->name ? r->name : "");
        return true;
    }
    case 110:
        // The timed event belongs to the current detector, not to the owner; with no detector
        // nothing is queued.
        if (DynamicObject* d = script_detector())
            event_add(kEventRstDetect, d,
                      static_cast<int32_t>(static_cast<uint32_t>(event_time_now()) + static_cast<uint32_t>(i32_at(p + 1))),
                      event_queue, script_detector_offset(), 0, 0);
        return true;
    case 112: create_hostile(owner, p); return true;
    case 105: acm_timeline_off(p[1]); return true;
    case 106: acm_timeline_next(); return true;
    case 107: acm_timeline_skip_enable(p[1]); return true;
    case 113: case 114: case 115: case 116: case 117: case 118:
        // The one group whose result can be false and so make the handler loop skip an
        // instruction.
        return visitor_action(owner, p);
    default:
        return true;  // nop, create, skip and the actions without an effect
    }
}

}  // namespace

std::string& script_speaker_name() {
    // Created on first use and kept until the program ends, which the pointer set in say relies
    // on.
    static std::string name;
    return name;
}

// Opcodes 12 to 150 with the gaps below taken out. A handler stops at the first opcode that fails
// this test, so an action missing here would cut off everything behind it. 15 and 16 are movement
// steps, which script_route_advance handles.
bool script_is_action(uint8_t op) {
    if (op < 12 || op > 150) return false;
    if (op == 13 || op == 15 || op == 16) return false;
    if (op >= 19 && op <= 45) return false;
    if (op == 52 || op == 71 || op == 98 || op == 99) return false;
    if (op >= 133 && op <= 143) return false;
    if (op >= 146 && op <= 148) return false;
    return true;
}

const uint8_t* script_instruction_after(const DynamicObject& owner, const uint8_t* p) {
    return instruction_after(Code(owner), p, owner);
}

bool script_condition(DynamicObject* owner, int code, int16_t a, int16_t b) {
    if (!owner) return false;
    const DynamicObject* player = PlayerCraft;
    switch (code) {
    case 0: return in_capital_region(*owner);
    case 1: return player && player->region == owner->region;
    case 2: return player && (player->region == owner->region || in_capital_region(*owner));
    // The scenario number is negative when there is none, and the first test keeps an operand of
    // -1 from matching that.
    case 3: return acm_scenario_number() >= 0 && acm_scenario_number() == a;
    case 4: return state_bit(owner, a, kScriptPresent);
    case 5: return state_bit(owner, a, kScriptDestroyed);
    case 6: return state_bit(owner, a, kScriptDocked);
    case 7: return state_bit(owner, a, kScriptSos);
    case 8: return state_bit(owner, a, kScriptHit);
    case 9: return state_bit(owner, a, kScriptBit16);
    case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18:
        // Code 12 shifts by 2 and reads flag 3, the one that opcode 91 sets.
        return state_bit(owner, a, static_cast<uint16_t>(kScriptFlag1 << (code - 10)));
    case 23: script_object_find(owner, a); return true;
    case 24: {
        RegionObject* o = script_object_find(owner, a);
        return o && o->region == owner->region;
    }
    case 28: return gamer && gamer->Status == 1;
    case 29: return gamer && gamer->Experience >= a;
    case 30: return gamer && gamer->Rank == a;
    default: break;
    }
    // The remaining codes need a craft. Unknown ones leave here, before a lookup could log a miss
    // for an operand that may not be an id.
    if (code < 19 || code > 27) return false;
    DynamicObject* d = dyn(owner, a);
    if (!d) return false;
    switch (code) {
    case 19: return d->region && d->region == region_at(b);
    case 20: case 21: {
        const DynamicObject* tower = d->towed_by ? d->towed_by->as_dynamic() : nullptr;
        // Both links have to agree, the craft's to its tower and the tower's back to it, so a link
        // left over from an old tow does not count.
        if (!tower || tower->tow_target != d) return false;
        // Code 20 accepts any tower; 21 wants the one named by b.
        return code == 20 || tower == script_object_find(owner, b);
    }
    case 22: return stores_has(*d, b);
    // b packs two values: 0x0203 asks for race 3 in the low byte and caste 2 in the high byte.
    case 25: return d->race_matches(static_cast<int16_t>(b & 0xff)) && d->caste_matches(static_cast<int16_t>((b >> 8) & 0xff));
    case 26: return d->attack_count != 0;
    case 27: return d->integrity <= b;
    default: return false;
    }
}

void script_handler_run(DynamicObject* owner, const uint8_t* handler) {
    // The usual case: the owner runs a handler from its own script.
    if (owner) script_handler_run_from(owner, *owner, handler);
}

namespace {
bool work_steps(int n) {
    // Needs g_running, which the outermost run sets before it charges anything. Written as a
    // subtraction of n: with 1793 steps used, 255 more just fit and reach 2048; with 1794 they are
    // refused.
    if (g_running->steps <= kFrameSteps - n) {
        g_running->steps += n;
        return true;
    }
    // A refused large charge also uses up what was left, so the script cannot go on with cheaper
    // actions in the same frame.
    g_running->steps = kFrameSteps;
    if (!g_too_long_logged) {
        g_too_long_logged = true;
        game_log_printf("script for %s runs too long\n", name_of(g_running->owner));
    }
    return false;
}
}  // namespace

void script_frame_begin() {
    // Gives the scripts their steps back. It must not be called while a handler runs, because
    // g_running points into this vector.
    g_spent.clear();
    g_too_long_logged = false;
}

// The owner is the object the script acts for and whose ids count; the holder merely lends the
// bytes. The walk ends at the end of the script, at an opcode that is no action, at opcode 149 or
// when the steps run out.
void script_handler_run_from(DynamicObject* owner, const DynamicObject& holder, const uint8_t* handler) {
    const Code code(holder);
    if (!owner || !handler || g_nesting >= kMaxNesting) {
        if (owner && g_nesting >= kMaxNesting) game_log_printf("script for %s nested too deep\n", name_of(owner));
        return;
    }
    // Only an outermost run picks the account. Nested runs keep charging the script that started
    // the chain, so signalling other scripts does not bring fresh steps.
    if (g_nesting == 0) {
        auto it = std::find_if(g_spent.begin(), g_spent.end(), [&](const Spent& e) { return e.owner == owner; });
        if (it == g_spent.end()) it = g_spent.insert(g_spent.end(), Spent{owner, 0});
        g_running = &*it;
    }
    // Charged before the nesting count rises, so this early return leaves the count balanced.
    if (!work_step()) return;
    ++g_nesting;
    // The handler pointer stands on the block's opening instruction; the walk starts behind it.
    const uint8_t* p = instruction_after(code, handler, *owner);
    while (p) {
        // Conditions in a row are worked off here before an action is due. One that lets the walk
        // through leads to the next, so they combine as "and".
        while (p && (*p == kScriptIf || *p == kScriptIfNot)) {
            // A branch has eight bytes: opcode, condition code, two 16-bit operands, one unused
            // here as a separate step, and the length at byte 6.
            if (avail(code, p) < 8 || !work_step()) {
                p = nullptr;
                break;
            }
            const int cond = p[1];
            const int16_t a = i16_at(p + 2);
            const bool value = script_condition(owner, cond, a, i16_at(p + 4));
            // A plain "if" skips its block when the condition is false, an "if not" when it is
            // true.
            const bool skip = (*p == kScriptIf) != value;
            if (game_log())
                game_log_printf("script (cond: %d,%d) branch %staken for %s\n", cond, a, skip ? "" : "not ", name_of(owner));
            const int16_t length = i16_at(p + 6);
            if (skip) {
                // The length counts from behind the eight bytes, so 12 moves on by 20. A negative
                // length, or a target on or past the end, finishes the handler.
                if (length < 0 || static_cast<size_t>(length) + 8 >= avail(code, p)) p = nullptr;
                else p += 8 + length;
            } else {
                // With exactly eight bytes left the branch was the last instruction.
                p = avail(code, p) > 8 ? p + 8 : nullptr;
            }
        }
        // The step is taken last, so an opcode that ends the handler costs nothing.
        if (!p || !script_is_action(*p) || !work_step()) break;
        if (game_log())
            game_log_printf("Script action for %s:%s\n", name_of(owner), script_action_name(p, avail(code, p)).c_str());
        // An explicit stop. It passes the action test above so that it still shows up in the log.
        if (*p == 149) break;
        if (script_instruction_size(p, avail(code, p)) == 0) break;  // operands run past the end
        const bool ok = perform(owner, p);
        p = instruction_after(code, p, *owner);
        // After a refusal one more instruction is passed over, so a script can put what belongs to
        // a success directly behind the visitor action.
        if (!ok && p) p = instruction_after(code, p, *owner);
    }
    // The loop is left by break or by a null p, never by return, so the count always comes down
    // again.
    --g_nesting;
}
