// The personnel scanner overlay over the Null renderer: the first frame's count and placement,
// headers, rows and their columns, empty groups, the header drag, scrolling and continuation
// columns.
#include <gtest/gtest.h>

#include <array>

#include <memory>
#include <string>
#include <vector>

#include "controls/roster_window.h"
#include "core/input_state.h"
#include "core/language.h"
#include "hud/hud_fixture.h"
#include "player/assetmgr.h"
#include "player/compartment.h"
#include "player/crew_member.h"
#include "player/player.h"
#include "controls/roster_fixture.h"
#include "support/support.h"

namespace {

class RosterWindowTest : public HudTest {
protected:
    using Complement = rosterfix::Complement;
    void SetUp() override {
        HudTest::SetUp();
        language_clear();
        std::string error;
        ASSERT_TRUE(language_load_file((testsupport::source_dir() + "/data/lang/ENGLISH.LNG"), &error)) << error;
        Build(Complement{});
        gfx->BeginScene();
        MouseX = MouseY = MouseButtons = 0;
    }
    void TearDown() override {
        gfx->EndScene();
        TextQueue.clear();
        gamer = nullptr;
        MouseX = MouseY = MouseButtons = 0;
        language_free();
        HudTest::TearDown();
    }
    void Build(const Complement& c) { rec_ = rosterfix::roster_record(cls_, c); }
    // One frame with the pointer at (x, y) and the buttons; the texts it queued are kept.
    void Frame(int x = 0, int y = 0, int buttons = 0) {
        MouseX = x, MouseY = y, MouseButtons = buttons;
        TextQueue.clear();
        roster_window();
    }
    static std::vector<TextItem> Texts(const std::string& text) {
        std::vector<TextItem> out;
        for (const TextItem& t : TextQueue)
            if (t.text == text) out.push_back(t);
        return out;
    }
    static bool Shown(const std::string& text) { return !Texts(text).empty(); }
    // The rows drawn of a group: texts at the group's name column (x + 2) inside its area.
    static const RosterGroup& Group(int g) { return RosterGroups[static_cast<size_t>(g)]; }
    // Presses at (x, y), moves by dy with the button down, releases: four frames.
    void Drag(int x, int y, int dy) {
        Frame(x, y, 1);
        Frame(x, y + dy, 1);
        Frame(x, y + dy, 0);
        Frame(x, y + dy, 0);
    }

    AssetClass cls_;
    std::unique_ptr<PlayerRecord> rec_;
};

TEST_F(RosterWindowTest, TheFirstFrameCountsWithoutDrawingThenCentresTheWindow) {
    roster_open();
    dev().clear_record();
    Frame();
    EXPECT_TRUE(draws().empty()) << "the first frame draws no outline";
    EXPECT_TRUE(TextQueue.empty()) << "and no text";
    // Officers 4 (commander included), pilots 2, medics 2, system engineers 3; flight engineers,
    // marines, guests and prisoners have no complement; intruders always show with their text.
    const int want_rows[kRosterGroupCount] = {4, 2, 2, 3, 0, 0, 0, 0, 0};
    for (int g = 0; g < kRosterGroupCount; ++g) {
        EXPECT_EQ(Group(g).most_rows, want_rows[g]) << Group(g).title;
        EXPECT_EQ(Group(g).shown_rows, want_rows[g]) << Group(g).title;
    }
    EXPECT_EQ(Group(8).size, 40);
    EXPECT_EQ(Group(4).size, 0);
    // Five headers of 12, eleven rows and the intruders' text of 9, 4 after each group.
    const int height = 5 * 12 + 12 * 9 + 5 * 4;
    EXPECT_EQ(RosterWindow.x, 160);
    EXPECT_EQ(RosterWindow.y, (480 - 9 - height - 1) / 2);
    EXPECT_FALSE(RosterWindow.first_frame);

    Frame();
    EXPECT_FALSE(draws().empty()) << "the outlines";
    const int top = RosterWindow.y;
    ASSERT_TRUE(Shown("OFFICERS (8)"));
    EXPECT_EQ(Group(0).header.x0, 160);
    EXPECT_EQ(Group(0).header.y0, top);
    EXPECT_EQ(Group(0).header.x1, 160 + 318);
    EXPECT_EQ(Group(0).header.y1, top + 12);
    EXPECT_EQ(Group(0).area.y0, top + 12);
    EXPECT_EQ(Group(0).area.y1, top + 12 + 4 * 9 + 4 - 1);
    EXPECT_EQ(Group(1).header.y0, top + 12 + 4 * 9 + 4);
    for (const char* title : {"PILOTS (8)", "MEDICS (2)", "SYSTEMS ENGINEERS (3)", "INTRUDERS (40)", "NO INTRUDERS DETECTED"})
        EXPECT_TRUE(Shown(title)) << title;
    for (const char* absent : {"FLIGHT ENGINEERS", "MARINES", "GUESTS", "PRISONERS"})
        for (const TextItem& t : TextQueue) EXPECT_EQ(t.text.find(absent), std::string::npos) << t.text;
    // The column heads follow the first header only.
    ASSERT_EQ(Texts("LF").size(), 1u);
    EXPECT_EQ(Texts("LF")[0].x, 160 + 70 + 2);
    EXPECT_EQ(Texts("ASSIGNMENT")[0].x, 160 + 70 + 2 + 16 * 3 + 120);
}

TEST_F(RosterWindowTest, RowsShowNameOrNumberAndTheMembersColumns) {
    rec_->GetCrewMember(1)->Skill = 7;
    rec_->InjureCrew(1, 40);  // condition 60: yellow
    roster_open();
    Frame();
    Frame();
    const int top = RosterWindow.y + 12;
    // The chief engineer (officer row 2) on the bridge, on station.
    const auto name = Texts(rec_->CrewName(1));
    ASSERT_EQ(name.size(), 1u);
    EXPECT_EQ(name[0].x, 162);
    EXPECT_EQ(name[0].y, top + 9);
    auto at = [&](const std::string& s, int x, int y) {
        for (const TextItem& t : TextQueue)
            if (t.text == s && t.x == x && t.y == y) return &t;
        return static_cast<const TextItem*>(nullptr);
    };
    const TextItem* condition = at("060", 232, top + 9);
    ASSERT_NE(condition, nullptr);
    EXPECT_EQ(condition->colour, 0x0000FFFFu) << "yellow";
    const std::array<int, 5> columns = roster_columns(232);
    EXPECT_NE(at("007", columns[2], top + 9), nullptr) << "the skill";
    const TextItem* location = at("BRIDGE", columns[3], top + 9);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(columns[4], 232 + 48 + 120) << "the duty column stays where the layout puts it";
    EXPECT_NE(at("ON-STATION", 232 + 48 + 120, top + 9), nullptr);
    // Medics are numbered, right-aligned at x + 70; off duty they read their compartment's name.
    const int medics = Group(2).area.y0;
    const auto one = Texts("1");
    ASSERT_FALSE(one.empty());
    bool numbered = false;
    for (const TextItem& t : one) numbered |= t.x == 230 && t.y == medics && (t.flags & 0xC) != 0;
    EXPECT_TRUE(numbered);
    EXPECT_NE(at("R17", columns[3], medics), nullptr);
    EXPECT_NE(at("R17", 232 + 48 + 120, medics), nullptr) << "off duty: the duty text is the compartment";
}

TEST_F(RosterWindowTest, GroupsWithoutMembersAndTheShortDutyTexts) {
    Complement c;
    c.guests = 2;  // a complement but nobody aboard
    Build(c);
    rec_->GetCrewMember(2)->LeaveCompartment();  // in no compartment: no row
    roster_open();
    Frame();
    EXPECT_EQ(Group(0).most_rows, 3);
    Frame();
    EXPECT_TRUE(Shown("GUESTS (2)"));
    EXPECT_TRUE(Shown("NO GUESTS ABOARD"));
    EXPECT_FALSE(Shown("PRISONERS (0)"));
    EXPECT_FALSE(Shown("NO PRISONERS HELD"));

    struct Case {
        const char* duty;
        const char* shown;
    };
    for (const Case tc : {Case{"PREP FOR COMBAT", "COMBAT PREP"}, Case{"READY TO DEPLOY", "READY"},
                          Case{"PERSONNEL QTRS 1", "QUARTERS"}, Case{"PERSONNEL QTRS 2", "QUARTERS"},
                          Case{"PERSONNEL QTRS 3", "PERSONNEL QTRS 3"}, Case{"ON-STATION", "ON-STATION"}})
        EXPECT_EQ(roster_duty_short(tc.duty), tc.shown);
}

TEST_F(RosterWindowTest, DraggingAHeaderShrinksTheGroupAboveAndDraggingInsideScrolls) {
    roster_open();
    Frame();
    Frame();
    const RosterRect pilots = Group(1).header;
    Drag(pilots.x0 + 50, pilots.y0 + 5, -27);
    EXPECT_EQ(Group(0).shown_rows, 1) << "27 pixels up hide three officer rows";
    EXPECT_EQ(Group(0).most_rows, 4);
    EXPECT_EQ(RosterWindow.drag, kRosterIdle);
    EXPECT_TRUE(Shown("Commander Ames"));
    EXPECT_FALSE(Shown(rec_->CrewName(1)));
    EXPECT_EQ(Group(0).area.y1 - Group(0).area.y0 + 1, 9 + 4);

    // The first header has no group above it: dragging it changes nothing.
    const RosterRect officers = Group(0).header;
    Drag(officers.x0 + 50, officers.y0 + 5, 40);
    Drag(officers.x0 + 50, officers.y0 + 5, -40);
    EXPECT_EQ(Group(0).shown_rows, 1);
    EXPECT_EQ(Group(1).shown_rows, 2);

    // Scrolling the officers by two rows: the third officer is the one shown.
    const RosterRect area = Group(0).area;
    Drag(area.x0 + 100, area.y0 + 4, -18);
    EXPECT_EQ(Group(0).scroll, 2);
    EXPECT_FALSE(Shown("Commander Ames"));
    EXPECT_TRUE(Shown(rec_->CrewName(2)));
    // Beyond the end it stops at the group's last place: nine places (the commander's and eight
    // officer posts) less the one row shown.
    Drag(area.x0 + 100, area.y0 + 4, -200);
    EXPECT_EQ(Group(0).scroll, 8);
    // Scrolled past its members the group's area is only its 4-pixel foot; dragging down there
    // scrolls back to the top.
    EXPECT_EQ(Group(0).area.y1 - Group(0).area.y0 + 1, 4);
    Drag(area.x0 + 100, Group(0).area.y0 + 1, 100);
    EXPECT_EQ(Group(0).scroll, 0);

    // Dragging the pilots header back down shows every officer again (no more than there are).
    Drag(pilots.x0 + 50, Group(1).header.y0 + 5, 200);
    EXPECT_EQ(Group(0).shown_rows, 4);
    // Opening again starts over.
    Drag(pilots.x0 + 50, Group(1).header.y0 + 5, -9);
    EXPECT_EQ(Group(0).shown_rows, 3);
    roster_open();
    Frame();
    EXPECT_EQ(Group(0).shown_rows, 4);
}

// With all eight officer posts filled the group lists nine: the commander heads it. Shrunk to one
// row, scrolling to the end shows the last officer; and every text of a row is cut at the start
// of the column after it, so a long name or place never runs over the next column.
TEST_F(RosterWindowTest, TheLastOfficerScrollsIntoViewAndLongTextsStopAtTheirColumn) {
    Complement c;
    c.officers = 8;
    Build(c);
    rec_->Name = "Commander Alexandrina Montgomery-Whitfield";
    rec_->GetCrewMember(0)->GetCompartment()->Init(3, 60, 0, "STARBOARD OBSERVATION AND SENSOR GALLERY", -1, nullptr,
                                                    nullptr);
    roster_open();
    Frame();
    Frame();
    EXPECT_EQ(Group(0).most_rows, 9);
    EXPECT_TRUE(Shown("OFFICERS (8)")) << "the header gives the complement";
    // Every text of the officers' rows ends before the column after it (values from x + 70 + 2,
    // the numbers' columns as wide as "000" and a gap, the duty from x + 240 to the box's end
    // at x + 318).
    const int x = RosterWindow.x;
    const std::array<int, 5> col = roster_columns(x + 72);
    const int starts[] = {x + 2, col[0], col[1], col[2], col[3], col[4]};
    const int ends[] = {col[0], col[1], col[2], col[3], col[4], x + 318};
    EXPECT_EQ(col[4], x + 240);
    const RosterRect officers = Group(0).area;
    int checked = 0;
    for (const TextItem& t : TextQueue) {
        if (t.y < officers.y0 || t.y > officers.y1) continue;
        for (int k = 0; k < 6; ++k)
            if (t.x == starts[k]) {
                EXPECT_LE(t.clipRight, ends[k] - 1) << t.text;
                ++checked;
            }
    }
    EXPECT_EQ(checked, 9 * 6);
    // Shrink the officers to one row and scroll to the end.
    const RosterRect pilots = Group(1).header;
    Drag(pilots.x0 + 50, pilots.y0 + 5, -72);
    ASSERT_EQ(Group(0).shown_rows, 1);
    Drag(officers.x0 + 100, officers.y0 + 4, -200);
    EXPECT_TRUE(Shown(rec_->CrewName(8))) << "the eighth officer is out of reach";
    EXPECT_FALSE(Shown(rec_->CrewName(7)));
}

TEST_F(RosterWindowTest, AFullColumnContinuesUnderAContinuationHeader) {
    Start(640, 240);
    gfx->BeginScene();
    Complement c;
    c.marines = 20;
    Build(c);
    roster_open();
    Frame();
    EXPECT_EQ(RosterWindow.x, 0) << "a list that breaks into columns stays at the corner";
    EXPECT_EQ(RosterWindow.y, 0);
    EXPECT_EQ(Group(5).most_rows, 20);
    Frame();
    const auto cont = Texts("MARINES (CONTINUED)");
    ASSERT_EQ(cont.size(), 1u);
    EXPECT_EQ(cont[0].x, 320 + 4);
    EXPECT_LT(cont[0].y, 20) << "at the top of the next column";
    EXPECT_EQ(RosterWindow.column_breaks, 1);
    // Every marine row is drawn once across the two columns (medics and engineers share the
    // numbers 1-3, right-aligned at x + 70 of a column).
    int in_second = 0;
    for (int n = 1; n <= 20; ++n) {
        int rows = 0;
        for (const TextItem& t : Texts(std::to_string(n)))
            if (t.x == 70 || t.x == 390) {
                ++rows;
                in_second += t.x == 390;
            }
        EXPECT_EQ(rows, n <= 2 ? 3 : n == 3 ? 2 : 1) << "number " << n;
    }
    EXPECT_GT(in_second, 0);
    EXPECT_LT(in_second, 20);
    // The intruders follow the marines in the second column.
    EXPECT_EQ(Group(8).header.x0, 320);
    EXPECT_GT(Group(8).header.y0, cont[0].y);
}

}  // namespace
