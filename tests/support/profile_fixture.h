// Prepared profiles: a player record in a named state written as profile N with the game's own
// player-file writer, into the home folder named by kvlsetup.ini in the working folder.
#pragma once

#include <string>

class PlayerRecord;

namespace testsupport {

// Makes a player record (the quick start's, say) the commander of the sample carrier: every own
// system working, the reactor running, the two turret arrays at their maximum and a small stock;
// the "carrier" state below.
void carrier_commander(PlayerRecord& p);

// States: "quick" (the player the quick start makes, in flight), "quick:<NAME>" (the same
// under that name), "quick@<REGION>" (the same starting in that region), "carrier" (the quick
// start's player as the commander of the sample carrier, with working systems, free power and a
// stock; "carrier-dark" the same with the solar reactor lost, so that only the nuclear reactor
// makes power; "carrier:repair" the same with a damaged bridge whose parts are in stock;
// "carrier:worn" the same with deck 1's systems at 90 ("carrier:worn@<REGION>"
// starting in that region as "carrier@<REGION>" does); "carrier:hull35" the same with
// HULL/ARMOR at 35, rated YELLOW, "carrier:hull36" at 36, still GREEN (each also "@<REGION>"); "carrier:docked" the
// same docked at ASHBY DOCK, saved at its dock screen, with career-log entries; "carrier@<REGION>" the same
// starting in that region with a million credits and no other stock, so that the bays have room);
// "form-m@<REGION>" and "form-f@<REGION>" (the quick start's player starting in that region with
// the own model the new-career form gives a male or female commander, "mcmdr.3d" or "fcmdr.3d");
// "quick-unannounced" (the quick start's player whose chief engineer and first officer are at their
// posts with only their leaving reports given, so that they announce the posts); "xc:<SCENARIO>"
// (the quick start's player in the arcade (XC) game, flying that scenario). False
// with the reason in error for an unknown state, a profile outside 0..9, a missing
// setup file or a file that cannot be written.
bool write_profile_fixture(const std::string& state, int profile, std::string* error);

}  // namespace testsupport
