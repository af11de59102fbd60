// Record of calls into services that are not built yet: each placeholder notes its name here, so the
// start-up and frame order can be checked before the real services exist.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

void Stub_Record(const char* pName);
// Records "Name(a,b,...)", for placeholders whose arguments a test checks.
void Stub_RecordCall(const char* pName, std::initializer_list<int64_t> args);
void Stub_StartRecording();  // clears the log and starts recording (main thread only)
void Stub_StopRecording();
const std::vector<std::string>& Stub_Log();
// Called with every recorded name while recording (tests act at a chosen point of a frame).
using StubHook = void (*)(const char* pName);
void Stub_SetHook(StubHook pHook);
