// The model renderer's frame set-up and item-list drawing.
#pragma once

#include <cstdint>

class CItem;
extern CItem* EnviroList;
extern uint8_t OTPushback;
extern uint8_t RawModelDraw;
extern int32_t RenderViewZoom;

void DCRender_SetupFrame(void* pCamera, void* pView, void* pOrderingTable);
void DCRender_DrawBackgrounds(CItem* pList);
void DCRender_DrawItemList(CItem* pList);
void DCRender_DrawLetterbox();
