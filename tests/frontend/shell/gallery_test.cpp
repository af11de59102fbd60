// The gallery menu: the default code's entry, the refused default, and the storyboards closed until the
// game has been completed.
#include "tests/frontend/shell/shell_fixture.h"

namespace {
constexpr const char* GALLERY = "Shell_Gallery";
class GalleryTest : public CShellTest {};
}  // namespace

TEST_F(GalleryTest, TheDefaultCodeSelectsItsEntryAndAnyOtherTheFirst) {
    // The gallery's own code and SHELL_SPECIAL name no entry of this menu, so both open on the
    // first, the character viewer. Storyboards are left to the next test, because their result
    // depends on GameCompleted.
    const std::pair<int32_t, int32_t> rows[] = {{SHELL_CHARACTERVIEWER, SHELL_CHARACTERVIEWER},
                                                {SHELL_COMICS, SHELL_COMICS},
                                                {SHELL_COVERS, SHELL_COVERS},
                                                {SHELL_GALLERY, SHELL_CHARACTERVIEWER},
                                                {SHELL_SPECIAL, SHELL_CHARACTERVIEWER}};
    for (const auto& [code, result] : rows) {
        ReleaseKeys();
        Screens.clear();
        Taps = {{GALLERY, 1, KEY_RETURN}};
        EXPECT_EQ(Shell_Gallery(code), result) << code;
    }
}

TEST_F(GalleryTest, StoryboardsAreRefusedUntilTheGameIsCompleted) {
    struct SRow {
        uint8_t completed;
        int32_t result;
        std::vector<int32_t> sounds;
    };
    // Not completed: Return at poll 1 is refused, the menu stays open and Escape at poll 3 leaves,
    // hence two sounds. Completed: Return ends the menu at once, so the Escape tap goes unused and
    // leaves no sound.
    const SRow rows[] = {{0, SHELL_BACK, {SHELL_SOUND_REFUSED, SHELL_SOUND_BACK}},
                         {1, SHELL_STORYBOARDS, {SHELL_SOUND_ACCEPT}}};
    for (const SRow& row : rows) {
        ReleaseKeys();
        Screens.clear();
        Sounds.clear();
        GameState.GameCompleted = row.completed;
        Taps = {{GALLERY, 1, KEY_RETURN}, {GALLERY, 3, KEY_ESCAPE}};
        EXPECT_EQ(Shell_Gallery(SHELL_STORYBOARDS), row.result);
        EXPECT_EQ(Sounds, row.sounds);
        // One entry shows that the refusal did not open the gallery a second time.
        EXPECT_EQ(Screens, (std::vector<std::string>{GALLERY}));
    }
}
