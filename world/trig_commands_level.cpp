// Trigger commands that steer the level as a whole: restarts and level flow, loading and dropping
// model files and code modules, clearing and hiding by box or by name, backgrounds, fog, colours,
// letterbox, push-backs and the suspend distance.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/file/file.h"
#include "core/modules/module.h"
#include "core/save/savegame.h"
#include "core/system/sys.h"
#include "core/util/utils.h"
#include "effects/screen.h"
#include "world/front_calls.h"
#include "render/dcrender.h"
#include "render/spool.h"
#include "render/text.h"
#include "render/wibble.h"
#include "world/base/hero_record.h"
#include "world/base/item.h"
#include "world/hud_state.h"
#include "world/trig_internal.h"

// Carries out the level-wide opcodes of a trigger script. Trig_RunLevelCommand reads an opcode's
// arguments from the STrigList in script order, acts on them and returns true, or returns false
// for an opcode it does not handle. Level changes leave through the end-code pointer in TrigFlow,
// and movies and restart names through FrontCalls hooks that are tested before use. Box commands
// loop over the boxes in the list and hand each to the Trig_ functions, which walk the global item
// lists and the environment region. mStop, tested after the reads, marks a list whose arguments
// ran out.
const char* ObjFileName = nullptr;
uint32_t SkyColour = 0;

namespace {
constexpr int32_t ENDCODE_COMPLETE = 3, ENDCODE_FAILED = 9;

// Does nothing while no end-code variable is attached, so level commands can run without a level
// loop to hear them.
void SetEndCode(int32_t code) {
    if (TrigFlow.mpEndCode) *TrigFlow.mpEndCode = code;
}
// Without an attached variable this answers 0, the same value LoadNewTrg takes to mean that no end
// has been set yet.
int32_t GetEndCode() { return TrigFlow.mpEndCode ? *TrigFlow.mpEndCode : 0; }
void ClearItemLists() {
    if (TrigFlow.mpClearItemLists) TrigFlow.mpClearItemLists();
}

// Both bounds are inclusive, so a point lying exactly on a face counts as inside.
bool Inside(const CVector& p, const CVector& min, const CVector& max) {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}
// Outside the box's range on each of the three axes.
bool OutsideEveryRange(const CVector& p, const CVector& min, const CVector& max) {
    return (p.x < min.x || p.x > max.x) && (p.z < min.z || p.z > max.z) && (p.y < min.y || p.y > max.y);
}
// The argument is the opposite of the stored bit: true clears HIDDEN, false sets it. The other
// flags are kept.
void SetHidden(CBody* p, bool visible) {
    if (visible)
        p->mFlags &= uint16_t(~CBody::BODYFLAG_HIDDEN);
    else
        p->mFlags |= CBody::BODYFLAG_HIDDEN;
}
// The two tests are not complements. A point beyond the box in x and y but within its z range
// passes neither, so both the inside and the outside form of a command leave it as it was.
bool AffectedByBox(const CVector& p, const CVector& min, const CVector& max, bool inside) {
    return inside ? Inside(p, min, max) : OutsideEveryRange(p, min, max);
}

const char* VisibleWord(bool v) { return v ? "Visible" : "Invisible"; }
const char* InsideWord(bool v) { return v ? "Inside" : "Outside"; }
// Turns fixed point with 12 fraction bits into plain units for the traces: 6144 prints as 1.5.
double Units(int32_t v) { return double(v) / 4096.0; }

// Whether SkipLib.txt lists the (lower-case) name; a missing or oversized file lists nothing.
bool SkipLibLists(const char* pName) {
    // The return value is the file's size, and 0 is taken as nothing to read. The size has to be
    // checked against ScratchBuffer before File_Read, which is given no limit.
    const uint32_t size = File_Open("SkipLib.txt");
    if (size == 0) return false;
    if (size >= SCRATCH_BUFFER_SIZE) {
        Sys_Assert("SkipLib.txt is larger than the scratch buffer; no name is skipped");
        return false;
    }
    File_Read(ScratchBuffer);
    // The read has to finish before the buffer is scanned.
    File_WaitIdle();
    // Only a whole word names the file: one longer than the name, or with a NUL in it, never does.
    const size_t nameLength = std::strlen(pName);
    size_t start = 0;
    // The loop runs one step past the data and supplies a newline there, so a last word without a
    // line end is still compared.
    for (uint32_t i = 0; i <= size; ++i) {
        const char c = i < size ? char(ScratchBuffer[i]) : '\n';
        if (c != '\r' && c != ' ' && c != '\t' && c != '\n') continue;
        const size_t length = i - start;
        // Two separators in a row, such as CR LF, give a word of length 0, which must not match
        // even an empty name.
        bool same = length > 0 && length == nameLength;
        // Only the file's side is lowered here, so the caller has to pass a name already in lower
        // case.
        for (size_t k = 0; same && k < length; ++k)
            same = char(std::tolower(ScratchBuffer[start + k])) == pName[k];
        if (same) return true;
        start = i + 1;
    }
    return false;
}

// Shared by the two restart opcodes, which differ only in the caption. The previous node is kept
// before Trig_SetRestart so that a real change can be told from a repeat.
void SetRestart(STrigList& l, bool caption) {
    const char* pName = Trig_ArgString(l);
    if (!pName) return;
    // Sys_Assert takes a message and no condition. It serves as the trace here, and execution
    // carries on after it.
    Sys_Assert("SetRestart = %s", pName);
    const uint16_t old = RestartNode;
    if (!Trig_SetRestart(pName)) return;
    // The first restart of a level and a repeat of the current one stay silent: no caption, and no
    // call to the store hook. Only a move from one restart node to a different one goes on.
    if (old == NO_TRIGNODE || old == RestartNode) return;
    if (caption) {
        Text_ClearAll();
        Text_AddCaption("Checkpoint", nullptr);
    }
    if (FrontCalls.mpStoreRestartName) FrontCalls.mpStoreRestartName();
}

// Naming the current level, in any letter case, asks for it again and gives ENDCODE_FAILED;
// another name gives ENDCODE_COMPLETE. The comparison must come before the copy below, which
// overwrites the name compared against.
void LoadNewTrg(STrigList& l) {
    const char* pName = Trig_ArgString(l);
    if (!pName) return;
    Sys_Assert("LoadNewTrg(%s)", pName);
    if (Utils_StringEqualNoCase(pName, GameState.LevelName)) {
        // The end code is read before the next line changes it. Carried state is restored only if
        // no end was already set and there is no MechList.
        if (GetEndCode() == 0 && !MechList && HeroCalls.mpRestoreCarriedState) HeroCalls.mpRestoreCarriedState();
        SetEndCode(ENDCODE_FAILED);
    } else {
        SetEndCode(ENDCODE_COMPLETE);
    }
    // A longer name is cut to the 8 characters the level name holds.
    Utils_CopyString(pName, GameState.LevelName, int32_t(sizeof GameState.LevelName));
    ClearItemLists();
}

// The boxes of a box command, each handed on with its trace.
template <typename F>
void ForEachBox(STrigList& l, F&& onBox) {
    // One pair of corners is reused for all boxes, and the callback gets references to it, so it
    // must not keep them after it returns.
    CVector min, max;
    while (Trig_ArgBox(l, &min, &max))
        onBox(min, max);
}

// The two words apply to all the boxes that follow. They are read as separate declarators because
// that fixes their order; as arguments of a single call they could be read in either order. Here
// which picks the target: 0 for scenery and baddies, 1 for baddies alone, otherwise environmental
// objects and power-ups.
void VisibilityInBox(STrigList& l, const char* pName, int32_t which) {
    const bool visible = Trig_ArgWord(l) != 0, inside = Trig_ArgWord(l) != 0;
    ForEachBox(l, [&](const CVector& min, const CVector& max) {
        Sys_Assert("%s (%f,%f,%f) - (%f,%f,%f), %s, %s", pName, Units(min.x), Units(min.y), Units(min.z), Units(max.x),
                   Units(max.y), Units(max.z), VisibleWord(visible), InsideWord(inside));
        if (which == 0) {
            Trig_SetVisibilityInBox(min, max, visible, inside);
        } else if (which == 1) {
            Trig_SetListVisibilityInBox(min, max, visible, inside, BaddyList);
        } else {
            Trig_SetListVisibilityInBox(min, max, visible, inside, EnvironmentalObjectList);
            Trig_SetListVisibilityInBox(min, max, visible, inside, PowerUpList);
        }
    });
}

// Arguments are a value, a count, padding to alignment, then that many 32-bit checksums. Each
// checksum names one environment item, and second selects which of its two push-back fields is
// written.
void SendPushback(STrigList& l, bool second) {
    const int16_t value = Trig_ArgSigned(l);
    const uint16_t n = Trig_ArgWord(l);
    Sys_Assert("SendPushback = %i", value);
    Trig_ArgAlign(l);  // the checksums are an aligned block, even when there are none
    for (uint16_t i = 0; i < n && !l.mStop; ++i) {
        const uint32_t checksum = Trig_ArgAlignedU32(l);
        // The read itself can run out of data, so the loop condition is not enough: without this
        // test the failed read's result would be looked up as a checksum.
        if (l.mStop) break;
        CBody* pItem = Spool_FindEnviroItem(checksum);
        if (!pItem) {
            Sys_Assert("Bad checksum in SENDPUSHBACK command");
            // An unknown checksum has already been consumed, so the remaining ones still line up
            // and are applied.
            continue;
        }
        (second ? pItem->mPushback2 : pItem->mPushback) = uint8_t(value);
    }
}
}  // namespace

// Counts the live items of one list that lie in the box and removes them. A non-zero kill uses the
// item's own Kill, while zero deletes the object outright. Items already dead are neither counted
// nor touched.
int32_t Trig_KillListInBox(const CVector& min, const CVector& max, CItem** ppList, int32_t kill) {
    int32_t count = 0;
    CItemWalk walk(*ppList);
    while (CItem* p = walk.Next()) {
        if (p->IsDead() || !Inside(p->mPos, min, max)) continue;
        ++count;
        if (kill)
            p->Kill();
        else
            delete p;
    }
    return count;
}

// The four active lists are killed through Kill, suspended items are deleted, and the result is
// the sum of both.
int32_t Trig_KillEverythingInBox(const CVector& min, const CVector& max) {
    int32_t n = 0;
    for (CItem** pp : {&BaddyList, &ControlBaddyList, &EnvironmentalObjectList, &PowerUpList})
        n += Trig_KillListInBox(min, max, pp, 1);
    return n + Trig_KillListInBox(min, max, &SuspendedList, 0);
}

void Trig_SetListVisibilityInBox(const CVector& min, const CVector& max, bool visible, bool inside, CItem* pList) {
    for (CItem* p = pList; p; p = p->Next()) {
        // The region index is range-checked before it indexes PSXRegions. Items whose region is
        // out of range or not usable keep their visibility.
        if (p->mRegion >= MAXPSXS || !PSXRegions[p->mRegion].mUsable) continue;
        if (AffectedByBox(p->mPos, min, max, inside)) SetHidden(p, visible);
    }
}

// Covers the scenery items of the environment region and then the baddies. Without a valid region
// or an EnviroList the scenery part is skipped, but the baddies are still handled.
void Trig_SetVisibilityInBox(const CVector& min, const CVector& max, bool visible, bool inside) {
    if (EnviroRegion >= 0 && EnviroRegion < MAXPSXS && EnviroList) {
        const SPSXRegion& r = PSXRegions[EnviroRegion];
        for (int32_t i = 0; i < r.mItemCount; ++i)
            if (AffectedByBox(r.mpItems[i].mPos, min, max, inside)) SetHidden(&r.mpItems[i], visible);
    }
    Trig_SetListVisibilityInBox(min, max, visible, inside, BaddyList);
}

// Builds numbered item names and looks each up by CRC: "Door" with 3 to 5 tries Door03, Door04 and
// Door05. Both ends are included, numbers with no item are passed over, and first greater than
// last does nothing.
void Trig_SetVisibilityByName(const char* pName, uint32_t first, uint32_t last, bool visible) {
    // These limits make the key fit: at most 12 characters, two digits and the terminator are 15
    // of its 16 bytes. Numbers above 99 would need a third digit.
    if (first > 99 || last > 99 || std::strlen(pName) >= 13) {
        Sys_Assert("Error");
        return;
    }
    char key[16];
    for (uint32_t n = first; n <= last; ++n) {
        std::snprintf(key, sizeof key, "%s%02u", pName, n);
        if (CBody* pItem = Spool_FindEnviroItem(Utils_StringCrc(key))) SetHidden(pItem, visible);
    }
}

// True means the opcode belongs here, not that it took effect: cases whose arguments ran out also
// return true. Commands with nothing to do still read their arguments, which moves the list past
// them.
bool Trig_RunLevelCommand(uint16_t op, STrigList& l) {
    switch (op) {
        case 2: {
            Sys_Assert("SetCheatRestarts");
            NumCheatRestarts = 0;
            bool reported = false;
            while (const char* p = Trig_ArgString(l)) {
                // An empty string closes the list of names.
                if (!*p) break;
                if (NumCheatRestarts >= MAXCHEATRESTARTS) {
                    if (!reported) Sys_Assert("Too many strings in SetCheatRestarts");
                    reported = true;
                    // Surplus names are still read up to the closing empty string, so the list
                    // ends up behind them. The message appears once per command.
                    continue;
                }
                Sys_Assert("\tCheatRestart[%i] = %s", NumCheatRestarts, p);
                CheatRestart[NumCheatRestarts++] = p;
            }
            return true;
        }
        case 140: SetRestart(l, true); return true;
        case 176: SetRestart(l, false); return true;
        case 190: {
            const uint16_t scene = Trig_ArgWord(l);
            if (l.mStop) return true;
            const uint16_t kind = Trig_GetNodeKind(l.mNode);
            // After a restart has been reached, the first movie asked for by an autoexec node is
            // skipped. Clearing RestartReached uses up that one exemption, so a later RunCinema
            // plays.
            if ((kind == NODE_AUTOEXEC || kind == NODE_AUTOEXEC2) && RestartReached) {
                Sys_Assert("RunCinema (ignored)");
                RestartReached = 0;
            } else {
                Sys_Assert("RunCinema(%i)", scene);
                if (FrontCalls.mpPlaySceneMovie) FrontCalls.mpPlaySceneMovie(scene);
            }
            return true;
        }
        case 158:
            Sys_Assert("EndLevel");
            SetEndCode(ENDCODE_COMPLETE);
            return true;
        case 181: LoadNewTrg(l); return true;
        case 302:
            EndLevelNode = Trig_ArgWord(l);
            Sys_Assert("EndLevelNode = %i", EndLevelNode);
            return true;
        case 150:
            Sys_Assert("TimeAttackComplete");
            if (FrontCalls.mpSetTimeAttackComplete) FrontCalls.mpSetTimeAttackComplete();
            return true;
        case 147:
            Trig_ArgWord(l);
            Sys_Assert("SetGameLevel");
            return true;
        case 305:
            Sys_Assert("KillEverything");
            ClearItemLists();
            return true;
        case 133:
            ForEachBox(l, [](const CVector& min, const CVector& max) {
                Sys_Assert("KillEverythingInBox (%f,%f,%f) - (%f,%f,%f)", Units(min.x), Units(min.y), Units(min.z),
                           Units(max.x), Units(max.y), Units(max.z));
                Trig_KillEverythingInBox(min, max);
            });
            return true;
        case 126: {
            char* pName = Trig_ArgString(l);
            if (!pName) return true;
            Sys_Assert("SpoolIn(%s)\r\n", pName);
            // Lowered in place, because SkipLibLists compares against a lower-case name. The
            // uint8_t cast keeps characters above 127 from reaching tolower as negative values,
            // which it does not accept.
            for (char* p = pName; *p; ++p)
                *p = char(std::tolower(uint8_t(*p)));
            // The skip list counts only while LowResTrigLoaded is false; otherwise SkipLib.txt is
            // not even opened.
            if (!LowResTrigLoaded && SkipLibLists(pName)) return true;
            Spool_PSX(pName, 0);
            // Polls the spooler at once only when the list runs as part of loading.
            if (l.mLoading) Spool_Poll();
            return true;
        }
        case 127:
            if (const char* p = Trig_ArgString(l)) {
                Sys_Assert("SpoolOut(%s)", p);
                Spool_UnloadPSX(p);
            }
            return true;
        case 128:
            if (const char* p = Trig_ArgString(l)) {
                Sys_Assert("SpoolEnv(%s)", p);
                Spool_PSX(p, 1);
                if (l.mLoading) Spool_Poll();
            }
            return true;
        case 129:
            Sys_Assert("SpoolLock");
            Spool_Poll();
            return true;
        case 110:
            Sys_Assert("ClearAllPSXs");
            Spool_ClearNonResidentRegions();
            return true;
        case 142:
            if (const char* p = Trig_ArgString(l)) {
                Sys_Assert("SetObjFile(%s)", p);
                // A copy: the name must outlive the trigger file it came from.
                static char name[33];
                // Keeps at most 32 characters plus the terminator. The buffer is static, so a
                // later SetObjFile changes the text behind the same ObjFileName pointer.
                std::snprintf(name, sizeof name, "%s", p);
                ObjFileName = name;
                ObjFileRegion = int8_t(Spool_FindPSX(p));
            }
            return true;
        case 189:
            if (const char* p = Trig_ArgString(l)) {
                Sys_Assert("SpoolCodeModule(%s)", p);
                Module_Load(p, 1);
            }
            return true;
        case 162:
            Sys_Assert("ClearAllCodeModules");
            Module_UnloadAll();
            return true;
        case 159:
            if (const char* p = Trig_ArgString(l)) Sys_Assert("SpoolMidi(%s)", p);
            return true;
        case 122:
            Sys_Assert("ClearOtherRegion (unimplemented)");
            Sys_Assert("Clear other region not done yet");
            return true;
        case 151:
            Trig_ArgWord(l);
            Sys_Assert("SetDualBufferSize (unimplemented)");
            return true;
        case 141: VisibilityInBox(l, "SetVisibilityInBox", 0); return true;
        case 192: VisibilityInBox(l, "SetBaddyVisibilityInBox", 1); return true;
        case 209: VisibilityInBox(l, "SetObjectVisibilityInBox", 2); return true;
        case 191: {
            const char* pName = Trig_ArgString(l);
            const uint16_t first = Trig_ArgWord(l), last = Trig_ArgWord(l), visible = Trig_ArgWord(l);
            // Tested before pName is used, since the string may be among the arguments that could
            // not be read.
            if (l.mStop) return true;
            Trig_SetVisibilityByName(pName, first, last, visible != 0);
            Sys_Assert("SetVisibilityByName: %s, %u, %u, %s", pName, first, last, visible ? "Visible" : "Invisible");
            return true;
        }
        case 193:
        case 194: SendPushback(l, op == 194); return true;
        case 166:
            OTPushback = Trig_ArgSigned(l);
            Sys_Assert("SetOTPushback = %i", OTPushback);
            return true;
        case 169:
            OTPushback2 = Trig_ArgSigned(l);
            Sys_Assert("SetOTPushback2 = %i", OTPushback2);
            return true;
        case 104:
            l.mFog[0] = Trig_ArgWord(l);
            l.mFog[1] = Trig_ArgWord(l);
            l.mFog[2] = Trig_ArgWord(l);
            Sys_Assert("Trigger file changes zYon plane!\r\n");
            Sys_Assert("SetFoggingParams");
            // The three values are written as they are read, so this flag is what tells whether
            // the set is complete.
            l.mFogSet = !l.mStop;
            return true;
        case 200: {
            const uint32_t high = Trig_ArgWord(l), low = Trig_ArgWord(l);
            Sys_Assert("SetFadeColor");
            // The colour comes as two 16-bit halves, high first: 0x0012 and 0x3456 make
            // 0x00123456. A short list leaves the old colour.
            if (!l.mStop) FogColour = (high << 16) + low;
            return true;
        }
        case 202: {
            const uint32_t high = Trig_ArgWord(l), low = Trig_ArgWord(l);
            Sys_Assert("SetSkyColor");
            if (l.mStop) return true;
            SkyColour = (high << 16) + low;
            // The sky colour doubles as the screen clear colour, and ClearColour has to be set
            // before Sys_SetClearColour is called.
            ClearColour = int32_t(SkyColour);
            Sys_SetClearColour();
            return true;
        }
        case 102:
        case 103:
            Sys_Assert(op == 102 ? "WaterEffectOn" : "WaterEffectOff");
            WaterEffectFlag = op == 102;
            return true;
        case 195: {
            const uint16_t size = Trig_ArgWord(l);
            Sys_Assert("WideScreen = %i", size);
            // The HUD offset takes the same value as the letterbox, so the two always change
            // together here.
            if (!l.mStop) LetterboxSize = HudOffsetY = size;
            return true;
        }
        case 170: {
            const uint16_t distance = Trig_ArgWord(l);
            Sys_Assert("SetSuspendDistance(%i)", distance);
            if (!l.mStop) SuspendDistance = distance;
            return true;
        }
        case 214:
            for (int i = 0; i < 5; ++i)
                Trig_ArgWord(l);
            Sys_Assert("NIghtSky (unimplemented)");
            return true;
        case 300: Sys_Assert("AllowSpeedup (unimplemented)"); return true;
        case 301: Sys_Assert("DisallowSpeedup (unimplemented)"); return true;
        // Nothing has been read from the list at this point, so the caller can still offer the
        // opcode to another handler.
        default: return false;
    }
}
