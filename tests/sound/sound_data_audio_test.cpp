// The sounds mkdata makes: the game folder is built, its sound library mounted, and the files
// the game names are loaded through the sound device on the memory output.
#include "core/language.h"
#include "player/datatables.h"
#include "resource/mfs.h"
#include "sound/sndFXMgr.h"
#include "sound/sound_host.h"
#include "sound/wav.h"
#include "sound/zqsound.h"
#include "support/sound_library.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

namespace {

using testsupport::read_file;

// Runs mkdata; its output goes to out_file. Returns the exit status.
int run_mkdata(const std::string& data, const std::string& game, const std::string& out_file,
               const std::string& env = "") {
    // The env text goes in front of the command, so a setting such as "PATH=/tmp/x" holds for
    // mkdata alone and not for the test process. "2>&1" stands after the file redirect, so error
    // messages land in out_file too, where the tests look for them. The parts are joined unquoted
    // and the shell splits them at spaces, so the paths must hold none.
    std::string cmd = env + " " + testsupport::binary_dir() + "/tools/mkdata " + data + " " + game + " > " + out_file + " 2>&1";
    // This is the raw value of std::system: on POSIX an exit code of 1 comes back as 256. The
    // callers here only compare it with 0.
    return std::system(cmd.c_str());
}

// Every sound file the game asks for by name.
const char* const kGameSounds[] = {
    // effects and engine loops of the sound layer
    "LASER02.WAV", "LASER05.WAV", "LASER06.WAV", "EXPLODE_SPACE1.WAV", "EXPLODE_SPACE3.WAV", "EXPLODE_SPACE4.WAV",
    "MISSILE_LAUNCH1.WAV", "MISSILE_LAUNCH3.WAV", "HIT_NO_SHIELD1.WAV", "HIT_SHIELD1.WAV", "HIT_SHIELD3.WAV",
    "CRUISER_ON1.WAV", "VEHICLE_ON2.WAV", "FIGHTER_ON_PLANET1.WAV", "FIGHTER_ON_SPACE1.WAV", "JETPACK_ON.WAV",
    "CRUISER_START.WAV", "CRUISER_STOP.WAV", "FIGHTER_START.WAV", "FIGHTER_STOP.WAV", "REACTOR_START.WAV",
    "REACTOR_STOP.WAV", "FALL.WAV", "tweet.wav", "KLAXXON.WAV", "cfire0.wav", "cfire1.wav", "cfire2.wav",
    "BEEP01.WAV", "BEEP02.WAV", "BEEP09.WAV", "BEEP10.WAV", "BEEP11.WAV", "BEEP12.WAV",
    // front end
    "fe01.wav", "fe02.wav", "fe03.wav", "fe04.wav", "fe05.wav", "fe06.wav", "fe07.wav", "fe08.wav", "fe09.wav",
    "fe10.wav",
    // bridge chatter
    "SHIP_CHATTER1.WAV", "SHIP_CHATTER2.WAV", "SHIP_CHATTER3.WAV", "SHIP_CHATTER4.WAV",
    // crew voices
    "ZQV2.WAV", "ZQV3.WAV", "ZQV4.WAV", "ZQV5.WAV", "ZQV6.WAV", "ZQV7.WAV", "ZQV8.WAV", "ZQV11.WAV", "ZQV13.WAV",
    "ZQV14.WAV", "ZQV15.WAV", "ZQV17.WAV", "ZQV18.WAV", "ZQV20.WAV", "ZQV21.WAV", "ZQV24.WAV", "ZQV26.WAV",
    "ZQV28.WAV", "ZQV29.WAV", "ZQV30.WAV", "ZQV81AFO.WAV", "ZQV81BFO.WAV", "ZQV81DFO.WAV", "ZQV81FFO.WAV",
    "ZQV81GFO.WAV", "ZQV81HFO.WAV", "ZQV81IFO.WAV", "ZQV81KFO.WAV", "ZQV81LFO.WAV", "ZQV81MFO.WAV",
    "ZQV81TFO.WAV", "ZQV82ANO.WAV", "ZQV82BNO.WAV", "ZQV82CNO.WAV", "ZQV82ENO.WAV", "ZQV82JNO.WAV",
    "ZQV82KNO.WAV", "ZQV82MNO.WAV", "ZQV82PNO.WAV", "ZQV83CCM.WAV", "ZQV83KCM.WAV", "ZQV85STO.WAV",
    "ZQV86ITO.WAV", "ZQV86JTO.WAV", "ZQV86STO.WAV", "ZQV86VTO.WAV", "ZQV86WTO.WAV", "ZQV86ZTO.WAV",
    "ZQV87BTO.WAV", "ZQV87CTO.WAV", "ZQV87DTO.WAV", "ZQV87FTO.WAV", "ZQV87GTO.WAV", "ZQV87HTO.WAV",
    "ZQV87MTO.WAV", "ZQV87NTO.WAV", "ZQV87PTO.WAV", "ZQV87STO.WAV", "ZQV88BTO.WAV", "ZQV88CTO.WAV",
    "ZQV88DTO.WAV", "ZQV88HTO.WAV", "ZQV88ITO.WAV", "ZQV89QCO.WAV", "ZQV92AMO.WAV", "ZQV96PCE.WAV",
    "ZQV97ACE.WAV", "ZQV97BCE.WAV", "ZQV97CCE.WAV", "ZQV98XRE.WAV",
    // crew messages of the message table (soundfx.ini)
    "SFXV000.WAV", "SFXV201.WAV", "SFXV203.WAV", "SFXV297.WAV", "SFXV298.WAV", "SFXV308.WAV", "SFXV428.WAV",
};

// The loudest sample of 16-bit PCM.
int peak16(const uint8_t* pcm, size_t bytes) {
    // Stays 0 when there is not even one whole sample, so an empty sound counts as silent.
    int p = 0;
    // Each sample is two bytes, low byte first, and "i + 1 < bytes" leaves out an odd last byte.
    // The cast to int16_t restores the sign, and abs then works on an int, so the lowest sample
    // fits: bytes 00 80 give -32768 and a peak of 32768.
    for (size_t i = 0; i + 1 < bytes; i += 2) p = std::max(p, std::abs(static_cast<int16_t>(pcm[i] | (pcm[i + 1] << 8))));
    return p;
}

// Builds the game folder once for the whole suite, since the tests only read it, and mounts its
// sound library afresh for each test. Tests make their own sndDevice or call sound_init; TearDown
// closes the game layer in either case.
class SoundData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game_ = new testsupport::TempDir;
        // The status is only kept here. SetUp checks it, so after a failed build each test fails
        // and prints what mkdata wrote.
        status_ = testsupport::run_mkdata(game_->path());
    }
    static void TearDownTestSuite() {
        delete game_;
        game_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(status_, 0) << read_file(game_->path() + "/mkdata.out");
        // Must come before MFSinit: "kvlsetup.ini" is a bare name, found through the working
        // folder, as is ENGLISH.LNG in the pilot message test.
        cwd_ = std::make_unique<testsupport::ScopedCwd>(game_->path());
        // Drops a library left mounted by an earlier test of the same process, so that the names
        // are looked up in the folder just built.
        testsupport::unmount_sound_library();
        std::string error;
        ASSERT_TRUE(MFSinit("kvlsetup.ini", &error)) << error;
        ASSERT_GT(sound_library_open(), 0);
        testsupport::set_sound_settings(true, true, true);
        // Chosen before any test creates a device, so nothing here opens the SDL output.
        sndDevice::UseOutput(sndOutput::Memory);
    }
    // GoogleTest calls this even when an ASSERT in SetUp failed, and also after tests that never
    // called sound_init, so each call has to cope with nothing being open. The order runs from the
    // users down: the game layer, the device, the library it reads from, and last the working
    // folder.
    void TearDown() override {
        sound_close();
        sound_device_release();
        testsupport::unmount_sound_library();
        sndDevice::UseOutput(sndOutput::Sdl);
        cwd_.reset();
    }

    // Static because SetUpTestSuite runs without a fixture object, and GoogleTest makes a new
    // object for each test.
    static testsupport::TempDir* game_;
    static int status_;
    std::unique_ptr<testsupport::ScopedCwd> cwd_;
};

testsupport::TempDir* SoundData::game_ = nullptr;
// Not 0 until mkdata has run, so SetUp cannot take a build that never happened for a good one.
int SoundData::status_ = -1;

TEST_F(SoundData, EveryNamedSoundIsAudiblePcmOfTheDeviceFormat) {
    for (const char* name : kGameSounds) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> file;
        std::string error;
        // An ASSERT here ends the whole test at the first file that cannot be read or parsed,
        // because the checks below need its contents. The EXPECTs let the loop go on to the other
        // names.
        ASSERT_TRUE(sound_library_read(name, file, &error)) << error;
        WavImage wav;
        ASSERT_TRUE(wav_parse(file.data(), file.size(), wav, &error)) << error;
        EXPECT_EQ(wav.format.channels, 1);
        EXPECT_EQ(wav.format.rate, 22050u);
        EXPECT_EQ(wav.format.bits, 16);
        // Short sounds: a twentieth of a second to a few seconds, and clearly audible.
        const double seconds = wav.data_size / 44100.0;
        // One second is 44100 bytes: 22050 mono frames of 2 bytes, the format checked above. The
        // limits are therefore 1764 and 176400 bytes of sound.
        EXPECT_GE(seconds, 0.04);
        EXPECT_LE(seconds, 4.0);
        // The full scale is 32768, so the loudest sample must reach about 3 percent of it. A file
        // of the right length that holds only silence fails here.
        EXPECT_GT(peak16(file.data() + wav.data_offset, wav.data_size), 1000);
    }
}

// Every sound the message table names (the crew messages' voices, played as the name with
// ".WAV") is in the sound library.
TEST_F(SoundData, EverySoundTheMessageTableNamesIsMade) {
    MessageTable messages;
    std::string error;
    ASSERT_TRUE(soundfx_ini_parse(read_file(testsupport::source_dir() + "/data/player/soundfx.ini"), messages, &error)) << error;
    int named = 0;
    for (const MessageEntry& m : messages) {
        // An entry may be text only. Without this skip the lookup would ask for a file called
        // ".WAV".
        if (m.Sound().empty()) continue;
        ++named;
        const std::string name = m.Sound() + ".WAV";
        EXPECT_NE(MFSstat(SoundLibrary, name.c_str()), nullptr) << name << " (\"" << m.Text() << "\")";
    }
    // Keeps the test from passing on a table in which no entry names a sound, where the loop would
    // check nothing.
    EXPECT_GT(named, 0);
}

TEST_F(SoundData, CrewVoicesOfEverySpeakerCodeAreMade) {
    // Pilot messages 01-11 by each pilot's voice code; riders by group letter, and without one.
    for (int n = 1; n <= 11; ++n) {
        // Eleven messages by eight codes give 88 files, from ZQV01ASC.WAV to ZQV11AST.WAV. Only
        // letter A is asked for here; the further variants are checked against the language file
        // in the next test.
        for (const char* code : {"SC", "NI", "HE", "RO", "LA", "RG", "SH", "ST"}) {
            char name[32];
            std::snprintf(name, sizeof name, "ZQV%02dA%s.WAV", n, code);
            EXPECT_NE(MFSstat(SoundLibrary, name), nullptr) << name;
        }
    }
    for (const char* group : {"M", "P", "F", "S", "I", "C", "G", ""}) {
        // The group letter follows the fixed "AM": "P" gives ZQV001AMP.WAV, and the empty group
        // gives ZQV001AM.WAV.
        std::string name = std::string("ZQV001AM") + group + ".WAV";
        EXPECT_NE(MFSstat(SoundLibrary, name.c_str()), nullptr) << name;
    }
}

// A pilot's message key (PILOT_...) holds "N,V": message number N with V variants, each shown as
// the text PILOT_MSG<NN><letter> and heard as ZQV<NN><letter><voice code>.WAV. Every key has a
// number of its own, every variant its text and a voice of every pilot, the voice speaks the
// text the strip shows, and the events read as what happened.
TEST_F(SoundData, EveryPilotMessageHasItsOwnNumberATextAndAVoiceOfEveryPilot) {
    language_clear();
    std::string error;
    ASSERT_TRUE(language_load_file("ENGLISH.LNG", &error)) << error;
    std::map<std::string, std::pair<int, int>> keys;  // key -> (number, variants)
    // A std::function rather than auto, because the lambda calls itself through the captured name.
    // It visits the node, then both subtrees, and stops at null children.
    const std::function<void(const LanguageNode*)> walk = [&](const LanguageNode* n) {
        if (!n) return;
        int number = 0, variants = 0;
        char rest = 0;
        // The trailing %c catches anything after the second number: "3,2" converts two values and
        // is taken, "3,2x" converts three and is not. This also keeps out the PILOT_MSG entries,
        // which share the prefix but hold sentences.
        if (n->key.rfind("PILOT_", 0) == 0 && std::sscanf(n->text.c_str(), "%d,%d%c", &number, &variants, &rest) == 2)
            keys[n->key] = {number, variants};
        walk(n->lesser.get());
        walk(n->greater.get());
    };
    walk(language_root());
    // The loops below run over what was collected, so a walk that found too little would otherwise
    // pass with hardly a check made.
    ASSERT_GE(keys.size(), 17u);
    // What the sample's voices say, by message number (voices.txt: ZQV<NN>A{pilot}.WAV ... "text").
    std::map<int, std::string> spoken;
    std::istringstream voices(read_file(testsupport::source_dir() + "/data/sounds/voices.txt"));
    for (std::string line; std::getline(voices, line);) {
        int number = 0;
        // sscanf returns 1 as soon as the number is read, whatever follows it, so the rest of the
        // name needs the separate search. %2d takes at most two digits.
        if (std::sscanf(line.c_str(), "ZQV%2dA{pilot}.WAV", &number) != 1 || line.find("{pilot}.WAV") == std::string::npos)
            continue;
        // Takes the outermost quotes, so quotes inside the sentence stay part of it. A line with a
        // single quote mark gives open == close and is left out.
        const size_t open = line.find('"'), close = line.rfind('"');
        if (open != std::string::npos && close > open) spoken[number] = line.substr(open + 1, close - open - 1);
    }
    std::map<int, std::string> owner;
    for (const auto& [key, nv] : keys) {
        SCOPED_TRACE(key);
        const auto [number, variants] = nv;
        // emplace does not replace an existing entry, so on a clash the map still holds the first
        // key, and the failure text can name it.
        EXPECT_TRUE(owner.emplace(number, key).second) << "message " << number << " is also " << owner[number];
        ASSERT_GE(variants, 1);
        for (int v = 0; v < variants; ++v) {
            char text_key[32];
            // Variants count up from 'A': message 3 with two variants needs PILOT_MSG03A and
            // PILOT_MSG03B, and the voices ZQV03ASC.WAV, ZQV03BSC.WAV and so on for each code.
            std::snprintf(text_key, sizeof text_key, "PILOT_MSG%02d%c", number, 'A' + v);
            const std::string text = text_lookup(text_key);
            // Relies on text_lookup giving back the key itself when there is no text for it.
            EXPECT_NE(text, text_key) << "no text";
            // Only the first variant is compared with the spoken words. A number without a line in
            // voices.txt gives an empty string here, which differs from any real text.
            if (v == 0) EXPECT_EQ(spoken[number], text) << "the voice of " << text_key;
            for (const char* code : {"SC", "NI", "HE", "RO", "LA", "RG", "SH", "ST"}) {
                char name[32];
                std::snprintf(name, sizeof name, "ZQV%02d%c%s.WAV", number, 'A' + v, code);
                EXPECT_NE(MFSstat(SoundLibrary, name), nullptr) << name;
            }
        }
    }
    // The events a player hears most in flight say what happened.
    const struct {
        const char* key;
        const char* says;
    } events[] = {{"PILOT_PLANETFALL", "surface"}, {"PILOT_SPACEBOUND", "space"}, {"PILOT_TARGET_BREAK", "breaking off"},
                  {"PILOT_TARGET_FLEE", "leaving"},   {"PILOT_TARGET_JUMPING", "jumping out"}};
    for (const auto& e : events) {
        // Checked before keys[e.key] is used, since operator[] would quietly add a missing key as
        // message 0.
        ASSERT_TRUE(keys.count(e.key)) << e.key;
        char text_key[32];
        std::snprintf(text_key, sizeof text_key, "PILOT_MSG%02dA", keys[e.key].first);
        EXPECT_NE(std::string(text_lookup(text_key)).find(e.says), std::string::npos) << e.key << ": " << text_lookup(text_key);
    }
    language_free();
}

TEST_F(SoundData, SoundsPlayThroughTheDevice) {
    sndDevice dev(1);
    for (const char* name : {"LASER05.WAV", "CRUISER_ON1.WAV", "fe03.wav", "ZQV87CTO.WAV", "ZQV05ARO.WAV"}) {
        SCOPED_TRACE(name);
        // The buffer lives for one turn of the loop, so it is gone before dev, which is declared
        // outside.
        auto b = dev.CreateBuffer(name, 0);
        ASSERT_TRUE(b);
        ASSERT_NE(b->Sound(), nullptr) << b->LoadError();
        EXPECT_TRUE(b->IsNamed(name));
        b->SetVolume(1.0f);
        ASSERT_EQ(b->Play(0), kSndOk);
        // Room for 4410 stereo frames of two floats each.
        std::vector<float> out(2 * 4410);
        ASSERT_TRUE(sndDevice::Output()->render(out.data(), 4410));
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        // Well below full volume, as some sounds start softly; it only has to show that the file's
        // samples reach the output.
        EXPECT_GT(peak, 0.01f);
        // Stopped so that the next name's peak cannot come from this sound.
        b->Stop();
    }
}

TEST_F(SoundData, TheGameLayerStartsWithEveryPreloadedSample) {
    sound_init();
    ASSERT_NE(TheSoundSystem, nullptr);
    EXPECT_EQ(SoundEffectsOn, 1);
    // A sample that fails to load is still a buffer, as the missing-name test shows, so the
    // pointer alone proves little and Sound() is checked as well.
    for (sndBuffer* b : {SampleLaser05, SampleLaser05b, SampleLaser06, SampleExplodeSpace3, SampleExplodeSpace1,
                         SampleMissileLaunch1, SampleHitNoShield1, SampleHitShield1}) {
        ASSERT_NE(b, nullptr);
        EXPECT_NE(b->Sound(), nullptr) << b->Name() << ": " << b->LoadError();
        EXPECT_TRUE(b->Is3D()) << b->Name();
    }
    // Nothing has been started since sound_init, so this sound takes the first effect channel.
    sound_play_buffer(SampleExplodeSpace1, nullptr);
    EXPECT_TRUE(TheSoundSystem->Channel(kFirstEffectChannel).Active());
}

TEST_F(SoundData, AMissingNameGivesASilentBufferAndLeavesTheChannelFree) {
    sndDevice dev(1);
    auto b = dev.CreateBuffer("NO_SUCH_SOUND.WAV", kSnd3D);
    ASSERT_TRUE(b);  // the buffer exists, without sound
    EXPECT_EQ(b->Sound(), nullptr);
    EXPECT_EQ(b->LoadError(), "NO_SUCH_SOUND.WAV: not in the sound library RESLIB5A.RES");
    EXPECT_EQ(b->Play(0), kSndNoSound);
    // In the game layer: the silent buffer is cached, the start fails, the channel stays free.
    sound_init();
    size_t cached = TheSoundSystem->CacheSize();
    sound_play_effect("NO_SUCH_SOUND.WAV", nullptr, nullptr, 0, 1.0f);
    // Caching the silent buffer means the name has an entry from now on, although it can never
    // play.
    EXPECT_EQ(TheSoundSystem->CacheSize(), cached + 1);
    EXPECT_FALSE(TheSoundSystem->Channel(kFirstEffectChannel).Active());
    EXPECT_EQ(TheSoundSystem->FindFreeChannel(), kFirstEffectChannel);
    // A sound that exists must now get the very channel the failed start was offered, which shows
    // that nothing was left half occupied.
    sound_play_effect("BEEP12.WAV", nullptr, nullptr, 0, 1.0f);
    EXPECT_TRUE(TheSoundSystem->Channel(kFirstEffectChannel).Active());
}

// mkdata refuses what it cannot make, with a message that says why.
class SoundTables : public ::testing::Test {
protected:
    void SetUp() override {
        // Works on a copy of the whole data folder, so a test can overwrite the tables and leave
        // the source tree as it was. Both folders are new for each test.
        std::filesystem::copy((testsupport::source_dir() + "/data"), data.path(), std::filesystem::copy_options::recursive);
    }
    // Writes the log that output() reads, so run() has to come first; a second run replaces the
    // log of the first.
    int run(const std::string& env = "") { return run_mkdata(data.path(), game.path(), game / "mkdata.out", env); }
    std::string output() { return read_file(game / "mkdata.out"); }
    testsupport::TempDir data, game;
};

TEST_F(SoundTables, MissingToolsAreNamed) {
    // Only the shell's own folder: neither sox nor espeak-ng can be found.
    testsupport::TempDir empty;
    // mkdata itself still starts, because it is called by a path with slashes and needs no search
    // through PATH. Only the tools it looks for are missing.
    EXPECT_NE(run("PATH=" + empty.path()), 0);
    EXPECT_NE(output().find("sox is not installed"), std::string::npos) << output();
}

TEST_F(SoundTables, BadLinesAreRefused) {
    // The table to write, its contents, and a part of the message mkdata must print. The "a.wav is
    // made twice" case pairs A.WAV with a.wav, so names that differ only in case count as the same
    // file.
    struct Case {
        const char* file;
        const char* text;
        const char* message;
    } cases[] = {
        {"effects.txt", "A.WAV synth 1 sine 440 /tmp/x.wav\n", "\"/tmp/x.wav\" is not a sox effect argument"},
        {"effects.txt", "A.WAV synth 1 --help\n", "\"--help\" is not a sox effect argument"},
        {"effects.txt", "A.WAV\n", "a file name and sox effects expected"},
        {"effects.txt", "../A.WAV synth 1 sine 440\n", "is not a WAV file name"},
        {"effects.txt", "A.WAV synth 0.1 sine 440\na.wav synth 0.1 sine 440\n", "a.wav is made twice"},
        {"effects.txt", "A.WAV synth 0.1 nosuchsound 440\n", "A.WAV: sox failed"},
        {"voices.txt", "B.WAV en \"\"\n", "the line is empty"},
        {"voices.txt", "B.WAV en;rm \"Hello\"\n", "is not an espeak-ng voice"},
        {"voices.txt", "B{x}.WAV {x} \"Hello\"\n", "{x} is not a set named in the file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both tables are rewritten on each turn, the other one as empty, so the refusal can come
        // only from the line under test and not from one left by the case before.
        testsupport::write_file(data / "sounds/effects.txt", std::string(c.file) == "effects.txt" ? c.text : "");
        testsupport::write_file(data / "sounds/voices.txt", std::string(c.file) == "voices.txt" ? c.text : "");
        EXPECT_NE(run(), 0);
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
    }
}

}  // namespace
