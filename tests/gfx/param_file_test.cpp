/*
 * Checks how preset text becomes a tree of categories, groups, sections and values, and how that
 * tree is searched, edited and turned back into text. The tree is static: a ParamFile object, the
 * stream functions ReadParamFile and WriteParamFile, and the by-name functions ParamFileLoad and
 * ParamFileSave work on the same one. The tests fill it from text or through the setters, then
 * compare a dump, the written text or single getters. A load replaces the whole tree, so sections
 * are looked up again after it.
 */
#include "gfx/ParamFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/odd_files.h"
#include "support/support.h"

namespace {

// Every test starts and ends with an empty tree.
class ParamFileTest : public ::testing::Test {
protected:
    // Static state outlives the fixture object, so clearing on both sides keeps sections of one
    // test out of the next.
    void SetUp() override { ParamFile::Clear(); }
    void TearDown() override { ParamFile::Clear(); }

    // Replaces the tree rather than adding to it, so a second call drops what the first one read.
    static void read(const std::string& text) {
        std::istringstream in(text);
        EXPECT_EQ(ReadParamFile(in), 0);
    }
    static std::string write() {
        std::ostringstream out;
        EXPECT_EQ(WriteParamFile(out), 0);
        return out.str();
    }
    // "category.group.section" of every section, and key=value of every value, in tree order.
    static std::string dump() {
        // Names appear in their stored spelling and values in their stored order, so comparing two
        // dumps checks both. A section without values still gives its "a.b.c:" line.
        std::string s;
        for (const auto& c : ParamFile::Categories())
            for (const auto& g : c->groups)
                for (const auto& sec : g->sections) {
                    s += c->name + "." + g->name + "." + sec->name + ":";
                    for (const auto& v : sec->values) s += " " + v->name + "=" + v->value;
                    s += "\n";
                }
        return s;
    }
    ParamFile pf;
};

// A second header that differs only in case reopens a.b.c, so X=2 overwrites x=1 under the first
// spelling. A header splits at its first two dots, which makes "c.d" the third name of [a.b.c.d],
// and a value line splits at its first "=". After a bad header the current section is closed: the
// "lost" keys must not land in the section before it.
TEST_F(ParamFileTest, ReaderFollowsTheHeaderAndLineRules) {
    read("x=outside\n"
         "[a.b.c]\n"
         "x = 1\n"
         "; y=comment\n"
         "no equals sign here\n"
         "\n\n"
         "[A.B.C] trailing text\n"
         "X=2\n"
         "z=\n"
         "[one.dot]\n"
         "lost=1\n"
         "[a.b.c.d]\n"
         "_under_=u\n"
         "eq=k=v\n"
         "[no.close\n"
         "lost=2\n");
    EXPECT_EQ(dump(),
              "a.b.c: x=2\n"
              "a.b.c.d: under=u eq=k=v\n");
    const ParamSection* s = pf.FindSection("A", "b", "C");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(pf.GetString(s, "X"), "2");
    // "z=" stores no entry, so the getter returns null and not an empty string.
    EXPECT_EQ(pf.GetString(s, "z"), nullptr);
    // Asks with an empty third name, to show that the one-dot header was not stored as a section
    // lacking its last part.
    EXPECT_EQ(pf.FindSection("one", "dot", ""), nullptr);
}

TEST_F(ParamFileTest, WindowsLineEndsAndLongLinesAreRead) {
    // Values are cut to 255 characters, and a line longer than any buffer does not end reading.
    const std::string longval(600, 'v');
    read("[m.Sparks.p]\r\nSize=2.5\r\n\r\nLong=" + longval + "\r\n[m.Sparks.q]\r\nSize=3\r\n");
    const ParamSection* p = pf.FindSection("m", "Sparks", "p");
    ASSERT_NE(p, nullptr);
    // The CR before the LF must not stay in the value.
    EXPECT_STREQ(pf.GetString(p, "Size"), "2.5");
    EXPECT_EQ(std::string(pf.GetString(p, "Long")), std::string(kParamTextMax, 'v'));
    // The 345 characters cut from the long value are consumed with their line, so the next header
    // is still recognised.
    EXPECT_NE(pf.FindSection("m", "Sparks", "q"), nullptr);
}

TEST_F(ParamFileTest, ReadingReplacesTheTree) {
    read("[a.b.c]\nk=1\n");
    read("[d.e.f]\nk=2\n");
    EXPECT_EQ(dump(), "d.e.f: k=2\n");
    std::istringstream closed;
    // The stream has failed before the first read. Even then the old tree goes: d.e.f does not
    // survive.
    closed.setstate(std::ios::failbit);
    ReadParamFile(closed);
    EXPECT_TRUE(ParamFile::Categories().empty());
}

TEST_F(ParamFileTest, SectionsAreAddedOnceAtEveryLevel) {
    EXPECT_EQ(pf.AddSection(nullptr, "g", "s"), nullptr);
    EXPECT_EQ(pf.FindSection("c", nullptr, "s"), nullptr);
    ParamSection* s1 = pf.AddSection("Ship", "Sparks", "Hit");
    ParamSection* s2 = pf.AddSection("ship", "SPARKS", "Trail");
    ParamSection* s3 = pf.AddSection("SHIP", "sparks", "hit");
    // The lookup ignores case at all three levels, so the third call returns the existing section
    // instead of a duplicate.
    EXPECT_EQ(s1, s3);
    EXPECT_NE(s1, s2);
    ASSERT_EQ(ParamFile::Categories().size(), 1u);
    EXPECT_EQ(ParamFile::Categories()[0]->name, "Ship");  // first spelling kept
    EXPECT_EQ(ParamFile::Categories()[0]->groups[0]->sections.size(), 2u);
    EXPECT_EQ(pf.FindSection("ship", "sparks", "TRAIL"), s2);
    EXPECT_EQ(pf.FindSection("ship", "smoke", "trail"), nullptr);
}

TEST_F(ParamFileTest, NamesTheFileCannotHoldAreRefused) {
    // A dot in the first two names or a "]" in the third would read back as another section.
    EXPECT_EQ(pf.AddSection("a.b", "Sparks", "p"), nullptr);
    // Written out, this would be [a.Spa.rks.p], which splits at the first two dots into a, Spa and
    // "rks.p".
    EXPECT_EQ(pf.AddSection("a", "Spa.rks", "p"), nullptr);
    EXPECT_EQ(pf.AddSection("a", "Sparks", "p]"), nullptr);
    EXPECT_EQ(pf.AddSection("a", "Sparks", "p\nq"), nullptr);
    // The refusal comes before anything is added: no category "a" is left behind without a
    // section.
    EXPECT_TRUE(ParamFile::Categories().empty());
    // The limits depend on the position: a "]" is accepted in the first name and a dot in the
    // third.
    EXPECT_NE(pf.AddSection("a]", "Sparks", "p.q"), nullptr);
}

TEST_F(ParamFileTest, SetStringTrimsAndRefusesEmptyTexts) {
    ParamSection* s = pf.AddSection("a", "b", "c");
    EXPECT_EQ(pf.SetString(nullptr, "k", "v"), -1);
    EXPECT_EQ(pf.SetString(s, nullptr, "v"), -1);
    // Underscores are trimmed from a key's ends, so this key ends up empty and is refused like a
    // missing one.
    EXPECT_EQ(pf.SetString(s, "__", "v"), -1);
    EXPECT_EQ(pf.SetString(s, "k", " \t\r"), -1);
    // Blanks, the underscore and the dash go from the ends of the key, leaving "Key". The value
    // loses its outer blanks but keeps those between words.
    EXPECT_EQ(pf.SetString(s, " _Key-", "\t value with blanks \r"), 0);
    // Finds the same entry in spite of its case. The line feed becomes a blank, since a value has
    // to fit on one line of the file.
    EXPECT_EQ(pf.SetString(s, "KEY", "two\nlines"), 0);
    ASSERT_EQ(s->values.size(), 1u);
    EXPECT_EQ(s->values[0]->name, "Key");
    EXPECT_EQ(s->values[0]->value, "two lines");
}

TEST_F(ParamFileTest, TypedGettersReadPresentValuesAndKeepDefaults) {
    read("[a.b.c]\n"
         "f=2.75\nbad=abc\ni=-42\nhuge=99999999999\n"
         "on=On\none=1\nyes=YES\n"
         "bare=1.5, 2, 3\nparen=(4.000, -5.500, 6.250)\npartial=7, x\nword=north\n");
    const ParamSection* s = pf.FindSection("a", "b", "c");
    ASSERT_NE(s, nullptr);

    float f = 9;
    pf.GetFloat(s, "f", f);
    EXPECT_FLOAT_EQ(f, 2.75f);
    pf.GetFloat(s, "bad", f);
    // A key that is present but not a number gives 0; the caller's default survives only when the
    // key is absent.
    EXPECT_FLOAT_EQ(f, 0.0f);
    f = 9;
    pf.GetFloat(s, "absent", f);
    EXPECT_FLOAT_EQ(f, 9.0f);

    int i = 5;
    pf.GetInt(s, "i", i);
    EXPECT_EQ(i, -42);
    pf.GetInt(s, "huge", i);
    // 99999999999 does not fit an int and is held at the largest one instead of wrapping.
    EXPECT_EQ(i, 2147483647);
    i = 5;
    pf.GetInt(nullptr, "i", i);
    EXPECT_EQ(i, 5);

    // For the present keys the start value is the opposite of the wanted one, so a getter that
    // wrote nothing would fail. "1" reads as false. The absent key is tried from both starts to
    // show that neither is touched.
    struct { const char* key; bool start, want; } bools[] = {
        {"on", false, true}, {"one", true, false}, {"yes", false, true}, {"absent", true, true}, {"absent", false, false}};
    for (const auto& c : bools) {
        bool b = c.start;
        pf.GetBool(s, c.key, b);
        EXPECT_EQ(b, c.want) << c.key;
    }

    // Components are stored one by one until one fails to parse: "7, x" sets x to 7 and leaves y
    // and z at -1. A word sets none of them, unlike GetFloat, which gives 0 for such text.
    struct { const char* key; float x, y, z; } vectors[] = {
        {"bare", 1.5f, 2, 3}, {"paren", 4, -5.5f, 6.25f}, {"partial", 7, -1, -1}, {"word", -1, -1, -1}, {"absent", -1, -1, -1}};
    for (const auto& c : vectors) {
        Vector3 v(-1, -1, -1);
        pf.GetVector(s, c.key, v);
        EXPECT_FLOAT_EQ(v.x, c.x) << c.key;
        EXPECT_FLOAT_EQ(v.y, c.y) << c.key;
        EXPECT_FLOAT_EQ(v.z, c.z) << c.key;
    }
}

// Floats keep four significant digits, so 3.14159 becomes "3.142", while vector components have
// three decimals. Booleans are written as words that GetBool reads back.
TEST_F(ParamFileTest, TypedSettersWriteTheirForms) {
    ParamSection* s = pf.AddSection("a", "b", "c");
    pf.SetFloat(s, "f1", 3.14159f);
    pf.SetFloat(s, "f2", 12346.0f);
    pf.SetFloat(s, "f3", 0.0001f);
    pf.SetInt(s, "i", -7);
    pf.SetBool(s, "t", true);
    pf.SetBool(s, "n", false);
    pf.SetVector(s, "v", Vector3(1, -2.5f, 0.125f));
    EXPECT_STREQ(pf.GetString(s, "f1"), "3.142");
    EXPECT_STREQ(pf.GetString(s, "f3"), "0.0001");
    EXPECT_STREQ(pf.GetString(s, "i"), "-7");
    EXPECT_STREQ(pf.GetString(s, "t"), "yes");
    EXPECT_STREQ(pf.GetString(s, "n"), "no");
    EXPECT_STREQ(pf.GetString(s, "v"), "(1.000, -2.500, 0.125)");
    float f = 0;
    pf.GetFloat(s, "f2", f);
    // 12346 rounds to 12350 at four digits, so a float can change by being set and read.
    EXPECT_FLOAT_EQ(f, 12350.0f);  // four significant digits
}

// Values of every type set through the setters survive a write and a read at all three levels:
// several categories, several groups in one category and several sections in one group.
TEST_F(ParamFileTest, WrittenTreesReadBackUnchanged) {
    // No component needs more than the three decimals a vector is written with; a finer value
    // would not compare equal at the end.
    const Vector3 axis(0.707f, -0.25f, 12.5f);
    struct Where { const char* c; const char* g; const char* s; } where[] = {
        {"MAGELLAN", "ShockWave", "Hull"}, {"MAGELLAN", "ShockWave", "Reactor"},
        {"MAGELLAN", "SparkRing", "Ring"}, {"icmk2", "Sparks", "Gun.Flash"}, {"Shared", "Laser", "Red"}};
    int n = 0;
    for (const auto& w : where) {
        ParamSection* s = pf.AddSection(w.c, w.g, w.s);
        ASSERT_NE(s, nullptr);
        pf.SetString(s, "Texture", "shock7.tga");
        // n is raised inside the Radius line below, so the order of these calls matters. The first
        // row gets 10 particles, then with n at 1 a radius of 1.5 and UseTransform "no".
        pf.SetInt(s, "NumParticles", 10 + n);
        pf.SetFloat(s, "Radius", 1.5f * static_cast<float>(++n));
        pf.SetBool(s, "UseTransform", n % 2 == 0);
        pf.SetVector(s, "Axis0", axis);
    }
    pf.AddSection("Empty", "Smoke", "None");  // a section without values keeps its header

    // Both copies are taken before read() replaces the tree they describe.
    const std::string text = write();
    const std::string before = dump();
    EXPECT_NE(text.find("[MAGELLAN.ShockWave.Hull]\nTexture=shock7.tga\nNumParticles=10\nRadius=1.5\n"
                        "UseTransform=no\nAxis0=(0.707, -0.250, 12.500)\n\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[Empty.Smoke.None]\n\n"), std::string::npos);

    read(text);
    EXPECT_EQ(dump(), before);
    // Writing the reread tree must give the same text, which also pins the order and spelling of
    // names.
    EXPECT_EQ(write(), text);
    const ParamSection* s = pf.FindSection("icmk2", "sparks", "gun.flash");
    ASSERT_NE(s, nullptr);
    Vector3 v;
    pf.GetVector(s, "Axis0", v);
    EXPECT_FLOAT_EQ(v.x, 0.707f);
    EXPECT_FLOAT_EQ(v.y, -0.25f);
    EXPECT_FLOAT_EQ(v.z, 12.5f);
    bool b = false;
    pf.GetBool(s, "UseTransform", b);
    // This is the fourth row, where n was 4 and therefore even.
    EXPECT_TRUE(b);
    EXPECT_NE(pf.FindSection("empty", "smoke", "none"), nullptr);
}

TEST_F(ParamFileTest, FailedStreamsAreReported) {
    pf.SetInt(pf.AddSection("a", "b", "c"), "k", 1);
    std::ostringstream failed;
    failed.setstate(std::ios::badbit);
    EXPECT_EQ(WriteParamFile(failed), -1);
}

TEST_F(ParamFileTest, FilesAreLoadedAndSavedByName) {
    testsupport::TempDir dir;
    // The functions get bare file names, which resolve against the working directory. Locals are
    // destroyed in reverse order, so this scope ends before the folder object does.
    testsupport::ScopedCwd cwd(dir.path());
    testsupport::write_file(dir / "KVLSFX.INI", "[a.b.c]\nk=1\n");
    EXPECT_TRUE(ParamFileLoad("kvlsfx.ini"));
    pf.SetInt(pf.FindSection("a", "b", "c"), "k", 2);
    EXPECT_TRUE(ParamFileSave("kvlsfx.ini"));  // the existing file, whatever its case
    EXPECT_EQ(testsupport::read_file(dir / "KVLSFX.INI"), "[a.b.c]\nk=2\n\n");
    // The folder does not exist, and saving reports that by returning false.
    EXPECT_FALSE(ParamFileSave("nofolder\\kvlsfx.ini"));
    EXPECT_FALSE(ParamFileLoad("missing.ini"));
    // The failed load of missing.ini has emptied the tree that still held a.b.c.
    EXPECT_TRUE(ParamFile::Categories().empty());
    // A preset file that is a pipe, a device or huge is refused unread, with the reason; the tree
    // is emptied as for a missing file.
    for (const auto& odd : testsupport::kOddFiles) {
        SCOPED_TRACE(odd.what);
        std::filesystem::remove(dir / "KVLSFX.INI");  // the last case's pipe
        testsupport::write_file(dir / "KVLSFX.INI", "[a.b.c]\nk=1\n");
        // Fills the tree again, so that finding it empty below proves the refused load cleared it.
        ASSERT_TRUE(ParamFileLoad("kvlsfx.ini"));
        testsupport::make_odd_file(dir / "KVLSFX.INI", odd.kind);
        std::string why;
        EXPECT_FALSE(ParamFileLoad("kvlsfx.ini", &why));
        // Finding the reason at position 0 is a starts-with test; the message may go on after it.
        EXPECT_EQ(why.rfind(odd.reason, 0), 0u) << why;
        EXPECT_TRUE(ParamFile::Categories().empty());
    }
}

// A preset file's lines end at LF, CR LF or a lone CR alike; one written in UTF-16 is refused with
// its reason (the tree emptied), never read as a file without presets; a link to no file is named.
TEST_F(ParamFileTest, EveryLineEndReadsAlikeAndUtf16OrALinkToNothingIsNamed) {
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd(dir.path());
    for (const char* end : {"\n", "\r\n", "\r"}) {
        const std::string e = end;
        // PrintToString shows the line end as an escape, so a failure names it legibly.
        SCOPED_TRACE(testing::PrintToString(e));
        // With a lone CR the text holds no LF at all. A reader splitting only at LF would see one
        // long line starting with ";" and find no section.
        testsupport::write_file(dir / "kvlsfx.ini", "; presets" + e + "[a.b.c]" + e + "k=1" + e + "v=(1, 2, 3)" + e + e +
                                                        "[a.b.d]" + e + "k=2" + e);
        ASSERT_TRUE(ParamFileLoad("kvlsfx.ini"));
        const ParamSection* c = pf.FindSection("a", "b", "c");
        const ParamSection* d = pf.FindSection("a", "b", "d");
        ASSERT_NE(c, nullptr);
        ASSERT_NE(d, nullptr);
        int k = 0;
        pf.GetInt(c, "k", k);
        EXPECT_EQ(k, 1);
        pf.GetInt(d, "k", k);
        EXPECT_EQ(k, 2);
    }
    // The lengths are given because the texts contain zero bytes, at which a plain literal would
    // be cut. Eight characters of two bytes make 16, and the two bytes of the mark make 18.
    const struct {
        const char* what;
        std::string bytes;
    } utf16[] = {
        {"with its mark", std::string("\xff\xfe[\0a\0.\0b\0.\0c\0]\0\n\0", 18)},
        {"without it", std::string("[\0a\0.\0b\0.\0c\0]\0\n\0", 16)},
    };
    for (const auto& c : utf16) {
        SCOPED_TRACE(c.what);
        // A good file is loaded first in each round, so the empty tree at its end comes from the
        // refusal.
        testsupport::write_file(dir / "kvlsfx.ini", "[a.b.c]\nk=1\n");
        ASSERT_TRUE(ParamFileLoad("kvlsfx.ini"));
        testsupport::write_file(dir / "kvlsfx.ini", c.bytes);
        std::string why;
        EXPECT_FALSE(ParamFileLoad("kvlsfx.ini", &why));
        EXPECT_EQ(why, "it is written in UTF-16; save it as UTF-8 or plain text");
        EXPECT_TRUE(ParamFile::Categories().empty());
    }
    // The name must be free, since create_symlink fails on an existing one. The target's folder is
    // never made, so the link leads nowhere.
    std::filesystem::remove(dir / "kvlsfx.ini");
    std::filesystem::create_symlink("gone/kvlsfx.ini", dir / "kvlsfx.ini");
    std::string why;
    EXPECT_FALSE(ParamFileLoad("kvlsfx.ini", &why));
    EXPECT_EQ(why, "it is a symbolic link that leads to no file");
}

}  // namespace
