// Power: the reactors' output shared among the consumers of the asset class's POWER list, one
// level per list position, and the load shedding that keeps the ship at a net power of 0 or more.
#include <algorithm>

#include "player/assetmgr.h"
#include "player/pl_fatal.h"
#include "player/player.h"

namespace {

constexpr int kNuclearReactor = 51, kReactorCore = 54, kReactorCooling = 50, kSolarReactor = 53;
constexpr int kConsumerLaunchControl = 14;
constexpr int kLastAdjustable = 18;

// Positions of the POWER list that hold levels (the 20th level is the spare one).
int listed_positions(const AssetClass& c) { return std::min(c.PowerEntryCount(), kPowerNotListed); }

}  // namespace

const AssetClass& PlayerRecord::PowerClass() {
    const ::AssetClass* c = GetAssetClass();
    if (!c) throw assertion_failed_error("ass != 0");
    return *c;
}

const PowerEntry& PlayerRecord::PowerEntryFor(int consumer) { return PowerClass().PowerEntryFor(consumer); }

const PowerEntry& PlayerRecord::PowerEntryAt(int position) { return PowerClass().PowerEntryAt(position); }

int16_t PlayerRecord::GetNuclearPower() {
    PowerClass();
    const int condition = std::min({ShipSystems[kNuclearReactor].Condition(), ShipSystems[kReactorCore].Condition(),
                                    ShipSystems[kReactorCooling].Condition()});
    return static_cast<int16_t>(NuclearReactorOutput * condition / 100);
}

int16_t PlayerRecord::GetSolarPower() {
    PowerClass();
    return static_cast<int16_t>(SolarReactorOutput * ShipSystems[kSolarReactor].Condition() / 100);
}

int16_t PlayerRecord::GetGeneratedPower() { return static_cast<int16_t>(GetNuclearPower() + GetSolarPower()); }

int16_t PlayerRecord::GetPowerConsumption() {
    int16_t sum = 0;
    for (int i = 0, n = listed_positions(PowerClass()); i < n; ++i)
        sum = static_cast<int16_t>(sum + PowerLevel[static_cast<size_t>(i)]);
    return sum;
}

int16_t PlayerRecord::NetPower() { return static_cast<int16_t>(GetGeneratedPower() - GetPowerConsumption()); }

int16_t PlayerRecord::SumPowerMinimum() {
    int16_t sum = 0;
    for (const PowerEntry& e : PowerClass().PowerList()) sum = static_cast<int16_t>(sum + e.Minimum());
    return sum;
}

int16_t PlayerRecord::SumPowerMaximum() {
    int16_t sum = 0;
    for (const PowerEntry& e : PowerClass().PowerList()) sum = static_cast<int16_t>(sum + e.Maximum());
    return sum;
}

int16_t PlayerRecord::AdjustPower(int position, int delta) {
    const PowerEntry& e = PowerEntryAt(position);
    if (position < 0 || position > kLastAdjustable) return 0;
    int16_t& level = PowerLevel[static_cast<size_t>(position)];
    int value = level + delta;
    if (delta < 0) {
        // Turned below its minimum, a consumer is switched off.
        if (value < e.Minimum()) value = 0;
    } else {
        // Switching on jumps straight to the minimum; the maximum holds.
        if (value < e.Minimum()) value = e.Minimum();
        if (value > e.Maximum()) value = e.Maximum();
    }
    level = static_cast<int16_t>(value);
    return BalancePower();
}

int16_t PlayerRecord::BalancePower() {
    const ::AssetClass& c = PowerClass();
    const int n = listed_positions(c);
    auto trim = [&](int i) {
        int16_t& level = PowerLevel[static_cast<size_t>(i)];
        const int minimum = c.PowerEntryAt(i).Minimum();
        if (level > minimum) level = static_cast<int16_t>(minimum);
    };
    // In evacuation launch control must run: the others give way until its minimum fits.
    const int launch = PowerPosition(kConsumerLaunchControl);
    if (ShipCondition == SHIP_EVACUATE && launch < n) {
        const int minimum = c.PowerEntryAt(launch).Minimum();
        if (PowerLevel[static_cast<size_t>(launch)] < minimum) {
            if (NetPower() < minimum)
                for (int i = n - 1; i >= 0 && NetPower() < minimum; --i)
                    if (i != launch) trim(i);
            if (NetPower() >= minimum) PowerLevel[static_cast<size_t>(launch)] = static_cast<int16_t>(minimum);
        }
    }
    if (NetPower() > 0) return NetPower();
    // The last entries give way first: trimmed to their minimums, then switched off.
    for (int i = n - 1; i >= 0 && NetPower() < 0; --i) trim(i);
    for (int i = n - 1; i >= 0 && NetPower() < 0; --i) PowerLevel[static_cast<size_t>(i)] = 0;
    return NetPower();
}
