// The trigger system, the level's logic: the loaded trigger file and its node accessors, command points,
// pulses and signals, the pending command lists, the command interpreter and object creation. Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/math/vector.h"

class CItem;

// Node kinds: the u16 that starts every node.
constexpr uint16_t NODE_OBJECT = 1;
constexpr uint16_t NODE_CRATE = 2;
constexpr uint16_t NODE_POINT = 3;
constexpr uint16_t NODE_AUTOEXEC = 4;
constexpr uint16_t NODE_POWERUP = 5;
constexpr uint16_t NODE_COMMANDPOINT = 6;
constexpr uint16_t NODE_SEEDOBJECT = 7;
constexpr uint16_t NODE_RESTARTPOINT = 8;
constexpr uint16_t NODE_CRATE2 = 9;
constexpr uint16_t NODE_PATHPOINT = 10;
constexpr uint16_t NODE_CAMFIXEDPOINT = 12;
constexpr uint16_t NODE_CAMERAPOINT = 13;
constexpr uint16_t NODE_AUTOEXEC2 = 15;
constexpr uint16_t NODE_POWERUP2 = 20;
constexpr uint16_t NODE_TERMINATOR = 255;
constexpr uint16_t NODE_LIGHT = 500;
constexpr uint16_t NODE_LIGHT2 = 501;
constexpr uint16_t NODE_SCRIPTPOINT = 1000;
constexpr uint16_t NODE_SCRIPTPOINT2 = 1001;
constexpr uint16_t NODE_IDSCRIPTPOINT = 1002;

constexpr uint16_t NO_TRIGNODE = 0xFFFF;
constexpr int MAXCHEATRESTARTS = 20;
constexpr int MAXRESTARTPOINTS = 40;
constexpr int MAXPENDING = 16;
// Objects that pulses may make between two runs of the pending lists (one frame). Pulses chain through the
// objects they make (a pickup or crate pulses its node's links when it dies), so a node that reaches
// itself again would multiply its objects every frame; beyond this a pulse makes nothing.
constexpr int MAXPULSEOBJECTS = 256;
constexpr int COMMANDPOINT_HASH_SIZE = 256;

// Object flag bytes of OBJECT and SEEDOBJECT nodes.
constexpr uint8_t OBJFLAG_CREATE_AT_LOAD = 1;
constexpr uint8_t OBJFLAG_ACTIVE = 2;
constexpr uint8_t OBJFLAG_NOT_SUSPENDABLE = 4;
constexpr uint8_t OBJFLAG_END = 0xFF;

// The loaded trigger file. TrigNodes holds each node's address (entry = node index); every pointer into
// the file is valid only while it stays loaded. TrigFileSize is what the block keeps after the shrink.
extern uint8_t* TrigFile;
extern uint32_t TrigFileSize;
extern uint16_t NumTrigNodes;
extern uint8_t** TrigNodes;
extern uint8_t LowResTrigLoaded;
extern const char* CheatRestart[MAXCHEATRESTARTS];
extern int32_t NumCheatRestarts;
extern const char* RestartPoints[MAXRESTARTPOINTS];
extern int32_t NumRestartPoints;
extern uint16_t RestartNode;  // NO_TRIGNODE: none
extern uint8_t RestartReached;
extern uint16_t EndLevelNode;

// Filled by Trig_CopyLinks.
struct SNodeLinkInfo {
    int32_t mNode;
    int32_t mKind;
    int32_t mScriptId;  // the s16 at +2 of an IDSCRIPTPOINT, else 0
    int32_t mUnused;
};

// One per COMMANDPOINT, CRATE and CRATE2 node.
struct SCommandPoint {
    const uint8_t* mpList;  // into TrigFile, or the shared crate list
    uint8_t mTouched;       // its trigger id was touched this frame
    uint8_t mTriggered;     // a touch queued its list; cleared by the re-arm
    uint8_t mInitialPulsesSet;
    uint8_t mPulseCount;   // every pulse the node receives, mod 256
    uint16_t mPulsesLeft;  // SendPulse commands of its own list that still act; 0xFFFF: unlimited
    uint16_t mNode;
    uint32_t mTriggerId;
    SCommandPoint* mpHashNext;
    SCommandPoint* mpNext;
};

struct SPendingList {
    uint16_t mNode;
    const uint8_t* mpList;  // null: free
};

extern SCommandPoint* CommandPointHash[COMMANDPOINT_HASH_SIZE];
extern SCommandPoint* CommandPointList;  // newest first
extern SPendingList PendingCommandLists[MAXPENDING];
extern int32_t PulseObjectsThisFrame;          // objects asked for by pulses since the last pending pass
extern const uint8_t TrigDefaultCrateList[4];  // {SendPulse, end}

// What the command lists reach in the game's flow above this layer: the end code and the immediate
// clear of the item lists. The game's start-up connects them; an empty entry does nothing.
struct STrigFlow {
    int32_t* mpEndCode;
    void (*mpClearItemLists)();
};
extern STrigFlow TrigFlow;

// Globals the world commands write (and the renderer's ObjFileRegion, render/spool.h, and OTPushback2,
// render/dcrender.h).
extern const char* ObjFileName;
extern uint32_t SkyColour;

// ---- Loading and node access. ----
void Trig_LoadTriggerFile(const char* pLevelName);
// The loader's steps after the read: takes a game-heap block of `size` bytes (freed on refusal).
bool Trig_PrepareTriggerFile(const char* pFileName, uint8_t* pBlock, uint32_t size);
// Copies the bytes into a new block and prepares them as Trig_LoadTriggerFile does after its read.
bool Trig_LoadTriggerImage(const char* pFileName, std::span<const uint8_t> bytes);
void Trig_FreeTriggerFile();
void Trig_ClearRestartPoints();
void Trig_RunAutoExec();
void Trig_ParseTriggerFile();
uint16_t Trig_GetNodeKind(uint16_t node);  // 0 for a node outside the table
// Where a node of the kind keeps its link record, from the node's start; -1: the kind has no links.
int32_t Trig_KindLinksOffset(uint16_t kind);
// The kind's position follows its links, aligned to 4.
bool Trig_KindHasPositionAfterLinks(uint16_t kind);
const uint8_t* Trig_GetLinksPointer(uint16_t node);
// The position (whole units << 12) and the address past its 12 bytes; null when the node has none.
const uint8_t* Trig_GetPosition(CVector* pOut, uint16_t node);
int32_t Trig_CopyLinks(uint16_t node, SNodeLinkInfo* pOut, int32_t max);
// The level id of GameState's level name: the level character << 8 | the area digit; demo levels 0x99xx.
int32_t Trig_GetLevelId();

// ---- Pulses, signals, command points, restarts. ----
SCommandPoint* Trig_TriggerCommandPoint(uint32_t triggerId);
void Trig_ClearTouched();
void Trig_RearmCommandPoints();
void Trig_ExecutePendingLists();
void Trig_ClearCommandPoints();
SCommandPoint* Trig_CreateCommandPoint(uint16_t node, uint32_t triggerId, const uint8_t* pList);
SCommandPoint* Trig_FindCommandPoint(uint16_t node);
bool Trig_QueueList(uint16_t node, const uint8_t* pList);
void Trig_SendPulseToNode(uint16_t node);
void Trig_SendPulseToLinks(const uint8_t* pLinks);
void Trig_SendSignal(const uint8_t* pLinks);
void Trig_SignalList(CItem* pList, uint16_t node);
void Trig_SendActivateOrSuspend(const uint8_t* pLinks, int32_t kind);  // 4 activate, 5 suspend
void SendKillFromNode(uint16_t node, int32_t loudly);
bool Trig_SetRestart(const char* pName);  // false when no RESTARTPOINT carries the name
void Trig_ExecuteRestart();

// ---- The interpreter and object creation. ----
void Trig_ExecuteCommandList(const uint8_t* pList, uint16_t node, int32_t loading);
// The bytes of the cut-scene list at the start of `bytes` through its closing pair, the first zero word
// followed by 0x00FF; 0 when no such pair lies within them.
size_t Trig_CutSceneSize(std::span<const uint8_t> bytes);

// ---- Commands that their owners run. ----
// The commands aimed at the hero and at the characters belong to the modules that build them: each
// installs a handler for its opcodes (at start-up), and the interpreter hands it the command's arguments.
// An opcode the interpreter runs itself never reaches a handler. One without a handler passes over its
// arguments by the skip table, so the list goes on in step.
constexpr uint16_t TRIG_OPCODES = 306;  // opcodes 0..305

struct STrigList;
// A handler's way to its command's arguments, read in the order of the command's form. A read past the
// end of the file yields 0 (or no list) and ends the command list.
class CTrigArgs {
public:
    explicit CTrigArgs(STrigList& list) : mList(list) {}
    uint16_t Word();
    int16_t Signed() { return int16_t(Word()); }
    uint32_t AlignedU32();  // after a pad word when the cursor is not on a 4-byte boundary
    // The CS form's list through its closing pair; empty when it has none (the command list ends).
    std::span<const uint8_t> CutScene();
    bool Stopped() const;   // an argument ran past the end of the file
    uint16_t Node() const;  // the list's node; NO_TRIGNODE: none

private:
    STrigList& mList;
};
using TrigCommandHandler = void (*)(uint16_t op, CTrigArgs& args);
// Installs the opcode's handler (null removes it) and returns the one it replaces. Only an opcode whose
// form is words, an aligned word pair and three words, or a cut-scene list takes one: for any other the
// table is left as it is.
TrigCommandHandler Trig_SetCommandHandler(uint16_t op, TrigCommandHandler handler);
TrigCommandHandler Trig_GetCommandHandler(uint16_t op);  // null: none, or no such opcode
// The first object of the type in BaddyList, whatever its class: the character a command drives.
CItem* Trig_FindCharacter(uint16_t type);
CItem* Trig_CreateObject(uint16_t node);
// Makes the pickup of a POWERUP node (flag 4: it sits on the ground; extra -1 but for the second kind of
// node), which pulses the node's links when collected: the level objects install it. Null: no pickup.
extern CItem* (*TrigPickupCreator)(int32_t type, const CVector& position, int32_t flag, int32_t param, int32_t extra,
                                   uint16_t node);

// What a code module's creator (user slot 0) receives: the node's object data (null for the types whose
// row builds from the node alone), its index, and the object type, by which a module that builds several
// kinds chooses.
struct STrigCreateRecord {
    const uint8_t* mpData;
    uint16_t mNode;
    int16_t mType;
};
// The object data of a creation record, from its start to the end of the node the trigger file gives for
// the index, or empty when it lies outside that node or holds fewer than minBytes; either is reported as
// "<who> data does not lie in node n" or "<who> data of node n runs past the node".
std::span<const uint8_t> Trig_ObjectData(const STrigCreateRecord* pRecord, size_t minBytes, const char* pWho);

// Box helpers of the world commands (corners 20.12).
int32_t Trig_KillListInBox(const CVector& min, const CVector& max, CItem** ppList, int32_t kill);
int32_t Trig_KillEverythingInBox(const CVector& min, const CVector& max);
void Trig_SetListVisibilityInBox(const CVector& min, const CVector& max, bool visible, bool inside, CItem* pList);
void Trig_SetVisibilityInBox(const CVector& min, const CVector& max, bool visible, bool inside);
void Trig_SetVisibilityByName(const char* pName, uint32_t first, uint32_t last, bool visible);

void Zone_ClearAll();
void Zone_Build(int32_t zone, std::span<uint8_t> data);  // the environment file's zone chunk
void Zone_Clear(int32_t zone);

// ---- What the baddies read of their nodes, and the water they swim in. ----
// The bytes of node n, from its kind word up to the next node (or the file's end); empty for an index
// outside the table.
std::span<const uint8_t> Trig_GetNodeData(int32_t node);
// The node's bytes from pData to its end (an object's own data); false when pData does not lie in it.
bool Trig_GetNodeTail(int32_t node, const uint8_t* pData, std::span<const uint8_t>* pOut);
