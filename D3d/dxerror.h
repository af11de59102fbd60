// The reports of failed DirectDraw, Direct3D, DirectInput and DirectSound calls: one trace line with the
// code's name, the calling module and line. They only report; the caller decides what follows.
#pragma once

#include <cstdint>

// The module names the reports carry.
constexpr const char* DXERROR_FILE_DXINIT = "D3d\\DXinit";
constexpr const char* DXERROR_FILE_DXPOLY = "D3d\\DXPoly";
constexpr const char* DXERROR_FILE_DXINPUT = "D3d\\DXInput";
constexpr const char* DXERROR_FILE_DXSOUND = "D3d\\DXsound";
constexpr const char* DXERROR_FILE_PCMOVIE = "D3d\\PCMovie";
constexpr const char* DXERROR_FILE_PCTEX = "D3d\\PCTex";

// Any thread may call them: they keep no state.
void DXINIT_ReportDIError(int32_t result, const char* pFile, int32_t line);
void DXINIT_ReportDSError(int32_t result, const char* pFile, int32_t line);
void DXINIT_ReportD3DError(int32_t result, const char* pFile, int32_t line);

// The text a report gives a code; "Unknown" for a code outside the routine's table.
const char* DXError_DIText(int32_t result);
const char* DXError_DSText(int32_t result);
const char* DXError_D3DText(int32_t result);
