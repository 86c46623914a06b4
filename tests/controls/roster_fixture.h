// A player record for the personnel scanner: an asset class of the given complement and everybody
// of it present in a compartment (officers and pilots on the bridge, compartment 3, on station;
// engineers in 30, medics in the medibay 17, marines in 40, all off duty).
#pragma once

#include <memory>
#include <string>

#include "player/assetmgr.h"
#include "player/compartment.h"
#include "player/crew_member.h"
#include "player/player.h"

namespace rosterfix {

struct Complement {
    int officers = 3, pilots = 2, syseng = 3, flteng = 0, medics = 2, marines = 0, guests = 0, prisoners = 0;
};

// Fills cls and a new record (which becomes the game's player record) for the complement c: each
// capacity; officers and pilots fill their first posts.
inline std::unique_ptr<PlayerRecord> roster_record(AssetClass& cls, const Complement& c) {
    cls = AssetClass{};
    for (int i = 0; i < c.officers; ++i) cls.officer_posts.push_back(i);
    for (int i = 0; i < c.pilots; ++i) cls.pilot_callsigns.push_back(i);
    const int caps[kCrewTypeCount] = {8, 8, c.syseng, c.flteng, c.medics, c.marines, c.guests, c.prisoners};
    for (int t = 0; t < kCrewTypeCount; ++t) cls.crew[t].capacity = caps[t];
    auto rec = std::make_unique<PlayerRecord>();
    rec->Name = "Commander Ames";
    rec->AssetClassCache = &cls;
    rec->Compartments = std::make_unique<CompartmentList>();
    for (int id = 0; id <= 108; ++id) {
        auto* room = new Compartment;
        room->Init(id, 60, 0, id == 3 ? "BRIDGE" : "R" + std::to_string(id), -1, nullptr, nullptr);
        rec->Compartments->Append(room);
    }
    rec->CreateCrew();
    for (int i = 0; i <= 116; ++i) rec->GetCrewMember(i)->Init(i);
    for (int i = 117; i <= 156; ++i) rec->VacateGuest(i);
    for (int i = 157; i <= 236; ++i) rec->VacateCrewSlot(i);
    auto place = [&](int first, int n, int room, int duty) {
        for (int i = first; i < first + n; ++i) {
            rec->PlaceCrewIn(i, room);
            if (duty == DUTY_NONE) rec->ClearCrewDuty(i);
            else rec->SetCrewDuty(i, duty);
        }
    };
    place(0, 1 + c.officers, 3, DUTY_ON_STATION);
    place(9, c.pilots, 3, DUTY_ON_STATION);
    place(17, c.syseng, 30, DUTY_NONE);
    place(37, c.flteng, 30, DUTY_NONE);
    place(57, c.medics, 17, DUTY_NONE);
    place(77, c.marines, 40, DUTY_NONE);
    gamer = rec.get();
    return rec;
}

}  // namespace rosterfix
