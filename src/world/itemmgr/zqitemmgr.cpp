// The person's item manager: item table, selection, firing and reloading, the DIE, the models hung
// on the body and the body animation.
#include "world/itemmgr/zqitemmgr.h"

#include <algorithm>
#include <string>

#include "core/game_exit.h"
#include "core/random.h"
#include "gfx/gfxdebug.h"
#include "gfx/zqModel.h"
#include "world/world_events.h"

namespace {

constexpr ItemMode M(int16_t kind, int32_t clip, float fire, float reload, int32_t maximum) {
    return ItemMode{kind, clip, fire, reload, maximum};
}

// The row order is the item number. Bare numbers elsewhere rely on it (0 and 1 in AttachModels, 2
// and 7 in ReloadCheck, 0..8 in the weapon cycling), so a row inserted in the middle would shift
// their meaning. A mode with stock kind -1 takes no ammunition from the stores.
const std::array<ItemRow, kManagedItems> kItems = {{
    {"WristLaser.3d", 310, "1hw", "Wristlaser", 1, {M(-1, 25, 0.8f, 0.5f, 125)},
     {"wfire", nullptr, "wlaseron", "wlaseroff", nullptr, nullptr}},
    {"Pistol.3d", 309, "1hw", nullptr, 1, {M(298, 25, 0.3f, 1.0f, 125)},
     {"pfire1", "pclip_in", "draw", "holster", nullptr, nullptr}},
    {"ZS10.3d", 311, "2hw", nullptr, 3, {M(299, 30, 0.1f, 0.7f, 150), M(297, 30, 0.1f, 0.7f, 150), M(304, 1, 1.5f, 1.0f, 2)},
     {"cfire", "cclip_in", "draw", "holster", "cmode_switch", nullptr}},
    {"BMP9.3d", 303, "2hw", "sniper", 1, {M(296, 5, 0.9f, 2.0f, 15)},
     {"sfire", "sclip_in", "draw", "holster", nullptr, nullptr}},
    {"HD4SG.3d", 306, "2hw", nullptr, 1, {M(300, 30, 0.1f, 0.7f, 150)},
     {"hd4sgfire", nullptr, "draw", "holster", nullptr, nullptr}},
    {"LR12.3d", 307, "2hw", "launcher", 1, {M(301, 1, 1.0f, 2.0f, 2)},
     {"lr12fire", nullptr, "draw", "holster", nullptr, nullptr}},
    {"SABRE.3d", 312, "2hw", nullptr, 2, {M(299, 30, 0.1f, 0.7f, 150), M(301, 1, 1.0f, 2.0f, 2)},
     {nullptr, nullptr, "draw", "holster", nullptr, nullptr}},
    {"FGrenade.3d", 304, nullptr, nullptr, 1, {M(0, 1, 1.5f, 1.0f, 2)},
     {nullptr, nullptr, "draw", "holster", nullptr, nullptr}},
    {"SGrenade.3d", 305, nullptr, nullptr, 1, {M(0, 1, 1.5f, 1.0f, 2)},
     {nullptr, nullptr, "draw", "holster", nullptr, nullptr}},
    {"BACKPACK.3d", 291, nullptr, nullptr, 0, {}, {}},
    {"DIE.3d", 292, nullptr, nullptr, 3, {M(-1, 1, 0, 0, 0), M(-1, 3, 0, 0, 0), M(-1, 2, 0, 0, 0)},
     {nullptr, nullptr, "img_on", "img_off", nullptr, nullptr}},
    {"PSU.3d", 294, nullptr, nullptr, 0, {}, {nullptr, nullptr, "shield_start", "shield_stop", nullptr, nullptr}},
    {"TDU.3d", 295, nullptr, nullptr, 0, {}, {"use_perscan", nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"PRL.3d", 308, nullptr, nullptr, 0, {}, {}},
}};

constexpr int32_t kDieFullCharge = 120;
constexpr float kBusyTime = 5.0f;
// The nodes items hang at, in the order of ItemManager::nodes_.
constexpr const char* kNodeNames[5] = {"~die", "~wristlaser", "~rholsterhip", "~imped0", "~rweapon"};
// Also indexes nodes_, hung_ and the want array of AttachModels, so all of these must keep the
// order of kNodeNames.
enum { kNodeDie, kNodeWristLaser, kNodeHolster, kNodeBackpack, kNodeWeapon };

// Throws instead of aborting, so a failed check unwinds the stack as a GameExit with exit code 1.
[[noreturn]] void assertion_failed(const char* expression) {
    throw GameExit(std::string("Assertion failed: ") + expression + ", file zqitemmgr\n", 1);
}

// Gives 0..1 as long as the generator's largest value is 32767; callers subtract half their span
// to centre the jitter on zero.
float rand_unit() { return static_cast<float>(kvl::rand()) / 32767.0f; }

bool valid_item(int item) { return item >= 0 && item < kManagedItems; }

}  // namespace

const std::array<ItemRow, kManagedItems>& item_table() { return kItems; }

// Does nothing when either pointer is null, so callers may pass a node the body lacks. The node's
// radius grows to the larger of the two and is not reduced again when the model comes off.
void model_hang(zqModel* node, zqModel* model) {
    if (!node || !model) return;
    node->AddOwnedChild(model);
    node->radius = std::max(node->radius, model->radius);
}

// ---- Interpolator ----

void Interpolator::Update(float dt) {
    if (done) return;
    // t is the fraction of the way covered: a duration of 0.2 gives rate 5, so a frame of 0.05 s
    // adds 0.25.
    t += dt * rate;
    if (t <= 1.0f) {
        current.x = start.x + (end.x - start.x) * t;
        current.y = start.y + (end.y - start.y) * t;
        current.z = start.z + (end.z - start.z) * t;
    } else {
        // Past the end the pose snaps to the exact target, so a long frame cannot overshoot it.
        current = end;
        done = 1;
    }
}

// Starts from wherever the pose is now, so a motion cut short by a new one continues without a
// jump.
void Interpolator::SetTarget(const Vector3& target, float duration) { Set(current, target, duration); }

// A zero duration places the pose at once and marks the motion done, which also avoids dividing by
// zero. Fire uses this for the recoil kick.
void Interpolator::Set(const Vector3& from, const Vector3& to, float duration) {
    if (duration != 0.0f) {
        start = from;
        end = to;
        rate = 1.0f / duration;
        t = 0.0f;
        done = 0;
    } else {
        current = to;
        done = 1;
    }
}

// ---- Set-up ----

ItemManager::ItemManager() { mode_.fill(0); }

// Body models must come off their nodes before they are deleted, or the person's model would be
// left with children that no longer exist. The nodes are plain pointers, so the person's model
// must still be alive here.
ItemManager::~ItemManager() {
    detach_all();
    free_models();
}

// Nulling each pointer lets this run again without a double delete. current_model_ points into the
// same table and has to be cleared with it.
void ItemManager::free_models() {
    for (auto& pair : models_)
        for (zqModel*& m : pair) {
            delete m;
            m = nullptr;
        }
    current_model_ = nullptr;
}

void ItemManager::detach_all() {
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (hung_[i] && nodes_[i]) nodes_[i]->RemoveChild(hung_[i]);
        hung_[i] = nullptr;
    }
}

// Starts from empty hands and keeps the pointer to the caller's stock counts, which must outlive
// its use here. Posture, speed and animation start at -1 so that the first SetPosture or SetSpeed
// counts as a change and picks an animation.
void ItemManager::Init(int16_t* stock_counts) {
    current_item_ = pending_item_ = -1;
    person_ = stock_counts;
    die_tick_ = busy_timer_ = 0;
    holster_time_ = draw_time_ = 1.0f;
    posture_ = speed_ = animation_ = -1;
    busy_ = cooling_ = pain_ = 0;
    active_ = 1;
    detach_all();
    free_models();
    for (int i = 0; i < kManagedItems; ++i) {
        // Each item is loaded twice: [0] is the model held in first person and [1] the one hung on
        // the body, since the two carry different matrices at the same time.
        for (zqModel*& m : models_[static_cast<size_t>(i)]) {
            auto* model = new zqModel();
            if (model->Load(kItems[static_cast<size_t>(i)].model, nullptr)) {
                m = model;
            } else {
                delete model;  // the slot stays empty: nothing of it is drawn or hung
            }
        }
        mode_[static_cast<size_t>(i)] = 0;
        shots_[static_cast<size_t>(i)].fill(0);
    }
    // -1 means switched off; these two items do not start in mode 0 as the others do.
    mode_[kItemDie] = -1;
    mode_[kItemScanner] = -1;
    shots_[kItemDie][0] = kDieFullCharge;
    // Where the body models sit at their nodes: the offset (the model's loaded matrix) first.
    for (int i = 0; i <= 8; ++i) {
        zqModel* m = models_[static_cast<size_t>(i)][1];
        if (!m) continue;
        m->PivotTM = Matrix4().SetTranslation(Vector3(0, 0.1f, 0.05f));
        m->SetMatrix(Matrix4());
    }
    // The wrist item sits exactly at its node, replacing the general offset set by the loop above.
    if (zqModel* m = models_[0][1]) m->PivotTM = Matrix4();
    for (int i : {7, 8})
        if (zqModel* m = models_[static_cast<size_t>(i)][1]) m->PivotTM = Matrix4().SetTranslation(Vector3(0.01f, 0, -0.03f));
    if (zqModel* m = models_[9][1]) {
        // Unlike items 0..8, this one keeps its loaded matrix and only adds a turn to it.
        Matrix4 r;
        r.RotateX(-90.0f);
        m->PivotTM.PreMultiply(r);
    }
    if (zqModel* m = models_[kItemDie][1]) {
        Vector3 at(m->PivotTM.m[12] + 0.15f, m->PivotTM.m[13] + 0.01f, m->PivotTM.m[14]);
        m->PivotTM.SetTranslation(at);
        Matrix4 r;
        r.RotateY(90.0f);
        r.RotateZ(-90.0f);
        m->PivotTM.PreMultiply(r);
    }
    // Runs last because it fills the shot counts cleared above with whole clips from the stock.
    TransferAmmo(false);
}

// Takes the hung models off the old body before looking up the new nodes. The old body must still
// exist at this call; the next AttachModels hangs the models on the new one. Null leaves the
// manager without a body.
void ItemManager::SetPersonModel(zqModel* model) {
    detach_all();
    if (model != person_model_) animation_ = -1;  // a new body plays nothing yet
    person_model_ = model;
    for (size_t i = 0; i < nodes_.size(); ++i) nodes_[i] = model ? model->FindChild(kNodeNames[i]) : nullptr;
}

// Returns a reference into the person's counts. With no person or a kind out of range it returns a
// shared dummy, zeroed on each such call, so reads give 0 and writes are lost without harm.
// Callers can therefore pass the kind -1 unchecked.
int16_t& ItemManager::stock(int kind) const {
    static int16_t none = 0;
    if (!person_ || kind < 0 || kind >= kItemStockKinds) {
        none = 0;
        return none;
    }
    return person_[kind];
}

bool ItemManager::Owned(int item) const {
    // Empty hands count as owned, so that Select(-1) can put an item away.
    if (item == -1) return true;
    if (!valid_item(item)) return false;
    return stock(kItems[static_cast<size_t>(item)].owned_kind) > 0;
}

int item_group(int item) {
    if (!valid_item(item)) return -1;
    return item <= 1 ? 0 : item <= 6 ? 1 : item <= 8 ? 2 : 3;
}

std::array<ItemGroupTally, kItemGroups> ItemManager::Groups() const {
    std::array<ItemGroupTally, kItemGroups> groups{};
    for (int item = 0; item < kManagedItems; ++item) {
        if (!Owned(item)) continue;
        ItemGroupTally& g = groups[static_cast<size_t>(item_group(item))];
        // The count before the increment is 0 just for the lowest item number of the group, which
        // becomes its first.
        if (g.count++ == 0) g.first = item;
    }
    return groups;
}

// ---- Selection and firing ----

bool ItemManager::Select(int item) {
    if (item > 13 || item < -1 || !Owned(item)) return false;
    // Returns true although nothing changes: the request was valid, but the weapon is between
    // shots, the item is already in hand or the manager is inactive.
    if (cooling_ || item == current_item_ || !active_) return true;
    pending_item_ = item;
    cooling_ = 0;
    // Blocks Fire until the draw has finished and Update sets ready_ again.
    ready_ = 0;
    if (current_item_ == -1) {
        if (item == -1) return true;
        current_item_ = item;
        current_model_ = models_[static_cast<size_t>(item)][0];
        PlaySound(item, kSoundDraw);
        state_ = kWeaponDrawing;
        interp_.SetTarget(ready_pose_, draw_time_);
        const ItemRow& row = kItems[static_cast<size_t>(item)];
        const int mode = mode_[static_cast<size_t>(item)];
        fire_timer_ = mode >= 0 && mode < row.mode_count ? row.modes[mode].fire_interval : 0.0f;
    } else {
        state_ = kWeaponHolstering;
        PlaySound(current_item_, kSoundHolster);
        interp_.SetTarget(reload_pose_, holster_time_);
    }
    return true;
}

// Steps off, mode 0, mode 1, off. Mode 2 is not part of the cycle.
void ItemManager::CycleDie() {
    int32_t& m = mode_[kItemDie];
    m = m == -1 ? 0 : m == 0 ? 1 : -1;
}

// mode -1 fires the selected mode. A shot needs the ready state, the fire interval elapsed and no
// store transfer under way; otherwise the call is ignored without a sound.
void ItemManager::Fire(int mode) {
    if (current_item_ < 0 || !active_ || state_ != kWeaponReady || cooling_ || !ready_ || busy_) return;
    const ItemRow& row = kItems[static_cast<size_t>(current_item_)];
    if (mode == -1) mode = mode_[static_cast<size_t>(current_item_)];
    // A mode of -1 (the DIE off, the scanner) or one the item lacks fires nothing.
    if (mode < 0 || mode >= row.mode_count) return;
    int32_t& r = shots_[static_cast<size_t>(current_item_)][static_cast<size_t>(mode)];
    if (r > 0 || r == kShotsUnlimited) {
        if (r != kShotsUnlimited) --r;
        // Kicks the pose to within 0.05 of the recoil pose on each axis, at once because the
        // duration is 0. Update then eases it back.
        const Vector3 jump(recoil_pose_.x + rand_unit() * 0.1f - 0.05f, recoil_pose_.y + rand_unit() * 0.1f - 0.05f,
                           recoil_pose_.z + rand_unit() * 0.1f - 0.05f);
        interp_.SetTarget(jump, 0.0f);
        state_ = kWeaponRecoil;
        cooling_ = 1;
        PlaySound(current_item_, kSoundFire);
        fire_timer_ = row.modes[mode].fire_interval;
        // Must follow the state change above: when a clip has just run out, the reload state
        // replaces the recoil.
        ReloadCheck(current_item_, mode);
    } else {
        // No row of the table names a sound for this slot, so an empty weapon is silent for now.
        PlaySound(current_item_, kSoundEmpty);
    }
}

// Shots are kept as one total, so a multiple of the clip size means a clip has just emptied: with
// clips of 30, going from 121 to 120 starts a reload. The total is not changed by the reload
// itself.
void ItemManager::ReloadCheck(int item, int mode) {
    const ItemRow& row = kItems[static_cast<size_t>(item)];
    int32_t& shots = shots_[static_cast<size_t>(item)][static_cast<size_t>(mode)];
    const int32_t clip = row.modes[mode].clip;
    if (shots == kShotsUnlimited || clip <= 0) return;
    if (shots % clip != 0) return;
    // The third mode of item 2 is refilled from the loaded shots of item 7, one for one. Its clip
    // size is 1, so this is tried after every shot.
    if (item == 2 && mode == 2 && shots_[7][0] > 0) {
        --shots_[7][0];
        ++shots;
    }
    // With nothing left there is no reload; the recoil state stands and the weapon returns to
    // ready, empty.
    if (shots >= 1) {
        interp_.SetTarget(reload_pose_, 0.2f);
        state_ = kWeaponReload1;
        ready_ = 0;
    }
}

// ---- The frame ----

void ItemManager::Update(float dt) {
    if (busy_timer_ > 0) {
        busy_timer_ -= dt;
        busy_ = 1;
    } else {
        busy_ = 0;
    }
    // A jump ends on its last frame and falls back to standing. Clearing animation_ makes
    // AnimationSelect start the new animation even if its number is the same.
    if (posture_ == FPP_Jump && person_model_ && animation_ >= 0 &&
        person_model_->GetFrame(1) >= person_model_->GetAnimationFrames(animation_) - 1) {
        posture_ = FPP_Stand;
        animation_ = -1;
        AnimationSelect();
    }
    if (person_model_) person_model_->Update(dt);
    // While inactive, the busy timer and the body animation still run, but the DIE charge, the
    // held item and the hung models stand still.
    if (!active_) return;

    int32_t& charge = shots_[kItemDie][0];
    const int die = mode_[kItemDie];
    if (die >= 0) {
        GfxLog.Write2("Discharging DIE: ", std::to_string(charge));
        die_tick_ += dt;
        // Works in steps of one second, so a long frame is caught up: 2.5 s from zero makes two
        // steps and leaves 0.5.
        while (die_tick_ > 1.0f) {
            // The clip size of a DIE mode is its drain per second: a full charge of 120 lasts 120
            // s in mode 0 and 40 s in mode 1.
            charge -= kItems[kItemDie].modes[die].clip;
            if (charge < 1) {
                mode_[kItemDie] = -1;
                GfxLog.Write("DIE Off");
                die_tick_ = 0;
            }
            die_tick_ -= 1.0f;
        }
    } else if (charge < kDieFullCharge) {
        GfxLog.Write2("Charging DIE: ", std::to_string(charge));
        die_tick_ += dt;
        while (die_tick_ > 1.0f) {
            // Recharges two units per second, so an empty charge needs about a minute.
            charge += 2;
            if (charge > kDieFullCharge) {
                charge = kDieFullCharge;
                die_tick_ = 0;
                GfxLog.Write("DIE Charged");
            }
            die_tick_ -= 1.0f;
        }
    }

    if (current_item_ >= 0) {
        current_model_ = models_[static_cast<size_t>(current_item_)][0];
        if (current_model_ && first_person_view_) current_model_->SetMatrix(view_transform_);
        const ItemRow& row = kItems[static_cast<size_t>(current_item_)];
        const int mode = mode_[static_cast<size_t>(current_item_)];
        const ItemMode* m = mode >= 0 && mode < row.mode_count ? &row.modes[mode] : nullptr;
        // The states advance only when the pose has arrived, so the interpolator is the clock of
        // drawing, holstering and reloading.
        if (interp_.IsDone()) {
            switch (state_) {
                case kWeaponHolstering:
                    // The hands must be empty before Select is called, or it would start
                    // holstering again. If the pending item is -1 or no longer owned, they stay
                    // empty.
                    current_item_ = -1;
                    current_model_ = nullptr;
                    AnimationSelect();
                    Select(pending_item_);
                    break;
                case kWeaponDrawing:
                    ready_ = 1;
                    state_ = kWeaponReady;
                    AnimationSelect();
                    break;
                case kWeaponRecoil:
                    state_ = kWeaponReady;
                    interp_.SetTarget(ready_pose_, 0.2f);
                    break;
                // Idle sway: a new random point close to the ready pose every 3 to 8 seconds.
                case kWeaponReady: {
                    const Vector3 sway(ready_pose_.x + rand_unit() * 0.04f - 0.02f,
                                       ready_pose_.y + rand_unit() * 0.02f - 0.01f,
                                       ready_pose_.z + rand_unit() * 0.02f - 0.01f);
                    interp_.SetTarget(sway, 3.0f + rand_unit() * 5.0f);
                    break;
                }
                // A reload lowers the weapon in 0.2 s, waits two halves of the reload time with
                // the clip sound between them, and raises it in 0.2 s. For item 3 with its reload
                // time of 2.0 that is about 2.4 s. It ends through the drawing state, which sets
                // ready_.
                case kWeaponReload1:
                    state_ = kWeaponReload2;
                    interp_.SetTarget(reload_pose_, m ? m->reload_time * 0.5f : 0.0f);
                    break;
                case kWeaponReload2:
                    state_ = kWeaponReload3;
                    PlaySound(current_item_, kSoundClipIn);
                    interp_.SetTarget(reload_pose_, m ? m->reload_time * 0.5f : 0.0f);
                    break;
                case kWeaponReload3:
                    state_ = kWeaponDrawing;
                    interp_.SetTarget(ready_pose_, 0.2f);
                    break;
                default:
                    break;
            }
        }
        interp_.Update(dt);
        if (current_model_ && first_person_view_) {
            current_model_->SetMatrix(view_transform_);
            Matrix4 rot = view_transform_;
            rot.ClearTranslation();
            // The pose is an offset along the view's axes, so it is turned by the view's rotation
            // alone; the view's position comes in through SetMatrix.
            current_model_->PivotTM = Matrix4().SetTranslation(rot.Transform(interp_.current) - rot.Transform(Vector3()));
            current_model_->Update(dt);
        }
        // The fire interval runs separately from the pose, so the weapon may look ready before it
        // can fire again.
        if (cooling_) {
            fire_timer_ -= dt;
            if (fire_timer_ <= 0.0f) {
                fire_timer_ = m ? m->fire_interval : 0.0f;
                cooling_ = 0;
            }
        }
    }
    AttachModels();
}

// Works out which body model belongs at each node and changes just the differences, so it is cheap
// to call every frame. A model that failed to load is null and leaves its node empty.
void ItemManager::AttachModels() {
    if (!person_model_) return;
    std::array<zqModel*, 5> want{};
    auto body = [this](int item) { return models_[static_cast<size_t>(item)][1]; };
    if (mode_[kItemDie] != -1) want[kNodeDie] = body(kItemDie);
    if (Owned(0)) want[kNodeWristLaser] = body(0);
    // The pistol shows in the holster unless it is in the hand, where the weapon node takes the
    // same model.
    if (Owned(1) && current_item_ != 1) want[kNodeHolster] = body(1);
    if (Owned(9)) want[kNodeBackpack] = body(9);
    // Item 0 stays at the wrist even when selected, so it must not be hung at the weapon node as
    // well.
    if (current_item_ >= 0 && current_item_ != kItemDie && current_item_ != 0 && current_item_ != kItemScanner)
        want[kNodeWeapon] = body(current_item_);
    // Take off first, so that a model moving from one node to another is never hung twice.
    for (size_t i = 0; i < want.size(); ++i)
        if (hung_[i] && hung_[i] != want[i]) {
            if (nodes_[i]) nodes_[i]->RemoveChild(hung_[i]);
            hung_[i] = nullptr;
        }
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] && hung_[i] != want[i] && nodes_[i]) {
            model_hang(nodes_[i], want[i]);
            hung_[i] = want[i];
        }
}

// ---- Animation ----

int ItemManager::SetPosture(int posture) {
    if (posture < FPP_Stand || posture > FPP_Fly) assertion_failed("fpp >= FPP_Stand && fpp <= FPP_Fly");
    if (posture != posture_) {
        posture_ = posture;
        AnimationSelect();
    }
    return animation_;
}

int ItemManager::SetSpeed(int speed) {
    if (speed < FPS_Stop || speed > FPS_Run) assertion_failed("fps >= FPS_Stop && fps <= FPS_Run");
    if (speed != speed_) {
        speed_ = speed;
        AnimationSelect();
    }
    return animation_;
}

void ItemManager::SetPain(bool on) {
    if (pain_ == static_cast<uint8_t>(on)) return;
    pain_ = on ? 1 : 0;
    AnimationSelect();
}

// Builds an animation name from posture, movement and held item and looks it up in the body.
// Walking upright with item 3 tries "Walksniper", then "Walk2hw"; crouching still with it tries
// "CrouchReadysniper", then "CrouchReady2hw". Pain leaves out the held item: "CrouchPain" or
// "RunPain".
void ItemManager::AnimationSelect() {
    static constexpr const char* kPostures[5] = {"Stand", "Crouch", "Prone", "Jump", "Fly"};
    const int posture = posture_ < 0 ? 0 : posture_;
    const int speed = speed_ < 0 ? 0 : speed_;
    std::string name = speed != FPS_Run ? kPostures[posture] : "";
    int found = -1;
    auto look = [this](const std::string& n) { return person_model_ ? person_model_->FindAnimation(n.c_str()) : -1; };
    if (pain_) {
        if (speed == FPS_Run) name = "Run";
        name += "Pain";
        found = look(name);
    } else {
        const int held = current_item_;
        bool searched = false;
        if (posture != FPP_Jump) {
            if (speed == FPS_Stop) {
                name += held == -1 || held == kItemDie || held == kItemScanner ? "Idle" : "Ready";
            } else if (speed == FPS_Walk) {
                name = name == "Stand" ? std::string("Walk") : name + "Walk";
            } else {
                name = "Run";
            }
            if (held >= 0) {
                const ItemRow& row = kItems[static_cast<size_t>(held)];
                if (row.suffix) {
                    found = look(name + row.suffix);
                    searched = found >= 0;
                    if (found >= 0) name += row.suffix;
                }
                if (found < 0 && row.group) name += row.group;
            }
        }
        // Skipped when the item's own variant was found, since the name then needs no second
        // lookup.
        if (!searched) found = look(name);
    }
    if (found >= 0) {
        // An animation already playing is left alone, so repeated calls do not restart it. If none
        // is found, the old one goes on.
        if (found != animation_) {
            animation_ = found;
            if (person_model_) person_model_->SetAnimation(found, posture != FPP_Jump ? 1 : 0);
        }
    } else {
        GfxLog.Write2("IM: Can't find animation ", name);
    }
}

// ---- Stores and sounds ----

void ItemManager::LoadFromStores() {
    busy_timer_ = kBusyTime;
    busy_ = 1;
    TransferAmmo(false);
}

void ItemManager::UnloadToStores() {
    busy_timer_ = kBusyTime;
    busy_ = 1;
    TransferAmmo(true);
}

// Moves whole clips between the weapons and the stock. Items that share a stock kind, such as 2
// and 6, are served in item order, so the lower number fills up first.
void ItemManager::TransferAmmo(bool to_stock) {
    if (!person_) return;
    for (int i = 0; i < kManagedItems; ++i) {
        const ItemRow& row = kItems[static_cast<size_t>(i)];
        for (int m = 0; m < row.mode_count; ++m) {
            const ItemMode& mode = row.modes[m];
            if (mode.stock_kind < 0 || mode.clip <= 0) continue;
            int32_t& shots = shots_[static_cast<size_t>(i)][static_cast<size_t>(m)];
            if (shots == kShotsUnlimited) continue;
            int16_t& count = stock(mode.stock_kind);
            if (to_stock) {
                const int32_t n = shots / mode.clip;
                // Loose shots stay in the weapon: 30 shots with clips of 25 return one clip and
                // keep 5.
                shots -= n * mode.clip;
                // The stock is 16 bits wide, so the count stops at 32767 instead of wrapping to a
                // negative number.
                count = static_cast<int16_t>(std::min<int32_t>(0x7fff, count + n));
            } else {
                const int32_t room = (mode.maximum - shots) / mode.clip;
                // With 30 of 125 shots and clips of 25 there is room for 3 clips; a stock of 5
                // then drops to 2 and the weapon holds 105. The lower bound of 0 covers a weapon
                // above its maximum, which AddAmmo can cause.
                const int32_t n = std::max<int32_t>(0, std::min<int32_t>(count, room));
                shots += n * mode.clip;
                count = static_cast<int16_t>(count - n);
            }
        }
    }
}

void ItemManager::PlaySound(int item, int slot) {
    if (!valid_item(item) || slot < 0 || slot > kSoundEmpty) return;
    const ItemRow& row = kItems[static_cast<size_t>(item)];
    const char* name = row.sounds[slot];
    if (!name) return;
    std::string file = name;
    // Items with several modes have one fire sound per mode, numbered by the selected mode: item 2
    // in mode 1 plays "cfire1.wav".
    if (slot == kSoundFire && row.mode_count > 1) file += std::to_string(mode_[static_cast<size_t>(item)]);
    file += ".wav";
    world_effect_play(file.c_str(), nullptr, nullptr, 0.0f, 1.0f);
}

// ---- Further operations ----

void ItemManager::Reset() {
    if (!person_) assertion_failed("person != 0");
    for (auto& s : shots_) s.fill(0);
    for (const ItemRow& row : kItems) {
        stock(row.owned_kind) = 0;
        // Modes without a stock kind pass -1 here and write to the dummy count of stock().
        for (int m = 0; m < row.mode_count; ++m) stock(row.modes[m].stock_kind) = 0;
    }
}

// Moves items 0..8 with their loaded shots from src; the clips in the stock of src stay there.
// Both managers need a person.
void ItemManager::TakeOver(ItemManager& src) {
    if (!person_) assertion_failed("person != 0");
    if (!src.person_) assertion_failed("src.person != 0");
    for (int i = 0; i <= 8; ++i) {
        if (!src.Owned(i)) continue;
        GiveItem(i);
        src.TakeItem(i);
        const ItemRow& row = kItems[static_cast<size_t>(i)];
        for (int m = 0; m < row.mode_count; ++m) {
            int32_t& from = src.shots_[static_cast<size_t>(i)][static_cast<size_t>(m)];
            int32_t& to = shots_[static_cast<size_t>(i)][static_cast<size_t>(m)];
            if (from == kShotsUnlimited || to == kShotsUnlimited) continue;
            // Shots above the maximum are dropped: 100 and 50 with a maximum of 125 give 125, and
            // src is left with 0.
            to = std::min(row.modes[m].maximum, to + from);
            from = 0;
        }
    }
    TransferAmmo(false);
}

void ItemManager::GiveItem(int item) {
    if (!valid_item(item)) return;
    int16_t& c = stock(kItems[static_cast<size_t>(item)].owned_kind);
    // Ownership is a count, but a second copy adds nothing: an existing count stays as it is.
    if (c < 1) c = 1;
}

void ItemManager::TakeItem(int item) {
    if (!valid_item(item)) return;
    stock(kItems[static_cast<size_t>(item)].owned_kind) = 0;
}

void ItemManager::AddAmmo(int item, int mode, int n) {
    if (!valid_item(item) || mode < 0 || mode >= kItemModes) return;
    int32_t& s = shots_[static_cast<size_t>(item)][static_cast<size_t>(mode)];
    // Not limited to the mode's maximum; the transfer below merely adds no clips while the weapon
    // is full.
    if (s != kShotsUnlimited) s += n;
    TransferAmmo(false);
}

// A total that is a multiple of the clip size means a full clip, not an empty one: with clips of
// 30, 150 gives 30, 31 gives 1 and 0 gives 0. A mode the item lacks ends the game through the
// assertion, unless its shots are unlimited.
int ItemManager::ShotsInClip(int item, int mode) const {
    if (!valid_item(item) || mode < 0 || mode >= kItemModes) return 0;
    const int32_t shots = shots_[static_cast<size_t>(item)][static_cast<size_t>(mode)];
    if (shots == kShotsUnlimited) return shots;
    const int32_t clip = mode < kItems[static_cast<size_t>(item)].mode_count ? kItems[static_cast<size_t>(item)].modes[mode].clip : 0;
    if (clip == 0) assertion_failed("clipSize != 0");
    const int32_t in = shots % clip;
    return in == 0 && shots > 0 ? clip : in;
}

// Full clips besides the one in use, matching ShotsInClip: 31 shots with clips of 30 give 1, 30
// give 0. For items 7 and 8 it is the number of shots itself, and -1 means that clips do not
// apply.
int ItemManager::ClipsLeft(int item, int mode) const {
    if (!valid_item(item) || mode < 0 || mode >= kItemModes) return -1;
    const int32_t shots = shots_[static_cast<size_t>(item)][static_cast<size_t>(mode)];
    const ItemRow& row = kItems[static_cast<size_t>(item)];
    const int32_t clip = mode < row.mode_count ? row.modes[mode].clip : 0;
    if (shots == kShotsUnlimited || clip == 0) return -1;
    if (item == 7 || item == 8) return shots;
    return std::max(0, (shots - 1) / clip);
}

void ItemManager::NextMode() {
    if (current_item_ < 0 || current_item_ == kItemDie || current_item_ == kItemScanner) return;
    const ItemRow& row = kItems[static_cast<size_t>(current_item_)];
    if (row.mode_count < 2) return;
    int32_t& m = mode_[static_cast<size_t>(current_item_)];
    m = (m + 1) % row.mode_count;
    PlaySound(current_item_, kSoundModeSwitch);
}

// Takes the next owned item above the current one within 0..8, then wraps to the lowest. Empty
// hands or an item above 8 start from the bottom. With a single weapon the search ends at that
// weapon and Select changes nothing.
void ItemManager::NextWeapon() {
    const int from = current_item_ < 0 || current_item_ > 8 ? -1 : current_item_;
    for (int i = from + 1; i <= 8; ++i)
        if (Owned(i)) {
            Select(i);
            return;
        }
    for (int i = 0; i <= 8; ++i)
        if (Owned(i)) {
            Select(i);
            return;
        }
}

void ItemManager::PrevWeapon() {
    // 9 lies one past the last weapon, so the search from empty hands begins at item 8.
    const int from = current_item_ < 0 || current_item_ > 8 ? 9 : current_item_;
    for (int i = from - 1; i >= 0; --i)
        if (Owned(i)) {
            Select(i);
            return;
        }
    for (int i = 8; i >= 0; --i)
        if (Owned(i)) {
            Select(i);
            return;
        }
}

float ItemManager::SpeedFactor() const { return Owned(2) && Owned(3) ? 1.3f : 1.0f; }

void ItemManager::SetActive(bool on) {
    active_ = on ? 1 : 0;
    if (!on) {
        current_item_ = -1;
        current_model_ = nullptr;
        ready_ = 0;
        // Needed here because Update returns before AttachModels while inactive, and the weapon
        // would stay in the body's hand. Switching on again leaves the hands empty until the next
        // Select.
        AttachModels();
    }
}

void ItemManager::DrawHeld() {
    if (draw_held_ && current_model_) current_model_->Draw(0, 1);
}

uint8_t ItemManager::ItemFlag(int item) const { return valid_item(item) ? item_flags_[static_cast<size_t>(item)] : 0; }

void ItemManager::SetItemFlag(int item, uint8_t value) {
    if (valid_item(item) && Owned(item)) item_flags_[static_cast<size_t>(item)] = value;
}

// May return kShotsUnlimited, which callers must not treat as a count; 0 stands for empty hands or
// an item that is switched off.
int ItemManager::CurrentShots() const {
    if (current_item_ < 0) return 0;
    const int mode = mode_[static_cast<size_t>(current_item_)];
    return mode >= 0 && mode < kItemModes ? shots_[static_cast<size_t>(current_item_)][static_cast<size_t>(mode)] : 0;
}

void ItemManager::StepSight() {
    if (current_item_ == 2) sight_step_ = (sight_step_ + 1) % 3;
}
