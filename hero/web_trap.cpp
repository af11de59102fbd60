// The trap wrap: points that spiral round a baddy's model, kept on the moving model every frame, and
// thrown off as falling strands when the baddy breaks free or dies.
#include <algorithm>

#include "core/math/matrix.h"
#include "core/modules/module.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "hero/player_internal.h"
#include "hero/web.h"
#include "world/baddy.h"
#include "world/coll.h"
#include "world/world_services.h"

// Wraps a baddy in a strand by probing its model from a ring outside towards its axis. A hit is
// kept as a part and an offset in that part's frame, so Update can find the hooks again in world
// space as the model moves. Web_Trap finds or makes the wrap and grows it; Break drops the baddy's
// handle and turns the hooks into falling strands. HookBuffer is shared scratch space, which
// Update and Break refill before they read it.
uint8_t WebDebrisOn = 1;

namespace {
constexpr int32_t TRAP_SHOT_SEGMENTS = 8;
constexpr int32_t WRAP_STEPS = 6;
constexpr int32_t STRAND_GRAVITY = 0x7390;
// The world positions of a wrap's hooks during one update.
CVector HookBuffer[TRAP_MAX_POINTS + 1];

int32_t RandUpTo(int32_t n) { return n > 0 ? Rand_Int(n) : 0; }

void FireParticle(const CVector& point) {
    SEmberRecord record{&point, 256};
    Module_Call("xenny", 5, reinterpret_cast<intptr_t>(&record), 0);
}
}  // namespace

CTrapWebEffect::CTrapWebEffect(CSuper* pBaddy, int32_t kind) : mKind(kind) {
    if (!pBaddy) {
        Sys_Assert("NULL pBaddy sent to CTrapWebEffect");
        mDead = 1;
        return;
    }
    if (kind != 0 && kind != 1) {
        Sys_Assert("Bad CTrapWebEffect type");
        mDead = 1;
        return;
    }
    // Break clears the baddy's handle, so it has to run before the new handle is stored below.
    if (auto* pOld = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(pBaddy->mTrapWeb[kind]))) {
        // The baddy holds one wrap a kind: the old one falls away rather than be lost.
        Sys_Assert("Baddy already has a web");
        pOld->Break();
    }
    pBaddy->mTrapWeb[kind] = Mem_MakeHandle(this);
    mhBaddy = Mem_MakeHandle(pBaddy);
    const int32_t a = pBaddy->mSuperBytes[0];
    int32_t target = 0;
    if (kind == 0) {
        const int32_t c = a / 2;
        // Y grows downwards, so a negative height is above mPos. With a = 100 the first target
        // lies between -50 and -99.
        target = -(c + RandUpTo(c));
    } else {
        target = (a / 3 - a) / 2;
    }
    mHeightStep = target / WRAP_STEPS;
    mStepsLeft = WRAP_STEPS;
    mpStrand = new CGPolyLine(TRAP_MAX_POINTS);
    if (mpStrand) {
        mpStrand->mProtected = 1;
        mpStrand->mNumPoints = 0;
    }
}

CTrapWebEffect::~CTrapWebEffect() {
    if (CSuper* pBaddy = Baddy()) {
        SMemHandle& h = pBaddy->mTrapWeb[mKind & 1];
        // A newer wrap may already hold the slot, so it is cleared only while it still points
        // here.
        if (Mem_GetHandlePtr(h) == this) h = SMemHandle{nullptr, 0};
    }
    delete mpStrand;
    for (int32_t i = 0; i < mNumCross; ++i)
        delete mCross[i].mpQuad;
}

// Moves in six steps towards a random target height, then picks another, while the angle goes a
// sixteenth of a turn per call. With kind 0, a = 100 and b = 20, targets run from -100 to 19;
// going from -90 to -30 takes steps of 10.
void CTrapWebEffect::NextWrapHeight() {
    mHeight += mHeightStep;
    if (--mStepsLeft <= 0) {
        const CSuper* pBaddy = Baddy();
        const int32_t a = pBaddy ? pBaddy->mSuperBytes[0] : 0;
        const int32_t b = pBaddy ? pBaddy->mSuperBytes[1] : 0;
        const int32_t target = mKind == 0 ? RandUpTo(a + b) - a : RandUpTo(2 * a / 3) - a / 3;
        mHeightStep = (target - mHeight) / WRAP_STEPS;
        mStepsLeft = WRAP_STEPS;
    }
    mAngle = (mAngle + 256) & 4095;
}

bool CTrapWebEffect::GetHook(int32_t i) {
    CSuper* pBaddy = Baddy();
    if (!pBaddy || i < 0 || i > TRAP_MAX_POINTS) return false;
    const CVector axis(pBaddy->mPos.x, pBaddy->mPos.y + UNITS(mHeight), pBaddy->mPos.z);
    // The probe starts on a ring round the axis and aims inwards, so it meets the outside of the
    // model. Cosine times whole units gives the 4.12 form that positions use.
    const CVector outer(axis.x + Math_Cos(mAngle) * mRadius, axis.y, axis.z + Math_Sin(mAngle) * mRadius);
    SSegmentHit hit;
    if (!WorldServices.mpTestSegmentModel(pBaddy, outer, axis, &hit, 4096)) return false;
    mHooks[i].mOffset = CSVector(int16_t(hit.mPoint.x), int16_t(hit.mPoint.y), int16_t(hit.mPoint.z));
    mHooks[i].mPart = hit.mPart;
    mHeights[i] = mHeight;
    return true;
}

bool CTrapWebEffect::AddSegment() {
    if (!mpStrand || NumPoints() >= TRAP_MAX_POINTS) return false;
    NextWrapHeight();
    const int32_t n = NumPoints();
    if (n == 0) {
        if (!GetHook(0)) return false;
        NextWrapHeight();
    }
    if (!GetHook(n + 1)) return false;
    // The count grows only after the hook is found, so a miss leaves the strand as it was. Height
    // and angle have moved on regardless, so a later call probes elsewhere. A strand of n points
    // uses n + 1 hooks, hook 0 being its start.
    mpStrand->mNumPoints = n + 1;
    const int32_t p = n + 1;
    if (p >= 2 && mNumCross < TRAP_MAX_CROSS && Rand_Int(4) == 0) {
        int32_t farthest = 0;
        for (int32_t j = 0; j < p; ++j)
            if (std::abs(mHeights[j] - mHeights[p]) > std::abs(mHeights[farthest] - mHeights[p])) farthest = j;
        STrapCross& c = mCross[mNumCross];
        c.mPoint = p;
        c.mBefore = p - 2;
        c.mFarthest = farthest;
        c.mpQuad = new CQuadBit;
        // Without a quad mNumCross stays as it is, so the loops over mCross find a quad in each
        // counted entry.
        if (!c.mpQuad) return true;
        c.mpQuad->mProtected = 1;
        c.mpQuad->SetTextureByChecksum(TRAP_CROSS_TEXTURE);
        c.mpQuad->SetAdditive();
        ++mNumCross;
    }
    return true;
}

void CTrapWebEffect::Update() {
    CSuper* pBaddy = Baddy();
    if (!pBaddy) {
        Die();  // the wrapped baddy is gone
        return;
    }
    const int32_t n = NumPoints();
    if (n > 0) {
        for (int32_t i = 0; i <= n; ++i)
            WorldServices.mpHookPosition(&HookBuffer[i], pBaddy, &mHooks[i]);
        mpStrand->mStart = HookBuffer[0];
        for (int32_t i = 0; i < n; ++i)
            mpStrand->mpPoints[i].mPos = HookBuffer[i + 1];
    }
    if (mFire) {
        mPulse += 80;
        const int32_t s = Math_Sin(mPulse);
        // Pulses between 106 and 255: a sine of -4096 gives 206 - 100, 2047 gives 206 + 49, and
        // from 2048 up it stays at 255.
        const int32_t d = s < 2048 ? 206 + s * 100 / 4096 : 255;
        mTint = std::min(mTint + 8, 256);
        // As mTint climbs to 256, green and blue sink to half of red, so a red of 200 ends with
        // 100 in both.
        const uint32_t gb = uint32_t(d * (256 - mTint / 2) >> 8);
        pBaddy->mFlags |= CBody::BODYFLAG_TINTED;
        pBaddy->mColour = uint32_t(d) | gb << 8 | gb << 16;
        auto orange = [](int32_t r) { return uint32_t(63 + r) | uint32_t(30 + r * 123 / 255) << 8; };
        for (int32_t i = 0; i < n; ++i)
            mpStrand->mpPoints[i].mColour = (mpStrand->mpPoints[i].mColour & 0xFF000000u) | orange(Rand_Int(192));
        mpStrand->mLineColour = (mpStrand->mLineColour & 0xFF000000u) | orange(Rand_Int(192));
        for (int32_t i = 0; i < mNumCross; ++i) {
            const int32_t r = Rand_Int(192);
            mCross[i].mpQuad->SetRGB(63 + r, 30 + r * 123 / 255, 0);
        }
        if (n > 0) FireParticle(mpStrand->mpPoints[Rand_Int(n)].mPos);
    } else {
        int32_t limit = 256;
        if ((pBaddy->mFlags & CBody::BODYFLAG_TINTED) && !(pBaddy->mFlags & 0x80)) {
            // The web dims with a dark baddy: a red of 100 limits the greys to 199. From 129 up
            // the doubled value passes 256 and the full range is kept.
            const int32_t twice = 2 * int32_t(pBaddy->mColour & 0xFF);
            if (twice <= 256) limit = twice;
        }
        auto grey = [&]() {
            const uint32_t g = uint32_t(std::min(RandUpTo(limit), 255));
            return g | g << 8 | g << 16;
        };
        for (int32_t i = 0; i < n; ++i)
            mpStrand->mpPoints[i].mColour = (mpStrand->mpPoints[i].mColour & 0xFF000000u) | grey();
        mpStrand->mLineColour = (mpStrand->mLineColour & 0xFF000000u) | grey();
        for (int32_t i = 0; i < mNumCross; ++i)
            mCross[i].mpQuad->SetGrey(std::clamp(limit - 1, 0, 255));
    }
    mNumSegs = n;
}

void CTrapWebEffect::Break() {
    if (mBroken) return;
    mBroken = 1;
    CSuper* pBaddy = Baddy();
    const int32_t n = NumPoints();
    if (pBaddy && n > 0) {
        for (int32_t i = 0; i <= n; ++i)
            WorldServices.mpHookPosition(&HookBuffer[i], pBaddy, &mHooks[i]);
        const int32_t floor = Coll_GetGroundHeight(pBaddy->mPos);
        // Neighbouring strands share an end hook: n = 5 throws hooks 0-1-2 and 2-3-4, and the odd
        // last segment is dropped.
        for (int32_t i = 0; i + 2 <= n; i += 2)
            new CFallingWebStrand(floor, HookBuffer[i], HookBuffer[i + 1], HookBuffer[i + 2], pBaddy->mPos, 25, 0);
    }
    if (!pBaddy) {
        Sys_Assert("pSuper NULL??");
    } else {
        if (mFire) pBaddy->mFlags &= ~CBody::BODYFLAG_TINTED;
        pBaddy->mTrapWeb[mKind & 1] = SMemHandle{nullptr, 0};
    }
    mDead = 1;
}

void Web_Trap(CItem* pBaddy, int32_t fireWeb) {
    if (!pBaddy) {
        Sys_Assert("NULL pBaddy sent to Web_Trap");
        return;
    }
    if (!(pBaddy->mFlags & CBody::BODYFLAG_SUPER)) {
        Sys_Assert("Non superitem sent to Web_Trap");
        return;
    }
    auto* pSuper = static_cast<CSuper*>(pBaddy);
    auto* pTrap = static_cast<CTrapWebEffect*>(Mem_GetHandlePtr(pSuper->mTrapWeb[0]));
    if (!pTrap) {
        pTrap = new CTrapWebEffect(pSuper, 0);
        if (!pTrap) return;
        // Set only on a new wrap, so a later shot of the other kind does not change it.
        pTrap->mFire = uint8_t(fireWeb);
        if (CPlayer* pHero = Player_Get()) pHero->StartFightTimer();
    }
    // A point whose probe misses the model ends this shot's growth.
    for (int32_t i = 0; i < TRAP_SHOT_SEGMENTS && pTrap->AddSegment(); ++i) {
    }
}

CFallingWebStrand::CFallingWebStrand(int32_t floorY, const CVector& a, const CVector& middle, const CVector& b,
                                     const CVector& centre, int32_t speed, int32_t noJitter)
    : mFloorY(floorY) {
    mEnd0 = a;
    mEnd1 = middle;
    mStartColour |= 0x02000000u;
    mEndColour |= 0x02000000u;
    mpSecond = new CGLine;
    if (mpSecond) {
        mpSecond->mProtected = 1;
        mpSecond->mEnd0 = middle;
        mpSecond->mEnd1 = b;
        mpSecond->mStartColour |= 0x02000000u;
        mpSecond->mEndColour |= 0x02000000u;
    }
    CVector dir;
    Vec_Normalise((middle - centre) >> 6, dir);  // within the normaliser's range
    mPointVel[1] = dir * speed;
    mPointVel[0] = mPointVel[2] = mPointVel[1];
    if (!noJitter)
        for (CVector& v : mPointVel)
            v.y += UNITS(Rand_Int(21) - 10);
    // About two strands in three fade by 6 to 8 an update; the rest take 1 to 3 and linger.
    mFadeStep = Rand_Int(3) != 0 ? 6 + Rand_Int(3) : 1 + Rand_Int(3);
}

CFallingWebStrand::~CFallingWebStrand() { delete mpSecond; }

void CFallingWebStrand::Update() {
    CVector* points[3] = {&mEnd0, &mEnd1, mpSecond ? &mpSecond->mEnd1 : &mEnd1};
    for (int32_t i = 0; i < 3; ++i) {
        if (i == 2 && !mpSecond) break;
        CVector& p = *points[i];
        p += mPointVel[i];
        // Below the floor the point is put back on it and its speed halves, sideways too, so a
        // strand slides to rest: 16 units an update becomes 8, then 4.
        if (p.y > mFloorY) {
            p.y = mFloorY;
            mPointVel[i] = CVector(mPointVel[i].x / 2, mPointVel[i].y / 2, mPointVel[i].z / 2);
        }
        mPointVel[i].y += STRAND_GRAVITY;
    }
    // Copied after the move, so both lines stay joined at the middle point.
    if (mpSecond) mpSecond->mEnd0 = mEnd1;
    Bit_FadeColour(mStartColour, mFadeStep);
    Bit_FadeColour(mEndColour, mFadeStep);
    if (mpSecond) {
        Bit_FadeColour(mpSecond->mStartColour, mFadeStep);
        Bit_FadeColour(mpSecond->mEndColour, mFadeStep);
    }
    // The mask leaves out the top byte, where the constructor set a bit, so the colour channels
    // alone decide when the strand ends.
    if ((mStartColour & 0xFFFFFF) == 0) Die();
}
