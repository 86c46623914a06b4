// Races and castes with the sample language texts: the dump names every race by its text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/game_log.h"
#include "core/language.h"
#include "core/random.h"
#include "support/gamefix.h"
#include "support/mkdata_suite.h"
#include "world/alliance.h"
#include "world/info_services.h"

namespace {

class SampleRaceNames : public testsupport::MkdataSuite {};

TEST_F(SampleRaceNames, DumpShowsTheLanguageNames) {
    // Without the built data the rest means nothing, so the test stops here and shows what mkdata
    // printed.
    ASSERT_EQ(status_, 0) << mkdata_output();
    testsupport::ScopedCwd cwd(dir_->path());
    language_clear();
    ASSERT_TRUE(language_load(0));
    {
        // The dump is written only while a log is open, so alliance_init must run inside this
        // block.
        testsupport::CapturedLog log(1);
        kvl::srand(3);
        alliance_init();
    }
    const std::string dump = testsupport::read_file(dir_->path() + "/alliance.txt");
    // Names are right-aligned in 15 columns: "Terran" has 6 letters and so gets 9 spaces. The
    // leading newline ties each match to the start of a row.
    for (const char* name : {"\n  Multinational:", "\n         Terran:", "\n       Gammulan:", "\n       Galaxian:",
                             "\n     Unexplored:"})
        EXPECT_NE(dump.find(name), std::string::npos) << name;
    EXPECT_STREQ(caste_names[kCasteEarthcom], "Earthcom");
    EXPECT_STREQ(caste_names[22], "Any caste");
    EXPECT_STREQ(post_names[1], "Chief Engineer");
    std::remove((dir_->path() + "/alliance.txt").c_str());
    // Freed last, after the name tables have been read.
    language_free();
}

}  // namespace
