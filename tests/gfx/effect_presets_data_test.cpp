// The sample effect presets that mkdata writes into the game folder read back with every typed
// getter the effects use.
#include <gtest/gtest.h>

#include "gfx/ParamFile.h"
#include "support/mkdata_suite.h"

namespace {

class SampleEffectPresets : public testsupport::MkdataSuite {
protected:
    void TearDown() override { ParamFile::Clear(); }
};

TEST_F(SampleEffectPresets, GameFolderPresetsLoad) {
    ASSERT_EQ(status_, 0) << mkdata_output();
    testsupport::ScopedCwd cwd(dir_->path());
    ASSERT_TRUE(ParamFileLoad("KVLSFX.INI"));
    ParamFile pf;
    const ParamSection* wave = pf.FindSection("magellan", "ShockWave", "reactor");
    ASSERT_NE(wave, nullptr);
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
