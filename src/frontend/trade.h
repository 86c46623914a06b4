// The trade computer (front-end screen 9): the trade page, where the player buys and sells items
// with the bound base and recruits crew, and the information page with the facts of the current
// star system and planet. On entry the player's holds are searched for contraband where the
// planet's law forbids it. The trade rules (what may be bought, sold or recruited and the message
// when not, the contraband search, the categories offered, the capacity bars, the page texts) are
// plain functions over the player record so tests read them without drawing.
//
// Trade contexts are the vehicle kinds of Current_Craft: 0 the capital ship, 1 a flight craft,
// 2 a shuttle, 3 a ground vehicle, 4 the transporter hold; the index is the vehicle's number.
// Categories: 0 items 0-41, 1 42-82, 2 83-94, 3 95-256, 4 257-356, 5 357-375 (contraband),
// 6 376-385, 7 personnel (the four recruitable groups, items 396-399).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class PlayerRecord;
struct PlanetRecord;
struct StarRecord;

inline constexpr int kTradePersonnel = 7;
inline constexpr int kTradeRowsPerPage = 15;

struct TradeContext {
    int kind = 0;
    int index = 0;
};

// First and last item of a category (personnel 396-399); (0, -1) outside 0..7.
std::pair<int, int> trade_category_range(int category);
// The categories the list offers: 0-5 (0-4 for the castes EARTHCOM, MILITARY and POLICE), then
// personnel aboard the capital ship for a commander.
std::vector<int> trade_categories(const PlayerRecord& player, int kind);
// The category the trade page opens with: 2 for the castes EARTHCOM, INSURGENT, MILITARY and
// POLICE, else 0.
int trade_first_category(const PlayerRecord& player);

// Stock and price at the bound base; 0 when no base is bound.
int trade_base_stock(const PlayerRecord& player, int item);
int64_t trade_base_price(const PlayerRecord& player, int item);
// The player's stock of an item in the trade context (crew groups for items 386-402 aboard the
// capital ship and a shuttle); 0 in a flight craft.
int trade_current_stock(const PlayerRecord& player, TradeContext context, int item);
// One unit bought (recruited for personnel) or sold: "" when done, else the refusal.
std::string trade_buy(PlayerRecord& player, TradeContext context, int item);
std::string trade_sell(PlayerRecord& player, TradeContext context, int item);

// The contraband search of entry at a planet of that security level: at level 0 the contraband
// (items 357-375) aboard the ship and the shuttles and ground vehicles aboard it (in a shuttle:
// the shuttle and the vehicle it carries) is taken away. Returns the item kinds found, each
// holder counted; when any, one violation is added and one career log entry made.
int trade_contraband_check(PlayerRecord& player, TradeContext context, int security_level);

// Per item, how many units are fitted in the systems of the ship and of its craft that are not
// destroyed.
std::vector<int> trade_installed_components(PlayerRecord& player);

// A capacity bar: caption at (row, column), capacity and free space.
struct TradeBar {
    std::string caption;
    int row = 0, column = 0;
    int capacity = 0, free = 0;
    int percent() const { return capacity > 0 ? (capacity - free) * 100 / capacity : 0; }
};
// The bars of a trade context (none in a flight craft).
std::vector<TradeBar> trade_capacity_bars(PlayerRecord& player, TradeContext context);

// The detail lines of an item (caption, value).
std::vector<std::pair<std::string, std::string>> trade_item_details(int item);
// Texts of the planet's type, weather and temperature letters ("Unknown" for others) and of a
// security level ("" for levels other than 0 and 1).
const char* planet_type_text(char letter);
const char* planet_weather_text(char letter);
const char* planet_temperature_text(char letter);
const char* security_level_text(int level);
// The information page: each line's caption at (row, caption column) and its value right-aligned
// at the value column. price_level is the bound base's price percentage.
struct TradeInfoLine {
    int row = 0, caption_column = 0, value_column = 0;
    std::string caption, value;
};
std::vector<TradeInfoLine> trade_info_lines(const PlanetRecord* planet, const StarRecord* star, int price_level);

// Runs the screen; the value that ended its wait. ReturnScreen becomes ActiveScreen.
int TradeScreen();
