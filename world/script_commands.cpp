// The commands of baddy scripts: flow, waits, animation and visibility, sounds, effects, nodes and the
// requests a script makes of its class.
#include "core/movie/movie.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "core/system/play_flags.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "effects/screen.h"
#include "render/dcrender.h"
#include "render/spool.h"
#include "world/base/hero_record.h"
#include "world/camera.h"
#include "world/hud_state.h"
#include "world/script.h"
#include "world/trig.h"

namespace {
// Reads the condition's operands off the baddy's cursor as it tests, so the cursor stands after
// them whichever way the test goes. The default case takes whatever command is not listed, so
// callers must pass one of the C_IF codes.
bool IsConditionTrue(CBaddy* pBaddy, uint16_t command) {
    switch (command) {
        case C_IF_GREATER:
        case C_IF_LESS:
        case C_IF_EQUAL: {
            // Two statements fix the order of the reads: a is the first operand in the script and
            // b the second.
            const int32_t a = pBaddy->ReadValue();
            const int32_t b = pBaddy->ReadValue();
            return command == C_IF_GREATER ? a > b : command == C_IF_LESS ? a < b : a == b;
        }
        case C_IF_FLAGS_ALL: {
            const uint32_t mask = pBaddy->ReadWord();
            // Every bit of the mask must be set: flags 0x5 pass mask 0x4 but fail mask 0x6, where
            // only 0x4 is left. A zero mask passes.
            return (pBaddy->mScriptFlags & mask) == mask;
        }
        case C_IF_FLAGS_NONE: return (pBaddy->mScriptFlags & pBaddy->ReadWord()) == 0;
        case C_IF_CONTEST: return ElsewhenContest != 0;
        case C_IF_PLAYER_CEILING_CHECK: {
            // Both limits are read before the hero is looked at, so the cursor is right even with
            // no hero or no hook. They are signed: 0xFFFF reads as -1.
            const int16_t lo = int16_t(pBaddy->ReadWord());
            const int16_t hi = int16_t(pBaddy->ReadWord());
            return MechList && HeroCalls.mpCeilingCheck && HeroCalls.mpCeilingCheck(lo, hi);
        }
        default:  // C_IF_PLAYER_INVULNERABLE: what the hero's hits go by
            return HeroCalls.mpInvulnerable && HeroCalls.mpInvulnerable();
    }
}

// Tells PlanTimedWait whether there is motion to replay. Acceleration and spin count too, so a
// baddy at rest that is about to speed up is moving.
bool IsMoving(const CBaddy* p) {
    const CVector zero;
    return !(p->mVel == zero) || !(p->mLocalVel == zero) || !(p->mAccel == zero) || !(p->mSpin == CSVector()) ||
           !(p->mSpinAccel == CSVector());
}

// The members of BaddyList made by a node that the baddy's own node links to.
template <typename F>
void ForLinkedBaddies(const CBaddy* pBaddy, F f) {
    // A baddy without a node asks for node -1, not for the NO_NODE value.
    const SScriptNodeView own = Baddy_ReadNode(pBaddy->mNode == CItem::NO_NODE ? -1 : pBaddy->mNode);
    for (int32_t i = 0; i < own.mLinkCount; ++i) {
        // Link numbers are little-endian 16-bit values that start two bytes into the link data,
        // put together bytewise so alignment does not matter. Link 1 is bytes 4 and 5: 0x34, 0x12
        // give 0x1234.
        const uint16_t node = uint16_t(own.mpLinks[2 + 2 * i] | own.mpLinks[3 + 2 * i] << 8);
        // The next pointer is read after f has run, so f must not delete the baddy it is given or
        // take it out of the list.
        for (CItem* p = BaddyList; p; p = p->Next())
            if (p->mNode == node && (p->mItemFlags & CItem::ITEMFLAG_BADDY)) f(static_cast<CBaddy*>(p));
    }
}

// Gives the direction between two points with height left out. BLAST_PLAYER uses it for the push
// of its hit, which needs a direction even when both stand on the same spot.
CVector HorizontalUnit(const CVector& from, const CVector& to, int32_t facingYaw) {
    CVector d = to - from;
    d.y = 0;
    CVector out;
    if ((d.x >> 12) == 0 && (d.z >> 12) == 0) {
        // No horizontal distance: along the way the baddy faces (yaw 0 looks along -z).
        return CVector(-Math_Sin(facingYaw), 0, -Math_Cos(facingYaw));
    }
    // The vector is cut to whole units first, the same values the test above looked at, so a zero
    // vector does not reach the normalise.
    Vec_Normalise(d >> 12, out);
    return out;
}
}  // namespace

// The timed replay of the next n frames of motion on the two levels that want it (see the wait command).
void CBaddy::PlanTimedWait(int32_t n) {
    const int32_t level = Trig_GetLevelId();
    // A wait of 0 has to leave here, since the steps below divide by 2 * n.
    if ((level != 0x803 && level != 0x102) || n == 0) return;
    if (IsMoving(this)) {
        const CVector startPos = mPos;
        const CSVector startAngles = mAngles;
        const int32_t savedFrames = mFrames;
        // The turn is summed apart from mAngles, two frames of spin for each pass, and wrapped
        // each time.
        CSVector angles = mAngles;
        for (int32_t i = 0; i < n; ++i) {
            // Each pass moves the real baddy by a fixed two frames, so the plan does not depend on
            // the current frame rate. This is why the position, angles and mFrames are saved above
            // and put back below.
            mFrames = 2;
            Move();
            angles = (angles + mSpin * 2).WrapAngles();
        }
        mFrames = savedFrames;
        // Time is counted in frames, two for each unit of n. With n = 30 and a replay that covers
        // 60 units, the length is 60 and the step is 60 * 4096 / 60 = 4096, one unit a frame. The
        // end point is kept as well, because the division can drop a remainder.
        mTimedLength = 2 * n;
        mTimedElapsed = 0;
        mTimedFrom = startPos;
        mTimedTo = mPos;
        mTimedStep = (mPos - startPos) / (2 * n);
        mTimedAnglesFrom = startAngles;
        mTimedAnglesTo = angles;
        mTimedAnglesStep = (angles - startAngles) / (2 * n);
        // The replay only plans: the baddy goes back to where it stood, and the wait itself starts
        // from there.
        mPos = startPos;
        mAngles = startAngles;
    } else if (level == 0x102 && mType == PLATFORM) {
        // With no motion there is no path to store and only the elapsed count is set; a platform
        // on this level gets 40 more. For n = 30 that is 100 here against 60 in the case below.
        mTimedElapsed = 2 * n + 40;
    } else {
        mTimedElapsed = 2 * n;
    }
}

// Offers the command to the base set, then to the effect set. Each clears handled only in its
// default case, so the flag must be true before each call. A result of 1 lets the run go on to the
// next command; 0 ends it for now.
int32_t CBaddy::ExecuteCommand(uint16_t command) {
    bool handled = true;
    const int32_t r = ExecuteBaseCommand(command, handled);
    if (handled) return r;
    handled = true;
    const int32_t e = ExecuteEffectCommand(command, handled);
    if (handled) return e;
    Sys_Assert("Unknown script command");
    return 1;
}

// Cases read all their operands before they act on a skip or a missing target, because the next
// command is expected right where the cursor stops. A new case must do the same, and must leave
// handled alone.
int32_t CBaddy::ExecuteBaseCommand(uint16_t command, bool& handled) {
    const bool skipped = Baddy_CommandSkipped(this);
    switch (command) {
        case C_GOTO:
        case C_GOTO_WAIT: {
            const uint16_t n = ReadWord();
            // A jump with no valid target ends the script, as there is no sensible place to go on
            // from. The same holds for the two checks below.
            if (n >= MAX_BADDY_LABELS) {
                Sys_Assert("Label exceeds MAX_BADDY_LABELS");
                EndScript();
                return 0;
            }
            const uint8_t* p = mpLabels[n];
            if (!p) {
                Sys_Assert("C_GOTO to uninitialised label");
                EndScript();
                return 0;
            }
            // A label kept from other script bytes is caught here. A target equal to mpEnd is
            // allowed: a label may be the last thing in a script.
            if (p < mpCursor.mpBegin || p > mpCursor.mpEnd) {
                Sys_Assert("C_GOTO out of bounds");
                EndScript();
                return 0;
            }
            mpCursor.mpAt = p;
            // C_GOTO_WAIT yields after the jump, so a loop built on it makes one pass per run.
            // While a cut scene is skipped it acts as a plain C_GOTO.
            return command == C_GOTO || skipped;
        }
        case C_LABEL: {
            // The stored address lies after the label's number, so a goto lands on the command
            // that follows. A label is known only once it has been executed or found by
            // C_FIND_LABELS, which a forward jump therefore needs first.
            const uint16_t n = ReadWord();
            if (n >= MAX_BADDY_LABELS)
                Sys_Assert("Label exceeds MAX_BADDY_LABELS");
            else
                mpLabels[n] = mpCursor.mpAt;
            return 1;
        }
        case C_FIND_LABELS: {
            // Scans ahead word by word from the cursor, without parsing commands, up to C_END or
            // the end of the script. The cursor is then put back, so the scan has no effect but
            // the filled label table.
            const uint8_t* pSaved = mpCursor.mpAt;
            while (!ScriptAtEnd() && PeekWord() != C_END) {
                if (ReadWord() != C_LABEL) continue;
                const uint16_t n = ReadWord();
                if (n >= MAX_BADDY_LABELS)
                    Sys_Assert("Label exceeds MAX_BADDY_LABELS");
                else
                    mpLabels[n] = mpCursor.mpAt;
            }
            mpCursor.mpAt = pSaved;
            return 1;
        }
        case C_SET_SCRIPT_NODE: {
            // A node of the wrong kind leaves the present script running.
            const SScriptNodeView node = Baddy_ReadNode(ReadValue());
            if (node.mKind != NODE_SCRIPTPOINT && node.mKind != NODE_IDSCRIPTPOINT) {
                Sys_Assert("C_SET_SCRIPT_NODE for non SCRIPTPOINT and non IDSCRIPTPOINT node");
                return 1;
            }
            // The old labels point into the script being left, so they are dropped before the
            // cursor moves to the new one. The run goes on at once with the new script's first
            // word.
            for (const uint8_t*& pLabel : mpLabels)
                pLabel = nullptr;
            mpCursor = {node.mScript.data(), node.mScript.data() + node.mScript.size(), node.mScript.data()};
            return 1;
        }
        case C_YIELD: return 0;
        case C_ADD:
        case C_SUB: {
            // Marks where the variable's words begin. The result can only be stored after the
            // value operand is read, so those words are replayed later through ReplayVariable.
            const uint8_t* pVar = mpCursor.mpAt;
            const uint16_t variable = ReadWord();
            // A variable code has bit 0x2000 and lacks bit 0x4000: V_HEALTH, 0x2100, passes and
            // C_END, 0x4100, does not.
            if (!(variable & 0x2000) || (variable & 0x4000)) {
                Sys_Assert("Bad C_ADD syntax");
                ReadValue();  // the value word is an operand, never a command
                return 1;
            }
            const int32_t a = int16_t(GetVariable(variable));
            // Taken before the value is read, so the span covers the variable code and whatever
            // operands GetVariable read, but not the value.
            const std::span<const uint8_t> words(pVar, size_t(mpCursor.mpAt - pVar));
            const int32_t b = ReadValue();
            // The sum is cut to a signed 16-bit value, so 32767 + 1 is stored as -32768.
            ReplayVariable(words, int16_t(command == C_ADD ? a + b : a - b));
            return 1;
        }
        case C_IF_GREATER:
        case C_IF_LESS:
        case C_IF_EQUAL:
        case C_IF_FLAGS_ALL:
        case C_IF_FLAGS_NONE:
        case C_IF_CONTEST:
        case C_IF_PLAYER_CEILING_CHECK:
        case C_IF_PLAYER_INVULNERABLE:
            if (IsConditionTrue(this, command)) return 1;
            // The run goes on after a successful skip and stops when SkipFalseCondition returns
            // false. A true condition simply falls into its block, which is why C_ENDIF does
            // nothing.
            return SkipFalseCondition() ? 1 : 0;
        case C_ENDIF: return 1;
        case C_SET_MODEL: {
            if (const char* pName = ReadString()) SetModel(pName);
            return 1;
        }
        case C_CYCLE_ANIM: {
            // Read on its own line because C++ leaves the order of argument evaluation open; two
            // reads in one call could swap the operands.
            const int32_t anim = ReadWord();
            CycleAnim(anim, int16_t(ReadWord()));
            return 1;
        }
        case C_RUN_ANIM: RunAnim(ReadWord(), 0, -1); return 1;
        case C_SHOW: mFlags &= ~BODYFLAG_HIDDEN; return 1;
        case C_HIDE: mFlags |= BODYFLAG_HIDDEN; return 1;
        case C_DIE: Die(0); return 1;
        // Only mVel is cleared; local velocity, acceleration and spin carry on.
        case C_STOP: mVel.Clear(); return 1;
        case C_FOLLOW_GROUND:
            mGroundInterval = uint8_t(ReadWord());
            mGroundCount = 0;
            mRequests |= 0x04;
            return 1;
        case C_END_SCRIPT: mScriptRunning = 0; return 0;
        case C_WAIT: {
            // The count is read even when skipped, but then no countdown starts. PlanTimedWait
            // works from the motion set at this point, so a script must set its speeds before the
            // wait.
            const int32_t n = ReadValue();
            if (skipped) return 1;
            mCountdown = n;
            PlanTimedWait(n);
            return 0;
        }
        case C_WAIT_FOR_SIGNAL:
            if (skipped || (mSignalsSeen & 0x01)) return 1;
            // Steps back over its own two-byte code so the next run meets the same command again.
            // This works because the command has no operands. The signal bit is not cleared here,
            // so a later wait passes at once while it stays set.
            mpCursor.mpAt -= 2;
            return 0;
        case C_WAIT_UPDATES: {
            const int32_t n = ReadValue();
            if (skipped) return 1;
            mWaitUpdates = n;
            return 0;
        }
        case C_CUT_SCENE_ACTOR: mCutScene = 1; return 1;
        case C_SIGNAL_LINKS:
        case C_PULSE_LINKS: {
            const int32_t node = ReadValue();
            // A node without links has nothing to signal, and its links pointer is not passed on.
            if (!Baddy_ReadNode(node).mpLinks) return 1;
            if (command == C_SIGNAL_LINKS)
                Trig_SendSignal(Trig_GetLinksPointer(node));
            else
                Trig_SendPulseToLinks(Trig_GetLinksPointer(node));
            return 1;
        }
        case C_SIGNAL_NODE: {
            const int32_t node = ReadValue();
            // A negative kind means there is no such node. For a real one the signal goes to three
            // lists in turn: control baddies, baddies and environmental objects.
            if (Baddy_ReadNode(node).mKind < 0) return 1;
            Trig_SignalList(ControlBaddyList, node);
            Trig_SignalList(BaddyList, node);
            Trig_SignalList(EnvironmentalObjectList, node);
            return 1;
        }
        case C_PULSE_NODE: {
            const int32_t node = ReadValue();
            if (Baddy_ReadNode(node).mKind >= 0) Trig_SendPulseToNode(node);
            return 1;
        }
        case C_SHOW_LINKED:
        case C_SET_LINKED_FACE_A:
        case C_SET_LINKED_FACE_B: {
            // Read once, outside the callback: the callback runs once per linked baddy, perhaps
            // not at all, and a read in there would shift the cursor each time.
            const uint16_t v = ReadWord();
            ForLinkedBaddies(this, [&](CBaddy* p) {
                if (command == C_SHOW_LINKED) {
                    if (v)
                        p->mFlags &= ~BODYFLAG_HIDDEN;
                    else
                        p->mFlags |= BODYFLAG_HIDDEN;
                } else {
                    p->mFaceSub[command == C_SET_LINKED_FACE_A ? 0 : 1] = v;
                }
            });
            return 1;
        }
        case C_SET_FLAG20_HIDE:
            mScriptFlags |= 0x100000;
            mFlags |= BODYFLAG_HIDDEN;
            return 1;
        case C_SET_FLAG21: mScriptFlags |= 0x200000; return 1;
        case C_SET_FLAG22: mScriptFlags |= 0x400000; return 1;
        case C_REQUEST_01: mRequests |= 0x01; return 1;
        case C_REQUEST_02: mRequests |= 0x02; return 1;
        case C_REQUEST_08:
        case C_REQUEST_08B: mRequests |= 0x08; return 1;
        case C_REQUEST_10: mRequests |= 0x10; return 1;
        case C_REQUEST_20: mRequests |= 0x20; return 1;
        case C_REQUEST_40: mRequests |= 0x40; return 1;
        case C_SET_REQUEST_VALUE: mRequestValue = ReadWord(); return 1;
        case C_SET_SCRIPT_WORD: mScriptWord = ReadWord(); return 1;
        case C_SET_PARAMETER_BY_INDEX: {
            // The index gets its own statement so that it is read before the value.
            const int32_t index = ReadWord();
            SetParameterByIndex(index, ReadWord());
            return 1;
        }
        case C_SET_BADDY_FLAG25: mBaddyFlags |= BADDYFLAG_25; return 1;
        // This code and the ones below have no effect, but their operands are still read so the
        // next command starts at the right word.
        case 0x4293: ReadLongAligned(); return 1;
        case 0x4294:
        case 0x429D: return 1;
        case 0x4296:
        case 0x4297:
        case 0x42A2: ReadWord(); return 1;
        case 0x42B0: ReadString(); return 1;
        default: handled = false; return 1;
    }
}

// Works to the same contract as ExecuteBaseCommand. Only the sound and speech cases heed the skip;
// the other effects happen even while a cut scene is skipped. The hero may be null, and cases that
// use him check first.
int32_t CBaddy::ExecuteEffectCommand(uint16_t command, bool& handled) {
    const bool skipped = Baddy_CommandSkipped(this);
    CItem* pHero = MechList;
    switch (command) {
        case C_PLAY_LEVEL_SOUND:
        case C_PLAY_SOUND: {
            uint16_t id = ReadWord();
            if (skipped) return 1;
            // The 300 to 309 test must use the number as written, before the level bit goes in.
            // Level sound 305 (0x131) becomes 0xC131, and plain sound 305 becomes 0x4131.
            const uint16_t base = id;
            if (command == C_PLAY_LEVEL_SOUND) id |= 0x8000;
            if (base >= 300 && base <= 309) id |= 0x4000;
            DCSFX_Play(id, 0x2000, 0);
            return 1;
        }
        case C_PLAY_LEVEL_SOUND_AT:
        case C_PLAY_SOUND_AT: {
            uint16_t id = ReadWord();
            if (skipped) return 1;
            if (command == C_PLAY_LEVEL_SOUND_AT) id |= 0x8000;
            DCSFX_PlayPositional(id, mPos, 0);
            return 1;
        }
        case C_SPARKS: {
            const int32_t n = ReadWord();
            // With 200 bits alive the whole burst is dropped. The check is made once per command,
            // not once per spark.
            if (NumBits >= 200) return 1;
            // The spark settings are shared state, so they are set before the loop that creates
            // the sparks.
            Bit_SetSparkAngles(mAngles);
            Bit_SetSparkSpread(CVector(0x200, 0x1000, 0));
            Bit_SetSparkSize(1);
            Bit_SetSparkRGB(128, 128, 128);
            Bit_SetSparkFade(4, 4, 4);
            for (int32_t i = 0; i < n; ++i)
                new CSpark(mPos, 0x20, 0x2000, 0x20);
            return 1;
        }
        case C_STOP_MOVIE: Movie_Stop(); return 1;
        case C_CAMERA_SHAKE: {
            const int32_t n = ReadValue();
            // The script's values run the other way from Shake's: 0 gives 2, 1 gives 1, 2 gives 0,
            // and anything else gives 3.
            if (CameraList) static_cast<CCamera*>(CameraList)->Shake(n == 0 ? 2 : n == 1 ? 1 : n == 2 ? 0 : 3);
            return 1;
        }
        case C_SELECT_MOVIE: Movie_SelectTrack(ReadWord()); return 1;
        case C_EXPLOSION_AT_NODE:
        case C_EXPLOSION: {
            CVector at = mPos;
            if (command == C_EXPLOSION_AT_NODE) {
                const SScriptNodeView node = Baddy_ReadNode(ReadValue());
                // A node without a position leaves the explosion at the baddy.
                if (node.mHasPos) at = node.mPos;
            }
            const uint16_t kind = ReadWord();
            // Kinds 0 and 1 have no further operands and make nothing.
            if (kind == 0 || kind == 1) return 1;
            if (kind == 2) {
                // The middle of the three operands is read only to get past it, and f serves both
                // as a switch and as a value.
                const int32_t count = ReadValueLow();
                ReadWord();
                const uint16_t f = ReadWord();
                new CBitGroup(at, count, f != 0, f);
                return 1;
            }
            if (kind == 3) {
                int32_t w[9];
                for (int32_t& v : w)
                    v = ReadWord();
                // The tenth word is the scatter in whole units, applied to each axis separately.
                // With s = 10 the offset is Rand_Int(21) - 10, and the shift by 12 turns it into
                // position units.
                const int32_t s = ReadWord();
                for (int32_t* c : {&at.x, &at.y, &at.z})
                    *c += (Rand_Int(2 * s + 1) - s) << 12;
                new CBigExplosionPart(at, "expgrnd", w);
                return 1;
            }
            // The operands of an unknown kind cannot be told from commands: the script ends here.
            Sys_Assert("Bad explosion type");
            EndScript();
            return 0;
        }
        case C_SCREEN_FADE: {
            // Declarators in one declaration are evaluated left to right, so red, green and blue
            // are read in script order. Each is cut to its low byte.
            const int32_t r = ReadWord() & 0xFF, g = ReadWord() & 0xFF, b = ReadWord() & 0xFF;
            const int32_t frames = ReadWord();
            Screen_StartFade(r, g, b, frames, 0, ReadWord());
            return 1;
        }
        case C_SET_WATER_LEVEL: Script_RunCommandHandler(command, this); return 1;
        case C_CREATE_PICKUP: {
            // The array below fixes what an installed handler sees: type, flags, value, then
            // signed gravity. All four are read even with no handler installed.
            const int32_t type = ReadValue();
            const int32_t flags = ReadWord();
            const int32_t value = ReadWord();
            const int32_t gravity = int16_t(ReadWord());
            const int32_t operands[] = {type, flags, value, gravity};
            Script_RunCommandHandler(command, this, operands);
            return 1;
        }
        case C_SPEECH:
        case C_SPEECH_AT: {
            const uint16_t line = ReadWord(), variant = ReadWord();
            const int32_t priority = ReadWord();
            if (skipped) return 1;
            if (command == C_SPEECH)
                Speech_PlayItem(line, variant, priority);
            else
                Speech_Play(line, variant, 0, priority);  // the position is not used
            return 1;
        }
        case C_GLOW_BURST:
        case 0x42A8: {
            // The array's size is also the operand count of both codes, so changing it would shift
            // the cursor for the rest of the script.
            int32_t w[6];
            for (int32_t& v : w)
                v = ReadWord();
            Effects_GlowBurst(mPos, w);
            return 1;
        }
        case C_RUIN_ENV_ITEM: Effects_RuinEnvItem(ReadLongAligned()); return 1;
        case C_SEND_PUSHBACK: {
            const uint16_t kind = ReadWord();
            const int16_t value = int16_t(ReadWord());
            // The list of items ends with a zero checksum or with the script. An unknown checksum
            // is reported and passed over, so the rest of the list is still read and applied.
            while (!ScriptAtEnd()) {
                const uint32_t checksum = ReadLongAligned();
                if (checksum == 0) break;
                CBody* pBody = Spool_FindEnviroItem(checksum);
                if (!pBody) {
                    Sys_Assert("Bad checksum in C_SEND_PUSHBACK");
                    continue;
                }
                (kind == 1 ? pBody->mPushback : pBody->mPushback2) = uint8_t(value);
            }
            return 1;
        }
        case C_SET_WIDESCREEN: {
            const int32_t n = ReadWord();
            // The HUD offset takes the same value as the letterbox, so the two change together.
            LetterboxSize = n;
            HudOffsetY = n;
            return 1;
        }
        case C_ALLOW_TARGET_MODE: {
            const uint16_t n = ReadWord();
            if (HeroCalls.mpAllowTargetMode) HeroCalls.mpAllowTargetMode(n != 0);
            return 1;
        }
        case C_DEBRIS: {
            // The height is signed, in whole units, and is added to a copy of the position; the
            // baddy itself does not move.
            const int32_t height = int16_t(ReadWord());
            const uint32_t value = ReadLongAligned();
            Effects_Debris(CVector(mPos.x, mPos.y + (height << 12), mPos.z), value);
            return 1;
        }
        case C_THRAKUL_TENDRIL: Script_RunCommandHandler(command, this); return 1;
        case C_ELECTRIFY_PLAYER:
            if (pHero) Effects_Electrify(pHero);
            return 1;
        case C_UNELECTRIFY_PLAYER:
            if (pHero) Effects_StopElectrify(pHero);
            return 1;
        case C_BLAST_PLAYER: {
            // All four operands are read before the hero is looked for, so a missing hero does not
            // upset the cursor.
            const int32_t damage = ReadWord(), nearDist = ReadWord(), farDist = ReadWord();
            const uint16_t flag = ReadWord();
            if (!pHero) return 1;
            const int32_t d = Vec_Distance(mPos, pHero->mPos);
            // Past this point a distance beyond near means far is greater than near, so the
            // falloff below cannot divide by zero. With damage 100, near 100 and far 300, a hero
            // at 200 takes (300 - 200) * 100 / 200 = 50.
            if (d > farDist) return 1;
            HITINFO info;
            info.mFlags = 14;
            info.mKind = flag ? 9 : 8;
            // Full damage within near, falling off to nothing at far.
            info.mDamage = int16_t(d <= nearDist ? damage : (farDist - d) * damage / (farDist - nearDist));
            // Points from the baddy to the hero, or the way the baddy faces when they share a
            // spot.
            info.mDirection = HorizontalUnit(mPos, pHero->mPos, mAngles.y);
            pHero->Hit(&info);
            return 1;
        }
        case C_BOSSCAM_STATIONARY_RADIUS: {
            // Read as signed so that a negative radius can be told and refused; the old radius
            // then stays, as it does with no camera.
            const int32_t n = int16_t(ReadWord());
            if (!CameraList) return 1;
            if (n < 0) {
                Sys_Assert("bad value send to BossCamStationaryRadius");
                return 1;
            }
            BossCamStationaryRadius = n;
            return 1;
        }
        // Neither set knows the command, and ExecuteCommand reports it.
        default: handled = false; return 1;
    }
}
