// The data tables: each parser over good rows, short lines, long lines and numbers out of range;
// the loaders over a resource library with signed and tampered files.
#include <gtest/gtest.h>

#include <sstream>

#include "player/datatables.h"
#include "player/pl_log.h"
#include "resource/digest.h"
#include "resource/mfs.h"
#include "resource/zipwriter.h"
#include "support/zipfix.h"
#include "support/support.h"

namespace {

// A line with texts at fixed columns.
std::string at_columns(std::initializer_list<std::pair<size_t, std::string>> fields) {
    // Fields are written in the order given, so a later one overwrites whatever an earlier, longer
    // one left in its columns. Columns count from 0.
    std::string line;
    for (auto& [col, text] : fields) {
        if (line.size() < col + text.size()) line.resize(col + text.size(), ' ');
        line.replace(col, text.size(), text);
    }
    return line;
}

// The defaults make a record that parses, so a test can spoil one field and leave the rest good.
// The index is a single character because its field is one column wide, directly followed by the
// category at column 61.
std::string item_line(const std::string& name, const std::string& price = "1200", const std::string& bay = "1",
                      const std::string& disp = "7", char index = '3', const std::string& dflt = "12",
                      const std::string& max = "80") {
    return at_columns({{0, "001"}, {3, name}, {23, price}, {30, bay}, {36, "IN"}, {42, "SYS-9"}, {55, disp},
                       {60, std::string(1, index)}, {61, "part"}, {75, dflt}, {81, max}});
}

// Makes one full row: four characters, then 22 numbers of four columns, 92 in total, which is the
// longest line the parser takes. The remainder by 1000 keeps a number to three digits, so that a
// blank still parts it from its neighbour.
std::string systems_row(int first) {
    std::string line = "R   ";
    for (int k = 0; k < 22; ++k) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%4d", (first + k) % 1000);
        line += buf;
    }
    return line;
}

TEST(SystemsIni, ReadsTwentyTwoValuesPerRowSkippingComments) {
    std::string text = "; comment\n";
    // The comment stands before row 5, so that the checks on row 6 would fail if a comment were
    // counted as a row. The CR before the line feed must not reach the last value either.
    for (int r = 0; r < kSystemRows; ++r) text += (r == 5 ? "; between\n" : "") + systems_row(r) + "\r\n";
    std::vector<SystemIndexRow> rows;
    std::string error;
    ASSERT_TRUE(systems_ini_parse(text, rows, &error)) << error;
    ASSERT_EQ(rows.size(), 107u);
    // The row names do not come from the text, where the rows made here begin with the same R;
    // they follow from the row's position.
    EXPECT_EQ(rows[0].name, "BRIDGEVIEWER");
    EXPECT_EQ(rows[64].name, "SHIELD");
    EXPECT_EQ(rows[106].name, "HULL/ARMOR");
    EXPECT_EQ(rows[6].values[0], 6);
    // Row 6 starts at 6 and rises by one, so its 22nd value is 6 + 21 = 27; in the same way row
    // 106 ends at 127.
    EXPECT_EQ(rows[6].values[21], 27);
    EXPECT_EQ(rows[106].values[21], 127);
    EXPECT_STREQ(system_row_name(49), "FC BAY 16");
    // One past the last row gives an empty string and not a null pointer, which EXPECT_STREQ would
    // tell apart.
    EXPECT_STREQ(system_row_name(107), "");
}

TEST(SystemsIni, ShortLinesReadZerosAndBadFilesAreRefused) {
    std::string text;
    // Row 3 is cut to 11 characters. Columns 4 to 7 hold the 2 with a blank after it, columns 8 to
    // 10 hold 999, and the twenty values beyond the end read as 0.
    for (int r = 0; r < kSystemRows; ++r) text += (r == 3 ? std::string("R     2 999") : systems_row(r)) + "\n";
    std::vector<SystemIndexRow> rows;
    std::string error;
    ASSERT_TRUE(systems_ini_parse(text, rows, &error)) << error;
    EXPECT_EQ(rows[3].values[0], 2);
    EXPECT_EQ(rows[3].values[1], 999);
    EXPECT_EQ(rows[3].values[2], 0);

    // Keeps the size of the good table, to show below that a refused text does not empty or
    // shorten it.
    std::vector<SystemIndexRow> kept = rows;
    struct Case { std::string text, expect; };
    // The first text holds row 0 and nothing more, so the error names row 1, counted from 0. The
    // second adds five characters to a full row, giving 97 where 92 is the limit.
    const Case bad[] = {
        {systems_row(0) + "\n", "ends before row 1"},
        {systems_row(0) + "    1\n", "longer than 92"},
    };
    for (const Case& c : bad) {
        EXPECT_FALSE(systems_ini_parse(c.text, rows, &error));
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_EQ(rows.size(), kept.size());
    }
}

TEST(ItemsIni, ReadsRecordsFromFixedColumns) {
    std::string text = "; items\n" + item_line("PLASMA COIL") + "\r\n; a comment takes no number\n" +
                       item_line("ROTARY VALVE        X", "999999", "255", "-999", '9', "-5", "32767") + "\n" +
                       "001X\n" + "$ end\n" + item_line("AFTER THE END") + "\n";
    std::vector<ItemRecord> items;
    std::string error;
    ASSERT_TRUE(items_ini_parse(text, items, &error)) << error;
    ASSERT_EQ(items.size(), 3u);
    const ItemRecord& a = items[0];
    EXPECT_EQ(a.Name(), "PLASMA COIL");
    EXPECT_EQ(a.Price(), 1200u);
    EXPECT_EQ(a.CargoBay(), 1);
    EXPECT_EQ(a.Type(), "IN");
    EXPECT_EQ(a.sys_component, "SYS-9");
    EXPECT_EQ(a.Displacement(), 7);
    // The file counts index numbers from 1 and the record from 0, so the character 3 becomes 2 and
    // the 9 further down becomes 8.
    EXPECT_EQ(a.index_number, 2);
    EXPECT_EQ(a.category, "part");
    EXPECT_EQ(a.DefaultStock(), 12);
    EXPECT_EQ(a.MaxInventory(), 80);
    const ItemRecord& b = items[1];
    EXPECT_EQ(b.Name(), "ROTARY VALVE") << "twenty columns, trailing blanks cut";
    EXPECT_EQ(b.Price(), 999999u);
    // 255 is the highest bay accepted; the test of refused numbers shows 256 failing.
    EXPECT_EQ(b.CargoBay(), 255);
    EXPECT_EQ(b.Displacement(), -999);
    EXPECT_EQ(b.index_number, 8);
    EXPECT_EQ(b.DefaultStock(), -5);
    EXPECT_EQ(b.MaxInventory(), 32767);
    const ItemRecord& c = items[2];
    EXPECT_EQ(c.Name(), "X") << "a short line reads blanks and zeros beyond its end";
    EXPECT_EQ(c.Price(), 0u);
    // A column missing beyond the line's end gives index 0 without an error, whereas a written 0
    // in that column is refused.
    EXPECT_EQ(c.index_number, 0);
}

TEST(ItemsIni, TenRecordsThenTheEndLine) {
    std::string text;
    for (int i = 0; i < 10; ++i) text += item_line("ITEM " + std::to_string(i)) + "\n";
    text += "$\n";
    std::vector<ItemRecord> items;
    // The error pointer may be null when the caller does not want the text.
    ASSERT_TRUE(items_ini_parse(text, items, nullptr));
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[9].Name(), "ITEM 9");
    std::string many;
    // Seven records more than the table takes. The surplus is dropped and the parse still
    // succeeds, unlike stars, planets and messages, where one too many is an error.
    for (int i = 0; i < 410; ++i) many += item_line("ITEM " + std::to_string(i)) + "\n";
    ASSERT_TRUE(items_ini_parse(many, items, nullptr));
    EXPECT_EQ(items.size(), 403u) << "at most 403 records";
}

TEST(ItemsIni, NumbersOutOfTheirFieldsAreRefused) {
    struct Case { std::string line, field; };
    // The numbers lie just outside or well outside what the fields take: 256 for the bay, 32768
    // and -40000 beyond a signed 16-bit value, and 0 or a letter for an index that starts at 1.
    // The 23-digit price is partly overwritten by the later fields, but columns 23 to 29 still
    // hold seven nines.
    const Case bad[] = {
        {item_line("A", "-1"), "Price"},
        {item_line("A", "1200", "256"), "Cargo Bay"},
        {item_line("A", "1200", "1", "32768"), "Component Disp"},
        {item_line("A", "1200", "1", "7", '0'), "Index Number"},
        {item_line("A", "1200", "1", "7", 'x'), "Index Number"},
        {item_line("A", "1200", "1", "7", '3', "99999"), "Default Invent"},
        {item_line("A", "1200", "1", "7", '3', "1", "-40000"), "Maximum Invent"},
        {item_line("A", "99999999999999999999999"), "Price"},
        {std::string(256, ' '), "longer than 255"},
    };
    for (const Case& c : bad) {
        // One record is put in beforehand, so that a parser which cleared the table before finding
        // the error would be noticed.
        std::vector<ItemRecord> items(1);
        std::string error;
        EXPECT_FALSE(items_ini_parse("; head\n" + c.line + "\n", items, &error)) << c.field;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
        EXPECT_NE(error.find("line 3"), std::string::npos) << "counts the digest line: " << error;
        EXPECT_EQ(items.size(), 1u) << "the table is left as it was";
    }
}

// A planet line starts with a dot, and a dash in the station or starbase column means that the
// planet has none. Size is a parameter because the range test needs a bad one; 300 still fits
// columns 14 to 16 before the next field at 17.
std::string planet_line(const std::string& name, const std::string& station, const std::string& base,
                        const std::string& size = "4") {
    return at_columns({{0, "."}, {1, name}, {12, "M"}, {14, size}, {17, "12"}, {20, "34"}, {23, "56"}, {26, "1.5"},
                       {31, "C"}, {34, "T"}, {36, "2"}, {39, "3"}, {42, "7"}, {46, station}, {59, base}, {72, "6"},
                       {75, "AGX"}, {78, "4"}, {81, "1"}, {83, "PLFILE123"}, {93, "320"}, {97, "-40"}});
}

TEST(NavchartIni, ReadsStarsAndPlanets) {
    // A colon starts a star, and the planet lines after it belong to that star until the next
    // colon. The first star's planet count says 3 though two planets follow, so the count is
    // stored as written and not compared with the lines. The star after the $ line must not
    // appear.
    std::string text = "; chart\n"
                       ":HELIOS MINOR,TERRAN,EARTHCOM,CORE,3,1,1,STAR01,120,80\r\n" +
                       planet_line("ASHBY", "ASHBY DOCK", "-") + "\n" + planet_line("CORVINIANA", "-", "CORVIN HOLDER") +
                       "\n:SHORT\n" + planet_line("MIRE", "-", "-") + "\n$\n:AFTER,X\n";
    std::vector<StarRecord> stars;
    std::vector<PlanetRecord> planets;
    std::string error;
    ASSERT_TRUE(navchart_ini_parse(text, stars, planets, &error)) << error;
    ASSERT_EQ(stars.size(), 2u);
    EXPECT_EQ(stars[0].name, "HELIOS MINOR");
    EXPECT_EQ(stars[0].alliance, "EARTHCOM");
    EXPECT_EQ(stars[0].planets, 3);
    EXPECT_EQ(stars[0].image_filename, "STAR01");
    EXPECT_EQ(stars[0].x, 120);
    EXPECT_EQ(stars[0].y, 80) << "the last field ends at CR";
    EXPECT_EQ(stars[1].name, "SHORT");
    // A star line that ends after its name is accepted, and its missing numbers read as 0.
    EXPECT_EQ(stars[1].x, 0);
    ASSERT_EQ(planets.size(), 3u);
    const PlanetRecord& p = planets[0];
    EXPECT_EQ(p.name, "ASHBY");
    EXPECT_EQ(p.star, "HELIOS MINOR");
    EXPECT_EQ(p.type, 'M');
    EXPECT_EQ(p.size, 4);
    EXPECT_EQ(p.ov, 12);
    EXPECT_EQ(p.opr, 34);
    EXPECT_EQ(p.ev, 56);
    // Gravity is kept as a whole number of tenths: 1.5 in the file becomes 15.
    EXPECT_EQ(p.gravity, 15);
    EXPECT_EQ(p.weather, 'C');
    EXPECT_EQ(p.temp, 'T');
    EXPECT_EQ(p.satellites, 2);
    EXPECT_EQ(p.lifeforms, 3);
    EXPECT_EQ(p.minerals, 7);
    EXPECT_EQ(p.station, "ASHBY DOCK");
    // The dash is stored as it stands, so code that looks for a starbase must compare with it and
    // not with an empty text.
    EXPECT_EQ(p.starbase, "-");
    EXPECT_EQ(p.TechLevel(), 6);
    // The field is two characters wide, so the X of AGX is dropped; the file name is cut in the
    // same way, to eight characters.
    EXPECT_EQ(p.ClassLevel(), "AG");
    EXPECT_EQ(p.InfluenceLevel(), 4);
    EXPECT_EQ(p.SecurityLevel(), 1);
    EXPECT_EQ(p.filename, "PLFILE12");
    EXPECT_EQ(p.xloc, 320);
    EXPECT_EQ(p.yloc, -40);
    EXPECT_EQ(planets[1].name, "CORVINIAN") << "at most nine characters";
    EXPECT_EQ(planets[1].starbase, "CORVIN HOLDE") << "twelve columns";
    // The third planet follows the second star line, so it takes that star's name.
    EXPECT_EQ(planets[2].star, "SHORT");
}

TEST(NavchartIni, LimitsAndRangesAreChecked) {
    std::string stars31;
    for (int i = 0; i < 31; ++i) stars31 += ":S" + std::to_string(i) + ",A,B,C,1,1,1,IMG,1,1\n";
    std::string planets82;
    // These planets have no star line before them. The parse gets as far as the planet limit, so a
    // missing star is not what stops it.
    for (int i = 0; i < 82; ++i) planets82 += planet_line("P" + std::to_string(i), "-", "-") + "\n";
    struct Case { std::string text, expect; };
    const Case bad[] = {
        {stars31, "more than 30 stars"},
        {planets82, "more than 81 planets"},
        {":S,A,B,C,256,1,1,IMG,1,1\n", "Planets"},
        {":S,A,B,C,1,1,1,IMG,40000,1\n", "X Coordinate"},
        {planet_line("P", "-", "-", "300") + "\n", "Size"},
        {"." + std::string(254, 'x') + "\n", "longer than 254"},
    };
    for (const Case& c : bad) {
        std::vector<StarRecord> stars;
        std::vector<PlanetRecord> planets;
        std::string error;
        EXPECT_FALSE(navchart_ini_parse(c.text, stars, planets, &error)) << c.expect;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
    std::vector<StarRecord> stars;
    std::vector<PlanetRecord> planets;
    // Cutting the text at the last star leaves S0 to S29, exactly 30, to show that the limit
    // itself is still accepted.
    EXPECT_TRUE(navchart_ini_parse(stars31.substr(0, stars31.rfind(":S30")), stars, planets, nullptr));
    EXPECT_EQ(stars.size(), 30u);
}

TEST(NavdataIni, NamesByKeyWithSpaceForUnknownKeys) {
    // Key 100 comes twice, and the comment line, the blank line and CR LF are mixed in to show
    // that they do not disturb the names. Key 7 stands after the $ line and so must stay unknown.
    std::string text = ": place names\n0,ALPHA STATION,100\r\n0,BETA BASE,50\n0,GAMMA,150\n0,SECOND ALPHA,100\n\n"
                       "$\n0,AFTER,7\n";
    NavNameNode tree;
    std::string error;
    ASSERT_TRUE(navdata_ini_parse(text, tree, &error)) << error;
    EXPECT_EQ(tree.Lookup(100), "ALPHA STATION") << "the first of two equal keys is found";
    EXPECT_EQ(tree.Lookup(50), "BETA BASE");
    EXPECT_EQ(tree.Lookup(150), "GAMMA");
    EXPECT_EQ(tree.Lookup(7), "SPACE");
    EXPECT_EQ(tree.Lookup(0), "SPACE");
    // The second name for key 100 still takes a node: four lines make four nodes, although a
    // lookup does not reach that one.
    EXPECT_EQ(tree.Size(), 4u);
    NavNameNode empty;
    EXPECT_EQ(empty.Lookup(1), "SPACE");
    // In turn, the key is missing, the key is too large, and the name is empty. The same tree is
    // passed again, so a failed parse can be seen to leave the earlier names in place.
    for (const char* bad : {"0,ALPHA\n", "0,ALPHA,70000\n", "0,,5\n"}) {
        EXPECT_FALSE(navdata_ini_parse(bad, tree, &error)) << bad;
        EXPECT_EQ(tree.Lookup(50), "BETA BASE") << "the tree is kept";
    }
}

TEST(NavdataIni, SortedKeysMakeADeepTreeWithoutRecursion) {
    std::string text;
    // In a tree that does not rebalance itself, rising keys hang each node below the one before,
    // 20,000 levels deep. A recursive insert, lookup or destructor would need a stack frame for
    // each level, so keep those as loops.
    for (int k = 0; k < 20000; ++k) text += "0,N" + std::to_string(k) + "," + std::to_string(k) + "\n";
    NavNameNode tree;
    ASSERT_TRUE(navdata_ini_parse(text, tree, nullptr));
    EXPECT_EQ(tree.Lookup(19999), "N19999");
}

TEST(SoundfxIni, MessagesInFileOrder) {
    // The third, fourth and fifth lines are not messages: one has no quote, one has nothing
    // between the name and the quote, and one is a single word. They are skipped without an error
    // and take no number, so SFX004 becomes message 2.
    std::string text = "! comment\nSFX001.WAV 1 \"Hull breach on deck %d of %S\"\r\n"
                       "SFX002 2 \"plain\" trailing\n"
                       "NOQUOTE 1 no text\n"
                       "SFX003 \"needs a character before the quote\"\n"
                       "lonely\n"
                       "SFX004.wav.x 3 \"last %%x\"\n$\nSFX005 1 \"after\"\n";
    MessageTable t;
    std::string error;
    ASSERT_TRUE(soundfx_ini_parse(text, t, &error)) << error;
    // The table has its full 480 places however few messages are read, and the unused ones hold
    // empty texts.
    ASSERT_EQ(t.size(), 480u);
    // Texts are put in capitals, but the letter after a percent sign keeps its case, since a
    // changed letter would be another format. The x after the doubled percent sign in message 2 is
    // plain text and is raised.
    EXPECT_EQ(t[0].Text(), "HULL BREACH ON DECK %d OF %S");
    EXPECT_EQ(t[0].Sound(), "SFX001");
    EXPECT_EQ(t[1].Text(), "PLAIN");
    // The sound name ends at the first dot, so both endings of SFX004.wav.x are cut.
    EXPECT_EQ(t[2].Sound(), "SFX004");
    EXPECT_EQ(t[2].Text(), "LAST %%X");
    EXPECT_EQ(t[3].Text(), "");
    // The last percent sign has no letter after it, so the function must cope with the end of the
    // text there.
    EXPECT_EQ(message_text_upcase("a%sb%Dc%"), "A%sB%DC%");
}

TEST(SoundfxIni, MoreThan480MessagesIsAnError) {
    std::string text;
    for (int i = 0; i < 481; ++i) text += "S" + std::to_string(i) + " 1 \"m\"\n";
    MessageTable t;
    std::string error;
    EXPECT_FALSE(soundfx_ini_parse(text, t, &error));
    EXPECT_NE(error.find("more than 480"), std::string::npos);
    EXPECT_TRUE(t.empty());
    // Without the line S480 there remain S0 to S479, which fill the table exactly.
    EXPECT_TRUE(soundfx_ini_parse(text.substr(0, text.rfind("S480")), t, &error));
}

// Sets the two names by which the asset sections are chosen; a dash stands for no station or no
// base.
PlanetRecord planet(const std::string& station, const std::string& base) {
    PlanetRecord p;
    p.station = station;
    p.starbase = base;
    return p;
}

TEST(AssetsmpIni, OwnSectionsDefaultsAndLookups) {
    // The entries hold a key, a class and a count after a first field, with blanks around them
    // cut. Class -1 is the general entry, used when no entry names the class asked for.
    std::string text = "; maps\n[station.ALPHA]\nx, COMMANDER , -1 ,5\nx,COMMANDER,CLASS A,2\nx,PILOT,-1,0\n"
                       "x,MARINE,-1,-7\nx,MARINE,-1,-1\n\n[station.default]\r\nx,TRADER,-1,1\r\n"
                       "[base.default]\n; nothing\n[base.ALPHABET]\nx,PILOT,-1,3\n";
    std::vector<PlanetRecord> planets = {planet("alpha", "-"), planet("Beta", "ALPHABET"), planet("-", "OTHER"),
                                         planet("-", "-")};
    // Both arrays are indexed like the planets, so st[1] and ba[1] belong to Beta.
    std::array<StationAssetMap, kMaxPlanets> st, ba;
    std::string error;
    ASSERT_TRUE(assetsmp_ini_parse(text, planets, st, ba, &error)) << error;
    const StationAssetMap& alpha = st[0];
    ASSERT_EQ(alpha.Entries().size(), 4u) << "the count-0 line is not kept";
    EXPECT_EQ(alpha.Entries()[0].key, "COMMANDER");
    EXPECT_EQ(alpha.Entries()[0].class_name, "-1");
    // An entry for the class itself wins over the general one, whatever the case of the letters:
    // CLASS A finds 2, while CLASS B has no entry and falls back to 5.
    EXPECT_EQ(alpha.FindFor("commander", "class a"), 2);
    EXPECT_EQ(alpha.FindFor("COMMANDER", "CLASS B"), 5);
    EXPECT_EQ(alpha.Find("COMMANDER"), 5);
    EXPECT_EQ(alpha.Find("MARINE"), -1) << "counts below 0 other than -1 are passed over";
    // The answer for a key without an entry is also 0, so dropping the count-0 line loses nothing.
    EXPECT_EQ(alpha.Find("PILOT"), 0);
    ASSERT_EQ(st[1].Entries().size(), 1u);
    EXPECT_EQ(st[1].Find("TRADER"), 1) << "an unknown station takes the default section";
    EXPECT_EQ(ba[1].Find("PILOT"), 3);
    EXPECT_TRUE(ba[2].Entries().empty()) << "the default base section is empty";
    // A dash gives an empty map and not the default section; otherwise st[2] and st[3] would hold
    // the TRADER entry.
    EXPECT_TRUE(st[2].Entries().empty() && st[3].Entries().empty() && ba[3].Entries().empty());
}

TEST(AssetsmpIni, BadEntryLinesAreRefused) {
    std::vector<PlanetRecord> planets = {planet("ALPHA", "-")};
    for (const char* bad : {"[station.ALPHA]\nx,COMMANDER,-1\n", "[station.ALPHA]\nx,C,-1,99999999999\n"}) {
        std::array<StationAssetMap, kMaxPlanets> st, ba;
        std::string error;
        EXPECT_FALSE(assetsmp_ini_parse(bad, planets, st, ba, &error)) << bad;
        EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    }
}

TEST(RelationTable, ValuesAndBounds) {
    EXPECT_EQ(relation_table_get(13, 5), 100);
    EXPECT_EQ(relation_table_get(2, 2), 200);
    EXPECT_EQ(relation_table_get(1, 10), 0);
    EXPECT_EQ(relation_table_get(10, 8), 166);
    EXPECT_EQ(relation_table_get(12, 0), 91);
    EXPECT_EQ(relation_table_get(21, 21), 0);
    EXPECT_EQ(relation_table_get(13, 13), 0);
    // Rows run from 0 to 21. Outside the table the answer is -1, because 0 is a value the table
    // itself holds.
    EXPECT_EQ(relation_table_get(22, 0), -1);
    EXPECT_EQ(relation_table_get(0, -1), -1);
}

// Lines end at CR LF, LF or a lone CR alike (the missions screen's texts); a last line without
// an end is a line; a line longer than 255 characters gives null.
TEST(LineReader, LinesEndAtAnyLineEndUpTo255Characters) {
    // The reader is given the stream by pointer, so the stream must live as long as it is read.
    std::istringstream in("one\r\ntwo\n#three\rfour\n" + std::string(256, 'x') + "\r\nafter");
    LineReader r;
    r.SetStream(&in);
    EXPECT_STREQ(r.ReadLine(), "one");
    // The search reads on from the current place and passes over the line two, which cannot be
    // read afterwards.
    EXPECT_STREQ(r.FindLine("#"), "#three");
    EXPECT_STREQ(r.ReadLine(), "four");
    EXPECT_EQ(r.ReadLine(), nullptr) << "longer than 255";
    // A null does not have to mean the end: the overlong line has been used up and reading goes on
    // behind it. A loop that stops at the first null would miss the rest.
    EXPECT_STREQ(r.ReadLine(), "after");
    EXPECT_EQ(r.ReadLine(), nullptr);
    std::istringstream end("");
    r.SetStream(&end);
    EXPECT_EQ(r.FindLine("x"), nullptr);
}

// A resource library in a temporary folder; the debug log lands there too.
class TableLibrary : public ::testing::Test {
protected:
    // The tables are shared by the whole program and a loaded one is not read again, so tables
    // left by an earlier test would hide this test's files.
    void SetUp() override {
        data_tables_free();
        testsupport::write_file(dir_ / "kvlsetup.ini", "[RESOURCE]\narchive=tables.res\ndirectory=data\\\ninclude=*.*\n");
    }
    // Runs before the members are destroyed, so the library is closed while its temporary folder
    // still exists.
    void TearDown() override {
        MFScloseall();
        data_tables_free();
    }
    // Unsigned text can be stored by passing false. The tests call this before open().
    void put(const std::string& name, const std::string& text, bool sign = true) {
        testsupport::write_file(dir_ / ("data/" + name), sign ? digest_sign_buffer(text) : text);
    }
    // The expectation does not stop the function, as a fatal assertion cannot be used where a
    // value is returned; the callers therefore check the handle themselves.
    int open() {
        EXPECT_TRUE(MFSinit("kvlsetup.ini"));
        return MFSopen(0, "tables.res");
    }
    std::string log() { return testsupport::read_file(dir_ / kGeneralDebugLog); }
    // The order of these two members matters: the second is built from the first one's path, and
    // is destroyed before it.
    testsupport::TempDir dir_;
    testsupport::ScopedCwd cwd_{dir_.path()};
};

TEST_F(TableLibrary, MissingTamperedAndBadTablesFailWithTheirLogLines) {
    std::string systems;
    for (int r = 0; r < kSystemRows; ++r) systems += systems_row(r) + "\n";
    put("systems.ini", systems);
    std::string tampered = digest_sign_buffer(item_line("GOOD") + "\n");
    // Flips the lowest bit of one character after signing. In the text as passed to the signer,
    // the third character from the end is the 8 of the maximum 80, which becomes a 9. The record
    // would still parse, so the digest is what must refuse it.
    tampered[tampered.size() - 3] ^= 1;
    testsupport::write_file(dir_ / "data/items.ini", tampered);
    put("navchart.ini", ":S,A,B,C,999,1,1,IMG,1,1\n");
    int lib = open();
    ASSERT_GT(lib, 0);
    // The load fails because of the items, yet the systems table read before them stays loaded. A
    // failure does not undo the tables already read.
    EXPECT_EQ(data_tables_load(lib), 1);
    EXPECT_TRUE(data_tables().systems_loaded);
    EXPECT_FALSE(data_tables().items_loaded);
    EXPECT_NE(log().find("File ITEMS.INI authenticity verification failed\n"), std::string::npos) << log();
    EXPECT_EQ(navchart_ini_load(lib), 1);
    EXPECT_NE(log().find("NAVCHART.INI line 2: Planets 999 is out of range 0..255"), std::string::npos) << log();
    EXPECT_EQ(navdata_ini_load(lib), 1);
    EXPECT_NE(log().find("unable to access NAVDATA.INI\n"), std::string::npos) << log();
    EXPECT_EQ(soundfx_ini_load(lib), 1);
    EXPECT_EQ(data_tables().messages.size(), 480u) << "the message table exists before the file is looked up";
    EXPECT_EQ(assetsmp_ini_load(lib), 1);
    EXPECT_NE(log().find("unable to access ASSETSMP.INI\n"), std::string::npos);
    EXPECT_EQ(systems_ini_load(lib), 0) << "a loaded table is not read again";
    // Handle 0 is not one that open() accepts, and the call still succeeds, so the loaded flag is
    // looked at before the library.
    EXPECT_EQ(systems_ini_load(0), 0);
}

// A table the library holds but cannot read (its archive member packed with a method the game
// does not know, or its text in UTF-16) is named with its place and the reason, never called
// missing.
TEST_F(TableLibrary, ATableItsArchiveCannotReadIsNamedWithItsReason) {
    testsupport::write_file(dir_ / "kvlsetup.ini", "[RESOURCE]\narchive=tables.res\ndirectory=data\\ /z\ninclude=*.*\n");
    zipw::ZipWriter w;
    w.add("assets.ini", digest_sign_buffer("[class]\n"));
    w.add("items.ini", digest_sign_buffer(item_line("GOOD") + "\n"));
    zipw::Layout lay;
    std::vector<uint8_t> bytes = w.finish(&lay);
    // The method is changed for the first member alone. The second stays readable in the same
    // archive, which the check on items.ini below relies on.
    testsupport::patch_member(bytes, lay.members[0], testsupport::MemberField::Method, 12);
    testsupport::write_file(dir_ / "data/pack.zip", bytes);
    // The two bytes are the UTF-16 little-endian byte order mark; the loop then follows each
    // character with a zero byte.
    std::string wide = "\xFF\xFE";
    for (char c : item_line("GOOD") + "\r\n") (wide += c) += '\0';
    put("navdata.ini", wide);
    const int lib = open();
    ASSERT_GT(lib, 0);
    const std::string pack = (dir_ / "data/pack.zip") + ":assets.ini";
    const SignedTable unreadable = signed_table_read(lib, "assets.ini");
    // An unreadable table has the same result as an absent one. What tells them apart is the
    // reason text, so callers should report that and not the bare result.
    EXPECT_EQ(unreadable.result, SignedTable::kMissing);
    EXPECT_EQ(signed_table_missing_reason(unreadable),
              pack + " cannot be read: it is packed with compression method 12, which the game cannot read (only stored and deflated members)");
    const SignedTable missing = signed_table_read(lib, "systems.ini");
    EXPECT_EQ(signed_table_missing_reason(missing), "missing from the resource libraries");
    EXPECT_EQ(signed_table_read(lib, "items.ini").result, SignedTable::kOk);
    const SignedTable utf16 = signed_table_read(lib, "navdata.ini");
    EXPECT_EQ(utf16.result, SignedTable::kMissing);
    EXPECT_EQ(signed_table_missing_reason(utf16),
              (dir_ / "data/navdata.ini") + " cannot be read: it is written in UTF-16; save it as UTF-8 or plain text");
    EXPECT_EQ(navdata_ini_load(lib), 1);
    // The loader keeps the same reason, with the table's name in front, for whoever shows the
    // error.
    EXPECT_EQ(data_tables_error(), "NAVDATA.INI: " + signed_table_missing_reason(utf16));
}

TEST_F(TableLibrary, TheDebugLogIsStartedAfreshWhenLarge) {
    // 16385 is one byte more than 16 KiB. The old content is replaced by the new line, while the
    // next write finds a small file and appends to it.
    testsupport::write_file(dir_ / kGeneralDebugLog, std::string(16385, 'x'));
    debug_log_write("fresh");
    EXPECT_EQ(log(), "fresh\n");
    debug_log_write("again");
    EXPECT_EQ(log(), "fresh\nagain\n");
}

}  // namespace
