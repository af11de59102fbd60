// The posed showcase character: idle sequences picked at random, a greeting, remarks, the two key
// sequences, the lighting of its type and the effects it wears.
#include "frontend/shell/showcase.h"

#include <cstring>

#include "core/input/pad.h"
#include "core/sound/speech.h"
#include "core/system/pctimer.h"
#include "core/system/play_flags.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/reader.h"
#include "effects/fx.h"
#include "hero/web_swing.h"
#include "render/dcrender.h"
#include "render/m3dutils.h"
#include "render/model.h"
#include "render/spool.h"

// The constructor shuffles this order but leaves the cursor alone, so a new character carries on
// from the position the last one reached. Update moves the cursor on before it reads, and shuffles
// again on each wrap to 0.
int32_t QuipOrder[SHOWCASE_QUIPS] = {0, 1, 2, 3, 4};
uint8_t QuipCursor = 0;
int32_t (*ShowcaseSpeech)(int32_t line, int32_t variant, int32_t priority) = Speech_PlayItem;

namespace {
// Indices into Pads[0].mButtons. RunKey consumes the first two; the third is only cleared here,
// when a fire death ends.
constexpr int32_t PAD_RECORD_WEB = 0, PAD_RECORD_PUNCH = 1, PAD_RECORD_KICK = 2;
constexpr uint32_t FACE_LIT = 0x4;
// Enough tries to reach every remark pair from any cursor position. At worst the cursor stands at
// 0: four tries read entries 1 to 4, the fifth wraps and shuffles, and the ninth finishes a whole
// pass. If all pairs are empty the loop just runs out.
constexpr int32_t QUIP_TRIES = 11;

// Fills the rows of three from flat lists: value 4 lands in [1][1]. Values left out stay zero. The
// records are constexpr, so a list too long for its array fails to compile.
constexpr SLightingRecord Lighting(std::initializer_list<int16_t> dirs, std::initializer_list<int16_t> cols, int32_t br,
                                   int32_t bg, int32_t bb) {
    SLightingRecord r{};
    int32_t i = 0;
    for (int16_t v : dirs) {
        r.mDirections[i / 3][i % 3] = v;
        ++i;
    }
    i = 0;
    for (int16_t v : cols) {
        r.mColours[i / 3][i % 3] = v;
        ++i;
    }
    r.mAmbient[0] = br;
    r.mAmbient[1] = bg;
    r.mAmbient[2] = bb;
    return r;
}
// Three directions of length about 4096: 2896 is 4096 divided by the square root of 2, so (0,
// -2896, -2896) is as long as (0, 0, -4096).
#define LIT_DEFAULT_DIRS 0, -2896, -2896, 0, -2896, 2896, 0, 0, -4096
constexpr SLightingRecord LIT_DEFAULT =
    Lighting({LIT_DEFAULT_DIRS}, {2880, 2240, 0, 2880, 2560, 0, 3040, 2880, 0}, 1920, 2320, 2560);
constexpr SLightingRecord LIT_50 = Lighting({0, 3000, 0, 0, 0, 3000, 0, -4000, -2500},
                                            {1500, 1900, 3000, 1500, 1900, 3000, 2500, 2500, 3000}, 1024, 1024, 1024);
constexpr SLightingRecord LIT_303 =
    Lighting({LIT_DEFAULT_DIRS}, {2560, 2400, 0, 2400, 2080, 0, 2240, 1920, 0}, 2240, 2080, 1920);
constexpr SLightingRecord LIT_307 =
    Lighting({LIT_DEFAULT_DIRS}, {3392, 2080, 0, 3280, 2560, 0, 3360, 2560, 0}, 1600, 1600, 2240);
constexpr SLightingRecord LIT_308 =
    Lighting({LIT_DEFAULT_DIRS}, {2880, 2240, 0, 2880, 2560, 0, 3040, 2880, 0}, 1440, 1740, 1920);
constexpr SLightingRecord LIT_309 =
    Lighting({LIT_DEFAULT_DIRS}, {3600, 1504, 0, 3600, 1504, 0, 3600, 1504, 0}, 1024, 1280, 2560);
constexpr SLightingRecord LIT_310 = Lighting({-2430, -2228, -2430, 2509, -2896, 1447, -648, -3711, -1607},
                                             {3200, 1040, 2048, 2720, 1600, 1920, 2400, 2560, 2048}, 1200, 1200, 960);
constexpr SLightingRecord LIT_314 =
    Lighting({LIT_DEFAULT_DIRS}, {3120, 1504, 0, 2400, 3200, 0, 2400, 3360, 0}, 1024, 1280, 2560);
constexpr SLightingRecord LIT_319 = Lighting({2896, 0, -2896, 0, -2896, 2896, -2896, 0, -2896},
                                             {3360, 2240, 3360, 2880, 2240, 2880, 2000, 2240, 2000}, 1040, 880, 880);
constexpr SLightingRecord LIT_700 = Lighting({-2047, -2896, -2047, 0, 0, 4096, 0, 0, -4096},
                                             {2400, 1600, 1200, 1200, 2000, 1200, 1200, 1600, 2400}, 1920, 1920, 1920);
constexpr SLightingRecord LIT_701 = Lighting({0, -3545, -2052, 0, -2896, 2896, 0, 0, -4096},
                                             {3120, 960, 0, 2400, 2240, 0, 2400, 3040, 0}, 1150, 1400, 1920);
// All three colours are zero, so the equal ambient terms are the only light this record gives.
constexpr SLightingRecord LIT_704 =
    Lighting({-2047, -2896, -2047, 0, 0, 4096, 0, 0, -4096}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 3072, 3072, 3072);
#undef LIT_DEFAULT_DIRS

// Null means the type has no lighting of its own, and the constructor then keeps whatever it had
// already chosen.
const SLightingRecord* TypeLighting(uint16_t type) {
    switch (type) {
        case 50: return &LIT_50;
        case 303:
        case 719: return &LIT_303;
        case 307: return &LIT_307;
        case 308: return &LIT_308;
        case 309: return &LIT_309;
        case 310: return &LIT_310;
        case 314:
        case 703: return &LIT_314;
        case 319: return &LIT_319;
        case 700: return &LIT_700;
        case 701: return &LIT_701;
        case 704: return &LIT_704;
        default: return nullptr;
    }
}

// A list that begins with the end marker is no list.
const uint16_t* AsList(const uint16_t* pList) { return pList && *pList != SHOWCASE_LIST_END ? pList : nullptr; }

// Only (0, 0) counts as empty; a pair with a single zero is still spoken.
void PlayPair(const int32_t* pPair) {
    if (pPair[0] || pPair[1]) ShowcaseSpeech(pPair[0], pPair[1], 0);
}
}  // namespace

// Steps through each model's faces by the length stored in their first word and stops at the first
// lit one. A bad region number or a region without an image gives false, so the character is then
// treated as unlit.
bool Showcase_RegionHasLitFaces(int32_t region) {
    if (region < 0 || region >= MAXPSXS || !PSXRegions[region].mpImage) return false;
    const SPSXRegion& r = PSXRegions[region];
    const bool wide = r.mImageSize >= 4 && Get_U32(r.mpImage) == PSXFORMAT_WIDE_UV;
    for (uint32_t m = 0; m < r.mModelCount; ++m) {
        uint32_t size = 0;
        const uint8_t* pModel = Spool_GetModelData(region, m, &size);
        if (!pModel || size < PSXMODEL_HEADER_SIZE) continue;
        CByteReader head(pModel, size);
        head.skip(2);
        // Each entry of both arrays takes 8 bytes: counts of 10 and 6 put the first face 128 bytes
        // after the header. The two reads may run in either order, as only their sum matters, but
        // the face count must be read in a later statement.
        const uint32_t arrays = 8u * (uint32_t(head.u16()) + head.u16());
        const uint32_t faces = head.u16();
        uint32_t at = PSXMODEL_HEADER_SIZE + arrays;
        // The check on the remaining size comes before the read, so a face count larger than the
        // data cannot take the walk past the end.
        for (uint32_t f = 0; f < faces && at + 4 <= size; ++f) {
            const uint32_t word = Get_U32(pModel + at);
            if (word & FACE_LIT) return true;
            // The top 14 bits hold the face's length in 32-bit words: 0x00180000 gives 6, so the
            // walk moves on 24 bytes. A length of zero would keep it on the same face, which the
            // minimum below rules out.
            const uint32_t length = word >> 18;
            if (length < PsxFace_MinWords(word, wide)) break;  // a broken face ends the walk
            at += 4 * length;
        }
    }
    return false;
}

int32_t CShellCharacter::LoadExtra(const char* pName) { return Spool_PSX(pName, 0); }

// Sets up in a fixed order: speech and timers, the model, the sequences, then the look of the
// type. Speech, timers and sequences are set even when the model fails to load, because Update
// still speaks without one.
CShellCharacter::CShellCharacter(const char* pModel, uint16_t type, int16_t scale, int32_t yOffset, int32_t startAnim,
                                 const uint16_t* pIdleA, const uint16_t* pIdleB, const uint16_t* pIdleC,
                                 const uint16_t* pButtonA, const uint16_t* pButtonB, uint32_t greetingLine,
                                 const SCharacterSpeech* pSpeech) {
    Speech_Stop();
    mGreetingLine = greetingLine;
    mpSpeechRecord = pSpeech;
    mCreatedTick = TickCount;
    Rand_Shuffle(QuipOrder, SHOWCASE_QUIPS);
    // 300 to 599 updates until the first remark; Update draws from the same range each time the
    // timer runs out.
    mQuipTimer = 300 + Rand_Int(300);

    mModelLoaded = pModel && Spool_PSX(pModel, 0) >= 0;
    if (mModelLoaded) {
        SetModel(pModel);
    } else {
        mFlags |= BODYFLAG_HIDDEN;  // nothing to show
    }
    mType = type;
    // Idle lists are reduced to null when empty, which PickSequence relies on. The key lists are
    // kept as given, so their users must test for the end marker themselves.
    mpIdleSeq[0] = AsList(pIdleA);
    mpIdleSeq[1] = AsList(pIdleB);
    mpIdleSeq[2] = AsList(pIdleC);
    mpButtonSeqA = pButtonA;
    mpButtonSeqB = pButtonB;
    mStartAnim = startAnim;
    // May start an animation at once, so mModelLoaded, the idle lists and mStartAnim must be set
    // before it.
    PickSequence(0);

    mScale = CSVector{scale, scale, scale};
    mFlags |= BODYFLAG_SCALED;
    // Whole units become 20.12 fixed point: an offset of 10 is stored as 40960.
    mPos = CVector(0, yOffset * 4096, 0);
    mFireRegion = -1;
    if (!mModelLoaded) return;

    const bool lit = Showcase_RegionHasLitFaces(mRegion);
    if (lit) {
        mFlags |= BODYFLAG_LIT | BODYFLAG_TINTED;
        mpLighting = &LIT_DEFAULT;
    }
    // A type's own record replaces the default, and is set even when no face is lit; the lit flags
    // above depend on the faces alone.
    if (const SLightingRecord* pLighting = TypeLighting(type)) mpLighting = pLighting;
    switch (type) {
        case 50: mHiddenParts[0] |= 0x420; break;
        case 308:
        case 309:
            if (type == 308) {
                // Hides the 28 arm parts that the ribbons replace: bits 18 to 31 of the first word
                // and 0 to 13 of the second. Type 309 hides as many, starting one bit lower.
                mHiddenParts[0] = 0xFFFC0000u;
                mHiddenParts[1] = 0x3FFF;
            } else {
                mHiddenParts[0] = 0xFFFE0000u;
                mHiddenParts[1] = 0x1FFF;
                if (!lit) Sys_Assert("SuperKru not lit?");
            }
            mArmCurveStep = 455;
            mClawLoaded = LoadExtra("claw") >= 0;
            break;
        case 310:
            if (!lit) Sys_Assert("Vespator not lit?");
            mHiddenParts[0] = 0xFE0000u;
            // Marks the tail as not built; Update builds it on its first run that finds this
            // value.
            mTailBody.mRegion = TAIL_NONE;
            mImpactLoaded = LoadExtra("vsimpact") >= 0;
            break;
        case 311:
            if (!lit) Sys_Assert("Phantaze not lit?");
            break;
        case 314:
            if (!lit) Sys_Assert("Thrakul not lit?");
            mHiddenParts[0] = (mHiddenParts[0] & ~0x22000u) | 0x44000u;
            break;
        case 324:
            mHiddenParts[0] |= 0x8000;
            mFireRegion = LoadExtra("fire");
            break;
        default: break;
    }
    SetupTypeEffects();
}

CShellCharacter::~CShellCharacter() {
    delete mpWebLine;
    delete mpVraskGoo;
    delete mpThrakulGoo;
    delete mpSuperKruGoo;
    delete mpBowlGlow;
    delete mpWobbleA;
    delete mpWobbleB;
    delete mpFireDeath;
    delete mpEffectQuads;
    if (mModelLoaded) {
        // The hero's file (the costume's in hardware rendering, "vantor" in software) stays for the game:
        // the spool looks "vantor" up under the same name it loaded it.
        const int32_t heroRegion = Spool_FindPSX("vantor");
        if (mRegion < MAXPSXS && int32_t(mRegion) != heroRegion && PSXRegions[mRegion].mName[0]) {
            // The unload gets a copy, not a pointer into the region record it is about to release.
            // Byte 8 is forced to zero, so at most eight characters are passed.
            char name[9];
            std::memcpy(name, PSXRegions[mRegion].mName, sizeof name);
            name[8] = 0;
            Spool_UnloadPSX(name);
        }
    }
    // Extra files are released only by the type that loads them, and only if their load succeeded.
    if (mType == 324 && mFireRegion >= 0) Spool_UnloadPSX("fire");
    if (mType == 311 && ElsewhenContest && mFishLoaded) Spool_UnloadPSX("goldfish");
    if (mType == 310) {
        ReleaseTail();
        if (mImpactLoaded) Spool_UnloadPSX("vsimpact");
    }
    if (mType == 308 || mType == 309) {
        if (mClawLoaded) Spool_UnloadPSX("claw");
        for (int32_t i = 0; i < 4; ++i) {
            delete mpArmRibbon[i];
            delete mpClaw[i];
        }
    }
    if (mGreetingLine) Speech_Stop();
}

// Picks one of the idle lists that exist and starts it, from its first entry or, with randomStart,
// from a random one. With no list at all mpSeqCur stays null, which tells Update to repeat
// mStartAnim.
void CShellCharacter::PickSequence(int32_t randomStart) {
    mpSeqCur = mpSeqBegin = nullptr;
    if (!mpIdleSeq[0] && !mpIdleSeq[1] && !mpIdleSeq[2]) {
        if (mModelLoaded) RunAnim(mStartAnim, 0, -1);
        return;
    }
    const uint16_t* pList = nullptr;
    // Draws again until it hits a list that exists, so each has the same chance. The test above
    // guarantees at least one; without it this would not end.
    while (!pList)
        pList = mpIdleSeq[Rand_Int(3)];
    mpSeqCur = pList;
    if (randomStart) {
        // The count is at least 1, because AsList turned away lists that begin with the marker, so
        // Rand_Int is not asked for a number below zero entries.
        int32_t n = 0;
        while (pList[n] != SHOWCASE_LIST_END)
            ++n;
        int32_t i = 0;
        // Looks for an entry other than the current animation. The limit is needed for a list such
        // as {7, 7, end} while 7 is playing; the sequence then starts at the front.
        for (int32_t tries = 0; tries < 100; ++tries) {
            i = Rand_Int(n);
            if (pList[i] != mAnim) break;
        }
        if (pList[i] != mAnim) mpSeqCur = pList + i;
    }
    // Stays put while mpSeqCur advances. UpdateTypeEffects compares it with the key lists to tell
    // which sequence is running.
    mpSeqBegin = mpSeqCur;
    if (mModelLoaded) RunAnim(*mpSeqCur, 0, -1);
}

void CShellCharacter::RunKey(int32_t button, const uint16_t* pSeq, const int32_t* pLine) {
    SPadButton& record = Pads[0].mButtons[button];
    if (!record.mPressed) return;
    // Consumed at once, so one press acts once even if the character has no sequence or line for
    // the key.
    record.mPressed = 0;
    if (pSeq && *pSeq != SHOWCASE_LIST_END) {
        mpSeqCur = mpSeqBegin = pSeq;
        if (mModelLoaded) RunAnim(*pSeq, 0, -1);
    }
    // pLine comes from the same speech record, so it is valid whenever the record is. Key lines
    // wait until the greeting has been requested and stay silent while other speech plays.
    if (mpSpeechRecord && mGreetingSaid && !SpeechPlaying) PlayPair(pLine);
}

void CShellCharacter::Update() {
    // Unsigned subtraction survives a wrap of the tick counter: created at 0xFFFFFFF0 and now at
    // 0x10 gives 32, which is past the delay.
    if (mGreetingLine && !mGreetingSaid && uint32_t(TickCount - mCreatedTick) > 30) {
        ShowcaseSpeech(int32_t(mGreetingLine >> 16), int32_t(mGreetingLine & 0xFFFF), 0);
        mGreetingSaid = 1;
    }
    if (mQuipTimer && --mQuipTimer == 0) {
        mQuipTimer = 300 + Rand_Int(300);
        if (mpSpeechRecord && !SpeechPlaying) {
            for (int32_t tries = 0; tries < QUIP_TRIES; ++tries) {
                if (++QuipCursor >= SHOWCASE_QUIPS) {
                    QuipCursor = 0;
                    Rand_Shuffle(QuipOrder, SHOWCASE_QUIPS);
                }
                const int32_t pick = QuipOrder[QuipCursor];
                const int32_t* pPair = mpSpeechRecord->Quips[pick >= 0 && pick < SHOWCASE_QUIPS ? pick : 0];
                if (pPair[0] || pPair[1]) {
                    ShowcaseSpeech(pPair[0], pPair[1], 0);
                    break;
                }
            }
        }
    }
    // Speech above works without a model; everything below needs one.
    if (!mModelLoaded) return;
    if (mAnimDone) {
        if (mpSeqCur) {
            // A finished list leads to a fresh idle pick, so a key sequence plays once and then
            // gives way to idling.
            ++mpSeqCur;
            if (*mpSeqCur == SHOWCASE_LIST_END)
                PickSequence(0);
            else
                RunAnim(*mpSeqCur, 0, -1);
        } else {
            RunAnim(mStartAnim, 0, -1);
        }
    }
    // Keys are not read while a fire death runs, so presses made meanwhile stay marked until they
    // are consumed or cleared.
    if (!mpFireDeath) {
        RunKey(PAD_RECORD_WEB, mpButtonSeqA, mpSpeechRecord ? mpSpeechRecord->ButtonA : nullptr);
        if (mType != 324) RunKey(PAD_RECORD_PUNCH, mpButtonSeqB, mpSpeechRecord ? mpSpeechRecord->ButtonB : nullptr);
    }
    StepAnim();
    StepDarkFade();
    if (mType == 310 && mTailBody.mRegion == TAIL_NONE) BuildTailModel();
    // Must follow the animation step and precede the type effects, which place themselves on the
    // posed character.
    DCRender_SetItemMatrix(this);
    UpdateTypeEffects();
}

// Starts from level 32 in each channel, the top of the range StepDarkFade counts through.
void CShellCharacter::StartDarkFade() {
    mFadingOut = 1;
    mFadingIn = 0;
    mFlags = uint16_t((mFlags & ~BODYFLAG_LIT) | BODYFLAG_SEMITRANS);
    mColour = 0x202020;
    EnableOutline();
    SetOutlineSemiTrans();
    SetOutlineRGB(0, 0, 0);
}

// The low byte of mColour is the fade's only level. The outline runs against it: level 32 gives 0,
// level 20 gives 48, level 0 gives 128, so it brightens as the body darkens. A finished fade-out
// holds at 0 until the return is requested.
void CShellCharacter::StepDarkFade() {
    auto outline = [](int32_t g) { return uint8_t(g < 32 ? 128 - 4 * g : 0); };
    int32_t g = int32_t(mColour & 0xFF);
    if (mFadingOut) {
        if (g > 0) --g;
        mColour = uint32_t(g) * 0x010101u;
        SetOutlineRGB(outline(g), outline(g), outline(g));
    }
    if (mFadingIn) {
        // Tested before the level rises, so the normal flags return one update after level 32 is
        // reached.
        if (g == 32) {
            mFadingIn = 0;
            mFlags = uint16_t((mFlags & ~BODYFLAG_SEMITRANS) | BODYFLAG_LIT);
            DisableOutline();
        } else {
            // Also brings a higher level down to 32 in one step, such as 128 from an unfaded
            // colour.
            g = g + 1 > 31 ? 32 : g + 1;
            mColour = uint32_t(g) * 0x010101u;
            SetOutlineRGB(outline(g), outline(g), outline(g));
        }
    }
}

void CShellCharacter::UpdateTypeEffects() {
    switch (mType) {
        case 50: UpdateWeb(); break;
        case 307: UpdateBreath(); break;
        case 310:
            UpdateTailPoints();
            UpdateTailStrike();
            break;
        case 311: UpdateBowl(); break;
        case 312: UpdateHenchman(); break;
        case 308: UpdateArms(); break;
        case 309:
            UpdateArms();
            // A burst lasts 40 to 69 updates. Between bursts each update has a 1 in 200 chance of
            // starting the next.
            if (mSuperKruGooTimer > 0) {
                --mSuperKruGooTimer;
                if (!mpSuperKruGoo) {
                    mpSuperKruGoo = new CShellSuperKruElectrified(this);
                    if (mpSuperKruGoo) mpSuperKruGoo->mProtected = 1;
                }
            } else {
                delete mpSuperKruGoo;
                mpSuperKruGoo = nullptr;
                if (Rand_Int(200) == 0) mSuperKruGooTimer = 40 + Rand_Int(30);
            }
            break;
        case 313: {
            // The null test matters: AsList gives null for an empty key list, which would
            // otherwise match a null mpSeqBegin and switch the effect on while idling.
            if (mpSeqBegin && mpSeqBegin == AsList(mpButtonSeqA)) {
                if (!mpVraskGoo) {
                    mpVraskGoo = new CShellVraskElectrified(this);
                    if (mpVraskGoo) mpVraskGoo->mProtected = 1;
                }
            } else {
                delete mpVraskGoo;
                mpVraskGoo = nullptr;
            }
            if (mpSeqBegin && mpSeqBegin == AsList(mpButtonSeqB)) {
                // Position within the key sequence; the fade is tied to an entry and a frame, not
                // to a timer.
                const ptrdiff_t i = mpSeqCur - mpSeqBegin;
                if (i == 0) {
                    mFadingIn = 0;
                    mColour = 0x202020;
                    mFlags = uint16_t((mFlags | BODYFLAG_LIT) & ~BODYFLAG_SEMITRANS);
                    DisableOutline();
                } else if (i == 1 && mFrame == 45) {
                    StartDarkFade();
                } else if (i == 10 && mFrame == 2) {
                    ReturnFromDarkFade();
                }
            } else {
                // Requested on every update outside this sequence, so a fade cut short climbs back
                // from its current level. At level 32 it merely repeats the finishing step.
                ReturnFromDarkFade();
            }
            break;
        }
        case 314:
            // Two pairs of parts stand in for each other: animation 13 hides bits 13 and 17 and
            // shows 14 and 18, the others do the reverse.
            if (mAnim == 13)
                mHiddenParts[0] = (mHiddenParts[0] & ~0x44000u) | 0x22000u;
            else
                mHiddenParts[0] = (mHiddenParts[0] & ~0x22000u) | 0x44000u;
            if (mThrakulGooTimer > 0) {
                --mThrakulGooTimer;
                if (!mpThrakulGoo) {
                    mpThrakulGoo = new CShellThrakulElectrified(this);
                    if (mpThrakulGoo) mpThrakulGoo->mProtected = 1;
                }
            } else {
                delete mpThrakulGoo;
                mpThrakulGoo = nullptr;
                if (Rand_Int(200) == 0) mThrakulGooTimer = 40 + Rand_Int(30);
            }
            break;
        case 324:
            if (!mpFireDeath && mpSeqBegin && mpSeqBegin == AsList(mpButtonSeqB)) {
                mpFireDeath = new CShellXennyFireDeath(this);
                if (mpFireDeath) mpFireDeath->mProtected = 1;
            }
            if (mpFireDeath) {
                // The ground patch is gone for the whole burning and is made anew on the update
                // after it ends.
                delete mpEffectQuads;
                mpEffectQuads = nullptr;
                if (mpFireDeath->mDone) {
                    delete mpFireDeath;
                    mpFireDeath = nullptr;
                    // Moves mpSeqBegin off the key list; left there, it would start another death
                    // on the next update.
                    PickSequence(0);
                    Pads[0].mButtons[PAD_RECORD_KICK].mPressed = 0;
                    Pads[0].mButtons[PAD_RECORD_PUNCH].mPressed = 0;
                }
                break;
            }
            if (!mpEffectQuads) {
                // The patch stays under the character.
                mpEffectQuads = new CShellEffectQuads(mPos + CVector(0, 100 * 4096, 0), mAngles, 256);
                if (mpEffectQuads) mpEffectQuads->mProtected = 1;
            }
            break;
        default: break;
    }
}

void CShellCharacter::UpdateBreath() {
    // The same frame can last several updates. The flag limits the stomp to one burst and is
    // cleared once the frame or animation changes.
    if (mAnim == 19 && mFrame == 19) {
        if (!mStompDone) {
            Effects_StompLines(mPos + CVector(0, 110 * 4096, 0));
            mStompDone = 1;
        }
    } else {
        mStompDone = 0;
    }
    const bool breath = (mAnim == 0 && mFrame >= 21 && mFrame <= 38) || (mAnim == 9 && mFrame >= 0 && mFrame <= 9) ||
                        (mAnim == 15 && mFrame >= 1 && mFrame <= 12);
    if (!breath) return;
    // Two puffs an update, mirrored left and right. Velocity is the gap between two points on part
    // 15, (16, 48, -32) before posing on the right side, so the breath follows the turn of that
    // part.
    for (int32_t s : {-1, 1}) {
        const SHookRecord from{CSVector{int16_t(32 * s), 128, -640}, 15};
        const SHookRecord to{CSVector{int16_t(48 * s), 176, -672}, 15};
        CVector p, q;
        M3dUtils_GetDynamicHookPosition(&p, this, &from);
        M3dUtils_GetDynamicHookPosition(&q, this, &to);
        CShellBrontPuff* pPuff = new CShellBrontPuff;
        if (!pPuff) return;
        pPuff->mPos = p;
        pPuff->mVel = q - p;
        pPuff->SetAnim(1);
        pPuff->SetSemiTransparent();
        pPuff->SetGrey(64);
        pPuff->SetFrameStep(128);
        pPuff->SetSize(128);
        pPuff->mAngle = uint16_t(Rand_Int(4096));
    }
}
