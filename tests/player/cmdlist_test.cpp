// The command list and the check list: posting, pair texts, checks, the cursor operations and
// the stream forms (reversed by a round trip, empty entries, missing texts, cut and damaged texts).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/bytes.h"
#include "player/datatables.h"
#include "player/pl_log.h"
#include "player/player.h"
#include "support/support.h"

namespace {

using testsupport::count_of;

class Lists : public ::testing::Test {
protected:
    void SetUp() override {
        // The message table is global, so it is saved here and restored in TearDown.
        saved_ = data_tables().messages;
        MessageTable& m = data_tables().messages;
        // The table gets its full size, so message numbers can be used as indices. Those not set
        // below have empty texts.
        m.assign(TOTAL_MESSAGES, {});
        m[164] = {"FIRST OFFICER AT THE BRIDGE", "SFXV164"};
        m[389] = {"FIGHTER BAYS", "SFXV389"};
        m[400] = {"TURRET %d", "SFXV400"};
        m[439] = {"%s IS DAMAGED", "SFXV439"};
        // 250 characters before the placeholder leave room for exactly five more under the limit
        // of 255.
        m[470] = {std::string(250, 'P') + "%s", "SFXV470"};
    }
    void TearDown() override { data_tables().messages = saved_; }

    std::vector<std::string> texts() {
        std::vector<std::string> out;
        // The list pointer may be null before the first post. Walking the nodes leaves the list's
        // cursor where it was.
        for (auto* n = p_.Commands ? p_.Commands->Head() : nullptr; n; n = n->next) out.push_back(n->entry->Text);
        return out;
    }
    PlayerRecord p_;
    MessageTable saved_;
};

std::vector<uint8_t> written(const CommandList& list) {
    plat::ByteWriter w;
    command_list_write(list, w);
    return std::move(w.data());
}

TEST_F(Lists, PostCommandTakesTheMessageTextAndSound) {
    p_.PostCommand(2, 164);
    // Rewinding puts the cursor on the first entry and returns the number of entries. The
    // CurrentCommand calls then read the entry at the cursor.
    ASSERT_EQ(p_.RewindCommandList(), 1);
    EXPECT_EQ(p_.CurrentCommandSpeaker(), 2);
    EXPECT_EQ(p_.CurrentCommandText(), "FIRST OFFICER AT THE BRIDGE");
    EXPECT_EQ(p_.CurrentCommandVoice1(), "SFXV164");
    EXPECT_EQ(p_.CurrentCommandVoice2(), "");
    EXPECT_EQ(p_.Commands->Current()->Id, 164);
    p_.RemoveCurrentCommand();
    EXPECT_EQ(p_.RewindCommandList(), 0);
    // With no entry at the cursor the speaker is 255 and the texts are empty, so callers get
    // values they can test instead of a null entry.
    EXPECT_EQ(p_.CurrentCommandSpeaker(), 255);
    EXPECT_EQ(p_.CurrentCommandText(), "");
}

TEST_F(Lists, PairTextsPutTheSubjectInByHandAndStopAt255) {
    // The first message is the subject and gives the id and voice 1. The second is the sentence
    // with the placeholder and gives voice 2.
    p_.PostCommandPair(1, 389, 439);
    p_.PostCommandPair(1, 400, 439);  // a subject's own % sequences are words, not conversions
    p_.PostCommandPair(1, 389, 470);
    ASSERT_EQ(p_.RewindCommandList(), 3);
    const CommandEntry& e = *p_.Commands->Current();
    EXPECT_EQ(e.Id, 389);
    EXPECT_EQ(e.Speaker, 1);
    EXPECT_EQ(e.Voice1, "SFXV389");
    EXPECT_EQ(e.Voice2, "SFXV439");
    // In the last text 250 + 5 = 255, so FIGHTER BAYS is cut to FIGHT.
    EXPECT_EQ(texts(), (std::vector<std::string>{"FIGHTER BAYS IS DAMAGED", "TURRET %d IS DAMAGED",
                                                 std::string(250, 'P') + "FIGHT"}));
    EXPECT_EQ(pair_text("NO PLACEHOLDER", "X"), "NO PLACEHOLDER");
    EXPECT_EQ(pair_text("%s AND %s", "X"), "X AND %s") << "only the one placeholder";
}

TEST_F(Lists, ChecksAreFoundAddedAndRemovedFirstMatchOnly) {
    // Asking for or removing a check must work on a player who has no check list yet.
    EXPECT_FALSE(p_.HasCheck(164, 0, 0));
    p_.RemoveCheck(164, 0, 0);  // nothing to remove, no list needed
    p_.AddCheck(164, 0, 0);
    p_.AddCheck(389, 439, 3);
    p_.AddCheck(164, 0, 0);
    EXPECT_TRUE(p_.HasCheck(389, 439, 3));
    EXPECT_FALSE(p_.HasCheck(389, 439, 4));
    // Removing a check that matches nothing leaves all three in place.
    p_.RemoveCheck(1, 2, 3);
    EXPECT_EQ(p_.Checks->Count(), 3);
    p_.RemoveCheck(164, 0, 0);
    EXPECT_EQ(p_.Checks->Count(), 2);
    EXPECT_TRUE(p_.HasCheck(164, 0, 0)) << "the duplicate stays";
    // Of the two equal checks the one at the head was removed, which moves 389 to the front.
    EXPECT_TRUE(p_.Checks->Head()->entry->Matches(389, 439, 3)) << "the first one went";
}

TEST_F(Lists, AListComesBackReversedFromItsStreamForm) {
    CommandList list;
    list.Append(new CommandEntry(1, 2, "ALPHA", "V1", "V2"));
    list.Append(new CommandEntry(2, 3, "BRAVO", "V3", nullptr));
    list.Append(new CommandEntry(3, 4, "CHARLIE", "", ""));
    const auto bytes = written(list);
    // An entry is '~', the id in two bytes with the low one first, the speaker, then three texts,
    // each with a length byte in front: BRAVO, V3 and an empty voice 2.
    const std::vector<uint8_t> bravo = {'~', 2, 0, 3, 5, 'B', 'R', 'A', 'V', 'O', 2, 'V', '3', 0};
    EXPECT_TRUE(std::search(bytes.begin(), bytes.end(), bravo.begin(), bravo.end()) != bytes.end())
        << "a missing voice 2 is a zero length byte";
    EXPECT_EQ(bytes.back(), '#');
    CommandList back;
    plat::ByteReader in(bytes);
    ASSERT_TRUE(command_list_read(back, in));
    EXPECT_TRUE(in.at_end());
    ASSERT_EQ(back.Count(), 3);
    std::vector<std::string> order;
    for (auto* n = back.Head(); n; n = n->next) order.push_back(n->entry->Text);
    // Reading turns the order round, so a list that is saved and loaded twice is back in its first
    // order. Code that depends on the order must allow for this.
    EXPECT_EQ(order, (std::vector<std::string>{"CHARLIE", "BRAVO", "ALPHA"}));
    const CommandEntry& b = *back.Head()->next->entry;
    EXPECT_EQ(b.Id, 2);
    EXPECT_EQ(b.Speaker, 3);
    EXPECT_EQ(b.Voice1, "V3");
    EXPECT_EQ(b.Voice2, "") << "read back with no voice 2";
}

TEST_F(Lists, EmptyEntriesAreNotStoredAndAnEmptyListIsOneHash) {
    CommandList list;
    EXPECT_EQ(written(list), std::vector<uint8_t>{'#'});
    // Each of these four entries counts as empty for its own reason: the default values, the id
    // 9999, the speaker 255 and the empty text. One such value is enough to leave an entry out,
    // even with a voice set.
    list.Append(new CommandEntry());
    list.Append(new CommandEntry(9999, 1, "NO ID", nullptr, nullptr));
    list.Append(new CommandEntry(5, 255, "NO SPEAKER", nullptr, nullptr));
    list.Append(new CommandEntry(5, 1, "", "VOICE", nullptr));
    EXPECT_EQ(written(list), std::vector<uint8_t>{'#'});
    CheckList checks;
    plat::ByteWriter w;
    check_list_write(checks, w);
    EXPECT_EQ(w.data(), std::vector<uint8_t>{'#'});
}

TEST_F(Lists, ALongTextIsCutSoTheNextSectionStaysReadable) {
    CommandList list;
    // The reader accepts a length of at most 127. The length byte and the characters written must
    // be cut alike, or the reader would lose its place and the check list after it would be
    // misread.
    list.Append(new CommandEntry(7, 1, std::string(200, 'T').c_str(), "V", nullptr));
    CheckList checks;
    checks.Append(new CheckEntry(299, 0, 0));
    // The negative third value shows that the sign survives the two-byte form.
    checks.Append(new CheckEntry(389, 439, -2));
    plat::ByteWriter w;
    command_list_write(list, w);
    check_list_write(checks, w);
    plat::ByteReader in(w.data());
    CommandList list_back;
    CheckList checks_back;
    ASSERT_TRUE(command_list_read(list_back, in));
    ASSERT_TRUE(check_list_read(checks_back, in));
    // Both sections were read to the last byte, so neither reader took bytes belonging to the
    // other.
    EXPECT_TRUE(in.at_end());
    EXPECT_EQ(list_back.Head()->entry->Text, std::string(127, 'T'));
    ASSERT_EQ(checks_back.Count(), 2);
    EXPECT_TRUE(checks_back.Head()->entry->Matches(389, 439, -2));
    EXPECT_TRUE(checks_back.Head()->next->entry->Matches(299, 0, 0));
}

TEST_F(Lists, ALengthAbove127OrACutEntryIsADamagedFileAndTheListIsKept) {
    // The last case starts with a good entry and then has the length 128, one above the limit. The
    // good entry must not reach the list either.
    const std::vector<std::vector<uint8_t>> damaged = {
        {'~', 7, 0, 1, 200, 'T'},                     // length byte 200
        {'~', 7, 0, 1, 3, 'A', 'B'},                  // ends inside the text
        {'~', 7, 0},                                  // ends inside the entry
        {'~', 1, 0, 1, 1, 'A', 0, 0, '~', 7, 0, 1, 128},
    };
    for (const auto& bytes : damaged) {
        CommandList list;
        // An entry already in the list shows whether a failed read changed it: nothing may be
        // added, replaced or cleared.
        list.Append(new CommandEntry(1, 1, "KEPT", nullptr, nullptr));
        plat::ByteReader in(bytes);
        std::string error;
        EXPECT_FALSE(command_list_read(list, in, &error));
        EXPECT_FALSE(error.empty());
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Head()->entry->Text, "KEPT");
    }
    CheckList checks;
    // A check is three two-byte values, and this one stops halfway through the second.
    const std::vector<uint8_t> cut = {'~', 1, 0, 2};
    plat::ByteReader in(cut);
    EXPECT_FALSE(check_list_read(checks, in));
    EXPECT_EQ(checks.Count(), 0);
}

TEST_F(Lists, AStrayByteIsLoggedOnceAndSkippedWhileTheEndOfTheStreamEndsTheList) {
    testsupport::TempDir dir;
    // The debug log is opened by a relative name, so the working directory is moved to keep it
    // inside the temporary one.
    testsupport::ScopedCwd cwd(dir.path());
    const std::vector<uint8_t> bytes = {'~', 4, 0, 2, 1, 'Z', 0, 0, '~', 5, 0, 2, 1, 'Y', 0, 0};
    CommandList list;
    plat::ByteReader in(bytes);
    ASSERT_TRUE(command_list_read(list, in)) << "no '#': the end of the stream ends the list";
    ASSERT_EQ(list.Count(), 2);
    // The later entry is at the head, as after any read.
    EXPECT_EQ(list.Head()->entry->Text, "Y");

    // Each case: the bytes of one list followed by a byte that must stay unread, the entries read
    // (head first: the reverse of the saved order) and the stray bytes among them.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool commands;
        std::vector<int> heads;  // command ids, or the checks' first values
        size_t strays;
    };
    const Case cases[] = {
        {"command: before", {'x', '~', 4, 0, 2, 1, 'Z', 0, 0, '~', 5, 0, 2, 1, 'Y', 0, 0, '#'}, true, {5, 4}, 1},
        {"command: between", {'~', 4, 0, 2, 1, 'Z', 0, 0, 0, '~', 5, 0, 2, 1, 'Y', 0, 0, '#'}, true, {5, 4}, 1},
        {"command: after", {'~', 4, 0, 2, 1, 'Z', 0, 0, '~', 5, 0, 2, 1, 'Y', 0, 0, '?', '#'}, true, {5, 4}, 1},
        {"command: everywhere",
         {'a', 'b', '~', 4, 0, 2, 1, 'Z', 0, 0, 0xff, '~', 5, 0, 2, 1, 'Y', 0, 0, '!', '#'}, true, {5, 4}, 4},
        {"command: only strays", {'x', 'y', '#'}, true, {}, 2},
        {"check: before", {'!', '~', 1, 0, 2, 0, 3, 0, '~', 7, 0, 8, 0, 9, 0, '#'}, false, {7, 1}, 1},
        {"check: between", {'~', 1, 0, 2, 0, 3, 0, 'C', '~', 7, 0, 8, 0, 9, 0, '#'}, false, {7, 1}, 1},
        {"check: after", {'~', 1, 0, 2, 0, 3, 0, '~', 7, 0, 8, 0, 9, 0, 0, '#'}, false, {7, 1}, 1},
    };
    for (const Case& c : cases) {
        // Both ways of reading must give the same entries and the same end position. Only the log
        // may differ.
        for (const bool logged : {false, true}) {
            // The old log goes first, so the lines counted below come from this one read.
            std::filesystem::remove(dir / kGeneralDebugLog);
            std::vector<uint8_t> stream = c.bytes;
            // A reader that went on past the '#' would take this as the start of another entry and
            // fail on the cut data.
            stream.push_back('~');  // the next section's marker
            CommandList commands;
            CheckList checks;
            plat::ByteReader cin(stream);
            std::string why;
            ASSERT_TRUE(c.commands ? command_list_read(commands, cin, &why, logged)
                                   : check_list_read(checks, cin, &why, logged))
                << c.what << ": " << why;
            EXPECT_EQ(cin.pos(), c.bytes.size()) << c.what << ": the list ends at its '#'";
            std::vector<int> heads;
            // Each case fills one of the two lists and leaves the other empty, so both loops can
            // run and heads gets the right values.
            for (auto* n = commands.Head(); n; n = n->next) heads.push_back(n->entry->Id);
            for (auto* n = checks.Head(); n; n = n->next) heads.push_back(n->entry->A);
            EXPECT_EQ(heads, c.heads) << c.what;
            const std::string log = testsupport::read_file(dir / kGeneralDebugLog);
            // One line is expected for each stray byte and not one for each run: the "everywhere"
            // case has a, b, 0xff and '!', which makes 4.
            EXPECT_EQ(count_of(log, c.commands ? "error loading COMLST" : "error loading CHKLST"),
                      logged ? c.strays : 0)
                << c.what << (logged ? "" : ": a quiet read") << "\n" << log;
            // A message must name the list being read, so the other list's tag may not appear.
            EXPECT_EQ(count_of(log, c.commands ? "CHKLST" : "COMLST"), 0u) << c.what;
        }
    }
}

// The links stay whole whatever removed the last node: a later append goes after the list's real
// last node (walked from the head, forwards and back).
TEST(CursorLists, AnAppendFollowsTheLastNodeAfterRemovalsAndClears) {
    int v[6] = {0, 1, 2, 3, 4, 5};
    // Checks each prev link on the way forward, then walks back from the last node and compares. A
    // link broken in one direction only would otherwise go unseen.
    auto order = [](const CursorList<int>& l) {
        std::vector<int> fwd, back;
        const CursorList<int>::Node* last = nullptr;
        for (auto* n = l.Head(); n; n = n->next) {
            EXPECT_EQ(n->prev, last);
            fwd.push_back(*n->entry);
            last = n;
        }
        for (auto* n = last; n; n = n->prev) back.insert(back.begin(), *n->entry);
        EXPECT_EQ(fwd, back);
        return fwd;
    };
    // The entries are addresses in a local array, so this list must not delete them.
    CursorList<int> l(true);
    l.Append(&v[0]);
    l.Append(&v[1]);
    l.Append(&v[2]);
    EXPECT_TRUE(l.Remove(&v[2]));  // the last node
    // If the list still held the removed node as its last, 3 would be hung on that node and be
    // lost from the walk.
    l.Append(&v[3]);
    EXPECT_EQ(order(l), (std::vector<int>{0, 1, 3}));
    l.Rewind();
    l.Next();
    l.Next();
    // Two steps from the head bring the cursor to 3, the last of {0, 1, 3}. Removing it leaves the
    // cursor at the end.
    l.RemoveCurrent();  // the cursor on the last node
    EXPECT_TRUE(l.AtEnd());
    l.Append(&v[4]);
    EXPECT_EQ(order(l), (std::vector<int>{0, 1, 4}));
    // The cursor stood at the end when 4 was appended, and it now points to the new entry instead
    // of staying past it.
    EXPECT_EQ(l.Current(), &v[4]);
    EXPECT_TRUE(l.Remove(&v[0]));
    EXPECT_TRUE(l.Remove(&v[4]));
    EXPECT_TRUE(l.Remove(&v[1]));  // empty again
    EXPECT_EQ(order(l), (std::vector<int>{}));
    // Pushing to the front of an empty list must also set the last node, or the append that
    // follows would have nothing to attach to.
    l.PushFront(&v[5]);
    l.Append(&v[1]);
    l.PushFront(&v[2]);
    EXPECT_EQ(order(l), (std::vector<int>{2, 5, 1}));
    l.Clear();
    // Clear has to reset the last node too, so that this append starts a new list.
    l.Append(&v[3]);
    EXPECT_EQ(order(l), (std::vector<int>{3}));
    EXPECT_EQ(l.Count(), 1);
}

}  // namespace
