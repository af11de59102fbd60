// Bounded reads of the loaded trigger file, shared by the trigger system's own files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/util/reader.h"
#include "world/trig.h"

// A reader over the whole loaded file: its positions are file offsets, so alignment counts from the
// file's start as the format wants.
inline CByteReader Trig_FileReader() { return CByteReader(TrigFile, TrigFile ? TrigFileSize : 0); }
inline bool Trig_Align(CByteReader& r) { return r.at((r.pos() + 3) & ~size_t(3)); }
inline bool Trig_ValidNode(uint32_t node) { return TrigFile && node < NumTrigNodes; }
inline size_t Trig_NodeOffset(uint16_t node) { return size_t(TrigNodes[node] - TrigFile); }

// A node's links, read out of the file: mAt is the file offset of the count word.
struct STrigLinks {
    size_t mAt = 0;
    uint16_t mCount = 0;
    uint16_t At(uint16_t i) const;  // the i-th linked index (i < mCount; the load checked that they fit)
};
// False (and no links) when the pointer is not a links record inside the loaded file.
bool Trig_ReadLinks(const uint8_t* pLinks, STrigLinks* pOut);
// The file offset of the node's SNodeLinks; 0 when its kind has none.
size_t Trig_LinksOffset(uint16_t node);
// For OBJECT and SEEDOBJECT nodes: the flag bytes seen (bit n-1 set for a byte n of 1, 2, 4) and the
// file offset of the object data; false when the flags run to the end of the file without their 0xFF.
bool Trig_ScanObjectFlags(uint16_t node, uint32_t* pSeen, size_t* pDataAt);
// The file offset of the node's position; 0 when its kind has none or the 12 bytes do not fit.
size_t Trig_PositionOffset(uint16_t node);
// Reads a NUL-terminated string at the reader's position, bounded by the file; false when unterminated.
bool Trig_ReadString(CByteReader& r, const char** ppText);
// A link index outside the node table is reported and passed over by every walk of links.
bool Trig_LinkInRange(uint16_t link, const char* pWhere);

// ---- The interpreter's state for one list, shared with the files of the commands. ----

// The argument forms of the opcodes (the skip table).
enum ETrigArgs : uint8_t {
    TRIGARGS_UNASSIGNED,
    TRIGARGS_NONE,
    TRIGARGS_W,
    TRIGARGS_2W,
    TRIGARGS_3W,
    TRIGARGS_5W,
    TRIGARGS_8W,
    TRIGARGS_S,
    TRIGARGS_S3W,
    TRIGARGS_SL,
    TRIGARGS_A10,  // aligned u32 then three words
    TRIGARGS_BOX,
    TRIGARGS_2WBOX,
    TRIGARGS_PUSHBACK,  // W, W count, aligned count u32
    TRIGARGS_CS,
};
ETrigArgs Trig_ArgForm(uint16_t op);

struct STrigList {
    CByteReader r;           // over the file (or the shared crate list); its position is the cursor
    uint8_t* mpBase;         // the first byte r reads, writable: SpoolIn lower-cases its name in place
    uint16_t mNode;          // NO_TRIGNODE: none
    int32_t mLoading;        // start-up and restart lists
    SCommandPoint* mpPoint;  // the node's command point, when it is a COMMANDPOINT
    int32_t mDepth;          // IfPulseCount blocks entered
    bool mFogSet;
    int32_t mFog[3];
    bool mStop;   // an argument ran past the end: the list ends
    bool mQuiet;  // a trial read (where a handler's arguments end): running out reports nothing
};

// Argument readers: a read past the end stops the list (and yields 0, null or no box).
uint16_t Trig_ArgWord(STrigList& l);
int16_t Trig_ArgSigned(STrigList& l);
void Trig_ArgAlign(STrigList& l);           // moves to a multiple of 4 (the start of an A block)
uint32_t Trig_ArgAlignedU32(STrigList& l);  // moves to a multiple of 4 first
char* Trig_ArgString(STrigList& l);
// The next box of a BOX list (corners << 12); false at the list's end marker.
bool Trig_ArgBox(STrigList& l, CVector* pMin, CVector* pMax);
// A cut-scene list through its closing pair (the first zero word followed by 0x00FF), with the cursor left
// after it; empty when no such pair lies within the bytes the list reads.
std::span<const uint8_t> Trig_ArgCutScene(STrigList& l);

// The commands of the two command files; false when the opcode is not theirs.
bool Trig_RunLevelCommand(uint16_t op, STrigList& l);
bool Trig_RunPresentCommand(uint16_t op, STrigList& l);

// One command at a file offset (its opcode word first): executed, or passed over as a skipped block
// does. Both return the offset of the next opcode word. For the tests of the argument forms.
size_t Trig_ExecuteOneCommand(size_t offset, uint16_t node, int32_t loading);
size_t Trig_SkipOneCommand(size_t offset);
