/*
 * Runs the market of each base: it draws opening stocks and prices, lets them move over time,
 * saves and loads them, and gives the player record access to one of them. Init sets a base's
 * price factor and then restocks it. Drift later moves the factor but leaves the stored prices as
 * they were, so they catch up when Reprice runs, as it does on binding a base to the player.
 * Stocks change separately, through Fluctuate and the player's own adjustments. Everything works
 * on one global table, into which the player record holds a pointer.
 */
#include "player/baseprop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/random.h"
#include "player/datatables.h"
#include "player/pl_fatal.h"
#include "player/player.h"

namespace {

BasePropertiesTable g_bases;

constexpr int kDrawnItems = 402;                  // items 0..401 are drawn; 402 and the spares are not
constexpr int kIllegalFirst = 357, kIllegalLast = 375;  // traded only where the Sec. Level is not 0

// A random integer 0..n-1 (n = 0 gives 0).
int64_t random_int(int64_t n) { return kvl::rand() * n / 32768; }
// A random fraction of x: 0..x.
double random_fraction(double x) { return kvl::rand() / 32767.0 * x; }
bool one_in_three() { return kvl::rand() % 3 == 0; }
int32_t new_countdown() { return 3600 + static_cast<int32_t>(random_fraction(7200)); }

// An index outside the loaded table yields a shared blank record, so callers can use the reference
// without a check.
const PlanetRecord& planet_of(int32_t planet) {
    static const PlanetRecord none;
    const auto& planets = data_tables().planets;
    return planet >= 0 && planet < static_cast<int32_t>(planets.size()) ? planets[static_cast<size_t>(planet)] : none;
}

const ItemRecord& item_of(int i) {
    static const ItemRecord none;
    const auto& items = data_tables().items;
    return i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<size_t>(i)] : none;
}

bool illegal_here(const PlanetRecord& p, int i) {
    return p.SecurityLevel() == 0 && i >= kIllegalFirst && i <= kIllegalLast;
}

// +10 for goods of another class than the planet's, -10 for its own.
int class_offset(const PlanetRecord& p, const ItemRecord& item) {
    return item.Type().substr(0, 2) == p.ClassLevel().substr(0, 2) ? -10 : 10;
}

// The offset is added to the percentage, not multiplied in: price 200 at factor 120 gives 260 for
// foreign goods (+10) and 220 for the planet's own (-10). The limits are tested before the cast
// because converting an out-of-range double to int32_t is undefined; the negated comparisons also
// catch NaN.
int32_t price_of(const ItemRecord& item, int offset, float factor) {
    const double v = static_cast<double>(item.Price()) * (offset + static_cast<double>(factor)) / 100.0;
    if (!(v < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (!(v > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

struct FluctuationGroup {
    int first, last, step, span;
};
// The groups must not overlap, or an item would change twice. The last one has to start at
// kIllegalFirst, since Fluctuate recognises it by that. Items from 376 up belong to no group and
// keep their stock.
constexpr FluctuationGroup kGroups[] = {
    {0, 41, 100, 5000},    {42, 82, 100, 2500},   {83, 94, 100, 1000},  {95, 256, 50, 500},
    {257, 312, 50, 1000},  {313, 356, 50, 500},   {357, 375, 100, 1000},
};

}  // namespace

void BaseProperties::Restock() {
    const PlanetRecord& p = planet_of(planet);
    for (int i = 0; i < kDrawnItems; ++i) {
        const size_t at = static_cast<size_t>(i);
        if (illegal_here(p, i)) {
            inv[at] = 0;
            price[at] = 0;
            continue;
        }
        const ItemRecord& item = item_of(i);
        // The upper bound of the stock; a negative bound counts as a huge unsigned one.
        const int32_t bound = item.MaxInventory() / 10 * (p.TechLevel() + 10);
        // The division by 10 above drops the remainder first: MaxInventory 105 at tech level 5
        // gives 10 * 15 = 150, hence a stock of 0..149.
        uint32_t f = static_cast<uint32_t>(bound);
        if (f < 2) f = 2;
        if (f > 50000) f = 50000;
        // One draw is scaled by 32768 and cannot reach every value of a larger range, so bigger
        // bounds add two draws. At 50000 that is at most 32766 + 17232 = 49998.
        int64_t stock = f <= 32767 ? random_int(f) : random_int(32767) + random_int(f - 32767);
        const int offset = class_offset(p, item);
        // Foreign goods get a quarter more and at least one piece, while the planet's own may be
        // sold out. The largest result, 62497, still fits the uint16_t.
        if (offset > 0) {
            stock = stock * 5 / 4;
            if (stock == 0) stock = 1;
        }
        inv[at] = static_cast<uint16_t>(stock);
        price[at] = price_of(item, offset, price_factor);
    }
    service_flag = one_in_three() ? 1 : 0;
    service_countdown = new_countdown();
}

// Uses the same formula as Restock but draws no random numbers, so repeating it with an unchanged
// factor gives the same prices.
void BaseProperties::Reprice() {
    const PlanetRecord& p = planet_of(planet);
    for (int i = 0; i < kDrawnItems; ++i) {
        const ItemRecord& item = item_of(i);
        price[static_cast<size_t>(i)] = illegal_here(p, i) ? 0 : price_of(item, class_offset(p, item), price_factor);
    }
}

void BaseProperties::Drift(uint32_t minutes) {
    // The step is at most one percentage point per 720 minutes, up or down with equal chance.
    const double amount = random_fraction(minutes / 720.0);
    const int sign = static_cast<int>(random_int(2)) * 2 - 1;
    price_factor = static_cast<float>(price_factor + sign * amount);
    // Past either limit the factor is drawn anew near it, in 7..14 or 475..525, so it may rest
    // slightly outside 10..475 until a later drift.
    if (price_factor < 10) price_factor = static_cast<float>(7 + random_fraction(7));
    else if (price_factor > 475) price_factor = static_cast<float>(475 + random_fraction(50));
    // Widened to 64 bits because minutes is unsigned: 100 - 250 must give -150, not wrap to a huge
    // count. Minutes beyond the countdown are dropped, not charged to the next one.
    const int64_t left = int64_t{service_countdown} - minutes;
    if (left <= 0) {
        service_countdown = new_countdown();
        service_flag = one_in_three() ? 1 : 0;
    } else {
        service_countdown = static_cast<int32_t>(left);
    }
}

void BaseProperties::Fluctuate() {
    const bool illegal_goods_traded = planet_of(planet).SecurityLevel() != 0;
    for (const FluctuationGroup& g : kGroups) {
        if (g.first == kIllegalFirst && !illegal_goods_traded) continue;
        for (int i = g.first; i <= g.last; ++i) {
            int64_t delta = 0;
            // Rise and fall are drawn independently, so an item can get both, one or neither. For
            // the first group each amount is 100..4999.
            if (kvl::rand() % 4 < 3) delta += g.step + random_int(g.span - g.step);
            if (kvl::rand() % 4 == 0) delta -= g.step + random_int(g.span - g.step);
            const int64_t stock = inv[static_cast<size_t>(i)] + delta;
            inv[static_cast<size_t>(i)] = static_cast<uint16_t>(std::clamp<int64_t>(stock, 0, 65535));
        }
    }
}

// The order must match Read. The service flag and countdown are not part of the record.
void BaseProperties::Write(plat::ByteWriter& out) const {
    out.f32(price_factor);
    out.i32(planet);
    plat::FieldWriter fields{out};
    fields.nums(inv);
    fields.nums(price);
}

bool BaseProperties::Read(plat::ByteReader& in, std::string* error) {
    // Checking the whole record up front (4 + 4 + 405 * 2 + 405 * 4 = 2438 bytes) means the array
    // reads below cannot run short after members have been overwritten.
    if (!in.has(kBaseRecordSize)) {
        if (error) *error = "the stream ends inside a base";
        return false;
    }
    const float factor = in.f32();
    const int32_t at = in.i32();
    if (!std::isfinite(factor) || at < 0 || at >= kBaseCount) {
        if (error) *error = !std::isfinite(factor) ? "price factor is not a number" : "planet " + std::to_string(at) + " is not 0..80";
        return false;
    }
    price_factor = factor;
    planet = at;
    plat::FieldReader fields{in};
    fields.nums(inv);
    fields.nums(price);
    return true;
}

void BasePropertiesTable::Init() {
    for (int i = 0; i < kBaseCount; ++i) {
        BaseProperties& b = bases_[static_cast<size_t>(i)];
        b.planet = i;
        // Must precede Restock, which prices the items from it. Influence level 3 gives 130
        // percent.
        b.price_factor = 100.0f + 10.0f * planet_of(i).InfluenceLevel();
        b.Restock();
    }
    initialised_ = true;
}

void BasePropertiesTable::DriftAll(uint32_t minutes) {
    for (auto& b : bases_) b.Drift(minutes);
}

void BasePropertiesTable::Fluctuate(int base) {
    if (base >= 0 && base < kBaseCount) bases_[static_cast<size_t>(base)].Fluctuate();
}

void BasePropertiesTable::Write(plat::ByteWriter& out) const {
    for (const auto& b : bases_) b.Write(out);
}

bool BasePropertiesTable::Read(plat::ByteReader& in, std::string* error) {
    // Reading into a copy keeps the live table intact if a later base fails. Starting from the
    // current bases also preserves their service fields, which the stream lacks.
    auto read = bases_;
    for (int i = 0; i < kBaseCount; ++i) {
        std::string why;
        if (!read[static_cast<size_t>(i)].Read(in, &why)) {
            if (error) *error = "base " + std::to_string(i) + ": " + why;
            return false;
        }
    }
    bases_ = read;
    return true;
}

bool BasePropertiesTable::Check(plat::ByteReader& in, std::string* error) {
    BaseProperties one;
    for (int i = 0; i < kBaseCount; ++i) {
        std::string why;
        if (!one.Read(in, &why)) {
            if (error) *error = "base " + std::to_string(i) + ": " + why;
            return false;
        }
    }
    return true;
}

void BasePropertiesTable::Clear() {
    bases_ = {};
    // The reset leaves every planet at 0, which would make all bases use the first planet's
    // levels.
    for (int i = 0; i < kBaseCount; ++i) bases_[static_cast<size_t>(i)].planet = i;
    initialised_ = false;
}

BasePropertiesTable& base_properties_table() { return g_bases; }

// ---- the player record's bound base ----

namespace {

BaseProperties& bound_base(const PlayerRecord& p) {
    if (!p.BaseProps) throw assertion_failed_error("baseProps != 0");
    return *p.BaseProps;
}

size_t base_item(int item) {
    if (item < 0 || item >= kBaseItemEntries) throw assertion_failed_error("itm < 405");
    return static_cast<size_t>(item);
}

}  // namespace

void PlayerRecord::BindBaseProperties(int planet) {
    if (planet < 0 || planet >= kBaseCount || planet >= static_cast<int>(data_tables().planets.size()))
        throw assertion_failed_error("baseProps != 0");
    // The pointer stays valid when the table is read or cleared, since both overwrite the array in
    // place.
    BaseProps = &base_properties_table()[planet];
    BaseProps->Reprice();
    // A whole-number snapshot, cut off rather than rounded: 119.8 becomes 119. Later drifts do not
    // update it here.
    BasePriceFactor = static_cast<int32_t>(BaseProps->price_factor);
}

uint16_t PlayerRecord::GetBaseStock(int item) const { return bound_base(*this).inv[base_item(item)]; }

int32_t PlayerRecord::GetBasePrice(int item) const { return bound_base(*this).price[base_item(item)]; }

uint16_t PlayerRecord::AdjustBaseStock(int item, int delta) {
    uint16_t& stock = bound_base(*this).inv[base_item(item)];
    const int64_t after = int64_t{stock} + delta;
    // Tested before the store, so a refused withdrawal leaves the stock unchanged. Additions are
    // capped instead: 65000 + 1000 stores and returns 65535.
    if (after < 0) throw assertion_failed_error("baseProps->inv[itm] >= 0");
    stock = static_cast<uint16_t>(std::min<int64_t>(after, 65535));
    return stock;
}
