// Carriers' bays and launches, tugs, rescue and departure, stores lists and cargo pods, and the
// three parts of a resupply.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_log.h"
#include "core/language.h"
#include "core/random.h"
#include "player/pl_craft.h"
#include "player/player.h"
#include "regions/region.h"
#include "world/class.h"
#include "world/damage.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/world_events.h"
#include "world/dyn_ai.h"
#include "world/dyn_gen.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"
#include "world/info_services.h"
#include "world/navigation.h"
#include "world/objects.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/jump.h"
#include "regions/route.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "world/target_list.h"

namespace {


// The callers test for null, which stands for a bay with no craft out as well as for an object
// with no dynamic part.
DynamicObject* bay_craft(const BaySlot& b) { return b.craft ? b.craft->as_dynamic() : nullptr; }

// One sign is enough: with no damage flags and not disabled, a craft whose system_level[0] is 9
// still counts, while one at 10 does not.
bool in_trouble(const DynamicObject& c) { return c.damage_flags != 0 || c.disabled || c.system_level[0] < 10; }

// Wider than the tests in the launch functions, which look at state 1 alone; tug_dispatch uses
// this one, so craft in state 2 can be towed and can count as tugs.
bool launched_state(const BaySlot& b) { return b.state == 1 || b.state == 2; }

}  // namespace

// ---- Launches ----

DynamicObject* fighters_launch(DynamicObject& carrier, RegionObject* target, int type_code, int kind, int count) {
    // A set low bit of hold_launches, or system_level[2] at 14 or less, refuses every launch,
    // including the tugs that tug_dispatch asks for.
    if ((carrier.hold_launches & 1) || carrier.system_level[2] < 15) return nullptr;
    if (const ObjectData* td = object_kind_data(target); target && td && (td->behaviour_flags & 0x4000)) return nullptr;
    DynamicObject* engaged_leader = nullptr;
    if (target) {
        int engaged = 0;
        // Runs only with a target. It returns bays in state 3 or 4 to ready once their time has
        // passed, and counts craft already attacking this target; the second one found ends the
        // call, so a target draws no further launch from here.
        for (BaySlot& b : carrier.bays) {
            if ((b.state == 3 || b.state == 4) && b.ready_time < Clock.game_minutes) {
                b.state = 0;
                b.ready_time = 0;
            }
            DynamicObject* c = bay_craft(b);
            if (b.state == 1 && c && c->attack_target == target) {
                engaged_leader = c;
                if (++engaged >= 2) return nullptr;
            }
        }
        // An idle craft that is already out is turned on the target before any bay is opened. The
        // result is then null although the target is being dealt with, so null does not mean that
        // nothing happened.
        for (BaySlot& b : carrier.bays) {
            DynamicObject* c = bay_craft(b);
            if (b.state == 1 && c && !c->attack_target) {
                c->attack_target = target;
                return nullptr;
            }
        }
    }
    // With one craft already on the target, that craft stays leader: whatever is launched below
    // becomes its escort, and it is the one returned.
    DynamicObject* leader = engaged_leader;
    int launched = 0;
    for (size_t i = 0; i < carrier.bays.size(); ++i) {
        BaySlot& b = carrier.bays[i];
        if (b.state != 0) continue;
        if (kind != 0 && b.craft_kind != kind) continue;
        if (type_code != 0) {
            // A craft kind of 0 or beyond the kind table has no data, so it fails any type filter;
            // the range test also keeps the index inside the table.
            const ObjectData* kd = b.craft_kind > 0 && b.craft_kind < objects_kind_count()
                                       ? &object_data()[static_cast<size_t>(b.craft_kind)]
                                       : nullptr;
            if (!kd || kd->type_code != type_code) continue;
        }
        if (!carrier.region) break;
        RegionObject* made = dynamic_create(carrier.region, kCreateFighter, static_cast<int>(i), target, &carrier, 0, "");
        DynamicObject* c = made ? made->as_dynamic() : nullptr;
        // A failed creation leaves the bay in state 0, still ready for a later call, and the loop
        // tries the next bay.
        if (!c) continue;
        b.state = 1;
        b.craft = c;
        c->home = &carrier;
        if (game_log()) game_log_printf("%s fighter %d launched\n", object_name_long(&carrier), static_cast<int>(i));
        // The first craft out leads, striking the target or searching when there is none; those
        // after it escort it. With count 3 and four ready bays, one leads, two escort and the
        // fourth bay stays closed.
        if (!leader) {
            leader = c;
            c->leader = nullptr;
            if (target) {
                c->order = kOrderStrike;
                c->relation_add(target, 1);
            } else {
                c->order = kOrderSad;
            }
        } else {
            c->order = kOrderEscort;
            c->leader = leader;
        }
        c->order_target_set(target);
        // Read back from order_target after the setter, so that both fields agree on whatever the
        // setter stored.
        c->attack_target = c->order_target;
        ++launched;
        // A count of zero or less still launches one craft.
        if (launched >= std::max(count, 1)) break;
    }
    if (launched > 0) {
        std::string text = std::string(object_name_long(&carrier)) + " " + text_lookup("DYN_AI_LAUNCH");
        if (target) text += std::string(" ") + text_lookup("AT") + " " + object_name_long(target);
        probe_report(carrier.region, text.c_str());
    }
    return leader;
}

// Fills the wanted numbers in three steps: craft already on the target are subtracted, idle ones
// are sent to it, and only the rest is launched. With 3 wanted of type 9, one engaged and one
// idle, the launch loop starts with 1.
void fighters_launch_mix(DynamicObject& carrier, RegionObject* target, const std::array<int, 8>& wanted) {
    std::array<int, 8> want = wanted;
    auto slot_of = [](int16_t type) -> int {
        for (size_t i = 0; i < kLaunchMixTypes.size(); ++i)
            if (kLaunchMixTypes[i] == type) return static_cast<int>(i);
        return -1;
    };
    for (BaySlot& b : carrier.bays) {
        DynamicObject* c = bay_craft(b);
        // The separate null test matters when target is null: idle craft would otherwise match it
        // here and be counted again in the next loop.
        if (b.state != 1 || !c || !c->attack_target || c->attack_target != target) continue;
        if (const int s = slot_of(object_type_code(c)); s >= 0 && want[static_cast<size_t>(s)] > 0) --want[static_cast<size_t>(s)];
    }
    for (BaySlot& b : carrier.bays) {
        DynamicObject* c = bay_craft(b);
        if (b.state != 1 || !c || c->attack_target) continue;
        const int s = slot_of(object_type_code(c));
        if (s < 0 || want[static_cast<size_t>(s)] <= 0) continue;
        --want[static_cast<size_t>(s)];
        order_strike(c, target);
    }
    for (size_t s = 0; s < kLaunchMixTypes.size(); ++s) {
        const int type = kLaunchMixTypes[s];
        // Every launch lowers the number and a null result breaks out, so the loop ends; a refusal
        // stops this type only, and the next type is still tried.
        while (want[s] > 0) {
            DynamicObject* c = fighters_launch(carrier, target, type, 0, 1);
            if (!c) break;
            --want[s];
            // Orders are given in layers: types 20 and 21 stop at escorting the carrier, type 24
            // goes on to search, and the others go on to strike when there is a target.
            order_escort(c, &carrier);
            if (type == 21 || type == 20) continue;
            order_sad(c, -1);
            if (type != 24 && target) order_strike(c, target);
        }
    }
}

void tug_dispatch(DynamicObject& carrier) {
    for (BaySlot& b : carrier.bays) {
        DynamicObject* c = bay_craft(b);
        if (!launched_state(b) || !c || !c->is_live() || c->towed_by || !in_trouble(*c)) continue;
        bool towed = false;
        // A tug counts only while it is itself neither disabled nor damaged; a craft whose tug has
        // been hit is therefore sent another.
        for (const BaySlot& o : carrier.bays) {
            const DynamicObject* t = bay_craft(o);
            if (launched_state(o) && t && t->is_live() && !t->disabled && t->damage_flags == 0 && t->tow_target == c)
                towed = true;
        }
        if (towed) continue;
        // The craft is halted only once a tug is out, so without a ready type 20 bay it keeps its
        // present order.
        if (DynamicObject* tug = fighters_launch(carrier, nullptr, 20, 0, 1)) {
            order_halt(c);
            object_tow_start(tug, c, 0, &carrier, 0);
        }
    }
}

void rescue_disabled(DynamicObject& obj) {
    DynamicObject* candidate = nullptr;
    DynamicObject* destination = nullptr;
    if (obj.region) {
        // Both picks are overwritten as the walk goes on, so the last match in the region's list
        // wins, not the nearest.
        for (DynamicObject* o = obj.region->objects; o; o = o->next ? o->next->as_dynamic() : nullptr) {
            if (o == &obj || !o->is_live()) continue;
            if (object_type_code(o) == 26 && !obj.is_hostile(o, 0)) destination = o;
            if (!(o->damage_flags != 0 || o->disabled) || o->autopilot == kAutoFixedOrbit || o->towed_by) continue;
            bool claimed = false;
            for (DynamicObject* t = obj.region->objects; t && !claimed; t = t->next ? t->next->as_dynamic() : nullptr)
                claimed = t->tow_target == o;
            if (!claimed) candidate = o;
        }
    }
    if (candidate) {
        order_halt(candidate);
        // A friendly type 26 object in the same region is preferred; the wider search runs only
        // when the walk found none.
        if (!destination) destination = nearest_reachable_find(obj, 26);
        if (destination) {
            object_tow_start(&obj, candidate, 0, destination, 0);
            return;
        }
    }
    // Reached when nothing needs towing, or when there is nowhere to tow it.
    obj.return_to_base();
}

void depart_via_structure(DynamicObject& obj) {
    if (!obj.object_data || !object_data_is_launched_kind(*obj.object_data) || obj.autopilot == kAutoFixedOrbit) return;
    if (obj.region && obj.region->surface != 0 && obj.attached_item) {
        obj.order = kOrderSad;
        obj.manoeuvre = kManHalt;
        return;
    }
    // Stays empty without a region, which then leads to fleeing, just as a region without bodies
    // does.
    std::vector<RegionObject*> bodies;
    if (obj.region)
        for (const StaticStructure& s : obj.region->structures)
            if (s.kind >= 1 && s.kind <= 3 && s.object) bodies.push_back(s.object);
    if (bodies.empty()) {
        obj.target_flee();
        return;
    }
    // The empty list has already returned, so the modulo never divides by zero.
    obj.order_target_set(bodies[static_cast<size_t>(kvl::rand()) % bodies.size()]);
    obj.attack_target = obj.order_target;
    obj.order = kOrderLeave;
    obj.manoeuvre = kManCollide;
    obj.autopilot = kAutoFollow;
}

// ---- Stores ----

std::array<int16_t, kStoreKinds>& stores_scratch() {
    // One table shared by every stores routine: a caller clears it before merging, and must not
    // run another merge before reading its result.
    static std::array<int16_t, kStoreKinds> table{};
    return table;
}

void stores_scratch_clear() { stores_scratch().fill(0); }

void stores_scratch_clear_range(int from, int to) {
    // The upper end is lowered before the comparison, so a from of 403 or more does nothing. Both
    // ends are included: 386 to 402 clears 17 kinds.
    to = std::min(to, kStoreKinds - 1);
    if (from < 0 || from > to) return;
    std::fill(stores_scratch().begin() + from, stores_scratch().begin() + to + 1, int16_t{0});
}

namespace {

void scratch_add(int kind, int count) {
    if (kind < 0 || kind >= kStoreKinds || count <= 0) return;
    int16_t& c = stores_scratch()[static_cast<size_t>(kind)];
    // The sum is made in int and capped before narrowing: 32760 plus 20 gives 32767, where a plain
    // int16_t would wrap to a negative count.
    c = static_cast<int16_t>(std::min<int>(kStoreCountMax, c + count));
}

// The load table the player record keeps for a shuttle or ground vehicle slot, else null.
std::array<int16_t, kCraftItemSlots>* craft_load_table(int slot) {
    // The pointer leads into the player record itself, so writing through it changes the craft's
    // real load.
    if (!gamer) return nullptr;
    if (slot >= kSlotFirstShuttle && slot <= kSlotLastShuttle)
        return &gamer->Shuttles[static_cast<size_t>(slot - kSlotFirstShuttle)].Cargo;
    if (slot >= kSlotFirstVehicle && slot <= kSlotLastVehicle)
        return &gamer->GroundVehicles[static_cast<size_t>(slot - kSlotFirstVehicle)].Load;
    return nullptr;
}

}  // namespace

// Adds to what the table already holds, so several objects can be merged; clearing it first is the
// caller's job.
void stores_add_to_scratch(const DynamicObject& obj) {
    // The command ship's probes carry no stores of their own.
    if (probe_entry_for(&obj)) return;
    if (obj.craft_slot == kSlotCommandCraft && gamer) {
        for (int k = 0; k < kStoreKinds; ++k) scratch_add(k, gamer->GetItemStock(k));
    } else if (auto* load = craft_load_table(obj.craft_slot)) {
        for (int k = 0; k < kStoreKinds; ++k) scratch_add(k, (*load)[static_cast<size_t>(k)]);
    }
    for (const StoreEntry& e : obj.stores) scratch_add(e.kind, e.count);
}

void stores_from_scratch(DynamicObject& obj) {
    obj.stores.clear();
    int lost = 0;
    // Going through the table by kind gives a sorted list with each kind once, so duplicate lines
    // in the old stores come out merged. The table itself is left as it was.
    for (int k = 0; k < kStoreKinds; ++k) {
        const int16_t c = stores_scratch()[static_cast<size_t>(k)];
        if (c == 0) continue;
        // The limit is 255 because store_count is a uint8_t; a 256th entry would make it read 0.
        if (obj.stores.size() >= 255) {
            ++lost;
            continue;
        }
        obj.stores.push_back(StoreEntry{static_cast<int16_t>(k), c});
    }
    obj.store_count = static_cast<uint8_t>(obj.stores.size());
    if (lost > 0) game_log_printf("%s: stores hold 255 kinds, %d more lost\n", object_name_long(&obj), lost);
}

// ---- Cargo pods ----

DynamicObject* cargo_drop(DynamicObject& shuttle) {
    // Cleared before the checks, so a call that drops nothing still wipes the table.
    stores_scratch_clear();
    auto* load = craft_load_table(shuttle.craft_slot);
    if (!load) return nullptr;
    bool any = false;
    for (int k = 0; k < kStoreKinds; ++k)
        if ((*load)[static_cast<size_t>(k)] > 0) {
            scratch_add(k, (*load)[static_cast<size_t>(k)]);
            any = true;
        }
    if (!any || !shuttle.region) return nullptr;
    RegionObject* made = dynamic_create(shuttle.region, kCreateAstern, 0, nullptr, &shuttle, 0, "CARGO2.3D");
    DynamicObject* pod = made ? made->as_dynamic() : nullptr;
    // Without a pod the load stays aboard.
    if (!pod) return nullptr;
    // The counts were copied to the merge table above, and the pod is filled from there.
    load->fill(0);
    order_halt(pod);
    stores_from_scratch(*pod);
    return pod;
}

namespace {

// The format must take an int and then a string, in that order; text beyond the buffer is cut off.
void collector_say(const char* format, int number, const char* key) {
    char text[160];
    std::snprintf(text, sizeof text, format, number, text_lookup(key));
    crew_message_post(0, text, nullptr, nullptr, 1000, 15, 0);
}

}  // namespace

void cargo_take_from(DynamicObject& collector, DynamicObject* pod) {
    if (!pod || !pod->is_live()) return;
    const int slot = collector.craft_slot;
    if (slot < kSlotFirstFighter) {
        stores_scratch_clear();
        stores_add_to_scratch(*pod);
        // Must come before the collector's own stores are added, or its own kinds 386 to 402 would
        // be wiped too. Pod {5: 10, 390: 2} and collector {5: 3, 390: 1} give the collector {5:
        // 13, 390: 1} and leave the pod {390: 2}.
        stores_scratch_clear_range(386, 402);
        for (const StoreEntry& e : collector.stores) scratch_add(e.kind, e.count);
        stores_from_scratch(collector);
        stores_scratch_clear();
        // The pod keeps only what a computer collector may not take.
        for (const StoreEntry& e : pod->stores)
            if (e.kind >= 386 && e.kind <= 402) scratch_add(e.kind, e.count);
        stores_from_scratch(*pod);
        stores_scratch_clear();
    } else if (auto* load = craft_load_table(slot)) {
        const bool shuttle = slot <= kSlotLastShuttle;
        const char* format = shuttle ? "SC-%d: %s" : "OV-%d: %s";
        const int number = shuttle ? slot - kSlotFirstShuttle + 1 : slot - kSlotFirstVehicle + 1;
        int space = craft_load_space(slot);
        const bool had_lines = !pod->stores.empty();
        for (StoreEntry& e : pod->stores) {
            const int unit = item_displacement(e.kind);
            // Loads piece by piece, so a line can be split: with space 5, displacement 2 and 4
            // pieces, two go aboard, space falls to 1 and two stay in the pod.
            while (e.count > 0) {
                if (unit > space) {
                    collector_say(format, number, "DYN_AI_FULL");
                    // Only a computer-flown craft is sent home when full; the player's own craft
                    // gets just the message.
                    if (&collector != PlayerCraft) collector.return_to_base();
                    return;
                }
                --e.count;
                space -= unit;
                int16_t& held = (*load)[static_cast<size_t>(std::clamp<int>(e.kind, 0, kStoreKinds - 1))];
                held = static_cast<int16_t>(std::min<int>(kStoreCountMax, held + 1));
            }
        }
        collector_say(format, number, had_lines ? "DYN_AI_LOADED" : "DYN_AI_EMPTY");
    } else {
        return;
    }
    // A craft that ran out of space has already returned above, so a pod with pieces left over
    // stays in the region.
    if (object_type_code(pod) == 4) dynamic_vanish(pod);
}

// ---- Resupply ----

void DynamicObject::ordnance_reload() {
    // Bounded by both the kind's tube count and the array, and 0 without object data.
    const int n = object_data ? std::min<int>(object_data->tubes.count, static_cast<int>(tubes.size())) : 0;
    for (int i = 0; i < n; ++i) tubes[static_cast<size_t>(i)] = TubeRecord{};
    std::vector<ClassListEntry> list;
    // Without a class list the tubes are already reset but the ordnance stays as it was.
    if (!class_list(class_record, kAttrOrdnance, list)) return;
    ordnance.assign(list.size(), OrdnanceEntry{});
    ordnance_kinds = static_cast<int16_t>(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        ordnance[i] = OrdnanceEntry{static_cast<int16_t>(list[i].value), static_cast<int16_t>(list[i].kind)};
}

void DynamicObject::fighters_ready() {
    // Only state 4 is cut short, whatever its ready_time; bays in state 3 keep waiting.
    for (BaySlot& b : bays)
        if (b.state == 4) {
            b.state = 0;
            b.ready_time = 0;
        }
}

// Leaves the disabled flag alone, so a craft with it set still counts for in_trouble afterwards.
void DynamicObject::supplies_refill() {
    shield = shield_max;
    hull = hull_max;
    std::fill(std::begin(system_level), std::end(system_level), uint8_t{100});
    damage_flags = 0;
    integrity_low = 100;
}
