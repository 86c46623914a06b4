// Two small transitions of the player: after his ship is lost and he has ejected, the yes-answer
// to the rescue question brings him to a friendly station picked at random (by the owners' caste
// and race, from the base directory) and opens the management screens; and the player on foot
// may commandeer one of his fleet craft after a yes/no question.
#pragma once

#include <string>
#include <vector>

struct RegionObject;

// Prompt kinds of the yes/no questions asked here.
inline constexpr int kPromptRescue = 3;
inline constexpr int kPromptCommandeer = 13;

// The stations that take in a player of caste index p (0..15) and race index r (0..12): their
// base names and region names, in base-table order. A caste without an acceptance code (an empty
// caste name) finds none.
void rescue_candidates(std::vector<std::string>& bases, std::vector<std::string>& regions, int p, int r);
// The yes-answer to the rescue question: the player goes to a candidate drawn at random and the
// management screens open; without a candidate he stays where he is and is told so.
void rescue_answer();
// The player's craft moves to (100, 0, 0) of the named region facing its origin (the region is
// loaded when it is not his), the record's location becomes the base, and the escape pod left
// behind is removed.
void rescue_move(const std::string& base, const std::string& region);

// The on-foot key command: offers the selected fleet craft (slots 1..48; not a piloted fighter).
void commandeer_prompt();
// The yes-answer: the offered craft becomes the player's target and he boards it.
void commandeer_answer();
// The offered craft (null when none is offered).
RegionObject* commandeer_offered();
// An object leaves the world: the offer of it is withdrawn.
void commandeer_forget(const RegionObject* object);
