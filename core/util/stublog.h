// Record of calls into services that are not built yet: each placeholder notes its name here, so the
// start-up and frame order can be checked before the real services exist.
#pragma once

#include <string>
#include <vector>

void Stub_Record(const char* pName);
void Stub_StartRecording();  // clears the log and starts recording (main thread only)
void Stub_StopRecording();
const std::vector<std::string>& Stub_Log();
// Called with every recorded name while recording (tests act at a chosen point of a frame).
using StubHook = void (*)(const char* pName);
void Stub_SetHook(StubHook pHook);
