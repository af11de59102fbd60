// The HUD over a running level: the hero's panel, the registered boss's bar, the compass and the level
// countdown, drawn once a frame after the world. Main thread only.
#pragma once

#include <cstdint>

#include "render/hud_draw.h"
#include "world/hud_state.h"  // the offset, countdown, compass and boss view the panel draws

class CItem;

extern uint8_t HudEnabled;
extern int32_t CountdownLastSecond;

extern CItem* BossSlot;
extern int32_t BossType, BossMaxHealth;
extern CItem* BossSlot2;
extern int32_t BossMaxHealth2;
extern SPanelBossView BossView;
extern STexAnimFrame BossPortrait, BossLabel, BossPortraitAlt, BossExtra[2];
extern const uint8_t* CompassAnim;
extern const uint8_t* WebCartAnim;
extern uint8_t TimerBandOn, TimerLineOn;
extern int32_t TimerBand, TimerLine;  // 20.12 positions

void Panel_Init();
void Panel_Display();
void Panel_DrawLevelExtra();
void Panel_DrawCompass();
void Panel_DrawHealthBars();
void Panel_DrawHero();
void Panel_SetBoss(CItem* pBoss, int32_t type, const SPanelBossView& view = {});
void Panel_ClearBoss();
