// The binding tables: their defaults, lookups by mask, masks that are not in a table, and the restore.
#include <gtest/gtest.h>

#include "core/config/pcinput_bindings.h"

namespace {

// Checks the key and joystick binding tables through their set, get and default calls. The tables
// are global and outlive a test, so TearDown restores both sets of defaults and no test's changes
// reach the next one. Key and Joy turn the getters' output parameter into a return value, so that
// a lookup fits inside an EXPECT.
class BindingsTest : public ::testing::Test {
protected:
    void TearDown() override {
        PCINPUT_DefaultKeyBindings();
        PCINPUT_DefaultJoyBindings();
    }
    static uint32_t Key(uint32_t mask) {
        uint32_t code = 0;
        PCINPUT_GetKeyBinding(mask, &code);
        return code;
    }
    static uint32_t Joy(uint32_t mask) {
        uint32_t code = 0;
        PCINPUT_GetJoyBinding(mask, &code);
        return code;
    }
};

TEST_F(BindingsTest, DefaultsAreTheArrowsTheKeypadAndTheStick) {
    struct SRow {
        uint32_t mMask, mKey, mButton;
    };
    const SRow rows[] = {
        {ACTION_UP, 0xC8, BINDING_NONE},
        {ACTION_DOWN, 0xD0, BINDING_NONE},
        {ACTION_LEFT, 0xCB, BINDING_NONE},
        {ACTION_RIGHT, 0xCD, BINDING_NONE},
        {ACTION_JUMP, 0x50, 3},
        {ACTION_KICK, 0x4D, 4},
        {ACTION_PUNCH, 0x4B, 0},
        {ACTION_WEB, 0x48, 1},
        {ACTION_AIM, 0x47, 6},
        {ACTION_ZIPLINE, 0x51, 9},
        {ACTION_SWING, 0x49, 7},
        {ACTION_START, 0x1C, 11},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.mMask);
        EXPECT_EQ(Key(row.mMask), row.mKey);
        EXPECT_EQ(Joy(row.mMask), row.mButton);
    }
    EXPECT_EQ(KeyBindings.back().mMask, BINDING_END);
    EXPECT_EQ(JoyBindings.back().mMask, BINDING_END);
}

TEST_F(BindingsTest, SetChangesOnlyItsActionAndUnknownMasksChangeNothing) {
    PCINPUT_SetKeyBinding(ACTION_JUMP, 0x39);
    PCINPUT_SetKeyBinding(ACTION_KICK, 0x39);  // one key may drive two actions
    PCINPUT_SetJoyBinding(ACTION_WEB, 12);
    EXPECT_EQ(Key(ACTION_JUMP), 0x39u);
    EXPECT_EQ(Key(ACTION_KICK), 0x39u);
    EXPECT_EQ(Joy(ACTION_WEB), 12u);
    EXPECT_EQ(Key(ACTION_PUNCH), 0x4Bu);

    // Copied after the three changes above, so the loop further down compares against the changed
    // tables and not against the defaults.
    const SBindingTable keys = KeyBindings, joys = JoyBindings;
    // None of these names an action: 0x3 has two bits set, so a lookup that accepted any shared
    // bit could wrongly match it, and BINDING_END is the mask of the closing row, which must be
    // neither returned nor overwritten.
    for (uint32_t mask : {0x800u, 0x3u, BINDING_END, 0u}) {
        PCINPUT_SetKeyBinding(mask, 0x10);
        PCINPUT_SetJoyBinding(mask, 2);
        EXPECT_EQ(Key(mask), BINDING_NONE);
        EXPECT_EQ(Joy(mask), BINDING_NONE);
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(KeyBindings[i].mCode, keys[i].mCode);
        EXPECT_EQ(JoyBindings[i].mCode, joys[i].mCode);
    }

    PCINPUT_DefaultKeyBindings();
    PCINPUT_DefaultJoyBindings();
    EXPECT_EQ(Key(ACTION_JUMP), 0x50u);
    EXPECT_EQ(Joy(ACTION_WEB), 1u);
}

}  // namespace
