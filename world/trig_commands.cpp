// The trigger command interpreter: the argument forms, the loop over one command list, the
// IfPulseCount block with its skip table, the commands that act along the list node's links, and the
// table of handlers through which the hero and the characters run their own commands.
#include <algorithm>
#include <iterator>

#include "core/config/cfg.h"
#include "core/system/sys.h"
#include "render/spool.h"
#include "render/wibble.h"
#include "world/base/item.h"
#include "world/trig_internal.h"

// Runs the command lists of the trigger file, one opcode word at a time. OpenList sets up an
// STrigList with a cursor, a node and, for some nodes, a command point; the loop hands each opcode
// to Execute, and the argument readers move the shared cursor. A read past the end sets mStop,
// after which the readers yield nothing and the loop ends. Trig_ArgForm gives the argument layout
// of an opcode, which SkipArgs follows to pass over commands that are not run and RunHandler uses
// to check what an installed handler read.
STrigFlow TrigFlow = {nullptr, nullptr};

namespace {
TrigCommandHandler CommandHandlers[TRIG_OPCODES];  // the owners' commands; null: none installed

constexpr uint16_t OP_SENDPULSE = 3, OP_SENDACTIVATE = 4, OP_SENDSUSPEND = 5, OP_SENDSIGNAL = 10, OP_SENDKILL = 11,
                   OP_SENDKILLLOUDLY = 12, OP_SENDVISIBLE = 13, OP_SETINITIALPULSES = 134, OP_IFPULSECOUNT = 148,
                   OP_ENDIF = 149, OP_NOCOMMAND155 = 155, OP_NOCOMMAND156 = 156;
constexpr uint16_t LIST_END = 0xFFFF;
constexpr uint16_t BOX_END = 0x00FF;
constexpr uint16_t CUTSCENE_END = 0x00FF;  // after a zero word

// The test of mStop keeps a list from reporting the same overrun twice, and mQuiet silences the
// copy that RunHandler uses only to measure arguments.
void Stop(STrigList& l) {
    if (!l.mStop && !l.mQuiet) Sys_Assert("Command list of node %i runs past the end of the trigger file", l.mNode);
    l.mStop = true;
}

// Works on a copy of the reader, so neither the cursor nor the error state of the list changes. A
// word outside the data reads as LIST_END, which lets callers treat the end of the file like the
// end of a list.
uint16_t PeekWord(const STrigList& l, size_t at) {
    CByteReader r = l.r;
    if (!r.at(at)) return LIST_END;
    uint16_t w = r.u16();
    return r.ok() ? w : LIST_END;
}

// The list's node links, or nothing (with the command's report) when the list has no node.
bool NodeLinks(const STrigList& l, const char* pNoNode, STrigLinks* pLinks) {
    if (l.mNode == NO_TRIGNODE) {
        Sys_Assert("%s", pNoNode);
        return false;
    }
    return Trig_ReadLinks(Trig_GetLinksPointer(l.mNode), pLinks);
}

void SendVisible(STrigList& l, uint16_t visible) {
    STrigLinks links;
    if (!Trig_ValidNode(l.mNode)) {
        Sys_Assert("Bad node sent to SendVisible");
        return;
    }
    if (!Trig_ReadLinks(Trig_GetLinksPointer(l.mNode), &links)) return;
    for (uint16_t i = 0; i < links.mCount; ++i) {
        const uint16_t link = links.At(i);
        if (!Trig_LinkInRange(link, "SendVisible")) continue;
        const uint16_t kind = Trig_GetNodeKind(link);
        if (kind != NODE_CRATE && kind != NODE_CRATE2) {
            Sys_Assert("SendVisible to non-crate");
            continue;
        }
        CByteReader r = Trig_FileReader();
        r.at(Trig_LinksOffset(link));
        // The item's checksum follows the link record at the next 4-byte boundary. With the record
        // at 100 and two links, the count and links end at 106 and the checksum is read at 108;
        // with three links they end at 108 and no padding is passed.
        r.skip(size_t(r.u16()) * 2);
        Trig_Align(r);
        CBody* pItem = Spool_FindEnviroItem(r.u32());
        if (!pItem) continue;
        if (visible)
            pItem->mFlags &= uint16_t(~CBody::BODYFLAG_HIDDEN);
        else
            pItem->mFlags |= CBody::BODYFLAG_HIDDEN;
    }
}

// Passes over the arguments of one opcode by its form.
void SkipArgs(STrigList& l, uint16_t op) {
    // No commands, but the skip has always passed over a word after them, and the files follow it.
    if (op == OP_NOCOMMAND155 || op == OP_NOCOMMAND156) {
        Trig_ArgWord(l);
        return;
    }
    switch (Trig_ArgForm(op)) {
        // Nothing is passed over here, because the length is unknown; the word after the opcode is
        // then taken as the next opcode.
        case TRIGARGS_UNASSIGNED: Sys_Assert("Unknown command, need to update SkipCommand"); break;
        case TRIGARGS_NONE: break;
        case TRIGARGS_W: Trig_ArgWord(l); break;
        case TRIGARGS_2W:
        case TRIGARGS_3W:
        case TRIGARGS_5W:
        case TRIGARGS_8W: {
            const int n = Trig_ArgForm(op) == TRIGARGS_2W   ? 2
                          : Trig_ArgForm(op) == TRIGARGS_3W ? 3
                          : Trig_ArgForm(op) == TRIGARGS_5W ? 5
                                                            : 8;
            for (int i = 0; i < n; ++i)
                Trig_ArgWord(l);
            break;
        }
        case TRIGARGS_S: Trig_ArgString(l); break;
        case TRIGARGS_S3W:
            Trig_ArgString(l);
            for (int i = 0; i < 3; ++i)
                Trig_ArgWord(l);
            break;
        case TRIGARGS_SL:
            // The empty string that closes the list is consumed too. A null pointer means the data
            // ran out, and the loop ends on that as well.
            while (!l.mStop) {
                const char* p = Trig_ArgString(l);
                if (!p || !*p) break;
            }
            break;
        case TRIGARGS_A10:
            Trig_ArgAlignedU32(l);
            for (int i = 0; i < 3; ++i)
                Trig_ArgWord(l);
            break;
        case TRIGARGS_2WBOX:
            Trig_ArgWord(l);
            Trig_ArgWord(l);
            [[fallthrough]];
        case TRIGARGS_BOX: {
            CVector a, b;
            // Trig_ArgBox consumes the end marker before it returns false, and it also returns
            // false once the list has stopped, so the loop ends in either case.
            while (Trig_ArgBox(l, &a, &b)) {}
            break;
        }
        case TRIGARGS_PUSHBACK: {
            Trig_ArgWord(l);
            const uint16_t n = Trig_ArgWord(l);
            Trig_ArgAlign(l);
            // The count comes from the file and can be as high as 65535, so the loop also tests
            // mStop and gives up at the first read past the end.
            for (uint16_t i = 0; i < n && !l.mStop; ++i)
                Trig_ArgAlignedU32(l);
            break;
        }
        case TRIGARGS_CS: Trig_ArgCutScene(l); break;
    }
}

// A command its owner runs: its handler reads the arguments, and the cursor then stands where the
// skip table says they end, whatever the handler read. Without a handler they are passed over.
void RunHandler(STrigList& l, uint16_t op) {
    const TrigCommandHandler handler = Trig_GetCommandHandler(op);
    if (!handler) {
        SkipArgs(l, op);
        Sys_Assert("Command %u has no handler", op);
        return;
    }
    // The arguments are measured on a copy before the handler moves the real cursor. The copy is
    // quiet, so an overrun is reported once, by the handler's own read.
    STrigList end = l;
    end.mQuiet = true;
    SkipArgs(end, op);
    CTrigArgs args(l);
    handler(op, args);
    // The form wins over the handler. If a one-word command has its argument at 102 and the
    // handler reads two words, the cursor stands at 106 and is put back to 104. Restoring mStop
    // lets the list go on when only the handler's surplus read went past the end. What the handler
    // has already done stands.
    if (l.r.pos() != end.r.pos() || l.mStop != end.mStop) {
        Sys_Assert("The handler of command %u read other arguments than its form", op);
        l.r = end.r;
        l.mStop = end.mStop;
    }
}

// Runs the command whose opcode was just read.
void Execute(STrigList& l, uint16_t op) {
    switch (op) {
        case OP_SENDPULSE: {
            // Calls like this one, made with just the command's name, trace the run; they are not
            // error reports.
            Sys_Assert("SendPulse");
            STrigLinks links;
            if (!NodeLinks(l, "SendPulse command requires the command list to be associated with a node.", &links))
                return;
            // The limit counts SendPulse commands, not links. With mPulsesLeft at 2 and three
            // links, two runs pulse all three links and leave 1 and then 0, and the third run
            // sends nothing. A list without a command point has no limit.
            if (l.mpPoint && l.mpPoint->mPulsesLeft == 0) return;
            for (uint16_t i = 0; i < links.mCount; ++i)
                Trig_SendPulseToNode(links.At(i));
            if (l.mpPoint && l.mpPoint->mPulsesLeft != 0xFFFF) --l.mpPoint->mPulsesLeft;
            return;
        }
        case OP_SENDACTIVATE:
        case OP_SENDSUSPEND: {
            Sys_Assert(op == OP_SENDACTIVATE ? "SendActivate" : "SendSuspend");
            STrigLinks links;
            if (!NodeLinks(l, "SendSuspend or SendActivate require the command list to be associated with a node.",
                           &links))
                return;
            // links.mAt is an offset into the trigger file, where the node's links lie even when
            // the list being run is the copied crate list.
            Trig_SendActivateOrSuspend(TrigFile + links.mAt, op == OP_SENDACTIVATE ? 4 : 5);
            return;
        }
        case OP_SENDSIGNAL: {
            Sys_Assert("SendSignal");
            STrigLinks links;
            if (!NodeLinks(l, "SendSignal command requires the command list to be associated with a node.", &links))
                return;
            Trig_SendSignal(TrigFile + links.mAt);
            return;
        }
        case OP_SENDKILL:
        case OP_SENDKILLLOUDLY:
            Sys_Assert(op == OP_SENDKILL ? "SendKill" : "SendKillLoudly");
            SendKillFromNode(l.mNode, op == OP_SENDKILLLOUDLY);
            return;
        case OP_SENDVISIBLE: {
            const uint16_t visible = Trig_ArgWord(l);
            Sys_Assert("SendVisible");
            // A word that ran past the end reads as 0, which would hide the crates, so the value
            // is used only if the list has not stopped.
            if (!l.mStop) SendVisible(l, visible);
            return;
        }
        case OP_SETINITIALPULSES: {
            const uint16_t n = Trig_ArgWord(l);
            Sys_Assert("SetInitialPulses");
            if (!l.mpPoint) {
                Sys_Assert("SetInitialPulses command requires a command point");
                return;
            }
            // Only the first setting counts while the flag is set. Without this test each run of
            // the list would refill mPulsesLeft and the limit would never be reached.
            if (!l.mpPoint->mInitialPulsesSet) {
                l.mpPoint->mPulsesLeft = n;
                l.mpPoint->mInitialPulsesSet = 1;
            }
            return;
        }
        case OP_IFPULSECOUNT: {
            const uint16_t n = Trig_ArgWord(l);
            if (!l.mpPoint) Sys_Assert("IfPulseCount command only valid for a command point");
            // The pulse count is a byte, so 3 matches after 3 pulses and again after 259, and an
            // argument above 255 never matches. On a match the block's commands run through the
            // normal loop until Endif. A list with no command point has its block passed over.
            if (l.mpPoint && l.mpPoint->mPulseCount == n) {
                ++l.mDepth;
                return;
            }
            // The block is passed over up to its Endif; blocks inside it do not nest.
            for (;;) {
                const uint16_t next = Trig_ArgWord(l);
                if (l.mStop || next == LIST_END) {
                    // The marker has already been read, so the cursor steps back over its two
                    // bytes: with the marker at 200 it goes from 202 to 200.
                    l.r.at(l.r.pos() - 2);  // the loop sees the end marker
                    return;
                }
                if (next == OP_ENDIF) return;
                if (next == OP_IFPULSECOUNT) Sys_Assert("Cannot nest IfPulseCount");
                SkipArgs(l, next);
            }
        }
        case OP_ENDIF:
            // Only blocks that were entered count in mDepth, since the Endif of a skipped block is
            // consumed by the skipping loop. What is left at the end of the list is reported as a
            // missing Endif.
            if (l.mDepth == 0)
                Sys_Assert("Endif without if");
            else
                --l.mDepth;
            return;
        default:
            // The interpreter's own commands are tried first, so a handler is looked up only for
            // an assigned opcode that neither function takes.
            if (Trig_RunLevelCommand(op, l) || Trig_RunPresentCommand(op, l)) return;
            if (Trig_ArgForm(op) != TRIGARGS_UNASSIGNED) {
                RunHandler(l, op);
                return;
            }
            Sys_Assert("Unknown command\n ");
            return;
    }
}

// The state for a list at a pointer: inside the loaded file, or the shared crate list.
bool OpenList(const uint8_t* pList, uint16_t node, int32_t loading, STrigList* pOut) {
    // Strings are handed out as writable pointers based on mpBase, so the constant list is run
    // from a copy. The copy is static to outlive the call, and it is filled again at each opening.
    static uint8_t crateList[sizeof TrigDefaultCrateList];
    *pOut = STrigList{};
    // The reader covers the whole file and not just the node, so a list without an end marker is
    // stopped only by the end of the file.
    if (TrigFile && pList >= TrigFile && pList < TrigFile + TrigFileSize) {
        pOut->r = Trig_FileReader();
        pOut->mpBase = TrigFile;
        pOut->r.at(size_t(pList - TrigFile));
    } else if (pList == TrigDefaultCrateList) {
        std::copy(std::begin(TrigDefaultCrateList), std::end(TrigDefaultCrateList), crateList);
        pOut->r = CByteReader(crateList, sizeof crateList);
        pOut->mpBase = crateList;
    } else {
        Sys_Assert("Command list of node %i lies outside the trigger file", node);
        return false;
    }
    pOut->mNode = node;
    pOut->mLoading = loading;
    // Only COMMANDPOINT nodes get a command point here. For a crate's list mpPoint stays null, so
    // SetInitialPulses and IfPulseCount report an error.
    if (node != NO_TRIGNODE && Trig_GetNodeKind(node) == NODE_COMMANDPOINT) pOut->mpPoint = Trig_FindCommandPoint(node);
    return true;
}
}  // namespace

// The forms must agree with what the commands really read: a wrong one puts the cursor out of step
// after a skip, and arguments are then taken for opcodes. Trig_ArgBox also relies on the table to
// tell an opcode from half a coordinate, and Trig_SetCommandHandler to decide which opcodes take a
// handler.
ETrigArgs Trig_ArgForm(uint16_t op) {
    switch (op) {
        case 3:
        case 4:
        case 5:
        case 10:
        case 11:
        case 12:
        case 102:
        case 103:
        case 110:
        case 121:
        case 122:
        case 129:
        case 136:
        case 137:
        case 149:
        case 150:
        case 152:
        case 158:
        case 162:
        case 173:
        case 175:
        case 205:
        case 215:
        case 216:
        case 218:
        case 219:
        case 220:
        case 300:
        case 301:
        case 304:
        case 305: return TRIGARGS_NONE;
        case 13:
        case 105:
        case 106:
        case 131:
        case 132:
        case 134:
        case 138:
        case 147:
        case 148:
        case 151:
        case 153:
        case 154:
        case 157:
        case 160:
        case 163:
        case 164:
        case 165:
        case 166:
        case 168:
        case 169:
        case 170:
        case 172:
        case 177:
        case 185:
        case 186:
        case 187:
        case 190:
        case 195:
        case 197:
        case 203:
        case 204:
        case 206:
        case 207:
        case 211:
        case 213:
        case 217:
        case 222:
        case 223:
        case 302: return TRIGARGS_W;
        case 130:
        case 135:
        case 143:
        case 144:
        case 145:
        case 146:
        case 167:
        case 174:
        case 188:
        case 196:
        case 200:
        case 202:
        case 210:
        case 212:
        case 221:
        case 303: return TRIGARGS_2W;
        case 104:
        case 139:
        case 182:
        case 183:
        case 184: return TRIGARGS_3W;
        case 180:
        case 214: return TRIGARGS_5W;
        case 208: return TRIGARGS_8W;
        case 115:
        case 119:
        case 126:
        case 127:
        case 128:
        case 140:
        case 142:
        case 159:
        case 176:
        case 181:
        case 189: return TRIGARGS_S;
        case 191:
        case 198: return TRIGARGS_S3W;
        case 2: return TRIGARGS_SL;
        case 171: return TRIGARGS_A10;
        case 133: return TRIGARGS_BOX;
        case 141:
        case 192:
        case 209: return TRIGARGS_2WBOX;
        case 193:
        case 194: return TRIGARGS_PUSHBACK;
        case 199: return TRIGARGS_CS;
        default: return TRIGARGS_UNASSIGNED;  // 155 and 156 too: executed, they take no word
    }
}

// A failed read gives 0, the same as a real zero word, so a caller for which zero has a meaning
// must test mStop afterwards.
uint16_t Trig_ArgWord(STrigList& l) {
    if (l.mStop) return 0;
    const uint16_t w = l.r.u16();
    if (!l.r.ok()) Stop(l);
    return l.mStop ? 0 : w;
}

int16_t Trig_ArgSigned(STrigList& l) { return int16_t(Trig_ArgWord(l)); }

void Trig_ArgAlign(STrigList& l) {
    if (!l.mStop && !Trig_Align(l.r)) Stop(l);
}

uint32_t Trig_ArgAlignedU32(STrigList& l) {
    if (l.mStop) return 0;
    Trig_Align(l.r);
    const uint32_t v = l.r.u32();
    if (!l.r.ok()) Stop(l);
    return l.mStop ? 0 : v;
}

char* Trig_ArgString(STrigList& l) {
    if (l.mStop) return nullptr;
    const char* p = nullptr;
    if (!Trig_ReadString(l.r, &p)) {
        Stop(l);
        return nullptr;
    }
    // The reader yields a constant pointer, so the string's offset in the reader's data is applied
    // to the writable base: a string at offset 40 becomes mpBase + 40. The result points into the
    // list's data and is no copy.
    return reinterpret_cast<char*>(l.mpBase) + (reinterpret_cast<const uint8_t*>(p) - l.r.data().data());
}

bool Trig_ArgBox(STrigList& l, CVector* pMin, CVector* pMax) {
    if (l.mStop) return false;
    const size_t at = l.r.pos();
    if (PeekWord(l, at) == BOX_END) {
        // On a 4-aligned cursor the word may also be the low half of a box's x1: the end marker is
        // the one followed by an opcode word.
        const uint16_t next = PeekWord(l, at + 2);
        // On an aligned cursor the words 0x00FF, 0x0000 start a box with x1 = 255, because 0 is
        // not an assigned opcode, while 0x00FF, 0x0003 end the list before a SendPulse. Off a
        // 4-byte boundary no coordinate can start, so the word is the marker.
        if ((at & 3) || next == LIST_END || Trig_ArgForm(next) != TRIGARGS_UNASSIGNED) {
            l.r.skip(2);
            return false;
        }
    }
    Trig_Align(l.r);
    int32_t v[6];
    for (int32_t& x : v)
        x = l.r.s32() << 12;
    // One test covers all six reads and comes before the outputs are written, so a box cut short
    // leaves pMin and pMax as they were.
    if (!l.r.ok()) {
        Stop(l);
        return false;
    }
    *pMin = {v[0], v[1], v[2]};
    *pMax = {v[3], v[4], v[5]};
    return true;
}

// The list ends at the first zero word followed by 0x00FF, wherever it stands (inside arguments too): the
// lists are written so that the pair comes only at their end, and what follows it is the caller's.
size_t Trig_CutSceneSize(std::span<const uint8_t> bytes) {
    // Pairs are looked for at even offsets from the start of the span. For the words 5, 0, 0x00FF
    // the pair is found at offset 2 and the size is 6; fewer than four bytes give 0.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 2) {
        const uint16_t word = uint16_t(bytes[at] | bytes[at + 1] << 8);
        const uint16_t next = uint16_t(bytes[at + 2] | bytes[at + 3] << 8);
        if (word == 0 && next == CUTSCENE_END) return at + 4;
    }
    return 0;
}

std::span<const uint8_t> Trig_ArgCutScene(STrigList& l) {
    if (l.mStop) return {};
    const size_t start = l.r.pos();
    const size_t size = Trig_CutSceneSize(l.r.data().subspan(start));
    // A list that has an end is at least four bytes long, the pair itself, so 0 can only mean that
    // none was found.
    if (size != 0) {
        l.r.at(start + size);
        return l.r.data().subspan(start, size);
    }
    if (!l.mQuiet) Sys_Assert("Cut-scene list of node %i has no end", l.mNode);
    Stop(l);
    return {};
}

uint16_t CTrigArgs::Word() { return Trig_ArgWord(mList); }
uint32_t CTrigArgs::AlignedU32() { return Trig_ArgAlignedU32(mList); }
std::span<const uint8_t> CTrigArgs::CutScene() { return Trig_ArgCutScene(mList); }
bool CTrigArgs::Stopped() const { return mList.mStop; }
uint16_t CTrigArgs::Node() const { return mList.mNode; }

TrigCommandHandler Trig_SetCommandHandler(uint16_t op, TrigCommandHandler handler) {
    const ETrigArgs form = op < TRIG_OPCODES ? Trig_ArgForm(op) : TRIGARGS_UNASSIGNED;
    // The comparison depends on the order of ETrigArgs: the plain word forms must not come after
    // TRIGARGS_8W, and the string, box and pushback forms must. CTrigArgs offers no reader for
    // those later forms. A null result can mean a refusal as well as an empty entry.
    if (form == TRIGARGS_UNASSIGNED || (form > TRIGARGS_8W && form != TRIGARGS_A10 && form != TRIGARGS_CS)) {
        Sys_Assert("Command %u takes no handler", op);
        return nullptr;
    }
    const TrigCommandHandler old = CommandHandlers[op];
    CommandHandlers[op] = handler;
    return old;
}

TrigCommandHandler Trig_GetCommandHandler(uint16_t op) { return op < TRIG_OPCODES ? CommandHandlers[op] : nullptr; }

CItem* Trig_FindCharacter(uint16_t type) {
    for (CItem* p = BaddyList; p; p = p->Next())
        if (p->mType == type) return p;
    return nullptr;
}

void Trig_ExecuteCommandList(const uint8_t* pList, uint16_t node, int32_t loading) {
    STrigList l;
    if (!OpenList(pList, node, loading, &l)) return;
    Sys_Assert("** Executing Command-List: %8.8X, Node: %i **", unsigned(l.r.pos()), node);
    while (!l.mStop) {
        const uint16_t op = Trig_ArgWord(l);
        if (l.mStop || op == LIST_END) break;
        Execute(l, op);
    }
    // Fog values gathered in the list's state are applied once, after the last command, and not at
    // all in software rendering.
    if (l.mFogSet && !SoftRenderMode) Wibble_SetFog(l.mFog[0], l.mFog[1], l.mFog[2]);
    if (l.mDepth != 0) Sys_Assert("Missing Endif");
}

// Returns the file offset at which the next command starts, or the given offset when the list
// cannot be opened, so a caller stepping through a list must allow for no progress. Each call
// begins with a fresh state.
size_t Trig_ExecuteOneCommand(size_t offset, uint16_t node, int32_t loading) {
    STrigList l;
    if (!TrigFile || !OpenList(TrigFile + offset, node, loading, &l)) return offset;
    const uint16_t op = Trig_ArgWord(l);
    if (!l.mStop) Execute(l, op);
    return l.r.pos();
}

// Nothing is executed, and with NO_TRIGNODE no command point is looked up. Opcode 13 at offset 100
// has one argument word and gives 104; opcode 3 has none and gives 102.
size_t Trig_SkipOneCommand(size_t offset) {
    STrigList l;
    if (!TrigFile || !OpenList(TrigFile + offset, NO_TRIGNODE, 0, &l)) return offset;
    const uint16_t op = Trig_ArgWord(l);
    if (!l.mStop) SkipArgs(l, op);
    return l.r.pos();
}
