// The black xenoform's own effects: the goo that wraps the held hero, the goo strands of its electrified
// look and the table they are drawn from, the slivers of a claw hit and the boss's ground shadow.
#include <algorithm>
#include <cstring>

#include "bosses/vrask/vrask_internal.h"
#include "core/math/matrix.h"
#include "core/memory/mem.h"
#include "core/system/sys.h"
#include "core/util/rand.h"
#include "core/util/utils.h"
#include "render/spool.h"
#include "world/camera.h"
#include "world/world_services.h"

namespace {
// Builds and moves the boss's visual effects from quads placed in world space. The goo sheet hangs
// between nine points hooked to one object's parts and closes toward its middle row. The strands
// are remade on each update of the electrified look from VraskGooSources, whose mSwap values carry
// over to the next update. That table and VraskBitsHooks are shared by all instances. The sheet's
// quads and the shadow are marked protected and deleted by their owner, while sparks end
// themselves once faded to black.
constexpr SVraskGooRecord Goo(uint8_t part, uint8_t a, uint8_t b, const char* pA, const char* pB) {
    SVraskGooRecord r{part, a, b, 0, {}, {}};
    for (size_t i = 0; pA[i] && i < sizeof(r.mTextureA) - 1; ++i)
        r.mTextureA[i] = pA[i];
    for (size_t i = 0; pB[i] && i < sizeof(r.mTextureB) - 1; ++i)
        r.mTextureB[i] = pB[i];
    return r;
}
constexpr const char* B1 = "vrask_bit01_32";
constexpr const char* B3 = "vrask_bit03_32";
constexpr const char* B4 = "vrask_bit04_32";

// The texture of a record's name; a name cut short by a full field is read only up to the field's end.
uint32_t NameChecksum(const char (&name)[32]) {
    // One byte longer than the field and zeroed, so a name that fills all 32 bytes still ends in a
    // terminator.
    char text[33] = {};
    std::memcpy(text, name, sizeof(name));
    return Spool_GetTextureChecksum(text);
}

// The nine points form a 3 by 3 grid: 0 to 2 one edge, 3 to 5 the middle row, 6 to 8 the other
// edge. CVraskBits::Update builds its four quads from these indices, so the order matters.
constexpr SHookRecord BitsHookContents[VRASK_BITS_HOOKS] = {
    {CSVector(0, -350, 0), 7}, {CSVector(), 9}, {CSVector(), 11}, {CSVector(), 4}, {CSVector(), 0},
    {CSVector(), 13},          {CSVector(), 6}, {CSVector(), 17}, {CSVector(), 14}};

CVector HookOn(CSuper* pSuper, const SHookRecord& hook) {
    CVector out = pSuper->mPos;
    if (WorldServices.mpHookPosition) WorldServices.mpHookPosition(&out, pSuper, &hook);
    return out;
}

// Per component: from + (((to - from) * c) >> 8).
CVector Toward(const CVector& from, const CVector& to, int32_t c) {
    // The product is widened because a 20.12 difference times c can pass 32 bits. From 1000 to
    // 2000 at c = 40 the step is 40000 >> 8 = 156, giving 1156.
    auto step = [c](int32_t a, int32_t b) { return a + int32_t((int64_t(b - a) * c) >> 8); };
    return CVector(step(from.x, to.x), step(from.y, to.y), step(from.z, to.z));
}
}  // namespace

std::array<SVraskGooRecord, VRASK_GOO_SOURCES> VraskGooSources = {
    Goo(16, 14, 15, B4, B4), Goo(16, 29, 30, B4, B4), Goo(11, 9, 5, B1, B3),   Goo(9, 12, 11, B1, B3),
    Goo(10, 29, 28, B1, B3), Goo(10, 28, 26, B1, B3), Goo(10, 25, 22, B1, B3), Goo(7, 17, 4, B1, B3),
    Goo(7, 34, 4, B1, B3),   Goo(13, 29, 28, B1, B3), Goo(13, 25, 22, B1, B3), Goo(12, 13, 11, B1, B3),
    Goo(14, 19, 15, B1, B3), Goo(2, 20, 21, B1, B3),  Goo(2, 20, 8, B1, B3),   Goo(1, 7, 4, B1, B3),
    Goo(5, 19, 18, B1, B3),  Goo(5, 18, 5, B1, B3),   Goo(4, 7, 4, B1, B3)};
const SGooParams VraskGooParams = {60, 140, 70, 100, 70};
// Zeroed at start-up; every CVraskBits writes its contents.
std::array<SHookRecord, VRASK_BITS_HOOKS> VraskBitsHooks = {};

std::array<SGooSource, VRASK_GOO_SOURCES> Vrask_GooSourcesFor() {
    std::array<SGooSource, VRASK_GOO_SOURCES> out{};
    for (size_t i = 0; i < out.size(); ++i) {
        const SVraskGooRecord& r = VraskGooSources[i];
        out[i] = SGooSource{r.mPart, r.mVertA, r.mVertB, r.mSwap, NameChecksum(r.mTextureA), NameChecksum(r.mTextureB)};
    }
    return out;
}

void Vrask_KeepGooSwaps(const std::array<SGooSource, VRASK_GOO_SOURCES>& used) {
    for (size_t i = 0; i < used.size(); ++i)
        VraskGooSources[i].mSwap = used[i].mSwap;
}

// ---- The goo on the held hero ----

CVraskBits::CVraskBits(CSuper* pSuper, int32_t flag) {
    mhSuper = pSuper ? Mem_MakeHandle(pSuper) : SMemHandle{nullptr, 0};
    if (flag == 0) {
        for (int32_t i = 0; i < VRASK_BITS_HOOKS; ++i)
            VraskBitsHooks[size_t(i)] = BitsHookContents[i];
        mpHooks = VraskBitsHooks.data();
    }
    static constexpr const char* Names[4] = {"vrask_bit02a", "vrask_bit02b", "vrask_bit02c", "vrask_bit02d"};
    for (int32_t i = 0; i < 4; ++i) {
        mpQuads[i] = new CQuadBit;
        if (!mpQuads[i]) continue;
        mpQuads[i]->mProtected = 1;
        mpQuads[i]->SetTextureByName(Names[i]);
    }
    Update();
}

CVraskBits::~CVraskBits() {
    for (CQuadBit*& p : mpQuads) {
        delete p;
        p = nullptr;
    }
}

void CVraskBits::Update() {
    auto* pSuper = static_cast<CSuper*>(Mem_GetHandlePtr(mhSuper));
    if (!pSuper || !mpHooks) {
        Die();
        return;
    }
    const CVector d = (CameraPosition << 12) - pSuper->mPos;
    const int32_t length = d.Length();  // whole units
    // d is in 20.12 and length in whole units, so d / length is a 4.12 unit vector and the shift
    // is about 30 units toward the camera. For d.x = 200 << 12 and length 200: 4096 * 30 = 122880,
    // or 30 units. A zero length gives no shift instead of a division by zero.
    const CVector shift = length ? CVector(d.x / length * 30, d.y / length * 30, d.z / length * 30) : CVector();
    CVector p[VRASK_BITS_HOOKS];
    for (int32_t i = 0; i < VRASK_BITS_HOOKS; ++i)
        p[i] = HookOn(pSuper, mpHooks[i]) + shift;
    mGrowth += 40;
    auto set = [this](int32_t quad, const CVector& a, const CVector& b, const CVector& c, const CVector& e) {
        if (mpQuads[quad]) mpQuads[quad]->SetCorners(a, b, c, e);
    };
    // Both outer rows reach toward the middle row by mGrowth / 256. Growth from 0 gives six
    // partial steps, 40 to 240; at 280 the quads join the middle row itself.
    if (mGrowth < 256) {
        const CVector g1 = Toward(p[0], p[3], mGrowth), g2 = Toward(p[1], p[4], mGrowth),
                      g3 = Toward(p[2], p[5], mGrowth), g4 = Toward(p[6], p[3], mGrowth),
                      g5 = Toward(p[7], p[4], mGrowth), g6 = Toward(p[8], p[5], mGrowth);
        set(0, p[0], p[1], g1, g2);
        set(1, p[1], p[2], g2, g3);
        set(2, g4, g5, p[6], p[7]);
        set(3, g5, g6, p[7], p[8]);
    } else {
        set(0, p[0], p[1], p[3], p[4]);
        set(1, p[1], p[2], p[4], p[5]);
        set(2, p[3], p[4], p[6], p[7]);
        set(3, p[4], p[5], p[7], p[8]);
    }
}

// ---- The goo strands of the electrified look ----

CVraskElectrified::CVraskElectrified(CVrask* pBoss) {
    if (!pBoss || pBoss->mType != VRASK) {
        Sys_Assert("Non vrask sent to CVraskElectrified");
        return;
    }
    mhBoss = Mem_MakeHandle(pBoss);
}

CVraskElectrified::~CVraskElectrified() = default;

void CVraskElectrified::Update() {
    auto* pBoss = static_cast<CVrask*>(Mem_GetHandlePtr(mhBoss));
    if (!pBoss) {
        // The owner that would have deleted this bit is gone, so the protection is lifted to let
        // the bit lists reap it.
        mProtected = 0;
        Die();
        return;
    }
    // The wrap gets a local copy with the names resolved to checksums; what its constructor leaves
    // in mSwap is then saved for the next update.
    std::array<SGooSource, VRASK_GOO_SOURCES> sources = Vrask_GooSourcesFor();
    new CVraskWrap(pBoss, sources.data(), VRASK_GOO_SOURCES, &VraskGooParams);
    Vrask_KeepGooSwaps(sources);
}

void CVrask::MakeElectrified() {
    if (mpElectrified) return;
    mpElectrified = new CVraskElectrified(this);
    // The boss deletes it itself: the bit lists must never reap it under the boss's pointer.
    if (mpElectrified) mpElectrified->mProtected = 1;
}

void CVrask::DeleteElectrified() {
    delete mpElectrified;
    mpElectrified = nullptr;
}

// ---- Sparks ----

CVraskSpark::CVraskSpark(const CVector& point) {
    mType = BIT_TYPE;
    const CVector up(0, -4096, 0);
    const CVector v = CameraPosition - (point >> 12);
    // up x v in whole units: (-4096 v.z, 0, 4096 v.x), made a unit vector.
    CVector side(4096, 0, 0);
    // Looking straight down or up leaves no horizontal direction to normalise, so the x axis set
    // above stands in.
    if (v.x != 0 || v.z != 0) Vec_Normalise(CVector(-v.z, 0, v.x), side);
    // Gives n units in 20.12 in the plane of side and up, at angle b from up: along(50, 0) is 50
    // units upward, along(10, 1024) 10 units sideways.
    auto along = [&](int32_t n, int32_t b) {
        return side * ((n * Math_Sin(b & 4095)) >> 12) + up * ((n * Math_Cos(b & 4095)) >> 12);
    };
    const int32_t a = Rand_Int(4096);
    const int32_t k = 5 + Rand_Int(30);
    const int32_t m = 50 + Rand_Int(50);
    const int32_t sideChoice = Rand_Int(2);
    mVel = along(k, a);
    // The quad lies lengthways along its velocity, 50 to 99 units long and 10 wide; sideChoice
    // puts the width on either side of the flight line.
    const CVector tip = along(m, a), width = along(10, a + 1024);
    const CVector c3 = sideChoice == 0 ? point - width : point + width;
    SetCorners(point + tip, c3 + tip, point, c3);
    SetTextureByChecksum(VRASK_SPARK_TEXTURE);
    SetAdditive();
    SetRGB(255, 128, 0);
}

CVraskSpark::~CVraskSpark() = default;

void CVraskSpark::Update() {
    mPos += mVel;
    for (CVector& c : mCorner)
        c += mVel;
    ++mAge;
    Bit_FadeColour(mColour, 30);
    if ((mColour & 0xFFFFFFu) == 0) Die();
}

void CVrask::CreateSplat(const CVector& point, int32_t) {
    for (int32_t i = 0; i < 16; ++i)
        new CVraskSpark(point);
}

// ---- The ground shadow ----

void CVrask::UpdateShadow() {
    if ((mFlags & BODYFLAG_HIDDEN) || mFloorY == -1 || mAnim == 14 || mAnim == 15) {
        delete mpShadow;
        mpShadow = nullptr;
        return;
    }
    SMatrix toBoss;
    Math_TransposeMatrix(mMatrix, toBoss);
    // Smallest outline in the boss's own axes, 64 by 128 units; the four hooked parts can only
    // widen it.
    int32_t minX = -32, maxX = 32, minZ = -64, maxZ = 64;
    for (int32_t part : {6, 3, 14, 11}) {
        CVector local;
        Math_ApplyMatrixLong(toBoss, (Hook(part) - mPos) >> 12, local);
        if (local.x > maxX)
            maxX = local.x;
        else if (local.x < minX)
            minX = local.x;
        if (local.z > maxZ)
            maxZ = local.z;
        else if (local.z < minZ)
            minZ = local.z;
    }
    // Turns a corner back into the world and puts it at mFloorY, so the shadow lies level whatever
    // the boss's pitch.
    auto world = [&](int32_t x, int32_t z) {
        CVector out;
        Math_ApplyMatrixLong(mMatrix, CVector(x, 0, z), out);
        return CVector(mPos.x + (out.x << 12), mFloorY, mPos.z + (out.z << 12));
    };
    if (!mpShadow) {
        mpShadow = new CQuadBit;
        if (!mpShadow) return;
        mpShadow->mProtected = 1;
        mpShadow->SetTexture(0, 0);
        mpShadow->mDepthBias = 32;
    }
    // Full strength is 64. With 10 fade-in frames the grey is 10; with 40 fade-out frames it is 64
    // - 40 = 24, and from 64 on it is 0. A fade-in count takes precedence.
    int32_t grey = 64;
    if (mFadeInFrames)
        grey = std::min(mFadeInFrames, 64);
    else if (mFadeOutFrames)
        grey = std::max(64 - mFadeOutFrames, 0);
    mpShadow->SetGrey(grey);
    mpShadow->SetSemiTransparent();
    mpShadow->SetCorners(world(minX, maxZ), world(minX, minZ), world(maxX, maxZ), world(maxX, minZ));
}
