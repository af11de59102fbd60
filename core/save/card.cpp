// The memory-card operations: the save image written to and read from VANTORGM.DAT through the
// backup layer. A refused or failed load leaves CardImage as it was.
#include "core/save/card.h"

#include <array>
#include <cstring>
#include <memory>

#include "core/memory/mem.h"
#include "core/save/backup.h"
#include "core/system/sys.h"
#include "platform/output.h"

SCardImage CardImage;
uint8_t CardPort = 0;
int32_t CardFound = -1;

namespace {
// The file: the length word, the image, and the rest of its last block (zeros, never read).
constexpr uint32_t FILE_DATA_SIZE = PCBACKUP_LENGTH_WORD + CARD_IMAGE_SIZE;  // 2600

constexpr int32_t LOAD_OK = 0, LOAD_NO_FILE = 1, LOAD_FAILED = 2;

// The icon's 16 colours: a blue ramp, console colour words (red in bits 0-4).
constexpr std::array<uint8_t, 32> IconPalette = [] {
    std::array<uint8_t, 32> p{};
    for (int i = 0; i < 16; ++i) {
        uint16_t c = uint16_t((i / 2) | (i / 2) << 5 | (i * 2 + 1) << 10);
        p[2 * i] = uint8_t(c);
        p[2 * i + 1] = uint8_t(c >> 8);
    }
    return p;
}();

// A 16 x 16 letter V, 4 bits a pixel, the left pixel in the low nibble.
constexpr std::array<uint8_t, 128> IconPixels = [] {
    std::array<uint8_t, 128> p{};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            int d = 2 * x - 15;
            if (d < 0) d = -d;
            int edge = 15 - y;  // the arms meet at the bottom
            int colour = (d >= edge - 3 && d <= edge + 1) ? 15 : 1;
            p[y * 8 + x / 2] |= uint8_t(colour << (4 * (x & 1)));
        }
    }
    return p;
}();

struct SysFree {
    void operator()(uint8_t* p) const { Sys_Free(p); }
};
using SysBuffer = std::unique_ptr<uint8_t, SysFree>;

// The game's own messages are assertions; the player learns which file could not be read here.
int32_t LoadFailed(const char* pWhy) {
    Plat_OutputF(EOutput::Error, "vantor: cannot read the save file %s: %s (it is left as it is)\n",
                 PCBACKUP_PathOf(CARD_FILE_NAME).c_str(), pWhy);
    Backup_EndAccessFailed(CardPort, CARD_ACCESS_PAUSE);
    return LOAD_FAILED;
}
}  // namespace

void Card_Init() { Backup_Init(); }

void Card_Exit() { Backup_Exit(); }

void Card_SelectPort() {
    CardPort = uint8_t(Backup_FindDrive());
    CardFound = CardPort < PCBACKUP_DRIVES ? 1 : -1;
}

bool Card_CheckFreeSpace() { return PCBACKUP_GetFreeBlocks(CardPort) > PCBACKUP_BlocksFor(FILE_DATA_SIZE); }

int32_t Card_FormatCard() {
    Sys_Assert("stubbed out: Card_FormatCard");
    return 1;
}

void Card_StampHeader() {
    uint8_t* h = CardImage.Header;
    h[0] = 0x53;
    h[1] = 0x43;
    h[2] = 0x11;  // one icon frame
    h[3] = 1;
    std::memset(h + 4, 0, 64);
    std::memcpy(h + 4, CARD_TITLE, std::strlen(CARD_TITLE) + 1);
    std::memset(h + 68, 0, 28);
    std::memcpy(h + 96, IconPalette.data(), IconPalette.size());
    std::memcpy(h + 128, IconPixels.data(), IconPixels.size());
}

int32_t Card_Save() {
    Card_StampHeader();
    auto* pCopy = static_cast<uint8_t*>(Mem_NewAligned(CARD_IMAGE_SIZE, 0, 0, 0, 0));
    SysBuffer buffer;
    bool ok = false;
    if (!pCopy) {
        Sys_Assert("Out of memory for save image copy");
    } else {
        std::memcpy(pCopy, &CardImage, CARD_IMAGE_SIZE);
        SBackupImage image{pCopy, CARD_IMAGE_SIZE};
        // The blocks hold the length word as well as the image.
        int32_t blocks = PCBACKUP_BlocksFor(FILE_DATA_SIZE);
        if (blocks < 0) {
            Sys_Assert("Card_Save: Invalid Block Size");
        } else if (buffer.reset(static_cast<uint8_t*>(Sys_Malloc(size_t(blocks) * PCBACKUP_BLOCK))); !buffer) {
            Sys_Assert("Out of system memory for save file buffer");
        } else {
            std::memset(buffer.get(), 0, size_t(blocks) * PCBACKUP_BLOCK);
            int32_t written = PCBACKUP_MakeImage(buffer.get(), size_t(blocks) * PCBACKUP_BLOCK, image);
            if (written < 0) {
                Sys_Assert("Card_Save: Invalid Block Size");
            } else if (PCBACKUP_WriteFile(CardPort, CARD_FILE_NAME, buffer.get(), written, Backup_GetDate()) != 0) {
                Sys_Assert("Save Failed");
            } else {
                ok = Backup_WaitOperation(CardPort, CARD_SAVE_TICK_LIMIT);
            }
        }
    }
    buffer.reset();
    if (pCopy) Mem_Delete(pCopy);
    if (ok) {
        Backup_EndAccessOk(CardPort, CARD_ACCESS_PAUSE);
        return 0;
    }
    Backup_EndAccessFailed(CardPort, CARD_ACCESS_PAUSE);
    return 1;
}

int32_t Card_Load() {
    int64_t size = PCBACKUP_GetFileSize(CardPort, CARD_FILE_NAME);
    if (size < 0) {
        Sys_Assert("Card_Load: Invalid Block Size or File does not exist");
        return LOAD_NO_FILE;
    }
    if (size < FILE_DATA_SIZE) {
        Sys_Assert("Card_Load: %s holds %lld bytes, fewer than %u", CARD_FILE_NAME, (long long)size,
                   unsigned(FILE_DATA_SIZE));
        return LoadFailed("too short");
    }
    // Only the blocks that hold the image are read, whatever the file's length.
    int32_t blocks = PCBACKUP_BlocksFor(FILE_DATA_SIZE);
    SysBuffer buffer(static_cast<uint8_t*>(Sys_Malloc(size_t(blocks) * PCBACKUP_BLOCK)));
    if (!buffer) {
        Sys_Assert("Out of system memory for save file buffer");
        return LoadFailed("out of memory");
    }
    uint32_t got = 0;
    if (PCBACKUP_ReadFile(CardPort, CARD_FILE_NAME, buffer.get(), blocks, &got) != 0) {
        Sys_Assert("Error Loading File");
        return LoadFailed("read error");
    }
    if (got < FILE_DATA_SIZE) {
        Sys_Assert("Card_Load: %s holds %u bytes, fewer than %u", CARD_FILE_NAME, unsigned(got),
                   unsigned(FILE_DATA_SIZE));
        return LoadFailed("too short");
    }
    if (!Backup_WaitOperation(CardPort, CARD_LOAD_TICK_LIMIT)) {
        Sys_Assert("backup file operation started ok, but then failed");
        return LoadFailed("read error");
    }
    SBackupImage image;
    if (PCBACKUP_AnalyzeImage(&image, buffer.get(), got) != 0) {
        Sys_Assert("backup file analyze failed");
        return LoadFailed("too short");
    }
    // The length is judged before the bounds, so any foreign length is named as such.
    if (image.mLength != CARD_IMAGE_SIZE) {
        Sys_Assert("backup file size is wrong %ld", long(image.mLength));
        return LoadFailed("wrong length word");
    }
    if (!image.mpData) {
        Sys_Assert("backup file analyze failed");
        return LoadFailed("wrong length word");
    }
    std::memcpy(&CardImage, image.mpData, CARD_IMAGE_SIZE);
    Card_StampHeader();  // the program's own header replaces the file's
    buffer.reset();
    Backup_EndAccessOk(CardPort, CARD_ACCESS_PAUSE);
    return LOAD_OK;
}

bool Card_KeepUnreadableFile() {
    if (PCBACKUP_GetFileSize(CardPort, CARD_FILE_NAME) < 0) return true;
    const bool kept = PCBACKUP_CopyFile(CardPort, CARD_FILE_NAME, CARD_KEPT_FILE_NAME) == 0;
    if (kept)
        Plat_OutputF(EOutput::Error, "vantor: the unreadable save file %s is kept as %s\n",
                     PCBACKUP_PathOf(CARD_FILE_NAME).c_str(), PCBACKUP_PathOf(CARD_KEPT_FILE_NAME).c_str());
    return kept;
}
