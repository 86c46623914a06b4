// The roster's rules over a new player of the sample data: which member goes on which table row
// (unlisted members leave no gap, a second half starts at its own top row), what a dead, vacant
// or cloning member shows, and the lines of the statistics panels per career and caste.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_exit.h"
#include "frontend/fe_roster.h"
#include "frontend/fe_screen.h"
#include "player/assetmgr.h"
#include "player/crew_member.h"
#include "player/datatables.h"
#include "player/player.h"
#include "career_suite.h"
#include "support/mkdata_suite.h"

namespace {

class RosterData : public CareerSuite {
protected:
    void SetUp() override {
        CareerSuite::SetUp();
        if (HasFatalFailure()) return;
        new_commander("JANE ROE");
    }
    static std::vector<std::string> labels(const std::vector<std::pair<std::string, std::string>>& lines) {
        std::vector<std::string> out;
        for (const auto& l : lines) out.push_back(l.first);
        return out;
    }
    static std::string value_of(const std::vector<std::pair<std::string, std::string>>& lines, const std::string& label) {
        for (const auto& l : lines)
            if (l.first == label) return l.second;
        return "<absent>";
    }
};

TEST_F(RosterData, UnlistedMembersLeaveNoGapAndEachHalfStartsAtItsTop) {
    PlayerRecord& p = *gamer;
    // System engineers (table 2, two halves of 10 rows): slots 1 and 2 unlisted.
    for (int slot : {1, 2}) p.Crew[static_cast<size_t>(17 + slot)] = std::make_unique<Unlisted>();
    const RosterTable& t = RosterLayout[2];
    const auto rows = roster_rows_place(p, 2, 0);
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(rows[0].slot, 0);
    EXPECT_EQ(rows[1].slot, 3) << "the next listed member moves up";
    EXPECT_EQ(rows[1].y, t.top + 42 + t.row_height);
    // Slot 10 opens the second half at its own top row, though the first half drew only 8.
    EXPECT_EQ(rows[8].slot, 10);
    EXPECT_EQ(rows[8].half, 1);
    EXPECT_EQ(rows[8].y, t.top + 42);
    EXPECT_EQ(rows[17].y, t.top + 42 + 9 * t.row_height);
    // The command table lists the officers the class staffs in slot order.
    const auto officers = roster_rows_place(p, 0, 0);
    ASSERT_FALSE(officers.empty());
    EXPECT_EQ(officers[0].slot, 0);
}

TEST_F(RosterData, DeadVacantAndCloningMembersShowNoFigures) {
    PlayerRecord& p = *gamer;
    RosterRow row;
    ASSERT_TRUE(roster_row_fill(p, 1, 0, row));
    EXPECT_NE(row.text[2], "--");
    EXPECT_EQ(roster_cell_text(2, row.text[2]), row.text[2] + "%");
    EXPECT_NE(row.text[5], "--") << "a pilot's dog-fighting rating";
    const struct {
        int flags;
        const char* status;
    } cases[] = {{CREW_DEAD, "DEAD"},
                 {CREW_VACANT, "VACANT"},
                 {CREW_CLONING | CREW_PRESENT, "CLONING"},
                 {CREW_CLONE_SUSPENDED | CREW_PRESENT, nullptr}};
    for (const auto& c : cases) {
        p.GetCrewMember(10)->Flags = static_cast<int16_t>(c.flags);
        const std::string what = c.status ? c.status : "suspended clone";
        ASSERT_TRUE(roster_row_fill(p, 1, 1, row)) << what;
        for (int kind : {2, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(roster_cell_text(kind, row.text[kind]), "N/A") << what << kind;
        if (c.status) EXPECT_EQ(row.text[9], c.status);
    }
    // The commander shows life but no fatigue or skill; numbered groups number their rows.
    ASSERT_TRUE(roster_row_fill(p, 0, 0, row));
    EXPECT_EQ(row.text[1], "JANE ROE");
    EXPECT_NE(row.text[2], "--");
    EXPECT_EQ(row.text[3], "--");
    ASSERT_TRUE(roster_row_fill(p, 4, 4, row));
    EXPECT_EQ(row.text[10], "5.");
}

TEST_F(RosterData, InventoryValueCountsStockShuttlesAndTheHoldButNotALostShuttle) {
    PlayerRecord& p = *gamer;
    p.Career = 0;
    p.Caste = 0;
    p.Race = 1;
    // Nothing aboard but what the case puts there.
    p.Stock = {};
    p.CargoHold = {};
    for (auto& s : p.Shuttles) s.Cargo = {};
    for (auto& v : p.GroundVehicles) v.Load = {};
    for (auto& d : p.Drones) d.CargoItem.fill(kEmptySlot);
    const auto& items = data_tables().items;
    auto price = [&items](int n) { return static_cast<int64_t>(items[static_cast<size_t>(n)].Price()); };
    for (int n : {1, 2, 3, 4, 258}) ASSERT_GT(price(n), 0) << "sample item " << n << " has a price";
    p.Stock[1] = 2;
    p.Shuttles[0].Cargo[2] = 3;
    p.Shuttles[1].Cargo[3] = 5;
    p.Shuttles[1].Status = CRAFT_DESTROYED;
    p.CargoHold[4] = 1;
    p.CargoHold[258] = 2;
    const int64_t expected = 2 * price(1) + 3 * price(2) + price(4) + 2 * price(258);
    ASSERT_EQ(p.TotalValue(), expected);
    EXPECT_EQ(value_of(statistics_lines(p, 14), "INVENTORY VALUE"), std::to_string(expected));
}

TEST_F(RosterData, StatisticsLabelsPerCareerAndCaste) {
    PlayerRecord& p = *gamer;
    p.Career = 0;
    p.Caste = 0;
    p.Race = 1;
    p.DockLocation = "ASHBY DOCK";
    const std::vector<std::string> commander = {
        "NAME/AGE",   "RACE/CASTE", "CAREER",          "RANK",              "STATUS",        "PRIMARY ASSET",
        "ASSET NAME", "PRIMARY BASE", "ASSIGNMENT",    "VIOLATIONS",        "FINANCES",      "SALARY",
        "INVENTORY VALUE", "EXPERIENCE POINTS", "LAUNCH STATUS", "COMMISSION DATE", "CURRENT DATE"};
    auto lines = statistics_lines(p, 14);
    EXPECT_EQ(labels(lines), commander);
    // The clock of a new career stands ten years past the age count's start.
    EXPECT_EQ(value_of(lines, "NAME/AGE"), "JANE ROE/35");
    EXPECT_EQ(value_of(lines, "RACE/CASTE"), "TERRAN/EARTHCOM");
    EXPECT_EQ(value_of(lines, "LAUNCH STATUS"), "DOCKED AT ASHBY DOCK");
    EXPECT_NE(value_of(lines, "RANK"), "N/A");
    EXPECT_NE(value_of(lines, "VIOLATIONS"), "N/A");
    EXPECT_TRUE(CasteHasMedals(p));
    EXPECT_EQ(statistics_lines(p, 16).size(), 8u);

    // A pilot: no money lines, six medals. A trader: no rank, salary, violations or medals.
    p.Career = 1;
    lines = statistics_lines(p, 14);
    EXPECT_EQ(lines.size(), 14u);
    EXPECT_EQ(value_of(lines, "FINANCES"), "<absent>");
    const auto medals = labels(statistics_lines(p, 16));
    EXPECT_EQ(medals.size(), 6u);
    EXPECT_EQ(medals.front(), "STAR OF MERIT");
    p.Career = 0;
    p.Caste = 13;
    p.Finances = 100000;
    lines = statistics_lines(p, 14);
    EXPECT_EQ(value_of(lines, "RANK"), "N/A");
    EXPECT_EQ(value_of(lines, "SALARY"), "N/A");
    EXPECT_EQ(value_of(lines, "VIOLATIONS"), "N/A");
    EXPECT_EQ(value_of(lines, "FINANCES"), "100000");
    EXPECT_FALSE(CasteHasMedals(p));
    p.Status = 4;
    EXPECT_EQ(value_of(statistics_lines(p, 14), "LAUNCH STATUS"), "MIA");

    const auto crew = crew_statistics_lines(p);
    ASSERT_EQ(crew.size(), 9u);
    EXPECT_EQ(crew.front().first, "COMMAND PERSONNEL");
    EXPECT_EQ(crew.back().first, "TOTAL ON BOARD");
    int sum = 0;
    for (size_t i = 0; i + 1 < crew.size(); ++i) sum += std::stoi(crew[i].second);
    EXPECT_EQ(std::stoi(crew.back().second), sum);
    std::vector<std::string> rows;
    for (const auto& line : crew) rows.push_back(line.first);
    EXPECT_EQ(rows, (std::vector<std::string>{"COMMAND PERSONNEL", "PILOTS", "SYSTEM ENGINEERS", "FLIGHT ENGINEERS",
                                              "MEDICS", "MARINES", "GUESTS", "PRISONERS", "TOTAL ON BOARD"}));
}

}  // namespace
