// The three DirectX report routines: their line format and the texts of their code tables.
#include "D3d/dxerror.h"

#include <gtest/gtest.h>

#include "tests/fixtures/trace_capture.h"

namespace {
using ReportFn = void (*)(int32_t, const char*, int32_t);
using TextFn = const char* (*)(int32_t);

struct SRow {
    const char* mpRoutine;
    TextFn mText;
    uint32_t mCode;
    const char* mpExpected;
};

constexpr SRow ROWS[] = {
    {"DI", DXError_DIText, 0x00000000, "DI_OK: "},
    {"DI", DXError_DIText, 0x00000001, "DI_BUFFEROVERFLOW or DI_NOEFFECT or DI_NOTATTACHED or DI_PROPNOEFFECT."},
    {"DI", DXError_DIText, 0x80004001, "DIERR_UNSUPPORTED: "},
    {"DI", DXError_DIText, 0x8007001E,
     "DIERR_INPUTLOST: Access to the input device has been lost. It must be reacquired."},
    {"DI", DXError_DIText, 0x8007000C,
     "DIERR_NOTACQUIRED: The operation cannot be performed unless the device is acquired."},
    {"DI", DXError_DIText, 0x80070002, "DIERR_NOTFOUND or DIERR_OBJECTNOTFOUND: The requested object does not exist."},
    {"DI", DXError_DIText, 0x80070005, "DIERR_OTHERAPPHASPRIO or DIERR_READONLY or DIERR_HANDLEEXISTS."},
    {"DI", DXError_DIText, 0x800704DF, "DIERR_ALREADYINITIALIZED: "},
    {"DI", DXError_DIText, 0x88760000 + 450, "Unknown"},
    {"DS", DXError_DSText, 0x00000000, "DS_OK: The method succeeded."},
    {"DS", DXError_DSText, 0x80004001, "Unknown"},
    {"DS", DXError_DSText, 0x88780096, "DSERR_BUFFERLOST: The buffer memory has been lost and must be restored."},
    {"DS", DXError_DSText, 0x0878000A, "DS_NO_VIRTUALIZATION: "},
    {"DS", DXError_DSText, 0x88781161, "DSERR_OBJECTNOTFOUND: "},
    {"DS", DXError_DSText, 0x8007001E, "Unknown"},
    {"D3D", DXError_D3DText, 0x00000000, "Unknown"},
    {"D3D", DXError_D3DText, 0x80004001, "DDERR_UNSUPPORTED"},
    {"D3D", DXError_D3DText, 0x80004005, "DDERR_GENERIC"},
    {"D3D", DXError_D3DText, 0x800401F0, "DDERR_NOTINITIALIZED"},
    {"D3D", DXError_D3DText, 0x8007000E, "DDERR_OUTOFMEMORY"},
    {"D3D", DXError_D3DText, 0x80070057, "DDERR_INVALIDPARAMS"},
    {"D3D", DXError_D3DText, 0x88760000 + 10, "DDERR_CANNOTATTACHSURFACE"},
    {"D3D", DXError_D3DText, 0x88760000 + 225, "DDERR_NOEXCLUSIVEMODE"},
    {"D3D", DXError_D3DText, 0x88760000 + 450, "DDERR_SURFACELOST"},
    {"D3D", DXError_D3DText, 0x88760000 + 540, "DDERR_WASSTILLDRAWING"},
    {"D3D", DXError_D3DText, 0x88760000 + 581, "DDERR_EXCLUSIVEMODEALREADYSET"},
    {"D3D", DXError_D3DText, 0x88760000 + 700, "D3DERR_BADMAJORVERSION"},
    {"D3D", DXError_D3DText, 0x88760000 + 731, "D3DERR_MATRIX_DESTORY_FAILED"},
    {"D3D", DXError_D3DText, 0x88760000 + 2048, "D3DERR_INVALIDVERTEXFORMAT"},
    {"D3D", DXError_D3DText, 0x88760000 + 2086, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {"D3D", DXError_D3DText, 0x88760000 + 2087, "Unknown"},
    {"D3D", DXError_D3DText, 0x8007001E, "Unknown"},
};

TEST(DXErrorTest, EachRoutineNamesTheCodesOfItsOwnTable) {
    for (const SRow& row : ROWS) {
        SCOPED_TRACE(testing::Message() << row.mpRoutine << " " << std::hex << row.mCode);
        std::string text = row.mText(int32_t(row.mCode));
        std::string expected = row.mpExpected;
        if (expected.ends_with(": ")) {
            // Only the name is fixed; a one-sentence description follows.
            EXPECT_TRUE(text.starts_with(expected)) << text;
            EXPECT_TRUE(text.ends_with(".")) << text;
            EXPECT_GT(text.size(), expected.size() + 1) << text;
        } else {
            EXPECT_EQ(text, expected);
        }
    }
}

TEST(DXErrorTest, ReportsWriteOneTraceLineWithFileLineTextAndAllEightDigits) {
    struct SReport {
        ReportFn mReport;
        int32_t mCode;
        const char* mpFile;
        int32_t mLine;
        const char* mpLine;
    };
    const SReport reports[] = {
        {DXINIT_ReportD3DError, int32_t(0x887601C2), DXERROR_FILE_DXINIT, 412,
         "D3D Error: [D3d\\DXinit], line 412: DDERR_SURFACELOST (887601c2)\r\n"},
        {DXINIT_ReportD3DError, 0, DXERROR_FILE_DXPOLY, 7, "D3D Error: [D3d\\DXPoly], line 7: Unknown (00000000)\r\n"},
        {DXINIT_ReportD3DError, int32_t(0x88760000 + 2048), DXERROR_FILE_PCTEX, -1,
         "D3D Error: [D3d\\PCTex], line -1: D3DERR_INVALIDVERTEXFORMAT (88760800)\r\n"},
        {DXINIT_ReportDIError, 1, DXERROR_FILE_DXINPUT, 90,
         "DI Error: [D3d\\DXInput], line 90: DI_BUFFEROVERFLOW or DI_NOEFFECT or DI_NOTATTACHED or "
         "DI_PROPNOEFFECT. (00000001)\r\n"},
        {DXINIT_ReportDIError, int32_t(0x12345678), DXERROR_FILE_DXINPUT, 3,
         "DI Error: [D3d\\DXInput], line 3: Unknown (12345678)\r\n"},
        {DXINIT_ReportDSError, 0, DXERROR_FILE_DXSOUND, 55,
         "DS Error: [D3d\\DXsound], line 55: DS_OK: The method succeeded. (00000000)\r\n"},
        {DXINIT_ReportDSError, int32_t(0x80004001), DXERROR_FILE_PCMOVIE, 12,
         "DS Error: [D3d\\PCMovie], line 12: Unknown (80004001)\r\n"},
    };
    for (const SReport& r : reports) {
        CTraceCapture capture;
        r.mReport(r.mCode, r.mpFile, r.mLine);
        EXPECT_EQ(capture.Traces(), std::vector<std::string>{r.mpLine});
        EXPECT_TRUE(capture.Out().empty());
        EXPECT_TRUE(capture.Errors().empty());
    }
}
}  // namespace
