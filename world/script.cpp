// The baddy script interpreter: the bounded cursor, the run, script nodes, conditions and variables.
#include <cstring>

#include "core/movie/movie.h"
#include "core/probe/utils_probe.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "render/spool.h"
#include "world/script.h"
#include "world/trig.h"
#include "world/world_services.h"

uint8_t CutSceneSkipped = 0;
uint8_t& CutSceneSkipRequest = CutSceneSkipped;

namespace {
bool IsCondition(uint16_t w) { return w >= C_IF_GREATER && w <= C_IF_PLAYER_INVULNERABLE; }
}  // namespace

bool Baddy_CommandSkipped(const CBaddy* pBaddy) {
    return pBaddy->mType == SCRIPTONLYBADDY && pBaddy->mCutScene && CutSceneSkipRequest;
}

uint16_t CBaddy::PeekWord() const {
    if (ScriptAtEnd()) return C_END;
    return uint16_t(mpCursor.mpAt[0] | mpCursor.mpAt[1] << 8);
}

uint16_t CBaddy::ReadWord() {
    if (ScriptAtEnd()) {
        // An operand past the data: the run stops at the end instead.
        mpCursor.mpAt = mpCursor.mpEnd;
        return 0;
    }
    const uint16_t w = PeekWord();
    mpCursor.mpAt += 2;
    return w;
}

int32_t CBaddy::ReadValue() {
    const uint16_t w = ReadWord();
    if (w & 0x2000) return int16_t(GetVariable(w));
    return w;
}

int32_t CBaddy::ReadValueLow() {
    const uint16_t w = ReadWord();
    if ((w & 0x2000) && !(w & 0x8000)) return int16_t(GetVariable(w));
    return w;
}

uint32_t CBaddy::ReadLongAligned() {
    const uintptr_t a = reinterpret_cast<uintptr_t>(mpCursor.mpAt);
    const size_t pad = (4 - (a & 3)) & 3;
    if (size_t(mpCursor.mpEnd - mpCursor.mpAt) < pad + 4) {
        mpCursor.mpAt = mpCursor.mpEnd;
        return 0;
    }
    const uint8_t* p = mpCursor.mpAt + pad;
    mpCursor.mpAt = p + 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

const char* CBaddy::ReadString() {
    const uint8_t* p = mpCursor.mpAt;
    const void* pNul = std::memchr(p, 0, size_t(mpCursor.mpEnd - p));
    if (!pNul) {
        mpCursor.mpAt = mpCursor.mpEnd;
        return nullptr;
    }
    const auto* pAfter = static_cast<const uint8_t*>(pNul) + 1;
    const size_t used = size_t(pAfter - p);
    const size_t next = used + ((reinterpret_cast<uintptr_t>(pAfter) & 1) ? 1 : 0);
    mpCursor.mpAt = next <= size_t(mpCursor.mpEnd - p) ? p + next : mpCursor.mpEnd;
    return reinterpret_cast<const char*>(p);
}

void CBaddy::EndScript() {
    mScriptRunning = 0;
    mpCursor.mpAt = mpCursor.mpEnd;
}

void CBaddy::RunScriptFrom(std::span<const uint8_t> script) {
    // Labels point into the data they were set in.
    if (script.data() != mpCursor.mpBegin || script.data() + script.size() != mpCursor.mpEnd)
        for (const uint8_t*& pLabel : mpLabels)
            pLabel = nullptr;
    mpCursor.mpBegin = script.data();
    mpCursor.mpEnd = script.data() + script.size();
    mpCursor.mpAt = script.data();
    RunScript();
}

void CBaddy::RunScriptFromCursor() { RunScript(); }

void CBaddy::RunScript() {
    if (!mpCursor.mpBegin) return;
    for (int32_t count = 0;; ++count) {
        if (ScriptAtEnd()) {
            // A script without its end word stops at the end of its data.
            mScriptRunning = 0;
            mpCursor.mpAt = mpCursor.mpEnd;
            return;
        }
        const uint16_t w = PeekWord();
        if (w == C_END) {
            if (mCutScene && CutSceneSkipRequest) {
                PulseNodeLinksOnce();
                mBaddyFlags |= BADDYFLAG_SKIPPED_END;
            }
            mScriptRunning = 0;
            return;
        }
        if (count >= MAX_SCRIPT_COMMANDS) {
            Sys_Assert("Script ran %d commands without yielding", MAX_SCRIPT_COMMANDS);
            return;
        }
        mpCursor.mpAt += 2;
        if (w & 0x4000) {
            if (!ExecuteCommand(w)) return;
        } else if (w & 0x2000) {
            SetVariable(w);
        } else {
            Sys_Assert("Bad script command");
        }
    }
}

int32_t CBaddy::RunScriptAtNode() {
    const SScriptNodeView node = Baddy_ReadNode(mScriptNode);
    if (node.mLinkCount == 0) return 0;
    mRequests = 0;
    if (node.mKind != NODE_SCRIPTPOINT && node.mKind != NODE_IDSCRIPTPOINT) return 1;
    mRequestValue = 0;
    RunScriptFrom(node.mScript);
    return 1;
}

int32_t CBaddy::RunNextScript() {
    if (mScriptNode < 0) return 0;
    const SScriptNodeView node = Baddy_ReadNode(mScriptNode);
    if (node.mLinkCount == 0) return 0;
    mScriptNode = node.mpLinks[2] | node.mpLinks[3] << 8;
    const SScriptNodeView next = Baddy_ReadNode(mScriptNode);
    mRequests = 0;
    if (next.mKind != NODE_SCRIPTPOINT && next.mKind != NODE_IDSCRIPTPOINT) return 1;
    mRequestValue = 0;
    RunScriptFrom(next.mScript);
    return 1;
}

// A false condition: on to the matching C_ENDIF, counting nested conditions. False when the skip met
// the end word or the end of the data first (the script has then ended).
bool CBaddy::SkipFalseCondition() {
    int32_t depth = 0;
    while (!ScriptAtEnd()) {
        const uint16_t w = PeekWord();
        if (w == C_END) break;
        mpCursor.mpAt += 2;
        if (IsCondition(w)) {
            ++depth;
        } else if (w == C_ENDIF) {
            if (depth == 0) return true;
            --depth;
        }
    }
    Sys_Assert("Mismatched conditionals");
    EndScript();
    return false;
}

// ---- Variables ----

int32_t CBaddy::GetVariable(uint16_t variable) {
    CItem* pHero = MechList;
    switch (variable) {
        case V_HEALTH: return mHealth;
        case V_REGISTER: {
            const uint8_t i = uint8_t(ReadWord());
            if (i >= MAX_BADDY_REGISTERS) {
                Sys_Assert("Bad register index");
                return 0;
            }
            return mRegs[i];
        }
        case V_RANDOM: {
            const uint16_t n = ReadWord();
            return int16_t(Rand_Int(n));
        }
        case V_MY_NODE:
            if (mNode == NO_NODE) Sys_Assert("V_MY_NODE in script object with no node");
            return int16_t(mNode);
        case V_FIRST_LINK: {
            const SScriptNodeView node = Baddy_ReadNode(ReadValue());
            return node.mLinkCount ? int16_t(node.mpLinks[2] | node.mpLinks[3] << 8) : 0;
        }
        case V_SIGNAL_COUNT: return mSignalCount;
        case V_HIT_COUNT: return mHitCount;
        case V_SCRIPT_VALUE: return int16_t(mScriptValue);
        case V_PLAYER_DISTANCE: {
            if (!pHero) return 8191;
            const int32_t d = Vec_DistanceXZ(mPos, pHero->mPos);
            return d > 8191 ? 8191 : d;
        }
        case V_PLAYER_VISIBLE: {
            if (!pHero) return 0;
            const CVector eye(mPos.x, mPos.y - (int32_t(mEyeHeight) << 12), mPos.z);
            return WorldServices.mpLineOfSight(eye, pHero->mPos, nullptr, 0) ? 1 : 0;
        }
        case V_MOVIE_FRAME: return int16_t(MovieLoopCount);
        case V_DIFFICULTY: return int16_t(Difficulty);
        case V_X:
        case V_Y:
        case V_Z: return int16_t((variable == V_X ? mPos.x : variable == V_Y ? mPos.y : mPos.z) >> 12);
        case V_PLAYER_X:
        case V_PLAYER_Y:
        case V_PLAYER_Z:
            if (!pHero) return 0;
            return int16_t((variable == V_PLAYER_X   ? pHero->mPos.x
                            : variable == V_PLAYER_Y ? pHero->mPos.y
                                                     : pHero->mPos.z) >>
                           12);
        default: Sys_Assert("Unknown script variable"); return 0;
    }
}

void CBaddy::SetVariable(uint16_t variable) {
    switch (variable) {
        case V_HEALTH: mHealth = int16_t(ReadWord()); break;
        case V_RADIUS: mRadius = ReadWord(); break;
        case V_MELEE_DAMAGE: mMeleeDamage = int16_t(ReadWord()); break;
        case V_DAMAGE2: mDamage2 = int16_t(ReadWord()); break;
        case V_REGISTER: {
            const uint8_t i = uint8_t(ReadWord());
            const int32_t v = ReadValueLow();
            if (i >= MAX_BADDY_REGISTERS) {
                Sys_Assert("Bad register index");
                break;
            }
            mRegs[i] = int16_t(v);
            break;
        }
        case V_ANIM_SPEED: {
            const int32_t v = int16_t(ReadWord());
            mAnimSpeed = v > 0x7FFF ? 0x7FFF : v;
            break;
        }
        case V_FOOT_OFFSET: mFootOffset = int16_t(ReadWord()); break;
        case V_ATTRIBUTE: {
            const uint16_t i = ReadWord();
            const int16_t v = int16_t(ReadWord());
            if (i >= MAX_BADDY_ATTRIBUTES) {
                Sys_Assert("Attribute index out of bounds");
                break;
            }
            mScriptAttrs[i] = v;
            break;
        }
        case V_SIGNAL_COUNT: mSignalCount = uint8_t(ReadWord()); break;
        case V_HIT_COUNT: mHitCount = uint8_t(ReadWord()); break;
        case V_SCRIPT_VALUE: mScriptValue = ReadWord(); break;
        case V_MODEL: {
            const int32_t model = Spool_GetModel(ReadLongAligned(), mRegion);
            // A checksum the region does not hold leaves the model as it was.
            if (model >= 0) mModel = uint16_t(model);
            break;
        }
        case V_BODY_FLAG8:
            if (ReadWord())
                mFlags |= BODYFLAG_IN_POOL;
            else
                mFlags &= ~BODYFLAG_IN_POOL;
            break;
        case V_SCRIPT_LONG: mScriptLong = ReadLongAligned(); break;
        case V_LONG_UNUSED: ReadLongAligned(); break;
        case V_X: mPos.x = ReadValueLow() << 12; break;
        case V_Y: mPos.y = ReadValueLow() << 12; break;
        case V_Z: mPos.z = ReadValueLow() << 12; break;
        default: Sys_Assert("Unknown script variable"); break;
    }
}

// C_ADD and C_SUB write the result back by replaying the variable's own words followed by the result,
// read as a literal from a buffer of their own.
void CBaddy::ReplayVariable(std::span<const uint8_t> words, int32_t value) {
    alignas(4) uint8_t buffer[16] = {};
    const size_t n = words.size() < sizeof buffer - 2 ? words.size() : sizeof buffer - 2;
    std::memcpy(buffer, words.data(), n);
    // A result with bit 0x2000 would read as a variable: keep it literal where the value may be one.
    const uint16_t variable = uint16_t(buffer[0] | buffer[1] << 8);
    const uint16_t result = uint16_t(value);
    buffer[n] = uint8_t(result);
    buffer[n + 1] = uint8_t(result >> 8);
    const SScriptCursor saved = mpCursor;
    mpCursor = {buffer, buffer + n + 2, buffer + 2};
    if (variable == V_REGISTER && n >= 4) {
        const uint8_t i = buffer[2];
        if (i < MAX_BADDY_REGISTERS)
            mRegs[i] = int16_t(result);
        else
            Sys_Assert("Bad register index");
    } else if (variable >= V_X && variable <= V_Z) {
        (variable == V_X ? mPos.x : variable == V_Y ? mPos.y : mPos.z) = int32_t(int16_t(result)) << 12;
    } else {
        SetVariable(variable);
    }
    mpCursor = saved;
}
