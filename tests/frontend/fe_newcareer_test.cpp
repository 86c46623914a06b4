// The new-career form over the sample game folder: the personal gear panel's lines and the
// button bar under the form.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/game_exit.h"
#include "fe_fixture.h"
#include "frontend/fe_background.h"
#include "frontend/fe_career.h"
#include "frontend/fe_entity.h"
#include "frontend/fe_newcareer.h"
#include "frontend/fe_saves.h"
#include "frontend/fe_widgets.h"
#include "player/assetmgr.h"
#include "player/datatables.h"
#include "resource/mfs.h"
#include "support/support.h"

namespace fetest {
namespace {

// The kit's page and scripted input of FrontEndTest, with the sample game folder's library
// serving the pictures, fonts, entity table, asset classes and launch bases.
class NewCareerForm : public FrontEndTest {
protected:
    static void SetUpTestSuite() {
        dir_ = new testsupport::TempDir;
        status_ = testsupport::run_mkdata(dir_->path());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_EQ(status_, 0) << testsupport::read_file(dir_->path() + "/mkdata.out");
        cwd_ = std::make_unique<testsupport::ScopedCwd>(dir_->path());
        ASSERT_TRUE(MFSinit("kvlsetup.ini"));
        lib_ = MFSopen(0, "RESLIB1A.RES");
        ASSERT_GT(lib_, 0) << MFSlast_error();
        frontend_library_set(lib_);
        player_library_set(lib_);
        asset_manager().Clear();
        ASSERT_EQ(asset_manager().Load("assets.ini"), 0);
        GameExit fatal;
        ASSERT_NE(player_record_create(lib_, &fatal), nullptr);
        ASSERT_EQ(entities_load("entity.ini"), 0);
        screen_background_draw("locbak.bmp");
        slot_pictures_load();
    }
    void TearDown() override {
        slot_pictures_free();
        entities_free();
        player_record_destroy();
        data_tables_free();
        asset_manager().Clear();
        player_library_set(0);
        MFScloseall();
        cwd_.reset();
        FrontEndTest::TearDown();
    }
    // The pixels of one colour in rows [top, top + text height) and columns [left, right].
    static std::set<std::pair<int, int>> pixels(int top, int left, int right, uint32_t rgb) {
        std::set<std::pair<int, int>> out;
        const int h = text_height();
        for (int y = top; y < top + h && y < 480; ++y)
            for (int x = left; x <= right; ++x)
                if (rgb_at(x, y) == rgb) out.insert({x, y});
        return out;
    }

    std::unique_ptr<testsupport::ScopedCwd> cwd_;
    int lib_ = 0;
    static inline testsupport::TempDir* dir_ = nullptr;
    static inline int status_ = -1;
};

constexpr uint32_t kGrey = 0xAAAAAA, kBlue = 0x5555FF;
int line_row(int line) { return 85 + 20 * line; }

// Each item of the standard kit takes a line of its own after "STANDARD:", the next lines follow
// the kit: PRIMARY at row 165 for careers 1 to 4 (beside the marines' buttons), one line lower for
// the commander's four items and one higher for the space marine's two. Nothing runs past the
// right-hand area.
TEST_F(NewCareerForm, TheGearPanelGivesEachKitItemALineAndPrimaryFollows) {
    struct Case {
        int career;
        std::vector<std::string> kit;
        int primary_row;
    } cases[] = {
        {0, {"SCAT1 PISTOL (0.4)", "WRIST LASER (0.0)", "DIE UNIT (0.5)", "NUTRIPAK x2 (0.1)"}, 185},
        {1, {"SCAT1 PISTOL (0.4)", "DIE UNIT (0.5)", "NUTRIPAK x2 (0.1)"}, 165},
        {2, {"SCAT1 PISTOL (0.4)", "DIE UNIT (0.5)", "NUTRIPAK x2 (0.1)"}, 165},
        {3, {"SCAT1 PISTOL (0.4)", "DIE UNIT (0.5)", "NUTRIPAK x2 (0.1)"}, 165},
        {4, {"SCAT1 PISTOL (0.4)", "DIE UNIT (0.5)", "NUTRIPAK x2 (0.1)"}, 165},
        {5, {"DIE UNIT (0.5)", "NUTRIPAK x2 (0.1)"}, 145},
    };
    auto& kit = plat::kit2d();
    SelectFont(&slot_screen_state().font);
    // What one text alone draws at a position, to find it again in the panel.
    auto alone = [&](int row, int column, int align, const std::string& text, uint32_t rgb, int left, int right) {
        kit.erase();
        set_colour_rgb(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF));
        DrawText(row, column, align, text);
        return pixels(row, left, right, rgb);
    };
    for (const Case& c : cases) {
        CareerForm f;
        f.careers = {"COMMANDER", "PLANETARY SUPPORT PILOT", "ELITE FORCE PILOT", "MOBILE INFANTRY MARINE",
                     "ELITE FORCE MARINE", "SPACE FORCE MARINE"};
        f.career_choice = c.career;
        ASSERT_EQ(f.career(), c.career);
        if (c.career == 5) f.primary = f.secondary = f.armor = 1;  // as the form sets them
        std::vector<std::set<std::pair<int, int>>> kit_lines;
        for (size_t i = 0; i < c.kit.size(); ++i)
            kit_lines.push_back(alone(line_row(1 + static_cast<int>(i)), 430, kAlignLeft, c.kit[i], kGrey, 430, 639));
        const auto standard = alone(line_row(1), 420, kAlignRight, "STANDARD:", kBlue, 300, 420);
        const auto primary = alone(c.primary_row, 420, kAlignRight, "PRIMARY:", kBlue, 300, 420);

        kit.erase();
        career_gear_panel_draw(f);
        SelectFont(&slot_screen_state().font);
        EXPECT_EQ(pixels(line_row(1), 300, 420, kBlue), standard) << c.career;
        for (size_t i = 0; i < c.kit.size(); ++i) {
            const int row = line_row(1 + static_cast<int>(i));
            EXPECT_EQ(pixels(row, 430, 639, kGrey), kit_lines[i]) << c.career << ": " << c.kit[i];
            if (i > 0) EXPECT_TRUE(pixels(row, 300, 420, kBlue).empty()) << c.career << ": no label beside " << c.kit[i];
        }
        EXPECT_EQ(pixels(c.primary_row, 300, 420, kBlue), primary) << c.career << ": PRIMARY at row " << c.primary_row;
        for (int y = 70; y < 350; ++y)
            for (int x = 620; x < 640; ++x)
                ASSERT_EQ(rgb_at(x, y), 0u) << c.career << ": drawn beyond the area at " << x << "," << y;
    }
}

// While the form is open the bar under it shows only the disabled load, exit and delete pictures
// and takes no clicks; a cancelled form gives the normal buttons back.
TEST_F(NewCareerForm, TheButtonsUnderTheFormAreDisabledWhileItIsOpen) {
    SlotScreenState& s = slot_screen_state();
    s.mode = kSlotsReplace;
    s.chosen_profile = 3;
    s.chosen_slot = -1;
    s.form_open = false;
    button_bar();
    // The middle of a button's face, above its caption: enabled 0x284868, disabled 0x202428.
    auto face = [](int column) { return rgb_at(column + 3, kButtonBarRow + 2); };
    constexpr uint32_t kEnabled = 0x284868, kDisabled = 0x202428;
    ASSERT_EQ(face(60), kEnabled);   // delete
    ASSERT_EQ(face(200), kEnabled);  // exit
    ASSERT_EQ(face(130), kDisabled);  // load: no slot chosen
    ASSERT_EQ(hotspot_count(4), 2);

    bool seen = false;
    uint32_t open_faces[3] = {};
    int open_spots = -1;
    auto scripted = frontend_input().read_mouse;
    frontend_input().read_mouse = [&](int& r, int& c, int& b) {
        if (s.form_open && !seen) {
            seen = true;
            open_faces[0] = face(60), open_faces[1] = face(130), open_faces[2] = face(200);
            open_spots = hotspot_count(4);
        }
        scripted(r, c, b);
    };
    mouse(0, 0, 0, 2);
    mouse(350 + 12, 470 + 32, 1, 2);  // the form's EXIT
    mouse(0, 0, 0, 4);
    CareerForm form;
    EXPECT_FALSE(new_career_form(form));
    ASSERT_TRUE(seen);
    EXPECT_EQ(open_faces[0], kDisabled) << "delete";
    EXPECT_EQ(open_faces[1], kDisabled) << "load";
    EXPECT_EQ(open_faces[2], kDisabled) << "exit";
    EXPECT_EQ(open_spots, 0);
    EXPECT_FALSE(s.form_open);
    EXPECT_EQ(face(60), kEnabled);
    EXPECT_EQ(face(200), kEnabled);
    EXPECT_EQ(hotspot_count(4), 2) << "delete and exit answer again";
}

// Every list of the form is picked with the mouse as a player picks it: the pointer rests on the
// field's arrow (the list opens beside it), crosses the gap into the list, goes to the last line
// and clicks. The list stays open all the way, and the choice is the line clicked.
TEST_F(NewCareerForm, EachListIsPickedByRestingOnItsArrowAndMovingIntoIt) {
    frontend_assets_load();
    CareerForm start;
    career_field_change(start, kFieldStart);
    ASSERT_GT(start.careers.size(), 1u);
    struct Case {
        int field, line;
        std::vector<std::string> items;
        int CareerForm::*choice;
    } cases[] = {
        {kFieldSex, 1, sex_choices(), &CareerForm::sex},
        {kFieldRace, 2, race_choices(), &CareerForm::race},
        {kFieldCaste, 3, caste_choices(), &CareerForm::caste},
        {kFieldCareer, 4, start.careers, &CareerForm::career_choice},
        {kFieldAssignment, 9, assignment_choices(), &CareerForm::assignment},
    };
    const ScreenImage& arrow = frontend_pictures().arrows[3][1];
    ASSERT_GT(arrow.columns, 0);
    for (const Case& c : cases) {
        ASSERT_GT(c.items.size(), 1u) << c.field;
        const int top = line_row(c.line), left = 276, right = left + arrow.columns;
        SelectFont(&slot_screen_state().font);
        const PopupGeometry g = popup_geometry(c.items, top, right + 2, 0, -1);
        const int last = static_cast<int>(g.shown.size()) - 1;
        const int k = last / g.rows_per_column, line = last % g.rows_per_column;
        const int item_row = g.row + 2 * g.corner_height + line * g.line_height + g.line_height / 2;
        const int item_column = g.column + (g.width + 1) * k + 12;
        script_.clear();
        mouse(0, 0, 0, 2);
        mouse(top + arrow.rows / 2, left + arrow.columns / 2, 0, 6);  // resting on the arrow
        mouse(top + arrow.rows / 2, right + 1, 0, 1);                 // between arrow and list
        mouse(item_row, g.column + 3, 0, 1);                          // at the list's edge
        mouse(item_row, item_column, 0, 2);
        mouse(item_row, item_column, 1, 1);
        mouse(item_row, item_column, 0, 3);
        mouse(350 + 12, 470 + 32, 0, 2);
        mouse(350 + 12, 470 + 32, 1, 2);  // EXIT
        mouse(0, 0, 0, 4);
        CareerForm form;
        EXPECT_FALSE(new_career_form(form));
        EXPECT_EQ(form.*c.choice, g.shown[static_cast<size_t>(last)]) << "field " << c.field;
    }
    frontend_assets_free();
}

}  // namespace
}  // namespace fetest
