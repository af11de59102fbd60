// Loading the level's trigger file: the header and node table checks, the start-up lists, the parse
// into command points, objects and restart points, and the node accessors.
#include <cstdio>
#include <cstring>

#include "core/config/cfg.h"
#include "core/file/file.h"
#include "core/memory/mem.h"
#include "core/save/savegame.h"
#include "core/system/play_flags.h"
#include "core/system/sys.h"
#include "render/spool.h"
#include "world/base/hero_record.h"
#include "world/trig_internal.h"

// Takes a level's trigger file from disk or from memory, checks it and publishes it through the
// globals below, which the accessors and the event code read. Both loading routes copy the bytes
// into a heap block and hand it to Trig_PrepareTriggerFile, which deletes it on a refusal and
// otherwise keeps it as TrigFile. Once the header, the node offsets and the links have passed, the
// start-up lists run, and then the nodes are parsed into objects, command points and restart
// names. Node pointers and names point straight into the block, so they die with it in
// Trig_FreeTriggerFile.
uint8_t* TrigFile = nullptr;
uint32_t TrigFileSize = 0;
uint16_t NumTrigNodes = 0;
uint8_t** TrigNodes = nullptr;
uint8_t LowResTrigLoaded = 0;
const char* CheatRestart[MAXCHEATRESTARTS] = {};
int32_t NumCheatRestarts = 0;
const char* RestartPoints[MAXRESTARTPOINTS] = {};
int32_t NumRestartPoints = 0;

namespace {
// The magic and the three words read from the header take 10 bytes; the table of 4-byte node
// offsets starts at 12.
constexpr size_t HEADER_SIZE = 12;

// Reads the word lying at bytes past the node's start, where 0 is the kind word. The node index is
// not tested here, so callers pass one already known to be below NumTrigNodes.
uint16_t NodeWord(uint16_t node, size_t at) {
    CByteReader r = Trig_FileReader();
    r.at(Trig_NodeOffset(node) + at);
    return r.u16();
}

// The name of a RESTARTPOINT: 6 bytes past its position; null when it is unterminated.
const char* RestartName(uint16_t node) {
    size_t at = Trig_PositionOffset(node);
    if (!at) return nullptr;
    CByteReader r = Trig_FileReader();
    const char* pName = nullptr;
    // Past the 12 bytes of position lie three words, the second of them the heading that
    // Trig_ExecuteRestart reads, so the name starts 18 bytes after the position. The pointer
    // returned is into the file block, not a copy.
    if (!r.at(at + 12 + 6) || !Trig_ReadString(r, &pName)) {
        Sys_Assert("Restart point %i has no name", node);
        return nullptr;
    }
    return pName;
}

// Every node with links must hold them inside the file; the accessors and the link walks rely on it.
bool LinksFit(const char* pFileName) {
    for (uint16_t i = 0; i < NumTrigNodes; ++i) {
        size_t at = Trig_LinksOffset(i);
        // Offset 0 can stand for "no links" because no node may start before the end of the node
        // table.
        if (!at) continue;
        CByteReader r = Trig_FileReader();
        r.at(at);
        uint16_t count = r.u16();
        // The skip is a trial: a count of 3 needs 6 more bytes after the count word, and a skip
        // that fails condemns the whole file.
        if (!r.ok() || !r.skip(size_t(count) * 2)) {
            Sys_Assert("Trigger file %s: the links of node %i run past the end", pFileName, i);
            return false;
        }
    }
    return true;
}

// Drops the block and the node table and zeroes the size and count with them, so Trig_ValidNode
// refuses every index afterwards. Calling it with nothing loaded does no harm, as both pointers
// are tested first.
void FreeBlock() {
    if (TrigNodes) Mem_Delete(TrigNodes);
    if (TrigFile) Mem_Delete(TrigFile);
    TrigNodes = nullptr;
    TrigFile = nullptr;
    TrigFileSize = 0;
    NumTrigNodes = 0;
}
}  // namespace

// The indices follow the 2-byte count word: with mAt at 100, link 2 is read at 100 + 2 + 4 = 106.
uint16_t STrigLinks::At(uint16_t i) const {
    CByteReader r = Trig_FileReader();
    r.at(mAt + 2 + size_t(i) * 2);
    return r.u16();
}

bool Trig_ReadLinks(const uint8_t* pLinks, STrigLinks* pOut) {
    *pOut = STrigLinks{};
    // The range test comes before the subtraction below, so that a pointer outside the block never
    // becomes a file offset.
    if (!pLinks || !TrigFile || pLinks < TrigFile || pLinks >= TrigFile + TrigFileSize) return false;
    CByteReader r = Trig_FileReader();
    r.at(size_t(pLinks - TrigFile));
    uint16_t count = r.u16();
    if (!r.ok() || !r.skip(size_t(count) * 2)) return false;
    // The result is filled in only after the whole index array is known to fit, so a failed call
    // leaves mCount at 0 and a loop over it does nothing.
    pOut->mAt = size_t(pLinks - TrigFile);
    pOut->mCount = count;
    return true;
}

bool Trig_LinkInRange(uint16_t link, const char* pWhere) {
    if (link < NumTrigNodes) return true;
    Sys_Assert("Link to node %i past the node count in %s", link, pWhere);
    return false;
}

bool Trig_ReadString(CByteReader& r, const char** ppText) {
    const size_t start = r.pos();
    for (;;) {
        uint8_t c = r.u8();
        if (!r.ok()) return false;
        if (c == 0) break;
    }
    *ppText = reinterpret_cast<const char*>(r.data().data() + start);
    // A string at offset 50 holding two letters and its NUL ends at 53, and the skip moves on to
    // 54. One that ends the file has no pad byte to pass, and that is no failure.
    if ((r.pos() & 1) && r.remaining()) r.skip(1);  // the pad byte that evens the next word
    return true;
}

// An index outside the table gives 0 instead of a read, which lets callers switch on the kind
// without checking the node first.
uint16_t Trig_GetNodeKind(uint16_t node) { return Trig_ValidNode(node) ? NodeWord(node, 0) : 0; }

bool Trig_GetNodeTail(int32_t node, const uint8_t* pData, std::span<const uint8_t>* pOut) {
    const std::span<const uint8_t> bytes = Trig_GetNodeData(node);
    const uint8_t* pEnd = bytes.data() + bytes.size();
    // A pointer exactly at the node's end is accepted and gives an empty tail with true; one
    // before the node or beyond its end gives false.
    if (!pData || bytes.empty() || pData < bytes.data() || pData > pEnd) return false;
    *pOut = {pData, size_t(pEnd - pData)};
    return true;
}

// A node has no stored length, so its extent is taken from where the next one starts: nodes at
// 0x40 and 0x58 make the first 24 bytes long. The last node runs to the end of the file, and a bad
// index gives an empty span.
std::span<const uint8_t> Trig_GetNodeData(int32_t node) {
    if (node < 0 || !Trig_ValidNode(uint32_t(node))) return {};
    const size_t at = Trig_NodeOffset(uint16_t(node));
    size_t end = TrigFileSize;
    // Nodes lie in index order; one placed out of order is bounded by the file's end only.
    if (node + 1 < NumTrigNodes) {
        const size_t next = Trig_NodeOffset(uint16_t(node + 1));
        if (next > at) end = next;
    }
    if (at >= end) return {};
    return {TrigFile + at, end - at};
}

// Distance from the node's start to its link count word, or -1 for kinds without links. 2 means
// straight after the kind word; 4 and 6 leave room for one or two words of the kind's own in
// between.
int32_t Trig_KindLinksOffset(uint16_t kind) {
    switch (kind) {
        case NODE_OBJECT:
        case NODE_SEEDOBJECT: return 6;
        case NODE_CRATE:
        case NODE_POINT:
        case NODE_COMMANDPOINT:
        case NODE_RESTARTPOINT:
        case NODE_CRATE2:
        case NODE_PATHPOINT:
        case NODE_CAMFIXEDPOINT:
        case NODE_CAMERAPOINT:
        case NODE_SCRIPTPOINT:
        case NODE_SCRIPTPOINT2: return 2;
        case NODE_POWERUP:
        case NODE_POWERUP2:
        case NODE_IDSCRIPTPOINT: return 4;
        default: return -1;
    }
}

// For these kinds the position follows the links directly, after alignment. Objects are not among
// them because their flag bytes come in between, and crates and command points hold their trigger
// id at that spot.
bool Trig_KindHasPositionAfterLinks(uint16_t kind) {
    switch (kind) {
        case NODE_POINT:
        case NODE_POWERUP:
        case NODE_RESTARTPOINT:
        case NODE_PATHPOINT:
        case NODE_CAMFIXEDPOINT:
        case NODE_CAMERAPOINT:
        case NODE_POWERUP2:
        case NODE_SCRIPTPOINT:
        case NODE_SCRIPTPOINT2:
        case NODE_IDSCRIPTPOINT: return true;
        default: return false;
    }
}

size_t Trig_LinksOffset(uint16_t node) {
    if (!Trig_ValidNode(node)) return 0;
    const int32_t at = Trig_KindLinksOffset(NodeWord(node, 0));
    return at < 0 ? 0 : Trig_NodeOffset(node) + size_t(at);
}

// Walks over the links, then reads flag bytes up to the end marker. The outputs are zeroed first,
// so a caller that ignores a failure still sees no flags and no data offset.
bool Trig_ScanObjectFlags(uint16_t node, uint32_t* pSeen, size_t* pDataAt) {
    *pSeen = 0;
    *pDataAt = 0;
    size_t links = Trig_LinksOffset(node);
    if (!links) return false;
    CByteReader r = Trig_FileReader();
    r.at(links);
    r.skip(size_t(r.u16()) * 2);
    for (;;) {
        uint8_t b = r.u8();
        if (!r.ok()) {
            Sys_Assert("Object flags of node %i have no end", node);
            return false;
        }
        if (b == OBJFLAG_END) break;
        // The byte's own value is the bit, so the bytes 1 and 4 before the marker give 5. Other
        // values are passed over without a report.
        if (b == OBJFLAG_CREATE_AT_LOAD || b == OBJFLAG_ACTIVE || b == OBJFLAG_NOT_SUSPENDABLE) *pSeen |= b;
    }
    // The data starts at the next multiple of 4 after the marker: a marker at 0x4D leaves the
    // reader at 0x4E, and the data is at 0x50.
    Trig_Align(r);
    *pDataAt = r.pos();
    return true;
}

// Three layouts lead to a position: behind links and flag bytes for objects, behind the links for
// the kinds of Trig_KindHasPositionAfterLinks, and behind the kind word alone for lights.
size_t Trig_PositionOffset(uint16_t node) {
    if (!Trig_ValidNode(node)) return 0;
    CByteReader r = Trig_FileReader();
    const uint16_t kind = NodeWord(node, 0);
    if (kind == NODE_OBJECT || kind == NODE_SEEDOBJECT) {
        uint32_t seen = 0;
        size_t at = 0;
        if (!Trig_ScanObjectFlags(node, &seen, &at)) return 0;
        r.at(at);
    } else if (Trig_KindHasPositionAfterLinks(kind)) {
        r.at(Trig_LinksOffset(node));
        r.skip(size_t(r.u16()) * 2);
        Trig_Align(r);
    } else if (kind == NODE_LIGHT || kind == NODE_LIGHT2) {
        r.at(Trig_NodeOffset(node) + 2);
        Trig_Align(r);
    } else {
        return 0;
    }
    // The offset is kept before the trial skip over the three 32-bit coordinates, since the skip
    // moves the reader.
    const size_t at = r.pos();
    return r.ok() && r.skip(12) ? at : 0;
}

// Gives the address of the link count word. A bad node or a kind without links is reported and
// gives null, which Trig_ReadLinks turns into "no links".
const uint8_t* Trig_GetLinksPointer(uint16_t node) {
    if (!Trig_ValidNode(node)) {
        Sys_Assert("Bad node sent to Trig_GetLinksPointer");
        return nullptr;
    }
    size_t at = Trig_LinksOffset(node);
    if (!at) {
        Sys_Assert("Unrecognized node type in\n Trig_GetLinksPointer");
        return nullptr;
    }
    return TrigFile + at;
}

// Returns the address just past the coordinates, where the node's remaining data begins. On
// failure it returns null and leaves pOut as it was, so a caller's preset value survives.
const uint8_t* Trig_GetPosition(CVector* pOut, uint16_t node) {
    if (!Trig_ValidNode(node)) {
        Sys_Assert("Bad node sent to Trig_GetPosition");
        return nullptr;
    }
    size_t at = Trig_PositionOffset(node);
    if (!at) {
        Sys_Assert("Unrecognized node type in\n Trig_GetPosition");
        return nullptr;
    }
    CByteReader r = Trig_FileReader();
    r.at(at);
    // File coordinates are whole units and become fixed point with 12 fraction bits: 3 in the file
    // becomes 12288.
    pOut->x = r.s32() << 12;
    pOut->y = r.s32() << 12;
    pOut->z = r.s32() << 12;
    return TrigFile + at + 12;
}

// Writes at most max entries and returns how many. A link outside the node table uses up no slot,
// so the result can be smaller than the node's link count even when there was room.
int32_t Trig_CopyLinks(uint16_t node, SNodeLinkInfo* pOut, int32_t max) {
    STrigLinks links;
    if (!Trig_ReadLinks(Trig_GetLinksPointer(node), &links)) return 0;
    int32_t n = 0;
    for (uint16_t i = 0; i < links.mCount && n < max; ++i) {
        uint16_t link = links.At(i);
        if (!Trig_LinkInRange(link, "Trig_CopyLinks")) continue;
        const uint16_t kind = Trig_GetNodeKind(link);
        // An IDSCRIPTPOINT has a word of its own between its kind and its links; it is passed
        // along here, and other kinds get 0.
        pOut[n++] = {link, int16_t(kind), kind == NODE_IDSCRIPTPOINT ? int16_t(NodeWord(link, 2)) : 0, 0};
    }
    return n;
}

// Takes over pBlock whatever the outcome: each refusal deletes it, and on success it becomes
// TrigFile. The caller must not touch the pointer after a false.
bool Trig_PrepareTriggerFile(const char* pFileName, uint8_t* pBlock, uint32_t size) {
    CByteReader r(pBlock, size);
    const uint32_t magic = r.u32();
    const uint16_t version = r.u16(), family = r.u16(), count = r.u16();
    const char* pRefusal = nullptr;
    // The tests run in order and the first that fails names the refusal. The last one keeps the
    // table read below inside the block: 10 nodes need 12 + 40 = 52 bytes.
    if (!r.ok() || magic != 0x4752545Fu)
        pRefusal = "Not a _TRG file";
    else if (version != 2)
        pRefusal = "Wrong trigger file version.";
    else if (family != 1)
        pRefusal = "Not a Vantor trigger file";
    else if (count == 0 || HEADER_SIZE + size_t(count) * 4 > size)
        pRefusal = "Trigger file node count does not fit";
    if (pRefusal) {
        Sys_Assert("%s: %s", pRefusal, pFileName);
        Mem_Delete(pBlock);
        return false;
    }
    // Sys_Assert carries progress messages as well as errors, so a call to it does not by itself
    // mean that something failed.
    Sys_Assert("Loading Trigger File: %s [%i Nodes]", pFileName, count);

    auto** ppNodes = static_cast<uint8_t**>(Mem_NewAligned(sizeof(uint8_t*) * count, 0, 1, 0, 1));
    if (!ppNodes) {
        Sys_Assert("No memory for the nodes of %s", pFileName);
        Mem_Delete(pBlock);
        return false;
    }
    const size_t tableEnd = HEADER_SIZE + size_t(count) * 4;
    r.at(HEADER_SIZE);
    size_t highest = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const uint32_t at = r.u32();
        // A node must start on an even offset, behind the table, with its 2-byte kind word inside
        // the file. In a file of 100 bytes, 98 is the last offset accepted.
        if ((at & 1) || at < tableEnd || size_t(at) + 2 > size) {
            Sys_Assert("Trigger file %s: node %i lies outside the file", pFileName, i);
            Mem_Delete(ppNodes);
            Mem_Delete(pBlock);
            return false;
        }
        ppNodes[i] = pBlock + at;
        // The last node is left out, because this value is compared with it below to see whether
        // anything lies behind it.
        if (i + 1 < count && at > highest) highest = at;
    }
    // The globals are set before the remaining checks because NodeWord, Trig_NodeOffset and
    // LinksFit work through them; from here a refusal has to go through FreeBlock.
    TrigFile = pBlock;
    TrigFileSize = size;
    NumTrigNodes = count;
    TrigNodes = ppNodes;

    // The block is cut just past the terminator's kind word, but only when no other node lies after it.
    const size_t last = Trig_NodeOffset(count - 1);
    if (NodeWord(count - 1, 0) != NODE_TERMINATOR) {
        Sys_Assert("Trig file is missing a terminator node");
    } else if (highest > last) {
        Sys_Assert("Trigger file %s: nodes after the terminator, the file is kept whole", pFileName);
    } else {
        // Rounded up to a multiple of 4: a terminator at 0x100 ends at 0x102, and 0x104 bytes are
        // kept. If the rounding reaches the file size or passes it, nothing is cut.
        const uint32_t keep = uint32_t((last + 2 + 3) & ~size_t(3));
        if (keep < size) {
            // TrigFile and the node pointers are used on as they are, so the shrink has to leave
            // the block at its address.
            Mem_ShrinkAligned(pBlock, keep);
            TrigFileSize = keep;
        }
    }
    // Tested after the cut, so that links reaching into the bytes given up are refused too.
    if (!LinksFit(pFileName)) {
        FreeBlock();
        return false;
    }

    Spool_ClearNonResidentRegions();
    if (HeroCalls.mpLoadBodyParts) HeroCalls.mpLoadBodyParts(GameState.CurrentCostume + 1);
    NumCheatRestarts = 0;
    for (uint16_t i = 0; i < NumTrigNodes; ++i) {
        if (Trig_GetNodeKind(i) != NODE_RESTARTPOINT) continue;
        const char* pName = RestartName(i);
        if (!pName) continue;
        if (NumCheatRestarts >= MAXCHEATRESTARTS) {
            Sys_Assert("Too many restart points for restarts menu");
            break;
        }
        CheatRestart[NumCheatRestarts++] = pName;
    }
    // Reset before the start-up lists and not after them, so a restart node chosen while they run
    // is kept.
    RestartNode = NO_TRIGNODE;
    // At this point the file's command points do not exist yet, so a pulse sent to one from a
    // start-up list is only reported by Trig_SendPulseToNode.
    Trig_RunAutoExec();
    Trig_ParseTriggerFile();
    return true;
}

// Works on a copy, so the caller keeps its own bytes and may release them after the call.
bool Trig_LoadTriggerImage(const char* pFileName, std::span<const uint8_t> bytes) {
    if (bytes.empty()) {
        Sys_Assert("Not a _TRG file: %s", pFileName);
        return false;
    }
    auto* pBlock = static_cast<uint8_t*>(Mem_NewAligned(bytes.size(), 0, 1, 0, 1));
    if (!pBlock) {
        Sys_Assert("No memory for trigger file %s", pFileName);
        return false;
    }
    std::memcpy(pBlock, bytes.data(), bytes.size());
    return Trig_PrepareTriggerFile(pFileName, pBlock, uint32_t(bytes.size()));
}

void Trig_LoadTriggerFile(const char* pLevelName) {
    if (TrigFile) {
        Sys_Assert("Old Trig file not deleted?");
        Trig_FreeTriggerFile();  // the old level's pointers into it are gone with its objects
    }
    // Looking at the first entry is enough, since Trig_QueueList fills the table from the front.
    if (PendingCommandLists[0].mpList) Sys_Assert("Pending list not empty?");
    LowResTrigLoaded = 0;
    TrainingKills = 0;
    if (HeroCalls.mpResetDefeatCount) HeroCalls.mpResetDefeatCount();
    char name[FILE_NAME_SIZE];
    uint32_t size = 0;
    if (SoftRenderMode) {
        std::snprintf(name, sizeof name, "lowres\\%s.trg", pLevelName);
        // The size stays 0 when the low-resolution file is absent or opens with no bytes, and the
        // normal file is tried next.
        if (File_Exists(name) && (size = File_Open(name)) != 0) {
            LowResTrigLoaded = 1;
            Sys_Assert("Loaded lowres trigger file: %s\r\n", name);
        }
    }
    if (!size) {
        std::snprintf(name, sizeof name, "%s.trg", pLevelName);
        size = File_Open(name);
    }
    if (!size) {
        Sys_Assert("Cannot open trigger file %s", name);
        return;
    }
    auto* pBlock = static_cast<uint8_t*>(Mem_NewAligned(size, 0, 1, 0, 1));
    if (!pBlock) {
        Sys_Assert("No memory for trigger file %s", name);
        return;
    }
    File_Read(pBlock);
    // The header check that follows needs the block filled, so the read has to be over first.
    File_WaitIdle();
    Trig_PrepareTriggerFile(name, pBlock, size);
}

// Pending lists can point into the block, so their entries are emptied along with it; otherwise
// the next Trig_ExecutePendingLists would read freed memory.
void Trig_FreeTriggerFile() {
    FreeBlock();
    NumCheatRestarts = 0;
    PulseObjectsThisFrame = 0;
    ObjFileName = nullptr;  // the next level names its own
    ObjFileRegion = -1;
    for (SPendingList& e : PendingCommandLists)
        e = {0, nullptr};
}

void Trig_ClearRestartPoints() {
    for (const char*& p : RestartPoints)
        p = nullptr;
    NumRestartPoints = 0;
}

// Runs the start-up lists in node order. With CheatAlternativeStart set, the first AUTOEXEC2 node
// runs in place of all the AUTOEXEC nodes; if the file has none, the AUTOEXEC nodes run as usual.
void Trig_RunAutoExec() {
    if (!TrigFile) {
        Sys_Assert("No trigger file");
        return;
    }
    EndLevelNode = NO_TRIGNODE;
    auto run = [](uint16_t node, const char* pTrace) {
        Sys_Assert(pTrace, node);
        // The list starts right after the 2-byte kind word; the final 1 marks it as a loading
        // list.
        Trig_ExecuteCommandList(TrigNodes[node] + 2, node, 1);
    };
    if (CheatAlternativeStart) {
        for (uint16_t i = 0; i < NumTrigNodes; ++i)
            if (Trig_GetNodeKind(i) == NODE_AUTOEXEC2) {
                run(i, "*** Executing AUTOEXEC2 Node %i ***");
                return;
            }
    }
    for (uint16_t i = 0; i < NumTrigNodes; ++i)
        if (Trig_GetNodeKind(i) == NODE_AUTOEXEC) run(i, "*** Executing AUTOEXEC Node %i ***");
}

// Objects are made here only when their flags ask for it; the others, and every SEEDOBJECT, wait
// for a pulse.
void Trig_ParseTriggerFile() {
    if (!TrigFile) {
        Sys_Assert("No trigger file to parse");
        return;
    }
    for (uint16_t i = 0; i < NumTrigNodes; ++i) {
        switch (Trig_GetNodeKind(i)) {
            case NODE_OBJECT: {
                uint32_t seen = 0;
                size_t data = 0;
                if (Trig_ScanObjectFlags(i, &seen, &data) && (seen & OBJFLAG_CREATE_AT_LOAD)) Trig_CreateObject(i);
                break;
            }
            case NODE_CRATE:
            case NODE_CRATE2:
            case NODE_COMMANDPOINT: {
                CByteReader r = Trig_FileReader();
                r.at(Trig_LinksOffset(i));
                // With a count of 3 at 0x102 the links end at 0x10A, the id is read at 0x10C and a
                // command point's own list begins at 0x110.
                r.skip(size_t(r.u16()) * 2);
                Trig_Align(r);
                const uint32_t id = r.u32();
                if (!r.ok()) {
                    Sys_Assert("Trigger id of node %i past the end of the file", i);
                    break;
                }
                const bool crate = Trig_GetNodeKind(i) != NODE_COMMANDPOINT;
                // Crates carry no list of their own and share the default one, while a command
                // point's list is run in place from the file.
                Trig_CreateCommandPoint(i, id, crate ? TrigDefaultCrateList : TrigFile + r.pos());
                break;
            }
            case NODE_LIGHT: Sys_Assert("No more lights"); break;
            default: break;
        }
    }
    Trig_ClearRestartPoints();
    for (uint16_t i = 0; i < NumTrigNodes; ++i) {
        if (Trig_GetNodeKind(i) != NODE_RESTARTPOINT) continue;
        const char* pName = RestartName(i);
        if (!pName) continue;
        if (NumRestartPoints >= MAXRESTARTPOINTS) {
            Sys_Assert("Too many restart points");
            // Leaves the loop, so the restart points beyond the limit are dropped and those
            // already stored stay.
            break;
        }
        RestartPoints[NumRestartPoints++] = pName;
    }
}
