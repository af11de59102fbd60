// The hero's swing web and web lines, the segment test against animated models, and the web dome with
// its pieces and shock wave. Main thread only.
#pragma once

#include <cstdint>

#include "core/math/matrix.h"
#include "effects/bit.h"
#include "world/base/item.h"

class CPlayer;
class CWebLine;

// The 4.12 unit vector along v of any size; (0, 0, 0) for the zero vector.
CVector Web_Unit(const CVector& v);

// Lines shorter than this many units a point get one point; no line gets more than WEBLINE_MAX_POINTS.
constexpr int32_t WEBLINE_UNITS_PER_POINT = 80;
constexpr int32_t WEBLINE_MAX_POINTS = 40;
constexpr uint32_t WEBLINE_GREY = 162;

// The pendulum the hero hangs from, owned by the hero through CPlayer::mpSwingWeb and on no list.
class CSwingWeb : public CItem {
public:
    // frame: columns 0 side (the swing's axis), 1 from the anchor to the hand, 2 the way of the swing.
    CSwingWeb(const CVector& anchor, int32_t length, const SMatrix& frame, const CVector& direction, int32_t fire);
    ~CSwingWeb() override;
    void Update() override;
    void OnSuspend() override;

    void GetHandPoint(CVector* pOut) const;
    void SetSwingFrame(int32_t frames);
    bool IsSwingDone() const { return mPhase > 4095; }
    void SetHandEnd(const CVector& point);
    void Release();

    int32_t mFire = 0;
    CVector mHandOffset;
    int32_t mLength = 0;  // whole units
    CVector mAnchor;
    SMatrix mBaseMatrix{};
    SMatrix mMatrix{};
    CVector mForward, mSide;
    CVector mDir;  // 4.12, from the hand to the anchor
    CWebLine* mpLine = nullptr;
    int32_t mPhase = 2048;
    int32_t mRate = 0;  // phase a tick
};

// A glint that rides on a web line, with the sway of its point.
struct SWebGlint {
    CVector mBase;
    int32_t mSwayAmplitude = 4;
    int32_t mSwaySpeed = 0;
    int32_t mSwayPhase = 0;
    int32_t mSideOffset = 0;       // whole units along the line's side
    int32_t mFraction = 0;         // of 256, from the previous point
    CFlatBit* mpSprite = nullptr;  // protected, owned by the line
};

// Every web the hero shoots: a grey polyline with glints, which can sway, vibrate or burn.
class CWebLine : public CGPolyLine {
public:
    CWebLine(const CVector& start, const CVector& end);
    ~CWebLine() override;
    void Update() override;
    void SetEnds(const CVector& start, const CVector& end);
    const CVector& LastPoint() const { return mpPoints ? mpPoints[mNumPoints - 1].mPos : mStart; }

    CVector mSide;                          // 4.12
    SWebGlint mGlints[WEBLINE_MAX_POINTS];  // one a point
    CGPolyLine* mpStrand = nullptr;         // protected
    uint8_t mJitter = 0;
    uint8_t mSway = 0;
    uint8_t mTwang = 0;
    int32_t mTwangLevel = 0;
    int32_t mTwangDecay = 1;
    uint8_t mFireWeb = 0;

protected:
    void SetColours(uint32_t line, uint32_t glint);
};

// A dropped swing line, falling to hang from its anchor while it fades.
class CReleasedWebLine : public CWebLine {
public:
    CReleasedWebLine(const CVector& start, const CVector& end);
    void Update() override;

    uint8_t mSettled = 0;
    int32_t mLength = 0;  // whole units
    int32_t mUpdates = 0;
};

// What a segment met of an animated model: the part struck and the entry point x 16 in its frame,
// which M3dUtils_GetDynamicHookPosition turns into a world point.
struct SSegmentHit;
bool Web_TestSegmentBox(const int32_t max[3], const int32_t min[3], const int32_t start[3], int32_t end[3]);

// ---- The web dome. ----
constexpr int32_t DOME_PIECES = 5;
constexpr uint16_t DOME_STATEFLAG_LAST_PIECE = 0x20;

class CDomePiece : public CItem {
public:
    CDomePiece(const CVector& position, int32_t model, int32_t delay, int32_t fire);
    void Update() override;
    void OnSuspend() override {}

    int32_t mDelay = 0;
    int32_t mFadeStep = 4;
};

class CWebDome : public CItem {
public:
    CWebDome(CPlayer* pHero, int32_t fire);
    ~CWebDome() override;
    void Update() override;
    void OnSuspend() override {}
    void Burst();

    SMemHandle mhHero{nullptr, 0};
    int32_t mFire = 0;
    int32_t mStage = 0;  // 0 waiting for the hero, 1 pieces up, 2 fading out, 3 burst
    // Held by weak handle: the pieces live in MiscList, which owns them, so a level's cleanup can
    // delete them before the dome.
    SMemHandle mhPieces[DOME_PIECES] = {};

private:
    CDomePiece* Piece(int32_t i);
    void Follow(CPlayer* pHero);
};

class CDomeShockWave : public CNonRenderedBit {
public:
    explicit CDomeShockWave(int32_t fire);
    void Update() override;
    void ApplyToList(CItem* pList, int32_t effects);

    CVector mCentre;
    int32_t mLevels[3] = {240, 240, 240};
    int16_t mAngles[16] = {};
    int32_t mFire = 0;
    int32_t mRadius = 0;
};

constexpr int32_t DOME_WAVE_STEP = 140;

extern int32_t FireDomeCount;
// Off: a dropped swing line vanishes at once.
extern uint8_t SwingLineSwitch;
