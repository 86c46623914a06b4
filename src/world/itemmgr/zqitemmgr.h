// The items a person on foot carries (world/dyn_fp.h): one ItemManager per person owns the
// fourteen item models (a first-person and a body model each), the shots loaded in every weapon
// mode, the choice of the held item with its draw and holster timing, firing and reloading with
// their sounds, the DIE's charge, the item models hung on the person's body model and the body
// animation chosen from posture, speed and held item. Sounds go out through world_effect_play
// (world/world_events.h); "owned" means a count above 0 in the person's stock of int16 counts by
// item kind. The view transform, first-person byte and draw-held byte keep the constructor's
// values (identity, unset) until a view that shows the first-person weapon sets them.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/gfxmath.h"
#include "player/crew_member.h"

class zqModel;

// Moves a point from a start to an end over a duration (seconds).
struct Interpolator {
    Vector3 current;
    float t = 0.0f;
    float rate = 0.0f;  // 1 / duration
    Vector3 start, end;
    uint8_t done = 1;

    void Update(float dt);
    // From the current point to target; a duration of 0 jumps there at once (and is done).
    void SetTarget(const Vector3& target, float duration);
    void Set(const Vector3& from, const Vector3& to, float duration);
    bool IsDone() const { return done != 0; }
};

constexpr int kManagedItems = 14;
constexpr int kItemModes = 4;
constexpr int32_t kShotsUnlimited = -999;
constexpr int kItemDie = 10;
constexpr int kItemScanner = 12;
constexpr int kItemStockKinds = kCrewItemCount;  // item kinds a stock table holds (int16 counts)

enum PersonPosture : int32_t { FPP_Stand = 0, FPP_Crouch = 1, FPP_Prone = 2, FPP_Jump = 3, FPP_Fly = 4 };
enum PersonSpeed : int32_t { FPS_Stop = 0, FPS_Walk = 1, FPS_Run = 2 };
enum WeaponState : int32_t {
    kWeaponReady = 0,
    kWeaponHolstering = 1,
    kWeaponDrawing = 2,
    kWeaponRecoil = 4,
    kWeaponReload1 = 5,
    kWeaponReload2 = 6,
    kWeaponReload3 = 7,
};
// Sound slots of an item row.
enum ItemSoundSlot : int { kSoundFire = 0, kSoundClipIn = 1, kSoundDraw = 2, kSoundHolster = 3, kSoundModeSwitch = 4,
                           kSoundEmpty = 5 };

struct ItemMode {
    int16_t stock_kind = -1;  // stock item kind of its spare clips, -1 none
    int32_t clip = 0;         // shots per clip; the DIE: charge drained per second
    float fire_interval = 0;  // seconds
    float reload_time = 0;    // seconds
    int32_t maximum = 0;      // most shots loaded
};

struct ItemRow {
    const char* model;
    int16_t owned_kind;    // the stock item kind that stands for owning the item
    const char* group;     // animation group, null none
    const char* suffix;    // animation suffix, null none
    int mode_count;
    ItemMode modes[kItemModes];
    const char* sounds[6];  // fire, clip in, draw, holster, mode switch, empty; null none
};

// The groups of items a person carries, by item index: 0 one-handed weapons (items 0-1, the
// "1hw" rows), 1 two-handed weapons (2-6, "2hw"), 2 grenades (7-8), 3 equipment (9-13); -1
// outside the table.
constexpr int kItemGroups = 4;
int item_group(int item);
// One group as a person has it: how many of its items are owned, and the first owned (-1 none).
struct ItemGroupTally {
    int count = 0;
    int first = -1;
};

// Hangs model at node (it stays its owner's, not freed with the node). A node whose name begins
// with '~' has no box of its own, so drawing would cull it and whatever hangs there: the node
// takes the model's radius.
void model_hang(zqModel* node, zqModel* model);

// The fourteen item rows (index 0..13).
const std::array<ItemRow, kManagedItems>& item_table();

struct ItemManager {
    ItemManager();
    virtual ~ItemManager();
    ItemManager(const ItemManager&) = delete;
    ItemManager& operator=(const ItemManager&) = delete;

    // Loads the item models (a failed load leaves that slot empty), sets the attach offsets of the
    // body models, the DIE charge 120, and loads shots from stock (kItemStockKinds counts).
    void Init(int16_t* stock);
    // The person's body model (the items hang at its nodes); models hung on a previous one are
    // taken off it first. Null lets go of the body.
    void SetPersonModel(zqModel* model);
    // Starts holstering the held item and then drawing item (-1 only holsters). False when the
    // item is above 13 or not owned.
    bool Select(int item);
    // DIE mode -1 (off) -> 0 -> 1 -> -1.
    void CycleDie();
    int DieMode() const { return mode_[kItemDie]; }
    // Fires the current item in mode (-1: its current mode).
    void Fire(int mode);
    // Advances timers, the DIE, the weapon state and the models by dt seconds.
    void Update(float dt);
    // The current item while it is ready, else -1.
    int CurrentItem() const { return ready_ ? current_item_ : -1; }
    // Set the posture (FPP_*) or speed (FPS_*) and choose the animation; returns its index (-1
    // none). Out of range: GameExit with the assertion's text.
    int SetPosture(int posture);
    int SetSpeed(int speed);
    void SetPain(bool on);
    // Busy for 5 s, then shots move from or to the stock.
    void LoadFromStores();
    void UnloadToStores();
    // Whole clips move between the weapons and the stock.
    void TransferAmmo(bool to_stock);
    // Plays the item's sound of that slot (kSound*) through world_effect_play at volume 1.0.
    void PlaySound(int item, int slot);
    // Hangs the item models at the body model's nodes as the items are owned and held.
    void AttachModels();
    // Chooses the body animation from posture, speed, pain and the held item.
    void AnimationSelect();

    // ---- Further operations ----
    void Reset();                          // all shots 0, every item's and mode's stock count 0
    void TakeOver(ItemManager& src);       // src's items 0..8 and loaded shots move here
    void GiveItem(int item);               // stock count of the item's kind at least 1
    void TakeItem(int item);               // stock count of the item's kind 0
    void AddAmmo(int item, int mode, int n);
    int ShotsInClip(int item, int mode) const;
    int ClipsLeft(int item, int mode) const;
    void NextMode();
    void NextWeapon();
    void PrevWeapon();
    float SpeedFactor() const;
    void SetActive(bool on);
    void DrawHeld();
    uint8_t ItemFlag(int item) const;
    void SetItemFlag(int item, uint8_t value);
    bool Cooling() const { return cooling_ != 0; }
    int CurrentMode() const { return current_item_ >= 0 ? mode_[current_item_] : -1; }
    int CurrentShots() const;
    void StepSight();
    bool Owned(int item) const;
    // The four item groups (item_group) as this person owns them.
    std::array<ItemGroupTally, kItemGroups> Groups() const;

    // ---- State (read by tests and the person code) ----
    int State() const { return state_; }
    int RawCurrentItem() const { return current_item_; }
    int PendingItem() const { return pending_item_; }
    int Shots(int item, int mode) const { return shots_[item][mode]; }
    void SetShots(int item, int mode, int n) { shots_[item][mode] = n; }
    int Mode(int item) const { return mode_[item]; }
    void SetMode(int item, int mode) { mode_[item] = mode; }
    int DieCharge() const { return shots_[kItemDie][0]; }
    int Posture() const { return posture_; }
    int Speed() const { return speed_; }
    int Animation() const { return animation_; }
    bool Ready() const { return ready_ != 0; }
    bool Busy() const { return busy_ != 0; }
    int SightStep() const { return sight_step_; }
    zqModel* FirstPersonModel(int item) const { return models_[item][0]; }
    zqModel* BodyModel(int item) const { return models_[item][1]; }
    zqModel* PersonModel() const { return person_model_; }
    const int16_t* Stock() const { return person_; }

private:
    int16_t& stock(int kind) const;
    void ReloadCheck(int item, int mode);
    void detach_all();
    void free_models();

    std::array<std::array<zqModel*, 2>, kManagedItems> models_{};
    int16_t* person_ = nullptr;
    int32_t current_item_ = -1;
    int32_t pending_item_ = -1;
    int32_t state_ = kWeaponReady;
    uint8_t ready_ = 0;
    uint8_t active_ = 0;
    uint8_t cooling_ = 0;
    uint8_t first_person_view_ = 0;
    uint8_t draw_held_ = 0;
    uint8_t busy_ = 0;
    uint8_t pain_ = 0;
    float fire_timer_ = 0;
    int32_t sight_step_ = 0;
    Interpolator interp_;
    Vector3 ready_pose_, recoil_pose_, reload_pose_;
    float holster_time_ = 1.0f, draw_time_ = 1.0f;
    zqModel* current_model_ = nullptr;
    Matrix4 view_transform_;
    std::array<uint8_t, kManagedItems> item_flags_{};
    std::array<std::array<int32_t, kItemModes>, kManagedItems> shots_{};
    std::array<int32_t, kManagedItems> mode_{};
    float die_tick_ = 0;
    float busy_timer_ = 0;
    int32_t posture_ = -1;
    int32_t speed_ = -1;
    int32_t animation_ = -1;
    zqModel* person_model_ = nullptr;
    // The five nodes items hang at ("~die", "~wristlaser", "~rholsterhip", "~imped0",
    // "~rweapon"), found when the body model is set, and the model hung at each.
    std::array<zqModel*, 5> nodes_{};
    std::array<zqModel*, 5> hung_{};
};
