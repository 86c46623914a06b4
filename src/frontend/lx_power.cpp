// The logistics power page (tab 3): one row per consumer of the ship's POWER list with its level
// and gauge, raised and lowered one step per click, the power summary and the mineral stores.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/game_log.h"
#include "frontend/fe_background.h"
#include "frontend/fe_hotspot.h"
#include "frontend/fe_screen.h"
#include "frontend/logistix.h"
#include "player/assetmgr.h"
#include "platform/clock.h"
#include "player/player.h"

namespace {

// Entry numbers on this page stay below this limit, so the last one that can be shown or changed
// is 18.
constexpr int kDummyEntry = 19;

// Falls back to the default entry when there is no ship class, so callers can use the reference
// without a test.
const PowerEntry& entry_of(int n) {
    const AssetClass* c = gamer ? gamer->GetAssetClass() : nullptr;
    return c ? c->PowerEntryAt(n) : power_entry_default();
}
// Zero rows without a player or ship class keeps the row loops from reading through a null
// `gamer`.
int entry_rows() {
    const AssetClass* c = gamer ? gamer->GetAssetClass() : nullptr;
    return c ? std::min(c->PowerEntryCount(), kDummyEntry) : 0;
}
// Percent of the maximum a level is; an entry whose maximum is 0 shows an empty gauge.
int level_percent(int level, int maximum, int scale = 100) {
    // Multiplying before dividing keeps the precision: level 3 of 4 gives 75, where dividing first
    // would give 0. A smaller scale shrinks the result, so the same level at scale 50 gives 37.
    return maximum > 0 ? scale * level / maximum : 0;
}

void text_at(int row, int column, int align, LxColour c, const char* text) {
    lx_colour_set(c);
    DrawText(row, column, align, text);
}

// Rows are 17 apart starting at 74, so entry 2 is drawn at 108. The background under the number is
// put back first, or the new figure would be drawn over the old one.
void PowerRow(int n, int level) {
    const int row = 74 + 17 * n;
    text_at(row, 320, kAlignLeft, kLxGrey, entry_of(n).Name().c_str());
    background_restore(row, 575, 16, 40);
    char text[16];
    std::snprintf(text, sizeof text, " %d", level);
    text_at(row, 612, kAlignRight, level == 0 ? LxColour{170, 0, 0} : LxColour{0, 170, 0}, level == 0 ? "OFF" : text);
}

void PowerSummary(bool values_only) {
    static const char* const kLabels[9] = {
        "NUCLEAR REACTOR POWER", "NUCLEAR REACTOR OUTPUT", "SOLAR REACTOR POWER",   "SOLAR REACTOR OUTPUT",
        "CURRENT POWER OUTPUT",  "MAXIMUM POWER REQUIRED", "MINIMUM POWER REQUIRED", "CURRENT POWER USAGE",
        "AVAILABLE POWER UNITS",
    };
    // Without the ship's class there are no power figures to show.
    if (!gamer || !gamer->GetAssetClass()) return;
    PlayerRecord& p = *gamer;
    // The values, the labels and the reference figures share one index, so a line added or moved
    // must change in all three arrays.
    const int values[9] = {p.NuclearReactorOutput, p.GetNuclearPower(),     p.SolarReactorOutput,
                           p.GetSolarPower(),      p.GetGeneratedPower(),   p.SumPowerMaximum(),
                           p.SumPowerMinimum(),    p.GetPowerConsumption(), p.NetPower()};
    // The lines with reference 0 are the maximum required, the minimum required and the current
    // usage.
    static const int kReference[9] = {100, 100, 100, 100, 100, 0, 0, 0, 100};
    if (!values_only) text_at(60, 155, kAlignCentre, kLxGrey, "POWER USAGE LEVELS");
    for (int n = 0; n < 9; ++n) {
        const int row = 98 + 17 * n;
        // An update of the values alone still redraws the last label.
        if (!values_only || n == 8) text_at(row, 30, kAlignLeft, kLxGrey, kLabels[n]);
        background_restore(row, 230, 16, 52);
        char text[16];
        std::snprintf(text, sizeof text, "%d", values[n]);
        text_at(row, 280, kAlignRight, LevelColour(values[n], kReference[n]), text);
    }
}

void minerals_draw() {
    struct Mineral {
        const char* name;
        const char* use;
        int item;
        int reference;
    };
    // The item numbers 71, 67 and 58 are repeated in power_state(); a mineral added only here
    // would not cause a redraw when its stock changes.
    static const Mineral kMinerals[3] = {
        {"RADINE", "(REACTOR)", 71, 1000}, {"PLUTONIUM", "(SHIELD)", 67, 100}, {"IRIDIUM", "(CLOAK)", 58, 100}};
    text_at(302, 155, kAlignCentre, kLxGrey, "MINERAL STORAGE LEVELS");
    for (int i = 0; i < 3; ++i) {
        const int row = 340 + 17 * i;
        text_at(row, 30, kAlignLeft, kLxGrey, kMinerals[i].name);
        text_at(row, 100, kAlignLeft, kLxGrey, kMinerals[i].use);
        const int stock = gamer->GetItemStock(kMinerals[i].item);
        char text[16];
        std::snprintf(text, sizeof text, "%d", stock);
        background_restore(row, 230, 16, 52);
        text_at(row, 280, kAlignRight, LevelColour(stock, kMinerals[i].reference), text);
    }
}

// The row, gauge and summary after a level changed.
void entry_redraw(int n) {
    const int level = gamer->GetPowerLevel(n);
    PowerRow(n, level);
    BarGauge(73 + 17 * n, 505, level_percent(level, entry_of(n).Maximum()));
    PowerSummary(true);
    game_log_printf("power: entry %d level %d\n", n, level);
}

// What the page shows: the levels, the summary's figures and the minerals in store.
std::string power_state() {
    std::string out;
    if (!gamer || !gamer->GetAssetClass()) return out;
    PlayerRecord& p = *gamer;
    for (int n = 0; n < entry_rows(); ++n) out += std::to_string(p.GetPowerLevel(n)) + " ";
    const int values[] = {p.GetNuclearPower(),  p.GetSolarPower(),    p.GetGeneratedPower(), p.SumPowerMaximum(),
                          p.SumPowerMinimum(),  p.GetPowerConsumption(), p.NetPower(),      p.GetItemStock(71),
                          p.GetItemStock(67),   p.GetItemStock(58)};
    for (int v : values) out += std::to_string(v) + " ";
    return out;
}
// Set by PowerPage() once the page is drawn and by power_world_stepped() at each redraw. A click
// does not update it, so the next world step after a changed level redraws the rows once more.
std::string g_power_drawn;

// After a world step: a repaired reactor's output, a level the ship changed, minerals used.
void power_world_stepped() {
    const std::string now = power_state();
    // World steps that change none of the figures end here, without redrawing or logging.
    if (now == g_power_drawn) return;
    g_power_drawn = now;
    for (int n = 0; n < entry_rows(); ++n) {
        const int level = gamer->GetPowerLevel(n);
        PowerRow(n, level);
        BarGauge(73 + 17 * n, 505, level_percent(level, entry_of(n).Maximum()));
    }
    PowerSummary(true);
    minerals_draw();
    game_log_printf("power: page redrawn\n");
}

}  // namespace

bool power_raise(int entry) {
    if (!gamer || entry < 0 || entry >= kDummyEntry) return false;
    const PowerEntry& e = entry_of(entry);
    const int level = gamer->GetPowerLevel(entry);
    if (level >= e.Maximum()) return false;
    // Starting an entry needs its whole minimum free, while later steps need one unit. With a
    // minimum of 5, level 0 asks for 5 free units and level 5 asks for 1.
    const int needed = level < e.Minimum() ? e.Minimum() : 1;
    if (gamer->NetPower() < needed) return false;
    gamer->AdjustPower(entry, 1);
    // The level is read again, so the caller redraws only if the adjustment really took effect.
    return gamer->GetPowerLevel(entry) != level;
}

// Lowering needs no check of the free power; it is refused only for a bad entry or one already at
// 0.
bool power_lower(int entry) {
    if (!gamer || entry < 0 || entry >= kDummyEntry) return false;
    const int level = gamer->GetPowerLevel(entry);
    if (level <= 0) return false;
    gamer->AdjustPower(entry, -1);
    return gamer->GetPowerLevel(entry) != level;
}

int PowerPage(int) {
    LoadScreenBackground("lx-pow.bmp");
    logistix_tabs_draw();
    gauge_images_load("slider01.bmp", "slider02.bmp");
    PowerSummary(false);
    minerals_draw();
    hotspots_clear(2, true);
    const int rows = entry_rows();
    // The frame's width is known only after the gauge images are loaded, and it places the raising
    // hot spots.
    const int w = gauge_frame().columns;
    for (int n = 0; n < rows; ++n) {
        PowerRow(n, gamer->GetPowerLevel(n));
        BarGauge(73 + 17 * n, 505, 0);
        // The left area lowers the entry and the right one, shifted by the gauge's width, raises
        // it. The entry number travels in the hot spot's value, as the callbacks capture nothing.
        AddRectHotSpot(70 + 17 * n, 495, 84 + 17 * n, 535, 2, n, [](HotSpot s) {
            if (power_lower(s.value)) entry_redraw(s.value);
            return 0;
        });
        AddRectHotSpot(70 + 17 * n, 485 + w, 84 + 17 * n, 594 + w, 2, n, [](HotSpot s) {
            if (power_raise(s.value)) entry_redraw(s.value);
            return 0;
        });
    }
    // Eleven frames fill the gauges from empty to their real level: an entry at 60 of 100 shows 30
    // at step 50 and 60 at step 100.
    for (int step = 0; step <= 100; step += 10) {
        for (int n = 0; n < rows; ++n) {
            BarGauge(73 + 17 * n, 505, level_percent(gamer->GetPowerLevel(n), entry_of(n).Maximum(), step));
            tooltip_expire(false, true);
        }
        // The next 32 ms tick (bounded: a stopped clock cannot hold the page), then a repaint.
        const int32_t tick = FrontEndTicks();
        for (int i = 0; i < 200 && FrontEndTicks() == tick; ++i) plat::clock_sleep_ms(1);
        frontend_show();
    }
    game_log_printf("logistix page 3 shown\n");
    // The state is noted before the handler is set, so a first world step that changes nothing
    // does not redraw the page.
    g_power_drawn = power_state();
    screen_loop_set_world_stepped(power_world_stepped);
    const int32_t choice = choice_wait();
    // The handler draws gauges, so it is removed before their images are freed.
    screen_loop_set_world_stepped({});
    hotspots_clear(2, true);
    gauge_images_free();
    return choice;
}
