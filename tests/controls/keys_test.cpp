// Key codes of the flight keys: the scan entry's modifier bits add Shift, Alt and Ctrl.
#include <gtest/gtest.h>

#include "controls/controls.h"
#include "controls/screen_shot.h"

namespace {

TEST(KeyCodes, ModifierBitsOfTheScanEntry) {
    struct Case {
        int32_t entry;
        int code;
    } const cases[] = {
        {0, 0},
        {34 * 256 + 'g', 34},
        {(1 << 16) | (34 * 256 + 'G'), 34 + kKeyShift},
        {(1 << 17) | (16 * 256 + 'q'), 16 + kKeyAlt},
        {(1 << 18) | (34 * 256 + 'g'), kKeyScreenShot},
        {(1 << 16) | (1 << 18) | (34 * 256 + 'G'), 34 + kKeyShift + kKeyCtrl},
    };
    for (const Case& c : cases) EXPECT_EQ(key_code_from_scan_entry(c.entry), c.code) << std::hex << c.entry;
}

}  // namespace
