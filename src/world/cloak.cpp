/*
 * Moves a craft between its cloak states and tells other objects to drop it. cloak_begin and
 * cloak_end start timed model fades and leave the state at fading in or out, while cloak_set and
 * cloak_clear write the end states directly. A first change to kCloakOn through cloak_set also
 * calls forget, which clears the craft from the fleet, the tactical map and the other objects of
 * its region.
 */
#include "world/cloak.h"

#include "core/flight_state.h"
#include "core/game_config.h"
#include "gfx/zqModel.h"
#include "regions/region.h"
#include "player/datatables.h"
#include "regions/order_queue.h"
#include "regions/script_handlers.h"
#include "regions/transition.h"
#include "world/info_services.h"
#include "world/dynamic.h"
#include "world/world_events.h"
#include "world/fleet_craft.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "world/anomaly.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/guided.h"
#include "world/npc_weapons.h"
#include "world/probes.h"
#include "world/target_list.h"

namespace {

constexpr float kFadeSize = 100.0f;
constexpr int kFadeParticles = 100;
constexpr const char* kFadeTexture = "particle_silver.tga";

void fade_start(zqModel* model, int kind, float seconds) {
    if (!model) return;
    model->SetHyperJumpEffect(kind, kFadeSize, kFadeParticles, kFadeTexture, 0, 0, 0);
    model->SetHyperJumpDuration(seconds);
}

// Contact slots are set to null rather than erased, so the list keeps its length and readers must
// accept null entries. A guided weapon keeps x as its order target.
void forget_in(DynamicObject& o, const DynamicObject* x) {
    for (RegionObject*& c : o.contacts)
        if (c == x) c = nullptr;
    if (!o.is_guided_weapon() && o.order_target == x) {
        o.order_target_set(nullptr);
        world_missile_forget(&o);
    }
}

}  // namespace

float model_effect_progress(const zqModel* model) { return model ? model->GetHyperJumpProgress() : 1.0f; }

void model_effect_phase_set(zqModel* model, bool on) {
    if (model) model->SetEffectPhaseFlag(on ? 1 : 0);
}

void DynamicObject::cloak_begin() {
    if (cloak == kCloakFadingIn || cloak == kCloakOn) return;
    const GameConfig& cfg = game_config();
    if (cfg.GetBool("CloakFX") && (cfg.GetBool("NonPlayerFX") || this == PlayerCraft)) {
        fade_start(model, FADE_CLOAK, cloak == kCloakAfterLoad ? 0.1f : 3.0f);
        state_bits |= kStateCloakShown;
        cloak = kCloakFadingIn;  // the cloak machine completes it when the fade has run
    } else {
        cloak = kCloakOn;
    }
}

void DynamicObject::cloak_end() {
    if (anomaly) {
        cloak = kCloakOff;
        return;
    }
    if (cloak == kCloakOff || cloak == kCloakFadingOut) return;
    // cloak_begin sets this bit when it starts a fade; without it the cloak ends at once with no
    // effect.
    if (state_bits & kStateCloakShown) {
        fade_start(model, FADE_DECLOAK, 1.5f);
        cloak = kCloakFadingOut;
    } else {
        cloak = kCloakOff;
    }
}

void DynamicObject::cloak_set() {
    if (cloak == kCloakOn) return;
    cloak = kCloakOn;
    forget();
}

void DynamicObject::cloak_clear() {
    if (cloak != kCloakOff) cloak = kCloakOff;
}

// kCloakAfterLoad passes the early return in cloak_begin, so the next call there repeats the fade
// in 0.1 s instead of 3 s. A fade-out is simply finished.
void DynamicObject::cloak_after_load() {
    if (cloak == kCloakFadingIn || cloak == kCloakOn) cloak = kCloakAfterLoad;
    else if (cloak == kCloakFadingOut) cloak = kCloakOff;
}

void DynamicObject::cloak_fire_check() {
    if (IsCommandCraft() && officers_can_act(this)) return;
    if (cloak == kCloakOff || cloak == kCloakFadingOut) return;
    if (cloak == kCloakOn) target_list_invalidate();
    if (cloak_shimmer == 0) {
        cloak_shimmer = 100;
        model_effect_phase_set(model, true);
    }
    cloak_fire_policy();
}

// Bit 0x04 enables the policy, and bit 0x02 remembers an earlier call made while cloaking. Mode
// 0x04 becomes 0x06 on the first call and the cloak stays; the second call ends the cloak,
// restores 0x04 and sets both retarget times to 30000.
void DynamicObject::cloak_fire_policy() {
    if (!(cloak_mode & 0x04)) return;
    const bool cloaking = cloak == kCloakFadingIn || cloak == kCloakOn;
    if (cloak_mode & 0x02) {
        if (cloaking) cloak_end();
        cloak_mode &= static_cast<uint8_t>(~0x02);
        retarget_time = retarget_period = 30000;
    } else if (cloaking) {
        cloak_mode |= 0x02;
    }
}

void DynamicObject::forget() {
    // 1. The fleet's selections and weapon locks.
    fleet_records_forget(this, false);
    // 2. The tactical map's view history.
    world_tacops_forget(this);
    // 3. The objects of the region.
    if (!region) return;
    for (RegionObject* s = region->objects; s; s = s->next)
        if (DynamicObject* d = s->as_dynamic(); d && d != this) forget_in(*d, this);
}
