// The tactical computer (front-end screen 19): its four tabs (crew assignment, launch, loadout,
// medical bay) and their loop, the crew page (eight crew groups, the assignment, location and
// inventory views, the duty list) and the medical bay page. The rules the pages follow (which
// member goes on which row, which duties a member may step to, who is a patient and which
// treatments are possible) are plain functions over the player record, so tests read them
// without drawing.
//
// Crew pages 1-8 show the groups of CrewIndex 0-8 officers, 9-16 pilots, 17-36 system engineers,
// 37-56 flight engineers, 57-76 medics, 77-116 marines, 117-156 guests, 157-196 prisoners.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class PlayerRecord;
class CrewMember;

// Tab values: what a page returns to move to another tab (any other value ends the screen).
enum TacticalTab : int { kTacLoadout = 1, kTacLaunch = 2, kTacCrew = 3, kTacMedical = 4 };

// ---- Crew page layout ----
// Column kinds: 0 title, 1 name, 2 life, 3 fatigue, 4 artificial intelligence, 5-8 pilot
// ratings (not used here), 9 status, 10 row number, 11 assignment.
struct TacColumnKind {
    const char* line1;
    const char* line2;
    int width;
    int alignment;  // kAlignLeft, kAlignCentre or kAlignRight
};
extern const TacColumnKind kTacColumnKinds[12];

struct TacCrewLayout {
    int header_row;
    int row_height;
    std::array<int, 12> kinds;    // ended by -1
    std::array<int, 12> widths;   // 0: the kind's width
    int rows_per_page;
    int entries;
    int first;                    // CrewIndex of the group's first member
};
extern const TacCrewLayout kTacCrewLayout[8];
// Layout of a crew page 1-8 (held to that range).
const TacCrewLayout& tac_layout(int page);
int tac_column_count(const TacCrewLayout& t);
int tac_column_width(const TacCrewLayout& t, int column);
// The table's left edge: 310 minus half the sum of its column widths.
int tac_table_left(const TacCrewLayout& t);
int tac_table_width(const TacCrewLayout& t);

// The listing test of the crew pages: the slot holds a member the ship's class staffs.
bool tac_listed(const CrewMember* m);
// The members a scroll page shows, packed: CrewIndex and row y of each drawn row.
struct TacRow {
    int index;
    int y;
};
std::vector<TacRow> tac_rows_place(const PlayerRecord& p, int page, int scroll);
// Whether the down arrow is live: a further scroll page holds entries.
bool tac_scroll_down(int page, int scroll);

// ---- Duties ----
inline constexpr int kDutyOff = 32767;
// The member's task: the compartment it is in (-1 nowhere).
int tac_task_id(const CrewMember& m);
// The duty text the crew page shows: "OFF DUTY" for an off-duty member with a task, else the
// record's duty text.
std::string tac_duty_text(const PlayerRecord& p, int index);
// The craft a class carries: fighter, shuttle or ground vehicle number n exists.
bool tac_fighter_exists(PlayerRecord& p, int n);
bool tac_shuttle_exists(PlayerRecord& p, int n);
bool tac_vehicle_exists(PlayerRecord& p, int n);
// The next duty member `index` of crew page `page` may step to from `duty` in direction `step`
// (+1 or -1) at the player's alert level (ShipCondition): a kept duty (a pilot flying a craft that
// is away, and the others that only their own end releases) stays; otherwise the code steps
// through 743..899 and off duty (32767) until an allowed one. At alert level 4 each step also
// marks the member with the temporary-duty flag.
int next_allowed_duty(PlayerRecord& p, int page, int index, int duty, int step);
// The duty list of a member: every code the stepping reaches from its duty, sorted by code,
// with its text. The member's duty is what it was before.
std::vector<std::pair<int, std::string>> duty_list_collect(PlayerRecord& p, int page, int index);
// "%dx %s" of every item 0-385 the member carries.
std::vector<std::string> inventory_lines(const CrewMember& m);

// ---- Medical bay ----
inline constexpr int kMedRowsPerPage = 20;
inline constexpr int kMedicalOfficer = 6;
inline constexpr int kMedibaySystem = 17;
// The medical bay (own-ship system 17) is destroyed: the page says so and no duty sends a member
// there.
bool medibay_destroyed(PlayerRecord& p);
// The patients in CrewIndex order: officers and pilots when dead, cloning or in the bay
// (duty 860 in compartment 17); others only when in the bay and neither vacant nor dead.
std::vector<int> medical_patients(const PlayerRecord& p);
bool medical_scroll_down(int scroll, int patients);
// The medical officer is on station: duty 744 in compartment 17.
bool medical_officer_on_station(const PlayerRecord& p);
// Actions: 0 treat, 1 clone, 2 release, 3 cure.
bool medical_action_possible(PlayerRecord& p, int patient, int action);
// Runs the action when it is still possible; false (nothing done) otherwise.
bool medical_action_run(PlayerRecord& p, int patient, int action);
// The texts of a patient's row: name, life, fatigue, status, assignment.
std::array<std::string, 5> medical_row_texts(const PlayerRecord& p, int patient);

// ---- The screen ----
// Runs the screen; the value that ended it. ReturnScreen becomes ActiveScreen.
int TacticalScreen();
// The crew page and the medical bay page: each returns the value that ended its wait.
int TacCrewPage();
int MedicalBayPage();
// Shows crew page 1-8 (the roster's page menu calls it on this screen).
void TacCrewShowPage(int page);
int tac_crew_page();
