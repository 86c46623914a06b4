// The digit keys, the short hyperjump key, answers to crew questions, the display cycles, the
// waypoint step and the fighter mission steppers.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>

#include "controls/crew_messages.h"
#include "controls/fleet_menus.h"
#include "controls/flight_keys.h"
#include "regions/docking.h"
#include "regions/rescue.h"
#include "world/anomaly.h"
#include "hud/target_select.h"
#include "controls/orders.h"
#include "controls/ship_systems.h"
#include "core/display.h"
#include "core/flight_state.h"
#include "core/game_log.h"
#include "core/input_state.h"
#include "core/language.h"
#include "core/mathlib.h"
#include "player/player.h"
#include "regions/region.h"
#include "regions/transition.h"
#include "sound/zqsound.h"
#include "world/dyn_ai.h"
#include "world/dyn_fp.h"
#include "world/fleet_craft.h"
#include "world/objects.h"
#include "core/types.h"
#include "player/crew_access.h"
#include "regions/away.h"
#include "regions/jump.h"
#include "regions/order_queue.h"
#include "regions/route.h"
#include "regions/script_handlers.h"
#include "world/arrival.h"
#include "world/cloak.h"
#include "world/collision.h"
#include "world/damage.h"
#include "world/dyn_gen.h"
#include "world/formation.h"
#include "world/guided.h"
#include "world/info_services.h"
#include "world/npc_weapons.h"
#include "world/order_setters.h"
#include "world/probes.h"
#include "world/terrain_ground.h"
#include "world/update.h"
#include "world/target_list.h"

namespace {

constexpr int kKeyY = 21, kKeyN = 49;
constexpr int kFilterPage = 7;
// Digits 1..7 in centre mode 3 flip these support bits.
constexpr int32_t kSupportBits[7] = {0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x400000, 0x200000};
// Digits 1..9 in the other modes.
constexpr int32_t kFilterBits[9] = {0x20, 0x100, 0x10, 0x40, 0x4000, 0x2000, 0x200, 0x08 | 0x80, 0x01};
constexpr int32_t kNavigationBits = kFilterBits[7];  // gates and planets
// The person's item for digits 1..9, 0.
constexpr int kPersonItems[10] = {1, 0, 2, 3, 4, 5, 16, 6, 17, -1};

FleetCraftRecord* craft() { return fleet_record(PlayerCraft); }
bool on_surface(const FleetCraftRecord* c) { return c && c->region && c->region->surface != 0; }

void say(int speaker, const char* key, const char* voice, int32_t ms) {
    crew_message_post(speaker, text_lookup(key), voice, nullptr, ms, 15, 4);
}

// Ends the shown question at once; it leaves at the next update.
void question_drop(FleetCraftRecord* c) {
    PendingQuestion = 0;
    if (CrewMessage* m = MessageShown[0]) {
        m->timeLeft = 0;
        m->phase = -127;
        m->question = 0;
    }
    if (c) c->selected_target = nullptr;
}

// The shown question fades: its waiting 0 becomes -1.
void dismiss(CrewMessage* m) {
    --m->timeLeft;
    PendingQuestion = 0;
}

// The object a cargo, delivery, recovery or capture question is about: the craft's selected
// target, else the object its tractor beam holds.
RegionObject* question_object(FleetCraftRecord* c) {
    return c ? (c->selected_target ? c->selected_target : c->tow_target) : nullptr;
}

// Whether a question about an object still has one to be about. The cargo question (7) needs a
// live cargo pod; the delivery (6), recovery (9) and capture (12) questions are about the docking
// contact or the craft held by the tractor beam, and need only that it is still in play.
bool question_object_valid(int kind, const RegionObject* o) {
    if (!o || !o->is_live()) return false;
    return kind != 7 || cargo_pod(o);
}

}  // namespace

bool pause_key_wait() {
    pump_messages();
    if (window_close_requested()) return true;
    if (!ScanRing.empty() || PostedKeys.count > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return false;
}
bool (*PauseKeyWait)() = pause_key_wait;

void digit_key(int d) {
    FleetCraftRecord* c = craft();
    if (c && c->cvd_page == kFilterPage) {
        if (c->tacscan_mode == 3) {
            if (d <= 6) c->scanner_filter ^= kSupportBits[d];
            else if (d == 7) c->scanner_filter |= 0x7F0000;
            else if (d == 8) c->scanner_filter &= ~0x7F0000;
        } else if (d == 7) {
            // NAVIGATION: the gates (0x08) and the planets (0x80) come in together when either
            // is out, and go out together: flipping both at once would trade the gates for the
            // planets while only the gates are in (as a new craft starts).
            if ((c->scanner_filter & kNavigationBits) == kNavigationBits) c->scanner_filter &= ~kNavigationBits;
            else c->scanner_filter |= kNavigationBits;
        } else if (d <= 8) {
            c->scanner_filter ^= kFilterBits[d];
        }
        target_list_invalidate();
        target_cycle(0);
        return;
    }
    if (!c) return;
    if (c->is_person) person_item_select(c, kPersonItems[d]);
    thrust_set(c, d);
}

void hyperjump_key() {
    FleetCraftRecord* c = craft();
    if (!c) return;
    if (c->is_vehicle) {
        crew_message_post(0, text_lookup("MAINLOOP_CANNOT_JUMP"), "BEEP01.WAV", nullptr, 500, 15, 0);
        return;
    }
    if (c->anomaly) return;
    if (c->selected_target) order_target_set(c, c->selected_target);
    const bool command = c->is_command_ship != 0;
    if (c->order_target) {
        const int skill = c->pilot_skill();
        if (c->jump_countdown != 0 || skill < 75) {
            say(2, "ZQV81FFO", "ZQV81FFO.WAV", 500);
            return;
        }
        if (anomaly_jump_check(c)) {
            const int32_t duration = muldiv_saturate(c->object_data ? c->object_data->jump_time : 0, 100, skill);
            c->anomaly = anomaly_add(c, duration);
            c->jump_countdown = 0;
            if (!c->weapon_locks.empty()) WeaponLock::Clear(&c->weapon_locks[0]);
            if (c->is_fighter) pilot_voice_message(c->craft_slot, text_lookup("PILOT_JUMPING"));
            if (command) {
                say(2, "ZQV81HFO", "ZQV81HFO.WAV", 1500);
                say(4, "ZQV82ENO", "ZQV82ENO.WAV", 250);
                say(2, "ZQV81GFO", "ZQV81GFO.WAV", 500);
                say(2, "ZQV81DFO", "ZQV81DFO.WAV", 750);
            }
            return;
        }
    }
    if (command) say(2, "ZQV81IFO", "ZQV81IFO.WAV", 250);
}

int g_typed_answer = 0;  // a Y typed before the quit question waited; 0 none
constexpr int kQuestionQuit = 1;

// Whether the quit question (Alt+Q) is on its way to the strip: posted on channel 0 and still
// waiting for its turn, coming in, or waiting for its answer (questions have no time of their own).
bool quit_question_coming() {
    for (const CrewMessage* m = MessageQueue[0]; m; m = m->next)
        if (m->timeLeft == 0 && m->question == kQuestionQuit) return true;
    return false;
}

bool answer_held(int code) {
    if (PendingQuestion || code != kKeyY || !quit_question_coming()) return false;
    g_typed_answer = code;
    return true;
}

int answer_typed_ahead() {
    if (!g_typed_answer) return 0;
    if (PendingQuestion != kQuestionQuit) {
        if (!quit_question_coming()) g_typed_answer = 0;
        return 0;
    }
    return std::exchange(g_typed_answer, 0);
}

void question_answer(int key) {
    FleetCraftRecord* c = craft();
    const int kind = PendingQuestion;
    if (kind == 6 || kind == 7 || kind == 9 || kind == 12) {
        if (!question_object_valid(kind, question_object(c))) {
            question_drop(c);
            return;
        }
    }
    CrewMessage* m = MessageShown[0];
    if (!m || m->phase != 0 || m->timeLeft != 0) return;
    const bool yes = key == kKeyY, no = key == kKeyN;
    switch (kind) {
        case 1:
            if (yes) {
                PendingQuestion = 0;
                FlightState = 2;
            } else if (no) {
                dismiss(m);
            }
            break;
        case 2: {
            // The pause: everything stands until a key is pressed (or the window closes).
            sound_stop_all();
            music_mute();
            key_flush();
            PostedKeys.reset();
            while (!PauseKeyWait()) {
            }
            music_unmute();
            dismiss(m);
            break;
        }
        case 3:
            if (yes) {
                dismiss(m);
                rescue_answer();
            } else if (no) {
                if (gamer) gamer->TowRequests = static_cast<int16_t>(gamer->TowRequests * 2);
                dismiss(m);
            }
            break;
        case 4: PendingQuestion = 0; break;
        case 6:
        case 12:
            if (yes || no) {
                dismiss(m);
                kind == 6 ? deliver_answer(yes) : capture_answer(yes);
            }
            break;
        case 7:
            if (yes) {
                dismiss(m);
                // Step 1 has made sure the craft holds a live cargo pod.
                cargo_take_from(*c, question_object(c)->as_dynamic());
                c->cvd_page = c->cvd_page_shown = 1;
            } else if (no) {
                dismiss(m);
            }
            break;
        case 9:
        case 13:
            if (yes) {
                dismiss(m);
                kind == 9 ? tow_recover_answer() : commandeer_answer();
            } else if (no) {
                dismiss(m);
            }
            break;
        case 10:
            CommlinkLetter[0] = 0;
            ReturnScreen = kScreenFlight;
            ActiveScreen = 17;
            dismiss(m);
            break;
        case 11:
            if (on_surface(c)) {
                if (yes) {
                    dismiss(m);
                    planet_exit_answer();
                } else if (no) {
                    dismiss(m);
                }
            } else {
                dismiss(m);
            }
            break;
        default: break;  // 5, 8: nothing
    }
}

void view_cycle() {
    FleetCraftRecord* c = craft();
    if (!c) return;
    c->tacscan_on = 1;
    c->mfd_previous = 0;
    if (c->hud_focus != 0) {
        c->hud_focus = 0;
        return;
    }
    target_list_invalidate();
    const bool surface = on_surface(c);
    int mode = c->tacscan_mode + 1;
    if (mode > 3) mode = (surface && !c->is_command_ship) ? 0 : 2;
    if (surface && mode == 2) mode = 3;
    c->tacscan_mode = static_cast<uint8_t>(mode);
}

void view_restore() {
    FleetCraftRecord* c = craft();
    if (!c) return;
    c->hud_focus = c->mfd_previous;
    c->cvd_page = c->cvd_page_shown;
}

bool table_index_step(OrderQueue* q) {
    if (!q) return false;
    const int8_t remembered = q->reached;
    int p = q->reached;
    auto filled = [q](int i) { return i >= 0 && i < 8 && q->kinds[i] != 0; };
    if (p >= 0) {
        --p;
    } else {
        while (p < 6 && filled(p + 1) && filled(p + 2)) ++p;
    }
    if (!filled(p + 1)) {
        q->reached = remembered;
        return false;
    }
    q->reached = static_cast<int8_t>(p);
    return true;
}

namespace {

// Steps the fighter's mission and re-arms it from the ship's stock; the game log (above level 1)
// names the fighter, its new mission and every weapon place that changed.
void fighter_mission_step(int f, int mission) {
    FlightCraftRecord& r = gamer->FlightCraft[static_cast<size_t>(f)];
    const std::array<int16_t, 10> before = r.WeaponSlot;
    r.Mission = static_cast<int16_t>(mission);
    gamer->RearmFlightCraft(f);
    if (game_log_level() < 2) return;
    std::string changed;
    for (size_t i = 0; i < before.size(); ++i)
        if (r.WeaponSlot[i] != before[i])
            changed += " " + std::to_string(i) + ":" + std::to_string(before[i]) + ">" + std::to_string(r.WeaponSlot[i]);
    game_log_above(1, "fighter %d mission %d %s, places changed:%s\n", f, mission, r.MissionName(),
                   changed.empty() ? " none" : changed.c_str());
}

}  // namespace

void fighter_mission_prev(int f) {
    if (!gamer || f < 0 || f >= 16) return;
    const int m = gamer->FlightCraft[static_cast<size_t>(f)].Mission;
    fighter_mission_step(f, m < 1 || m > 6 ? 6 : m - 1);
}

void fighter_mission_next(int f) {
    if (!gamer || f < 0 || f >= 16) return;
    const int m = gamer->FlightCraft[static_cast<size_t>(f)].Mission;
    fighter_mission_step(f, m > 5 || m < 0 ? 0 : m + 1);
}
