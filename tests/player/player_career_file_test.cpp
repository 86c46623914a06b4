// A set-up career through the player file: the record image, the lists, the compartments, the
// crew and the base markets come back, and a file cut short or inconsistent anywhere loads
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/flight_state.h"
#include "core/game_config.h"
#include "platform/bytes.h"
#include "player/assetmgr.h"
#include "player/baseprop.h"
#include "player/compartment.h"
#include "player/crew_member.h"
#include "player/datatables.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "player/player_file.h"
#include "shell/game_hooks.h"
#include "player/setup_paths.h"
#include "support/support.h"

namespace {

using testsupport::count_of;

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::write_file;

// A carrier with officers, pilots, engineers, medics, marines, two fighters, a shuttle and a
// ground vehicle, so that every crew group and craft cabin has members and links.
constexpr const char* kCareerClasses = R"(
CLASS
{
    ASSET     { CARRIER, battle carrier, BATTLE, battle.3d, 1 }
    CARGOBAY  { 2, 4000 }
    WEAPONBAY { 2, 2000 }
    POWER     { solar reactor, 101, 0 }
    POWER     { main life support, 40, 10 }
    POWER     { auxiliary life support, 20, 0 }
    POWER     { engine, 61, 5 }
    POWER     { cloning module, 44, 0 }
    CREW      { Officer, 8, 8, CE, FO, CMO, NO, CO, MO, RE, TO }
    CREW      { Pilot, 8, 8, Scorpion, Nightwing, Hellraiser, Roamer, Lace, Rogue, Shadow, Starfire }
    CREW      { Syseng, 20, 20 }
    CREW      { Flteng, 20, 20 }
    CREW      { Medic, 10, 12 }
    CREW      { Marine, 20, 40 }
    CRAFTS    { fighter, strike fighter, dart.3d, 0, 2 }
    CRAFTS    { shuttle, crew shuttle, skiff.3d, 0, 1 }
    CRAFTS    { gv, rover, rover.3d, 0, 1 }
}
CLASS
{
    ASSET     { FIGHTER, strike fighter, DART, dart.3d, 0 }
    POWER     { engine, 30, 5 }
}
CLASS
{
    ASSET     { SHUTTLE, crew shuttle, SKIFF, skiff.3d, 0 }
    POWER     { engine, 30, 5 }
}
CLASS
{
    ASSET     { gv, rover, ROVER, rover.3d, 0 }
}
)";

// Turns written bytes into a string with embedded NULs kept, so two images compare with one
// EXPECT_EQ.
std::string text_of(const plat::ByteWriter& w) { return std::string(w.data().begin(), w.data().end()); }

// What a compartment holds, by ids and indexes: the same text for the same contents.
std::string compartments_signature(const PlayerRecord& p) {
    // Systems and crew are sorted before they are printed, but neighbours are printed in list
    // order. Two signatures are therefore equal only if each compartment's links also stand in the
    // same order.
    std::string s;
    for (auto* n = p.Compartments->Head(); n; n = n->next) {
        const Compartment& c = *n->entry;
        s += std::to_string(c.GetId()) + " " + c.GetName() + " " + std::to_string(c.Status()) + " n:";
        for (auto* k = c.Neighbours.Head(); k; k = k->next) s += std::to_string(k->entry->GetId()) + ",";
        std::vector<int> systems, crew;
        for (auto* k = c.Systems.Head(); k; k = k->next) systems.push_back(k->entry->GetIndex());
        for (auto* k = c.Crew.Head(); k; k = k->next) crew.push_back(k->entry->GetCrewIndex());
        std::sort(systems.begin(), systems.end());  // the file keeps no order of these two lists
        std::sort(crew.begin(), crew.end());
        s += " s:";
        for (int i : systems) s += std::to_string(i) + ",";
        s += " c:";
        for (int i : crew) s += std::to_string(i) + ",";
        s += "\n";
    }
    return s;
}

// Dereferences every slot of Crew, so the record must have been set up or loaded first; in a fresh
// PlayerRecord the slots are still null.
std::string crew_bytes(const PlayerRecord& p) {
    plat::ByteWriter w;
    for (const auto& m : p.Crew) m->Write(w);
    return text_of(w);
}

// Reads from head to tail, which makes the reversal done by each load visible: A, B, C comes back
// as C, B, A.
std::vector<std::string> command_texts(const PlayerRecord& p) {
    std::vector<std::string> t;
    for (auto* n = p.Commands->Head(); n; n = n->next) t.push_back(n->entry->Text);
    return t;
}

std::vector<int> check_ids(const PlayerRecord& p) {
    std::vector<int> t;
    for (auto* n = p.Checks->Head(); n; n = n->next) t.push_back(n->entry->A);
    return t;
}

// Gives each test its own working folder, class table and item table. The classes, items, base
// markets and ReturnScreen are global, so SetUp keeps or fills them and TearDown puts them back. A
// test that changes any other global must restore it itself, as the service fields and the profile
// settings are restored below.
class CareerFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The home folder is relative, so it resolves against the temporary folder. This works
        // because cwd_ is a member and is already in force when SetUp runs.
        write_file(dir_ / "KVLSETUP.INI", std::string("[setup]\nhome=.\\\ncdrom=D\n"));
        ASSERT_EQ(setup_paths_load(), 0);
        fs::create_directories(dir_ / "save");
        asset_manager().ParseClasses(kCareerClasses);
        ASSERT_TRUE(asset_manager().Problems().empty()) << asset_manager().Problems().front();
        saved_items_ = data_tables().items;
        // Blank records, kItemCount of them, keep the careers independent of whatever item data an
        // earlier test left in the table.
        data_tables().items.assign(kItemCount, ItemRecord{});
        keep_return_ = ReturnScreen;
        // Kept as bytes through the table's own Write and put back with Read. What Write leaves
        // out, such as service_flag and service_countdown, is not covered by this copy.
        keep_markets_ = text_of(markets());
        // The flight save on disk is the fixture's own bytes: the shell's writer stays out.
        player_file_set_flight_save_writer(nullptr);
        player_file_set_flight_save_checker(nullptr);
    }
    void TearDown() override {
        game_hooks_install();
        std::vector<uint8_t> bytes(keep_markets_.begin(), keep_markets_.end());
        plat::ByteReader in(bytes);
        base_properties_table().Read(in);
        ReturnScreen = keep_return_;
        data_tables().items = saved_items_;
        asset_manager().Clear();
        setup_paths_free();
    }
    static plat::ByteWriter markets() {
        plat::ByteWriter w;
        base_properties_table().Write(w);
        return w;
    }
    // A career set up on the carrier, then lived in: three commands, two checks, a member moved,
    // a one-way link, a market changed.
    void career(PlayerRecord& p) {
        // Model and class match the first ASSET line of kCareerClasses. They are set before
        // SetupNewPlayer so that the career is set up on that carrier.
        p.AssetModel = "battle.3d";
        p.AssetClass = "CARRIER";
        p.Name = "Ada Vance";
        p.SetupNewPlayer(7);
        // Both lists are emptied after the setup, so the tests can expect exactly the commands A,
        // B, C and the checks 11, 22.
        p.Commands->Clear();
        for (const char* t : {"A", "B", "C"}) p.Commands->Append(new CommandEntry(1, 2, t, "v1", nullptr));
        p.Checks->Clear();
        p.AddCheck(11, 1, 2);
        p.AddCheck(22, 3, 4);
        p.PlaceCrewIn(17, 8);  // a system engineer to the galley
        // Only compartment 12 is given the link; 13 gets none back. A load that mirrored links
        // would change the neighbour count of 13.
        p.Compartments->Nth(12)->AddNeighbour(p.Compartments->Nth(13));
        // Base 5 carries the market changes the tests look for. 112.5 has an exact binary form, so
        // no rounding can blur the comparison.
        base_properties_table()[5].inv[3] = 77;
        base_properties_table()[5].price_factor = 112.5f;
    }
    // The career as a load leaves it: crew members 37-46 stand in no compartment.
    void loaded_career(PlayerRecord& p) {
        // Use this instead of career() when a record is compared directly with what a load
        // returns. After plain career() the ten members may still stand in compartments, and the
        // signatures would differ.
        career(p);
        for (int k = 0; k < 10; ++k) {
            CrewMember& m = *p.Crew[static_cast<size_t>(37 + k)];
            if (Compartment* c = m.GetCompartment()) c->RemoveCrew(&m);
        }
    }
    std::string save(const std::string& name) const { return dir_ / ("save/" + name); }
    // Byte offsets of the sections of a player file saved from p without log or flight save.
    struct Sections {
        // Each value is the offset at which its section starts, and end is the size of the whole
        // file. The compartments section also holds the links and the end mark.
        size_t commands, checks, compartments, crew, bases, log, end;
    };
    // Measures p with the same writers the save uses, so p must not have changed in size since it
    // was saved. The result holds only for a file saved while no log and no flight save were on
    // disk.
    Sections sections_of(PlayerRecord& p) {
        Sections s{};
        // The file starts with the 4-byte check value and the title; the record image follows, and
        // the command list comes after it.
        s.commands = 4 + kTitleBytes + kPlayerRecordSize;
        plat::ByteWriter c;
        command_list_write(*p.Commands, c);
        s.checks = s.commands + c.data().size();
        plat::ByteWriter k;
        check_list_write(*p.Checks, k);
        s.compartments = s.checks + k.data().size();
        size_t rooms = 2;  // the end mark
        for (auto* n = p.Compartments->Head(); n; n = n->next) {
            plat::ByteWriter r;
            n->entry->Write(r);
            n->entry->WriteLinks(r);
            // The extra 2 bytes are the id in front of each compartment. The file stores all
            // compartments before the links, but only the total length matters here, so both are
            // added in one pass.
            rooms += 2 + r.data().size();
        }
        s.crew = s.compartments + rooms;
        s.bases = s.crew + crew_bytes(p).size();
        s.log = s.bases + markets().data().size();
        // An empty log still leaves its end marker: the 12 characters of "<END OF LOG>" and a NUL,
        // 13 bytes.
        s.end = s.log + 13;
        return s;
    }

    testsupport::TempDir dir_;
    // Must stay below dir_, because members are initialised in declaration order and this one uses
    // dir_.path().
    testsupport::ScopedCwd cwd_{dir_.path()};
    std::vector<ItemRecord> saved_items_;
    uint16_t keep_return_ = 0;
    std::string keep_markets_;
};

TEST_F(CareerFile, ASetUpCareerComesBackWholeWithItsListsReversedOnce) {
    PlayerRecord p;
    career(p);
    // Saving copies this value into the record. It is set to 2 before the load, so finding 11
    // afterwards proves that the load put it back.
    ReturnScreen = 11;
    ASSERT_EQ(p.SaveToFile(3), 0);
    EXPECT_EQ(read_file(save("player3.sgd")).size(), sections_of(p).end) << "the sections are laid out as computed";
    const std::string markets_saved = text_of(markets());
    // Spoils the market after the save, so the later comparison can only succeed if the load
    // restored 77 from the file.
    base_properties_table()[5].inv[3] = 1;
    const BaseProperties keep_base = base_properties_table()[6];
    base_properties_table()[6].service_flag = 1;
    base_properties_table()[6].service_countdown = 4321;
    ReturnScreen = 2;

    PlayerRecord q;
    const int loaded = q.LoadFromFile(3);
    // The service state is not in the file: the table keeps its own.
    EXPECT_EQ(base_properties_table()[6].service_flag, 1);
    EXPECT_EQ(base_properties_table()[6].service_countdown, 4321);
    // Restored before the ASSERT below: a failed load would leave the test there, and TearDown's
    // copy of the markets does not hold these two fields.
    base_properties_table()[6].service_flag = keep_base.service_flag;
    base_properties_table()[6].service_countdown = keep_base.service_countdown;
    ASSERT_EQ(loaded, 0);
    // The reserve engineers, off the roster, come back standing in no compartment; p's are
    // taken out of theirs to compare the rest.
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(q.Crew[static_cast<size_t>(37 + k)]->GetCompartment(), nullptr) << k;
        CrewMember& m = *p.Crew[static_cast<size_t>(37 + k)];
        if (Compartment* c = m.GetCompartment()) c->RemoveCrew(&m);
    }
    // The images include the saved return screen, which p received when it was saved.
    EXPECT_EQ(player_record_write(q), player_record_write(p));
    EXPECT_EQ(ReturnScreen, 11);
    EXPECT_EQ(text_of(markets()), markets_saved);
    EXPECT_EQ(command_texts(q), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(check_ids(q), (std::vector<int>{22, 11}));
    // Ids run from 0 to 108. This is an ASSERT because the lines below index into the list with
    // Nth.
    ASSERT_EQ(q.Compartments->Count(), 109);
    EXPECT_EQ(compartments_signature(q), compartments_signature(p));
    EXPECT_EQ(crew_bytes(q), crew_bytes(p));
    // Members, systems and the one-way link are bound to the new objects.
    EXPECT_EQ(q.GetCrewMember(17)->GetCompartment(), q.Compartments->Nth(8));
    // Compares pointers, not ids: the system must point at q's own compartment object.
    EXPECT_EQ(q.GetSystemRecord(17).GetCompartment(), q.Compartments->Nth(17));
    EXPECT_EQ(q.Compartments->Nth(12)->Neighbours.Count(), p.Compartments->Nth(12)->Neighbours.Count());
    EXPECT_EQ(q.Compartments->Nth(13)->Neighbours.Count(), p.Compartments->Nth(13)->Neighbours.Count());
    EXPECT_EQ(q.Compartments->Nth(7)->Status() & COMP_HABITABLE, p.Compartments->Nth(7)->Status() & COMP_HABITABLE)
        << "life support is bound again";

    // A second round trip puts the lists back in their first order: the same file again.
    ASSERT_EQ(p.SaveToFile(3), 0);
    // p is saved again because its reserve engineers have left their compartments since the first
    // save, and the older file would differ. The path is p (A, B, C) to file 3, q (C, B, A) to
    // file 4, r (A, B, C) to file 5, so files 3 and 5 must match byte for byte.
    const std::string first = read_file(save("player3.sgd"));
    ASSERT_EQ(q.SaveToFile(4), 0);
    PlayerRecord r;
    ASSERT_EQ(r.LoadFromFile(4), 0);
    EXPECT_EQ(command_texts(r), (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_EQ(r.SaveToFile(5), 0);
    EXPECT_EQ(read_file(save("player5.sgd")), first);
}

TEST_F(CareerFile, LoadingOverALoadedCareerReplacesItsObjects) {
    PlayerRecord p;
    loaded_career(p);
    ASSERT_EQ(p.SaveToFile(3), 0);
    const std::string signature = compartments_signature(p);
    // This move and the LATER command below are made after the save, so the load into the same
    // record has to discard both.
    p.PlaceCrewIn(17, 9);
    p.Commands->Append(new CommandEntry(9, 1, "LATER", nullptr, nullptr));
    ASSERT_EQ(p.LoadFromFile(3), 0);
    EXPECT_EQ(compartments_signature(p), signature);
    EXPECT_EQ(command_texts(p), (std::vector<std::string>{"C", "B", "A"}));
    // Every member stands in exactly the crew list of its compartment.
    for (int i = 0; i <= 236; ++i) {
        const CrewMember* m = p.GetCrewMember(i);
        const Compartment* c = m->GetCompartment();
        // Members in no compartment, such as the reserve engineers 37-46, have no list to be found
        // in.
        if (!c) continue;
        bool listed = false;
        for (auto* n = c->Crew.Head(); n; n = n->next) listed = listed || n->entry == m;
        EXPECT_TRUE(listed) << i;
    }
}

TEST_F(CareerFile, CutOrInconsistentFilesLoadNothing) {
    PlayerRecord p;
    career(p);
    ASSERT_EQ(p.SaveToFile(3), 0);
    const std::string good = read_file(save("player3.sgd"));
    const Sections s = sections_of(p);
    // The cases below cut and patch at these offsets, so they mean something only if the computed
    // layout matches the real file.
    ASSERT_EQ(good.size(), s.end);
    // Overwrites two bytes of a copy, low byte first: 300 is 0x012C and is stored as 2C 01. The
    // length stays the same, while inserted() shifts everything after its position.
    auto with_u16 = [&](size_t at, uint16_t v) {
        std::string b = good;
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>(v >> 8);
        return b;
    };
    auto inserted = [&](size_t at, const std::string& bytes) { return good.substr(0, at) + bytes + good.substr(at); };
    // The first compartment (id 0, "KORVANE") and the first link record after the compartments.
    const size_t first_name = s.compartments + 2;
    // The bytes 0E 27 are 0x270E, or 9998, the mark that opens a link record. The search starts at
    // the compartments, so an equal pair earlier in the file is not taken. If nothing is found,
    // npos is larger than s.crew and the ASSERT below fails.
    const size_t first_link = good.find(std::string("\x0e\x27", 2), s.compartments);
    ASSERT_LT(first_link, s.crew);
    // Skips the name, its NUL and 8 more bytes to reach the id of the second compartment. Writing
    // 0 there stores id 0 twice.
    const size_t second_room = first_name + std::string("KORVANE").size() + 1 + 8;
    // The commander's compartment id: after its own fields, the skill and a spare byte.
    plat::ByteWriter commander;
    p.GetCrewMember(0)->Write(commander);
    // The last kCrewMemberSaveSize bytes of a written member start with the skill and the spare
    // byte, so the compartment id lies 2 bytes into that part. The commander is the first member
    // of the crew section.
    const size_t commander_room = s.crew + commander.data().size() - kCrewMemberSaveSize + 2;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each case damages one place in an otherwise good file. 109 is the first id past the last
    // compartment, 108. The long name puts 56 letters before the 7 of KORVANE to make 63. The cut
    // inside the log keeps 5 of the marker's 13 bytes.
    const Case cases[] = {
        {"cut inside the record", good.substr(0, s.commands - 500)},
        {"cut inside the command list", good.substr(0, s.commands + 3)},
        {"cut inside the check list", good.substr(0, s.checks + 4)},
        {"cut inside the compartments", good.substr(0, s.compartments + 200)},
        {"cut inside the links", good.substr(0, first_link + 3)},
        {"cut inside the crew", good.substr(0, s.crew + 5000)},
        {"cut inside the base markets", good.substr(0, s.bases + 40)},
        {"cut inside the log", good.substr(0, s.log + 5)},
        {"a wrong check value", with_u16(0, static_cast<uint16_t>(GetHash() ^ 0x5a5a))},
        {"a stray byte and a command cut short", inserted(s.commands, "x").substr(0, s.commands + 4)},
        {"a command text of 200 bytes", with_u16(s.commands + 4, 200)},
        {"a compartment id above 108", with_u16(s.compartments, 109)},
        {"a compartment name of 63 characters", inserted(first_name, std::string(63 - 7, 'A'))},
        {"a compartment stored twice", with_u16(second_room, 0)},
        {"a link to an unknown compartment", with_u16(first_link + 4, 500)},
        {"a member in an unknown compartment", with_u16(commander_room, 300)},
    };
    // Written only after the good file was saved, so they are not part of it. They stand for the
    // current career's files, which a refused load must leave alone. The explicit length keeps the
    // NUL.
    write_file(save("player.log"), std::string("KEEP\0", 5));
    write_file(save("player.sav"), std::string("FLIGHT"));
    for (const Case& c : cases) {
        write_file(save("player6.sgd"), c.bytes);
        PlayerRecord q;
        q.Name = "Current";
        ReturnScreen = 20;
        const std::string markets_before = text_of(markets());
        EXPECT_EQ(q.LoadFromFile(6), 1) << c.what;
        EXPECT_EQ(q.Name, "Current") << c.what;
        // The file is checked as a whole before anything is built, so even damage near its end
        // leaves the record without lists, compartments or crew.
        EXPECT_FALSE(q.Commands || q.Compartments || q.Crew[0]) << c.what << ": no object was made";
        EXPECT_EQ(ReturnScreen, 20) << c.what;
        EXPECT_EQ(text_of(markets()), markets_before) << c.what;
        EXPECT_EQ(read_file(save("player.log")), std::string("KEEP\0", 5)) << c.what;
        EXPECT_EQ(read_file(save("player.sav")), "FLIGHT") << c.what;
    }
    EXPECT_NE(read_file("kvlgendebug.log").find("player6.sgd"), std::string::npos) << "the refusal names the file";
    EXPECT_EQ(read_file("kvlgendebug.log").find("error loading"), std::string::npos)
        << "a refused file's stray byte is not reported as loaded";
}

TEST_F(CareerFile, AStrayByteInEachListIsLoggedOnceAndTheCareerLoads) {
    PlayerRecord p;
    loaded_career(p);
    ASSERT_EQ(p.SaveToFile(3), 0);
    const std::string markets_saved = text_of(markets());
    const std::string good = read_file(save("player3.sgd"));
    const Sections s = sections_of(p);
    // A stray byte before the first command and one between the two checks (7 bytes each).
    std::string bytes = good;
    // The later position goes first: inserting at s.commands would move the checks by one byte.
    // With checks of 7 bytes, s.checks + 7 lies between the two.
    bytes.insert(s.checks + 7, 1, 'C');
    bytes.insert(s.commands, 1, 'x');
    write_file(save("player6.sgd"), bytes);
    // Starts the debug log afresh, so the counts at the end come from this load alone.
    fs::remove("kvlgendebug.log");
    base_properties_table()[5].inv[3] = 1;

    // Reading the name for the profiles screen checks the body and logs nothing.
    EXPECT_EQ(player_file_player_name(6), std::optional<std::string>("Ada Vance"));
    EXPECT_FALSE(fs::exists("kvlgendebug.log"));

    // This fixture does not keep the profile and exit option, so they are restored right after the
    // load and before any ASSERT can leave the test.
    const int keep_profile = game_config().GetPlayerProfile(), keep_exit = game_config().GetExitOption();
    game_config().SetPlayerProfile(6);
    // A failed LoadProfileSlot changes the exit option, so starting from 0 makes such a signal
    // visible.
    game_config().SetExitOption(0);
    PlayerRecord q;
    const int result = q.LoadProfileSlot();
    const int exit_option = game_config().GetExitOption();
    game_config().SetPlayerProfile(keep_profile);
    game_config().SetExitOption(keep_exit);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(exit_option, 0) << "no failed load is signalled";
    EXPECT_EQ(q.Name, "Ada Vance");
    EXPECT_EQ(player_record_write(q), player_record_write(p));
    EXPECT_EQ(command_texts(q), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(check_ids(q), (std::vector<int>{22, 11}));
    EXPECT_EQ(crew_bytes(q), crew_bytes(p));
    EXPECT_EQ(compartments_signature(q), compartments_signature(p));
    EXPECT_EQ(text_of(markets()), markets_saved);
    const std::string log = read_file("kvlgendebug.log");
    EXPECT_EQ(count_of(log, "error loading COMLST"), 1u) << log;
    EXPECT_EQ(count_of(log, "error loading CHKLST"), 1u) << log;
}

TEST_F(CareerFile, ASystemInACompartmentOutsideTheShipIsRefused) {
    PlayerRecord p;
    career(p);
    // Compartment ids end at 108. The save still writes the 150 and succeeds; it is the load that
    // refuses the file, before any compartment is made.
    p.ShipSystems[3].CompartmentId = 150;
    ASSERT_EQ(p.SaveToFile(3), 0);
    PlayerRecord q;
    EXPECT_EQ(q.LoadFromFile(3), 1);
    EXPECT_FALSE(q.Compartments);
}

// ---- The career log ----

class CareerLog : public CareerFile {};

TEST_F(CareerLog, HeadersAndEntriesAreNulEndedRecordsCutAt254) {
    PlayerRecord p;
    p.AssetModel = "NONE";  // a career without a craft: the file loads with the table's classes
    // The clock counts minutes from 01/01/3000 00:00: 5406540 is 3754 days of 1440 minutes plus
    // 780, which gives 04/13/3010 and 13:00.
    p.GameClock = 5406540;  // 04/13/3010 13:00
    p.LogEntry("BRIDGE", "ALL HANDS");
    p.GameClock += 61;
    // The limit covers the whole record, not just the title: "    14:01 - " takes 12 characters,
    // which leaves 242 of the 300 letters.
    p.LogEntry(std::string(300, 'T'), "SECOND");
    p.LogDateHeader();
    // The first date header was not asked for: a log that does not exist yet gets one before its
    // first entry. The string lengths are given because the records contain NULs.
    const std::string expected = std::string("[04/13/3010]\0 \0", 15) +
                                 std::string("    13:00 - BRIDGE\0    ALL HANDS\0 \0", 35) +
                                 "    14:01 - " + std::string(254 - 12, 'T') + std::string("\0    SECOND\0 \0", 14) +
                                 std::string("[04/13/3010]\0 \0", 15);
    EXPECT_EQ(read_file(save("player.log")), expected);

    // A log cut at 254 reads back whole through the player file.
    ASSERT_EQ(p.SaveToFile(2), 0);
    // With the log gone from disk, the text read below can only come from the player file.
    fs::remove(save("player.log"));
    PlayerRecord q;
    ASSERT_EQ(q.LoadFromFile(2), 0);
    EXPECT_EQ(read_file(save("player.log")), expected);
}

TEST_F(CareerLog, WithoutASaveFolderNothingIsWritten) {
    // Neither call may create the folder again, so its absence at the end covers both.
    fs::remove_all(dir_ / "save");
    PlayerRecord p;
    p.LogEntry("A", "B");
    p.LogDateHeader();
    EXPECT_FALSE(fs::exists(dir_ / "save"));
}

TEST_F(CareerLog, TheCurrentCommandIsLoggedUnderItsSpeakersName) {
    PlayerRecord p;
    career(p);
    p.GameClock = 0;
    p.RewindCommandList();
    // An empty log that already exists gets no date header, so the entry stands alone in the file.
    write_file(save("player.log"), std::string());
    p.LogCurrentCommand();
    // The speaker is the 2 passed as second argument to CommandEntry in career(), and the rewind
    // makes A the current command.
    EXPECT_EQ(read_file(save("player.log")),
              std::string("    00:00 - ") + p.CrewName(2) + std::string("\0    A\0 \0", 9));
}

}  // namespace
