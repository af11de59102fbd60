// The swing web: a pendulum from the anchor whose hand point carries the hero, and the line it lays.
#include "hero/web_swing.h"
#include <algorithm>
#include <cstdlib>

#include "core/math/matrix.h"
#include "core/system/pctimer.h"
#include "hero/player.h"
#include "hero/player_internal.h"

// Swings a hand point round a fixed anchor. Update advances mPhase by the ticks passed, turns
// mBaseMatrix by a pitch taken from the phase's cosine, and reads mDir back out of the result to
// place the hand and the line's end. mpLine may be null, as after OnSuspend, and the swing then
// runs on without a line.
uint8_t SwingLineSwitch = 1;

namespace {
CVector Column(const SMatrix& m, int32_t c) { return CVector(m.m[0][c], m.m[1][c], m.m[2][c]); }
}  // namespace

CVector Web_Unit(const CVector& v) {
    if (v == CVector()) return CVector();
    // Vec_Normalise shifts each component up by 12 bits: bring them under 2^18 first.
    const int64_t big = std::max({std::abs(int64_t(v.x)), std::abs(int64_t(v.y)), std::abs(int64_t(v.z))});
    int32_t shift = 0;
    // A largest component of 1,000,000 needs a shift of 2, giving 250,000, which is under 262,144.
    while ((big >> shift) >= (1 << 18))
        ++shift;
    CVector out;
    Vec_Normalise(v >> shift, out);
    return out;
}

CSwingWeb::CSwingWeb(const CVector& anchor, int32_t length, const SMatrix& frame, const CVector& direction,
                     int32_t fire)
    : mFire(fire), mLength(length), mAnchor(anchor), mBaseMatrix(frame), mMatrix(frame) {
    mLastTick = GameTicks;
    mSide = Column(mMatrix, 0);
    mDir = Column(mMatrix, 1) * -1;
    mForward = Column(mMatrix, 2);
    CVector hand;
    GetHandPoint(&hand);
    mpLine = new CWebLine(anchor, hand);
    if (mpLine) {
        mpLine->mProtected = 1;
        mpLine->mSway = 1;
        mpLine->mFireWeb = uint8_t(fire);
    }
    const int64_t dot =
        (int64_t(mDir.x) * direction.x + int64_t(mDir.y) * direction.y + int64_t(mDir.z) * direction.z) >> 12;
    mAngles.x = int16_t(Math_ArcCos(int32_t(dot < 0 ? -dot : dot)));
    mPhase = 2048;
    // A longer web swings more slowly: 1600 units gives (120 - 40) / 2 = 40 phase a tick, so the
    // 2048 to the end take 52 ticks.
    mRate = (120 - Math_Sqrt(length)) / 2;
}

CSwingWeb::~CSwingWeb() { delete mpLine; }

void CSwingWeb::OnSuspend() {
    delete mpLine;
    mpLine = nullptr;
}

void CSwingWeb::GetHandPoint(CVector* pOut) const { *pOut = mAnchor - mDir * mLength; }

void CSwingWeb::Update() {
    if (mpLine && mFire) mpLine->mFireWeb = 1;
    mPhase += int32_t(GameTicks - mLastTick) * mRate;
    mLastTick = GameTicks;
    // Phase 2048 gives cosine -4096 and pitch 0, 3072 gives mAngles.x and 4096 gives twice that,
    // so the swing starts at the base frame and ends as far past the middle as it began before it.
    const int32_t pitch = (mAngles.x * (Math_Cos(mPhase) + 4096)) >> 12;
    SMatrix turn{};
    Math_RotMatrixFromAngles(CSVector(pitch, 0, mAngles.z), turn);
    Math_MulMatrix(mBaseMatrix, turn, mMatrix);
    mSide = Column(mMatrix, 0);
    mDir = Column(mMatrix, 1) * -1;
    mForward = Column(mMatrix, 2);
    CVector hand;
    GetHandPoint(&hand);
    if (mpLine) mpLine->SetEnds(mAnchor, hand);
}

void CSwingWeb::SetSwingFrame(int32_t frames) {
    if (CPlayer* pHero = Player_Get()) pHero->mFrame = int16_t((frames * (mPhase - 2048)) >> 11);
}

void CSwingWeb::SetHandEnd(const CVector& point) {
    if (!mpLine) return;
    // Measured before SetEnds moves the last point, or it would come out as zero.
    mHandOffset = point - mpLine->LastPoint();
    mpLine->SetEnds(mAnchor, point);
}

void CSwingWeb::Release() {
    if (!SwingLineSwitch || !mpLine) return;
    auto* pDropped = new CReleasedWebLine(mpLine->mStart, mpLine->LastPoint() + mHandOffset);
    if (!pDropped) return;
    pDropped->mSway = 1;
    pDropped->mFireWeb = uint8_t(mFire);
}
