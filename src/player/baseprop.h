// The base markets: every planet of the star chart is a base with a stock and a price of each
// item. The 81 bases (base number = planet index) are drawn from the item table and the planet's
// levels when the data tables are loaded, drift slowly afterwards, and are saved in the player
// file: per base the price factor (float32), the planet (int32), 405 stocks (uint16) and 405
// prices (int32), 2438 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/bytes.h"

inline constexpr int kBaseCount = 81;
inline constexpr int kBaseItemEntries = 405;  // items 0..402 and two spare entries
inline constexpr size_t kBaseRecordSize = 2438;

struct BaseProperties {
    // Draws the stock and price of items 0..401 from the item table and the planet's levels,
    // then a new service flag and countdown.
    void Restock();
    // Prices of items 0..401 from the current price factor (stocks unchanged).
    void Reprice();
    // The random walk of the price factor over `minutes`, and the service countdown.
    void Drift(uint32_t minutes);
    // A civilian craft resupplied the base: random stock changes by item group, held at 0..65535.
    void Fluctuate();
    void Write(plat::ByteWriter& out) const;
    // Reads one base; false (base unchanged, reason in error) when the stream ends early, the
    // planet is not 0..80 or the price factor is not a finite number.
    bool Read(plat::ByteReader& in, std::string* error);

    float price_factor = 0;  // percent
    std::array<uint16_t, kBaseItemEntries> inv{};
    std::array<int32_t, kBaseItemEntries> price{};
    int32_t planet = 0;
    uint8_t service_flag = 0;        // the logistics screen offers nothing while 0
    int32_t service_countdown = 0;   // game minutes until the flag is drawn again
};

class BasePropertiesTable {
public:
    // Empty markets, each base already naming its planet.
    BasePropertiesTable() { Clear(); }
    // For each base: planet = its number, price factor from the planet's influence level, restock.
    void Init();
    bool Initialised() const { return initialised_; }
    void DriftAll(uint32_t minutes);
    // Fluctuate on one base (0..80; other numbers are ignored).
    void Fluctuate(int base);
    void Write(plat::ByteWriter& out) const;
    // All 81 bases or none: false (table unchanged, reason in error) when any base is damaged.
    bool Read(plat::ByteReader& in, std::string* error = nullptr);
    // Reads past a stored table as Read does, keeping nothing: the same verdict, reason and
    // position, without a table to fill.
    static bool Check(plat::ByteReader& in, std::string* error = nullptr);
    BaseProperties& operator[](int base) { return bases_[static_cast<size_t>(base)]; }
    const BaseProperties& operator[](int base) const { return bases_[static_cast<size_t>(base)]; }
    // Back to the state before Init (the game's shutdown).
    void Clear();

private:
    std::array<BaseProperties, kBaseCount> bases_{};
    bool initialised_ = false;
};

// The table of the run.
BasePropertiesTable& base_properties_table();
