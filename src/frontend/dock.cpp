/*
 * Runs a docked player's stay at a station. dock_loop alternates between the station's picture,
 * shown by DockScreen, and a nested front-end entry for the management screens, until the result
 * asks for neither. DockScreen turns a click or key into a number and, before returning it, makes
 * the ship's crew match: going to management takes the station's people on, any other result
 * releases them. These steps work on the shared player record gamer, and LocationKind decides
 * whether the base counts as a starbase.
 */
#include "frontend/dock.h"

#include <strings.h>

#include <cstdio>

#include "core/flight_state.h"
#include "core/game_log.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_screen.h"
#include "frontend/fe_widgets.h"
#include "frontend/frontend.h"
#include "platform/kit2d.h"
#include "player/assetmgr.h"
#include "player/compartment.h"
#include "player/crew_member.h"
#include "player/launch_bases.h"
#include "player/pl_fatal.h"
#include "player/pl_system.h"
#include "player/player.h"
#include "sound/sndFXMgr.h"

namespace {

constexpr int kRepairUnitFirst = 20, kRepairUnitEnd = 30;  // engineer slots of the station's crew
constexpr int kDetentionRoom = 19;

// The player record keeps ownership of the returned crew member. An empty slot gives null, so
// callers test for it before use.
CrewMember* engineer_slot(PlayerRecord& p, int slot) {
    return p.Crew[static_cast<size_t>(kCrewSystemEngineers + slot)].get();
}

// A negative page number means there is no page to erase, as can be the case when a loop ends.
void page_black() {
    auto& kit = plat::kit2d();
    if (kit.page() < 0) return;
    kit.vb_open(kit.page());
    kit.erase();
}

// Runs for a hot spot and answers 0 unless button 1 is down on a spot with an event and a real
// value. The highlight is updated first, so it follows the mouse without a click too.
int32_t dock_button(HotSpot spot) {
    hover_highlight(spot);
    if (spot.event == 0 || MouseButtonState != 1 || spot.value == -1) return 0;
    return spot.value;
}

}  // namespace

const char* station_picture(const std::string& key) {
    static const struct { const char* key; const char* picture; } kPictures[] = {
        {"SSTAT1", "STATION01.BMP"},  {"SSTAT2", "STATION02.BMP"}, {"SSTAT3", "STATION03.BMP"},
        {"SSTAT4", "STATION04.BMP"},  {"SSTAT5", "STATION05.BMP"}, {"SSTAT6", "STATION06.BMP"},
        {"SSTAT7", "STATION07.BMP"},  {"SSTAT8", "STATION08.BMP"}, {"GAMMULA_", "STATION09.BMP"},
        {"VIDEZOHQ", "STATION10.BMP"}, {"NEWAMERICA", "STATION11.BMP"}, {"SBASE1", "STARBASE01.BMP"},
        {"SBASE2", "STARBASE02.BMP"}, {"SBASE3", "STARBASE03.BMP"}, {"SBASE4", "STARBASE04.BMP"},
        {"SBASE5", "STARBASE05.BMP"}, {"SBASE6", "STARBASE06.BMP"}, {"SBASE7", "STARBASE07.BMP"},
        {"SBASE8", "STARBASE08.BMP"},
    };
    for (const auto& p : kPictures)
        if (strcasecmp(p.key, key.c_str()) == 0) return p.picture;
    return nullptr;
}

const char* dock_picture(const PlayerRecord& player) {
    const LaunchBaseRow* found = nullptr;
    // The table ends at the row without a base name; the first match stops the search.
    for (const LaunchBaseRow* r = launch_bases; r->launch_base && !found; ++r)
        if (strcasecmp(r->launch_base, player.DockLocation.c_str()) == 0) found = r;
    if (!found) throw assertion_failed_error("found != false");
    // A row without a picture key is looked up as an empty text, because a std::string must not be
    // built from null.
    const char* file = station_picture(found->picture ? found->picture : "");
    if (!file) throw assertion_failed_error("file != 0");
    return file;
}

void dock_crew_take_on(PlayerRecord& p) {
    const AssetClass* cls = p.GetAssetClass();
    // Without an asset class no slot counts as staffed, so only the repair units are touched
    // below.
    const int staffed = cls ? static_cast<int>(cls->CrewComplement(kCrewSyseng).capacity) : 0;
    Compartment* room = p.Compartments ? p.Compartments->Nth(kCompartmentPlanet) : nullptr;
    for (int slot = 0; slot < kRepairUnitEnd; ++slot) {
        CrewMember* m = engineer_slot(p, slot);
        if (!m) continue;
        if (slot >= kRepairUnitFirst) {
            m->Die();
            m->Init(slot - 3);  // the station's engineers stand in for crew 17..26, off the roster
            if (room) m->PlaceIn(room);
        }
        // With a capacity of 5, slots 0 to 4 and 20 to 29 lose their duty; slots 5 to 19 stay as
        // they are.
        if (slot < staffed || slot >= kRepairUnitFirst) m->AssignDuty(DUTY_NONE);
    }
    for (int i = 197; i <= 236; ++i) {
        CrewMember* intruder = p.GetCrewMember(i);
        if (!intruder || !intruder->IsPresent()) continue;
        // The condition is read before Die, while the intruder's record still stands for someone
        // alive.
        const int condition = intruder->GetCondition();
        intruder->Die();
        const int prisoner = p.AddPrisoner(kDetentionRoom);
        // 255 means no prisoner was added; the intruder is already gone by then and nobody takes
        // its place.
        if (prisoner == 255) continue;
        CrewMember* held = p.GetCrewMember(prisoner);
        // A condition of 70 becomes a fatigue of 30.
        held->Fatigue = static_cast<int8_t>(100 - condition);
        held->AssignDuty(DUTY_DETENTION);
    }
    game_log_printf("dock: station crew taken on\n");
}

void dock_crew_release(PlayerRecord& p) {
    for (int slot = kRepairUnitFirst; slot < kRepairUnitEnd; ++slot) {
        CrewMember* m = engineer_slot(p, slot);
        if (!m) continue;
        // The duty must be read before Die, since it tells which system the unit was working on.
        const int duty = m->GetDuty();
        m->Die();
        if (duty < 0 || duty > kLastSystemIndex) continue;
        SystemRecord& system = p.GetSystemRecord(duty);
        if (system.GetRepairMode() != 2) continue;
        // Adding the negative of the present count brings it to zero, and damage equal to the
        // whole condition then leaves the system with none.
        p.AddRepairUnits(duty, -p.CountRepairUnitsOnSystem(duty));
        system.Damage(system.Condition());
    }
    game_log_printf("dock: station crew released\n");
}

int DockScreen() {
    if (!gamer) throw assertion_failed_error("found != false");
    background_set(dock_picture(*gamer), "dock-but.bmp");
    hotspots_clear(1, true);
    // The remembered rectangle belongs to the picture just replaced. It is dropped without a
    // restore, so the first hover starts afresh.
    hover_highlight_forget();
    const int manage = LocationKind == 3 ? 3 : 1;
    if (HotSpot* s = AddRectHotSpot(410, 545, 441, 639, 1, manage, dock_button)) s->flags |= kHotHover | kHotReturnResult;
    if (HotSpot* s = AddRectHotSpot(442, 545, 473, 639, 1, 10, dock_button)) s->flags |= kHotHover | kHotReturnResult;
    // An empty rectangle with value -1: dock_button gives 0 for it, so it cannot end the wait.
    // When it arrives with event 0, it takes the highlight off the button the mouse has left.
    if (HotSpot* s = AddRectHotSpot(0, 0, -1, -1, 1, -1, dock_button)) s->flags |= kHotEveryPass;
    game_log_printf("dock screen shown at %s\n", gamer->DockLocation.c_str());
    const int32_t result = choice_wait();
    hotspots_clear(1, true);
    hover_highlight_forget();
    if (gamer) {
        // Both management results, 1 and 3, take the crew on; the leave button and the other bound
        // keys release it.
        if (result == 1 || result == 3) dock_crew_take_on(*gamer);
        else dock_crew_release(*gamer);
    }
    game_log_printf("dock screen left with %d\n", result);
    // The leave button carries 10 because a handler's 0 means no choice yet; callers get 0 for
    // leaving.
    return result == 10 ? 0 : result;
}

int dock_loop(int screen) {
    auto leave = frontend_sound_load("fe07.wav");
    auto starbase = frontend_sound_load("fe10.wav");
    int state = 2;
    for (;;) {
        if (state == 2) {
            // The station's picture is the dock screen again, also after the management screens
            // left by Esc (which leave the flight as the screen shown): its bound keys (Esc, F1,
            // ...) map from here.
            ActiveScreen = static_cast<uint16_t>(screen);
            icon_menu_lock(1);
            page_black();
            state = DockScreen();
        } else if (state == 1 || state == 3) {
            if (state == 3) frontend_sound_play(starbase);
            icon_menu_lock(0);
            frontend_enter(kFeLogistix);
            // The Esc that left the management screens is theirs alone: still held, it does not
            // also launch from the station's picture; let go and pressed anew, it does.
            if (frontend_input().drop_key) frontend_input().drop_key(27);
            page_black();
            // A flight state other than 0 after the management screens ends the loop; otherwise
            // the station's picture comes up again.
            state = FlightState == 0 ? 2 : 0;
        } else {
            break;
        }
    }
    frontend_sound_free(leave);
    frontend_sound_free(starbase);
    icon_menu_lock(0);
    page_black();
    return 2;
}
