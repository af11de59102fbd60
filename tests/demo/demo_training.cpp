// The demo's training levels. Each is the demo hall with the training module loaded: the platform pushes
// the hero through the gate, and the exit script then pulses a command point whose list is
// "TimeAttackComplete", which finishes a speed course; the other missions run on their clocks.
#include "tests/demo/demo_training.h"

#include <string>

#include "tests/fixtures/demo_psx.h"
#include "tests/fixtures/script_asm.h"
#include "tests/fixtures/trg_writer.h"

namespace {
constexpr uint16_t COMMAND_POINT = 3;  // the node of the finish's command point

ByteVec Bytes(const CScriptAsm& a) {
    const auto d = a.Data();
    return ByteVec(d.begin(), d.end());
}

// One push across the hall from the left, through the gate, and a wait there.
ByteVec PushScript() {
    CScriptAsm a("0 0 0");
    a.Words("V_ATTRIBUTE 0 16 0x4302 300 400 300 0x212F").Long(DEMO_SLAB_MODEL);
    a.Words("0x4220 L:1300 L:0 L:0 C_WAIT 200 C_END");
    return Bytes(a);
}

// Waits for the hero to pass the gate, then pulses the finish and is done.
ByteVec FinishScript() {
    CScriptAsm a("0 0 0");
    a.Words("C_LABEL 0 C_IF_GREATER 0x2150 " + std::to_string(DEMO_GATE_X) + " C_PULSE_NODE " +
            std::to_string(COMMAND_POINT) + " C_END_SCRIPT C_ENDIF C_GOTO_WAIT 0 C_END");  // 0x2150: V_PLAYER_X
    return Bytes(a);
}

ByteVec TrainingFile() {
    STrgFile f;
    f.mNodes = {
        Trg_AutoExec(STrgList()
                         .Op(128)
                         .S("demohall")  // SpoolEnv
                         .Op(126)
                         .S("demoanim")  // SpoolIn
                         .Op(142)
                         .S("demoanim")  // SetObjFile
                         .Op(189)
                         .S("training")  // SpoolCodeModule
                         .Op(176)
                         .S("Re_Start_death")),  // SetRestart
        Trg_RestartPoint({}, {0, -190, 0}, {0, 1024, 0}, "Re_Start_death", STrgList().Op(135).W(900).W(0)),
        Trg_Object(402, {}, {1, 2}, {-600, 0, 0}, PushScript()),
        Trg_CommandPoint({}, 0xDE31, STrgList().Op(150)),  // TimeAttackComplete
        Trg_Object(203, {}, {1, 2}, {DEMO_GATE_X, 0, 0}, FinishScript()),
    };
    return Trg_WriteFile(f);
}
}  // namespace

void Demo_AddTrainingFiles(CPkrWriter& archive) {
    const ByteVec file = TrainingFile();
    for (const char* pName : {"l9a1_t", "l9a2_t", "l9a3_t", "l9a4_t", "lba1_t", "lba2_t", "lba3_t", "lba4_t", "lca1_t",
                              "lca2_t", "lca3_t", "lca4_t", "lda1_t", "lda2_t", "lda3_t", "lga1_t", "lha1_t"})
        archive.Stored(std::string(pName) + ".trg", file);
    for (char digit = '0'; digit <= '8'; ++digit)
        archive.Stored(std::string("lfa1") + digit + "_t.trg", file);
}
