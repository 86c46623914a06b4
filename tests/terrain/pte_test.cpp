// Terrain engine start: install paths, libraries, log, tables and the fatal path.
#include <gtest/gtest.h>

#include "terrain_fixture.h"

namespace {

using terrain_test::fatal;
using terrain_test::fatal_text;

class PteTest : public terrain_test::EngineFolder {};

TEST_F(PteTest, InstallPathsFromTheSettingsFile) {
    const struct {
        std::string lines;
        std::string primary, alternate, textures;
    } cases[] = {
        {"home=C:\\games\\terrain\ncdrom=D\n", "C:\\games\\terrain\\", "D:\\", "C:\\games\\terrain\\ptetex\\"},
        {"home=\\terrain\ncdrom=E:\\cd\n", "\\terrain\\", "E:\\cd\\", "\\terrain\\ptetex\\"},
        {"home=C:\\\t \ncdrom=D:\\\n", "C:\\", "D:\\", "C:\\ptetex\\"},
        // A folder relative to the current one stays as written.
        {"home=.\\\ncdrom=.\\\n", ".\\", ".\\", ".\\ptetex\\"},
        {"home=data\\pte\ncdrom=..\\cd\n", "data\\pte\\", "..\\cd\\", "data\\pte\\ptetex\\"},
        // Keys count anywhere in a line; comments are cut.
        {"; home=X:\\no\n  my home=H:\\yes ; really\ncdrom=D\n", "H:\\yes\\", "D:\\", "H:\\yes\\ptetex\\"},
    };
    for (const auto& c : cases) {
        // The rows leave out ptefiles= and it is added here, since the reader stops without it.
        testsupport::write_file(dir / "tools.ini", c.lines + "ptefiles=PTE.RES\n");
        PteInstall in = pteReadToolsIni("tools.ini");
        EXPECT_EQ(in.primary, c.primary) << c.lines;
        EXPECT_EQ(in.alternate, c.alternate) << c.lines;
        EXPECT_EQ(in.textures, c.textures) << c.lines;
        EXPECT_EQ(in.engine_library, "PTE.RES");
        EXPECT_EQ(in.tools_library, "");  // toolsres= is optional
    }
}

// Missing keys are listed in the order cdrom, home, ptefiles, whatever their order in the file,
// and a key with an empty value counts as missing. THIRTEEN.RESX is 13 characters, one more than
// ptefiles= may have.
TEST_F(PteTest, SettingsFileFailures) {
    // The UTF-16 rows pass their length to std::string, because a plain literal would end at its
    // first zero byte.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"home=C:\\x\ncdrom=D\n", "pteConfigure(): .ini file incomplete: kvlsetup.ini has no ptefiles= line with a value"},
        {"home=C:\\x\nptefiles=P.RES\n", "pteConfigure(): .ini file incomplete: kvlsetup.ini has no cdrom= line with a value"},
        {"cdrom=D\nptefiles=P.RES\nhome=\n", "pteConfigure(): .ini file incomplete: kvlsetup.ini has no home= line with a value"},
        {"x=1\n", "pteConfigure(): .ini file incomplete: kvlsetup.ini has no cdrom=, home=, ptefiles= line with a value"},
        // Written in UTF-16 (with or without its mark): named as the game's settings are.
        {std::string("\xff\xfeh\0o\0m\0e\0=\0C\0\r\0\n\0", 18),
         "pteConfigure(): kvlsetup.ini: it is written in UTF-16; save it as UTF-8 or plain text"},
        {std::string("h\0o\0m\0e\0=\0C\0", 12), "pteConfigure(): kvlsetup.ini: it is written in UTF-16; save it as UTF-8 or plain text"},
        {"home=C:\\x\ncdrom=D\nptefiles=THIRTEEN.RESX\n", "pteConfigure(): ptefiles= longer than 12 characters (kvlsetup.ini, line 3)"},
    };
    for (const auto& c : cases) {
        testsupport::write_file(dir / "kvlsetup.ini", c.text);
        EXPECT_EQ(fatal_text([] { pteReadToolsIni("kvlsetup.ini"); }), fatal(c.message)) << c.text;
    }
    // Without the named file zqtools.ini is read; without either the engine stops.
    EXPECT_EQ(fatal_text([] { pteReadToolsIni("absent.ini"); }), fatal("pteConfigure(): failed to open configuration file"));
    // Must come after the check above, which needs both files to be absent. This text also has
    // toolsres=, so tools_library is filled in instead of staying empty.
    testsupport::write_file(dir / "ZQTOOLS.INI", "home=Z:\\tools\ncdrom=D\nptefiles=T.RES\ntoolsres=TT.RES\n");
    PteInstall in = pteReadToolsIni("absent.ini");
    EXPECT_EQ(in.primary, "Z:\\tools\\");
    EXPECT_EQ(in.tools_library, "TT.RES");
}

// The settings file's lines end at LF, CR LF or a lone CR alike.
TEST_F(PteTest, TheSettingsFileReadsAlikeWithEveryLineEnd) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
        const std::string e = end;
        testsupport::write_file(dir / "kvlsetup.ini", "[setup]" + e + "home=C:\\games" + e + "cdrom=D" + e + "ptefiles=PTE.RES" + e +
                                                          "toolsres=TOOLS.RES" + e);
        // Declared outside the lambda because fatal_text hands back only the message; "(none)"
        // means that no fatal error came.
        PteInstall in;
        ASSERT_EQ(fatal_text([&] { in = pteReadToolsIni("kvlsetup.ini"); }), "(none)") << testing::PrintToString(e);
        EXPECT_EQ(in.primary, "C:\\games\\");
        EXPECT_EQ(in.alternate, "D:\\");
        EXPECT_EQ(in.engine_library, "PTE.RES");
        EXPECT_EQ(in.tools_library, "TOOLS.RES");
    }
}

// A configuration for several tests. The include is looked up as climates.cfg, so a test that uses
// this text has to supply that file. [lore] is a section the reader has no record type for, and
// its lines are kept as foreign entries.
const char* const kPteCfg =
    "[planet]\ntype=ice\nclimate=glacier\nmap=vesk1\n"
    "[physical_planet]\nname=vesk\ntype=ice\nsize=32\ntechlev=1\ndeflev=2\nseed=9\nfog=4\n"
    "[include]\nfile=climates\n"
    "[lore]\nmotto=cold and quiet\nmotto=second\n"
    "[object]\ntype=mast\ntype_id=7\nclass=static\ntechlev=1\nextents=0 0 0 0 0 0 1 1 1\n"
    "[end]\n";

// Follows one whole life of the engine: start, lookups, replacing a record, shutdown and a second
// start. The climate comes from the included file, written with tools_file, while pte.cfg itself
// is written with engine_file.
TEST_F(PteTest, ConfigureReadsTheTablesFromTheEngineLibraries) {
    standard_setup();
    engine_file("pte.cfg", kPteCfg);
    tools_file("climates.cfg", "[climate]\ntype=glacier\nplanet=ice\npalette=icepal\nrock=a\nsoil=b\nvegetation=c\nwater=d\n[end]\n");
    ASSERT_EQ(fatal_text([] { pteConfigure("kvlsetup.ini"); }), "(none)");
    // An open library has a handle above 0; 0 stands for none.
    EXPECT_GT(pte_engine_library(), 0);
    EXPECT_GT(pte_tools_library(), 0);
    EXPECT_FALSE(pte_log_open());

    const PhysicalPlanet* vesk = pteLookupPhysicalPlanet("vesk");
    ASSERT_NE(vesk, nullptr);
    EXPECT_EQ(vesk->size, 32);
    EXPECT_EQ(pteLookupPhysicalPlanet("Vesk"), nullptr);  // exact comparison
    ASSERT_NE(pteLookupPlanet("ice"), nullptr);
    EXPECT_EQ(pteLookupPlanet("ice")->climates.at(0), "glacier");
    ASSERT_NE(pteLookupClimate("glacier", "ice"), nullptr);
    EXPECT_EQ(pteLookupClimate("glacier", "ice")->palette, "icepal");
    // The arguments are the climate's type and then its planet, so swapped they match no record.
    EXPECT_EQ(pteLookupClimate("ice", "glacier"), nullptr);
    ASSERT_NE(pteFindObjectDesc("mast"), nullptr);
    // Compares addresses: both lookups must lead to the same stored record, not to equal copies.
    EXPECT_EQ(pteFindObjectDescById(7), pteFindObjectDesc("mast"));
    EXPECT_EQ(pteFindObjectDescById(8), nullptr);
    // Of the two motto= lines the first one wins.
    EXPECT_STREQ(pteLookupForeignEntry("lore", "motto"), "cold and quiet");
    // The key may also match in the value part of a line: "second" is found in motto=second, and
    // the text after the equals sign comes back.
    EXPECT_STREQ(pteLookupForeignEntry("lore", "second"), "second");
    EXPECT_EQ(pteLookupForeignEntry("lore", "colour"), nullptr);
    EXPECT_EQ(pteLookupForeignEntry("Lore", "motto"), nullptr);

    // A copy, so that the stored record stays as it is until the replace call. The record is
    // chosen by name: vesk is found and gives 1, nowhere is not and gives 0.
    PhysicalPlanet barren = *vesk;
    barren.type = "barren";
    EXPECT_EQ(pteReplacePhysicalPlanet(barren), 1);
    EXPECT_EQ(pteLookupPhysicalPlanet("vesk")->type, "barren");
    barren.name = "nowhere";
    EXPECT_EQ(pteReplacePhysicalPlanet(barren), 0);

    pteShutdown();
    EXPECT_EQ(pteLookupPhysicalPlanet("vesk"), nullptr);
    EXPECT_TRUE(pte_config().objects.empty());
    pteShutdown();  // a second call does nothing

    // A second start (the game's restart) reads the tables again over the open libraries.
    const int engine_lib = pte_engine_library();
    ASSERT_EQ(fatal_text([] { pteConfigure("kvlsetup.ini"); }), "(none)");
    // Shutdown freed the tables but not the libraries, so the handle taken before this start must
    // still be the same.
    EXPECT_EQ(pte_engine_library(), engine_lib);
    EXPECT_NE(pteLookupPhysicalPlanet("vesk"), nullptr);
}

TEST_F(PteTest, TheLogOpensOnlyWhenPtelogBeginsWithOne) {
    standard_setup();
    // The object has no type_id= and no extents=. That does not stop the start; it only leaves a
    // line in the log, which is checked at the end.
    engine_file("pte.cfg", "[object]\ntype=lonely\nclass=special\ntechlev=1\n[end]\n");
    for (const char* value : {"0", "2", ""}) {
        ::setenv("PTELOG", value, 1);
        pteConfigure("kvlsetup.ini");
        EXPECT_FALSE(pte_log_open()) << value;
    }
    // Closes the libraries so that the next start has to open them again and logs it. A start over
    // open libraries keeps their handles, and the opening lines expected below could not be
    // counted on.
    MFScloseall();
    ::setenv("PTELOG", "10", 1);
    pteConfigure("kvlsetup.ini");
    ASSERT_TRUE(pte_log_open());
    const std::string log = testsupport::read_file(dir / "kvlptedebug.log");
    // rfind with position 0 can match only at the very start, so this checks that the log begins
    // with the banner.
    EXPECT_EQ(log.rfind("\n\n---- PTE LOGGING SYSTEM INITIALIZED ----\n\n", 0), 0u) << log;
    // The number in brackets is the library's handle: the tools library is opened first and gets
    // 1, the engine library gets 2.
    EXPECT_NE(log.find("$MFS$  library: \"TOOLS.RES (1)\" opened.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("$MFS$ library: \"PTE.RES (2)\" opened on primary path: \"C:\\games\\terrain\\\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find("$MFS$ link to pte.cfg established and de-referenced\n"), std::string::npos) << log;
    EXPECT_NE(log.find("$CFG$  readobject() \"lonely\" mandatory entry missing\n"), std::string::npos) << log;
}

TEST_F(PteTest, TheEngineLibraryFallsBackToTheAlternatePath) {
    // The primary path holds a library name no definition knows; the alternate one does.
    testsupport::write_file(dir / "kvlsetup.ini",
                            "[setup]\nhome=C:\\x\ncdrom=D\nptefiles=PTE.RES\n"
                            "[RESOURCE]\narchive=D:\\PTE.RES\ndirectory=pte\\\ninclude=*.*\n");
    // Reads the definitions before the start. The only archive defined is D:\PTE.RES, so the name
    // under home=, C:\x\PTE.RES, is unknown and the cdrom= folder has to serve.
    ASSERT_TRUE(MFSinit("kvlsetup.ini"));
    // An empty text has no section and so no missing key, which is enough for a start.
    engine_file("pte.cfg", "");
    ::setenv("PTELOG", "1", 1);
    ASSERT_EQ(fatal_text([] { pteConfigure("kvlsetup.ini"); }), "(none)");
    // Without toolsres= no tools library is opened, and the engine library therefore has handle 1
    // in the log line below.
    EXPECT_EQ(pte_tools_library(), 0);
    EXPECT_NE(testsupport::read_file(dir / "kvlptedebug.log").find("$MFS$ library: \"PTE.RES (1)\" opened on alternate path: \"D:\\\"\n"),
              std::string::npos);
}

TEST_F(PteTest, FatalErrorsTidyTheEngineUp) {
    standard_setup();
    // The section runs to the end of the text without [end], so its missing climate= and map= are
    // forgiven and the first start succeeds.
    engine_file("pte.cfg", "[planet]\ntype=x\n");
    ::setenv("PTELOG", "1", 1);
    ASSERT_EQ(fatal_text([] { pteConfigure("kvlsetup.ini"); }), "(none)");
    EXPECT_NE(pteLookupPlanet("x"), nullptr);

    // pte.cfg missing from the libraries: the message is logged, the log closed, the libraries
    // closed and the tables freed.
    MFScloseall();
    std::remove((dir / "pte/pte.cfg").c_str());
    EXPECT_EQ(fatal_text([] { pteConfigure("kvlsetup.ini"); }), fatal("MFSfopen(): could not get MFS link to: pte.cfg"));
    EXPECT_FALSE(pte_log_open());
    const std::string log = testsupport::read_file(dir / "kvlptedebug.log");
    const std::string tail = "MFSfopen(): could not get MFS link to: pte.cfg\nFATAL ERROR ENCOUNTERED! CLOSING LOG ...\n";
    // Without this a log shorter than the tail would make the subtraction below wrap round.
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    EXPECT_EQ(pte_engine_library(), 0);
    // Handles 1 and 2 were the tools and the engine library.
    EXPECT_EQ(MFSlibrary(1), nullptr);
    EXPECT_EQ(MFSlibrary(2), nullptr);
    EXPECT_EQ(pteLookupPlanet("x"), nullptr);

    // No library of that name at all.
    setup("home=C:\\x\ncdrom=D\nptefiles=NONE.RES\n");
    EXPECT_EQ(fatal_text([] { pteConfigure("kvlsetup.ini"); }), fatal("MFSfopen(): cannot open MFS library: NONE.RES"));
}

TEST_F(PteTest, DumpPrintsEveryTable) {
    standard_setup();
    engine_file("pte.cfg", kPteCfg);
    // kPteCfg includes this file, so it must exist even with nothing to add; otherwise the start
    // would stop.
    tools_file("climates.cfg", "[end]\n");
    pteConfigure("kvlsetup.ini");
    // Capturing begins after the start, so out holds the dump alone.
    testing::internal::CaptureStdout();
    // In spite of its name the call also prints objects and foreign entries, as the last two
    // checks show.
    pteDumpPhysicalPlanets();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(std::string(60, '=') + "\n"), std::string::npos);
    EXPECT_NE(out.find(std::string(60, '-') + "\n"), std::string::npos);
    EXPECT_NE(out.find("Name:<vesk>  Type:<ice> Flags:<0x00000000>\n"), std::string::npos) << out;
    // The object sets none of these keys but techlev=: an absent site texture is -1, the absent
    // zq_ values are 0.
    EXPECT_NE(out.find("Techlev:<1> Site:<-1> zq_class:<0> zq_race:<0> zq_caste:<0> zq_skill:<0>\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Entry:<motto=cold and quiet>"), std::string::npos) << out;
}

}  // namespace
