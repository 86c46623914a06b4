// The new-career form of the profiles screen and the start of a career from it.
#pragma once

struct CareerForm;

// Opens the form over the profiles screen (entity table loaded first: a missing or forged
// "entity.ini" ends the program) and runs it until OK with an acceptable form (true) or EXIT
// (false); the screen under the panel is put back.
bool new_career_form(CareerForm& form);
// Draws the form's personal gear panel in the right-hand area (rows 85 on, labels right-aligned
// at column 420, values from column 430), with the marines' gear buttons on layer 7.
void career_gear_panel_draw(CareerForm& form);
// Starts the career of the form in a profile: the record set up from the form and the chosen
// base, the gear into the commander's stock, the base bound, the career log's first entry, the
// starting money and rank; ActiveScreen becomes 11. free_row: the profile had no player file
// (the form's identity is applied). mode 1 deletes the profile's files first.
void career_start(const CareerForm& form, int profile, int mode, bool free_row, int start_profile);
