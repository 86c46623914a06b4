// The records of every simulated object: DynamicObject (craft, stations, bases, pods, mines,
// missiles, persons, the player's own craft) and Projectile (short-lived shots). Both begin with
// the fields of RegionObject; the flags word tells them apart (kFlagProjectile,
// kFlagDynamic). Objects refer to each other by plain pointers; object_references_clear
// (world/objrefs.h) drops every pointer to an object before it leaves the world.
//
// The saved-game image of each record (kDynamicImageSize, kProjectileImageSize bytes) is
// written and read field by field, little-endian, in field order; pointer fields are 4-byte
// slots written as 0 and ignored on read; the record is padded at its end with zeros.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "core/types.h"

struct RegionRecord;
struct ModelGroup;
struct SurfaceRef;
struct RegionItem;
struct AnomalyNode;
struct ObjectData;
struct ClassRecord;
struct zqModel;
struct ItemManager;
class Matrix4;
struct DamageMark;
struct DynamicObject;
struct RegionObject;
struct OrderQueue;

// ---- Flag bits of the flags word ----
constexpr uint32_t kFlagRegionObject = 0x80000000u;  // every constructed object; save numbering counts these
constexpr uint32_t kFlagProjectile = 0x40000000u;
constexpr uint32_t kFlagDynamic = 0x20000000u;
constexpr uint32_t kFlagHomeElsewhere = 0x08000000u;  // home lies in another region
constexpr uint32_t kFlagShotHeld = 0x00400000u;       // shot motion leaves the shot alone
constexpr uint32_t kFlagFragment = 0x00200000u;       // falls on a surface, does not mark the region

// ---- life_state ----
constexpr int8_t kLifeLive = -128;        // takes hits, can be destroyed, counts as a target
constexpr int8_t kLifeExploding = -127;   // explosion running; counts up once per ageing tick
constexpr int8_t kLifeVanished = 126;
constexpr int8_t kLifeHeld = 127;         // out of play (docked, script-hidden)

// ---- lifetime ----
constexpr int32_t kLifetimeUnlimited = 0;
constexpr int32_t kLifetimeExpired = -1;
constexpr int32_t kLifetimeStruck = -2;

// ---- CraftSlot ----
constexpr int16_t kSlotNone = -1;
constexpr int16_t kSlotCommandCraft = 0;
constexpr int16_t kSlotFirstFighter = 1, kSlotLastFighter = 16;
constexpr int16_t kSlotFirstShuttle = 17, kSlotLastShuttle = 32;
constexpr int16_t kSlotFirstVehicle = 33, kSlotLastVehicle = 48;
constexpr int16_t kSlotAlterEgo = 66;  // the player's own person
constexpr int kFleetCraftCount = 67;
// The fleet group of a craft slot, as the player record keeps where the player is: 0 the
// command craft (slot 0 or below), 1 fighters (1-16), 2 shuttles (17-32), 3 ground vehicles
// (33-48), 4 other (49 and above).
constexpr int32_t craft_slot_group(int slot) {
    return slot <= 0 ? 0 : slot <= kSlotLastFighter ? 1 : slot <= kSlotLastShuttle ? 2 : slot <= kSlotLastVehicle ? 3 : 4;
}
// The slot's index within its group (0 for the command craft).
constexpr int16_t craft_slot_index(int slot) {
    constexpr int kFirst[] = {0, kSlotFirstFighter, kSlotFirstShuttle, kSlotFirstVehicle, kSlotLastVehicle + 1};
    return static_cast<int16_t>(slot <= 0 ? 0 : slot - kFirst[craft_slot_group(slot)]);
}

// The map label of a craft slot: "CC", "FC1".."FC16", "SC1".."SC16", "OC1".."OC16",
// "TEAM1".."TEAM16"; any other slot leaves the buffer as it was. Always ends the buffer in a NUL.
void asset_label(int slot, char* out, size_t size);

// ---- OrderKind (order) ----
enum OrderKind : uint8_t {
    kOrderDock = 0,  // shown as "RTB", "SUPPLY" or "DOCK"
    kOrderStrike = 1,
    kOrderCapture = 2,
    kOrderEscort = 3,
    kOrderSad = 4,
    kOrderSead = 5,
    kOrderCap = 6,
    kOrderPatrol = 7,
    kOrderLay = 8,
    kOrderSweep = 9,
    kOrderSar = 10,
    kOrderRecover = 11,
    kOrderHold = 12,
    kOrderFlyTo = 13,
    kOrderJump = 14,
    kOrderStandardOrbit = 15,
    kOrderEnterAtmosphere = 16,
    kOrderOtsTargetLock = 17,
    kOrderUnnamed18 = 18,
    kOrderGetDrone = 19,
    kOrderGetTeam = 20,
    kOrderGetOc = 21,
    kOrderDeployCargo = 22,
    kOrderDeployDrone = 23,
    kOrderDeployTeam = 24,
    kOrderDeployOc = 25,
    kOrderLeave = 26,
    kOrderTow = 27,
    kOrderNone = 28,
    kOrderBailOut = 29,
};

// ---- Manoeuvre (manoeuvre) ----
enum Manoeuvre : uint8_t {
    kManDrift = 0, kManBreak, kManCollide, kManEnterOrbit, kManOrbit, kManEscort, kManWayFollow,
    kManPursue, kManTargetSearch, kManLeavePlanet, kManDeployTeam, kManLevelOut, kManBeamUp,
    kManBeamDown, kManHalt, kManLand, kManWait, kManTakeoff, kManWalkAhead, kManWalkPause,
    kManWalkTurnLeft, kManWalkTurnRight, kManWalkRevBack, kManWalkRevLeft, kManWalkRevRight,
    kManLandingOps,  // 25
};

// ---- AutopilotState (autopilot) ----
enum AutopilotState : uint8_t {
    kAutoNone = 0, kAutoLand, kAutoFollow, kAutoRollAlign, kAutoPitchAlign, kAutoFixedOrbit,
    kAutoYawAlign, kAutoAvoidCollision,
};

// ---- CloakState (cloak) ----
enum CloakState : int32_t {
    kCloakOff = 0,
    kCloakFadingIn = 1,
    kCloakOn = 2,
    kCloakFadingOut = 3,
    kCloakAfterLoad = 4,  // cloaked after a load, effect not yet shown
};

// ---- damage_flags, state_bits ----
constexpr uint8_t kDamageNeutralised = 0x01;
constexpr uint8_t kDamageNeverNeutralised = 0x02;
constexpr uint8_t kStateScriptStarted = 0x04;
constexpr uint8_t kStateClearThrust = 0x10;
constexpr uint8_t kStateCloakShown = 0x20;
constexpr uint8_t kStateStrikeFlash = 0x40;
constexpr uint8_t kStateEmd = 0x80;
// ---- script_flags ----
// The object follows the player's fleet command: it goes home when the player loses that command
// by rank or by a pending court-martial.
constexpr uint8_t kScriptFleetCommand = 0x01;

constexpr int kContactCapacityMax = 24;
constexpr int kSystemLevels = 4;  // crew, weapons, flight deck, structure
constexpr int kObjectNames = 5;

// Display names of the vocabularies; "UNKNOWN" (autopilot: "UNKNOWN      ") for other values.
const char* order_name(const DynamicObject& obj);  // order 0 looks at dock_target and order_param
const char* order_kind_name(int order);            // order 0 gives "DOCK"
const char* manoeuvre_name(int manoeuvre);
const char* autopilot_name(int autopilot);         // padded with blanks to 13 characters

// ---- Sub-records ----
struct BaySlot {
    uint16_t state = 0;
    int16_t craft_kind = 0;
    RegionObject* craft = nullptr;  // the launched craft
    int32_t ready_time = 0;          // game minute at which the bay is ready
    uint8_t spare = 0;
};

struct TubeRecord {
    int32_t reload_timer = 0;  // ms
    int32_t lock_time = 0;     // ms, grows while the tube holds a lock
    RegionObject* target = nullptr;  // the third field: cleared at set-up, saved as a reference
};

struct OrdnanceEntry {
    int16_t count = 0;
    int16_t kind = 0;
};

struct TurretRecord {
    Placement placement;
    int32_t ready_count = 0;
    RegionObject* target = nullptr;
    int16_t weapon_kind = 0;
    int32_t beam_time = 0;
    int32_t reload = 0;
    int32_t timer = 0;
    Vector3d beam_start, beam_end, aim_offset;
};

struct GunMountRecord {
    int16_t weapon_kind = 0;
    int32_t beam_time = 0;
    int32_t reload = 0;
    int32_t timer = 0;
    Vector3d beam_start, beam_end, beam_offset;
};

struct StoreEntry {
    int16_t kind = 0;
    int16_t count = 0;
};

// A personal relation of an object toward another object (world/alliance.h).
struct RelationNode {
    RegionObject* other = nullptr;  // the object this relation is about
    // The older names value, a and b name the same fields.
    union { uint8_t hostile = 0; uint8_t value; };  // 1 personal enmity, 0 known without enmity
    union { int32_t grudge = 0; int32_t a; };       // friendly-fire grudge, raised and decayed by the AI review
    union { int32_t damage = 0; int32_t b; };       // damage taken from other since the last review
};

// ---- The leading fields shared by every region object ----
struct RegionObject {
    RegionObject() = default;
    RegionObject(const RegionObject&) = default;
    RegionObject(RegionObject&&) = default;
    RegionObject& operator=(const RegionObject&) = default;
    RegionObject& operator=(RegionObject&&) = default;
    virtual ~RegionObject() = default;

    RegionObject* next = nullptr;  // next object of the same region list
    uint32_t flags = 0;
    Vector3d position;
    double save_region = 0;   // written just before a save
    double save_number = 0;   // 1-based number among the region's objects with kFlagRegionObject
    uint8_t spare[8] = {};
    float radius = 0;
    ModelGroup* model_group = nullptr;  // model record of the kind's model file
    Placement placement;
    int16_t kind = 0;
    int8_t life_state = kLifeLive;
    uint8_t hit_points = 255;
    RegionRecord* region = nullptr;
    uint8_t race = 0;
    uint8_t caste = 0;
    uint8_t disabled = 0;
    SurfaceRef* attached_item = nullptr;
    zqModel* model = nullptr;
    RegionObject* home = nullptr;
    Vector3d velocity;
    ObjectData* object_data_p = nullptr;
    float thrust = 0;
    float speed = 0;
    int32_t lifetime = 0;       // ms; 0 unlimited, -1 expired, -2 struck something
    int16_t payload = 0;
    RegionObject* last_hit_by = nullptr;
    int32_t hit_timer = 0;
    Vector3d tumble_axis;
    int32_t tumble_rate = 0;    // 1/65536 turn per second
    Vector3d search_point;
    Vector3d prev_position;
    float walk_speed = 0;
    uint32_t waypoint_flag = 0; // the low byte is the player-waypoint state

    bool is_dynamic() const { return (flags & kFlagDynamic) != 0; }
    bool is_projectile() const { return (flags & kFlagProjectile) != 0; }
    bool is_live() const { return life_state == kLifeLive; }
    // This object as a DynamicObject when its flags say it is one, else null.
    DynamicObject* as_dynamic();
    const DynamicObject* as_dynamic() const;

    // The common construction of every region object: flags cleared, then bit 31; next null;
    // region, race, caste; disabled 0; model_group; model null; radius from the model record
    // when there is one; identity placement; kind; live; 255 hit points; no attached item.
    void Construct(RegionRecord* region, int16_t kind, ModelGroup* model_record, uint8_t race, uint8_t caste);
};

// Resets position, save_region, save_number and the spare bytes to zero, radius to 1.0, and
// the placement to the identity at the origin.
void object_motion_reset(RegionObject& obj);

// A short-lived shot: the leading fields, flag bit 30 set and bit 29 clear, and the weapon
// station whose manned turret fired it (1-8; 0 for every other shot), so that its hits can be
// told from the automatic turrets'. The station is not saved: a shot lives for seconds.
struct Projectile : RegionObject {
    uint8_t station = 0;
    // A manned station's shot keeps the nearest it has passed a craft (its centre to the shot's
    // path, in units), that craft's name and the pass that would have hit it (both radii), for
    // the game log's line when it misses.
    double nearest_pass = -1.0;
    double nearest_reach = 0.0;
    std::string nearest_name;
};

struct DynamicObject : RegionObject {
    int16_t craft_slot = kSlotNone;
    int16_t crew_index = -1;
    uint8_t order = kOrderStrike;
    uint8_t manoeuvre = kManPursue;
    uint8_t autopilot = kAutoFollow;
    uint8_t jink_mode = 0;
    int32_t jink_time = 0;
    int32_t order_timer = 0;
    int32_t sos_time = 0;
    RegionObject* order_target = nullptr;
    RegionObject* leader = nullptr;
    RegionObject* wing_target = nullptr;
    RegionObject* attack_target = nullptr;
    std::vector<RegionObject*> contacts;  // contact_capacity entries
    RegionObject* orbit_center = nullptr;
    RegionObject* route_gate = nullptr;
    RegionObject* tractor_target = nullptr;
    RegionObject* surface_structure = nullptr;
    Vector3d offset_point;
    RegionObject* tow_target = nullptr;
    RegionObject* towed_by = nullptr;
    RegionObject* tow_destination = nullptr;
    int32_t order_param = 0;
    int16_t route_step = 0;
    int16_t route_spare = 0;
    int32_t retarget_time = 5000;
    int32_t retarget_period = 5000;
    int32_t hold_time = 0;
    float goal_distance = 0;
    float ground_height = 76.2f;
    float steer_spare = 0;
    float steer_state[3] = {};  // pitch, roll, yaw
    int32_t target_entry = -1;
    int32_t spin[3] = {};
    int16_t turn_step[2] = {};
    Vector3d orbit_point;
    int32_t orbit_radius = 0;
    ObjectData* object_data = nullptr;  // always equal to object_data_p
    ClassRecord* class_record = nullptr;
    int32_t jump_countdown = 0;
    int32_t gun_recharge = 0;
    int32_t shield = 0;
    int32_t shield_max = 0;
    int32_t hull = 0;
    int32_t hull_max = 0;
    std::vector<int16_t> bay_links;  // one per bay launch point, -1 free
    int16_t fighter_count = 0;       // entries of bays
    int16_t ordnance_kinds = 0;      // entries of ordnance
    int16_t ordnance_total = 0;
    std::vector<BaySlot> bays;
    std::vector<TubeRecord> tubes;
    std::vector<OrdnanceEntry> ordnance;
    std::vector<TurretRecord> turrets;
    std::vector<StoreEntry> stores;  // store_count entries
    std::vector<GunMountRecord> gun_mounts;
    std::array<std::string, kObjectNames> names;
    std::vector<uint8_t> script;
    const uint8_t* script_move = nullptr;  // into script
    const uint8_t* script_action = nullptr;
    const uint8_t* script_first_handler = nullptr;
    int16_t script_length = 0;
    int16_t script_id = 0;
    int16_t script_group = 0;
    int16_t launcher_script_id = 0;
    uint8_t script_flags = 0;  // kScriptFleetCommand; cleared for every new object, not saved
    int16_t integrity = 100;
    int16_t integrity_low = 100;
    int16_t attack_count = 0;
    Vector3d formation_offset;
    int32_t effect_time = 0;
    AnomalyNode* anomaly = nullptr;
    // Construction and radar emission: nothing in the world sets these yet, so no object is shown
    // under construction and none draws a radar ring.
    int32_t build_countdown = 0;  // ms of construction left, 0 when not being built
    int32_t build_minutes = 0;    // the class's build time in game minutes, 0 none
    uint8_t radar_sweep = 0;      // radius in pixels of the radar ring it sends out, 0 none
    Vector3d break_point;
    Vector3d surface_point;
    RegionRecord* dest_region = nullptr;
    RegionRecord* home_region = nullptr;
    int32_t identification = 0x7fffffff;
    int32_t cloak = kCloakOff;
    int32_t cloak_shimmer = 0;
    int32_t cloak_detect_time = 0;
    uint8_t evade_count = 0;
    uint8_t landed = 0;
    int16_t route_region = 0;
    uint8_t route_hops = 0;
    // The pair of regions (indices) whose route search last found no way, -1 none: the
    // destination does not search it again (not in the saved game).
    int16_t route_missed_from = -1;
    int16_t route_missed_to = -1;
    int8_t aggression_level = -1;
    uint8_t store_count = 0;
    int16_t patrol_region_count = 0;
    int16_t patrol_region_index = 0;
    int16_t patrol_point_count = 0;
    int16_t patrol_point_index = 0;
    std::vector<int16_t> patrol_regions;
    std::vector<RegionObject*> patrol_points;
    int32_t task_timer = 0;
    DamageMark* damage_marks = nullptr;
    uint8_t damage_flags = 0;
    uint8_t hold_engines = 0;
    uint8_t hold_weapons = 0;
    uint8_t hold_launches = 0;
    uint8_t hold_cloak = 0;
    uint8_t invulnerable = 0;
    uint8_t neutral = 0;
    uint8_t kind_flag = 0;
    uint8_t system_level[kSystemLevels] = {100, 100, 100, 100};
    uint8_t cloak_mode = 0;
    uint8_t pod_count = 0;
    uint8_t surface_byte = 0;
    int32_t surface_word = 0;
    RegionObject* dock_target = nullptr;
    int32_t dock_time = 0;
    int32_t fly_to_time = 0;  // time limit of a fly-to order in ms; 0 or less none (not in the saved game)
    int16_t dest_region_index = -1;
    std::list<RelationNode> relations;  // newest first
    uint8_t state_bits = 0;
    int32_t reach_id = -1;
    int32_t held_item = -1;
    zqModel* weapon_model = nullptr;
    zqModel* embedded_model = nullptr;
    uint8_t person_bytes[4] = {};
    int32_t person_anim = -1;
    int32_t air = 60000;
    int32_t air_draining = 0;
    ItemManager* item_manager = nullptr;
    int8_t contact_capacity = 0;
    RegionItem* trail_item = nullptr;

    // ---- Queries ----
    bool IsFighterSlot() const { return craft_slot >= kSlotFirstFighter && craft_slot <= kSlotLastFighter; }
    bool IsShuttleSlot() const { return craft_slot >= kSlotFirstShuttle && craft_slot <= kSlotLastShuttle; }
    bool IsVehicleSlot() const { return craft_slot >= kSlotFirstVehicle && craft_slot <= kSlotLastVehicle; }
    bool IsAlterEgoSlot() const { return craft_slot == kSlotAlterEgo; }
    bool IsCommandCraft() const { return craft_slot == kSlotCommandCraft; }
    bool is_cloaked() const { return cloak == kCloakOn; }
    // The ObjectData type code is 26.
    bool is_class_kind_26() const;
    // PATROL, LAY, SWEEP or SAR.
    bool order_is_area_task() const { return order >= kOrderPatrol && order <= kOrderSar; }
    // SAD, SEAD, CAP, PATROL, LAY, SWEEP or SAR.
    bool order_seeks_targets() const { return order >= kOrderSad && order <= kOrderSar; }
    bool has_script() const { return script_length != 0; }
    RegionObject* GetOrderTarget() const { return order_target; }
    // Sets the order target; the cached route gate is dropped with it.
    void order_target_set(RegionObject* target);

    // The station point beside tow_target: behind and below it at 30 degrees, at the sum of the
    // two radii; the own position without a tow target.
    Vector3d formation_position() const;
    // tow_target is a DynamicObject whose towed_by is this object.
    bool tow_linked() const;
    // Following tow_target leads back to this object, each step towed by its predecessor.
    bool tow_cycle_check() const;
    // sos_time = 300000 for an object without a fleet slot and without a script.
    void sos_arm();
    // The same, only while sos_time, disabled and damage_flags are all nonzero.
    void sos_refresh();
    // Whether the current order lets the object take target as a combat target.
    bool order_allows_target(const RegionObject& target) const;
    // position and the placement's position become v (world units).
    void position_set(const Vector3d& v);

    // ---- Motion and ground contact (world/dyn_rep.cpp) ----
    // Turns the speed demand in thrust into velocity, moves update_position by dt ms, keeps
    // flying kinds airborne, lands, takes off and follows the ground (world/update.h).
    void motion_update(int32_t dt);
    // The player's own person (slot 66) with its jetpack on or off the ground.
    bool person_airborne() const;
    // ---- The person on foot (world/dyn_fp.cpp) ----
    // Posture 0 Stand, 1 Crouch, 2 Prone, 3 Jump, 4 Fly (forced while floating in space) into the
    // third person byte and the item manager.
    void person_posture_set(int posture);
    // Hangs a model file at the body model's node name after multiplying the node's transform by
    // transform (applied first); the previous embedded model is taken off and freed. Nothing
    // without the node; a file that does not load leaves no embedded model.
    void model_embed(const char* file, const char* node, const Matrix4& transform);
    // Fires the held item in its current mode.
    void person_fire();
    // Frees the item manager (its items come off the body first) and the embedded model; the
    // body model stays. release() and the world reset call it before the body model goes.
    void person_models_free();

    // ---- Object services the update calls ----
    void supplies_refill();
    void ordnance_reload();
    void fighters_ready();
    // ---- Turning helpers, explosions and the player's weapon release (world/guided.cpp,
    // world/launch.cpp) ----
    // Turns by |from x to| x factor (at most limit, in 1/65536 turn) about from x to: the given
    // vector, or the orientation's columns without one. kind 1..3 picks the component of from
    // (object axes) whose sign makes a signed turn negative. Returns the angle.
    int32_t turn_toward(int kind, const Vector3d& from, const Vector3d& to, float factor, int32_t limit,
                        bool is_signed, Vector3d* vector = nullptr);
    // The up axis turned toward world up (factor 400000, limit 1024); returns the angle.
    int32_t level_out();
    // The nose turned toward the direction of motion (factor 80000, limit 1024, signed).
    int32_t nose_to_velocity();
    // Advances a dying object's explosion by dt ms (its model's clock by ten times that); at the
    // blast moment the blast is thrown (blast_create). life_state becomes the explosion's age in
    // seconds of the model clock.
    void explosion_tick(int32_t dt);
    // The weapon release of the player's craft: 1 guns, 4 missile, 8 mine, 5 kind-6 release.
    // The created object, or null.
    RegionObject* LaunchWeapon(int kind);
    void cloak_begin();
    void cloak_end();
    void forget();
    int pilot_skill() const;                          // 0..100
    bool resists_tractor() const;
    void integrity_update();
    void ai_update();
    void target_list_update();
    // The step of orders PATROL, LAY, SWEEP and SAR (world/tow_dock.cpp).
    void area_task_step();
    // Orthonormalises a rotated orientation; prev_position and position become update_position.
    void position_commit();
    // Renews the keep-alive of the object's terrain references.
    void TouchSurfaceRefs();

    // ---- Damage and cloaking (world/damage.h, world/cloak.cpp) ----
    // Cargo pod stores: n entries of random item kinds bought from a random budget, count each.
    void stores_random_fill(int n, int count);
    // Cloaked at once (forgotten by the others); off at once.
    void cloak_set();
    void cloak_clear();
    // After a saved game is read: fading in or cloaked become cloaked-after-load; fading out off.
    void cloak_after_load();
    // The reaction to firing or being hit: a cloaked object shimmers; its own policy may drop it.
    void cloak_fire_check();
    void cloak_fire_policy();
    // Behaviour flag 0x4000 of the kind: a missile or torpedo.
    bool is_guided_weapon() const;

    // ---- Collision reactions ----
    // A walking person turns back from what it walked into.
    void walk_reverse();
    // Starts an evasive jink (fighters only, while the start option J leaves jinking on, unless
    // one is running): 500..1499 ms of one of ten jink modes (world/guided.cpp).
    void jink();

    // ---- AI pilot reactions ----
    void target_break();
    void target_flee();
    void wingman_promote();

    // ---- Races, castes and relations (world/alliance.h) ----
    // Does the race or caste satisfy a request code (race codes 0..18, caste codes 0..22).
    bool race_matches(int16_t code) const;
    bool caste_matches(int16_t code) const;
    // Does this object treat other as an enemy: personal enmity first, then the caste table
    // and the race matrix. count_sos nonzero lets an SOS-emitting other still count.
    bool is_hostile(const RegionObject* other, uint8_t count_sos) const;
    // Does this object treat other as a friend (the caste and race tests in this direction only).
    bool is_friendly(const RegionObject* other) const;
    // Records a personal relation about other in both objects (other's node is made only when
    // missing; a nonzero hostile marks this object's node hostile for good). Returns this
    // object's node about other, or null when other is null or not a DynamicObject. The node
    // stays valid while it is in the list.
    RelationNode* relation_add(RegionObject* other, uint8_t hostile);
    // This object's node about other, or null.
    RelationNode* relation_find(const RegionObject* other);

    // ---- Navigation and object helpers (world/navigation.h) ----
    void return_to_base();
    void jump_point_approach(RegionObject* x);
    void waypoint_next();
    void speed_step(RegionObject* target, int32_t dt);
    void brake_step(float k);
    void damage_mark_add(const Vector3d& hit_point, const Vector3d& direction);
    // Every hit mark loses the frame time; marks at 0 or below are freed.
    void damage_marks_age();
    void beam_down();
    void beam_up();
    void release();
    void gun_mounts_aim(const Placement& aim);
    int weapons_efficiency() const;  // 0..100
    // Height of the object's origin above the lowest point of its model (cached in the kind).
    float ground_offset();
    // Whether the player's orders reach the object: the fleet always; others of the player's
    // race and caste by the command scope setting.
    bool player_may_command() const;

    // ---- Docking, towing, capture and area tasks (world/tow_dock.cpp) ----
    // Docks with host: fleet craft go to the fleet's recovery, persons join a craft's crew, a
    // towed object docks too, the home bay is freed, a supply run delivers; then the object
    // vanishes or is held for dock_time ms (-1: for good).
    void dock_with(DynamicObject* host);
    // A shuttle towing anything but a fleet craft may not dock with the command craft (it says so
    // and halts or escorts host instead).
    bool dock_tow_check(DynamicObject* host);
    // The towed object may be delivered to receiver (static: tower, towed, receiver).
    static bool tow_delivery_ok(const DynamicObject* tower, const RegionObject* towed, const RegionObject* receiver);
    // Takes x in tow (null: ends the tow) toward destination with the two actions on delivery.
    void tow_start(RegionObject* x, int delivery, int follow_up, RegionObject* destination);
    // This object is captured by captor: it takes captor's side.
    void capture(DynamicObject* captor);

    // ---- Served by other parts ----
    // The object the craft heads for now: the order target, or the gate toward its region;
    // the object itself when there is none; null when the object had to halt.
    RegionObject* destination();
    // Position of destination() (the own position when there is none).
    Vector3d destination_position();
    // Entering a planet's surface region (world/arrival.cpp): nearer than 100000 beyond the two
    // radii, the object goes to the surface region the body links (or vanishes with order LEAVE);
    // 1 when the object left its region.
    int planetfall(RegionObject* planet, int32_t distance, OrderQueue* queue);
    // (world/tow_dock.cpp)
    void patrol_points_clear();
    // The patrol points of the region: its gates, stations and other structures, shuffled.
    void patrol_points_build();
};

// Exchanges the whole bodies of two objects except next and craft_slot, which stay with their
// records.
void dynamic_swap(DynamicObject& a, DynamicObject& b);

// True for the type codes of launched kinds: 5, 7, 8, 9, 18-24, 27.
bool object_data_is_launched_kind(const ObjectData& d);

// The n-th entry (from 0) of a list linked through next; null when the list is shorter.
RegionObject* object_list_nth(RegionObject* head, int n);

// The parameters of an object's kind: a DynamicObject's object_data, else object_data_p, else the
// object table's entry of its kind number; null when there is none.
const ObjectData* object_kind_data(const RegionObject* o);
// The type code of an object's kind, 0 when it has none.
int16_t object_type_code(const RegionObject* o);

// First position in [first, end) holding value, else end.
inline const int16_t* id_array_find(const int16_t* first, const int16_t* end, int16_t value) {
    for (; first != end; ++first)
        if (*first == value) return first;
    return end;
}

// ---- Saved-game images ----
constexpr size_t kProjectileImageSize = 285;
constexpr size_t kDynamicImageSize = 801;

// Appends the record's image. Pointer fields become zero slots.
void projectile_image_write(plat::ByteWriter& w, const RegionObject& obj);
void dynamic_image_write(plat::ByteWriter& w, const DynamicObject& obj);
// Reads an image over the record's fields; pointer slots are skipped and the record's own
// pointers kept. Array fields are resized to the counts read (new entries zero or null).
// False (with a message in error) when the input is short or a count is out of range; the
// record is then left unchanged.
bool projectile_image_read(plat::ByteReader& r, RegionObject& obj, std::string* error = nullptr);
bool dynamic_image_read(plat::ByteReader& r, DynamicObject& obj, std::string* error = nullptr);
