// The memory-card operations of the front end: the save image CardImage moved whole between memory
// and the save file VANTORGM.DAT.
#pragma once

#include <cstdint>

constexpr uint32_t CARD_IMAGE_SIZE = 2596;
constexpr uint32_t CARD_HEADER_AREA = 512;
constexpr uint32_t CARD_HEADER_STAMPED = 256;  // what Card_StampHeader writes
constexpr uint32_t CARD_ACCESS_PAUSE = 30;     // ticks at the end of every access
constexpr uint32_t CARD_SAVE_TICK_LIMIT = 600;
constexpr uint32_t CARD_LOAD_TICK_LIMIT = 1200;
constexpr const char* CARD_FILE_NAME = "VANTORGM.DAT";
constexpr const char* CARD_TITLE = "VANTORGM.DAT";

// The save image: the memory-card header area, then 8 save slots of 188 bytes (from 512), the last-used
// initials (at 2016), the training records (from 2019) and 2 spare bytes. Held as bytes, which the card
// layer moves whole; the front end reads and writes the slots.
struct SCardImage {
    uint8_t Header[CARD_HEADER_AREA];
    uint8_t Data[CARD_IMAGE_SIZE - CARD_HEADER_AREA];
};
static_assert(sizeof(SCardImage) == CARD_IMAGE_SIZE);

// Main-thread only.
extern SCardImage CardImage;
extern uint8_t CardPort;
extern int32_t CardFound;  // 1 when Card_SelectPort found a drive, -1 when not

void Card_Init();
void Card_Exit();
void Card_SelectPort();
bool Card_CheckFreeSpace();
int32_t Card_FormatCard();
// 0 on success, 1 on failure.
int32_t Card_Save();
// 0 on success, 1 when the file does not exist, 2 on any other failure (CardImage untouched).
int32_t Card_Load();
void Card_StampHeader();
// The file name an unreadable save is kept under before a save replaces it.
constexpr const char* CARD_KEPT_FILE_NAME = "VANTORGM.BAK";
// Copies an existing save file to CARD_KEPT_FILE_NAME and tells the player where; true when it was kept
// (or there was no file to keep).
bool Card_KeepUnreadableFile();
