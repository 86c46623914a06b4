// pte.cfg: the two-pass reader on good and bad configurations.
#include <gtest/gtest.h>

#include <map>

#include "terrain_fixture.h"

namespace {

using terrain_test::fatal;
using terrain_test::fatal_text;

// Included files by name, and the names asked for.
std::map<std::string, std::string> g_files;
// Filled before the lookup, so a request that fails is recorded too.
std::vector<std::string> g_opened;

// Stands in for the engine's libraries when the reader meets an [include]. The nullptr for a name
// not in g_files is what makes the reader stop with "Cannot open included file".
TerrainStream* open_included(const char* name) {
    g_opened.push_back(name);
    auto it = g_files.find(name);
    if (it == g_files.end()) return nullptr;
    return pteOpenMemory(it->second.data(), it->second.size(), name);
}

// Runs the reader on texts in memory, with included files taken from g_files. A test may parse
// several times: each run replaces the tables in config, so the checks after it see the latest
// text alone.
class CfgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These are globals and outlive the fixture object, so files left by one test would
        // otherwise be found by the next.
        g_files.clear();
        g_opened.clear();
    }
    void TearDown() override { pte_stream_reset(); }

    // A fatal error leaves the reader as an exception. The main stream is closed on that way out
    // as well, and the exception goes on to the caller, where parse_error turns it into text. A
    // test that calls parse directly fails on it.
    void parse(const std::string& text) {
        TerrainStream* s = pteOpenMemory(text.data(), text.size(), "pte.cfg");
        try {
            pteParseConfig(s, "pte.cfg", open_included, config);
        } catch (...) {
            MFSfclose(s);
            throw;
        }
        MFSfclose(s);
    }
    std::string parse_error(const std::string& text) {
        return fatal_text([&] { parse(text); });
    }

    // The class lists hold pointers to the records in objects, so a copy of this object would have
    // lists that point into the original.
    PteConfig config;
};

// Mixes plain entries with awkward ones: a comment after a value, a region name with a comma in
// it, blanks round "spacing = 40", a line without an equals sign and a [planet] after [end]. The
// include stands between two textures, so the reader has to come back to this text after it.
const char* const kGood =
    "; sample configuration\n"
    "[planet]\n"
    "type=desert\n"
    "climate=polar   ; the north\n"
    "climate=dunes\n"
    "map=korrun1\n"
    "map=korrun2\n"
    "\n"
    "[physical_planet]\n"
    "name=korrun\n"
    "type=desert\n"
    "size=64\n"
    "techlev=3\n"
    "deflev=5\n"
    "seed=1234\n"
    "fog=2\n"
    "zq_race=7\n"
    "flags=no_autogen\n"
    "flags=floating_objects\n"
    "gbm=korgbm\n"
    "gbmpal=korpal\n"
    "gbmstyle=1\n"
    "mzone=korrun1,10,12\n"
    "mzone=korrun2,-3,40\n"
    "region=0,0,3,3,default,default,5,default,default\n"
    "region=4,4,9,9,2,3,4,1,0,Ember Flats, east\n"
    "region=1,2,3,4,5,6,7,8,default,Named\n"
    "\n"
    "[climate]\n"
    "type=dunes\n"
    "planet=desert\n"
    "palette=dunepal\n"
    "rock=drock\n"
    "soil=dsoil\n"
    "vegetation=dveg\n"
    "water=dwater\n"
    "site=12,13\n"
    "\n"
    "[texture]\n"
    "name=SandA\n"
    "id=21\n"
    "base=3\n"
    "mapto=brown\n"
    "base=4\n"
    "mapto=purple\n"
    "transition=sandt\n"
    "\n"
    "[include]\n"
    "file=objects\n"
    "[texture]\n"
    "name=rockb\n"
    "format=BMP\n"
    "size=7\n"
    "scale=2\n"
    "[autogen]\n"
    "density=3\n"
    "no equals sign here\n"
    "  spacing = 40  \n"
    "[end]\n"
    "[planet]\n"
    "type=after the end\n";

// The [end] here closes only the included file; the texture rockb, which follows the include in
// kGood, is still read. The backslash after "3,4," joins the next line to the tcoords= value. In
// skimmer, zq_class= comes after class= on purpose, because the order decides which value
// class_name ends up with.
const char* const kObjects =
    "[object]\n"
    "type=pylon\n"
    "type_id=100\n"
    "class=static\n"
    "techlev=2\n"
    "extents=1 2 3 4 5 6 65536 131072 196608\n"
    "tag_colour=amber\n"
    "site_tx=9\n"
    "altitude=50\n"
    "flags=no_autogen ioo\n"
    "zq_race=3\n"
    "zq_caste=4\n"
    "zq_skill=5\n"
    "tcoords=1,2,3,4,\\\n"
    "  5,6\n"
    "[object]\n"
    "type=skimmer\n"
    "type_id=101\n"
    "class=static\n"
    "zq_class=4\n"
    "techlev=1\n"
    "extents=0 0 0 0 0 0 1 1 1\n"
    "[object]\n"
    "type=crawler\n"
    "type_id=102\n"
    "class=dynamic\n"
    "techlev=1\n"
    "extents=0 0 0 0 0 0 1 1 1\n"
    "[end]\n";

TEST_F(CfgTest, ReadsEverySectionKindWithIncludes) {
    // kGood says file=objects; a name without an extension is asked for with .cfg added.
    g_files["objects.cfg"] = kObjects;
    ASSERT_EQ(parse_error(kGood), "(none)");
    EXPECT_EQ(g_opened, (std::vector<std::string>{"objects.cfg", "objects.cfg"}));  // once per pass

    ASSERT_EQ(config.planets.size(), 1u);  // the [planet] after [end] is not read
    EXPECT_EQ(config.planets[0].type, "desert");
    EXPECT_EQ(config.planets[0].climates, (std::vector<std::string>{"polar", "dunes"}));
    EXPECT_EQ(config.planets[0].maps, (std::vector<std::string>{"korrun1", "korrun2"}));

    ASSERT_EQ(config.physical_planets.size(), 1u);
    const PhysicalPlanet& p = config.physical_planets[0];
    EXPECT_EQ(p.name, "korrun");
    EXPECT_EQ(p.type, "desert");
    // Each flags= line adds to the ones before: the two lines of kGood set one bit each, 0x20 and
    // 0x01.
    EXPECT_EQ(p.flags, 0x21);
    EXPECT_EQ(p.size, 64);
    EXPECT_EQ(p.seed, 1234);
    EXPECT_EQ(p.fog, 2);
    EXPECT_EQ(p.gbm, "korgbm");
    EXPECT_EQ(p.gbmpal, "korpal");
    EXPECT_EQ(p.gbmstyle, 1);
    ASSERT_EQ(p.zones.size(), 2u);
    EXPECT_EQ(p.zones[1].name, "korrun2");
    EXPECT_EQ(p.zones[1].x, -3);
    EXPECT_EQ(p.zones[1].y, 40);
    ASSERT_EQ(p.regions.size(), 3u);
    // "default" takes the planet's race, techlev and deflev as read so far; caste and skill -1.
    const RegionOverride& r0 = p.regions[0];
    // The values of region= are four coordinates, then race, caste, skill, techlev and deflev,
    // then an optional name. The first region is 0,0,3,3,default,default,5,default,default, so
    // only its skill is given outright.
    EXPECT_EQ(r0.x2, 3);
    EXPECT_EQ(r0.zq_race, 7);
    EXPECT_EQ(r0.zq_caste, -1);
    EXPECT_EQ(r0.zq_skill, 5);
    EXPECT_EQ(r0.techlev, 3);
    EXPECT_EQ(r0.deflev, 5);
    EXPECT_EQ(r0.name, "");
    EXPECT_EQ(p.regions[1].zq_caste, 3);
    EXPECT_EQ(p.regions[1].deflev, 0);
    // The name is the whole rest of the line after the ninth value, so its comma does not end it.
    EXPECT_EQ(p.regions[1].name, "Ember Flats, east");
    // A name after a ninth value of "default" leaves the default intact.
    EXPECT_EQ(p.regions[2].deflev, 5);
    EXPECT_EQ(p.regions[2].name, "Named");

    ASSERT_EQ(config.climates.size(), 1u);
    const ClimateDescriptor& c = config.climates[0];
    EXPECT_EQ(c.type, "dunes");
    EXPECT_EQ(c.planet, "desert");
    EXPECT_EQ(c.palette, "dunepal");
    // The four textures stand in the order rock, soil, vegetation, water.
    EXPECT_EQ(c.base, (std::array<std::string, 4>{"drock", "dsoil", "dveg", "dwater"}));
    EXPECT_EQ(c.site1, 12);
    EXPECT_EQ(c.site2, 13);

    ASSERT_EQ(config.textures.size(), 2u);
    const TextureDescriptor& t = config.textures[0];
    // Texture names are turned to lower case, and so are formats: BMP becomes bmp further down.
    EXPECT_EQ(t.name, "sanda");
    EXPECT_EQ(t.id, 21);
    EXPECT_EQ(t.pair_count, 2);
    // The n-th base= belongs to the n-th mapto=: 3 goes with brown (192) and 4 with purple.
    EXPECT_EQ(t.base[1], 4);
    EXPECT_EQ(t.mapto[0], 192);
    EXPECT_EQ(t.mapto[1], 0);  // an unknown colour word
    EXPECT_EQ(t.transition, "sandt");
    // This texture gives neither size= nor scale=, so these are the defaults 6 and 1; rockb sets
    // both.
    EXPECT_EQ(t.size, 6);
    EXPECT_EQ(t.scale, 1);
    EXPECT_EQ(config.textures[1].format, "bmp");
    EXPECT_EQ(config.textures[1].size, 7);
    EXPECT_EQ(config.textures[1].scale, 2);

    ASSERT_EQ(config.objects.size(), 3u);
    const ObjectDescriptor& o = config.objects[0];
    EXPECT_EQ(o.type, "pylon");
    EXPECT_EQ(o.type_id, 100);
    // The last of nine extents, kept as the number written in the file.
    EXPECT_EQ(o.extents[8], 196608);
    EXPECT_EQ(o.tag_colour, "amber");
    EXPECT_EQ(o.site_texture, 9);
    EXPECT_EQ(o.altitude, 50);
    // An object may name several flags on one line, which a [physical_planet] may not: there the
    // same form is an invalid flag.
    EXPECT_EQ(o.flags, kPteObjectNoAutogen | kPteObjectIoo);
    EXPECT_EQ(o.zq_skill, 5);
    // The values go to x and y in turn, across the joined line: 1,2,3,4,5,6 gives x 1, 3, 5 and y
    // 2, 4, 6.
    EXPECT_EQ(o.tcoords_x, (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(o.tcoords_y, (std::vector<int32_t>{2, 4, 6}));
    // Skimmer has no site_tx= line, and -1 marks that.
    EXPECT_EQ(config.objects[1].site_texture, -1);
    // zq_class=4 also matches "class=": counted as static, but listed nowhere.
    EXPECT_EQ(config.objects[1].class_name, "4");
    EXPECT_EQ(config.objects[1].zq_class, 4);
    // Pylon and skimmer are both counted, but only pylon is listed. A loop over the list has to go
    // by the list's own size, since the count can be larger.
    EXPECT_EQ(config.class_counts[kPteStatic], 2);
    ASSERT_EQ(config.class_lists[kPteStatic].size(), 1u);
    // The list points at the record in objects itself.
    EXPECT_EQ(config.class_lists[kPteStatic][0], &config.objects[0]);
    ASSERT_EQ(config.class_lists[kPteDynamic].size(), 1u);
    EXPECT_EQ(config.class_lists[kPteDynamic][0]->type, "crawler");
    EXPECT_TRUE(config.class_lists[kPteSpecial].empty());

    ASSERT_EQ(config.foreign.size(), 1u);
    EXPECT_EQ(config.foreign[0].name, "autogen");
    // The line without an equals sign is dropped. Blanks are cut at both ends of a line, while
    // those round the equals sign stay.
    EXPECT_EQ(config.foreign[0].lines, (std::vector<std::string>{"density=3", "spacing = 40"}));
}

TEST_F(CfgTest, AnIncludedFileWithoutEndReturnsToTheIncludingFile) {
    g_files["extra.ini"] = "[texture]\nname=a\nformat=bmp\n";
    // The blanks round the file name are cut and its own extension is kept: the lookup in g_files
    // is exact and would fail on anything but "extra.ini". Texture a comes before b because an
    // include is read at the place where it stands.
    ASSERT_EQ(parse_error("[include]\nfile = extra.ini \n[texture]\nname=b\nformat=bmp\n"), "(none)");
    ASSERT_EQ(config.textures.size(), 2u);
    EXPECT_EQ(config.textures[0].name, "a");
    EXPECT_EQ(config.textures[1].name, "b");
}

TEST_F(CfgTest, EndOfTextForgivesMissingRequiredKeys) {
    // Each of these is accepted because the section runs to the end of the text.
    for (const char* text : {"[planet]\ntype=x\n", "[physical_planet]\nname=x\n", "[climate]\ntype=x\n",
                             "[texture]\nid=3\n", "[object]\ntype=x\n"}) {
        EXPECT_EQ(parse_error(text), "(none)") << text;
    }
    // The section is cut off by the end of the text, so gbm keeps its starting value "gbm". The
    // next text closes a complete section with [end], and only then does a missing gbm= become
    // "default".
    parse("[physical_planet]\nname=x\n");
    EXPECT_EQ(config.physical_planets.at(0).gbm, "gbm");
    parse("[physical_planet]\nname=a\ntype=t\nsize=1\ntechlev=1\ndeflev=1\nseed=1\nfog=1\n[end]\n");
    EXPECT_EQ(config.physical_planets.at(0).gbm, "default");
    EXPECT_EQ(config.physical_planets.at(0).gbmpal, "default");
    // With format= given, a texture needs no base/mapto pair.
    parse("[texture]\nname=a\nformat=bmp\n[end]\n");
    EXPECT_EQ(config.textures.at(0).pair_count, 0);
    // The words before the first section are skipped, and no CR may stay behind in a name or
    // format.
    parse("CRLF lines\r\n[texture]\r\nname=Crlf\r\nformat=PCX\r\n[end]\r\n");
    EXPECT_EQ(config.textures.at(0).name, "crlf");
    EXPECT_EQ(config.textures.at(0).format, "pcx");
}

TEST_F(CfgTest, LongLinesAreReadWhole) {
    // The 200 numbers with their commas come to 690 characters in a single line.
    std::string coords = "tcoords=";
    for (int i = 0; i < 200; ++i) coords += std::to_string(i) + ",";
    // If the long comment were read in pieces, its tail " [planet]" could pass for a section of
    // its own; the check on planets at the end rules that out.
    parse("[object]\ntype=wall\nclass=static\ntechlev=1\n" + coords + "\n; " + std::string(300, 'c') + " [planet]\n[end]\n");
    ASSERT_EQ(config.objects.size(), 1u);
    // 200 values make 100 pairs, and the comma after the last one adds no value.
    EXPECT_EQ(config.objects[0].tcoords_x.size(), 100u);
    EXPECT_EQ(config.objects[0].tcoords_y.back(), 199);
    EXPECT_TRUE(config.planets.empty());
}

// The line passed in brings its own line feed, so n copies move the line number in an error
// message on by n.
std::string repeat(const std::string& line, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += line;
    return out;
}

// Writes n pairs on one line, 2n values: n = 2 gives "tcoords=1,2,1,2,".
std::string tcoords_pairs(int n) {
    std::string out = "tcoords=";
    for (int i = 0; i < n; ++i) out += "1,2,";
    return out + "\n";
}

TEST_F(CfgTest, BadConfigurationsStopWithTheirMessage) {
    const std::string pp = "[physical_planet]\nname=a\ntype=t\nsize=1\ntechlev=1\ndeflev=1\nseed=1\nfog=1\n";
    const std::string obj = "[object]\ntype=a\nclass=static\ntechlev=1\n";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"[texture]\nname=a\nformat=bmp\n[include]\n", "Invalid [include] directive"},
        {"[include]\nno value here\n", "Invalid [include] directive (pte.cfg, line 2)"},
        {"[include]\nfile=absent\n", "pteParseCfg1(): Cannot open included file"},
        {"[include]\nfile=self.cfg\n", "pteParseCfg1(): [include] nested too deeply (self.cfg, line 2)"},
        {"[planet]\ntype=x\nclimate=a\n[end]\n", "ReadPlanet(): required cfg entry missing"},
        {"[planet]\ntype=x\nclimate=a\nmap=m\n" + repeat("climate=c\n", 8), "ReadPlanet(): more than 8 climate= entries (pte.cfg, line 12)"},
        {"[planet]\ntype=seventeen_chars_x\n", "ReadPlanet(): type= longer than 16 characters (pte.cfg, line 2)"},
        {"[planet]\nmap=ninechars\n", "ReadPlanet(): map= longer than 8 characters (pte.cfg, line 2)"},
        {pp + "flags=no_autogen floating_objects\n", "ReadPPlanet() configuration error: invalid flag"},
        {pp + "gbm=g\n[end]\n", "ReadPPlanet(): required cfg entry missing (gbmpal)"},
        {"[physical_planet]\nname=a\ntype=t\nsize=1\ntechlev=1\ndeflev=1\nseed=1\n[end]\n", "ReadPPlanet(): required cfg entry missing"},
        {"[physical_planet]\nname=a_name_that_is_too_long\n", "ReadPPlanet(): name= longer than 16 characters (pte.cfg, line 2)"},
        {pp + "region=1,2,3,4,5\n", "ReadPPlanet(): region= needs nine values (pte.cfg, line 9)"},
        {pp + "region=1,2,3,4,5,6,7,8,9," + std::string(33, 'n') + "\n", "ReadPPlanet(): region name longer than 32 characters (pte.cfg, line 9)"},
        {pp + repeat("mzone=m,1,1\n", 65), "ReadPPlanet(): more than 64 mzone= entries (pte.cfg, line 73)"},
        {pp + "mzone=m,1\n", "ReadPPlanet(): mzone= needs a name, x and y (pte.cfg, line 9)"},
        // A planet whose circumference in map units would not fit 32 bits (or whose tile map
        // would not fit memory) is refused where it is written.
        {"[physical_planet]\nname=a\nsize=2147483647\n", "ReadPPlanet(): size=2147483647 is larger than 1052, the largest planet the engine holds (pte.cfg, line 3)"},
        {"[physical_planet]\nname=a\nsize=1053\n", "ReadPPlanet(): size=1053 is larger than 1052, the largest planet the engine holds (pte.cfg, line 3)"},
        {"[climate]\nsite=5\n", "GetClimate(): second site texture entry is missing"},
        {"[climate]\ntype=a\nplanet=b\npalette=c\nrock=d\nsoil=e\nvegetation=f\n[end]\n", "ReadClimate(): required cfg entry missing"},
        {"[climate]\npalette=paletteXX\n", "ReadClimate(): palette= longer than 8 characters (pte.cfg, line 2)"},
        {"[texture]\nname=a\nbase=1\n[end]\n", "ReadTexture(): required cfg entry missing"},
        {"[texture]\nformat=bmp\n[end]\n", "ReadTexture(): required cfg entry missing"},
        {"[texture]\nname=a\nformat=jpeg\n", "ReadTexture(): format= longer than 3 characters (pte.cfg, line 3)"},
        {"[texture]\nname=a\n" + repeat("base=1\nmapto=red\n", 5), "ReadTexture(): more than 4 base/mapto pairs (pte.cfg, line 11)"},
        {obj + tcoords_pairs(257), "pteReadObject(): too many ioo_coords"},
        {obj + "tcoords=1,2,3\n", "pteReadObject(): odd number of ioo_coords is invalid"},
        {obj + "tcoords=1,2,\\\n3\n", "pteReadObject(): odd number of ioo_coords is invalid"},
        {obj + "tcoords=1,x2\n", "pteReadObject(): tcoords= value \"x2\" is not a number (pte.cfg, line 5)"},
        {"[object]\ntype=a\ntechlev=1\n[end]\n", "ReadObject(): required cfg entry missing"},
        {"[object]\ntype=" + std::string(32, 't') + "\n", "pteReadObject(): type= longer than 31 characters (pte.cfg, line 2)"},
        {"[object]\nclass=stationary\n", "pteReadObject(): class= longer than 8 characters (pte.cfg, line 2)"},
        {"[seventeen_chars_x]\na=b\n", "ReadForeignEntries(): section name longer than 16 characters (pte.cfg, line 1)"},
    };
    // Includes itself without end, so only the reader's limit on nesting stops it. The message
    // names this file and its line, not pte.cfg.
    g_files["self.cfg"] = "[include]\nfile=self.cfg\n";
    // Every row but the first runs after one that stopped, on the same config, so a stop must
    // leave nothing behind that changes the next message.
    for (const auto& c : cases) EXPECT_EQ(parse_error(c.text), fatal(c.message)) << c.text;
}

// The configuration's lines end at LF, CR LF or a lone CR alike, in the main file and in an
// included one; a file in UTF-16 is named, not read as empty tables.
TEST_F(CfgTest, EveryLineEndReadsAlikeAndUtf16IsNamed) {
    const std::string text = "[planet]\ntype=ice\nclimate=glacier\nmap=vesk1\n[include]\nfile=more\n"
                             "[object]\ntype=mast\ntype_id=7\nclass=static\ntechlev=1\n[end]\n";
    const std::string more = "[texture]\nname=snow\nformat=bmp\n[end]\n";
    // Puts the given line end in place of each LF: "a\n" with CR LF becomes "a\r\n".
    auto with_end = [](std::string t, const std::string& end) {
        std::string out;
        for (char c : t) out += c == '\n' ? end : std::string(1, c);
        return out;
    };
    for (const char* end : {"\n", "\r\n", "\r"}) {
        // Prints the line end as an escape, since a bare CR would be invisible in a failure
        // message.
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        // The included file gets the same line end as the main text, so both are tried together.
        g_files["more.cfg"] = with_end(more, end);
        ASSERT_EQ(parse_error(with_end(text, end)), "(none)");
        // Exactly one record on each round, as a new parse does not add to the tables of the round
        // before.
        ASSERT_EQ(config.planets.size(), 1u);
        EXPECT_EQ(config.planets[0].type, "ice");
        ASSERT_EQ(config.objects.size(), 1u);
        EXPECT_EQ(config.objects[0].type, "mast");
        ASSERT_EQ(config.textures.size(), 1u);
        EXPECT_EQ(config.textures[0].name, "snow");
    }
    // Puts the mark FF FE first and a zero byte after each character, low byte first: "ab" becomes
    // FF FE 61 00 62 00. This holds for ASCII text only.
    auto utf16 = [](const std::string& t) {
        std::string out = "\xff\xfe";
        for (char c : t) out += std::string(1, c) + std::string(1, '\0');
        return out;
    };
    EXPECT_EQ(parse_error(utf16(text)), fatal("pteParseCfg(): pte.cfg: it is written in UTF-16; save it as UTF-8 or plain text"));
    // The main text is plain again here, so the message has to name the included file instead.
    g_files["more.cfg"] = utf16(more);
    EXPECT_EQ(parse_error(text), fatal("pteParseCfg(): more.cfg: it is written in UTF-16; save it as UTF-8 or plain text"));
}

TEST_F(CfgTest, PassTwoNamesItsOwnIncludeFailure) {
    // Present for the counting pass, gone when the records are read.
    g_files["once.cfg"] = "[texture]\nname=a\nformat=bmp\n";
    // Static, so the lambda can use it without a capture and still converts to a plain function
    // pointer, as open_included does.
    static int calls;
    // The initial zero is set once per process; without this line a repeated run of the test would
    // start from the old count.
    calls = 0;
    // The first request belongs to the counting pass and gets the file. The second, from the pass
    // that reads the records, gets nullptr, so the message must come from pteParseCfg2 and not
    // pteParseCfg1.
    auto once = [](const char* name) -> TerrainStream* { return ++calls == 1 ? open_included(name) : nullptr; };
    const std::string text = "[include]\nfile=once\n";
    // The fixture's parse always hands over open_included, so the stream is opened and closed by
    // hand here. fatal_text catches the error, which lets the close below run.
    TerrainStream* s = pteOpenMemory(text.data(), text.size(), "pte.cfg");
    EXPECT_EQ(fatal_text([&] { pteParseConfig(s, "pte.cfg", once, config); }), fatal("pteParseCfg2(): Cannot open included file"));
    MFSfclose(s);
}

}  // namespace
