// The in-flight key dispatcher and the on-foot one.
#include "controls/flight_keys.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "controls/controller.h"
#include "controls/controls.h"
#include "controls/crew_messages.h"
#include "controls/flight_control.h"
#include "controls/roster_window.h"
#include "regions/docking.h"
#include "regions/rescue.h"
#include "player/assetmgr.h"
#include "player/crew_stations.h"
#include "controls/info.h"
#include "controls/object_lists.h"
#include "hud/tacops.h"
#include "hud/target_select.h"
#include "controls/orders.h"
#include "controls/popup_menu.h"
#include "controls/screen_shot.h"
#include "controls/ship_systems.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/game_config.h"
#include "core/game_log.h"
#include "core/input_state.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "core/random.h"
#include "core/view_state.h"
#include "hud/hud_world.h"
#include "hud/view.h"
#include "player/crew_query.h"
#include "player/player.h"
#include "regions/jump.h"
#include "regions/region.h"
#include "regions/timeline.h"
#include "sound/zqsound.h"
#include "terrain/zqpte.h"
#include "terrain/zqpte_mesh.h"
#include "world/dyn_ai.h"
#include "world/damage.h"
#include "world/dyn_fp.h"
#include "world/itemmgr/zqitemmgr.h"
#include "world/fleet_craft.h"
#include "world/formation.h"
#include "world/objects.h"
#include "world/region_step.h"
#include "world/steering.h"     // lift_off
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/order_queue.h"
#include "regions/route.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/anomaly.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/dyn_gen.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "world/target_list.h"

// Turns queued key presses and bound controller commands into actions on the player's craft, the
// HUD, the screens and the crew. A press is one number, the scan code plus hundreds for the
// modifiers (100 Shift, 200 Alt), so code % 100 is the bare key. In flight the bound commands are
// read first and then the keys until one ends the frame's reading; on foot the keys come first,
// and some go through the flight rows. A pending question takes the next code before any other
// row, and the tactical map may translate a code before it is matched. Most results are flags and
// requests that the steering and region step act on later.
int32_t LabelMode = 0;
// The on-foot count of screen shots; person_keys swaps it into ShotNumber around a shot, so the
// flight count is not disturbed.
int32_t ShotNumber2 = 0;
int32_t ModeCache = 0;
// While this is set, key 38 only clears it and leaves the page alone; keys 47 and 138 clear it
// too.
RegionObject* LaunchedObject = nullptr;
// The elapsed_ms() reading taken when the options screen was opened.
int64_t FrontEndClock = 0;

namespace {

// What a row tells the key loop. flight_keys reads on only after kNext; kReturn and kNoRow both
// end the frame's reading, and code 0, the empty queue, ends it by way of kNoRow. person_keys
// ignores the result.
enum Row { kNoRow, kNext, kReturn };

constexpr int kShift = kKeyShift, kAlt = kKeyAlt, kCtrl = kKeyCtrl;
constexpr int kCentre = 0, kLeft = 1, kRight = 2;  // hud_focus
constexpr int kKeySpace = 57, kKeyAltP = 25 + kAlt;  // fire (FireRequest bit 1); the personnel scanner
constexpr int kScreenCommlink = 17, kScreenMiscon = 10, kScreenRoster = 11, kScreenLogistix = 18,
              kScreenTactical = 19, kScreenNavitron = 8;
// Rows 0..8 of the crew page's officer group show these officers.
constexpr int kCrewPageOfficers[9] = {0, 2, 4, 3, 5, 8, 6, 7, 1};

// Can be null, so callers must test it before they touch the craft.
FleetCraftRecord* craft() { return fleet_record(PlayerCraft); }
// The debug keys hang on the game log level alone: at level 0 or below they are swallowed without
// effect.
bool debug_open() { return game_log_level() > 0; }
bool in_hyperjump(const FleetCraftRecord* c) { return c && c->anomaly != nullptr; }
bool on_surface(const FleetCraftRecord* c) { return c && c->region && c->region->surface != 0; }
// Without a profile this gives 0, so every career() == 0 test also passes when there is no gamer.
int career() { return gamer ? gamer->Career : 0; }

// Looks the key up in the text table before posting. A non-zero `question` makes the message one
// that waits for an answer: 1 is the quit question, 2 the pause and 11 the return to space, and
// those are posted with ms 0.
void say(int speaker, const char* key, const char* voice, int32_t ms, int colour = 15, int question = 0) {
    crew_message_post(speaker, text_lookup(key), voice, nullptr, ms, colour, question);
}
void beep() { sound_play_effect("BEEP01.WAV", nullptr, nullptr, 0.0f, 1.0f); }
// Alt+L, Alt+T, Alt+N or Alt+P outside the command craft's forward view: said once while the
// refusal waits or shows, so a key typed again does not queue more of them ahead of later messages.
void computers_refused() {
    const char* text = text_lookup("MAINLOOP_COMPUTERS_FORWARD_VIEW");
    for (const CrewMessage* m = MessageQueue[0]; m; m = m->next)
        if (m->text == text) return;
    say(0, "MAINLOOP_COMPUTERS_FORWARD_VIEW", "BEEP01.WAV", 500, 15, 0);
}

void ask_quit() { say(0, "MAINLOOP_QUIT?", "BEEP12.WAV", 0, 15 + 0x100, 1); }
// The pause is posted as question 2 and Clock.paused is not touched here; debug key 331 is the one
// that flips that flag directly.
void pause_game() {
    ModeCache = -1;
    say(0, "MAINLOOP_PAUSED", nullptr, 0, 15, 2);
}
// Only names the next screen; the switch happens outside this call. Emptying the Commlink letter
// here means no screen opened this way starts with text left from an earlier visit.
void screen_open(uint16_t screen) {
    CommlinkLetter[0] = 0;
    ReturnScreen = kScreenFlight;
    ActiveScreen = screen;
}
void options_open() {
    ReturnScreen = kScreenFlight;
    ActiveScreen = kScreenOptions;
    FrontEndClock = elapsed_ms();
}
void camera_reset() {
    CameraSequence = 0;
    CameraZoom = 2.0f;
    CameraYaw = CameraPitch = CameraRoll = 0;
}
template <typename T>
void step_clamped(T& v, int delta, int lo, int hi) {
    // The sum is made in int before the clamp, so a narrow unsigned field cannot wrap: 0 stepped
    // by -1 is -1 here and is stored as lo, not as 255.
    int n = static_cast<int>(v) + delta;
    v = static_cast<T>(n < lo ? lo : n > hi ? hi : n);
}
// Clears the half-open range from..to-1 and stops at the end of the list, so a caller may pass a
// `to` beyond the locks the craft has.
void locks_clear(FleetCraftRecord* c, size_t from, size_t to) {
    for (size_t i = from; i < to && i < c->weapon_locks.size(); ++i) WeaponLock::Clear(&c->weapon_locks[i]);
}

// Releasing the lock always works, but setting it needs a selected target; with none the key does
// nothing.
void lock_key(FleetCraftRecord* c) {
    if (c->target_lock) c->target_lock = 0;
    else if (c->selected_target) c->target_lock = 1;
}

// The follow key (F): the target becomes the order target and the craft goes after it; on a
// planet it enters a standing orbit, and in orbit it leaves.
void follow_key(FleetCraftRecord* c) {
    RegionObject* t = c->selected_target;
    if (!t) return;
    const int body = object_structure_kind(t);
    if (body >= 1 && body <= 3 && c->craft_slot > kSlotLastFighter) {
        // Only the capital ship and the fighters hold an orbit: a shuttle (or any other craft)
        // sent after the approach point would circle it inside the planet for ever. The crew
        // say so and nothing changes; flown into the atmosphere the craft still goes down.
        crew_message_post(0, text_lookup("ORBIT_NOT_HELD"), nullptr, nullptr, 1000, 15, 0);
        return;
    }
    order_target_set(c, t);
    // With no order target standing after the call, the autopilot mode and manoeuvre stay as they
    // were.
    if (!c->order_target) return;
    if (c->autopilot == kAutoNone) c->autopilot = kAutoFollow;
    const int kind = object_structure_kind(t);
    if (kind >= 1 && kind <= 3) {
        // The destination is 8000 units along (nose - direction to the planet), normalised, which
        // leads the craft forward and away from the body. With the nose at (1,0,0) and the planet
        // toward (0,1,0), d is about (0.707,-0.707,0) and the point lies 5657 ahead and 5657 to
        // the far side. A nose pointing exactly at the planet gives a zero d, left undivided, and
        // the destination is then the craft's own position.
        Vector3d to{t->position.x - c->position.x, t->position.y - c->position.y, t->position.z - c->position.z};
        const double l = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
        if (l > 0) to = {to.x / l, to.y / l, to.z / l};
        Vector3d d{c->placement.rot[0][0] - to.x, c->placement.rot[1][0] - to.y, c->placement.rot[2][0] - to.z};
        const double dl = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (dl > 0) d = {d.x / dl, d.y / dl, d.z / dl};
        c->autopilot_destination = {c->position.x + 8000 * d.x, c->position.y + 8000 * d.y, c->position.z + 8000 * d.z};
        c->manoeuvre = kManEnterOrbit;
        // The orbit key: a planet target gets a standing orbit; in orbit the craft leaves it.
        orbit_request();
    } else {
        // Structure kinds 4 to 6 are flown into; anything else that is not a planet is pursued.
        c->manoeuvre = (kind >= 4 && kind <= 6) ? kManCollide : kManPursue;
    }
}

// Comma and full stop act on whatever has the HUD focus. Plain, they scroll page 1 of the left
// display or move the mark in the right one, and otherwise step the target. Shifted, they move a
// whole line or use the other target cycle (3 and 4 instead of 1 and 2).
void cursor_keys(FleetCraftRecord* c, int code) {
    const int dir = (code % 100 == 51) ? -1 : 1;  // , back, . forward
    const bool shifted = code >= 100;
    const uint8_t p = c->cvd_page;
    if (!shifted) {
        if (c->hud_focus == kLeft && c->nid_page == 1) c->nid_scroll = static_cast<uint8_t>(c->nid_scroll + dir);
        else if (c->hud_focus == kRight && c->cvd_page != 1) {
            // The mark and line arrays are indexed by page, so a page of 8 or more must not reach
            // them.
            if (p < 8) c->cvd_mark[p] = static_cast<uint8_t>(c->cvd_mark[p] + dir);
        } else target_cycle(dir < 0 ? 1 : 2);
        return;
    }
    if (c->hud_focus == kCentre) target_cycle(dir < 0 ? 3 : 4);
    else if (c->hud_focus == kLeft) {
        if (c->nid_page == 0) target_cycle(dir < 0 ? 3 : 4);
        else c->nid_scroll = static_cast<uint8_t>(c->nid_scroll + dir);
    } else if (c->is_command_ship && p == 5) {
        // The page's rows run over the class's fighters, then its shuttles and other craft: only
        // a fighter row whose fighter is aboard has a mission to step.
        const int row = c->cvd_mark[5];
        // The cap of 16 bounds the FlightCraft index as well as the class's own fighter count, and
        // the test comes before the element is read.
        const AssetClass* a = gamer ? gamer->GetAssetClass() : nullptr;
        if (a && row < std::min(asset_fighter_count(*a), 16) && gamer->FlightCraft[static_cast<size_t>(row)].IsAboard())
            dir < 0 ? fighter_mission_prev(row) : fighter_mission_next(row);
    } else {
        // Page 1 cycles the target and then goes on to move its line as well; the two tests are
        // not alternatives.
        if (p == 1) target_cycle(dir < 0 ? 3 : 4);
        if (p < 8) {
            c->cvd_line[p] = static_cast<uint8_t>(c->cvd_line[p] + dir);
            // The mark counts within the line, as a row within a group on the crew page, so a new
            // line starts again at mark 0.
            c->cvd_mark[p] = 0;
        }
    }
}

// Works in two stages: the first press drops the target lock and keeps the selection, and a second
// press, with no lock left, drops the selection itself. The waypoint index and the order target go
// at the first press.
void clear_target_key(FleetCraftRecord* c) {
    c->waypoint_index = -1;
    c->order_target = nullptr;
    if (!c->weapon_locks.empty()) c->weapon_locks[0].target = nullptr;
    // A command ship also gives up every weapon lock on the selected target. This has to run
    // before the selection is cleared below, because it compares against it.
    if (c->is_command_ship)
        for (WeaponLock& l : c->weapon_locks)
            if (l.target && l.target == c->selected_target) WeaponLock::Clear(&l);
    if (c->target_lock) c->target_lock = 0;
    else c->selected_target = nullptr;
}

void clear_locks_key(FleetCraftRecord* c) {
    if (c->is_command_ship) locks_clear(c, 0, c->weapon_locks.size());
    // With the left display on page 1 the key clears the navigation point instead, and returns
    // before the target list is touched.
    if (c->hud_focus == kLeft && c->nid_page == 1) {
        if (gamer) gamer->ClearNavPoint();
        if (c->waypoint_index >= 0) {
            // Both comparisons need waypoint_object, so it is set to null only after them;
            // otherwise the order and selection would keep pointing at the dropped waypoint.
            if (c->order_target == c->waypoint_object) c->order_target = nullptr;
            if (c->selected_target == c->waypoint_object) c->selected_target = nullptr;
            c->nid_page = 0;
            c->autopilot_bits &= static_cast<uint8_t>(~3);
            c->waypoint_object = nullptr;
            c->waypoint_index = -1;
        }
        return;
    }
    // Every craft loses its first lock here; for a command ship all its locks went at the top. The
    // list is invalidated before target_cycle, so that the cycle does not work from the old list.
    locks_clear(c, 0, 1);
    target_list_invalidate();
    target_cycle(0);
}

// The crew page's line picks the group (0 officers, 1 pilots) and its mark the person. Officer
// rows go through kCrewPageOfficers, so row 1 flips officer 2, while pilot rows 0 to 7 map
// straight across. Row 8 exists only for officers; other rows and groups change nothing but the
// display being turned on.
void crew_gag_key(FleetCraftRecord* c) {
    const int row = c->cvd_mark[4], group = c->cvd_line[4];
    c->cvd_on = 1;
    if (row > 8) return;
    if (group == 0) crew_gag_flip(kCrewOfficers + kCrewPageOfficers[row]);
    else if (group == 1 && row < 8) crew_gag_flip(kCrewPilots + row);
}

// Code 630 skips ahead and is allowed only at the arrival stage, which the null text marks; at
// every other stage a message says why not. Any other code asks for the resolution: at the end
// stage the due time is set to 0 and the timeline is run at once, so the result does not wait for
// its schedule.
void acm_key(int code) {
    AcmTimelineState& s = acm_timeline();
    const int stage = s.stage;
    if (code == 630) {
        const char* text = stage == kAcmStarted ? "YOU HAVE NOT ARRIVED AT THE THEATRE"
                         : stage == kAcmEnd     ? "THE SCENARIO IS ALREADY RESOLVED"
                         : stage == kAcmArrival ? nullptr
                                                : "NO ACM SCENARIO IS ACTIVE";
        if (text) crew_message_post(-15, text, "BEEP01.WAV", nullptr, 250, 15, 0);
        else acm_timeline_skip();
        return;
    }
    if (stage == kAcmEnd) {
        s.due = 0;
        acm_timeline_frame();
    } else if (stage == kAcmStarted || stage == kAcmArrival) {
        say(-15, "MAINLOOP_ACM_UNRESOLVED", "BEEP01.WAV", 250);
    } else {
        say(-15, "MAINLOOP_NO_ACM", "BEEP01.WAV", 250);
    }
}

// Debug sweep of the craft's region: every craft of class type 20 and every guided weapon the
// craft did not launch is destroyed.
void debug_sweep(FleetCraftRecord* c) {
    if (!c || !c->region) return;
    for (DynamicObject* o = c->region->objects; o;) {
        // The successor is read before the destroy, which may take `o` out of the list. The walk
        // ends at the first successor that is not a dynamic object.
        DynamicObject* next = o->next ? o->next->as_dynamic() : nullptr;
        const ObjectData* d = o->object_data;
        if (o != c && o->is_live() && d && (d->type_code == 20 || ((d->behaviour_flags & 0x4000) && o->home != c)))
            dynamic_destroy(o, nullptr, 1);
        o = next;
    }
    target_list_invalidate();
}

// Debug craft of race `race`, caste 0, of a drawn fighter kind, 50 to 500 radii from the view
// target (or the craft), facing the craft's target; the leader of the group, or null.
DynamicObject* debug_formation(FleetCraftRecord* c, int race, int count) {
    if (!c || !c->region) return nullptr;
    const DynamicObject* from = ViewTarget ? ViewTarget : c;
    FormationRequest r;
    r.region = c->region;
    r.race = race;
    r.count = count;
    r.kind = fighter_kind_pick(11);
    vec3d_add(r.position, from->position, random_offset_vector(50.0f * from->radius, 500.0f * from->radius, 256));
    r.target = c->selected_target;
    // With no target selected the group faces the player's craft instead.
    r.facing = r.target ? r.target->position : c->position;
    return formation_create(r);
}

// The debug keys; nothing unless the game log is open.
void debug_key(FleetCraftRecord* c, int code) {
    if (!debug_open()) return;
    DynamicObject* target = c && c->selected_target ? c->selected_target->as_dynamic() : nullptr;
    switch (code) {
        // Counts up 0, 1, 2, 3 and back to 0; code 530 counts down the same way to -3. From a
        // negative scale this key climbs toward 0 one step at a time.
        case 430: Clock.time_scale = static_cast<int8_t>(Clock.time_scale >= 3 ? 0 : Clock.time_scale + 1); break;
        case 530: Clock.time_scale = static_cast<int8_t>(Clock.time_scale <= -3 ? 0 : Clock.time_scale - 1); break;
        case 331: Clock.paused = Clock.paused ? 0 : 1; break;
        case 332: debug_sweep(c); break;
        case 334: debug_formation(c, 1, kvl::rand() % 3 + 1); break;
        case 335:
            // A null craft makes debug_formation return null, so inside this branch `c` is known
            // to exist.
            if (DynamicObject* made = debug_formation(c, 10, 1)) {
                c->selected_target = made;
                target_list_invalidate();
            }
            break;
        case 336: debug_jump(); break;
        case 233:
            if (target && c) {
                dynamic_swap(*c, *target);
                c->selected_target = nullptr;
                target_list_invalidate();
            }
            break;
        // Craft with a fleet record are left out, so this cannot order one of the player's own
        // fleet to flee.
        case 433: if (target && !fleet_record(target)) target->target_flee(); break;
        case 253:
            if (target && c) {
                target->race = 10;
                // The leader and wing target are cleared along with setting the attack and order
                // targets, so no old formation tie is left beside the new aim at the player's
                // craft.
                target->leader = nullptr;
                target->wing_target = nullptr;
                target->attack_target = c;
                target->order_target = c;
                target_list_invalidate();
            }
            break;
        case 245:
            if (ViewTarget) dynamic_destroy(ViewTarget, nullptr, 1);
            break;
        case 462: cargo_field_spawn(); break;
        case 662: cargo_field_remove(); break;
        case 325:
        case 625:
            if (c && c->is_fighter) {
                // Fighter slots count from 1 and the crew tables from 0, so slot 1 is fighter 0. A
                // seat below 8 names a pilot, kSeatPlayer stands for the player (person 0), and
                // any other value injures nobody.
                const int f = c->craft_slot - 1;
                const uint8_t seat = code == 325 ? fc_copilot_aboard(f) : fc_pilot_aboard(f);
                if (seat < 8) crew_injure(kCrewPilots + seat, 10);
                else if (seat == kSeatPlayer) crew_injure(0, 10);
            }
            break;
        default: break;
    }
}

// Must list the same codes as the cases of debug_key. flight_row asks here first, so a debug code
// left out would never reach debug_key.
bool is_debug_code(int code) {
    switch (code) {
        case 430: case 530: case 331: case 332: case 334: case 335: case 336: case 233: case 433:
        case 253: case 245: case 462: case 662: case 325: case 625: return true;
        default: return false;
    }
}

// Codes that do nothing in flight but must not end the frame's reading, as an unknown code would.
// The range at the end is Alt+F1 to Alt+F10 (200 + 59 to 200 + 68).
bool is_go_on_code(int code) {
    switch (code) {
        case 1: case 32: case 132: case 117: case 350: case 65: case 66: case 69: case 719: case 551: case 552:
        case 287: case 288: return true;
        default: return code >= 259 && code <= 268;
    }
}

// The bound commands delivered at the last read: a command still delivered (its key or button
// still held) does not act again.
std::array<bool, 128> g_command_held{};
// Filled during one read and copied over g_command_held at its end; it carries nothing from one
// read to the next.
std::array<bool, 128> g_command_seen{};

// One read of the bound commands of play (a craft's and the person's on foot; the management
// screens' keys are theirs alone): each command delivered, and whether it is a new press.
template <typename Act>
void bound_commands_read(Act act) {
    GameConfig& cfg = game_config();
    g_command_seen.fill(false);
    for (int32_t cmd = cfg.NextCommand(CommandScope::Play); cmd != 0; cmd = cfg.ScanCommands()) {
        const bool in_range = cmd > 0 && cmd < static_cast<int32_t>(g_command_held.size());
        // A command is fresh when the previous read did not deliver it. Numbers outside 1 to 127
        // have no entry in the table, so they count as a new press at every read.
        const bool fresh = !in_range || !g_command_held[static_cast<size_t>(cmd)];
        if (in_range) g_command_seen[static_cast<size_t>(cmd)] = true;
        act(cmd, fresh);
    }
    // The whole table is replaced, so a command missing from this read is forgotten and its next
    // delivery is a new press. Flight and foot share the table: a button held while the player
    // changes between them does not act afresh.
    g_command_held = g_command_seen;
}

// One flight row; c is the player's craft (null: the rows that need one do nothing).
Row flight_row(FleetCraftRecord* c, int code) {
    if (is_go_on_code(code)) return kNext;
    if (is_debug_code(code)) {
        debug_key(c, code);
        return kNext;
    }
    switch (code) {
        // ---- screens, menus and sound (no craft needed) ----
        case 224: case 234: options_open(); return kNext;
        // The personnel scanner flips in any view; it is drawn over the command craft's forward
        // view only, which the player is told elsewhere.
        case kKeyAltP:
            // flight_keys has already cleared the flag for this key and has dropped the press if
            // the window was open, so from there the flip always opens it. The flag is tested
            // again after roster_open, before the refusal is spoken.
            RosterWindowFlag = !RosterWindowFlag;
            if (RosterWindowFlag) roster_open();
            if (RosterWindowFlag && ViewState != 0) computers_refused();
            return kNext;
        case 246: screen_open(kScreenCommlink); return kReturn;
        case 250: screen_open(kScreenMiscon); return kReturn;
        case 219:
            // In game type 2 this key toggles the target lock, as key 31 does, and the roster
            // screen is not opened.
            if (gamer && gamer->GameType == 2) {
                if (c) lock_key(c);
                return kNext;
            }
            screen_open(kScreenRoster);
            return kReturn;
        // The ship's computers answer only in the command craft's forward view; elsewhere the
        // key is refused aloud, never in silence.
        case 238:
            if (ViewState == 0) screen_open(kScreenLogistix);
            else computers_refused();
            return kReturn;
        case 220:
            if (ViewState == 0) {
                screen_open(kScreenTactical);
                say(8, "ZQV88DTO", "ZQV88DTO.WAV", 500, 15, 4);
            } else {
                computers_refused();
            }
            return kReturn;
        case 249:
            if (ViewState == 0) {
                // The screen opens only if power_ensure(6, 5) succeeds; otherwise speaker 4
                // answers and the screen stays as it is.
                if (power_ensure(6, 5)) screen_open(kScreenNavitron);
                else say(4, "ZQV82MNO", "ZQV82MNO.WAV", 1000, 15, 4);
            } else {
                computers_refused();
            }
            return kReturn;
        case kKeyScreenShot: screen_shot_take(); return kNext;
        case 425: case 469: pause_game(); return kNext;
        case 525:
            // on_surface is false for a null craft or a null region, so c->region may be
            // dereferenced after it.
            if (debug_open() && on_surface(c)) pte_surface_debug_purge(c->region);
            pause_game();
            return kNext;
        case 431:
            if (gamer) gamer->SaveProfileSlot();
            return kNext;
        case 251: music_previous(); return kNext;
        case 252: music_next(); return kNext;
        case 731: sound_close(); sound_init(); return kNext;
        case 236: joystick_centre_reset(); return kNext;
        case 534: Clock.film = Clock.film ? 0 : 1; return kNext;
        case 447: ShowFrameRate = !ShowFrameRate; return kNext;
        case 630: case 646: acm_key(code); return kNext;
        case 135: LabelMode = (LabelMode + 1) % 4; return kNext;
        case 76: camera_reset(); return kNext;
        case 67: external_view_select(0, 8); return kNext;
        case 68: external_view_select(5, 8); return kNext;
        case 416: pte_visibility_increase(); return kNext;
        case 417: pte_visibility_decrease(); return kNext;
        case 216:
            // In view 31 with external camera mode 4 this key raises the surface visibility, as
            // 416 does; anywhere else it asks whether to quit.
            if (ViewState == 31 && ExternalCameraMode == 4) pte_visibility_increase();
            else ask_quit();
            return kNext;
        case 235: hsd_jump_command(); return kNext;
        case 420: if (career() == 0) tow_request(); return kNext;
        case 53: target_select_ahead(); return kNext;
        case 50: target_select_nearest(0); return kNext;
        case 49: target_select_nearest(2); return kNext;
        case 48: target_select_nearest(3); return kNext;
        case 37: view_cycle(); return kNext;
        default: break;
    }
    if (code >= 59 && code <= 64) {
        // F1 to F6 give views 1 to 6 (59 - 58 = 1). A craft with status 2 refuses, while having no
        // craft at all does not.
        if (!c || c->craft_status != 2) cockpit_view_select(code - 58);
        return kNext;
    }
    // Shift+F1..F3: the command craft's weapon stations 1-3, from its forward view or another
    // station; the manned station's key again goes back to the cockpit.
    if (code >= 159 && code <= 161) {
        if ((!c || c->craft_status != 2) && (ViewState == 0 || ViewState == 33)) station_view_select(code - 158);
        return kNext;
    }
    // ---- rows on the player's craft ----
    static constexpr int kCraftRows[] = {30, 130, 118, 119, 74, 12, 78, 13, 33, 24, 232, 218, 418, 20, 146, 26, 27,
                                         126, 127, 17, 25, 14, 18, 28, 57, 58, 70, 31, 51, 52, 151, 152, 45, 145,
                                         451, 452, 441, 46, 36, 136, 137, 138, 38, 47, 150, 35, 435, 39, 40, 139,
                                         140, 44, 144, 444, 43, 19, 231};
    // The table decides whether a code is a craft row before the craft is tested, so an unknown
    // code gives kNoRow and a known one without a craft is quietly used up. Each case of the
    // switch below must also stand in the table, or it is never reached.
    bool known = false;
    for (int k : kCraftRows) known = known || k == code;
    if (!known) return kNoRow;
    if (!c) return code == 232 ? kReturn : kNext;
    switch (code) {
        case 30:
            if (c->craft_status == 2) break;
            if (!c->sequence_autopilot) {
                if (c->autopilot_bits & kAutopilotEngaged) {
                    c->autopilot_bits &= static_cast<uint8_t>(~3);
                } else {
                    // The engines are started first and the autopilot is engaged only if they then
                    // run, so a failed start leaves it off.
                    engine_start(c);
                    if (c->engines_running) {
                        c->autopilot_bits |= kAutopilotEngaged;
                        if (c->autopilot == kAutoNone) c->autopilot = kAutoFollow;
                    }
                }
            }
            // Landing belongs to the autopilot: both low bits are set again even when the lines
            // above have just cleared them, so this key cannot take over until the manoeuvre
            // changes.
            if (c->manoeuvre == kManLand) c->autopilot_bits |= 3;
            break;
        case 130:
            if (c->craft_status == 2) break;
            // Switching the reviews on also engages the autopilot; switching them off leaves it
            // engaged. Unlike key 30, this does not start the engines.
            c->autopilot_bits ^= kAutopilotReviews;
            if (c->autopilot_bits & kAutopilotReviews) c->autopilot_bits |= kAutopilotEngaged;
            if (c->manoeuvre == kManLand) c->autopilot_bits |= 3;
            break;
        case 118:
            // On a surface the key lands or leaves for fighters and shuttles; everywhere else, and
            // for other craft, it switches the engines. The first press in the air orders a
            // landing, and a press during the descent calls it off without lift_off.
            if (on_surface(c) && (c->is_fighter || c->is_shuttle)) {
                if (!c->landed && c->manoeuvre != kManLand) {
                    c->order = kOrderHold;
                    c->manoeuvre = kManLand;
                } else {
                    if (!c->engines_running) engine_start(c);
                    // The manoeuvre is tested before the next line overwrites it, since it tells a
                    // craft still coming down from one that has to lift off.
                    if (c->manoeuvre != kManLand) lift_off(c);
                    c->manoeuvre = kManWayFollow;
                }
                c->autopilot_bits |= 3;
            } else if (c->engines_running) {
                engine_stop(c);
            } else {
                engine_start(c);
            }
            break;
        case 119:
            if (c->is_command_ship) c->reactor_running ? reactor_stop(c) : reactor_start(c);
            break;
        // No limit is kept here. flight_input bounds the thrust of a powered craft to 0 up to its
        // skill's share of the maximum, so a step from 0 to -1 is brought back to 0 there.
        case 74: case 12: --c->engine_thrust; break;
        case 78: case 13: ++c->engine_thrust; break;
        case 33: follow_key(c); break;
        case 24:
            if (on_surface(c) && !c->is_vehicle && (career() == 0 || career() == 2)) {
                // This only asks, as question 11; the craft does not leave until the answer is
                // dealt with. Below a clearance of 152.4 the request is refused, unless the game
                // log is open.
                if (debug_open() || c->terrain_clearance >= 152.4f)
                    say(0, "MAINLOOP_RETURN_TO_SPACE?", "BEEP12.WAV", 0, 15 + 0x100, 11);
                else
                    say(0, "TRANSIT_RTS_TOO_LOW", "BEEP01.WAV", 1000, 15, 4);
            }
            break;
        case 232:
            if (in_hyperjump(c)) beep();
            else asset_dock();
            return kReturn;
        case 218: if (!in_hyperjump(c)) person_disembark(PlayerCraft ? PlayerCraft->region : nullptr, false); break;
        case 418:
            if (!in_hyperjump(c) && !on_surface(c) && c->is_fighter && !transition_sequence_running())
                dynamic_destroy(c, nullptr, career() == 0 ? 1 : 0);
            break;
        case 20:
            if (in_hyperjump(c)) return kReturn;
            if (c->tow_target) {
                tractor_drop(c);
            } else {
                c->tow_target = nullptr;
                tractor_engage(c);
                // Success is read from tow_target after the call. Tractor and cloak exclude each
                // other: taking a tow drops the cloak, and the cloak key refuses while something
                // is in tow. A failure is announced only on a command ship with officer 1 on
                // station.
                if (c->tow_target) cloak_disengage(c);
                else if (c->is_command_ship && crew_on_station(kCrewOfficers + 1))
                    say(0, "MAINLOOP_TRACTOR_FAIL", nullptr, 250);
            }
            break;
        case 146:
            if (!c->is_command_ship || in_hyperjump(c)) break;
            // Only the two settled states answer the key; in any other cloak state the press does
            // nothing.
            if (c->cloak == kCloakOn) cloak_disengage(c);
            else if (c->cloak == kCloakOff) {
                if (c->tow_target) say(0, "MAINLOOP_CLOAK_AND_TRACTOR", nullptr, 250);
                else cloak_engage(c);
            }
            break;
        case 26: shield_set(c, 3, 0); break;
        case 27: shield_set(c, 1, 0); break;
        case 126: shield_set(c, 4, 0); break;
        case 127: shield_set(c, 2, 0); break;
        case 17:
            if (c->is_shuttle) break;
            c->pta_flag ? pta_release(c) : pta_engage(c);
            // The flag is read again after the toggle, so the locks go only on a release. Indexes
            // 1 to 8 are cleared and lock 0 is kept.
            if (!c->pta_flag && c->is_command_ship) locks_clear(c, 1, 9);
            break;
        case 25:
            if (!c->is_command_ship) break;
            pta_active_set(c, !c->pta_active);
            if (c->pta_active) {
                pta_engage(c);
                say(8, "ZQV87PTO", "ZQV87PTO.WAV", 500, 15, 4);
            }
            break;
        case 14:
            if (!c->pta_flag) pta_engage(c);
            weapon_select_default();
            break;
        case 18:
            if (!object_weapons_ready(c)) break;
            c->weapons_armed = !c->weapons_armed;
            // Arming is undone at once if the crew skill is 20 or less. Disarming skips this test,
            // so it always goes through once the weapons are ready.
            if (c->weapons_armed && object_crew_skill(c) <= 20) {
                c->weapons_armed = 0;
                beep();
            } else if (c->is_command_ship) {
                say(8, "ZQV86STO", "ZQV86STO.WAV", 500, 15, 4);
            }
            break;
        // The region step serves the craft's release requests (guns, missile) and clears them.
        case 28: c->launch_request |= 1; break;
        case 57: c->launch_request |= 2; break;
        case 58:
            if (c->is_vehicle) break;
            if (c->track_mode == 1) {
                c->track_mode = 0;
            } else if (c->track_mode == 0) {
                c->track_mode = 1;
                // flight_steer subtracts this memory from the roll in track mode; a value left
                // from an earlier spell would kick the craft on the first frame.
                c->track_roll_memory = 0;
                // Track mode and iod_on exclude each other: each clears the other when it is
                // switched on. Switching iod_on off does not bring track mode back.
                c->iod_on = 0;
            }
            break;
        case 70:
            // The station must be 0, the same condition under which aim_step lets iod_on turn the
            // control words into aim.
            if (pod_launch_available(c) && c->view.turret_station == 0) {
                c->iod_on = !c->iod_on;
                if (c->iod_on) c->track_mode = 0;
            }
            break;
        case 31: lock_key(c); break;
        case 51: case 52: case 151: case 152: cursor_keys(c, code); break;
        case 45: clear_target_key(c); break;
        case 145: clear_locks_key(c); break;
        case 451: case 452:
            // The list is stepped only if page 1 already has the focus; from elsewhere the first
            // press just brings the page up.
            if (c->hud_focus == kLeft && c->nid_page == 1) {
                if (OrderQueue* q = order_queue_find(*c)) {
                    if (code == 451) table_index_step(q);
                    else c->waypoint_next();
                }
            }
            c->hud_focus = kLeft;
            c->nid_page = 1;
            break;
        case 441: {
            DynamicObject* t = c->selected_target ? c->selected_target->as_dynamic() : nullptr;
            // Pressing again on the same target clears it, as does having no dynamic target or one
            // inside an anomaly. While it is set, powered_drive matches the craft's speed to it,
            // and drops it once the regions differ.
            if (t && t != c->secondary_target && !t->anomaly) c->secondary_target = t;
            else c->secondary_target = nullptr;
            break;
        }
        case 46:
            say(3, c->selected_target ? "MAINLOOP_COM_NOTHING" : "MAINLOOP_COM_WHO?", nullptr, 1000);
            break;
        case 36:
            c->nid_on = 1;
            c->mfd_previous = kLeft;
            // The first press only moves the focus to the left display and keeps its page; the
            // next one turns the page and resets line and scroll.
            if (c->hud_focus == kLeft) {
                c->nid_line = c->nid_scroll = 0;
                ++c->nid_page;
            } else {
                c->hud_focus = kLeft;
            }
            break;
        case 136: c->nid_on = !c->nid_on; break;
        case 137: c->tacscan_on = !c->tacscan_on; break;
        case 138:
            c->cvd_on = !c->cvd_on;
            LaunchedObject = nullptr;
            break;
        case 38:
            c->cvd_on = 1;
            // A press while a launched object is set is spent on clearing it; focus and page stay
            // as they were.
            if (LaunchedObject) {
                LaunchedObject = nullptr;
                break;
            }
            c->mfd_previous = kRight;
            if (c->hud_focus == kRight) {
                if (c->cvd_page < 8) c->cvd_line[c->cvd_page] = c->cvd_mark[c->cvd_page] = 0;
                ++c->cvd_page;
                c->cvd_page_shown = c->cvd_page;
            } else {
                c->hud_focus = kRight;
            }
            break;
        case 47:
            LaunchedObject = nullptr;
            c->cvd_on = 1;
            // With the focus on the right, repeated presses alternate between pages 1 and 2, and
            // on page 4 they flip the crew page mode. Without it, page 1 is brought up unless 1 or
            // 2 is already there, and the focus does not move.
            if (c->hud_focus == kRight) {
                if (c->cvd_page == 1) c->cvd_page = 2;
                else if (c->cvd_page == 4) c->crew_page_mode = !c->crew_page_mode;
                else c->cvd_page = 1;
                c->cvd_page_shown = c->cvd_page;
            } else if (c->cvd_page != 1 && c->cvd_page != 2) {
                c->cvd_page = 1;
                c->cvd_page_shown = 1;
            }
            break;
        case 150:
            // Three uses in order: on a command ship's focused crew page it gags the marked
            // person, on page 7 it goes back through view_restore, and otherwise it opens page 7.
            // The old focus is saved first, and cvd_page_shown keeps its earlier value.
            if (c->is_command_ship && c->hud_focus == kRight && c->cvd_page == 4) {
                crew_gag_key(c);
            } else if (c->cvd_page == 7) {
                view_restore();
            } else {
                c->cvd_on = 1;
                c->mfd_previous = c->hud_focus;
                c->hud_focus = kRight;
                c->cvd_page = 7;
            }
            break;
        case 35: c->hud_scheme = static_cast<int8_t>((c->hud_scheme + 1) % 8); break;
        case 435: c->hud_colour2 = static_cast<uint8_t>((c->hud_colour2 + 1) % 8); break;
        case 39: step_clamped(c->iod_level, -1, 0, 10); break;
        case 40: step_clamped(c->iod_level, 1, 0, 10); break;
        case 139: step_clamped(c->pta_level, -1, 0, 10); break;
        case 140: step_clamped(c->pta_level, 1, 0, 10); break;
        case 44: step_clamped(c->scanner_scale, -1, 10, 26); break;
        case 144: step_clamped(c->scanner_scale, 1, 10, 26); break;
        case 444: c->scanner_scale = 26; break;
        case 43: if (!c->is_command_ship) c->hud_alt_panel = !c->hud_alt_panel; break;
        // Alternates between 1 and 2; a mode of 0 becomes 1, and the key never returns to 0.
        case 19: c->sensor_mode = static_cast<uint8_t>(c->sensor_mode + 1 >= 3 ? 1 : c->sensor_mode + 1); break;
        case 231:
            if (!c->is_command_ship) {
                // Only a command ship has to find power for the tactical map; other craft open it
                // directly.
                tacops_start_local();
            } else if (power_ensure(4, 5)) {
                say(8, "ZQV88CTO", "ZQV88CTO.WAV", 500, 15, 4);
                tacops_start_local();
            } else {
                say(8, "ZQV88BTO", "ZQV88BTO.WAV", 500, 15, 4);
            }
            break;
        default: break;
    }
    return kNext;
}

// The bound controller commands of the settings reported this frame. The fire button and the
// roll modifier work while held; the others act once a press.
void bound_commands(FleetCraftRecord* c) {
    bound_commands_read([c](int32_t cmd, bool fresh) {
        // Commands 17 and 18 pass on every frame they are held; the rest are dropped until
        // released and pressed again.
        if (!fresh && cmd != 17 && cmd != 18) return;
        switch (cmd) {
            case 16: controller_hat_toggle(); break;
            case 17: if (c) c->launch_request |= 1; break;
            // flight_keys sets the modifier to 0 before each read, so it holds exactly while
            // command 18 is delivered. flight_input then sends the stick to roll instead of yaw.
            case 18: RollModifier = 1; break;
            case 21:
                if (c && c->is_vehicle) target_select_ahead();
                else target_select_nearest(0);
                break;
            case 22: target_select_nearest(2); break;
            case 23: target_select_nearest(3); break;
            case 24: target_select_ahead(); break;
            default: break;
        }
    });
}

// Codes that leave open menus and the personnel scanner alone. Code 0 has to be among them: the
// loop ends on it every frame, and the menus would otherwise close at once. 56, 29, 42 and 54 are
// the modifier keys pressed by themselves.
bool keeps_menus(int code) {
    switch (code) {
        case 0: case 56: case 29: case 42: case 54: case 120: case 125: case 429: case 434: return true;
        default: return false;
    }
}

}  // namespace

// Decides which keys act again from the keyboard's repeat while held. These are the stepping keys
// and the fire keys; a toggle must stay out, or holding it would flip it back and forth. With the
// tactical map up the fire keys work as switches, so they are refused too.
bool key_repeat_acts(int code, bool tactical) {
    switch (code) {
        case 12: case 13: case 74: case 78:          // thrust down and up
        case 51: case 52: case 151: case 152:        // list and target steps
        case 39: case 40: case 139: case 140:        // sight and PTA levels
        case 44: case 144:                           // scanner scale
        case 416: case 417:                          // surface visibility
            return true;
        case 28: case 57: return !tactical;          // the guns, the missile (the map's switches)
        default: return false;
    }
}

// After this a command still held counts as a new press at the next read.
void bound_command_presses_forget() { g_command_held.fill(false); }

// The in-flight entry. It resets and reads the bound commands, then takes keys until a row returns
// something other than kNext. The order of the tests matters: repeats are dropped first, menus
// closed next, then a pending question, the map's translation, the digits and last the rows.
void flight_keys() {
    RollModifier = 0;
    bound_commands(craft());
    for (;;) {
        int code = answer_typed_ahead();
        bool repeated = false;
        if (!code) code = key_next(&repeated);
        // Skips the rest of the loop, so an ignored repeat neither closes a menu nor answers a
        // question.
        if (repeated && !key_repeat_acts(code, TacOpsRegion != nullptr)) continue;
        if (code) game_log_above(1, "key %d\n", code);
        if (!keeps_menus(code)) {
            // The key that closes the personnel scanner goes on to act, but for Space, which would
            // fire, and Alt+P, which would open it again.
            const bool roster_closed = RosterWindowFlag != 0;
            RosterWindowFlag = 0;
            popup_menu_close_all();
            if (roster_closed && (code == kKeySpace || code == kKeyAltP)) continue;
        }
        if (PendingQuestion) {
            // The modifiers are stripped, so Shift+Y (121) answers as Y (21). The return limits it
            // to one answer a frame and leaves later keys queued.
            question_answer(code % 100);
            return;
        }
        // A Y typed after Alt+Q before the quit question shows is kept for it.
        if (answer_held(code)) continue;
        if (TacOpsRegion) code = tacops_key(code);
        if (code >= 2 && code <= 11) {
            // The digit keys 1 to 9 and 0 have scan codes 2 to 11 and so give 0 to 9: key 1 gives
            // 0 and key 0 gives 9.
            digit_key(code - 2);
            continue;
        }
        if (code == 110) {
            hyperjump_key();
            continue;
        }
        if (flight_row(craft(), code) != kNext) return;
    }
}

void system_keys() { flight_keys(); }

// The on-foot entry. Unlike in flight, a key without a row is dropped and reading goes on, so only
// an empty queue or an answered question ends the loop. The bound commands are read after the loop
// and so run in both cases.
void person_keys() {
    FleetCraftRecord* c = craft();
    for (;;) {
        int typed = answer_typed_ahead();
        bool repeated = false;
        if (!typed) typed = key_next(&repeated);
        if (repeated && !key_repeat_acts(typed, TacOpsRegion != nullptr)) continue;
        int code = typed;
        if (code && code != 56 && code != 29 && code != 42 && code != 54 && code != 120 && code != 125) {
            RosterWindowFlag = 0;
            // The screen shot key closes the scanner but leaves the popup menus open.
            if (code != kKeyScreenShot) popup_menu_close_all();
        }
        if (PendingQuestion) {
            question_answer(code % 100);
            break;
        }
        if (answer_held(code)) continue;
        if (TacOpsRegion) code = tacops_key(code);
        if (code >= 2 && code <= 11) {
            digit_key(code - 2);
            continue;
        }
        // Tested after the map's translation, so a key the map turns into 0 ends the reading as
        // well.
        if (code == 0) break;
        switch (code) {
            case 246: screen_open(kScreenCommlink); break;
            case 232:
                if (in_hyperjump(c)) beep();
                else asset_dock();
                break;
            case 231: tacops_start_local(); break;
            case kKeyScreenShot: {
                // screen_shot_take works on ShotNumber, so the on-foot count is lent to it for the
                // call. With 12 flight shots and 3 on foot, the call sees 3, whatever it leaves
                // goes back to ShotNumber2, and ShotNumber is 12 again.
                const int32_t flight_number = ShotNumber;
                ShotNumber = ShotNumber2;
                screen_shot_take();
                ShotNumber2 = ShotNumber;
                ShotNumber = flight_number;
                break;
            }
            case 53:
                target_select_ahead();
                commandeer_prompt();
                break;
            case 136: case 137: case 138:
                // On foot these display switches answer only while the game log is open.
                if (debug_open() && c) flight_row(c, code);
                break;
            case 1:
                if (debug_open() && c && c->home) {
                    c->selected_target = c->home;
                    asset_dock();
                }
                break;
            case 245:
                if (!debug_open()) break;
                if (ViewTarget) dynamic_destroy(ViewTarget, nullptr, 1);
                else if (gamer) gamer->Violations = static_cast<uint16_t>(gamer->Violations + 10);
                break;
            // The management screens open from foot as from any craft: Alt+R, Alt+M, Alt+O (and
            // Alt+C above); the computers' keys are refused aloud, as in any view but the command
            // craft's forward view.
            case 219: case 250: case 238: case 220: case 249:
            case 224: case 234: case 425: case 469: case 216: case 416: case 417: case 447: case 534: case 331:
            case 236: case 37: case 135: case 435: case 44: case 144: case 444: case 51: case 52: case 67: case 68:
            case 76:
                // The result is dropped on purpose of the loop's own rule: even a row that opens a
                // screen lets the remaining keys be read.
                flight_row(c, code);
                break;
            default:
                if (code >= 59 && code <= 64) cockpit_view_select(code - 58);
                break;  // no row on foot: dropped, the loop goes on
        }
    }
    // The bound on-foot commands: firing works while held, the others act once a press (moving is
    // read from the keys' state, not from here).
    bound_commands_read([c](int32_t cmd, bool fresh) {
        if (!fresh && cmd != 32) return;
        switch (cmd) {
            case 32: if (c) c->person_fire(); break;
            // Crouch and prone are toggles: the command for the posture already held stands the
            // person up, and from the other posture it changes directly, without standing first.
            case 45: if (c) c->person_posture_set(c->person_bytes[2] == FPP_Crouch ? FPP_Stand : FPP_Crouch); break;
            case 46: if (c) c->person_posture_set(FPP_Jump); break;
            case 47: if (c) c->person_posture_set(c->person_bytes[2] == FPP_Prone ? FPP_Stand : FPP_Prone); break;
            case 70: person_item_select(c, -1); break;
            case 80: person_item_select(c, 9); break;
            case 81: person_item_select(c, 10); break;
            // Backpack transfer: the clips in the stores are loaded into the person's weapons.
            case 91: if (c && c->item_manager) c->item_manager->LoadFromStores(); break;
            default: break;
        }
    });
}
