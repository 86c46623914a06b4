// The class database: loading objclass.dat, lookups, inheritance, concrete subclasses, values
// and the fatal paths of damaged files.
#include <gtest/gtest.h>

#include <set>

#include "core/game_exit.h"
#include "core/game_log.h"
#include "core/random.h"
#include "support/gamefix.h"
#include "world/class.h"
#include "world/objects.h"

namespace {

using V = ClassValueDesc;

// Runs the parser on bytes it must refuse and hands back the exit it raised, so that a caller can
// check message and exit code together. The file name is fixed because the expected messages quote
// it.
GameExit class_parse_fails(const std::vector<uint8_t>& bytes) {
    return testsupport::expect_game_exit([&] { class_parse(bytes, "objclass.dat"); });
}

// The class database and the object table are global and outlive a test. TearDown frees both, or
// the next test would look up classes left over from this one.
class ClassDb : public ::testing::Test {
protected:
    void TearDown() override {
        class_free();
        objects_free();
    }
    // Turns the descriptions into file bytes first, so these tests go through the same parser as
    // the damaged files further down.
    void load(const std::vector<ClassDesc>& classes) { class_parse(class_file_write(classes), "objclass.dat"); }
    // Takes a 0-based table position, whereas parent lists and V::Ref count from 1: WASP is at(3)
    // here but is written as parent 4. The position is not checked, so it must lie within what the
    // test loaded.
    ClassRecord& at(int position) { return class_database().classes[static_cast<size_t>(position)]; }
};

// A small hierarchy (positions are 1-based in the file):
//  1 CRAFT (abstract)        tags 5, 6
//  2 FIGHTER : CRAFT         tag 5 (own), 7
//  3 ARMED (abstract)        tag 6, 8
//  4 WASP : FIGHTER, ARMED   concrete 10
//  5 WASP_B : WASP           concrete 11 (below a concrete class)
//  6 LONER                   concrete 12, no parents
//  7 EMPTY (abstract)        nothing derives from it
//  8 (no name)               concrete 13
//  9 MARINE_SPACE_A : FIGHTER concrete 10 (same kind as WASP, later)
std::vector<ClassDesc> hierarchy() {
    // Each entry holds name, class id, object kind (0 for an abstract class), parents and tagged
    // attributes. The order of the parents matters: WASP names FIGHTER before ARMED, and that
    // decides which tag 6 it inherits. The nameless class 8 derives from CRAFT. Several tests rely
    // on these positions, so new classes belong at the end.
    return {
        {"CRAFT", 101, 0, {}, {{5, V::Short(1)}, {6, V::Short(2)}}},
        {"FIGHTER", 102, 0, {1}, {{5, V::Short(3)}, {7, V::Short(4)}}},
        {"ARMED", 103, 0, {}, {{6, V::Short(5)}, {8, V::Short(6)}}},
        {"WASP", 104, 10, {2, 3}, {}},
        {"WASP_B", 105, 11, {4}, {}},
        {"LONER", 106, 12, {}, {}},
        {"EMPTY", 107, 0, {}, {}},
        {"", 108, 13, {1}, {}},
        {"MARINE_SPACE_A", 109, 10, {2}, {}},
    };
}

TEST_F(ClassDb, FindsClassesByConcreteIdAndByName) {
    load(hierarchy());
    ASSERT_EQ(class_count(), 9);
    // WASP at position 3 and MARINE_SPACE_A at position 8 share kind 10, and the lookup by kind
    // returns the earlier one. The later one can still be reached by name.
    EXPECT_EQ(class_find_by_id(10), &at(3)) << "the first class of the kind in table order";
    EXPECT_EQ(class_find_by_id(13), &at(7));
    EXPECT_FALSE(at(7).name.has_value()) << "an empty name is no name";
    // Name lookup ignores case and treats a space and an underscore as the same character, even
    // when one name mixes both.
    for (const char* name : {"MARINE SPACE A", "marine space a", "Marine_Space A", "MARINE_SPACE_A"})
        EXPECT_EQ(class_find_by_name(name), &at(8)) << name;
    EXPECT_EQ(class_find_by_name("wasp_b"), &at(4));
    // The class id is a number of its own from the file. WASP has class id 104 but is found by its
    // kind, 10.
    EXPECT_EQ(at(3).class_id, 104);
    EXPECT_EQ(at(3).parent_count, 2);
    // The inverse of at(): from a record back to its 0-based position.
    EXPECT_EQ(class_position(&at(5)), 5);
}

TEST_F(ClassDb, MissingClassesAreFatal) {
    // The object table names the kind's model in the message.
    std::vector<ObjectData> recs(3);
    // Three models give kinds 0 to 2, so kind 2 is KITE.3D. The object table has to be loaded
    // before the failing lookup, whose message takes the model name from it.
    objects_parse(objects_file_write(recs, {{"A.3D", "a", 0}, {"B.3D", "b", 0}, {"KITE.3D", "kite", 0}}, 0), "objects.dat");
    load(hierarchy());
    testsupport::CapturedLog log(1);
    GameExit by_id = testsupport::expect_game_exit([] { class_find_by_id(2); });
    EXPECT_STREQ(by_id.what(), "No class found for 2(KITE.3D)\n");
    EXPECT_EQ(by_id.exit_code, 1);
    GameExit by_name = testsupport::expect_game_exit([] { class_find_by_name("no such class"); });
    EXPECT_STREQ(by_name.what(), "No class found for no such class\n");
    EXPECT_EQ(by_name.exit_code, 1);
    EXPECT_THROW(class_find_by_id(999), GameExit) << "a kind beyond the table";
    // The third line belongs to the EXPECT_THROW just above. Kind 999 has no entry among the three
    // models, so the parentheses stay empty instead of the table being read past its end.
    EXPECT_EQ(log.text(), "No class found for 2(KITE.3D)\nNo class found for no such class\nNo class found for 999()\n");
}

TEST_F(ClassDb, AttributesAreInheritedOwnFirstThenParentsDepthFirst) {
    load(hierarchy());
    // The sentinel -1 cannot clash with a real result, because the values in hierarchy() run from
    // 1 to 6.
    struct Case { int position; int16_t tag; int expected; };  // -1: none
    // For WASP and tag 6 the search goes WASP, FIGHTER, CRAFT and stops at the value 2. A search
    // level by level would reach ARMED before CRAFT and give 5, so this case pins down the
    // depth-first order.
    const Case cases[] = {
        {3, 5, 3},   // WASP: FIGHTER's own 5 hides CRAFT's 5
        {3, 6, 2},   // FIGHTER's parent CRAFT is searched before the second parent ARMED
        {3, 8, 6},   // only the second parent has it
        {3, 7, 4},
        {4, 8, 6},   // two levels up
        {1, 6, 2},
        {0, 7, -1},  // parents never see their children's tags
        {5, 5, -1},
    };
    for (const Case& c : cases) {
        const ClassAttribute* a = at(c.position).FindAttribute(c.tag);
        if (c.expected < 0) {
            EXPECT_EQ(a, nullptr) << c.position << " tag " << c.tag;
        } else {
            // An assertion that ends the test, because the next line reads through the pointer.
            ASSERT_NE(a, nullptr) << c.position << " tag " << c.tag;
            EXPECT_EQ(a->value->number, c.expected) << c.position << " tag " << c.tag;
        }
    }
}

TEST_F(ClassDb, ConcreteSubclassesSkipPathsThroughConcreteClasses) {
    load(hierarchy());
    // Collects the subclass names in stored order, with "-" for the class without a name.
    auto names = [&](int position) {
        std::vector<std::string> out;
        for (const ClassRecord* c : at(position).concrete_subclasses) out.push_back(c->name.value_or("-"));
        return out;
    };
    EXPECT_EQ(names(0), (std::vector<std::string>{"WASP", "-", "MARINE_SPACE_A"}));
    // The stored count has to agree with the list. The list itself is in table order, here
    // positions 3, 7 and 8.
    EXPECT_EQ(at(0).concrete_count, 3);
    // WASP_B derives from WASP, which is concrete: not listed under CRAFT, FIGHTER or ARMED.
    EXPECT_EQ(names(1), (std::vector<std::string>{"WASP", "MARINE_SPACE_A"}));
    EXPECT_EQ(names(2), (std::vector<std::string>{"WASP"}));
    EXPECT_TRUE(names(6).empty());
    EXPECT_TRUE(at(4).derives_from(&at(3)));
    // WASP_B reaches CRAFT only by way of WASP and FIGHTER. The walk up ends at WASP because that
    // is concrete, so the answer is false although the file makes CRAFT an ancestor.
    EXPECT_FALSE(at(4).derives_from(&at(0))) << "a concrete parent is not searched further";
    EXPECT_TRUE(at(3).derives_from(&at(0)));
    EXPECT_FALSE(at(5).derives_from(&at(0)));
    // WASP_B derives directly from WASP, yet the count of WASP stays 0: a concrete class gets no
    // subclass count.
    EXPECT_EQ(at(3).concrete_count, 0);
}

TEST_F(ClassDb, PickConcreteDrawsFromTheSubclasses) {
    load(hierarchy());
    // A concrete class stands for itself, so WASP gives its own kind without its subclass WASP_B
    // being considered.
    EXPECT_EQ(class_pick_concrete(3), 10);
    EXPECT_EQ(class_pick_concrete(6), 0) << "abstract without concrete subclasses";
    kvl::srand(7);
    std::set<int> seen;
    // CRAFT offers the kinds 10, 13 and 10 again, so only two different values can turn up. The
    // fixed seed makes the 200 draws repeatable, and that many leave ample room for both to
    // appear.
    for (int i = 0; i < 200; ++i) seen.insert(class_pick_concrete(0));
    EXPECT_EQ(seen, (std::set<int>{10, 13}));
    // Nine classes have the positions 0 to 8, so 9 is the first one past the end.
    EXPECT_THROW(class_pick_concrete(9), GameExit);
    EXPECT_THROW(class_pick_concrete(-1), GameExit);
}

TEST_F(ClassDb, ParentsAndReferencesMayPointForward) {
    // GUNSHIP names parent 2 and refers to class 3 before either has been read. Both links must
    // end up at the final records, which the pointer comparisons below check.
    load({{"GUNSHIP", 1, 5, {2}, {{1, V::List({V::Structure({V::Short(0), V::Ref(3)})})}}},
          {"SHIP", 2, 0, {}, {}},
          {"SHOTS1", 3, 6, {}, {}}});
    const ClassAttribute* a = at(0).FindAttribute(1);
    ASSERT_NE(a, nullptr);
    // Steps through list element 0, then structure element 1. The written reference 3 counts from
    // 1 and so means at(2).
    EXPECT_EQ(a->value->list_element(0).structure_element(1).class_ref, &at(2));
    EXPECT_EQ(at(0).parents[0], &at(1));
}

TEST_F(ClassDb, ValuesOfEveryKindLoadNestedAndAreBoundsChecked) {
    // The outer list holds a structure and an empty string. The structure holds -3, which needs
    // sign extension, and an inner list whose 70000 does not fit into 16 bits.
    V nested = V::List({V::Structure({V::Short(-3), V::List({V::Integer(70000), V::String("ion"), V::Shorts({4, 5})})}),
                        V::String("")});
    load({{"X", 1, 3, {}, {{1, nested}, {23, V::Shorts({2, 9})}}}});
    const AttributeValue& v = *at(0).FindAttribute(1)->value;
    // The accessors below depend on the kind, so the test stops here if the value is not a list.
    ASSERT_EQ(v.kind, kAttrList);
    EXPECT_EQ(v.count, 2);
    const AttributeValue& s = v.list_element(0);
    EXPECT_EQ(s.kind, kAttrStructure);
    EXPECT_EQ(s.structure_element(0).number, -3);
    const AttributeValue& inner = s.structure_element(1);
    EXPECT_EQ(inner.list_element(0).kind, kAttrInteger);
    EXPECT_EQ(inner.list_element(0).number, 70000);
    EXPECT_EQ(inner.list_element(1).text, "ion");
    // The count of a string is its length without the terminator: 3 for "ion".
    EXPECT_EQ(inner.list_element(1).count, 3);
    EXPECT_EQ(inner.list_element(2).short_element(1), 5);
    EXPECT_EQ(v.list_element(1).count, 0) << "an empty string has no text";
    EXPECT_EQ(at(0).FindAttribute(23)->value->short_element(1), 9);

    struct Bad { std::function<void()> access; const char* message; };
    // An accessor refuses a wrong kind as well as a bad index: v has two elements, but asking a
    // list for structure element 0 fails. The short list {4, 5} ends at index 1, so 2 is the first
    // refused index.
    const Bad bad[] = {
        {[&] { v.list_element(2); }, "Bounds overflow in Class list reference\n"},
        {[&] { v.list_element(-1); }, "Bounds overflow in Class list reference\n"},
        {[&] { s.structure_element(2); }, "Element overflow in Class structure reference\n"},
        {[&] { v.structure_element(0); }, "Element overflow in Class structure reference\n"},
        {[&] { inner.list_element(2).short_element(2); }, "overflow in enum list Class reference\n"},
    };
    for (const Bad& b : bad) {
        GameExit e = testsupport::expect_game_exit(b.access);
        EXPECT_STREQ(e.what(), b.message);
        // Failed accesses exit with -1, unlike failed lookups, which exit with 1.
        EXPECT_EQ(e.exit_code, -1);
    }
}

TEST_F(ClassDb, TheLogListsTheConcreteSubclassesAtLevelThree) {
    // The capture has to exist before load, because the listing is written while the classes are
    // parsed.
    testsupport::CapturedLog log(3);
    load({{"CRAFT", 7, 0, {}, {}}, {"WASP", 8, 4, {1}, {}}, {"KITE", 9, 5, {1}, {}}, {"SHOT", 10, 0, {}, {}},
          {"BOLT", 11, 0, {}, {}}, {"S1", 12, 6, {5}, {}}});
    // The three abstract classes cover the wordings for several, no and one subclass. The id shown
    // is the class id, not the kind: WASP appears as 8, although its kind is 4. Concrete classes
    // get no heading of their own.
    EXPECT_EQ(log.text(),
              "abstract class CRAFT (7) has 2 concrete subclasses:\n"
              "WASP (id = 8)\n"
              "KITE (id = 9)\n"
              "abstract class SHOT (10) has no concrete subclasses\n"
              "abstract class BOLT (11) has 1 concrete subclass:\n"
              "S1 (id = 12)\n");
}

TEST_F(ClassDb, DamagedFilesAreRefusedWithTheirMessage) {
    // A valid file of two classes that the cases cut or patch. The offsets below follow from the
    // one-letter names and the single attribute, so a change here moves them.
    auto good = class_file_write({{"A", 1, 0, {}, {{1, V::List({V::Short(1)})}}}, {"B", 2, 3, {1}, {}}});
    struct Case { const char* what; std::vector<uint8_t> bytes; const char* message; int code; };
    // Copies the good file and overwrites one 16-bit field, low byte first: 0xfffe is stored as fe
    // ff and read back as -2. The parameter is a byte offset and hides the fixture's at().
    auto patched = [&](size_t at, uint16_t v) {
        auto b = good;
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
        return b;
    };
    // Offsets in good: 0 count; A: 2 name len, 4 "A\0", 6 id, 8 parents, 10 concrete, 12 tag,
    // 14 kind 2, 16 count, 18 kind 1, 20 value, 22 end; B: 24 name, 28 id, 30 parents, 32 concrete, 34 parent.
    const Case cases[] = {
        {"empty", {}, "Bad class file objclass.dat: truncated\n", 1},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 3), "Bad class file objclass.dat: truncated\n", 1},
        {"negative count", patched(0, 0xffff), "Bad class file objclass.dat: class count -1\n", 1},
        {"huge count", patched(0, 0x7fff), "Bad class file objclass.dat: truncated\n", 1},
        {"negative name", patched(2, 0xfffe), "Bad class file objclass.dat: text length -2\n", 1},
        {"negative parents", patched(8, 0xffff), "Bad class file objclass.dat: class 1 has -1 parents\n", 1},
        {"negative kind", patched(10, 0xffff), "Bad class file objclass.dat: class A has the object kind -1\n", 1},
        {"parent 0", patched(34, 0), "Bad class file objclass.dat: parent index 0 out of range\n", 1},
        {"parent past the end", patched(34, 3), "Bad class file objclass.dat: parent index 3 out of range\n", 1},
        {"negative elements", patched(16, 0x8000), "Bad class file objclass.dat: element count -32768 in class A\n", 1},
        {"unknown kind", patched(18, 9), "Invalid class variable tag 9 in A(1)\n", 1},
        {"kind 0", patched(14, 0), "Invalid class variable tag 0 in A(1)\n", 1},
        {"self parent", patched(34, 2), "Bad class file objclass.dat: class B derives from itself\n", 1},
    };
    for (const Case& c : cases) {
        GameExit e = class_parse_fails(c.bytes);
        EXPECT_STREQ(e.what(), c.message) << c.what;
        EXPECT_EQ(e.exit_code, c.code) << c.what;
    }
    // The file has a single class, so reference 5 points past the table.
    EXPECT_STREQ(class_parse_fails(class_file_write({{"A", 1, 0, {}, {{1, V::Ref(5)}}}})).what(),
                 "Bad class file objclass.dat: class reference 5 out of range\n");
    // The loop runs over three classes, A to B to C and back to A, so comparing a class with its
    // direct parents would not find it.
    EXPECT_STREQ(class_parse_fails(class_file_write({{"A", 1, 0, {2}, {}}, {"B", 2, 0, {3}, {}}, {"C", 3, 0, {1}, {}}})).what(),
                 "Bad class file objclass.dat: class A derives from itself\n");
    V deep = V::Short(1);
    // Each round wraps the value in one more list. The 40 levels exceed the depth the parser
    // accepts, and it must say so instead of recursing on.
    for (int i = 0; i < 40; ++i) deep = V::List({deep});
    EXPECT_STREQ(class_parse_fails(class_file_write({{"DEEP", 1, 0, {}, {{1, deep}}}})).what(),
                 "Bad class file objclass.dat: values of class DEEP nested too deeply\n");
    EXPECT_EQ(class_count(), 0) << "nothing of a refused file stays";
}

TEST_F(ClassDb, LoadReadsThroughTheResourceLibrary) {
    testsupport::FolderLibrary lib({{"objclass.dat", class_file_write(hierarchy())}});
    class_load(lib.handle(), "objclass.dat");
    EXPECT_EQ(class_count(), 9);
    // A file the library does not have is fatal too, and the message names the file asked for.
    GameExit e = testsupport::expect_game_exit([&] { class_load(lib.handle(), "nothere.dat"); });
    EXPECT_STREQ(e.what(), "Failed to open nothere.dat\n");
    EXPECT_EQ(e.exit_code, 1);
}

}  // namespace
