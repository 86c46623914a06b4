// The ship fixture's carrier with two ground vehicles besides its two shuttles and a powered
// transporter, and the items the shuttles' loads are measured in: item 5 takes 50 units, the
// ground vehicle (98) 300 and the drone (188) 100.
#pragma once

#include <string>

#include "ship_fixture.h"

namespace fleetfix {

class Fleet : public shipfix::Ship {
protected:
    void SetUp() override {
        Ship::SetUp();
        std::string classes = shipfix::kClasses;
        const std::string shuttles = "CRAFTS    { shuttle, crew shuttle, skiff.3d, 0, 2 }";
        classes.replace(classes.find(shuttles), shuttles.size(),
                        shuttles + "\n    CRAFTS { gv, rover, rover.3d, 0, 2 }\n    POWER { transporter control, 10, 5 }");
        classes += "CLASS\n{\n    ASSET { GV, rover, ROVER, rover.3d, 0 }\n}\n";
        asset_manager().ParseClasses(classes.c_str());
        rec_.AssetClassCache = nullptr;
        rec_.SetupNewPlayer(0);
        if (rec_.Commands) rec_.Commands->Clear();
        item(5, 0, 50);
        item(98, 6, 300);
        item(188, 6, 100);
        kvl::srand(4711);
    }

    ShuttleRecord& shuttle(int s) { return rec_.Shuttles[static_cast<size_t>(s)]; }
    AtvRecord& vehicle(int v) { return rec_.GroundVehicles[static_cast<size_t>(v)]; }
    DroneRecord& drone(int d) { return rec_.Drones[static_cast<size_t>(d)]; }
    // Whether two compartments list each other as neighbours, and whether a compartment lists a
    // system.
    bool linked(int a, int b) { return lists(room(a)->Neighbours, room(b)) && lists(room(b)->Neighbours, room(a)); }
    bool unlinked(int a, int b) { return !lists(room(a)->Neighbours, room(b)) && !lists(room(b)->Neighbours, room(a)); }
    bool stands_in(int id, const SystemRecord& s) { return lists(room(id)->Systems, &s); }
    template <class List, class T>
    static bool lists(const List& list, const T* entry) {
        for (auto* n = list.Head(); n; n = n->next)
            if (n->entry == entry) return true;
        return false;
    }
    // Puts a member into a compartment with a duty (the duty set first, so that its target does not
    // move the member).
    void place(int index, int compartment, int duty) {
        rec_.SetCrewDuty(index, duty);
        rec_.PlaceCrewIn(index, compartment);
    }
};

}  // namespace fleetfix
