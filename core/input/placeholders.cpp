// Placeholders for the pads and the PC input devices, not built yet: each records its call and gives a neutral result,
// so the spine runs end to end. Deleted by the work that builds the input layer.
#include "core/input/pad.h"
#include "core/input/pcinput.h"
#include "core/util/stublog.h"

// Pads (console pad layer and PC port records).
void Pad_Init() { Stub_Record("Pad_Init"); }
void Pad_Poll() { Stub_Record("Pad_Poll"); }
void Pad_ResetAll() { Stub_Record("Pad_ResetAll"); }
void Pad_StopRumble(int32_t, int32_t) { Stub_Record("Pad_StopRumble"); }
void PCPAD_Init() { Stub_Record("PCPAD_Init"); }
void PCPAD_Shutdown() { Stub_Record("PCPAD_Shutdown"); }

void PCINPUT_SetMouseBounds(int32_t, int32_t, int32_t, int32_t) { Stub_Record("PCINPUT_SetMouseBounds"); }
void PCINPUT_SetMousePos(int32_t, int32_t) { Stub_Record("PCINPUT_SetMousePos"); }

// The pad records, until the pad layer fills them.
SPad Pads[NUMPADS] = {};
