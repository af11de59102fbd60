// The costume tests' fixture: served model files, the costume state reset before and after each test,
// and the renderer mode and hero region put back as they were.
#pragma once

#include "core/config/cfg.h"
#include "hero/costume.h"
#include "render/spool.h"
#include "tests/render/spool_fixture.h"

class CCostumeFixture : public CSpoolTest {
protected:
    void SetUp() override {
        CSpoolTest::SetUp();
        mSavedSoft = SoftRenderMode;
        mSavedHero = HeroRegion;
        Costume_Reset();
    }
    void TearDown() override {
        Costume_Reset();
        SoftRenderMode = mSavedSoft;
        HeroRegion = mSavedHero;
        CSpoolTest::TearDown();
    }

private:
    uint8_t mSavedSoft = 0;
    uint8_t mSavedHero = 0;
};
