// Asset classes: the keyword block reader and the parse of ASSETS.INI text.
#include <gtest/gtest.h>

#include <cstring>

#include "player/assetmgr.h"

namespace {

// Holds three classes, in the order the tests index them: 0 the carrier, 1 the fighter, 2 the
// shuttle. Unknown names, a repeated fuel kind, mixed letter case and braces inside comments are
// planted here on purpose, so a change to one entry can break several tests.
const char* kTwoClasses = R"(; a comment line with CLASS { that opens nothing
CLASS ; the carrier
{
    ASSET     { CARRIER, command carrier, KORVANE, korvane.3d, 1 }
    CARGOBAY  { 2, 6000 }   ; a comment after an entry { does not count
    WEAPONBAY { 2, 3000 }
    FUEL      { REACTOR, 5000, 0 }
    FUEL      { antimatter, 70, 0 }
    FUEL      { Cloak, 800, 0 }
    FUEL      { reactor, 5500, 0 }
    POWER     { main life support, 40, 10 }
    POWER     { engine, 30, 5 }
    CREW      { Officer, 3, 8, CE, fo, XO }
    CREW      { pilot, 2, 8, Scorpion, Lace }
    CREW      { Marine, 20, 40 }
    CREW      { Cook, 2, 2 }
    LEXCLUDE  { LOC_LIBRARY, LOC_NOWHERE, loc_galley }
    SEXCLUDE  { ZQ_CLONING_MODULE, SH_ENGINE, IC_HULL_ARMOR, ZQ_NONE }
    IEXCLUDE  { 399, 400 }
    CRAFTS    { fighter, interceptor, wasp.3d, 0, 2 }
    CRAFTS    { shuttle, transport shuttle, mule.3d, 0, 1 }
    CRAFTS    { tank, heavy, x.3d, 0, 1 }
}
CLASS
{
    ASSET { fighter, interceptor, WASP, WASP.3D, 0 }
}
CLASS
{
    ASSET { SHUTTLE, Transport Shuttle, MULE, mule.3d, 0 }
}
)";

TEST(KeywordParser, FindsBlocksTokensAndEnds) {
    const char* text = "  ; CLASS {\nclass {\n  ASSET { a , b ,c}\n}\nCLASS {\n}\n";
    const char* body = KeywordParser::FindBlock(text, "CLASS");
    ASSERT_NE(body, nullptr);
    // "class {" is seven characters long, so the result points just past the opening brace. The
    // match ignores letter case, and the CLASS in the comment before it is passed over.
    EXPECT_EQ(body, std::strstr(text, "class {") + 7);
    const char* asset = KeywordParser::FindBlock(body, "ASSET");
    ASSERT_NE(asset, nullptr);
    std::string tok;
    size_t n = KeywordParser::GetToken(asset, tok);
    EXPECT_EQ(tok, "a");
    // The return value is how far to advance, so a caller reads a block by adding it to the
    // pointer until it comes back as 0.
    EXPECT_EQ(n, 4u) << "leading blank, 'a', trailing blank and the comma";
    asset += n;
    asset += KeywordParser::GetToken(asset, tok);
    EXPECT_EQ(tok, "b");
    asset += KeywordParser::GetToken(asset, tok);
    EXPECT_EQ(tok, "c");
    // A comma is consumed with its token but a closing brace is not. That is why the next call
    // returns 0 and clears the token instead of running on into the following text.
    EXPECT_EQ(*asset, '}') << "the closing brace stays";
    EXPECT_EQ(KeywordParser::GetToken(asset, tok), 0u);
    EXPECT_EQ(tok, "");
    // From body the second CLASS cannot be found, because the search ends with the block. Finding
    // it from here shows that the returned position lies past the first class's closing brace, not
    // merely one line down.
    const char* after = KeywordParser::NextLine(body);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(KeywordParser::FindBlock(after, "CLASS"), nullptr);
    // A keyword missing from a block is not found beyond the block's end.
    EXPECT_EQ(KeywordParser::FindBlock(body, "CLASS"), nullptr);
    // A null text gives null, so the result of a failed lookup can be passed straight on to the
    // next one.
    EXPECT_EQ(KeywordParser::FindBlock(nullptr, "CLASS"), nullptr);
    EXPECT_EQ(KeywordParser::NextLine("{ no end"), nullptr);
}

class AssetsText : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so each one starts from a fresh parse into
    // an empty manager.
    void SetUp() override { m.ParseClasses(kTwoClasses); }
    AssetManager m;
};

TEST_F(AssetsText, ReadsTheEntriesOfEachClass) {
    // Fatal on purpose: GetClass gives nullptr past the last class, and the next line dereferences
    // its result.
    ASSERT_EQ(m.Count(), 3);
    const AssetClass& c = *m.GetClass(0);
    EXPECT_EQ(c.Class(), "CARRIER");
    EXPECT_EQ(c.Model(), "command carrier");
    EXPECT_EQ(asset_name(c), "KORVANE");
    // Name() is the fourth ASSET token, the model file, while asset_name() gives the third and
    // Model() the second.
    EXPECT_EQ(c.Name(), "korvane.3d");
    EXPECT_EQ(c.flag, 1);
    EXPECT_EQ(c.CargoBays(), 2);
    EXPECT_EQ(c.CargoBayCapacity(), 6000);
    EXPECT_EQ(c.WeaponBays(), 2);
    EXPECT_EQ(c.WeaponBayCapacity(), 3000);
    EXPECT_EQ(c.FuelCapacity(kFuelReactor), 5500) << "a later entry of the same kind replaces";
    // "antimatter" is not one of the named fuel kinds, and its 70 lands in the kFuelOther slot.
    EXPECT_EQ(c.FuelCapacity(kFuelOther), 70);
    EXPECT_EQ(c.FuelCapacity(kFuelCloak), 800);
    // A kind with no FUEL entry reads as -1, which keeps it apart from a listed capacity of 0.
    EXPECT_EQ(c.FuelCapacity(kFuelShields), -1);
    // The listed figure is the number written in the entry, not a count of accepted names: it
    // stays 3 although XO is rejected and only two officers are stored.
    EXPECT_EQ(c.CrewComplement(kCrewOfficer).listed, 3);
    EXPECT_EQ(c.CrewComplement(kCrewOfficer).capacity, 8);
    EXPECT_EQ(c.OfficerList(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(c.PilotCallsigns(), (std::vector<int32_t>{0, 4}));
    EXPECT_EQ(c.CrewComplement(kCrewMarine).capacity, 40);
    EXPECT_EQ(c.CrewComplement(kCrewGuest).capacity, 0);
    // An index outside the crew kinds gives an empty complement, the same answer as a kind with no
    // CREW entry.
    EXPECT_EQ(c.CrewComplement(99).capacity, 0);
    EXPECT_FALSE(c.HasLocation(58));
    EXPECT_FALSE(c.HasLocation(8));
    // Locations, systems and items count as present unless excluded, so a number that no entry
    // mentions is true.
    EXPECT_TRUE(c.HasLocation(3));
    EXPECT_FALSE(c.HasSystem(23));
    // System names from the different tables share one number space in the exclusion set:
    // SH_ENGINE blocks 4 on a carrier too.
    EXPECT_FALSE(c.HasSystem(4)) << "SH_ENGINE is number 4 of the shuttle table";
    EXPECT_FALSE(c.HasSystem(15)) << "IC_HULL_ARMOR is number 15 of the interceptor table";
    EXPECT_FALSE(c.HasItem(399));
    EXPECT_TRUE(c.HasItem(398));
    EXPECT_EQ(c.ItemExcludeCount(), 2);
    EXPECT_EQ(c.ItemExcludeAt(1), 400);
    // Only indices 0 and 1 are filled, so index 2 is one past the end and gives -1.
    EXPECT_EQ(c.ItemExcludeAt(2), -1);
}

TEST_F(AssetsText, UnknownNamesAreReportedAndNotStored) {
    const auto& p = m.Problems();
    // Looks for the bad name anywhere in a message, so the wording around it may change without
    // breaking the test.
    auto has = [&](const char* s) {
        for (auto& x : p)
            if (x.find(s) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("Cook"));
    EXPECT_TRUE(has("XO"));
    EXPECT_TRUE(has("LOC_NOWHERE"));
    EXPECT_TRUE(has("ZQ_NONE"));
    // An unknown craft kind is reported like an unknown name, and the CRAFTS entry makes no slot.
    EXPECT_TRUE(has("tank"));
}

TEST_F(AssetsText, PowerEntriesAndTheDefault) {
    const AssetClass& c = *m.GetClass(0);
    ASSERT_EQ(c.PowerEntryCount(), 2);
    // The argument is a power system's number and the result is a position in the class's list:
    // system 3 is the engine, the second POWER entry, hence 1.
    EXPECT_EQ(c.FindPowerEntry(3), 1);
    EXPECT_EQ(c.PowerEntryFor(3).Minimum(), 5);
    // The text gives the maximum before the minimum: "engine, 30, 5" reads as 30 and 5.
    EXPECT_EQ(c.PowerEntryFor(3).Maximum(), 30);
    EXPECT_EQ(c.FindPowerEntry(13), kPowerNotListed);
    // A system that is not listed gets the entry named "default", with a maximum of 0, so callers
    // can use the result without checking the lookup first. An index past the list does the same.
    EXPECT_EQ(c.PowerEntryFor(13).Name(), "default");
    EXPECT_EQ(c.PowerEntryFor(13).Maximum(), 0);
    EXPECT_EQ(c.PowerEntryAt(7).Name(), "default");
}

TEST_F(AssetsText, CraftsResolveToClassesAndMissingSlotsAreExcluded) {
    const AssetClass& c = *m.GetClass(0);
    ASSERT_EQ(asset_fighter_count(c), 2);
    // CRAFTS names the file as wasp.3d and the class as WASP.3D, so the link between them ignores
    // letter case.
    EXPECT_EQ(asset_fighter(c, 0), m.GetClass(1));
    EXPECT_EQ(asset_fighter(c, 1), m.GetClass(1)) << "a count of 2 makes two slots of one class";
    EXPECT_EQ(asset_fighter(c, 2), nullptr);
    ASSERT_EQ(asset_shuttle_count(c), 1);
    EXPECT_EQ(asset_shuttle(c, 0), m.GetClass(2));
    EXPECT_EQ(asset_other_craft_count(c), 0);
    // The raw entries are only needed until they are turned into class pointers, and are empty
    // afterwards.
    EXPECT_TRUE(c.fighter_entries.empty() && c.shuttle_entries.empty() && c.gv_entries.empty());
    // Fighters have sixteen slots in each of two location ranges, 33 to 48 and 59 to 74. Two
    // fighters keep 33, 34, 59 and 60, and the rest of both ranges is excluded. The systems follow
    // the same pattern from 34 to 49.
    for (int id = 35; id <= 48; ++id) EXPECT_FALSE(c.HasLocation(id)) << id;
    for (int id = 61; id <= 74; ++id) EXPECT_FALSE(c.HasLocation(id)) << id;
    for (int id = 76; id <= 106; ++id) EXPECT_FALSE(c.HasLocation(id)) << id;
    EXPECT_TRUE(c.HasLocation(33) && c.HasLocation(34) && c.HasLocation(59) && c.HasLocation(60) && c.HasLocation(75));
    EXPECT_TRUE(c.HasSystem(34));
    EXPECT_TRUE(c.HasSystem(35));
    for (int s = 36; s <= 49; ++s) EXPECT_FALSE(c.HasSystem(s)) << s;
    // Despite its name the lookup compares the model file, the fourth ASSET token, without regard
    // to case.
    EXPECT_EQ(m.FindByModel("KORVANE.3D"), m.GetClass(0));
    EXPECT_EQ(m.FindByModel("none.3d"), nullptr);
    EXPECT_EQ(m.GetClass(3), nullptr);
    EXPECT_EQ(m.GetClass(-1), nullptr);
}

TEST(AssetClassParse, AbsentEntriesKeepTheirStartValues) {
    AssetManager m;
    m.ParseClasses("CLASS {\n ASSET { gv, rover, ROVER, r.3d }\n}\nCLASS\n{\n}\n");
    ASSERT_EQ(m.Count(), 2);
    const AssetClass& c = *m.GetClass(0);
    EXPECT_EQ(c.CargoBays(), 0);
    EXPECT_EQ(c.CargoBayCapacity(), 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(c.FuelCapacity(k), -1);
    // The ASSET entry has four tokens, and the absent fifth leaves the flag at 0.
    EXPECT_EQ(c.flag, 0);
    // A class block without an ASSET entry still takes an index, so later classes keep their
    // positions. It is reported as a problem.
    EXPECT_EQ(m.GetClass(1)->Class(), "");
    ASSERT_FALSE(m.Problems().empty());
    EXPECT_NE(m.Problems().back().find("no ASSET"), std::string::npos);
}

TEST(AssetClassParse, OutOfRangeNumbersAndLongTextsAreBounded) {
    AssetManager m;
    std::string text = "CLASS {\n ASSET { " + std::string(40, 'c') + ", t, n, " + std::string(150, 'm') +
                       ", 1 }\n CARGOBAY { 99999999999, -99999999999 }\n"
                       " CRAFTS { fighter, f, f.3d, 0, 1000000 }\n"
                       " CRAFTS { gv, t, x, 0, -5 }\n CREW { Officer, 2000000000, 8, CE, FO }\n}\n"
                       "CLASS {\n ASSET { fighter, f, F, f.3d }\n}\n";
    m.ParseClasses(text.c_str());
    ASSERT_EQ(m.Count(), 2);
    const AssetClass& c = *m.GetClass(0);
    // The class name is cut from 40 characters to 31, while the 150 characters of the file name
    // fit whole.
    EXPECT_EQ(c.Class().size(), 31u);
    EXPECT_EQ(c.Name().size(), 150u);
    // Numbers too large for 32 bits are held at the nearest limit instead of wrapping round.
    EXPECT_EQ(c.CargoBays(), INT32_MAX);
    EXPECT_EQ(c.CargoBayCapacity(), INT32_MIN);
    EXPECT_EQ(asset_fighter_count(c), 16);
    EXPECT_EQ(asset_other_craft_count(c), 0);
    // The officer list grows with the names given, here CE and FO, and not with the two billion
    // claimed by the entry.
    EXPECT_EQ(c.OfficerList().size(), 2u);
    // Only the craft counts, 1000000 and -5, are reported. The cut name and the limited bay
    // numbers pass without a message.
    EXPECT_EQ(m.Problems().size(), 2u) << "the two craft counts";
}

TEST(AssetClassParse, ALineIsReadToItsFirst255Characters) {
    AssetManager m;
    // The closing brace of the ASSET entry lies beyond the line's 255 characters, so the entry's
    // brace stays open and the class swallows the text after it; nothing is read out of bounds.
    std::string text = "CLASS {\n ASSET { a, b, c, " + std::string(300, 'm') + " }\n}\nCLASS {\n}\n";
    m.ParseClasses(text.c_str());
    // The second CLASS lies inside the brace that was left open, so it does not start a class of
    // its own.
    ASSERT_EQ(m.Count(), 1);
    EXPECT_EQ(m.GetClass(0)->Class(), "a");
}

TEST(AssetClassParse, CraftCountsStopAtTheSixteenSlots) {
    AssetManager m;
    m.ParseClasses("CLASS {\n ASSET { CARRIER, c, C, c.3d }\n CRAFTS { fighter, f, f.3d, 0, 10 }\n"
                   " CRAFTS { close air, f, f.3d, 0, 10 }\n}\nCLASS {\n ASSET { fighter, f, F, f.3d }\n}\n"
                   "CLASS {\n ASSET { close air, f, F, f.3d }\n}\n");
    const AssetClass& c = *m.GetClass(0);
    // Fighters and close air craft share one row of slots: 10 and 10 are asked for, the first kind
    // fills 0 to 9 and the second gets only 10 to 15.
    EXPECT_EQ(asset_fighter_count(c), 16);
    EXPECT_EQ(asset_fighter(c, 9), m.GetClass(1));
    EXPECT_EQ(asset_fighter(c, 10), m.GetClass(2));
    // 49 is the system of the last slot (34 + 15), which is now occupied and so not excluded.
    EXPECT_TRUE(c.HasSystem(49));
}

TEST(AssetClassBays, TheCargoPairIsCountAndTotalAndTheLoopStaysInTheFourBays) {
    struct Case { std::array<int32_t, 2> cargo, weapon; std::array<int16_t, 4> bays; };
    // Bays 0 and 1 are cargo, 2 and 3 weapons, and each gets the total divided by the count: 6000
    // / 2 = 3000. A count of 5 still divides by 5 (1000 / 5 = 200) but fills only two bays. A
    // count of 0 or less leaves zeros and must not reach the division. A negative total is divided
    // as it stands.
    const Case cases[] = {
        {{2, 6000}, {2, 3000}, {3000, 3000, 1500, 1500}},
        {{1, 9000}, {0, 0}, {9000, 0, 0, 0}},
        {{0, 500}, {1, 800}, {0, 0, 800, 0}},
        {{5, 1000}, {9, 900}, {200, 200, 100, 100}},
        {{-3, 1000}, {2, -40}, {0, 0, -20, -20}},
    };
    for (const Case& k : cases) {
        AssetClass c;
        c.cargo_bay = k.cargo;
        c.weapon_bay = k.weapon;
        EXPECT_EQ(c.BayCapacities(), k.bays) << k.cargo[0] << "," << k.cargo[1];
    }
}

}  // namespace
