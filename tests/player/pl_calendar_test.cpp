// Calendar texts of the game clock.
#include <gtest/gtest.h>

#include "player/pl_log.h"

namespace {

TEST(Calendar, DatesAndTimesOfGameMinutes) {
    struct Case {
        uint32_t minutes;
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {0, "01/01/3000", "00:00"},
        {1440 * 31 - 1, "01/31/3000", "23:59"},
        {1440 * 59, "03/01/3000", "00:00"},             // 3000 is not a leap year
        {525600, "01/01/3001", "00:00"},
        {525600 * 4 + 1440 * 59, "02/29/3004", "00:00"},  // 3004 is
        {5406540, "04/13/3010", "13:00"},                // a new player's clock
        {525600 - 1, "12/31/3000", "23:59"},
        {2629439, "12/31/3004", "23:59"},   // the leap year's 366th day
        {2629440, "01/01/3005", "00:00"},
        {52679519, "02/28/3100", "23:59"},  // 3100 divides by 100: no 29 February
        {52679520, "03/01/3100", "00:00"},
        {105274080, "02/29/3200", "00:00"},  // 3200 divides by 400: a leap year
        {105275520, "03/01/3200", "00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calendar_date_text(c.minutes), c.date) << c.minutes;
        EXPECT_EQ(game_clock_text(c.minutes), c.time) << c.minutes;
        EXPECT_EQ(game_time_text(static_cast<int32_t>(c.minutes)), std::string(c.date) + " " + c.time);
    }
    EXPECT_EQ(game_time_text(-5), "01/01/3000 00:00");
}

}  // namespace
