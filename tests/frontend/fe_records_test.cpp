// Record accessors of the player data that the management screens read.
#include <gtest/gtest.h>

#include "player/assetmgr.h"
#include "player/datatables.h"
#include "player/player.h"

namespace {

TEST(RecordAccessors, SystemRowsAndItems) {
    SystemIndexRow row;
    row.name = "REACTOR";
    // Entry 0 holds the number of components, the entries from 1 on their units, and entry 21 the
    // repair time.
    row.values[0] = 2;
    row.values[1] = 150;  // replacement unit
    row.values[2] = 151;
    row.values[21] = 8;
    EXPECT_EQ(row.Name(), "REACTOR");
    EXPECT_EQ(row.ComponentCount(), 2);
    EXPECT_EQ(row.Component(0), 150);
    EXPECT_EQ(row.Component(1), 151);
    // Component(i) reads values[i + 1], so index 20 would land on the repair time 8 and index -1
    // on the count 2. Both give 999 instead.
    EXPECT_EQ(row.Component(20), 999) << "outside the list: not replaceable";
    EXPECT_EQ(row.Component(-1), 999);
    EXPECT_EQ(row.RepairTime(), 8);
    ItemRecord item;
    item.cargo_bay = 5;
    item.sys_component = "SENSORS";
    EXPECT_EQ(item.CargoSize(), 5);
    EXPECT_EQ(item.SystemText(), "SENSORS");
}

TEST(RecordAccessors, PlanetsAndStarSystems) {
    PlanetRecord p;
    p.name = "ASHBY";
    p.star = "HELIOS";
    p.station = "ASHBY DOCK";
    p.starbase = "-";
    p.filename = "PLASHBY";
    p.xloc = 350;
    p.yloc = 303;
    p.type = 'M';
    p.weather = 'D';
    p.temp = 'C';
    EXPECT_EQ(p.SystemName(), "HELIOS");
    EXPECT_EQ(p.StationName(), "ASHBY DOCK");
    // The region comes from the filename field, not from the planet's name.
    EXPECT_EQ(p.RegionName(), "PLASHBY");
    EXPECT_EQ(p.XLoc(), 350);
    EXPECT_EQ(p.YLoc(), 303);
    EXPECT_EQ(p.TypeLetter(), 'M');
    EXPECT_EQ(p.WeatherLetter(), 'D');
    EXPECT_EQ(p.TemperatureLetter(), 'C');
    StarSystemRecord s;
    s.name = "HELIOS";
    s.planets = 3;
    s.starbases = 1;
    EXPECT_EQ(s.Name(), "HELIOS");
    EXPECT_EQ(s.Planets(), 3);
    EXPECT_EQ(s.Starbases(), 1);
}

TEST(RecordAccessors, AssetClassFuelItemsAndPower) {
    AssetClass c;
    // FuelFigure answers for 1 to 3 only. Index 0 gives -1 although the entry there holds 7, and 4
    // is past the end.
    c.fuel = {7, 100, 200, 300};
    c.item_excludes = {12, 40};
    c.power = {{"SHIELDS", 2, 9}};
    EXPECT_EQ(c.FuelFigure(1), 100);
    EXPECT_EQ(c.FuelFigure(3), 300);
    EXPECT_EQ(c.FuelFigure(0), -1);
    EXPECT_EQ(c.FuelFigure(4), -1);
    EXPECT_EQ(c.ItemCount(), 2);
    // Items count from 0, so index 1 is the second and last entry.
    EXPECT_EQ(c.ItemAt(1), 40);
    ASSERT_EQ(c.PowerList().size(), 1u);
    // The figures after the system's name are its minimum and then its maximum.
    EXPECT_EQ(c.PowerList()[0].Minimum(), 2);
    EXPECT_EQ(c.PowerList()[0].Maximum(), 9);
}

TEST(RecordAccessors, PlayerLocation) {
    PlayerRecord p;
    p.SetCurrentLocation("VANTA");
    EXPECT_EQ(p.Currentloc(), "VANTA");
}

}  // namespace
