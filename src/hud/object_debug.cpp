// The object debug overlay: with the game log open, the object the external camera shows is
// described at the left edge (identity, orders, speed, relations, tracked objects, turrets), with
// the same block for its escort leader and its destination, and its kind's values in a column at
// the right. It only reads.
#include "hud/object_debug.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/flight_state.h"
#include "core/mathlib.h"
#include "hud/g2d.h"
#include "hud/hud_host.h"
#include "hud/tacops.h"
#include "hud/view.h"
#include "regions/region.h"
#include "world/dynamic.h"
#include "world/info_services.h"
#include "world/model_group.h"
#include "world/objects.h"

namespace {

// Scales a length from the 480-line layout to the screen height: s(12) is 12 on a 480-line screen
// and 24 on a 960-line one.
int s(int n) { return muldiv_saturate(n, hud_screen_height(), 480); }
int w(int n) { return muldiv_saturate(n, hud_screen_width(), 640); }

ObjectDebugOutput g_output;

// All lines of the overlay pass through here, so an installed recorder sees the whole text and
// nothing then reaches the screen.
void put(const char* text, int x, int y, int colour) {
    if (g_output) g_output(text, x, y, colour);
    else g2d_text_palette(text, x, y, 0, 0, static_cast<uint32_t>(colour));
}

// Never returns null, so the result can go straight to %s. The pointer leads into the model
// group's own string and must not be kept beyond it.
const char* class_name(const RegionObject* o) {
    return o->model_group && !o->model_group->name.empty() ? o->model_group->name.c_str() : "?";
}

double length(const Vector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Appends text to a line buffer, cutting it at the buffer's end.
void append(char* line, size_t size, const char* text) {
    // The line must already be terminated. With 1024 bytes and 1020 used, three more characters
    // and the terminator fit; a full buffer is left as it is.
    const size_t used = std::strlen(line);
    if (used + 1 < size) std::snprintf(line + used, size - used, "%s", text);
}

}  // namespace

void object_debug_output_set(ObjectDebugOutput output) { g_output = output; }

// On a 480-line screen the column starts at 479 - 18 * 12 = 263 and its seventeenth and last line
// sits at 455. A line added here moves the end down, so the 18 has to grow with it.
void class_debug_text(const ObjectData* r) {
    if (!r) return;
    const int x = w(500), step = s(12);
    int row = s(479) - 18 * step;
    char line[80];
    float dec = 0;
    // Copying the bytes reads the float without asking for an aligned address or breaking the
    // aliasing rules.
    std::memcpy(&dec, r->spare_82, sizeof dec);  // the deceleration field the game does not use
    // Prints whatever the shared buffer holds and moves down one line, so each snprintf must be
    // followed by exactly one call.
    auto out = [&] {
        put(line, x, row, 15);
        row += step;
    };
    std::snprintf(line, sizeof line, "ENERGY %d", r->shield_max), out();
    std::snprintf(line, sizeof line, "FLAGS %04X", static_cast<unsigned>(r->behaviour_flags)), out();
    std::snprintf(line, sizeof line, "CLASS %d", r->type_code), out();
    std::snprintf(line, sizeof line, "VALUE %d", r->hull_max), out();
    std::snprintf(line, sizeof line, "ACC %f", static_cast<double>(r->accel_factor)), out();
    std::snprintf(line, sizeof line, "DEC %f", static_cast<double>(dec)), out();
    std::snprintf(line, sizeof line, "VMAX %ld", static_cast<long>(r->max_thrust)), out();
    std::snprintf(line, sizeof line, "VMIN %ld", static_cast<long>(r->min_speed)), out();
    std::snprintf(line, sizeof line, "VCRS %ld", static_cast<long>(r->cruise_speed)), out();
    std::snprintf(line, sizeof line, "SPIN %d,%d,%d", r->spin[0], r->spin[1], r->spin[2]), out();
    std::snprintf(line, sizeof line, "RATES %f,%f,%f", static_cast<double>(r->agility_pitch), static_cast<double>(r->agility_roll),
                  static_cast<double>(r->agility_yaw)),
        out();
    std::snprintf(line, sizeof line, "GRANGE %ld", static_cast<long>(r->weapon_range)), out();
    std::snprintf(line, sizeof line, "TGCHARGE %ld", static_cast<long>(r->reload_time)), out();
    std::snprintf(line, sizeof line, "TMRELOAD %ld", static_cast<long>(r->tube_reload_time)), out();
    std::snprintf(line, sizeof line, "TMACQ %ld", static_cast<long>(r->lock_time)), out();
    std::snprintf(line, sizeof line, "MIN R %ld", static_cast<long>(r->min_range)), out();
    std::snprintf(line, sizeof line, "MAX R %ld", static_cast<long>(r->max_range)), out();
}

// Calls itself for the leader and the destination. Rows are doubled only when a line is put, so
// every offset added to row counts twice on the screen.
void object_debug_text(RegionObject* object, int row, const char* label) {
    RegionObject* o = object;
    if (!o) return;
    // This is the region being looked at, not the object's own; it decides below whether altitude
    // or the jump countdown is shown. With neither a TacOps region nor a player craft it is null,
    // and the jump form is used.
    const RegionRecord* test_region = TacOpsRegion ? TacOpsRegion : (PlayerCraft ? PlayerCraft->region : nullptr);
    const char* cls = class_name(o);
    char line[1024];
    DynamicObject* d = o->as_dynamic();
    // An object that is not dynamic has no orders, speed or contacts, so it gets two lines and no
    // further blocks.
    if (!d) {
        put(label, 0, 2 * row + 4, 14);
        row += s(10);
        std::snprintf(line, sizeof line, "%s (instance of %s), radius %f", object_name_long(o), cls, static_cast<double>(o->radius));
        put(line, 0, 2 * row, 15);
        return;
    }
    // This test also ends the recursion. From row 12 on a 480-line screen the leader goes to row
    // 74 and the destination to row 124, both past 22, so neither opens blocks of its own and two
    // craft that lead to each other cannot loop.
    if (row < 22) {
        if (d->object_data) class_debug_text(d->object_data);
        object_debug_text(d->leader, row + s(62), "LEADER");
        // An object that is its own destination is not described a second time.
        if (RegionObject* dest = d->destination(); dest && dest != o) object_debug_text(dest, row + s(112), "TARGET");
    }
    row += s(2);
    put(label, 0, 2 * row, 14);
    row += s(8);
    const int step = s(6);
    auto out = [&] {
        put(line, 0, 2 * row, 15);
        row += step;
    };
    std::snprintf(line, sizeof line, "%s(%s)id:%d,way:%d,state:%s,%s,%s,RANGE: %f Km", object_name_long(o), cls, d->script_id,
                  d->route_step, order_kind_name(d->order), manoeuvre_name(d->manoeuvre), autopilot_name(d->autopilot),
                  static_cast<double>(d->goal_distance) / 1000);
    out();
    // Velocity times 0.001 gives kilometres per second, and z divided by 0.3048 turns metres into
    // feet: 304.8 shows as 1000. The cast makes jink_mode print signed, so a byte of 0xFF shows as
    // -1.
    if (test_region && test_region->surface != 0)
        std::snprintf(line, sizeof line, "speed: %f kps,ALT: %f,JINK %d", length(d->velocity) * 0.001, o->position.z / 0.3048,
                      static_cast<int8_t>(d->jink_mode));
    else
        std::snprintf(line, sizeof line, "speed: %f kps,JUMP %d,JINK %d", length(d->velocity) * 0.001, d->jump_countdown,
                      static_cast<int8_t>(d->jink_mode));
    out();
    if (d->orbit_center) {
        const Vector3d& a = d->orbit_center->position;
        const Vector3d diff{a.x - o->position.x, a.y - o->position.y, a.z - o->position.z};
        std::snprintf(line, sizeof line, "ORBIT: %s, RANGE: %f Km", object_name_long(d->orbit_center), length(diff) / 1000);
        out();
    }
    // The comma keeps out() under the if. As a statement of its own it would run without the
    // condition and print the previous line again.
    if (d->home) std::snprintf(line, sizeof line, "LAUNCH PLATFORM: %s", object_name_long(d->home)), out();
    if (d->surface_structure) std::snprintf(line, sizeof line, "SUPPORT PLATFORM: %s", object_name_long(d->surface_structure)), out();
    if (!d->names[0].empty()) std::snprintf(line, sizeof line, "PILOT: %s", d->names[0].c_str()), out();
    if (d->last_hit_by) std::snprintf(line, sizeof line, "Last collided with:%s", object_name_long(d->last_hit_by)), out();
    if (d->dest_region) std::snprintf(line, sizeof line, "Navigating to %s", region_name(*d->dest_region)), out();
    // From here the lines step by 6 pixels whatever the screen.
    auto out6 = [&] {
        // The row is doubled here too, so a step of 6 moves the text down 12 screen pixels.
        put(line, 0, 2 * row, 15);
        row += 6;
    };
    const size_t count = d->contacts.size();
    size_t i = 0;
    // Both loops advance the same i, so each line carries on where the last one stopped: 14
    // contacts give lines of 6, 6 and 2 names. Empty slots are passed over without counting toward
    // the six, and a line whose remaining slots are all empty still prints its heading.
    while (i < count) {
        std::snprintf(line, sizeof line, "Tracking: ");
        int names = 0;
        for (; i < count && names < 6; ++i) {
            if (!d->contacts[i]) continue;
            if (i != 0) append(line, sizeof line, " ");
            append(line, sizeof line, class_name(d->contacts[i]));
            ++names;
        }
        out6();
    }
    const ObjectData* data = d->object_data;
    std::snprintf(line, sizeof line, "SIZE: %f HEIGHT ABOVE GROUND %f", static_cast<double>(o->radius),
                  data ? static_cast<double>(data->ground_offset) : 0.0);
    out6();
    if (data && data->turrets.count != 0) {
        std::snprintf(line, sizeof line, "Turrets (%d): ", data->turrets.count);
        // A turret holds only its weapon kind: the name shown is that kind's class name, the model
        // file its model group is loaded by (read from the table: the overlay loads nothing).
        const auto& kinds = object_kind_names();
        // Bounded by both the craft's turret list and the count of its kind, since the two can
        // differ in length.
        for (size_t t = 0; t < d->turrets.size() && static_cast<int>(t) < data->turrets.count; ++t) {
            const int kind = d->turrets[t].weapon_kind;
            // The range tests must stay ahead of the lookup, because they keep a negative or too
            // large kind from indexing the table.
            const bool known = kind >= 0 && static_cast<size_t>(kind) < kinds.size() &&
                               !kinds[static_cast<size_t>(kind)].model_file.empty();
            if (t != 0) append(line, sizeof line, " ");
            append(line, sizeof line, known ? kinds[static_cast<size_t>(kind)].model_file.c_str() : "?");
        }
        out6();
    }
    if (d->towed_by) std::snprintf(line, sizeof line, "TRACTORED BY: %s", object_name_long(d->towed_by)), out6();
}

// The drawer is handed a DynamicObject; the lambda converts it to the RegionObject that
// object_debug_text takes and finds its dynamic side from again.
void object_debug_install() {
    flight_drawers().objectDebugText = [](DynamicObject* o, int row, const char* label) { object_debug_text(o, row, label); };
}
