// The sample effect presets that mkdata writes into the game folder read back with every typed
// getter the effects use, and each loads into an effect of its class and saves again with every
// key it had.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gfx/ParamFile.h"
#include "gfx/zqSpecialFX.h"
#include "support/mkdata_suite.h"

namespace {

// Loads the preset file generated by mkdata and checks it in two ways. One test looks up a few
// known sections and reads typed values from them. The other takes each preset through an effect
// object, loading it, saving it under a new group and comparing the saved keys with the first
// ones. Both change into the generated folder before loading, and both use the parameter store
// behind ParamFile, which is shared, so the fixture clears it after each test.
class SampleEffectPresets : public testsupport::MkdataSuite {
protected:
    void TearDown() override { ParamFile::Clear(); }
};

TEST_F(SampleEffectPresets, GameFolderPresetsLoad) {
    ASSERT_EQ(status_, 0) << mkdata_output();
    testsupport::ScopedCwd cwd(dir_->path());
    ASSERT_TRUE(ParamFileLoad("KVLSFX.INI"));
    ParamFile pf;
    // The group is asked for in lower case here and in capitals further down, and both spellings
    // have to be found.
    const ParamSection* wave = pf.FindSection("magellan", "ShockWave", "reactor");
    ASSERT_NE(wave, nullptr);
    // The starting values differ from the expected ones (0 against 48, true against false), so a
    // getter that leaves its output alone fails the test.
    int segments = 0;
    float outer = 0;
    bool transform = true;
    pf.GetInt(wave, "NRSegments", segments);
    pf.GetFloat(wave, "OuterScaleSpeed", outer);
    pf.GetBool(wave, "UseTransform", transform);
    EXPECT_EQ(segments, 48);
    EXPECT_FLOAT_EQ(outer, 42.0f);
    EXPECT_FALSE(transform);
    EXPECT_STREQ(pf.GetString(wave, "Texture"), "shock7.tga");

    const ParamSection* ring = pf.FindSection("MAGELLAN", "SparkRing", "Breakup");
    ASSERT_NE(ring, nullptr);
    Vector3 axis1;
    pf.GetVector(ring, "Axis1", axis1);
    EXPECT_FLOAT_EQ(axis1.x, 0.0f);
    EXPECT_FLOAT_EQ(axis1.z, 1.0f);
    EXPECT_NE(pf.FindSection("icmk2", "Sparks", "GunHit"), nullptr);
    EXPECT_NE(pf.FindSection("STATION", "ShockWave", "Dock"), nullptr);
}

}  // namespace

namespace {

// An effect of the class that carries a type name, placed at the origin.
std::unique_ptr<SpecialEffect> effect_of(const std::string& type) {
    // Tries each type number until its name matches exactly. The caller owns the new effect; an
    // unknown name gives null.
    for (int t = 0; t < EFFECT_TYPE_COUNT; ++t)
        if (type == EffectTypeName(t)) return std::unique_ptr<SpecialEffect>(NewEffectOfType(t, Vector3(0, 0, 0)));
    return nullptr;
}

// Values read back equal: numbers (and the numbers of vectors) within rounding, booleans by
// meaning, texts without regard to case.
bool same_value(const std::string& a, const std::string& b) {
    auto numbers = [](const std::string& s) {
        std::vector<double> out;
        const char* p = s.c_str();
        while (*p) {
            char* end = nullptr;
            const double v = std::strtod(p, &end);
            // No number starts here, so one character is skipped and the scan goes on. In this way
            // "0, 0, 1" yields three numbers.
            if (end == p) {
                ++p;
                continue;
            }
            out.push_back(v);
            p = end;
        }
        return out;
    };
    const std::vector<double> x = numbers(a), y = numbers(b);
    if (!x.empty() && x.size() == y.size()) {
        // The tolerance grows with the value: 0.001 up to a size of 1, and 0.042 for 42.
        for (size_t i = 0; i < x.size(); ++i)
            if (std::fabs(x[i] - y[i]) > 1e-3 * std::max(1.0, std::fabs(x[i]))) return false;
        return true;
    }
    auto lower = [](std::string s) {
        // tolower needs a value in the range of unsigned char, so a negative char is converted
        // first.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    return lower(a) == lower(b);
}

TEST_F(SampleEffectPresets, EveryPresetSurvivesALoadAndSaveWithEveryKey) {
    ASSERT_EQ(status_, 0) << mkdata_output();
    testsupport::ScopedCwd cwd(dir_->path());
    ASSERT_TRUE(ParamFileLoad("KVLSFX.INI"));
    struct Preset {
        std::string group, type, name;
        std::vector<std::pair<std::string, std::string>> keys;
    };
    // The presets are copied out before any is saved, because SaveParams adds groups to the same
    // store the loops walk through.
    std::vector<Preset> presets;
    for (const auto& c : ParamFile::Categories())
        for (const auto& g : c->groups)
            for (const auto& s : g->sections) {
                Preset p{c->name, g->name, s->name, {}};
                for (const auto& v : s->values) p.keys.emplace_back(v->name, v->value);
                presets.push_back(std::move(p));
            }
    std::set<std::string> classes;
    EffectList list;  // takes the children and companions the effects make
    list.Add(new SpecialEffect(0, Vector3(), 0, nullptr, EFFECT_MANUAL, 0));
    ParamFile pf;
    for (const Preset& p : presets) {
        SCOPED_TRACE(p.group + "." + p.type + "." + p.name);
        std::unique_ptr<SpecialEffect> e = effect_of(p.type);
        ASSERT_NE(e, nullptr);
        classes.insert(p.type);
        ASSERT_EQ(e->LoadParams(p.group.c_str(), p.name.c_str()), 0);
        // Saving under a new group name keeps the loaded section out of the comparison: a key that
        // is found there must have been written by SaveParams.
        const std::string copy = "copy of " + p.group;
        ASSERT_EQ(e->SaveParams(copy.c_str(), p.name.c_str()), 0);
        const ParamSection* saved = pf.FindSection(copy.c_str(), p.type.c_str(), p.name.c_str());
        ASSERT_NE(saved, nullptr);
        // Checks in one direction only: each original key must come back, while additional keys
        // written by the effect are accepted.
        for (const auto& [key, value] : p.keys) {
            const char* back = pf.GetString(saved, key.c_str());
            ASSERT_NE(back, nullptr) << key;
            EXPECT_TRUE(same_value(value, back)) << key << ": " << value << " came back as " << back;
        }
        // Empties the list of what this preset's effect made while that effect itself, held by e,
        // still exists; the next preset does not inherit them.
        list.Clear();
    }
    // A preset of every class the engine builds.
    EXPECT_EQ(classes, (std::set<std::string>{"Manual", "Sparks", "SparkRing", "Smoke", "Blood", "BloodSplat", "Laser",
                                              "Electricity", "ShockWave", "ShockWave3D"}));
}

}  // namespace
