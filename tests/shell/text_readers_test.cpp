// Every text reader and writer of the game and the editor takes a line's end alike (LF, CR LF, a
// lone CR, or a file that mixes them: plat::text_lines), and each that can say why a file is
// refused names a text in UTF-16 with the file. Each reader reads one small fixture written with
// each line end and in UTF-16 (with and without its byte-order mark).
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/mission_screen.h"
#include "gfx/ParamFile.h"
#include "gfx/model_fixture.h"
#include "gfx/model_group.h"
#include "gfx/model_writer.h"
#include "platform/appkit/appkit_dialogs.h"
#include "platform/debugout.h"
#include "platform/text_lines.h"
#include "player/datatables.h"
#include "regions/mission_source.h"
#include "studio/EffectPresets.h"
#include "studio/zqStudio.h"
#include "support/support.h"
#include "world/dyn_gen.h"
#include "world/objects.h"

namespace {

using testsupport::bytes_of;

enum class Ends { lf, crlf, cr, mixed };

// The text (written with LF) with every line end made the kind's; mixed takes CR LF, LF and a lone
// CR in turn.
std::string with_ends(const std::string& lf, Ends ends) {
    static const char* const kMixed[] = {"\r\n", "\n", "\r"};
    std::string out;
    int n = 0;
    for (char c : lf) {
        if (c != '\n') {
            out += c;
            continue;
        }
        switch (ends) {
        case Ends::lf: out += "\n"; break;
        case Ends::crlf: out += "\r\n"; break;
        case Ends::cr: out += "\r"; break;
        case Ends::mixed: out += kMixed[n++ % 3]; break;
        }
    }
    return out;
}

// The text in UTF-16 little-endian, with or without its byte-order mark.
std::string utf16(const std::string& text, bool mark) {
    std::string out = mark ? "\xFF\xFE" : "";
    for (char c : text) (out += c) += '\0';
    return out;
}

// The kinds of line end a text uses.
std::set<std::string> line_ends(const std::string& text) {
    std::set<std::string> ends;
    for (size_t at = text.find_first_of("\r\n"); at != std::string::npos;) {
        const size_t after = plat::text_line_end_after(text, at);
        ends.insert(text.substr(at, after - at));
        at = text.find_first_of("\r\n", after);
    }
    return ends;
}

std::string named(const std::string& end) { return end == "\r" ? "CR" : end == "\n" ? "LF" : "CR LF"; }

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    return out;
}

class TextReaders : public modelfix::ModelFixture {
public:
    using ModelFixture::files;
    using ModelFixture::load;

protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ParamFile::Clear();
        // The walker and its two animations for the animation list (walker.ini).
        ModelWriterNode body = modelfix::box_node("body", Vector3(0, 0, 0), Vector3(1, 1, 1));
        files.main["walker.3d"] = write_model(body);
        const std::vector<Matrix4> frames(4);
        files.main["WALK1.3D"] = write_animation({frames}, 10);
        files.main["WAVE.3D"] = write_animation({frames}, 20);
    }
    void TearDown() override {
        explosion_presets_close();
        plat::appkit::SetMessageHandler(nullptr);
        StartFolder.clear();
        ParamFile::Clear();
        ModelFixture::TearDown();
    }

public:
    testsupport::TempDir dir;
    testsupport::ScopedCwd cwd{dir.path()};
};

struct Reader {
    const char* what;
    std::string text;      // written with LF
    std::string expected;  // what read gives for the text with any line end
    // Reads the text as the reader reads its file; what it read, or what it said when it refused.
    std::function<std::string(TextReaders&, const std::string&)> read;
    // What it says of the text in UTF-16 (the file's name and the reason); empty: the reader has no
    // way to say it (its callers refuse such a file first).
    std::string utf16_said;
};

std::vector<Reader> readers() {
    return {
        {"the missions screen's description and title",
         "[scenario]\nFirst patrol\n[description]\nFly out.\n\tCome back.\n[next]\nnot shown\n",
         "title First patrol; Fly out./\tCome back.",
         [](TextReaders&, const std::string& text) {
             // A name of its own each time: the same refusal is told once a run.
             static int count = 0;
             const std::string name = "cmdr_ZQR9" + std::to_string(100 + ++count) + ".des";
             testsupport::write_file(name, text);
             testing::internal::CaptureStderr();
             std::string read;
             const bool ok = scenario_file_read(0, name, read);
             const std::string err = testing::internal::GetCapturedStderr();
             if (!ok) return "refused: " + err;
             std::vector<std::string> lines;
             if (!ScenarioDescriptionLines(read, lines)) return std::string("no description");
             return "title " + ScenarioTitle(read) + "; " + joined(lines);
         },
         "cmdr_ZQR9.des: it is written in UTF-16; save it as UTF-8 or plain text"},
        {"the game's explosion presets (kvlxpl.ini)",
         "; presets\n[other]\n,1,,0,ANIMATE-XPL09,1,0,0,15\n\n[generic.xpl1]\n,4,,0,ANIMATE-XPL01,1,0,0,15\n"
         ",5,,1,ANIMATE-XPL02,1,0,0,15\n\n[later]\n,6,,0,ANIMATE-XPL03,1,0,0,15\n",
         "applied 0, 2 quads",
         [](TextReaders& t, const std::string& text) {
             testsupport::write_file("kvlxpl.ini", text);
             explosion_presets_close();
             auto model = t.load(write_model(modelfix::box_node("hull", Vector3(0, 0, 0), Vector3(1, 1, 1))));
             ObjectData kind;
             kind.type_code = 4;  // generic.xpl1
             testing::internal::CaptureStderr();
             const int applied = explosion_preset_apply(model.get(), kind);
             const std::string err = testing::internal::GetCapturedStderr();
             if (applied != 0) return "refused: " + err;
             return "applied 0, " + std::to_string(model->GetTagCount()) + " quads";
         },
         "kvlxpl.ini: it is written in UTF-16; save it as UTF-8 or plain text"},
        {"the editor's explosion preset list (kvlxpl.ini)",
         "; presets\n[zeta.one]\nbody,6,,0,ANIMATE-XPL01,1,0,0,15\n   [Alpha.two]\n[no closing bracket\n[beta.three] words\n",
         "Alpha.two/beta.three/zeta.one",
         [](TextReaders& t, const std::string& text) {
             StartFolder = t.dir.path();
             testsupport::write_file("kvlxpl.ini", text);
             std::string said;
             plat::appkit::SetMessageHandler([&](const std::string& message, const std::string&, int) {
                 said += message;
                 return static_cast<int>(plat::appkit::IDOK);
             });
             const std::optional<std::string> read = ReadExplosionFile();
             if (!read) return "refused: " + said;
             return joined(ExplosionPresetNames(*read));
         },
         "kvlxpl.ini: it is written in UTF-16; save it as UTF-8 or plain text"},
        {"an animation list (walker.ini)",
         "; the walker's animations\n[animations] ignored to the end\nWALK1 walk\n\nWAVE wave ; waves\n",
         "2 animations: walk/wave",
         [](TextReaders& t, const std::string& text) {
             t.files.main["walker.ini"] = bytes_of(text);
             plat::DebugOutputCapture out;
             std::vector<std::string> names;
             {
                 zqModel walker("walker.3d", nullptr);
                 for (int i = 0; i < walker.animationCount; ++i) names.emplace_back(walker.GetAnimationName(i));
             }
             if (out.text().find("UTF-16") != std::string::npos) return "refused: " + out.text();
             return std::to_string(names.size()) + " animations: " + joined(names);
         },
         "walker.ini: it is written in UTF-16; save it as UTF-8 or plain text"},
        {"a model group file",
         "2\n{ a.3d 0 0 0\n1 2 3 }\n{ b.3d 0 0 0 4 5 6 }\n",
         "a.3d/b.3d",
         [](TextReaders&, const std::string& text) {
             plat::DebugOutputCapture out;
             std::string damage;
             std::vector<std::string> names;
             for (const ModelGroupInstance& i : ReadModelGroupText(text, "g.3dg", &damage)) names.push_back(i.modelFile);
             if (!damage.empty()) return "refused: " + out.text();
             return joined(names);
         },
         "g.3dg: it is written in UTF-16; save it as UTF-8 or plain text"},
        {"the player module's line reader",
         "[description]\nfirst\n\nlast without an end",
         "[description]/first//last without an end",
         [](TextReaders&, const std::string& text) {
             std::istringstream in(text);
             LineReader reader;
             reader.SetStream(&in);
             std::vector<std::string> lines;
             while (const char* line = reader.ReadLine()) lines.emplace_back(line);
             return joined(lines);
         },
         ""},
        {"a mission source",
         "; texts\ntext = HELLO | Hello there.\n\ntext = BYE | Bye.\n",
         "/Hello there./Bye.",
         [](TextReaders&, const std::string& text) {
             return joined(mission_source_compile(text, "m.txt", MissionWorldNames{}).texts);
         },
         ""},
        {"the editor's preset writer (kvlsfx.ini)",
         "; presets\n[m.Sparks.a]\nSpeed=3\n\n[m.Laser.b]\nTiling=2\n",
         "; presets/[m.Sparks.a]/Speed=5/Size=2//[m.Laser.b]/Tiling=2",
         [](TextReaders&, const std::string& text) {
             ParamFile::Clear();
             ParamFile pf;
             ParamSection* s = pf.AddSection("m", "Sparks", "a");
             pf.SetString(s, "Speed", "5");
             pf.SetString(s, "Size", "2");
             const std::string written = PresetFileWithSection(text, "m", "Sparks", "a");
             std::vector<std::string> lines;
             for (const std::string_view line : plat::text_lines(written)) lines.emplace_back(line);
             // Its own section replaced in place, every line ending as the file's own do.
             std::string ends;
             const std::set<std::string> own = line_ends(text);
             for (const std::string& end : line_ends(written))
                 if (!own.count(end)) ends += " (a line end the file does not use: " + named(end) + ")";
             return joined(lines) + ends;
         },
         ""},
    };
}

TEST_F(TextReaders, EveryLineEndReadsAlikeAndUtf16IsNamed) {
    const struct {
        const char* name;
        Ends ends;
    } kEnds[] = {{"LF", Ends::lf}, {"CR LF", Ends::crlf}, {"lone CR", Ends::cr}, {"mixed", Ends::mixed}};
    for (const Reader& r : readers()) {
        for (const auto& e : kEnds) {
            SCOPED_TRACE(std::string(r.what) + ", " + e.name);
            EXPECT_EQ(r.read(*this, with_ends(r.text, e.ends)), r.expected);
        }
        if (r.utf16_said.empty()) continue;
        for (const bool mark : {true, false}) {
            SCOPED_TRACE(std::string(r.what) + (mark ? ", UTF-16 with its mark" : ", UTF-16 without a mark"));
            const std::string said = r.read(*this, utf16(r.text, mark));
            const size_t colon = r.utf16_said.find(": ");
            // The file's name (its stem: the missions screen's names are numbered) and the reason.
            const std::string stem = r.utf16_said.substr(0, r.utf16_said.find_first_of(".:"));
            EXPECT_EQ(said.rfind("refused: ", 0), 0u) << said;
            EXPECT_NE(said.find(stem), std::string::npos) << said;
            EXPECT_NE(said.find(r.utf16_said.substr(colon)), std::string::npos) << said;
        }
    }
}

}  // namespace
