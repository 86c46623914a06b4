// The system icons of the CVD's damage page: a tint per craft kind from the state of the systems
// behind an icon, and the zoom of the icon of a system just hit.
#include <algorithm>

#include "controls/info.h"
#include "core/flight_state.h"
#include "core/frame_clock.h"
#include "core/mathlib.h"
#include "hud/animate.h"
#include "hud/g2d.h"
#include "hud/hud_cvd.h"
#include "hud/hud_panel.h"
#include "player/assetmgr.h"
#include "player/player.h"
#include "world/dynamic.h"
#include "world/fleet_craft.h"

namespace {

Bitmap* icon_sheet() { return texture_load("zqicons5.tga", kImageTga, kFormat8888); }

// The record of system `system` of the player craft's own systems for a craft kind; null outside
// the craft's systems.
const SystemRecord* own_record(int kind, int system) {
    FleetCraftRecord* c = cvd_craft();
    // A negative system is refused here, before the cast to size_t below. Null is the common
    // answer for "nothing to show", and craft_icon_tint and icon_tint_command both accept it.
    if (!gamer || !c || system < 0) return nullptr;
    const auto i = static_cast<size_t>(craft_slot_index(c->craft_slot));
    const auto s = static_cast<size_t>(system);
    switch (kind) {
        case kCvdFighter: return s < kFighterSystems && i < 16 ? &gamer->FlightCraft[i].Systems[s] : nullptr;
        case kCvdShuttle: return s < kShuttleSystems && i < 16 ? &gamer->Shuttles[i].Systems[s] : nullptr;
        case kCvdOther: return s < kAtvSystems && i < 16 ? &gamer->GroundVehicles[i].Systems[s] : nullptr;
        // Own-ship systems form a single set, so the slot index plays no part and only the system
        // number is range-checked.
        default: return s < kShipSystemCount ? &gamer->ShipSystems[s] : nullptr;
    }
}

// The test for a negative last_damaged_system keeps a craft with no hit recorded from matching a
// negative system number.
bool flash_on(int system) {
    const FleetCraftRecord* c = cvd_craft();
    return c && c->last_damaged_system >= 0 && c->last_damaged_system == system;
}

void small_craft_icon(int kind, int x, int y, int w, int h, int cell, int system) {
    system_icon_draw(x, y, w, h, craft_icon_tint(kind, system), cell, flash_on(system));
}

}  // namespace

// From 90 up the tint is normal and from 26 to 89 it is the warning tint. Below 26 it alternates
// with the blink phase between normal and the caller's low tint, so 26 is steady and 25 flashes.
uint32_t icon_tint_condition(int c, bool blink, uint32_t low) {
    if (c >= 90) return kIconNormal;
    if (c >= 26) return kIconWarning;
    return blink ? kIconNormal : low;
}

// Grey covers three cases: no record, no asset class, or a class without this system. The class
// test matters because a record can exist for a system the craft doesn't carry.
uint32_t craft_icon_tint(int kind, int system) {
    const AssetClass* a = craft_asset(cvd_craft());
    const SystemRecord* r = own_record(kind, system);
    if (!r || !a || !a->HasSystem(system)) return kIconGrey;
    return icon_tint_condition(r->Condition(), hud_blink_phase(), kind == kCvdFighter ? kIconCritical : kIconFaint);
}

// The worst system decides the tint: conditions 95 and 40 give the warning tint of 40. A system
// under repair overrides that wherever it stands in the list, because the loop returns at once.
// Null entries are skipped, and a list with nothing else gives grey.
uint32_t icon_tint_command(const std::vector<const SystemRecord*>& systems, bool blink) {
    int lowest = 100;
    bool any = false;
    for (const SystemRecord* s : systems) {
        if (!s) continue;
        if (s->Status() == SYSTEM_UNDER_REPAIR) return blink ? kIconNormal : kIconRepair;
        any = true;
        lowest = std::min(lowest, s->Condition());
    }
    return any ? icon_tint_condition(lowest, blink, kIconFaint) : kIconGrey;
}

void system_icon_cc(int x, int y, int w, int h, int cell, const std::vector<int>& systems) {
    const AssetClass* a = gamer ? gamer->GetAssetClass() : nullptr;
    std::vector<const SystemRecord*> present;
    bool zoom = false;
    for (int s : systems) {
        present.push_back(a && a->HasSystem(s) ? own_record(kCvdCommand, s) : nullptr);
        zoom = zoom || flash_on(s);
    }
    system_icon_draw(x, y, w, h, icon_tint_command(present, hud_blink_phase()), cell, zoom);
}

void system_icon_fighter(int x, int y, int w, int h, int cell, int system) {
    small_craft_icon(kCvdFighter, x, y, w, h, cell, system);
}
void system_icon_shuttle(int x, int y, int w, int h, int cell, int system) {
    small_craft_icon(kCvdShuttle, x, y, w, h, cell, system);
}
void system_icon_other(int x, int y, int w, int h, int cell, int system) {
    small_craft_icon(kCvdOther, x, y, w, h, cell, system);
}

// Moves the rectangle from its resting place (t = 0) towards the clip rectangle (t = 500), centre
// and size separately. With x 100, w 24, clip 0 to 300 and t 250, the centre goes from 112 to 131,
// w becomes 162 and x becomes 50. The old centre must be taken before w and h change, and x and y
// set after.
void icon_zoom_rect(int& x, int& y, int& w, int& h, int cl, int ct, int cr, int cb, int t) {
    const int cx = x + w / 2, cy = y + h / 2;
    const int nx = cx + muldiv_saturate((cl + cr) / 2 - cx, t, 500);
    const int ny = cy + muldiv_saturate((ct + cb) / 2 - cy, t, 500);
    w += muldiv_saturate(cr - cl - w, t, 500);
    h += muldiv_saturate(cb - ct - h, t, 500);
    x = nx - w / 2;
    y = ny - h / 2;
}

// Drawing also runs the zoom's clock: each call with zoom set takes one frame time off
// last_damaged_time in the craft record. The icon therefore shrinks from the clip rectangle back
// to its place, and a hit system should be drawn once per frame.
void system_icon_draw(int x, int y, int w, int h, uint32_t tint, int cell, bool zoom) {
    FleetCraftRecord* c = cvd_craft();
    if (zoom && c && c->last_damaged_time != 0) {
        c->last_damaged_time = std::max(0, c->last_damaged_time - Clock.frame_time);
        if (const int t = c->last_damaged_time; t != 0) {
            // The current clip is the zoom's largest extent, so the page has to set its clip
            // before drawing icons, as hud_damage_page does.
            const G2dClip clip = g2d_clip_save();
            icon_zoom_rect(x, y, w, h, clip.left, clip.top, clip.right, clip.bottom, t);
        }
    }
    g2d_sprite_frame(x, y, x + w, y + h, tint, cell, 32, 32, 8, 21, icon_sheet());
}
