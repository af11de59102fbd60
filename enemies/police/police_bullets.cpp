// What an officer's bullet leaves: the tracer from the muzzle, the flash on the body part it struck and
// the ricochet off the surface that stopped it.
#include <cstdlib>

#include "core/math/gte.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "effects/bit.h"
#include "enemies/police/police_gun_internal.h"
#include "world/base/item.h"
#include "world/coll.h"
#include "world/world_services.h"

namespace {
// Turns one traced shot into short-lived effects. Constructing a CCopBulletTracer starts them all:
// a line record leads to Cop_SpawnRicochet and its two streaks, a target to a test against its
// model and a CCopHitPing, and the ribbons are laid last. From then on each bit is driven by its
// own Update and ends itself with Die(), so the code that creates one keeps no pointer to it.
constexpr uint16_t BANK = 0x8000;  // ids of the level's sound bank
constexpr int32_t GROUP_HIT_PING = 10;
constexpr int32_t PING_FADE = 7;
constexpr int32_t RICOCHET_GROWTH = 8, RICOCHET_LAST_STEP = 32;

void PlaySoundAt(uint16_t id, const CVector& at) {
    if (WorldServices.mpPlayPositional) WorldServices.mpPlayPositional(id, at, 0);
}

// Gives null when the handle yields no item or the item is no CSuper; the ping ends itself on
// either.
CSuper* SuperOf(SMemHandle& handle) { return dynamic_cast<CSuper*>(static_cast<CItem*>(Mem_GetHandlePtr(handle))); }
}  // namespace

// ---- The tracer ----

CCopBulletTracer::CCopBulletTracer(const CVector& start, const CVector& end, CItem* pTarget, const SLineCheck* pLine,
                                   int32_t r, int32_t g, int32_t b) {
    if (pTarget && pLine) Sys_Assert("pSuper and pLineInfo are both non-NULL in call to CCopBulletTracer");
    // The hit sound plays here; the bit has no other use for a position.
    mPos = start;
    if (pLine) Cop_SpawnRicochet(pLine, r, g, b);
    if (pTarget) {
        SSegmentHit hit;
        // The segment test supplies the body part and the point on it that the flash is tied to.
        // When it finds nothing there is no flash, but the hit sound still plays.
        if (WorldServices.mpTestSegmentModel &&
            WorldServices.mpTestSegmentModel(pTarget, start, end, &hit, 4096)) {
            const SHookRecord hook{CSVector(hit.mPoint.x, hit.mPoint.y, hit.mPoint.z), hit.mPart};
            new CCopHitPing(pTarget, &hook);
        }
        PlaySoundAt(uint16_t(BANK | (37 + Rand_Int(2))), mPos);
    }
    LayRibbons(start, end, r, g, b);
}

void CCopBulletTracer::LayRibbons(const CVector& start, const CVector& end, int32_t r, int32_t g, int32_t b) {
    CVector from = start;
    // Short shots start at the muzzle. For longer ones the shift gives whole units, the normalised
    // result is 4.12, and multiplying by 1000 makes it 20.12 again: along x, 4096 * 1000 is 1000
    // units back from the end.
    if (Vec_Distance(start, end) > COP_TRACER_REACH) {
        CVector back = start - end;
        Vec_Normalise(back >> 12, back);
        from = end + back * COP_TRACER_REACH;
    }
    mpRibbon = new GouraudRibbon(COP_TRACER_POINTS, 0);
    mpRibbon2 = new GouraudRibbon(COP_TRACER_POINTS, 0);
    // The tracer holds both ribbons and deletes them in its destructor.
    for (GouraudRibbon* p : {mpRibbon, mpRibbon2})
        if (p) p->mProtected = 1;
    if (mpRibbon) mpRibbon->SetRGB(r, g, b);
    if (mpRibbon2) mpRibbon2->SetRGB(255, 255, 255);
    mWidth = 3;
    SetWidths();
    // The points lie a quarter of the span apart, at 0, 250, 500, 750 and 1000 units for a
    // full-length tracer. Multiplying before dividing lands the last point exactly on the end, and
    // the 1000-unit limit keeps the product within 32 bits.
    const CVector span = end - from;
    for (GouraudRibbon* p : {mpRibbon, mpRibbon2}) {
        if (!p || p->mNumPoints < COP_TRACER_POINTS) continue;
        for (int32_t i = 0; i < COP_TRACER_POINTS; ++i)
            p->mPoints[i].mPos = from + span * i / (COP_TRACER_POINTS - 1);
    }
}

CCopBulletTracer::~CCopBulletTracer() {
    delete mpRibbon;
    delete mpRibbon2;
}

void CCopBulletTracer::SetWidths() {
    if (!mpRibbon || !mpRibbon2 || mpRibbon->mNumPoints < COP_TRACER_POINTS ||
        mpRibbon2->mNumPoints < COP_TRACER_POINTS) {
        Sys_Assert("NULL mpRibbon and mpRibbon2");
        return;
    }
    SRibbonPoint* pOuter = mpRibbon->mPoints;
    SRibbonPoint* pInner = mpRibbon2->mPoints;
    for (int32_t i = 0; i < COP_TRACER_POINTS; ++i) {
        // At mWidth 3 an outer point gets 6 plus a random part and an inner one the random part
        // alone, so the core stays narrower. The ends are overwritten below to taper the ribbon.
        pOuter[i].mWidth = uint16_t(Rand_Int(mWidth) + 2 * mWidth);
        pInner[i].mWidth = uint16_t(Rand_Int(mWidth));
    }
    pOuter[0].mWidth = 0;
    pOuter[COP_TRACER_POINTS - 1].mWidth = uint16_t(Rand_Int(mWidth));
    pInner[0].mWidth = 0;
    pInner[COP_TRACER_POINTS - 1].mWidth = 0;
}

void CCopBulletTracer::Update() {
    SetWidths();
    if (mWidth > 0) --mWidth;
    // mAge doubles as the index of the point to blacken. At index 4, the last point, the tracer is
    // finished.
    const int32_t step = mAge;
    for (GouraudRibbon* p : {mpRibbon, mpRibbon2})
        if (p && step >= 0 && step < p->mNumPoints) p->mPoints[step].SetColour(0);
    if (step >= COP_TRACER_POINTS - 1) {
        Die();
        return;
    }
    ++mAge;
}

// ---- The hit ping ----

CCopHitPing::CCopHitPing(CItem* pBody, const SHookRecord* pHook)
    : CAnimFlatBit(CVector(), GROUP_HIT_PING, 0, 1, 0, -1) {
    if (!pBody) Sys_Assert("NULL pHost");
    if (!pHook) Sys_Assert("NULL pHook");
    // Copied because the caller's record may be a local, as it is in the tracer's constructor.
    if (pHook) mHook = *pHook;
    // A handle, not a pointer, is kept because the body can go away before the flash has faded.
    mhBody = Mem_MakeHandle(pBody);
    if (mpPSXAnim) SetFrame(1);
    SetRGB(128, 128, 128);
    int32_t angle = Rand_Int(1024);
    if (Rand_Int(2)) angle = -angle;
    mAngle = uint16_t(angle);
    mSize = 400;
    CSuper* pSuper = pBody && pHook ? SuperOf(mhBody) : nullptr;
    if (!pSuper) {
        Die();
        return;
    }
    // Placed at once, since the base was given an empty position and would otherwise stay there
    // until the first Update.
    WorldServices.mpHookPosition(&mPos, pSuper, &mHook);
}

void CCopHitPing::Update() {
    CSuper* pSuper = SuperOf(mhBody);
    if (!pSuper) {
        Die();
        return;
    }
    WorldServices.mpHookPosition(&mPos, pSuper, &mHook);
    Bit_FadeColour(mColour, PING_FADE);
    // Only the three colour bytes count; the top byte of mColour is masked out of the test.
    if ((mColour & 0xFFFFFF) == 0) Die();
}

// ---- The ricochet ----

CVector Cop_SideAxis(const CVector& r) {
    // Dropping the smallest component keeps the result from shrinking to nothing. For (100, 2000,
    // -3500) x is dropped and the axis is (0, 3500, 2000), whose dot product with the input is 0.
    // The result is not normalised.
    const int32_t ax = std::abs(r.x), ay = std::abs(r.y), az = std::abs(r.z);
    if (ay < ax && ay <= az) return CVector(r.z, 0, -r.x);
    if (ax <= ay && ax <= az) return CVector(0, -r.z, r.y);
    return CVector(-r.y, r.x, 0);
}

void Cop_SpawnRicochet(const SLineCheck* pLine, int32_t r, int32_t g, int32_t b) {
    // A check that stopped on nothing has no point or face to ricochet from.
    if (!pLine || !pLine->mpHitItem) return;
    PlaySoundAt(uint16_t(BANK | (39 + Rand_Int(2))), pLine->mHitPoint);
    CVector streak, side, third;
    Cop_RicochetAxes(*pLine, streak, side, third);
    // Both quads share centre and streak but have side axes at right angles, so when one is seen
    // edge-on the other still shows.
    new CCopRicochet(pLine->mHitPoint, streak, side, r, g, b);
    new CCopRicochet(pLine->mHitPoint, streak, third, r, g, b);
}

void Cop_RicochetAxes(const SLineCheck& line, CVector& streak, CVector& side, CVector& third) {
    const SLineCheck* pLine = &line;
    CVector d;
    // d points from the end back towards the start, against the shot. The two must differ for it
    // to have a direction.
    Vec_Normalise((pLine->mStart - pLine->mEnd) >> 12, d);
    const CVector n(pLine->mHitNormal.x, pLine->mHitNormal.y, pLine->mHitNormal.z);
    const int32_t dot = int32_t((int64_t(n.x) * d.x + int64_t(n.y) * d.y + int64_t(n.z) * d.z) >> 12);
    // Reflection as 2(n.d)n - d in 4.12. With n (0, -4096, 0) and d (2896, -2896, 0) the dot is
    // 2896 and the streak (-2896, -2896, 0): x carries on, y is turned back.
    streak = ((n * (2 * dot)) >> 12) - d;
    side = Cop_SideAxis(streak);
    // The cross product of streak and side is perpendicular to both. Both operands must be loaded
    // before the product is run and stored.
    Gte_LoadCrossA(&streak);
    Gte_LoadCrossB(&side);
    Gte_CrossProduct12();
    Gte_StoreMac(third);
}

CCopRicochet::CCopRicochet(const CVector& centre, const CVector& streak, const CVector& side, int32_t r, int32_t g,
                           int32_t b)
    : mCentre(centre), mStreak(streak), mSide(side) {
    SetTexture(GROUP_HIT_PING, 1);
    SetAdditive();
    SetRGB(r, g, b);
    mType = BIT_TYPE;
}

void CCopRicochet::Update() {
    // Steps of 8, 16, 24 and 32 are drawn; the fifth update reaches 40 and ends the bit.
    mStep += RICOCHET_GROWTH;
    if (mStep > RICOCHET_LAST_STEP) {
        Die();
        return;
    }
    // A 4.12 axis times whole units gives 20.12 offsets. At step 8 the quad is about 16 units wide
    // and 32 long, at step 32 about 64 by 128, with its near edge staying centred on the hit
    // point.
    const CVector a = mCentre - mSide * mStep, c = mCentre + mSide * mStep;
    const CVector along = mStreak * (4 * mStep);
    SetCorners(a, c, a + along, c + along);
}
