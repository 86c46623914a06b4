// The player's fleet: one FleetCraftRecord per craft slot (0 the command craft, 1-16 fighters,
// 17-32 shuttles, 33-48 ground vehicles, 49-65 teams and the rest, 66 the player's own person).
// Each record is the craft's DynamicObject followed by the craft's own fields; the object's
// craft_slot equals the record's index. Only the craft fields that the object update, the motion
// code and the menus use are named here; the rest belong to the fleet code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "world/dynamic.h"

struct StaticStructure;

// A weapon station's lock on a target: one per weapon station of the player craft (nine on the
// command craft, record 0 the primary lock; one on every other craft).
struct WeaponLock {
    int16_t x = 0, y = 0;          // screen position of the lock symbol
    int8_t state = 0;              // 0 seeking, 1 tracking, 2 locked
    int32_t phase_p = 0;           // wander phases of the seeking symbol (16-bit angles)
    int32_t phase_q = 0;
    int8_t slot = -1;              // the weapon store slot chosen for this lock; negative none
    RegionObject* target = nullptr;
    // Slot -1, no target, state 0; the target list is rebuilt.
    static void Clear(WeaponLock* lock);
};

constexpr int kCommandShipWeaponLocks = 9;

// One launcher of a craft: whether its store place is loaded, and the object kind launched.
struct LauncherEntry {
    int16_t loaded = 0;
    int16_t kind = 0;
};

// One of the command ship's ten probe slots.
constexpr int kProbeSlots = 10;
constexpr int32_t kProbeItemNone = 9999;
struct ProbeSlot {
    RegionObject* probe = nullptr;  // the launched probe, null when none is out
    int32_t launch_time = 0;        // game minutes at launch
    int32_t state = 0;              // 0 none, 1 ready, 2 navigating, 3 in orbit
    int32_t silent = 0;             // nonzero: no reports, no detection
    int32_t spare = 0;
    int32_t item = kProbeItemNone;  // 196, 197 or 198; 9999 empty
    int32_t number = 0;             // 0..9
};

// One of a craft's five energy consumers.
struct EnergyConsumer {
    int32_t demand = 0;
    int32_t granted = 0;
    int32_t extra = 0;       // kept for its owner; 1000 for consumer 2
    int32_t weight = 256;
    int32_t time_scale = 0;  // 0: the demand is not scaled by the frame time
};

// FleetCraftRecord::in_service values the menus test.
constexpr uint8_t kCraftAboard = 0;      // aboard and ready
constexpr uint8_t kCraftOut = 1;         // out in space
constexpr uint8_t kCraftStolen = 4;      // taken by a person at large, leaving
constexpr uint8_t kCraftOutAlso = 5;     // out

// A passenger list with every place empty (0xFF).
constexpr std::array<uint8_t, 64> no_passengers() {
    std::array<uint8_t, 64> a{};
    for (uint8_t& c : a) c = 0xFF;
    return a;
}

// The fields of a craft the flight view reads and writes: the cockpit kind, the class's eye
// points and weapon stations, the station manned, and the attitude (angles in 1/65536 turns,
// cosine, sine and ratio words scaled by 2^30).
struct CraftViewFields {
    uint8_t cockpitKind[5] = {};   // command craft, fighter, shuttle, other craft, person on foot
    int stationCount = 0;          // weapon stations of the class (up to 3)
    Vector3d stationEye[3], stationAim[3];  // station n's eye and aim points: its turret's mount
    // The weapon station manned, 0 none, 1..stationCount: the turret that the steering turns and
    // Enter fires, whose placement (the object's turrets) the station's view looks along.
    int turret_station = 0;
    uint8_t stationSelect = 0;
    uint8_t jitter[3][5] = {};
    int32_t pitch = 0, roll = 0, heading = 0, pitchCos = 0, pitchSin = 0;
    int32_t ratio[4] = {};
};

// Every option of the scanner filter word: craft, radar emissions, tactical, strategic,
// friendly, enemy, missiles and mines, navigation, miscellaneous, and the seven support kinds.
constexpr int32_t kScannerFilterAll = 0x20 | 0x100 | 0x10 | 0x40 | 0x4000 | 0x2000 | 0x200 | 0x8 | 0x1 | 0x7F0000;

struct FleetCraftRecord : DynamicObject {
    uint8_t in_service = 0;              // 0 aboard, 1 in space, 2 abandoned, 3 lost, 4 stolen, 5 left
    // Kind bytes: set by slot at start-up.
    uint8_t is_command_ship = 0, is_fighter = 0, is_shuttle = 0, is_vehicle = 0, is_team = 0, is_person = 0;
    std::vector<WeaponLock> weapon_locks;  // 9 for the command ship, 1 otherwise
    uint8_t defaults[3] = {};              // 1 for every slot but the command ship
    int32_t counters[4] = {};
    int32_t control_word = 0;
    int16_t control_short = 0;
    int16_t field_level = 0;             // starts at the craft's maximum shield points
    int32_t speed_limit = 0;
    int32_t fuel = 0;                    // reactor fuel, millionths of a fuel unit (the energy store)
    uint8_t docked = 0;                  // 0 free, 1 on the ground, 2 in space
    uint8_t launch_flags = 0;            // the two low bits: launched by the restart
    uint8_t reactor_running = 0;
    uint8_t engines_running = 0;
    uint8_t thrust_input = 0;            // forward or reverse thrust asked for this frame
    Placement aim_rotation;
    uint8_t pta_level = 0;               // the point-defence level chosen in the menus
    std::string group_name;              // the player's group, copied at set-up
    std::string hud_picture;             // "FLO.BMP", "SCORPION.BMP"
    std::string label;                   // "COMMAND CRAFT", "FC", "SC", "OC"
    std::vector<int16_t> order_buffer;
    RegionObject* selected_target = nullptr;  // chosen with the target keys
    uint8_t target_trail = 0;            // lay flight-path trail markers behind the selected target
    Vector3d autopilot_destination;
    uint8_t sequence_autopilot = 0;      // a transition sequence flies the craft
    uint8_t autopilot_bits = 0;          // bit 0 autopilot engaged, bit 1 computer pilot reviews
    uint8_t pta_flag = 0;                // point-defence turrets engaged
    uint8_t pta_setting[2] = {};         // alert switches A and B: the PTA level in use, for the command craft
    uint8_t look_around = 0;             // the cockpit looks elsewhere than forward
    uint8_t missile_lock_warnings = 0;   // locks held on this craft in this frame
    uint8_t missile_warnings[2] = {};    // guided weapons homing on this craft (counted per frame)
    uint8_t missile_warning_flags[2] = {};  // homing weapons of categories 1-4, 5-9
    uint8_t hud_flags = 0;               // 0x20: a cloak shimmer was seen
    uint8_t hud_panels[3] = {};
    uint8_t flight_assist = 0;           // the player's flight-assist switch
    uint8_t landing_bits = 0;            // bit 1: airborne (landing gear up)
    uint8_t player_order_flag = 0;       // the player ordered this craft
    uint8_t launch_request = 0;          // bit 0 a gun, bit 1 a missile release; the region step serves it
    std::array<uint8_t, 64> passengers = no_passengers();  // CrewIndex codes; 0xFF empty
    int32_t shield_charge = 0;

    // ---- Flight control and ship systems (controls/flight_control.h, controls/ship_systems.h).
    // The shield level is field_level, the reactor fuel fuel, the engines and reactor
    // engines_running and reactor_running, the target selected_target, the tractor beam's hold
    // DynamicObject::tow_target. The object's own thrust takes this frame's thrust acceleration.
    int32_t engine_thrust = 0;           // engine thrust, 0..the class's maximum thrust
    int32_t throttle_percent = 100;      // joystick throttle 0..100 (100 without a throttle)
    int16_t pitch_word = 0, roll_word = 0, yaw_word = 0;  // control words -500..500
    int16_t lift_word = 0;               // vertical thrust in track mode, multiples of 1000
    float pitch_input = 0, yaw_input = 0, roll_input = 0;  // steering, fixed-point angle units per second
    double roll_rate = 0, pitch_rate = 0, yaw_rate = 0;    // smoothed rates of the damping model
    double roll_applied = 0, pitch_applied = 0, yaw_applied = 0;  // rates turned this frame
    float track_roll_memory = 0;         // last roll input x 0.99 (track mode)
    float thrust_accel = 0;              // acceleration along the forward axis this frame
    uint8_t brake = 0;                   // set while braking
    uint8_t reverse = 0;                 // bit 0: set while reversing
    uint8_t track_mode = 0;              // flight over the ground: lift, no roll
    uint8_t iod_on = 0;                  // the aiming sight moves with the stick (aim_rotation), and the
                                         // command craft's guns follow it
    RegionObject* secondary_target = nullptr;  // speed-matching partner
    uint8_t craft_status = 1;            // 1 ready: the reactor may start
    int32_t cloak_reserve = 0;           // the craft's own cloak charge
    uint8_t weapons_armed = 0;           // cleared when the reactor stops
    // ---- Damage, probes and combat values (world/damage.h, world/probes.h) ----
    std::array<ProbeSlot, kProbeSlots> probe_slots{};  // used by the command ship
    // Command ship: each launched probe's health as the flight save keeps it (0 for a slot
    // without one); the live value is the player record's (world/probes.h).
    std::array<uint8_t, kProbeSlots> probe_health{};
    uint8_t deployed = 0;                // command ship: 1 while its probes report and add detection
    int16_t last_damaged_system = -1;    // the system the last hit damaged
    int32_t last_damaged_time = 0;       // ms the mark stays shown
    int32_t shield_gauge = 0;            // shield / shield_max in 0..50000
    int32_t landing_values[2] = {};      // zeroed when the craft is lost in flight
    std::array<EnergyConsumer, 5> consumers{};
    int32_t energy_pool = 0;             // 0..32767
    int32_t weapon_charge = 0;           // 0..30000: the main gun's (IOD's) charge
    // ---- Ship-board upkeep (shell/upkeep.h) and systems upkeep (world/fleet_upkeep.h). The
    // cloak timer is cloak_time, the field level word field_level (also the wanted shield
    // level), the tractor target tow_target ----
    int32_t cloak_heat = 0;              // ms of cloaked running, 0..480000
    int32_t field_drain = 0;             // field drain rate
    int32_t field_energy = 0;            // field energy left (one item 67 gives 5000)
    int16_t fuel_divisors[2] = {};       // reactor consumption divisors (set by elapse_time; 0 none)
    int16_t pilot_reported = 100, copilot_reported = 100;  // last condition reported per crew place
    int32_t solar_gain = 0;              // command craft: energy from the sun
    uint8_t scan_switches[2] = {};       // raise the identification amount
    std::array<RegionObject*, 4> drones{};  // command ship: drones out, null while aboard
    // --- Cockpit HUD: what the flight view and the HUD pages read and write ---
    CraftViewFields view;                // kind bytes, eye and station placements, attitude
    int8_t hud_scheme = 3;               // HUD colour scheme 0..7
    uint8_t nid_on = 1, tacscan_on = 1, cvd_on = 1;  // the three displays
    uint8_t red_filter = 0;              // the CVD's camera page is washed red
    uint8_t hud_focus = 0;               // 0 TACSCAN, 1 NID, 2 CVD
    uint8_t tacscan_mode = 2;            // 0 air, 1 ground, 2 space, 3 support
    uint8_t nid_page = 0, cvd_page = 0;
    int8_t nid_cursor = 0;
    uint8_t crew_sublist = 0, cargo_page = 0, power_half = 0, crew_row = 0, support_index = 0;
    uint8_t panel_display = 0x3;         // 0x1 right and 0x2 left group on screen; 0x4 centre hidden
    uint8_t panel_popout = 0;            // groups popped out over a hidden panel (same bits)
    uint8_t expanded_groups = 0;         // 0x10 Weapons Control
    int32_t scanner_filter = kScannerFilterAll;
    uint8_t iod_level = 0;               // 0..10
    int32_t set_speed = 0;               // commanded speed (the throttle is throttle_percent, the
                                         // speed-match reference secondary_target, the sight iod_on)
    float terrain_clearance = 0;         // kept by the ground-proximity logic
    uint8_t alarm = 0;
    uint8_t afterburner = 0;
    uint8_t rest_recover = 0;            // the "R/R" byte
    uint8_t flight_mode = 0;
    uint8_t station_lamps[3] = {};
    int32_t cloak_time = 0;              // ms
    // ---- Key commands (controls/flight_keys.h). The displays are nid (left), tacscan (centre)
    // and cvd (right): hud_focus is the active one (0 centre, 1 left, 2 right), nid_page and
    // cvd_page their pages, tacscan_mode the centre display's mode; hud_scheme the HUD colour.
    uint8_t target_lock = 0;             // the selected target is held
    int32_t scanner_scale = 25;          // scanner positions divided by 2^scale, 10..26
    uint8_t hud_colour2 = 0;             // 0..7
    uint8_t sensor_mode = 1;             // 1..2
    uint8_t hud_alt_panel = 0, crew_page_mode = 0;
    uint8_t mfd_previous = 0;            // the display active before the filter page opened
    uint8_t nid_line = 0, nid_scroll = 0;
    uint8_t cvd_page_shown = 0;          // the right page the filter page returns to
    uint8_t cvd_line[8] = {}, cvd_mark[8] = {};  // per right page: line and mark (crew page:
                                                 // group and row; fighter page: row)
    uint8_t pta_active = 0;              // a PTA level is in use
    RegionObject* waypoint_object = nullptr;
    int16_t waypoint_index = -1;         // -1 none
    // ---- Power and command (player/crew_stations.h): the command craft's power flag (clear:
    // no consumer gets more power), another craft's unlimited-power flag (without it the craft's
    // reactor fuel decides), and the command craft's court-martial marker. ----
    uint8_t power_on = 1;
    uint8_t unlimited_power = 0;
    uint8_t court_martial = 0;
    // ---- Launcher list (player/craft_stores.h): one entry per store place, rebuilt after
    // loading; launcher_visible of them are shown. ----
    std::vector<LauncherEntry> launchers;
    int32_t launcher_visible = 0;
    // ---- Region changes, jumps and orbits (regions/transition.h, regions/jump.h) ----
    uint8_t nav_mode = 0;                // 1: the navigation display follows a planned route
    uint8_t route_follow = 0;            // 1: route_follow_hops follows route_hops
    uint8_t route_follow_hops = 0;
    StaticStructure* orbit_structure = nullptr;  // the planet or moon last come near
    uint8_t orbit_state = 0;             // 0 none, 1 approaching, 2 in orbit, 3 leaving
    Vector3d planet_position;            // the planet a planet entry began at
    Vector3d planet_exit_point;          // where a planet exit comes out in space
    uint8_t region_kind = 2;             // 0 vehicle or person on a surface, 1 other craft on a surface, 2 space
    uint32_t region_flags = 0;           // bits 10-12 region kind as above (bit 10, 11, 12), 16-22 set on entry
    // A gate's inner radius jumps this craft only when armed; a launch (from a carrier's bay or
    // from a station) arms a craft, and start-up sets it for every slot but the command craft.
    // ---- Launch, docking and landing (regions/launch.h, regions/docking.h) ----
    int32_t landing_hold = 0;            // ms a refused landing still waits (0: none)
    int16_t pilot_condition = 0, copilot_condition = 0;  // of the crew aboard at launch (0 none)
    uint8_t& jump_armed() { return defaults[0]; }
    uint8_t jump_armed() const { return defaults[0]; }
};

constexpr uint8_t kAutopilotEngaged = 0x01;
constexpr uint8_t kAutopilotReviews = 0x02;
constexpr uint8_t kHudCloakShimmer = 0x20;
constexpr uint8_t kLandingAirborne = 0x02;


// The 67 records (static storage; their objects are never freed by the region purge).
std::array<FleetCraftRecord, kFleetCraftCount>& fleet_craft_records();
// The fleet record an object is (a DynamicObject with a craft slot 0..66 held in a
// FleetCraftRecord), else null.
FleetCraftRecord* fleet_record(RegionObject* obj);
const FleetCraftRecord* fleet_record(const RegionObject* obj);
// The record of a slot (0..66).
FleetCraftRecord& fleet_craft(int slot);
// Free load space of a shuttle (slots 17..32) or ground vehicle (33..48) as the player record
// counts it, never below 0; 0 for other slots and without a record.
int craft_load_space(int slot);
// Shield level and shield charge to 0; when either was up on the player's craft, the voices
// ZQV15.WAV and ZQV29.WAV are queued (world_voice_queue, 1000 ms each).
void shields_drop(FleetCraftRecord* record);
// A full shield charge.
inline constexpr int32_t kShieldChargeMax = 50000;
// The shield setting (field_level) at full: the craft's maximum shield points, or 32767 (the
// setting's 16 bits) for a craft of more; the setting counts in those units, so that every craft's
// full setting asks its whole shield.
int32_t shield_setting_full(const FleetCraftRecord& record);
// The shield charge (0..50000) the setting asks for; 0 without a shield.
int32_t shield_wanted_charge(const FleetCraftRecord& record);
// The restart's reset of one record: no region, position or velocity; craft bytes, counters and
// timers at their start values; combat values reset; probe slots emptied; drone references
// cleared; passenger places empty.
void fleet_record_reset(FleetCraftRecord& record);
// Energy consumers, weapon charge and reactor fuel at their start values.
void fleet_record_combat_reset(FleetCraftRecord& record);
// The records let go of x: each record's weapon locks on it (nine on the command ship, one on
// every other craft, a ground vehicle's among them; the primary lock loses its target and state,
// the others are cleared) and its selection. With full (x leaves the world) also the
// speed-matching partner and the waypoint object.
void fleet_records_forget(const RegionObject* x, bool full);
// Sets up every record for the start of the run: slot numbers, kind bytes, weapon locks,
// counters cleared, out of service, no region.
void fleet_craft_records_init();
// The cockpit fields a craft starts with: cockpit kind from the kind bytes, HUD colour scheme 3,
// the three displays on, TACSCAN focused in space mode, every scanner filter option on, every
// panel group on screen (left, right and centre) and none expanded.
void fleet_craft_hud_reset(FleetCraftRecord& r);
// The weapon stations of a craft whose kind has just been bound (dynamic_init): the command
// craft's are its kind's turret placements in model order, at most three, each with its eye at
// the turret and its aim point one unit along the turret's facing, its placement oriented along
// that facing; every other craft has none. A manned station that is not one of them (beyond the
// new count, or below 1) is left (0).
void fleet_craft_stations_bind(FleetCraftRecord& r);
