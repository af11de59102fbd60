// The hero on web lines: the anchor tests, the swing and zip starters, the zip-line climb, hanging from
// the swing web, the zip, swing and climb states, the web yo-yo and the web dome state.
#include <algorithm>
#include <cstdlib>

#include "core/math/matrix.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "core/system/play_flags.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "hero/player.h"
#include "hero/move.h"
#include "hero/player_internal.h"
#include "hero/web_swing.h"
#include "render/m3dutils.h"
#include "render/spool.h"
#include "world/camera.h"

namespace {

// Angles run 4096 to the turn, so these are about 5, 10 and 15 degrees to either side. TryWebSwing
// tries one entry a call and keeps its place in the table, spreading the search over several calls
// instead of casting six rays at once.
constexpr int32_t SIDE_PROBE_YAWS[6] = {57, -57, 114, -114, 171, -171};
constexpr int32_t ELEV_PROBE_ANGLES[6] = {-171, 171, -341, 341, -512, 512};
constexpr int32_t ANCHOR_MIN = 512, ANCHOR_MAX = 4096, ANCHOR_FAR = 3072;
constexpr int32_t SIN_45 = 2896;
constexpr int32_t ELEV_STEP = 57;
constexpr int32_t HOOK_HAND = 2;
// The yo-yo's spoken lines: speech item ' ' clip 9 and item '!' clip 0.
constexpr int32_t YOYO_LINE_A = ' ', YOYO_CLIP_A = 9, YOYO_LINE_B = '!', YOYO_CLIP_B = 0;

constexpr int32_t REFIRE_BACK = 192;  // whole units back along the swing line

// The frame count of an animation's distance definition; 0 without one.
int32_t DistanceFrames(int32_t anim) {
    const uint8_t* pDef = anim >= 0 && anim < MAX_ANIMS ? DistanceTable[anim] : nullptr;
    int32_t n = 0;
    while (pDef && pDef[n] != MOVE_LIST_END)
        ++n;
    return n;
}

bool HitRecently(const CPlayer* p, uint32_t state) {
    return (p->mLastHitState & state) && Player_Now() - p->mLastHitTick < 6;
}
CVector Vec(const CSVector& v) { return CVector(v.x, v.y, v.z); }
// The products are summed in 64 bits because products of large components can pass 32 bits; the
// shift takes out the scale of one 4.12 factor. With a vector in whole units and a 4.12 normal,
// the result is in whole units.
int32_t Dot12(const CVector& a, const CVector& b) {
    return int32_t((int64_t(a.x) * b.x + int64_t(a.y) * b.y + int64_t(a.z) * b.z) >> 12);
}
CVector Cross12(const CVector& a, const CVector& b) {
    return CVector(int32_t((int64_t(a.y) * b.z - int64_t(a.z) * b.y) >> 12),
                   int32_t((int64_t(a.z) * b.x - int64_t(a.x) * b.z) >> 12),
                   int32_t((int64_t(a.x) * b.y - int64_t(a.y) * b.x) >> 12));
}
CVector Unit(const CVector& v) { return Web_Unit(v); }
CVector Flat(CVector v) {
    v.y = 0;
    return v;
}
bool IsFloor(int32_t normalY) { return normalY < FLOOR_NORMAL_Y; }
bool IsCeiling(int32_t normalY) { return normalY > CEILING_NORMAL_Y; }
void CameraTripod(int32_t hook) {
    if (CCamera* pCam = Cam_Get()) pCam->mTripodHook = hook;
}
// The direction at angle a between two unit vectors (cos along u, sin along v), 4.12.
CVector Blend(const CVector& u, const CVector& v, int32_t a) { return (u * Math_Cos(a) + v * Math_Sin(a)) >> 12; }
void HookPoint(CPlayer* p, CVector* pOut) {
    if (p->mRegion < MAXPSXS && PSXRegions[p->mRegion].mpHookTable)
        M3dUtils_GetHookPosition(pOut, p, HOOK_HAND);
    else
        *pOut = p->mPos;
}

}  // namespace

// ---- Anchors. ----
bool CPlayer::CanAnchor(const SLineCheck& check, int32_t limit) {
    const bool falling = mState == PS_FALL;
    // A falling hero may anchor from just over 8 units, otherwise it takes more than 16; the upper
    // limit is exclusive too. Falling also skips the facing test below.
    if (check.mBest <= (falling ? 8 : 16) || check.mBest >= limit) return false;
    if (Player_FaceFlags(check.mpHitFace) & FU_NONCRAWLABLE) return false;
    if (falling) return true;
    // The surface must face the hero: seen from the anchor, his raised origin lies on the normal's side.
    const CVector raised = mPos + mUp * mFootHeight;
    // Shifted to whole units before the dot product, so 64 is a distance: an origin 100 units in
    // front of the surface passes, one 60 units in front or anywhere behind it fails.
    return Dot12((raised - check.mHitPoint) >> 12, Vec(check.mHitNormal)) > 64;
}

// Nothing is stored until the last test has passed, so a refused probe leaves the aim and path of
// an earlier accepted one intact. TryWebSwing relies on this when it keeps probing after a
// success.
bool CPlayer::CheckWebAnchor(const SLineCheck& check) {
    if (check.mHitNormal.y > CEILING_NORMAL_Y || check.mBest <= ANCHOR_MIN || check.mBest >= ANCHOR_MAX) return false;
    if ((Player_FaceFlags(check.mpHitFace) & FU_NONCRAWLABLE) || mOnCeiling) return false;
    if (!(mState == PS_STAND || mState == PS_JUMP || mState == PS_FALL || mState == PS_LAND || mState == PS_ZIPUP))
        return false;
    const CVector anchor = check.mHitPoint;
    CVector s = mPos;
    // A standing hero jumps first, so his line is measured from a point 580 units up and 320
    // toward the anchor, not from where he stands.
    if (mState == PS_STAND) s += CVector(0, UNITS(-580), 0) + Unit(Flat(anchor - mPos)) * 320;
    CVector v = anchor - s;
    if (!IsFloor(check.mHitNormal.y)) v += v / 32;
    const int32_t length = v.Length();
    // A zero length has no elevation: such an anchor is refused, not divided by.
    if (length == 0) return false;
    // This is the sine of the elevation: 300 units of height over a length of 500 gives 2457 and
    // passes, 400 over 500 gives 3276 and is refused, the limit being 45 degrees up or down.
    if (std::abs((v.y >> 12) * 4096 / length) >= SIN_45) return false;
    mAimPoint = anchor;
    const bool far = check.mBest > ANCHOR_FAR;
    const CVector h = v / 2;
    const int64_t hx = h.x >> 8, hy = h.y >> 8, hz = h.z >> 8;
    // Perpendicular to h, in the vertical plane through it, and with y never above zero, so it
    // points to the upper side of the line. The shifts by 8 keep the products small; only the
    // direction matters, as Unit rescales it.
    const CVector bulge(int32_t((hx * hy) >> 8), int32_t(-((hx * hx + hz * hz) >> 8)), int32_t((hy * hz) >> 8));
    const CVector b = Unit(bulge);
    mAimNormal = b;
    if (far) {
        // Each pivot sits one full length off the line on its upper side. A level far line of 3600
        // units gets pivots at 900 and 2700 along it, for two swings in a row; a near one of 2000
        // gets a single pivot at 1000.
        mZipPath[0] = s + h / 2 + b * length;
        mZipPath[1] = mZipPath[0] + h;
    } else {
        mZipPath[0] = s + h + b * length;
        mZipPath[1] = CVector();
    }
    mZipFar = far ? 1 : 0;
    return true;
}

// The swing's frame: column 1 from the anchor to the hero, column 2 the way he swings (toward the
// anchor and on past it), column 0 the axis; its vertical part is kept for the state machine.
void CPlayer::BuildAttachMatrix(const CVector& point) {
    const CVector down = Unit(mPos - point);
    const CVector ahead = Unit(Flat(point - mPos));
    CVector side = Unit(Cross12(ahead, down));
    if (side == CVector()) side = mSide;
    const CVector way = Unit(Cross12(down, side));
    for (int32_t r = 0; r < 3; ++r) {
        const int32_t* pS = &side.x;
        const int32_t* pD = &down.x;
        const int32_t* pW = &way.x;
        mAttachMatrix.m[r][0] = int16_t(pS[r]);
        mAttachMatrix.m[r][1] = int16_t(pD[r]);
        mAttachMatrix.m[r][2] = int16_t(pW[r]);
    }
    mAttachMatrix.t = point;
}

// ---- Starters. ----
namespace {
// In kid mode jump doubles as the swing button: it fires in the air, and only once mJumpReleased
// is set, so the press that started the jump does not throw a web as well. The swing button itself
// then counts just in cut scenes.
bool WebTrigger(CPlayer* p) {
    const SPadButton* b = p->mpInput->mButtons;
    bool on = b[BTN_SWING].mHeld && (!KidModeControls || p->mInCutScene);
    if (!on && KidModeControls && (p->mState == PS_JUMP || p->mState == PS_FALL))
        on = b[BTN_JUMP].mHeld && p->mJumpReleased;
    return on && !p->mInTargetMode && !p->GetCarried() && !p->mZipBlocked;
}
}  // namespace

bool CPlayer::TryWebSwing() {
    if (!WebTrigger(this)) return false;
    const CVector from = mPos + CVector(0, UNITS(-64), 0);
    // mForward points out of his back, so ahead is its negative; other probes in this code reach
    // ahead with negative factors for the same reason.
    const CVector ahead = mForward * -1;
    SLineCheck c = {};
    bool anchored = false;
    if (Player_Probe(c, from, from + ahead * 4096)) {
        const bool ignored = (Player_FaceFlags(c.mpHitFace) & FU_NONCRAWLABLE) && !IsFloor(c.mHitNormal.y);
        if (!ignored) anchored = CheckWebAnchor(c);
    }
    if (!anchored && (mState == PS_JUMP || mState == PS_FALL || mState == PS_ZIPUP)) {
        int32_t angle = ELEV_PROBE_ANGLES[mElevProbeIndex];
        mElevProbeIndex = (mElevProbeIndex + 1) % 6;
        if (Player_Probe(c, mPos, mPos + Blend(ahead, mUp, angle) * 4096) && CheckWebAnchor(c)) {
            anchored = true;
            SLineCheck best = c;
            // A downward anchor is raised while it stays acceptable; the last accepted one holds.
            for (int32_t steps = 0; angle < 0 && steps < 64; ++steps) {
                // From -171 this tries -114, -57 and 0 and then stops, because the angle is no
                // longer below zero.
                angle += ELEV_STEP;
                SLineCheck up = {};
                if (!Player_Probe(up, mPos, mPos + Blend(ahead, mUp, angle) * 4096) || !CheckWebAnchor(up)) break;
                best = up;
            }
            CheckWebAnchor(best);
        }
        if (!anchored) {
            const int32_t yaw = SIDE_PROBE_YAWS[mSideProbeIndex];
            mSideProbeIndex = (mSideProbeIndex + 1) % 6;
            SLineCheck side = {};
            if (!Player_Probe(side, mPos, mPos + Blend(ahead, mSide, yaw) * 4096) || !CheckWebAnchor(side))
                return false;
            anchored = true;
        }
    }
    if (!anchored) return false;
    mCrawling = 0;
    ClearTurn();
    // From the ground he jumps first: StateZip waits for its take-off frame and then hands over to
    // StateSwingFired. In the air he goes there directly, with any fall speed dropped; zero is
    // enough, as that state waits only while he still rises.
    if (mState == PS_STAND || mState == PS_LAND) {
        mState = PS_ZIP;
        SetMove(273, 0, -1);
    } else {
        mState = PS_SWINGFIRED;
        SetMove(282, 0, -1);
        mOnWebLine = 1;
        if (mVel.y > 0) mVel.y = 0;
    }
    // The presses are used up in both button sets so that the same press does not start another
    // web move.
    for (int32_t b : {BTN_ZIPUP, BTN_SWING, BTN_WEB})
        mpInput->mButtons[b].mPressed = mCutSceneButtons[b].mPressed = 0;
    return true;
}

// The zip line to the aimed anchor: a fresh yank web of kind 8, fired free of fluid.
void CPlayer::FireZipLine() {
    delete mpYankWeb;
    mpYankWeb = new CYankWeb(0, mFireWeb);
    mWebKind = 8;
    mFreeShot = 1;
    FireWeb(0, 128, mAimPoint, 1, &mAimNormal);
    mFreeShot = 0;
}

bool CPlayer::TryZipLineUpInAir() {
    if (!WebTrigger(this)) return false;
    const bool airborne = mState == PS_JUMP || mState == PS_FALL;
    // In the air the height of the probe's end varies at random between roughly 256 units up and
    // down, so repeated calls while the button is held sweep the wall ahead.
    const int32_t u = airborne ? 256 - Rand_Int(512) : 512;
    SLineCheck c = {};
    if (!Player_Probe(c, mPos, mPos + mForward * -2048 + mUp * u)) return false;
    if (!CanAnchor(c, 2048)) return false;
    if ((Player_FaceFlags(c.mpHitFace) & FU_NONCRAWLABLE) && !IsFloor(c.mHitNormal.y)) return false;
    mAimPoint = c.mHitPoint;
    mAimNormal = Vec(c.mHitNormal);
    mZipStart = mPos;
    // A standing hero plays 250 or 260 first and StateZipUp fires the line when that ends.
    // Otherwise the line goes out now and 270 is entered with 13, the frame from which StateZipUp
    // begins to pull.
    if (mState == PS_STAND) {
        SetMove(mCrawling ? 260 : 250, 0, -1);
    } else {
        FireZipLine();
        SetMove(270, 13, -1);
    }
    mState = PS_ZIPUP;
    return true;
}

bool CPlayer::TryZipLineUp() {
    if (!mpInput->mButtons[BTN_ZIPUP].mHeld || mInTargetMode || GetCarried() || mZipBlocked) return false;
    SLineCheck c = {};
    if (!Player_Probe(c, mPos, mPos + mUp * 3072)) return false;
    const bool faceOk = !(Player_FaceFlags(c.mpHitFace) & FU_NONCRAWLABLE) || IsFloor(c.mHitNormal.y);
    // Without an accepted anchor there is nothing to climb to.
    if (!faceOk || !CanAnchor(c, 3072)) return false;
    mAimPoint = c.mHitPoint;
    mAimNormal = Vec(c.mHitNormal);
    mShotInTargetMode = 0;
    mZipStart = mPos;
    mTurnTicks = 0;
    if (mState == PS_STAND) {
        SetMove(mCrawling ? 260 : 250, 0, -1);
    } else {
        // StateSwing calls this while he hangs, so the swing web and its camera hold must go
        // before the zip line takes over.
        if (mpSwingWeb) {
            delete mpSwingWeb;
            mpSwingWeb = nullptr;
            mOnWebLine = 0;
            CameraTripod(-1);
        }
        FireZipLine();
        SetMove(270, 13, -1);
    }
    mState = PS_ZIPUP;
    return true;
}

// ---- Hanging from the swing web. ----
void CPlayer::MoveOnSwingWeb() {
    const CVector start = mPos;
    CVector before, after;
    HookPoint(this, &before);
    mpSwingWeb->GetHandPoint(&mPos);
    HookPoint(this, &after);
    // The probe reaches one more step beyond the new hand position: for a move from 0 to 10 it
    // looks as far as 20, which catches a surface before he moves through it.
    const CVector end = after * 2 - before;
    bool hit = false;
    if (Player_Probe(mWallCheck, before, end)) {
        mContact |= IsFloor(mWallCheck.mHitNormal.y) ? CONTACT_GROUND : CONTACT_WALL;
        hit = true;
    } else if (Player_Probe(mWallCheck, end, end + CVector(0, UNITS(128), 0))) {
        mContact |= CONTACT_GROUND;
        hit = true;
    } else if (Player_Probe(mWallCheck, end, end + CVector(0, UNITS(-32), 0))) {
        mContact |= CONTACT_WALL;
        hit = true;
    }
    // StateSwing reads mContact and mWallCheck to choose between standing, crawling, climbing and
    // letting go. Without a hit the velocity becomes the distance just moved, so that letting go
    // carries the motion of the swing over into the fall.
    if (hit) {
        mPos = mWallCheck.mHitPoint + Vec(mWallCheck.mHitNormal) * mFootHeight;
        mVel.Clear();
    } else {
        mVel = mPos - start;
    }
}

void CPlayer::NewSwingWeb(const CVector& anchor) {
    // A second web takes the first's place; the first is not left behind.
    if (mpSwingWeb) {
        Sys_Assert("Swing web exists already");
        delete mpSwingWeb;
        mpSwingWeb = nullptr;
    }
    // Length and matrix are both taken from mPos as it is now, so a caller that moves him must do
    // so first, as the refire in StateSwing does.
    const int32_t length = (anchor - mPos).Length();
    BuildAttachMatrix(anchor);
    mpSwingWeb = new CSwingWeb(anchor, length, mAttachMatrix, mAimNormal, mFireWeb);  // the way's normal
}

void CPlayer::DropSwingWeb() {
    if (!mpSwingWeb) return;
    mpSwingWeb->Release();
    delete mpSwingWeb;
    mpSwingWeb = nullptr;
}

// ---- States. ----
void CPlayer::StateZip(int32_t) {
    mIdleTicks = 0;
    mOnWebLine = 1;
    // Nothing more happens before frame 13 of the take-off animation. Then he gets the same jump
    // values that StartJumpHold gives, but goes to the fired state instead of the jump.
    if (mAnim != 273 || mFrame < 13) return;
    mJumpSpeed = -0x3c000 + (mpStandOn ? mpStandOn->mVel.y : 0);
    mState = PS_SWINGFIRED;
    mStateStep = 0;
    Player_Sound(this, 9);
    mJumpHold = 0x70000;
    mJumpRise = 0xa8000;
    mGroundNormal = CSVector(0, -4096, 0);
    const CVector away = Unit(Flat(mPos - mAimPoint));
    if (!(away == CVector())) {
        SetOrientation(true, away);
        mOnWall = 0;
    } else {
        SetOrientation(false, mForward);
    }
}

void CPlayer::StateSwingFired(int32_t) {
    mIdleTicks = 0;
    if (mStateStep == 0) {
        CameraTripod(HOOK_HAND);
        AlignCamera(16);
        mStateStep = 1;
    }
    if (HitRecently(this, PS_SWINGFIRED)) {
        if (HasGroundBelow()) {
            SetMove(175, 0, -1);
            mVel.x = mVel.z = 0;
            mState = PS_KNOCKDOWN;
            mRecoverToFall = 0;
        } else {
            SetMove(216, 0, -1);
            mState = PS_FALL;
        }
        mFallFromWeb = 0;
        return;
    }
    if (TryCatchCeiling()) return;
    // While he rises the stick is overridden on each pass, so the player's own input does not
    // steer him, and the web waits for the top of the jump.
    if (mVel.y < 0) {
        mStickX = -127;
        mStickY = 0;
        mMoveRamp = 16;
        return;
    }
    mState = PS_SWING;
    SetMove(275, 0, -1);
    Player_Sound(this, 25);
    UseWebFluid(128);
    // The web hangs from the way's first control point, high above the line to the anchor, not from the
    // anchor itself: the swing about the way's normal ends at the anchor (or at the second point's swing).
    NewSwingWeb(mZipPath[0]);
    DCSFX_Play(uint16_t(21 + Rand_Int(3)), 8192, 0);
}

void CPlayer::StateSwing(int32_t) {
    mIdleTicks = 0;
    if (TryDiveAttack() || TryZipLineUp()) return;
    bool letGo = false;
    if (mpSwingWeb) {
        if (mpSwingWeb->IsSwingDone() && mSwingRefireRequest) {
            SetMove(280, 0, -1);
            mPos -= mpSwingWeb->mDir * REFIRE_BACK;
            UseWebFluid(128);
            DropSwingWeb();
            NewSwingWeb(mZipPath[1]);
            DCSFX_Play(uint16_t(21 + Rand_Int(3)), 8192, 0);
            if (mpSwingWeb) {
                if (const int32_t frames = DistanceFrames(mAnim)) mpSwingWeb->SetSwingFrame(frames);
            }
            mSwingRefireRequest = 0;
            Player_Sound(this, 25);
        } else if (mpSwingWeb->IsSwingDone()) {
            letGo = true;
        } else {
            mAnimSpeed = 0;
            mpSwingWeb->SetSwingFrame(mNumFrames);
        }
    }
    if (letGo && !(mContact & CONTACT_GROUND)) {
        CVector hand;
        HookPoint(this, &hand);
        SLineCheck c = {};
        // The swing has ended without ground contact, so this looks from the hand to 256 units
        // ahead of him and takes a surface found there as reached, before he would drop away from
        // it.
        if (Player_Probe(c, hand, mPos + mForward * -256)) {
            mPos = c.mHitPoint + Vec(c.mHitNormal) * mFootHeight;
            mWallCheck = c;
            mContact |= CONTACT_WALL;
        }
    }
    if (mContact & (CONTACT_WALL | CONTACT_GROUND)) {
        mVel.Clear();
        Player_Sound(this, 9);
        mNoSteer = 0;
        if (mWallCheck.mpHitItem) {
            const CSVector n = mWallCheck.mHitNormal;
            const uint32_t flags = Player_FaceFlags(mWallCheck.mpHitFace);
            auto settle = [&](int32_t anim) {
                mGroundNormal = n;
                mOnWebLine = 0;
                mZipBlocked = 1;
                CameraTripod(-1);
                SetMove(anim, 0, -1);
                mState = PS_STAND;
            };
            if (IsFloor(n.y)) {
                mCrawling = 0;
                DropSwingWeb();
                settle(213);
                return;
            }
            // A crawlable wall or ceiling is crawled on, a wall that cannot be crawled but is a
            // fence goes to the fence climb, and the remaining surfaces make him let go. The floor
            // case has already returned above.
            if (IsCeiling(n.y) || !(flags & FU_NONCRAWLABLE)) {
                if (IsCeiling(n.y) && (flags & FU_NONCRAWLABLE)) {
                    letGo = true;
                } else {
                    mCrawling = 1;
                    DropSwingWeb();
                    mGroundNormal = n;
                    if (IsCeiling(n.y)) {
                        mSurfaceUp = mForward;
                        SetOrientation(true, mSurfaceUp);
                    } else {
                        SetOrientation(true, CVector(0, 4096, 0));
                    }
                    ClearTurn();
                    PushOutOfWalls(32);
                    settle(281);
                    return;
                }
            } else if (flags & FU_FENCE) {
                mGroundNormal = n;
                const CVector nv = Vec(n);
                CVector p = mPos;
                // Works down the fence 4 units at a time, as positive y is down, until the probe
                // no longer finds fence, and stays at the last point that did. The 64 steps bound
                // the walk to about 256 units.
                for (int32_t steps = 0; steps < 64; ++steps) {
                    const CVector low(0, UNITS(4), 0);
                    SLineCheck f = {};
                    if (!Player_Probe(f, p + nv * 40 + low, p - nv * 140 + low) ||
                        !(Player_FaceFlags(f.mpHitFace) & FU_FENCE))
                        break;
                    p = f.mHitPoint + Vec(f.mHitNormal) * mFootHeight;
                }
                mPos = p;
                mCrawling = 1;
                mOnFence = 1;
                mOnWebLine = 0;
                mZipBlocked = 1;
                mOnWall = 1;
                DropSwingWeb();
                CameraTripod(-1);
                if (!StartFenceClimb()) Sys_Assert("fence error");
                return;
            } else {
                letGo = true;
            }
        }
    }
    if (HitRecently(this, PS_SWING)) {
        SetMove(216, 0, -1);
        mState = PS_FALL;
        mFallFromWeb = 0;
        letGo = true;
    }
    const SPadButton* b = mpInput->mButtons;
    // WebTrigger needs mJumpReleased in kid mode, so clearing it keeps this press from throwing a
    // new web.
    if (b[BTN_JUMP].mPressed) mJumpReleased = 0;
    if (KidModeControls && !mInCutScene) {
        if (b[BTN_WEB].mPressed || b[BTN_PUNCH].mPressed || b[BTN_KICK].mPressed) letGo = true;
    } else if (b[BTN_JUMP].mPressed) {
        letGo = true;
    }
    if (!letGo) return;
    mVel.x /= 2;
    mVel.z /= 2;
    mAnimSpeed = 0x10000;
    if (mState != PS_FALL) {
        mState = PS_FALL;
        mFallFromWeb = 1;
    }
    CameraTripod(-1);
    mOnWebLine = 0;
    // TryWebSwing and both zip starters refuse while this is set, so a button still held does not
    // put him straight back on a line.
    mZipBlocked = 1;
    DropSwingWeb();
}

void CPlayer::StateZipUp(int32_t) {
    mIdleTicks = 0;
    if (mAnimEnded == 250 || mAnimEnded == 260) {
        SetMove(270, 0, -1);
        FireZipLine();
    }
    if ((mAnim == 270 && mFrame >= 13) || mAnim == 271) {
        if (mAnim == 270) {
            mCrawling = 0;
            if (mpYankWeb) mpYankWeb->Release();
        }
        const CVector toAnchor = mAimPoint - mPos;
        const SPadButton* b = mpInput->mButtons;
        if (HitRecently(this, PS_ZIPUP)) {
            SetMove(175, 0, -1);
            mState = PS_KNOCKDOWN;
            mVel.Clear();
            mFallFromWeb = mRecoverToFall = 0;
        } else if (Dot12(toAnchor >> 12, mAimNormal) > 0 || toAnchor.Length() < 128) {
            if (CCamera* pCam = Cam_Get()) pCam->SetFocusItem(this);
            mNoSteer = 0;
            mPos = mAimPoint + mAimNormal * mFootHeight;
            mVel.Clear();
            const CSVector n(mAimNormal.x, mAimNormal.y, mAimNormal.z);
            const CVector fromStart = Unit(Flat(mAimPoint - mZipStart));
            if (IsCeiling(n.y) || IsFloor(n.y)) {
                if (std::abs(mForward.y) > 2047) {
                    mSurfaceUp = mForward;
                } else {
                    const CVector d = Unit(mAimPoint - mZipStart);
                    mSurfaceUp = d.y > 2047 ? CVector(0, 4096, 0) : fromStart;
                }
                mGroundNormal = n;
                SetOrientation(true, mSurfaceUp);
                ClearTurn();
            } else if (Dot12(Vec(mGroundNormal), mAimNormal) <= 2047) {
                mGroundNormal = n;
                SetOrientation(true, CVector(0, 4096, 0));
                ClearTurn();
            }
            mCrawling = 1;
            SetMove(272, 0, -1);
            Player_Sound(this, 9);
            PushOutOfWalls(32);
        } else if ((!KidModeControls || mInCutScene)
                       ? b[BTN_JUMP].mPressed != 0
                       : (b[BTN_WEB].mPressed || b[BTN_PUNCH].mPressed || b[BTN_KICK].mPressed)) {
            mVel.Clear();
            mGroundNormal = CSVector(0, -4096, 0);
            mState = PS_FALL;
            mFallFromWeb = 1;
            mZipBlocked = 1;
            mSurfaceUp = mForward;
            SetOrientation(true, mSurfaceUp);
        } else {
            mVel = Unit(toAnchor) * 240;
            const int32_t up = -mVel.y;
            // A climb that is mainly upward can still turn into a swing. On success the pull is
            // cleared, or it would carry on into the new state.
            if (up > 0 && up > std::abs(mVel.x) && up > std::abs(mVel.z) && TryWebSwing()) mVel.Clear();
        }
        return;
    }
    if (mAnim == 272) {
        // The arrival branch sets crawling for whatever surface it reached; on a floor he gets up
        // again here.
        if (!mOnWall && !mOnCeiling) mCrawling = 0;
        if (TryJump()) return;
        if (mAnimEnded == 272) {
            if (!mOnWall && !mOnCeiling) SetMove(20, 0, -1);
            mZipBlocked = 1;
            SetIdleAnim();
        }
    }
}

void CPlayer::StateDome(int32_t) {
    mRadius = 150;
    if (mAnimEnded == 284) {
        SetIdleAnim();
        mRadius = 100;
        return;
    }
    if (mAnim == 284) return;
    const SPadButton* b = mpInput->mButtons;
    if (Player_Now() - mDomeStartTick > 150 || b[BTN_PUNCH].mHeld || b[BTN_KICK].mHeld || b[BTN_JUMP].mHeld) {
        SetMove(284, 0, -1);
        Player_Sound(this, 35);
        // The dome is held by handle, not by pointer, since it may be gone already; then there is
        // nothing to burst.
        if (auto* pDome = static_cast<CWebDome*>(Mem_GetHandlePtr(mhWebDome))) pDome->Burst();
        mhWebDome = {nullptr, 0};
    }
}

// ---- The web yo-yo of standing. ----
bool CPlayer::YoyoStep() {
    if (!((mAnim == 290 && mpYankWeb) || mAnim == 291)) return false;
    if (mAnim == 290 && mFrame >= 29 && mpYankWeb) mpYankWeb->mHook = 2;
    bool busy = mStickX != 0 || mStickY != 0;
    for (int32_t i = 0; i < 8; ++i)
        busy = busy || mpInput->mButtons[i].mHeld;
    const bool speaking = SpeechPlaying.load() != 0;
    if (busy) {
        const int32_t line = SpeechLine.load(), variant = SpeechVariant.load();
        // Another spoken line is left alone; only the yo-yo's own two are cut off.
        if (speaking &&
            ((line == YOYO_LINE_A && variant == YOYO_CLIP_A) || (line == YOYO_LINE_B && variant == YOYO_CLIP_B)))
            Speech_Stop();
        SetMove(292, 0, -1);
    } else if (!speaking && Rand_Int(64) == 0) {
        if (Rand_Int(2))
            Speech_PlayItem(YOYO_LINE_B, YOYO_CLIP_B, 0);
        else
            Speech_PlayItem(YOYO_LINE_A, YOYO_CLIP_A, 0);
    }
    return true;
}

void CPlayer::StartYoyo() {
    if (mAnim != 290 || mFrame < 4 || mpYankWeb) return;
    mpYankWeb = new CYankWeb(0, mFireWeb);
    if (!mpYankWeb) return;
    mShotFired = 1;
    mWebKind = 1;
    CVector hand;
    HookPoint(this, &hand);
    mpYankWeb->Fire(hand, mYoyoPoint, nullptr, 0, mYoyoNormal);
    // Thrown as a trap line, but the yo-yo's line hangs calm: its glints do not jitter.
    if (mpYankWeb->mpLine) mpYankWeb->mpLine->mJitter = 0;
    Player_Sound(this, 21);
}

int32_t CPlayer::YoyoChance() {
    // The probe is made only after more than 3600 idle ticks, far beyond the 240 after which the
    // other fidgets begin. The point and normal are stored for StartYoyo, which fires some frames
    // later without probing again.
    if (mCrawling || mIdleTicks <= 3600) return 0;
    SLineCheck c = {};
    if (!Player_Probe(c, mPos, mPos + mUp * 2048) || (Player_FaceFlags(c.mpHitFace) & FU_NONCRAWLABLE)) return 0;
    mYoyoPoint = c.mHitPoint;
    mYoyoNormal = Vec(c.mHitNormal);
    return 50;
}
