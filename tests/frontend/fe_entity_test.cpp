// The entity definitions read from a signed "entity.ini".
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "frontend/fe_entity.h"
#include "frontend/fe_screen.h"
#include "player/pl_log.h"
#include "resource/digest.h"
#include "support/gamefix.h"
#include "core/game_exit.h"

namespace {

// Loads small entity definitions into the global EntityTable and checks both the built tree and
// the return codes. A test hands its text to library_with, which signs it, mounts it as the only
// file of a folder library and makes that library current; entities_load then reads it by name.
// The table and the current library are global state, so TearDown clears both after each test.
class EntityTest : public ::testing::Test {
protected:
    void TearDown() override {
        entities_free();
        // The handle is withdrawn before the library behind it is destroyed, so the front end is
        // not left holding a handle to a library that is gone.
        frontend_library_set(0);
        library_.reset();
    }
    // Mounts a library holding entity.ini with the text (signed unless told).
    void library_with(const std::string& text, bool sign = true) {
        const std::string file = sign ? digest_sign_buffer(text) : text;
        // Assigning make_unique alone would build the new library while the old one still exists;
        // the reset makes sure only one is alive at a time.
        library_.reset();
        library_ = std::make_unique<testsupport::FolderLibrary>(
            std::vector<std::pair<std::string, std::vector<uint8_t>>>{{"entity.ini", {file.begin(), file.end()}}});
        frontend_library_set(library_->handle());
    }
    // Returns the whole log as one string, or an empty string when the file can't be opened, so a
    // search in it then simply finds nothing.
    static std::string debug_log() {
        std::ifstream in(kGeneralDebugLog);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::unique_ptr<testsupport::FolderLibrary> library_;
};

// (race name, types) of every race entry of a career.
using Races = std::vector<std::pair<std::string, std::vector<std::string>>>;
// Flattens the races to plain pairs so that one comparison covers names, types and the order of
// both.
Races races_of(const EntityCareer& c) {
    Races out;
    for (const EntityRace& r : c.races) out.emplace_back(r.name, r.types);
    return out;
}

TEST_F(EntityTest, CastesCareersAndRaces) {
    struct Case {
        const char* what;
        const char* career_block;
        Races races;
    };
    // The career's own TYPE list comes after the RACE blocks, under the name "Common" unless a
    // career-level RACE_NAME replaces it. Two "Common" entries are not merged, and a career
    // without types still has one race with an empty list. Keywords are also accepted in lower
    // case.
    const Case cases[] = {
        {"career-level TYPE only", "NAME { COMMANDER }\n TYPE { KORVANE, HAULER }\n",
         {{"Common", {"KORVANE", "HAULER"}}}},
        {"a RACE without RACE_NAME",
         "NAME { COMMANDER }\n RACE {\n  TYPE { WASP }\n }\n TYPE { KORVANE }\n",
         {{"Common", {"WASP"}}, {"Common", {"KORVANE"}}}},
        {"named races, then the career's own list",
         "NAME { COMMANDER }\n RACE {\n RACE_NAME { TERRAN }\n TYPE { A , B }\n }\n"
         " race {\n  race_name { VESPERON }\n  type { C }\n }\n TYPE { D }\n",
         {{"TERRAN", {"A", "B"}}, {"VESPERON", {"C"}}, {"Common", {"D"}}}},
        {"a RACE_NAME line at career level names the career's own list",
         "NAME { COMMANDER }\n RACE_NAME { DROIDAN }\n RACE {\n RACE_NAME { TERRAN }\n TYPE { A }\n }\n"
         " TYPE { B }\n",
         {{"TERRAN", {"A"}}, {"DROIDAN", {"B"}}}},
        {"no types at all", "NAME { COMMANDER }\n", {{"Common", {}}}},
        {"comments and a value across lines",
         "; a comment line\n NAME { COMMANDER } ; trailing comment\n TYPE { KORVANE,\n   HAULER }\n",
         {{"Common", {"KORVANE", "HAULER"}}}},
    };
    // Nothing is freed between cases, so a count of one caste from the second case on also shows
    // that a load replaces the earlier table.
    for (const Case& c : cases) {
        library_with(std::string("CASTE {\n NAME { EARTHCOM }\n CAREER {\n") + c.career_block + " }\n}\n");
        ASSERT_EQ(entities_load("entity.ini"), 0) << c.what;
        ASSERT_EQ(EntityTable.CasteCount(), 1) << c.what;
        EXPECT_EQ(EntityTable.Caste(0)->name, "EARTHCOM") << c.what;
        ASSERT_EQ(EntityTable.CareerCount(0), 1) << c.what;
        EXPECT_EQ(EntityTable.Career(0, 0)->name, "COMMANDER") << c.what;
        EXPECT_EQ(races_of(*EntityTable.Career(0, 0)), c.races) << c.what;
    }
}

TEST_F(EntityTest, SeveralCastesInOrderAndAccessorsOutOfRange) {
    library_with(
        "CASTE {\n NAME { EARTHCOM }\n CAREER {\n  NAME { COMMANDER }\n  TYPE { KORVANE }\n }\n"
        " CAREER {\n  NAME { ELITE FORCE PILOT }\n  TYPE { WASP }\n }\n}\n"
        "CASTE {\n NAME { TRADER }\n CAREER {\n  NAME { COMMANDER }\n  TYPE { HAULER }\n }\n}\n");
    ASSERT_EQ(entities_load("entity.ini"), 0);
    ASSERT_EQ(EntityTable.CasteCount(), 2);
    EXPECT_EQ(EntityTable.Caste(1)->name, "TRADER");
    EXPECT_EQ(EntityTable.CareerCount(0), 2);
    EXPECT_EQ(EntityTable.Career(0, 1)->name, "ELITE FORCE PILOT");
    // Indexes run caste, career, race, type, each from 0: caste 1 is TRADER, and its first career
    // has one unnamed race holding HAULER.
    EXPECT_EQ(*EntityTable.Type(1, 0, 0, 0), "HAULER");
    // An index past the end or below zero gives a null pointer, and a count gives 0, even when an
    // outer index is the one out of range.
    EXPECT_EQ(EntityTable.Caste(2), nullptr);
    EXPECT_EQ(EntityTable.Caste(-1), nullptr);
    EXPECT_EQ(EntityTable.Career(0, 2), nullptr);
    EXPECT_EQ(EntityTable.Race(0, 0, 1), nullptr);
    EXPECT_EQ(EntityTable.Type(0, 0, 0, 1), nullptr);
    EXPECT_EQ(EntityTable.TypeCount(5, 0, 0), 0);
}

TEST_F(EntityTest, DigestAndMissingFile) {
    std::string signed_text = digest_sign_buffer("CASTE {\n NAME { EARTHCOM }\n}\n");
    signed_text[signed_text.size() - 5] ^= 1;  // one changed byte
    // Signing is turned off here, since signing the altered text again would give it a matching
    // digest.
    library_with(signed_text, false);
    // A failed digest gives 1 and a missing file gives -1, so callers can tell them apart; the
    // table is empty after either.
    EXPECT_EQ(entities_load("entity.ini"), 1);
    EXPECT_EQ(EntityTable.CasteCount(), 0) << "nothing built";
    EXPECT_NE(debug_log().find("File ENTITIES.INI authenticity verification failed"), std::string::npos);
    EXPECT_EQ(entities_load("missing.ini"), -1);
    EXPECT_EQ(EntityTable.CasteCount(), 0);
}

TEST_F(EntityTest, EntriesBeyondTheLimitsAreLeftOutWithALogLine) {
    // Keywords stand one to a line.
    std::string text = "CASTE {\n NAME { EARTHCOM }\n";
    // Twelve careers, C0 to C11, go in and the first ten stay, so C9 is the last one kept. The
    // load still returns 0, because surplus entries cost only themselves.
    for (int i = 0; i < 12; ++i) text += " CAREER {\n  NAME { C" + std::to_string(i) + " }\n  TYPE { A }\n }\n";
    text += "}\nCASTE {\n NAME { " + std::string(70, 'N') + " }\n}\n";
    library_with(text);
    ASSERT_EQ(entities_load("entity.ini"), 0);
    EXPECT_EQ(EntityTable.CareerCount(0), 10);
    EXPECT_EQ(EntityTable.Career(0, 9)->name, "C9");
    // An overlong name is cut rather than refused: 70 characters become 63, and the caste stays in
    // the table.
    EXPECT_EQ(EntityTable.Caste(1)->name, std::string(63, 'N'));
    const std::string log = debug_log();
    EXPECT_NE(log.find("entity.ini: caste \"EARTHCOM\" has more than 10 CAREER blocks"), std::string::npos) << log;
    EXPECT_NE(log.find("entity.ini: caste name"), std::string::npos) << log;

    std::string types = "CASTE {\n NAME { X }\n CAREER {\n  NAME { COMMANDER }\n  TYPE { ";
    // T0 to T54 make 55 types; the first 50 are kept, so index 49 holds T49.
    for (int i = 0; i < 55; ++i) types += (i ? ", T" : "T") + std::to_string(i);
    types += " }\n }\n}\n";
    library_with(types);
    ASSERT_EQ(entities_load("entity.ini"), 0);
    EXPECT_EQ(EntityTable.TypeCount(0, 0, 0), 50);
    EXPECT_EQ(*EntityTable.Type(0, 0, 0, 49), "T49");
    EXPECT_NE(debug_log().find("lists more than 50 types"), std::string::npos);
}

// The index follows a fixed order of six names, matched without regard to case.
TEST_F(EntityTest, CareerIndex) {
    struct Case {
        const char* name;
        int index;
    };
    for (const Case& c : {Case{"COMMANDER", 0}, Case{"planetary support pilot", 1}, Case{"Elite Force Pilot", 2},
                          Case{"MOBILE INFANTRY MARINE", 3}, Case{"ELITE FORCE MARINE", 4},
                          Case{"space force marine", 5}})
        EXPECT_EQ(career_index(c.name), c.index) << c.name;
    // The whole name has to match: ending in COMMANDER is not enough. An unknown or empty name
    // throws instead of returning an index.
    EXPECT_THROW(career_index("STARBASE COMMANDER"), GameExit);
    EXPECT_THROW(career_index(""), GameExit);
}

}  // namespace
