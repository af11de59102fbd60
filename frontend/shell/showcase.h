// The posed showcase character of the viewers, the main menu and the credits, and the front end's own
// copies of the effects the bosses and creatures wear (the game's classes live in modules the front end
// does not load).
#pragma once

#include <cstdint>

#include "bosses/bront/bront.h"
#include "bosses/vespator/vespator.h"
#include "core/memory/mem.h"
#include "effects/fx.h"
#include "world/base/item.h"

class CWebLine;
class CVertexWobble;
class CSimpleTexturedRibbon;

// A character's further lines: (speech track, line) pairs; (0, 0) is empty.
struct SCharacterSpeech {
    int32_t ButtonB[2];   // the punch-key line
    int32_t ButtonA[2];   // the web-key line
    int32_t Quips[5][2];  // the remarks
};

// The order the remark pairs are tried in, and the position in it; shared by every showcase character.
constexpr int32_t SHOWCASE_QUIPS = 5;
extern int32_t QuipOrder[SHOWCASE_QUIPS];
extern uint8_t QuipCursor;

constexpr uint16_t SHOWCASE_LIST_END = 0xFFFF;
// The characters' lines go through here (Speech_PlayItem), so that a test can hear every request.
extern int32_t (*ShowcaseSpeech)(int32_t line, int32_t variant, int32_t priority);

// ---- The front end's effect classes. ----
// Keeps goo strands crawling over a character, one new strand every update, while the character lives.
class CShellGooController : public CNonRenderedBit {
public:
    CShellGooController(CSuper* pCharacter, const SGooSource* pTable, bool refreshMatrix);
    void Update() override;
    SMemHandle mhCharacter{nullptr, 0};
    int32_t mSpawnCounter = 0;

private:
    SGooSource mTable[19];
    bool mRefreshMatrix;
};
class CShellVraskElectrified : public CShellGooController {
public:
    explicit CShellVraskElectrified(CSuper* pCharacter);
};
class CShellThrakulElectrified : public CShellGooController {
public:
    explicit CShellThrakulElectrified(CSuper* pCharacter);
};
class CShellSuperKruElectrified : public CShellGooController {
public:
    explicit CShellSuperKruElectrified(CSuper* pCharacter);
};
constexpr int32_t SHOWCASE_GOO_STRANDS = 19;
extern const SGooParams ShellGooParams;

// The horned brute's breath puff: the game's puff, sharing its update.
class CShellBrontPuff : public CBrontPuff {};

// A glow whose eight ring points breathe in and out around the ring radius.
class CShellGlow : public CGlow {
public:
    CShellGlow(const CVector& position, int32_t radius, int32_t fringeWidth, int32_t wobble, int32_t cr, int32_t cg,
               int32_t cb, int32_t rr, int32_t rg, int32_t rb);
    void Update() override;
    int32_t mPointSpeed[8] = {};
    int32_t mPointPhase[8] = {};
    int32_t mWobble = 0;
    int32_t mBaseRadius = 0;
};
class CShellSpinningGlow : public CShellGlow {
public:
    using CShellGlow::CShellGlow;
    void Update() override;
    int16_t mSpin = 0;
};

// The tailed boss's tail-strike flash: the game's flash at the height it is given.
class CShellTailImpact : public CNonRenderedBit {
public:
    explicit CShellTailImpact(const CVector& position);
    void Update() override;
    SMemHandle mhFlashA{nullptr, 0};
    SMemHandle mhFlashB{nullptr, 0};
};
// One flat model of the flash; unlike the game's it stays suspendable.
class CShellImpactModel : public CVespatorImpactModel {
public:
    CShellImpactModel(const CVector& position, int32_t delay, int32_t heightFrom, int32_t heightTo, int32_t width,
                      int32_t life, int32_t greyFrom, int32_t greyPeak, int32_t fadeInEnd, int32_t fadeOutStart)
        : CVespatorImpactModel(position, delay, heightFrom, heightTo, width, life, greyFrom, greyPeak, fadeInEnd,
                               fadeOutStart) {
        mItemFlags |= ITEMFLAG_SUSPENDABLE;
    }
};

// A circle turning in the illusionist's bowl while its character lives.
class CShellBowlCircle : public CQuadBit {
public:
    explicit CShellBowlCircle(CSuper* pCharacter);
    ~CShellBowlCircle() override;
    void Update() override;
    SMemHandle mhCharacter{nullptr, 0};
    int32_t mPhase = 0;
    int32_t mSpin = 0;
};

// A 2 x 2 patch of quads lying under the Xenoform creature, its outer corners breathing in and out.
class CShellEffectQuads : public CQuadBit {
public:
    CShellEffectQuads(const CVector& position, const CSVector& angles, int32_t scale);
    ~CShellEffectQuads() override;
    void Update() override;
    CVector mBase;
    CSVector mAngles;
    int32_t mScale = 256;
    int32_t mSmoothCountA = 0, mSmoothCountB = 0, mSmoothShiftA = 1, mSmoothShiftB = 1;

protected:
    CQuadBit* mpQuadB = nullptr;
    CQuadBit* mpQuadC = nullptr;
    CQuadBit* mpQuadD = nullptr;

public:
    CVector mCorner[4];  // hides the quad's own corners: the patch's outer corners
    int32_t mCornerPhase[4] = {};
    int32_t mCornerSpeed[4] = {};
    CQuadBit* Quad(int32_t i) { return i == 0 ? this : i == 1 ? mpQuadB : i == 2 ? mpQuadC : mpQuadD; }

private:
    void Layout();
};

// The burning death of the Xenoform creature: it glows, sinks through its burn height leaving scorch
// marks and embers, and stands again where it stood.
class CShellXennyFireDeath : public CNonRenderedBit {
public:
    explicit CShellXennyFireDeath(CSuper* pVictim);
    ~CShellXennyFireDeath() override;
    void Update() override;
    SMemHandle mhVictim{nullptr, 0};
    CVector* mpSamples = nullptr;  // one a model part; null when there is none or no room
    int32_t mSampleCount = 0;
    int32_t mPulsePhase = 0;
    int32_t mStartY = 0;
    int32_t mDone = 0;
    int32_t mBurnHeight = 0;  // whole units
};
class CShellXennyFire : public CSuper {
public:
    explicit CShellXennyFire(const CVector& position);
    void Update() override;
    void OnSuspend() override {}
    int32_t mGrey = 128;
};
class CShellXennyEmber : public CFlatBit {
public:
    CShellXennyEmber(const CVector& position, int32_t strength);
    void Update() override;
    CVector mCentre;
    int32_t mRadius = 0;
    int32_t mPhaseA = 0, mPhaseB = 0;
    int32_t mRiseDelay = 0, mRiseSpeed = 0;
    uint8_t mRGB[3] = {255, 128, 0};
};
class CShellXennyGrowQuad : public CQuadBit {
public:
    explicit CShellXennyGrowQuad(const CVector& point);
    void Update() override;
    CVector mCentre;
    int32_t mSize = 0;
    int32_t mTargetSize = 0;
};

// The goldfish swimming round the illusionist's bowl (the contest's look) while its character lives.
class CShellBowlFish : public CItem {
public:
    explicit CShellBowlFish(CSuper* pCharacter);
    ~CShellBowlFish() override;
    void Update() override;
    void OnSuspend() override {}
    SMemHandle mhCharacter{nullptr, 0};
    int32_t mFast = 0;
    int32_t mBobPhase = 0, mRadiusPhase = 0, mTurnTimer = 0, mStepTimer = 0, mAngle = 0;
};

// ---- The character. ----
class CShellCharacter : public CSuper {
public:
    CShellCharacter(const char* pModel, uint16_t type, int16_t scale, int32_t yOffset, int32_t startAnim,
                    const uint16_t* pIdleA, const uint16_t* pIdleB, const uint16_t* pIdleC, const uint16_t* pButtonA,
                    const uint16_t* pButtonB, uint32_t greetingLine, const SCharacterSpeech* pSpeech);
    ~CShellCharacter() override;
    void Update() override;
    void OnSuspend() override {}
    void PickSequence(int32_t randomStart);

    // The arms of types 308 and 309: four ribbons along curves through the hidden arm parts, with claws.
    void UpdateArms();
    // n points of the cubic curve through P (whole units) into the ribbon points from pOut, 20.12.
    void CalcArmCurve(const CVector pControl[4], int32_t n, SSimpleRibbonPoint* pOut) const;

    const uint16_t* mpIdleSeq[3] = {};
    const uint16_t* mpButtonSeqA = nullptr;
    const uint16_t* mpButtonSeqB = nullptr;
    const uint16_t* mpSeqCur = nullptr;
    const uint16_t* mpSeqBegin = nullptr;
    int32_t mStartAnim = 0;
    uint32_t mGreetingLine = 0;
    uint32_t mCreatedTick = 0;
    int32_t mGreetingSaid = 0;
    int32_t mQuipTimer = 0;
    uint8_t mViewerFlag = 0;
    const SCharacterSpeech* mpSpeechRecord = nullptr;
    CWebLine* mpWebLine = nullptr;
    CVertexWobble* mpWobbleA = nullptr;
    CVertexWobble* mpWobbleB = nullptr;
    int32_t mFireRegion = -1;
    CShellXennyFireDeath* mpFireDeath = nullptr;
    CShellEffectQuads* mpEffectQuads = nullptr;
    int32_t mFadingOut = 0;
    int32_t mFadingIn = 0;
    CShellVraskElectrified* mpVraskGoo = nullptr;
    CShellThrakulElectrified* mpThrakulGoo = nullptr;
    int32_t mThrakulGooTimer = 0;
    int32_t mStompDone = 0;
    CShellSpinningGlow* mpBowlGlow = nullptr;
    CItem* mpClaw[4] = {};
    CSimpleTexturedRibbon* mpArmRibbon[4] = {};
    int32_t mArmCurveStep = 0;
    CShellSuperKruElectrified* mpSuperKruGoo = nullptr;
    int32_t mSuperKruGooTimer = 0;
    // The model file loaded: a file that failed is neither walked, drawn, dressed nor unloaded.
    bool mModelLoaded = false;
    bool mClawLoaded = false;
    bool mImpactLoaded = false;
    bool mFishLoaded = false;

    // The dark fade of the black xenoform boss.
    void StartDarkFade();
    void ReturnFromDarkFade() {
        mFadingIn = 1;
        mFadingOut = 0;
    }

    // The tail of type 310: the tailed boss's tube mesh, built into a free model region, bent along two
    // curves through the hidden tail parts and drawn after the character.
    SVespatorTailMesh TailMesh();
    void BuildTailModel();
    void UpdateTailPoints();
    void DrawTail();
    void ReleaseTail();
    static constexpr uint8_t TAIL_NONE = VESPATOR_TAIL_NO_REGION;
    CBody mTailBody;
    uint32_t mTailModelCount = 0;
    uint8_t* mpTailModel = nullptr;
    uint8_t* mpTailColours = nullptr;
    CVector mTailControl[4];                    // whole units
    CVector mTailPoints[VESPATOR_TAIL_POINTS];  // 20.12, root first

    // The effects of its object type, run by the update once the matrix is built.
    void UpdateTypeEffects();

private:
    void RunKey(int32_t button, const uint16_t* pSeq, const int32_t* pLine);
    void StepDarkFade();
    void UpdateBreath();
    void UpdateWeb();
    void UpdateBowl();
    void UpdateHenchman();
    void UpdateTailStrike();
    void SetupTypeEffects();
    int32_t LoadExtra(const char* pName);
};

// True when any face of any model of the region has the lit bit; never walks past a model's bytes.
bool Showcase_RegionHasLitFaces(int32_t region);
