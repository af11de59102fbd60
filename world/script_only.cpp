// The script-only baddy: an invisible object of ControlBaddyList that runs one script, with commands
// of its own for level sounds, smoke jets, the compass, repelling baddies and cut scenes.
#include "core/sound/dcsfx.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/reader.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "world/base/hero_record.h"
#include "world/hud_state.h"
#include "world/script.h"
#include "world/trig.h"
#include "world/world_services.h"

// Places an invisible control object and runs one script for it until the script ends. The create
// function bounds the data to the object's node; the constructor takes the placement from the
// front and starts the script on the rest, in that order because commands use mPos. Update then
// either counts down a wait or lets the script go on from its cursor, and ExecuteCommand handles
// this object's own commands, passing others to the base class. Sounds, the smoke jet and the
// compass target that commands start are ended by the destructor.
CScriptOnlyBaddy::CScriptOnlyBaddy(std::span<const uint8_t> data, uint16_t node) {
    if (data.size() >= PLACEMENT) {
        ReadPosition(data.data());
        ReadRotation(data.data() + 12);
    } else {
        Sys_Assert("Script object data too short");
    }
    mFlags |= BODYFLAG_HIDDEN;
    mItemFlags &= ~ITEMFLAG_TARGETABLE;
    AddToList(&ControlBaddyList);
    mRadius = 0;
    mType = SCRIPTONLYBADDY;
    mNode = node;
    mScriptRunning = 1;
    RunScriptFrom(data.size() >= PLACEMENT ? data.subspan(PLACEMENT) : std::span<const uint8_t>());
}

// Deleting a null jet does nothing, so no test is needed. The compass target is cleared only if
// this object's script has set one, which leaves the panel alone otherwise.
CScriptOnlyBaddy::~CScriptOnlyBaddy() {
    RemoveFromList(&ControlBaddyList);
    mppOwnerList = nullptr;
    StopSound();
    delete Jet();
    mJet = SMemHandle{};
    if (mScriptFlags & SCRIPTFLAG_COMPASS) Panel_ClearCompassTarget();
}

// Zeroing mVoices keeps a stop command followed by the destructor from stopping the same voices
// twice.
void CScriptOnlyBaddy::StopSound() {
    if (mVoices) DCSFX_Stop(mVoices);
    mVoices = 0;
}

void CScriptOnlyBaddy::Update() {
    // The copy is taken before bit 0 is cleared, so mSignalsSeen still shows a signal that this
    // update consumes.
    mSignalsSeen = mSignals;
    if (mSignals & 0x01) {
        mSignals &= ~0x01;
        ++mSignalCount;
        if (mScriptFlags & SCRIPTFLAG_COMPASS) CompassPulse = 300;
    }
    if (!mScriptRunning) {
        Die(0);
        return;
    }
    if (Baddy_CommandSkipped(this)) {
        mCountdown = 0;
        mWaitUpdates = 0;
    }
    // The countdown runs out before the update wait is touched, and the script goes on only in an
    // update that finds both at zero. With mCountdown 5 and mFrames 2, three updates leave 3, 1
    // and 0, and the fourth runs the script.
    if (mCountdown != 0)
        mCountdown = mCountdown > mFrames ? mCountdown - mFrames : 0;
    else if (mWaitUpdates != 0)
        --mWaitUpdates;
    else
        RunScriptFromCursor();
    const uint32_t frame = *WorldServices.mpLevelFrameCount;
    if ((mScriptFlags & SCRIPTFLAG_REPEL) && (frame & 3) == 0 && ScriptRepelHook) ScriptRepelHook(this, mRepelRange);
    // A period of -1 means no position updates, and 0 has to be kept out of the modulo. The cast
    // turns other negative values into long periods: -2 becomes 65534 frames.
    if (mSoundPeriod != -1 && mSoundPeriod != 0 && frame % uint32_t(uint16_t(mSoundPeriod)) == 0)
        DCSFX_UpdatePositional(mVoices, mPos, 0);
}

CSmokeJet* CScriptOnlyBaddy::Jet() { return static_cast<CSmokeJet*>(Mem_GetHandlePtr(mJet)); }

// The texture is the Misc group's either way; the start commands differ only in the jet's protection.
void CScriptOnlyBaddy::StartSmokeJet(bool protect) {
    // All six operands are read before the test for an existing jet, so a refused command still
    // leaves the cursor at the next one. w[1] is fixed and takes no script word.
    int32_t w[7];
    w[0] = ReadWord();
    w[1] = 0xFFFF;
    for (int32_t i = 2; i < 6; ++i)
        w[i] = ReadWord();
    w[6] = ReadWord() & 0xFF;
    if (Jet()) {
        Sys_Assert("C_SMOKEJET_ON command with existing jet");
        return;
    }
    CSmokeJet* pJet = new CSmokeJet(mPos, mAngles, w[0], uint16_t(w[1]), uint16_t(w[2]), w[3], w[4], w[5],
                                    uint8_t(w[6]));
    if (!pJet) return;
    if (protect) pJet->mProtected = 1;
    mJet = Mem_MakeHandle(pJet);
}

int32_t CScriptOnlyBaddy::ExecuteCommand(uint16_t command) {
    switch (command) {
        case C_START_LEVEL_SOUND:
        case C_START_SOUND: {
            uint16_t id = ReadWord();
            if (command == C_START_LEVEL_SOUND) id |= 0x8000;
            StopSound();
            mVoices = DCSFX_Play(id, 0x2000, 0);
            mSoundPeriod = -1;
            return 1;
        }
        case C_START_LEVEL_SOUND_AT:
        case C_START_SOUND_AT: {
            uint16_t id = ReadWord();
            const int16_t period = int16_t(ReadWord());
            if (command == C_START_LEVEL_SOUND_AT) id |= 0x8000;
            StopSound();
            mVoices = DCSFX_PlayPositional(id, mPos, 0);
            mSoundPeriod = period;
            return 1;
        }
        case C_STOP_SOUND: StopSound(); return 1;
        case C_SMOKEJET_ON: StartSmokeJet(true); return 1;
        case C_SMOKEJET2_ON: StartSmokeJet(false); return 1;
        case C_SMOKEJET_OFF:
            if (!Jet()) {
                Sys_Assert("C_SMOKEJET_OFF command with no jet");
                return 1;
            }
            delete Jet();
            mJet = SMemHandle{};
            return 1;
        case 0x4503: Sys_Assert("No longer supported"); return 1;
        case C_MOVE_TO_PLAYER:
            if (MechList) mPos = MechList->mPos;
            return 1;
        case C_COMPASS_TARGET:
            Panel_SetCompassTarget(mPos);
            mScriptFlags |= SCRIPTFLAG_COMPASS;
            return 1;
        case C_REPEL_XENOFORMS:
            mScriptFlags |= SCRIPTFLAG_REPEL;
            mRepelRange = int16_t(ReadWord());
            return 1;
        case C_IGNORE_PLAYER_INPUT: {
            const int32_t n = ReadWord();
            if (HeroCalls.mpIgnoreInput) HeroCalls.mpIgnoreInput(n);
            return 1;
        }
        case C_CUT_SCENE: {
            // The script continues after the list's closing {0, 0x00FF}; a list without one ends the script.
            const std::span<const uint8_t> rest(mpCursor.mpAt, size_t(mpCursor.mpEnd - mpCursor.mpAt));
            const size_t size = Trig_CutSceneSize(rest);
            if (size == 0) {
                mpCursor.mpAt = mpCursor.mpEnd;
                return 1;
            }
            // The cursor moves even when no start function is connected. The span handed over
            // includes the closing pair and points into the script's own bytes.
            mpCursor.mpAt += size;
            if (HeroCalls.mpStartCutScene) HeroCalls.mpStartCutScene(rest.first(size));
            return 1;
        }
        default: return CBaddy::ExecuteCommand(command);
    }
}

void CScriptOnlyBaddy::SetVariable(uint16_t variable) { CBaddy::SetVariable(variable); }

// The data is cut at the end of the node, so the script cannot read into the next one. A node too
// short for the placement gives null here, before the constructor's own length test.
CItem* ScriptOnlyBaddy_Create(const uint8_t* pData, uint16_t node) {
    std::span<const uint8_t> data;
    if (!Trig_GetNodeTail(node, pData, &data)) {
        Sys_Assert("SCRIPTONLYBADDY data does not lie in node %i", node);
        return nullptr;
    }
    if (data.size() < CScriptOnlyBaddy::PLACEMENT) {
        Sys_Assert("SCRIPTONLYBADDY data of node %i runs past the node", node);
        return nullptr;
    }
    return new CScriptOnlyBaddy(data, node);
}
