// The training branch of the shell: the control type, the training menu and the choice screens that fix
// one mission, and in high-score mode the same screens leading to each mission's records.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/input/pad.h"
#include "core/math/matrix.h"
#include "core/system/sys.h"
#include "frontend/front.h"
#include "frontend/menu.h"
#include "frontend/pcmenu.h"
#include "frontend/shell/shell_internal.h"
#include "frontend/training/training.h"
#include "render/hud_draw.h"
#include "render/spool.h"
#include "render/text.h"

// Choices are kept in globals, and the mission table is searched against them. Shell_Training
// resets them to -1 and runs the top menu; RunPath then opens the choice screens of the picked
// kind, each a RunChoice that stores one value in one global. Reach compares those values with the
// rows of TrainingMissions and either hands back a row index or shows the records of the rows that
// fit. Order matters: for time attack the time must be chosen before the opponent screen, which
// reads TrainingTimeLimit. The control type screen and its icon stand apart from this path and set
// KidModeControls.
int32_t TrainingEnemy = -1;
int32_t TrainingCourse = -1;
int32_t TrainingArena = -1;
int32_t TrainingCollection = -1;

namespace {
constexpr const char* LOCKED_NAME = "? ? ? ?";
// Masks tested against GameState.Characters by the opponent screen. The bit positions 15 and 18
// equal the rows of the same two characters in the Character table in viewers.cpp.
constexpr uint32_t CHARACTER_GEKKARMAN = 1u << 15, CHARACTER_XENOFORM = 1u << 18;

// The text is not owned. The screens here pass string literals, which outlive the menu.
struct SLine {
    int32_t mX, mY;
    const char* mpText;
};
// mValue is what RunChoice stores in the caller's global, so it has to be a value that the mission
// rows are compared with, not merely the entry's position.
struct SChoice {
    std::string mText;
    int32_t mValue = 0;
    std::vector<SLine> mLines;  // the description while the entry is selected
    // mRed changes only the colour; mRefused is what stops the entry from being accepted.
    // RunChoice treats them separately, so a locked entry needs both.
    bool mRed = false, mRefused = false;
};

// Uses whatever font, colour and alignment are current, so the caller sets these first.
void PrintLines(const std::vector<SLine>& lines) {
    for (const SLine& l : lines)
        Text_Print(l.mX, l.mY, l.mpText);
}

const char* ChoiceTitle(bool highScores) { return highScores ? "High Scores" : "training"; }

// The pattern every choice screen shares; true with *pGlobal set when a choice was made.
bool RunChoice(const char* pScreen, bool highScores, const std::vector<SChoice>& choices,
               const std::vector<SLine>& heading, int32_t* pGlobal) {
    // Back, a return to the title and a quit all leave with chosen still false and *pGlobal
    // untouched, so the caller must test the result before using the global.
    Shell_NoteScreen(pScreen);
    Front_UseNormalFont();
    CMenu* pMenu = new CMenu(256, 0, 0, 256, 256, 16);
    for (const SChoice& c : choices)
        pMenu->AddEntry(c.mText.c_str());
    // Red is set by entry index, so this has to follow the loop that adds the entries.
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].mRed) pMenu->SetRedText(int32_t(i));
    pMenu->CentreVertically();
    pMenu->CreateZoomBox(0);
    bool chosen = false;
    for (;;) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawBackground();
        Shell_DrawScreenTitle(128, ChoiceTitle(highScores));
        pMenu->Draw();
        // The heading and description wait until the menu is ready, and high-score mode leaves
        // them out altogether.
        if (!highScores && pMenu->IsReady()) {
            Front_UseMenuFont();
            Front_UseMenuFontColours();
            Text_SetAlign(0);
            PrintLines(heading);
            // The selection is checked against the list before it is used as an index, here and
            // again on accept.
            if (pMenu->mSelected < choices.size()) PrintLines(choices[pMenu->mSelected].mLines);
            Front_UseNormalFont();
            Front_UseNormalFontColours();
        }
        PcMenu_DrawCursor();
        Shell_EndFrame();
        Pad_Poll();
        // Tested straight after the poll, so a return to the title wins over a Back or accept read
        // in the same frame.
        if (ReturnToTitle) break;
        CheckForPadUnplugged();
        Front_UseNormalFont();
        pMenu->Update();
        if (Shell_MenuBack()) {
            Shell_PlaySound(SHELL_SOUND_BACK);
            break;
        }
        if (Shell_MenuAccepted(*pMenu) && pMenu->mSelected < choices.size()) {
            const SChoice& c = choices[pMenu->mSelected];
            // A refused entry only makes its sound; the loop carries on and the player stays on
            // this screen.
            if (c.mRefused) {
                Shell_PlaySound(SHELL_SOUND_REFUSED);
            } else {
                // The accepting press is cleared so that the screen opened next does not take it
                // as its own.
                Shell_ClearPress(SHELL_PAD_START);
                Shell_ClearPress(SHELL_PAD_JUMP);
                Shell_PlaySound(SHELL_SOUND_ACCEPT);
                *pGlobal = c.mValue;
                chosen = true;
                break;
            }
        }
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    // Every break in the loop lands here, so the menu is freed once whichever way the screen ends.
    CMenu_Delete(pMenu);
    Shell_LeaveScreen();
    return chosen;
}

// A record counts as present when the first character of the top entry's initials is not zero. The
// index is not checked, so callers must rule out -1 first.
bool HasRecord(int32_t mission) { return TrainingRecords.Records[mission][0].Initials[0] != 0; }

// The last mission of the kind, arena and opponent (and for time attack the chosen time), or -1.
int32_t FindOpponentMission(int32_t kind, int32_t arena, int32_t enemy) {
    // The scan does not stop at the first hit, so with several matching rows the highest index
    // wins, just as Reach keeps the last row that fits.
    int32_t found = -1;
    for (int32_t i = 0; i < TRAINING_MISSIONS; ++i) {
        const STrainingMission& m = TrainingMissions[i];
        if (m.Kind != kind || m.Arena != arena || m.Enemy != enemy) continue;
        // Without the time, the other time's records would decide whether this opponent shows.
        if (kind == TRAINING_TIME_ATTACK && m.TimeLimit != TrainingTimeLimit) continue;
        found = i;
    }
    return found;
}
}  // namespace

// The stored value is the number of seconds itself, because Reach compares TrainingTimeLimit
// directly with a row's TimeLimit. Zip-line offers 30 or 90, time attack 60 or 120.
bool Shell_ChooseTrainingTime(bool highScores, bool zipLine) {
    std::vector<SChoice> c(2);
    if (zipLine) {
        c[0] = {"30 seconds", 30, {{256, 170, "collect as many coins as"}, {256, 182, "possible in 30 seconds!"}}};
        c[1] = {"90 seconds", 90, {{256, 170, "collect as many coins as"}, {256, 182, "possible in 90 seconds!"}}};
    } else {
        c[0] = {"60 seconds",
                60,
                {{256, 170, "eliminate as many opponents as"}, {256, 182, "possible in 60 seconds!"}}};
        c[1] = {"120 seconds",
                120,
                {{256, 170, "eliminate as many opponents as"}, {256, 182, "possible in 120 seconds!"}}};
    }
    return RunChoice("Shell_ChooseTrainingTime", highScores, c,
                     {{256, 60, "select the amount of time in"}, {256, 72, "which you wish to train!"}},
                     &TrainingTimeLimit);
}

// The values 0 and 1 are compared with a row's Arena, and RunPath passes the chosen one on to the
// opponent screen.
bool Shell_ChooseTrainingArena(bool highScores) {
    const std::vector<SChoice> c = {
        {"combat room", 0, {{256, 170, "this area is an enclosed room"}, {256, 182, "that vantor trains in!"}}},
        {"building top", 1, {{256, 170, "this area is located on top of a"}, {256, 182, "new york building top!"}}}};
    return RunChoice("Shell_ChooseTrainingArena", highScores, c, {{256, 60, "select which area to train in!"}},
                     &TrainingArena);
}

// Stores 0 to 2 for the three courses, matched with a row's Course; the names shown count from 1.
bool Shell_ChooseSpeedCourse(bool highScores) {
    const std::vector<SChoice> c = {{"speed training 1", 0, {{256, 185, "first speed training course!"}}},
                                    {"speed training 2", 1, {{256, 185, "second speed training course!"}}},
                                    {"speed training 3", 2, {{256, 185, "third speed training course!"}}}};
    return RunChoice("Shell_ChooseSpeedCourse", highScores, c, {{256, 60, "select which area to train in!"}},
                     &TrainingCourse);
}

// Here the stored value is a mission kind, not an index. RunPath branches on it: item hunt goes
// straight to its missions, zip-line asks for a time first.
bool Shell_ChooseCollectionMode(bool highScores) {
    const std::vector<SChoice> c = {
        {"item hunt",
         TRAINING_ITEM_HUNT,
         {{256, 170, "collect all of the coins as quickly as"}, {256, 182, "possible to get the best time!"}}},
        {"zip-line training",
         TRAINING_ZIP_LINE,
         {{256, 157, "collect as many coins as possible to"},
          {256, 169, "get the highest score! Drop from the"},
          {236, 181, "ceiling then zip-line up and be careful"},
          {256, 193, "not to touch the electrical floor!"},
          {256, 205, ""}}}};
    return RunChoice("Shell_ChooseCollectionMode", highScores, c,
                     {{256, 60, "select a collection mode to train in!"}}, &TrainingCollection);
}

// An opponent whose unlock bit is missing can still show through its record. Without a record it
// appears as question marks with no description and is refused. With one, its name is shown: in
// high-score mode it can be opened, while for play it stays red and refused. For time attack the
// record looked up is the one for the time just chosen.
bool Shell_ChooseTrainingEnemy(bool highScores, uint8_t kind, uint8_t arena) {
    struct SOpponent {
        const char* mpName;
        const char* mpLine1;
        const char* mpLine2;
        uint32_t mUnlockBit;  // 0: always open
    };
    static constexpr SOpponent OPPONENTS[4] = {
        {"henchman", "the henchmen are on the lookout for", "vantor and armed with two hand guns!", 0},
        {"thug", "the thugs are high-tech bank robbers", "armed with laser guns!", 0},
        {"gekkarman", "the gekkarmen are a fierce result", "of a twisted experiment!", CHARACTER_GEKKARMAN},
        {"xenoform", "the xenoforms are created from", "thrakul's alien xenoform!", CHARACTER_XENOFORM}};
    std::vector<SChoice> c;
    // The loop index becomes the stored value and is compared with a row's Enemy, so the order of
    // OPPONENTS must follow the mission table's opponent numbers.
    for (int32_t e = 0; e < 4; ++e) {
        const SOpponent& o = OPPONENTS[e];
        SChoice choice{o.mpName, e, {{256, 185, o.mpLine1}, {256, 200, o.mpLine2}}};
        if (o.mUnlockBit && !(GameState.Characters & o.mUnlockBit)) {
            const int32_t mission = FindOpponentMission(kind, arena, e);
            if (mission < 0) Sys_Assert("Mission not found");
            // The sign test comes first, so a mission that was not found counts as unrecorded and
            // never indexes the records with -1.
            const bool recorded = mission >= 0 && HasRecord(mission);
            if (!recorded) {
                choice.mText = LOCKED_NAME;
                choice.mLines.clear();
            }
            if (!highScores || !recorded) choice.mRed = choice.mRefused = true;
        }
        c.push_back(std::move(choice));
    }
    return RunChoice("Shell_ChooseTrainingEnemy", highScores, c,
                     {{256, 57, "select the type of opponent"}, {256, 69, "you wish to train against!"}},
                     &TrainingEnemy);
}

// Shows one mission's records until Back, a return to the title or a quit. Accept does nothing
// here.
void Shell_ShowRecord(int32_t mission) {
    Shell_NoteScreen("Shell_ShowRecord");
    Shell_EndFrame();
    // An index outside the table returns before the record box is made, so nothing is left to
    // free.
    if (mission < 0 || mission >= TRAINING_MISSIONS) return;
    const STrainingMission& m = TrainingMissions[mission];
    // The box lives in a global for as long as the screen runs. It is deleted below and the
    // pointer set back to null, so no stale box stays reachable afterwards.
    pRecordBox = new CRecordBox(117, 80, &m);
    for (;;) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawBackground();
        Shell_DrawScreenTitle(128, "High Scores");
        Front_UseMenuFont();
        Text_SetAlign(0);
        Text_SetColour(96, 96, 96);
        Text_Print(256, 65, m.Name);
        Front_UseNormalFont();
        Front_UseNormalFontColours();
        pRecordBox->Update();
        PcMenu_DrawCursor();
        Shell_EndFrame();
        Pad_Poll();
        if (ReturnToTitle) break;
        CheckForPadUnplugged();
        if (Shell_MenuBack()) {
            Shell_PlaySound(SHELL_SOUND_BACK);
            break;
        }
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    delete pRecordBox;
    pRecordBox = nullptr;
    Pad_Flush(nullptr);
}

// Builds the level name from the two bytes of the id. 0x0503 gives high 5 and low 3, hence
// "l5a3_t"; 0x1001 gives high 16, and 16 + 81 = 97 is 'a', hence "laa1_t". Letters begin at a high
// byte of 16, and the low byte has to be 0 to 9 to give a digit. Six characters and the NUL fit in
// the nine bytes.
void Shell_TrainingLevelName(uint16_t missionId, char (&out)[9]) {
    const int32_t high = missionId >> 8, low = missionId & 0xff;
    const char level = char(high < 10 ? '0' + high : high + 81);
    std::snprintf(out, sizeof out, "l%ca%c_t", level, char('0' + low));
}

namespace {
// A null line is skipped when drawn, which lets a kind have fewer than three lines.
struct STrainingKind {
    const char* mpText;
    const char* mpLines[3];
};
// Shell_Training passes the selected row to RunPath as the kind, so the first four rows must stay
// in step with the TRAINING_ constants in its switch. The last row takes the default case, which
// covers both collection kinds.
constexpr STrainingKind KINDS[5] = {
    {"time attack",
     {"train your fighting skills. eliminate as", "many opponents as possible within the", "selected amount of time!"}},
    {"survival mode",
     {"train your survival skills. try to", "dodge and avoid your opponents for", "as long as you can!"}},
    {"speed training",
     {"train your web slinging abilities. try", "to arrive at the destination point as", "quickly as possible!"}},
    {"target practice",
     {"Train your web shot! Eliminate the bad", "guys without hitting Vantor's friends!",
      "One point per foe. minus one per friend!"}},
    {"item collection", {"train your item collecting abilities.", "collect the pickups as quickly as possible!", nullptr}},
};

// Reaches every row that fits: in high-score mode each one's records are shown, else the last is chosen.
template <typename Fits>
void Reach(bool highScores, int32_t* pMission, Fits fits, CMenu* pMenu = nullptr) {
    // If no row fits, *pMission keeps its value. In high-score mode it is never written, so it
    // stays at -1 and the loops in RunPath offer their screens again.
    for (int32_t i = 0; i < TRAINING_MISSIONS; ++i) {
        if (!fits(TrainingMissions[i])) continue;
        if (highScores) {
            Shell_ShowRecord(i);
            // The record screen has been drawn in between, so the caller's menu gets a fresh zoom
            // box after each one.
            if (pMenu) pMenu->CreateZoomBox(0);
        } else {
            *pMission = i;
        }
        // Without this test a quit during one record would still open the next one.
        if (ReturnToTitle || Shell_QuitSeen()) return;
    }
}

bool Leaving() { return ReturnToTitle || Shell_QuitSeen(); }

// Each nested loop is one level of screens. Back on an inner screen ends its loop and shows the
// outer choice again; Back on the outermost falls through to the training menu. A mission index of
// 0 or more means the choice is complete, and the tests after Reach unwind all levels at once.
void RunPath(int32_t kind, bool hs, int32_t* pM, CMenu* pMenu) {
    switch (kind) {
        case TRAINING_TIME_ATTACK:
            while (!Leaving() && Shell_ChooseTrainingTime(hs, false)) {
                // Time attack passes arena 0, so the record lookup on the opponent screen
                // considers only rows with that arena.
                while (!Leaving() && Shell_ChooseTrainingEnemy(hs, TRAINING_TIME_ATTACK, 0)) {
                    Reach(hs, pM, [](const STrainingMission& m) {
                        return m.Kind == TRAINING_TIME_ATTACK && m.TimeLimit == TrainingTimeLimit &&
                               m.Enemy == TrainingEnemy;
                    });
                    if (*pM >= 0) return;
                }
                if (*pM >= 0) return;
            }
            break;
        case TRAINING_SURVIVAL:
            while (!Leaving() && Shell_ChooseTrainingArena(hs)) {
                while (!Leaving() && Shell_ChooseTrainingEnemy(hs, TRAINING_SURVIVAL, uint8_t(TrainingArena))) {
                    Reach(hs, pM, [](const STrainingMission& m) {
                        return m.Kind == TRAINING_SURVIVAL && m.Arena == TrainingArena && m.Enemy == TrainingEnemy;
                    });
                    if (*pM >= 0) return;
                }
                if (*pM >= 0) return;
            }
            break;
        case TRAINING_SPEED:
            // There is no loop here, so in high-score mode the player comes back to the training
            // menu after a course's records, not to the course list.
            if (!Shell_ChooseSpeedCourse(hs)) return;  // the menu's box is only made again after a course
            Reach(hs, pM, [](const STrainingMission& m) {
                return m.Kind == TRAINING_SPEED && m.Course == TrainingCourse;
            });
            break;
        case TRAINING_TARGETS:
            Reach(hs, pM, [](const STrainingMission& m) { return m.Kind == TRAINING_TARGETS; }, pMenu);
            break;
        default:
            while (!Leaving() && Shell_ChooseCollectionMode(hs)) {
                if (TrainingCollection == TRAINING_ITEM_HUNT) {
                    Reach(hs, pM, [](const STrainingMission& m) { return m.Kind == TRAINING_ITEM_HUNT; });
                    if (*pM >= 0) return;
                    // Reached in high-score mode after the records, or when no row fitted; the
                    // collection screen is then shown again.
                    continue;
                }
                while (!Leaving() && Shell_ChooseTrainingTime(hs, true)) {
                    Reach(hs, pM, [](const STrainingMission& m) {
                        return m.Kind == TRAINING_ZIP_LINE && m.TimeLimit == TrainingTimeLimit;
                    });
                    if (*pM >= 0) return;
                }
                if (*pM >= 0) return;
            }
            break;
    }
    if (!Leaving()) pMenu->CreateZoomBox(0);
}
}  // namespace

// Returns 1 with GameState.LevelName filled in when a mission was chosen. High-score mode, Back, a
// return to the title and a quit all give 0 and leave the level name alone.
int32_t Shell_Training(int32_t highScores) {
    Shell_Assert("Shell_Training");
    Shell_NoteScreen("Shell_Training");
    const bool hs = highScores != 0;
    // Clears the choices of an earlier visit, so no screen can match rows against old values.
    TrainingTimeLimit = TrainingEnemy = TrainingCourse = TrainingArena = TrainingCollection = -1;
    Front_UseNormalFont();
    CMenu* pMenu = new CMenu(256, 0, 0, 256, 256, 16);
    for (const STrainingKind& k : KINDS)
        pMenu->AddEntry(k.mpText);
    pMenu->CentreVertically();
    pMenu->CreateZoomBox(0);
    int32_t mission = -1, titleX = 0;
    // In high-score mode mission stays -1, so this loop ends only through one of its breaks.
    while (mission < 0) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawBackground();
        Shell_DrawScreenTitle(titleX, ChoiceTitle(hs));
        pMenu->Draw();
        if (!hs && pMenu->IsReady() && pMenu->mSelected < 5) {
            Front_UseMenuFont();
            Front_UseMenuFontColours();
            Text_SetAlign(0);
            Text_Print(256, 60, "select the type of training!");
            const STrainingKind& k = KINDS[pMenu->mSelected];
            for (int32_t i = 0; i < 3; ++i)
                if (k.mpLines[i]) Text_Print(256, 180 + 12 * i, k.mpLines[i]);
            Front_UseNormalFont();
            Front_UseNormalFontColours();
        }
        PcMenu_DrawCursor();
        Shell_EndFrame();
        titleX = Front_EaseTo(titleX, 128);
        Pad_Poll();
        if (ReturnToTitle) break;
        CheckForPadUnplugged();
        Front_UseNormalFont();
        pMenu->Update();
        if (Shell_MenuBack()) {
            Shell_ClearPress(SHELL_PAD_KICK);
            Shell_PlaySound(SHELL_SOUND_BACK);
            break;
        }
        if (Shell_MenuAccepted(*pMenu) && pMenu->mSelected < 5) {
            Shell_ClearPress(SHELL_PAD_START);
            Shell_ClearPress(SHELL_PAD_JUMP);
            Shell_PlaySound(SHELL_SOUND_ACCEPT);
            // The choice screens draw their title at 128, so a title still sliding in is put there
            // now and does not start from the side again on return.
            titleX = 128;
            RunPath(pMenu->mSelected, hs, &mission, pMenu);
            Shell_NoteScreen("Shell_Training");
            if (Leaving()) break;
            // Skips Shell_FrameTail because start dates from before the choice screens ran. The
            // loop condition ends the menu if a mission was found.
            continue;
        }
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    CMenu_Delete(pMenu);
    Shell_LeaveScreen();
    if (mission < 0 || hs) return 0;
    Shell_TrainingLevelName(TrainingMissions[mission].MissionId, GameState.LevelName);
    GameState.RestartName[0] = 0;
    return 1;
}

// Draws nothing unless all five frames and their textures are there, so the icon never appears in
// part for lack of a frame. The pieces keep their sizes; squash only moves them.
void Shell_DrawKidIcon(const uint8_t* pAnim, int32_t x, int32_t y, int32_t arms, int32_t squash) {
    if (!pAnim) return;
    STexAnimFrame f[5]{};
    for (int32_t i = 0; i < 5; ++i)
        if (!Hud_GetAnimFrame(pAnim, i, &f[i]) || !f[i].mpTexture) return;
    // With a frame 40 high, squash 256 puts the top at y - 40 and squash 128 at y - 20, so a
    // smaller value sinks the whole icon towards y.
    const int32_t s = f[1].mSprite.mHeight * squash / 256;
    const int32_t y0 = y - s;
    const auto piece = [&](int32_t n, int32_t px, int32_t py, int32_t w, int32_t h) {
        if (STexQuadPrim* pQuad = Hud_NewTexturedQuadAt(&f[n], px, py))
            Hud_DrawTexturePolyRect(2.0f, pQuad, &f[n], px, py, w, h, 0);
    };
    piece(0, x + 8, y0 + 7, 28, 27);
    piece(1, x + 2, y0 + 34, 36, 26);
    // Frame 2 is one pose of the arm; frames 3 and 4 together make the other.
    if (!arms) {
        piece(2, x - 6, y0 + 16, 14, 18);
    } else {
        piece(3, x - 12, y0 + 17, 20, 18);
        piece(4, x - 34, y0 + 13, 22, 12);
    }
}

// Returns 1 once a type is settled and 0 on Back, a return to the title or a quit. Standard
// returns at once; kid mode first plays the icon's exit.
int32_t Shell_ChooseTrainingControlType() {
    Shell_Assert("Shell_ChooseTrainingControlType");
    Shell_NoteScreen("Shell_ChooseTrainingControlType");
    Front_UseNormalFont();
    CMenu* pMenu = new CMenu(256, 0, 0, 256, 256, 16);
    pMenu->AddEntry("kid mode");
    pMenu->AddEntry("standard");
    pMenu->CentreVertically();
    pMenu->SetSelected(1);
    pMenu->CreateZoomBox(0);
    const uint8_t* pKiddy = Spool_FindPSXAnim("kiddy");
    int32_t y = 0, q = 256, p = 0, titleX = 0, result = 0;
    bool leaving = false;
    // One step of the icon's dip; true once it is over. From p = 0 the calls reach 400, 800, 1200,
    // 1600 and 2000, with q falling from 256 towards 128 and rising again. The sixth passes 2048,
    // the half turn, and returns true. Later calls keep returning true with q at 256 until p is
    // set back to 0.
    const auto dip = [&] {
        p += 400;
        if (p <= 2048) {
            q = 256 - ((Math_Sin(p) * 128) >> 12);
            return false;
        }
        p = 2048;
        q = 256;
        return true;
    };
    for (;;) {
        const uint32_t start = Shell_BeginFrame();
        Shell_DrawKidIcon(pKiddy, 330, y, pMenu->mSelected == 0 && !leaving, q);
        Shell_DrawBackground();
        Shell_DrawScreenTitle(titleX, "control type");
        pMenu->Draw();
        if (pMenu->IsReady()) {
            Front_UseMenuFont();
            Front_UseMenuFontColours();
            Text_SetAlign(0);
            Text_Print(256, 168, "select type of control");
            Front_UseNormalFont();
            Front_UseNormalFontColours();
        }
        PcMenu_DrawCursor();
        Shell_EndFrame();
        titleX = Front_EaseTo(titleX, 128);
        Text_UpdateMessages();
        if (!leaving) {
            y += 15;
            // The icon drops 15 a frame and is held at 144 from the tenth. The dip then plays
            // once; further calls change nothing visible because p stays at its end.
            if (y > 144) {
                y = 144;
                dip();
            }
        } else if (dip()) {
            // The rise starts only after the dip is over. From 144 it takes eleven steps of 15 to
            // get below -15, ending at -21, and only then is the result 1.
            y -= 15;
            if (y < -15) {
                result = 1;
                break;
            }
        }
        // No input is read during the exit, so the choice cannot change or be taken twice. A quit
        // still ends the loop, with result 0.
        if (!leaving) {
            Pad_Poll();
            if (ReturnToTitle) break;
            CheckForPadUnplugged();
            Front_UseNormalFont();
            pMenu->Update();
            if (Shell_MenuAccepted(*pMenu) && pMenu->mSelected < 2) {
                Shell_ClearPress(SHELL_PAD_START);
                Shell_ClearPress(SHELL_PAD_JUMP);
                const bool kid = pMenu->mSelected == 0;
                KidModeControls = kid ? 1 : 0;
                Shell_PlaySound(SHELL_SOUND_ACCEPT);
                if (!kid) {
                    result = 1;
                    break;
                }
                leaving = true;
                // Restarts the dip for the exit, and y is set to the resting height in case the
                // icon was still dropping when kid mode was accepted.
                p = 0;
                y = 144;
            } else if (Shell_MenuBack()) {
                Shell_ClearPress(SHELL_PAD_KICK);
                Shell_PlaySound(SHELL_SOUND_BACK);
                break;
            }
        }
        Shell_FrameTail(start);
        if (Shell_QuitSeen()) break;
    }
    CMenu_Delete(pMenu);
    Shell_ClearItemLists();
    Shell_LeaveScreen();
    Shell_StopSpeech();
    return result;
}
