// The display in memory under scripted driver profiles: devices, modes, the cooperative level, the
// flipping chain, depth buffers, lost surfaces, a busy back buffer and injected failures.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/device3d.h"
#include "platform/display.h"
#include "tests/fixtures/display_rig.h"

namespace {
// Both flags go together: SetDisplayModeAnswers shows PLATCOOP_FULLSCREEN alone being refused with
// PLATERR_INVALIDPARAMS, and normal cooperation can't set a mode.
constexpr uint32_t EXCLUSIVE = PLATCOOP_FULLSCREEN | PLATCOOP_EXCLUSIVE;

// The profile must be in place before the display is created. Installing it also starts its
// failure counts afresh, so each call gives a test a clean script. The null GUID asks for the
// default device.
std::unique_ptr<IPlatDisplay> Open(const SPlatDriverProfile& p) {
    Plat_SetDriverProfile(p);
    std::unique_ptr<IPlatDisplay> d;
    EXPECT_EQ(Plat_CreateDisplay(SPlatGuid{}, d), PLAT_OK);
    return d;
}

class DisplayTest : public ::testing::Test {
protected:
    // The profile is shared by the whole process and outlives a test. Without this reset, the next
    // test to run would inherit the scripted failures or modes of the last one.
    void TearDown() override { Plat_SetDriverProfile(Plat_DefaultDriverProfile()); }
};

TEST_F(DisplayTest, DefaultProfileIsAPlainMachine) {
    Plat_SetDriverProfile(Plat_DefaultDriverProfile());
    std::vector<SPlatDisplayDeviceInfo> devices;
    ASSERT_EQ(Plat_EnumDisplayDevices(devices), PLAT_OK);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_TRUE(devices[0].mGuid.IsNull());
    std::unique_ptr<IPlatDisplay> d;
    ASSERT_EQ(Plat_CreateDisplay(devices[0].mGuid, d), PLAT_OK);
    std::vector<SPlatDisplayMode> modes;
    ASSERT_EQ(d->EnumDisplayModes(modes), PLAT_OK);
    // Just the two ends of the list are checked, which fixes its order as well as its length: it
    // starts at 640 wide in 16 bits and ends at 1024 wide in 32 bits.
    ASSERT_EQ(modes.size(), 6u);
    EXPECT_EQ(modes[0].mWidth, 640u);
    EXPECT_EQ(modes[0].mFormat, Plat_FormatRGB565());
    EXPECT_EQ(modes[5].mWidth, 1024u);
    EXPECT_EQ(modes[5].mFormat, Plat_FormatXRGB8888());
    std::vector<SPlatDevice3DInfo> kinds;
    ASSERT_EQ(d->EnumDevices3D(kinds), PLAT_OK);
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[1].mKind, EPlatDevice3DKind::Hal);
    std::vector<SPlatPixelFormat> depths;
    ASSERT_EQ(d->EnumDepthFormats(EPlatDevice3DKind::Hal, depths), PLAT_OK);
    ASSERT_EQ(depths.size(), 1u);
    EXPECT_EQ(depths[0].mBitCount, 16u);
    EXPECT_EQ(depths[0].mFlags, PLATPF_ZBUFFER);
    uint32_t total = 0, free = 0;
    EXPECT_EQ(d->GetAvailableTextureMemory(total, free), PLAT_OK);
    EXPECT_GT(total, 0u);
    std::string id;
    EXPECT_EQ(d->GetDeviceIdentifier(id), PLAT_OK);
    EXPECT_FALSE(id.empty());
}

TEST_F(DisplayTest, ScriptedMachinesOfferWhatTheirProfileSays) {
    SPlatDriverProfile p = Plat_DefaultDriverProfile();
    SPlatGuid second;
    // One byte that is not zero is enough to tell this device from the default one, whose GUID is
    // null.
    second.mBytes[0] = 7;
    p.mDisplayDevices.push_back({second, "3D add-on board", "addon"});
    p.mModes = {
        {640, 480, 0, Plat_FormatPalette8()}, {720, 400, 0, Plat_FormatRGB555()}, {512, 384, 0, Plat_FormatRGB565()}};
    // Assigning replaces the whole list, so the hardware device of the default profile is gone.
    // The later PLATERR_INVALID_DEVICE answers for Hal depend on that.
    p.mDevices3D = {{EPlatDevice3DKind::Rgb, "RGB Emulation", ""}};
    // Depth formats are kept per device kind, with the enum value as the index.
    p.mDepthFormats[static_cast<size_t>(EPlatDevice3DKind::Rgb)] = {Plat_FormatDepth(24, 8), Plat_FormatDepth(32, 0)};
    Plat_SetDriverProfile(p);
    std::vector<SPlatDisplayDeviceInfo> devices;
    Plat_EnumDisplayDevices(devices);
    ASSERT_EQ(devices.size(), 2u);
    std::unique_ptr<IPlatDisplay> d;
    ASSERT_EQ(Plat_CreateDisplay(second, d), PLAT_OK);
    SPlatGuid unknown;
    // This GUID is neither null nor the add-on board's, so no device matches. The output pointer
    // must still be null after the refusal.
    unknown.mBytes[15] = 1;
    std::unique_ptr<IPlatDisplay> none;
    EXPECT_EQ(Plat_CreateDisplay(unknown, none), PLATERR_INVALIDDIRECTDRAWGUID);
    EXPECT_EQ(none, nullptr);
    std::vector<SPlatDisplayMode> modes;
    d->EnumDisplayModes(modes);
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[0].mFormat.mBitCount, 8u);
    std::vector<SPlatPixelFormat> depths;
    EXPECT_EQ(d->EnumDepthFormats(EPlatDevice3DKind::Hal, depths), PLATERR_INVALID_DEVICE);
    ASSERT_EQ(d->EnumDepthFormats(EPlatDevice3DKind::Rgb, depths), PLAT_OK);
    ASSERT_EQ(depths.size(), 2u);
    EXPECT_EQ(depths[0].mFlags, PLATPF_ZBUFFER | PLATPF_STENCILBUFFER);
    // The bit count includes the stencil: 24 + 8 = 32. The second format also has 32 bits, but all
    // for depth, so it takes the flags to tell them apart.
    EXPECT_EQ(depths[0].mBitCount, 32u);
    // No hardware device: only the RGB one can be made.
    ASSERT_EQ(d->SetCooperativeLevel(1, EXCLUSIVE), PLAT_OK);
    // Must match an entry of the scripted list: 512 by 384 is there as RGB565, hence 16 bits.
    ASSERT_EQ(d->SetDisplayMode(512, 384, 16, 0), PLAT_OK);
    std::unique_ptr<IPlatSurface> primary;
    ASSERT_EQ(d->CreateFlippingPrimary(primary), PLAT_OK);
    IPlatSurface* back = nullptr;
    ASSERT_EQ(primary->GetBackBuffer(back), PLAT_OK);
    std::unique_ptr<IPlatDevice3D> dev;
    EXPECT_EQ(d->CreateDevice3D(EPlatDevice3DKind::Hal, back, dev), PLATERR_INVALID_DEVICE);
    EXPECT_EQ(d->CreateDevice3D(EPlatDevice3DKind::Rgb, back, dev), PLAT_OK);
}

TEST_F(DisplayTest, SetDisplayModeAnswers) {
    SPlatDriverProfile p = Plat_DefaultDriverProfile();
    // Adds an 8-bit mode for the "8-bit listed" row to find.
    p.mModes.push_back({640, 480, 0, Plat_FormatPalette8()});
    // mNoExclusive is how many calls are answered with PLATERR_NOEXCLUSIVEMODE before the display
    // gives way. mFailsAtBits names the colour depth that is refused, and the rows with 0 there
    // see no such refusal.
    struct SRow {
        const char* mWhat;
        uint32_t mNoExclusive, mFailsAtBits;
        uint32_t mCooperation;
        uint32_t mW, mH, mBits;
        std::vector<PlatResult> mAnswers;  // successive calls
    } rows[] = {
        {"listed", 0, 0, EXCLUSIVE, 800, 600, 32, {PLAT_OK}},
        {"8-bit listed", 0, 0, EXCLUSIVE, 640, 480, 8, {PLAT_OK}},
        {"unlisted size", 0, 0, EXCLUSIVE, 1280, 1024, 16, {PLATERR_INVALIDMODE}},
        {"unlisted depth", 0, 0, EXCLUSIVE, 640, 480, 24, {PLATERR_INVALIDMODE}},
        {"normal cooperation", 0, 0, PLATCOOP_NORMAL, 640, 480, 16, {PLATERR_NOEXCLUSIVEMODE}},
        {"no exclusive once", 1, 0, EXCLUSIVE, 640, 480, 16, {PLATERR_NOEXCLUSIVEMODE, PLAT_OK}},
        {"32 bits fail", 0, 32, EXCLUSIVE, 640, 480, 32, {PLATERR_UNSUPPORTEDMODE, PLATERR_UNSUPPORTEDMODE}},
        {"32 bits fail, 16 fine", 0, 32, EXCLUSIVE, 640, 480, 16, {PLAT_OK}},
    };
    for (const SRow& r : rows) {
        // p is shared by the rows, so both fields are written each time and nothing carries over.
        // They must be set before Open, which installs the profile.
        p.mNoExclusiveModeAnswers = r.mNoExclusive;
        p.mSetModeFailsAtBits = r.mFailsAtBits;
        auto d = Open(p);
        ASSERT_EQ(d->SetCooperativeLevel(1, r.mCooperation), PLAT_OK);
        for (PlatResult want : r.mAnswers)
            EXPECT_EQ(d->SetDisplayMode(r.mW, r.mH, r.mBits, 0), want) << r.mWhat;
        SPlatDisplayMode mode;
        // A current mode is expected exactly when the last call succeeded. In "no exclusive once"
        // the first call is refused and the second accepted, so a mode is in force at the end.
        EXPECT_EQ(d->CurrentMode(mode), r.mAnswers.back() == PLAT_OK) << r.mWhat;
    }
    auto d = Open(p);
    // Full screen without the exclusive flag is refused as a bad parameter, before any mode is
    // asked for.
    EXPECT_EQ(d->SetCooperativeLevel(1, PLATCOOP_FULLSCREEN), PLATERR_INVALIDPARAMS);
}

TEST_F(DisplayTest, FlippingChainHoldsRealMemoryAndSwapsOnFlip) {
    auto d = Open(Plat_DefaultDriverProfile());
    std::unique_ptr<IPlatSurface> primary;
    EXPECT_EQ(d->CreateFlippingPrimary(primary), PLATERR_NOEXCLUSIVEMODE);  // no mode yet
    d->SetCooperativeLevel(1, EXCLUSIVE);
    ASSERT_EQ(d->SetDisplayMode(800, 600, 16, 0), PLAT_OK);
    ASSERT_EQ(d->CreateFlippingPrimary(primary), PLAT_OK);
    std::unique_ptr<IPlatSurface> second;
    // A display has one primary at a time. The refusal lasts while the first chain exists, as the
    // end of this test shows by releasing it.
    EXPECT_EQ(d->CreateFlippingPrimary(second), PLATERR_PRIMARYSURFACEALREADYEXISTS);
    IPlatSurface* back = nullptr;
    ASSERT_EQ(primary->GetBackBuffer(back), PLAT_OK);
    EXPECT_EQ(back->Kind(), EPlatSurfaceKind::BackBuffer);
    EXPECT_EQ(back->Width(), 800u);
    EXPECT_EQ(back->Format(), Plat_FormatRGB565());
    // The two buffers get different colours, red behind and black in front, so the flip can be
    // seen in the pixels.
    ASSERT_EQ(back->ColourFill(0xFFFF0000, true), PLAT_OK);
    ASSERT_EQ(primary->ColourFill(0xFF000000, true), PLAT_OK);
    SPlatLock lock;
    ASSERT_EQ(back->Lock(lock, false, true), PLAT_OK);
    // 800 pixels of 2 bytes each make 1600, so rows follow each other without padding.
    EXPECT_EQ(lock.mPitch, 1600);
    EXPECT_EQ(lock.mHeight, 600u);
    uint16_t px;
    // Reads the last pixel: 599 * 1600 + 2 * 799 = 959998, the final two bytes of a 960000-byte
    // surface. The fill must therefore have reached the far corner. Full red in RGB565 is five set
    // bits at the top, 0xF800.
    std::memcpy(&px, lock.mpPixels + 599 * lock.mPitch + 2 * 799, 2);
    EXPECT_EQ(px, 0xF800);
    SPlatLock again;
    // A surface takes one lock at a time. Even a call that is willing to wait is refused, since
    // the lock is held by the caller itself.
    EXPECT_EQ(back->Lock(again, false, true), PLATERR_SURFACEBUSY);
    EXPECT_EQ(primary->Flip(true), PLATERR_SURFACEBUSY);  // its back buffer is locked
    ASSERT_EQ(back->Unlock(), PLAT_OK);
    EXPECT_EQ(back->Unlock(), PLATERR_NOTLOCKED);
    ASSERT_EQ(primary->Flip(true), PLAT_OK);
    ASSERT_EQ(primary->Lock(lock, true, true), PLAT_OK);
    std::memcpy(&px, lock.mpPixels, 2);
    EXPECT_EQ(px, 0xF800);  // the red picture is in front now
    primary->Unlock();
    // The back buffer can't be flipped; a flip is asked of the primary, which owns the chain.
    EXPECT_EQ(back->Flip(true), PLATERR_NOTFLIPPABLE);
    // After a release a new chain can be made.
    primary.reset();
    EXPECT_EQ(d->CreateFlippingPrimary(primary), PLAT_OK);
}

TEST_F(DisplayTest, DepthBufferAttachRules) {
    SPlatDriverProfile p = Plat_DefaultDriverProfile();
    // The limit applies to the colour depth of the mode, not to the depth buffer, which has 16
    // bits in both runs. So attaching works at 16 bits and is refused at 32.
    p.mAttachFailsAboveBits = 16;
    for (uint32_t bits : {16u, 32u}) {
        auto d = Open(p);
        d->SetCooperativeLevel(1, EXCLUSIVE);
        ASSERT_EQ(d->SetDisplayMode(640, 480, bits, 0), PLAT_OK);
        std::unique_ptr<IPlatSurface> primary, depth, small;
        d->CreateFlippingPrimary(primary);
        IPlatSurface* back = nullptr;
        primary->GetBackBuffer(back);
        ASSERT_EQ(d->CreateDepthBuffer(640, 480, Plat_FormatDepth(16, 0), depth), PLAT_OK);
        // A colour format is no depth format, so this call fails. The same pointer is then filled
        // by the next call with a valid buffer that is too small.
        EXPECT_EQ(d->CreateDepthBuffer(640, 480, Plat_FormatRGB565(), small), PLATERR_INVALIDPIXELFORMAT);
        ASSERT_EQ(d->CreateDepthBuffer(320, 240, Plat_FormatDepth(16, 0), small), PLAT_OK);
        EXPECT_EQ(back->DetachDepthBuffer(depth.get()), PLATERR_SURFACENOTATTACHED);  // never attached
        // A buffer of 320 by 240 can't serve a back buffer of 640 by 480. The refusal comes at
        // both colour depths, so it does not depend on the scripted limit.
        EXPECT_EQ(back->AttachDepthBuffer(small.get()), PLATERR_CANNOTATTACHSURFACE);
        if (bits == 32) {
            EXPECT_EQ(back->AttachDepthBuffer(depth.get()), PLATERR_CANNOTATTACHSURFACE);
            // The remaining checks need an attached buffer, which this profile does not allow at
            // 32 bits.
            continue;
        }
        ASSERT_EQ(back->AttachDepthBuffer(depth.get()), PLAT_OK);
        EXPECT_EQ(back->AttachDepthBuffer(depth.get()), PLATERR_SURFACEALREADYATTACHED);
        // Depth belongs to the surface that is drawn to, so the primary refuses it even though the
        // size matches.
        EXPECT_EQ(primary->AttachDepthBuffer(depth.get()), PLATERR_CANNOTATTACHSURFACE);
        EXPECT_EQ(back->DetachDepthBuffer(depth.get()), PLAT_OK);
        // The first detach ended the link, so a second one is an error and not a silent success.
        EXPECT_EQ(back->DetachDepthBuffer(depth.get()), PLATERR_SURFACENOTATTACHED);
    }
}

TEST_F(DisplayTest, LostSurfacesAnswerUntilRestored) {
    SPlatDriverProfile p = Plat_DefaultDriverProfile();
    // The first flip passes and the second loses the surfaces. That second flip itself still
    // answers PLAT_OK, so a caller learns of the loss from IsLost or from the next call.
    p.mLoseSurfacesAtFlip = 2;
    CDisplayRig rig(640, 480, 16, true, p);
    ASSERT_TRUE(rig.Ok());
    std::unique_ptr<IPlatSurface> tex;
    ASSERT_EQ(rig.Device().CreateTexture(8, 8, Plat_FormatARGB1555(), tex), PLAT_OK);
    EXPECT_EQ(rig.Primary().Flip(true), PLAT_OK);
    EXPECT_FALSE(rig.Back().IsLost());
    EXPECT_EQ(rig.Primary().Flip(true), PLAT_OK);  // the second flip loses everything
    EXPECT_TRUE(rig.Primary().IsLost());
    EXPECT_TRUE(rig.Back().IsLost());
    EXPECT_TRUE(rig.Depth()->IsLost());
    EXPECT_FALSE(tex->IsLost());  // managed textures survive
    SPlatLock lock;
    EXPECT_EQ(rig.Back().Lock(lock, false, true), PLATERR_SURFACELOST);
    // A failed lock leaves no pixel pointer behind, so callers can test mpPixels as well as the
    // result.
    EXPECT_EQ(lock.mpPixels, nullptr);
    EXPECT_EQ(rig.Back().ColourFill(0, true), PLATERR_SURFACELOST);
    EXPECT_EQ(rig.Primary().Flip(true), PLATERR_SURFACELOST);
    EXPECT_EQ(rig.Device().BeginScene(), PLATERR_SURFACELOST);
    // Restoring the primary brings its back buffer with it. The depth buffer is a separate surface
    // and needs a Restore of its own; both are done before the scene is begun again.
    EXPECT_EQ(rig.Primary().Restore(), PLAT_OK);  // the chain comes back together
    EXPECT_FALSE(rig.Back().IsLost());
    EXPECT_EQ(rig.Depth()->Restore(), PLAT_OK);
    EXPECT_EQ(rig.Device().BeginScene(), PLAT_OK);
    EXPECT_EQ(rig.Device().EndScene(), PLAT_OK);
    EXPECT_EQ(rig.Primary().Flip(true), PLAT_OK);
    // Losing on demand.
    Plat_LoseAllSurfaces();
    EXPECT_TRUE(rig.Back().IsLost());
}

TEST_F(DisplayTest, RestoreAfterAModeChangeNeedsANewChain) {
    CDisplayRig rig(640, 480, 16, false);
    // Changing the mode loses the chain, which was made for 640 by 480. As that mode is no longer
    // the current one, Restore answers PLATERR_WRONGMODE.
    ASSERT_EQ(rig.Display().SetDisplayMode(800, 600, 16, 0), PLAT_OK);
    EXPECT_TRUE(rig.Primary().IsLost());
    EXPECT_EQ(rig.Primary().Restore(), PLATERR_WRONGMODE);
}

TEST_F(DisplayTest, BusyBackBufferAnswersStillDrawingUntilWaitedFor) {
    SPlatDriverProfile p = Plat_DefaultDriverProfile();
    // The first three locks that do not wait are answered with PLATERR_WASSTILLDRAWING and the
    // fourth succeeds. The third argument of Lock is what asks it to wait.
    p.mBusyBackBufferLocks = 3;
    CDisplayRig rig(640, 480, 16, false, p);
    SPlatLock lock;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rig.Back().Lock(lock, false, false), PLATERR_WASSTILLDRAWING);
    ASSERT_EQ(rig.Back().Lock(lock, false, false), PLAT_OK);
    rig.Back().Unlock();
    ASSERT_EQ(rig.Primary().Flip(true), PLAT_OK);  // busy again after a flip
    EXPECT_EQ(rig.Back().Lock(lock, false, false), PLATERR_WASSTILLDRAWING);
    // One busy answer has been used up since the flip, so a call that did not wait would still be
    // refused here. Waiting skips the rest of the count.
    EXPECT_EQ(rig.Back().Lock(lock, false, true), PLAT_OK);  // waiting gets it at once
    rig.Back().Unlock();
}

TEST_F(DisplayTest, InjectedFailuresHitTheNamedCallsOnly) {
    SPlatDriverProfile p = Plat_DefaultDriverProfile();
    // An entry holds the call's name, its answer, the first call it applies to and for how many
    // calls. So {2, 1} hits the second SetDisplayMode alone, and {1, 2} hits the first two locks.
    p.mFailures = {{"SetDisplayMode", PLATERR_GENERIC, 2, 1},
                   {"Lock", PLATERR_OUTOFMEMORY, 1, 2},
                   {"GetDeviceIdentifier", 1, 1, 1}};  // a success with information
    auto d = Open(p);
    d->SetCooperativeLevel(1, EXCLUSIVE);
    EXPECT_EQ(d->SetDisplayMode(640, 480, 16, 0), PLAT_OK);
    EXPECT_EQ(d->SetDisplayMode(640, 480, 16, 0), PLATERR_GENERIC);
    EXPECT_EQ(d->SetDisplayMode(640, 480, 16, 0), PLAT_OK);
    std::string id;
    // The scripted answer 1 is not negative and so is no failure: the call does its work and still
    // fills in the identifier.
    EXPECT_EQ(d->GetDeviceIdentifier(id), 1);
    EXPECT_FALSE(id.empty());
    std::unique_ptr<IPlatSurface> primary;
    ASSERT_EQ(d->CreateFlippingPrimary(primary), PLAT_OK);
    SPlatLock lock;
    EXPECT_EQ(primary->Lock(lock, true, true), PLATERR_OUTOFMEMORY);
    EXPECT_EQ(primary->Lock(lock, true, true), PLATERR_OUTOFMEMORY);
    EXPECT_EQ(primary->Lock(lock, true, true), PLAT_OK);
    primary->Unlock();
    // A fresh profile starts the counts again.
    p.mFailures = {{"CreateDisplay", PLATERR_NODIRECTDRAWHW, 1, 1}};
    Plat_SetDriverProfile(p);
    std::unique_ptr<IPlatDisplay> none;
    // Installing the profile gives the new entry a count of its own: the first creation fails and
    // the second, into the same pointer, succeeds.
    EXPECT_EQ(Plat_CreateDisplay(SPlatGuid{}, none), PLATERR_NODIRECTDRAWHW);
    EXPECT_EQ(Plat_CreateDisplay(SPlatGuid{}, none), PLAT_OK);
}

TEST_F(DisplayTest, SurfacesOutliveTheirDisplaySafely) {
    auto d = Open(Plat_DefaultDriverProfile());
    std::unique_ptr<IPlatSurface> off;
    ASSERT_EQ(d->CreateSurface(EPlatSurfaceKind::Offscreen, 16, 16, Plat_FormatARGB1555(), off), PLAT_OK);
    std::unique_ptr<IPlatSurface> bad;
    // A primary can't be made through CreateSurface; it comes from CreateFlippingPrimary as part
    // of a chain. The next line shows that a side of zero is refused too.
    EXPECT_EQ(d->CreateSurface(EPlatSurfaceKind::Primary, 16, 16, Plat_FormatARGB1555(), bad), PLATERR_INVALIDCAPS);
    EXPECT_EQ(d->CreateSurface(EPlatSurfaceKind::Offscreen, 0, 16, Plat_FormatARGB1555(), bad), PLATERR_INVALIDPARAMS);
    // The surface must not depend on the display object for its memory: it is filled, locked and
    // read after the display is gone.
    d.reset();
    EXPECT_EQ(off->ColourFill(0xFFFFFFFF, true), PLAT_OK);
    SPlatLock lock;
    ASSERT_EQ(off->Lock(lock, true, true), PLAT_OK);
    uint16_t px;
    std::memcpy(&px, lock.mpPixels, 2);
    // Opaque white in ARGB1555 sets the alpha bit and all fifteen colour bits, which makes 0xFFFF.
    EXPECT_EQ(px, 0xFFFF);
    off->Unlock();
}

TEST_F(DisplayTest, ResultCodesHaveTheClassicValues) {
    // The casts compare the bit patterns as unsigned numbers, since a failure code has its top bit
    // set. The first three are the usual COM values. The 0x8876 ones are DirectDraw codes with
    // their number in the low half: 0x21C is 540.
    EXPECT_EQ(static_cast<uint32_t>(PLATERR_GENERIC), 0x80004005u);
    EXPECT_EQ(static_cast<uint32_t>(PLATERR_INVALIDPARAMS), 0x80070057u);
    EXPECT_EQ(static_cast<uint32_t>(PLATERR_OUTOFMEMORY), 0x8007000Eu);
    // The name says OK, yet the value has its top bit set like the errors around it, so a plain
    // sign test would take it for a failure.
    EXPECT_EQ(static_cast<uint32_t>(PLATOK_EXCLUSIVEMODEALREADYSET), 0x88760245u);
    EXPECT_EQ(static_cast<uint32_t>(PLATERR_SURFACELOST), 0x887601C2u);
    EXPECT_EQ(static_cast<uint32_t>(PLATERR_WASSTILLDRAWING), 0x8876021Cu);
    EXPECT_EQ(static_cast<uint32_t>(PLATERR_CANNOTATTACHSURFACE), 0x8876000Au);
    EXPECT_TRUE(Plat_Failed(PLATERR_NOEXCLUSIVEMODE));
    EXPECT_FALSE(Plat_Failed(PLAT_OK));
}
}  // namespace
