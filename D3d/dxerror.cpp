// The report routines of DirectX call results and their three tables of code texts. The DirectDraw and
// Direct3D codes are spelled out from their facility base, as our own table.
#include "D3d/dxerror.h"

#include <span>

#include "core/system/sys.h"

namespace {
struct SDXErrorText {
    uint32_t mCode;
    const char* mpText;
};

// DirectDraw's facility: every DirectDraw and Direct3D code of its own is this base plus a number.
constexpr uint32_t DD(uint32_t n) { return 0x88760000u + n; }

constexpr SDXErrorText DI_TEXTS[] = {
    {0x00000000, "DI_OK: The operation completed successfully."},
    {0x00000001, "DI_BUFFEROVERFLOW or DI_NOEFFECT or DI_NOTATTACHED or DI_PROPNOEFFECT."},
    {0x00000002, "DI_POLLEDDEVICE: The device is a polled device and must be polled to get its data."},
    {0x00000003, "DI_DOWNLOADSKIPPED: The effect was not downloaded because the device is not acquired."},
    {0x00000004, "DI_EFFECTRESTARTED: The effect was stopped and restarted to change its parameters."},
    {0x00000008, "DI_TRUNCATED: The parameters were beyond the device's range and were truncated."},
    {0x0000000B, "DI_SETTINGSNOTSAVED: The action map was applied but its settings could not be saved."},
    {0x0000000C, "DI_TRUNCATEDANDRESTARTED: The parameters were truncated and the effect was restarted."},
    {0x00000013, "DI_WRITEPROTECT: The data was not written because the medium is write-protected."},
    {0x8000000A, "E_PENDING: The data is not yet available."},
    {0x80004001, "DIERR_UNSUPPORTED: The function is not supported at this time."},
    {0x80004002, "DIERR_NOINTERFACE: The object does not support the requested interface."},
    {0x80004003, "E_POINTER: An invalid pointer was passed."},
    {0x80004005, "DIERR_GENERIC: An undetermined error occurred inside the DirectInput subsystem."},
    {0x80040110, "DIERR_NOAGGREGATION: The object does not support aggregation."},
    {0x80040154, "DIERR_DEVICENOTREG: The device or device instance is not registered with DirectInput."},
    {0x80040201, "DIERR_DEVICEFULL: The device is full."},
    {0x80040202, "DIERR_MOREDATA: Not all the requested data fitted into the buffer."},
    {0x80040203, "DIERR_NOTDOWNLOADED: The effect is not downloaded."},
    {0x80040204, "DIERR_HASEFFECTS: The device cannot be reinitialized because effects are attached to it."},
    {0x80040205, "DIERR_NOTEXCLUSIVEACQUIRED: The operation needs the device acquired in exclusive mode."},
    {0x80040206, "DIERR_INCOMPLETEEFFECT: The effect could not be downloaded because its parameters are missing."},
    {0x80040207, "DIERR_NOTBUFFERED: The operation needs a buffered device."},
    {0x80040208, "DIERR_EFFECTPLAYING: The parameters cannot be changed while the effect is playing."},
    {0x80040209, "DIERR_UNPLUGGED: The device has been unplugged."},
    {0x8004020A, "DIERR_REPORTFULL: More information was requested than fits in one report."},
    {0x8004020B, "DIERR_MAPFILEFAIL: A mapper file could not be created or read."},
    {0x80070002, "DIERR_NOTFOUND or DIERR_OBJECTNOTFOUND: The requested object does not exist."},
    {0x80070005, "DIERR_OTHERAPPHASPRIO or DIERR_READONLY or DIERR_HANDLEEXISTS."},
    {0x80070006, "E_HANDLE: The handle is not valid."},
    {0x8007000C, "DIERR_NOTACQUIRED: The operation cannot be performed unless the device is acquired."},
    {0x8007000E, "DIERR_OUTOFMEMORY: The DirectInput subsystem could not allocate enough memory."},
    {0x80070015, "DIERR_NOTINITIALIZED: The object has not been initialized."},
    {0x8007001E, "DIERR_INPUTLOST: Access to the input device has been lost. It must be reacquired."},
    {0x80070057, "DIERR_INVALIDPARAM: An invalid parameter was passed or the object was in a wrong state."},
    {0x80070077, "DIERR_BADDRIVERVER: The device's driver is not compatible with this DirectInput."},
    {0x800700AA, "DIERR_ACQUIRED: The operation cannot be performed while the device is acquired."},
    {0x8007047E, "DIERR_OLDDIRECTINPUTVERSION: The application needs a newer version of DirectInput."},
    {0x80070481, "DIERR_BETADIRECTINPUTVERSION: The application was written for a pre-release DirectInput."},
    {0x800704DF, "DIERR_ALREADYINITIALIZED: The object is already initialized."},
};
static_assert(std::size(DI_TEXTS) == 40);

constexpr SDXErrorText DS_TEXTS[] = {
    {0x00000000, "DS_OK: The method succeeded."},
    {0x0878000A, "DS_NO_VIRTUALIZATION: The buffer was created but another 3D algorithm was substituted."},
    {0x08780014, "DS_INCOMPLETE: The method succeeded but not all the optional effects were obtained."},
    {0x80004002, "DSERR_NOINTERFACE: The requested interface is not supported."},
    {0x80004005, "DSERR_GENERIC: An undetermined error occurred inside the DirectSound subsystem."},
    {0x80040110, "DSERR_NOAGGREGATION: The object does not support aggregation."},
    {0x80070005, "DSERR_ACCESSDENIED: The request failed because access was denied."},
    {0x8007000E, "DSERR_OUTOFMEMORY: The DirectSound subsystem could not allocate enough memory."},
    {0x80070057, "DSERR_INVALIDPARAM: An invalid parameter was passed to the function."},
    {0x8878000A, "DSERR_ALLOCATED: The resources the call needs are already in use by another caller."},
    {0x8878001E, "DSERR_CONTROLUNAVAIL: The buffer control requested is not available."},
    {0x88780032, "DSERR_INVALIDCALL: The function is not valid for the object's current state."},
    {0x88780046, "DSERR_PRIOLEVELNEEDED: The caller needs a higher cooperative level for the operation."},
    {0x88780064, "DSERR_BADFORMAT: The wave format is not supported."},
    {0x88780078, "DSERR_NODRIVER: No sound driver is available for use."},
    {0x88780082, "DSERR_ALREADYINITIALIZED: The object is already initialized."},
    {0x88780096, "DSERR_BUFFERLOST: The buffer memory has been lost and must be restored."},
    {0x887800A0, "DSERR_OTHERAPPHASPRIO: Another application has a higher priority level."},
    {0x887800AA, "DSERR_UNINITIALIZED: The object has not been initialized."},
    {0x887800B4, "DSERR_BUFFERTOOSMALL: The buffer is too small for the requested effects."},
    {0x887800BE, "DSERR_DS8_REQUIRED: The operation needs DirectSound 8 or later."},
    {0x88781161, "DSERR_OBJECTNOTFOUND: The requested object was not found."},
};
static_assert(std::size(DS_TEXTS) == 22);

constexpr SDXErrorText D3D_TEXTS[] = {
    {0x80004001, "DDERR_UNSUPPORTED"},
    {0x80004005, "DDERR_GENERIC"},
    {0x800401F0, "DDERR_NOTINITIALIZED"},
    {0x8007000E, "DDERR_OUTOFMEMORY"},
    {0x80070057, "DDERR_INVALIDPARAMS"},
    {DD(5), "DDERR_ALREADYINITIALIZED"},
    {DD(10), "DDERR_CANNOTATTACHSURFACE"},
    {DD(20), "DDERR_CANNOTDETACHSURFACE"},
    {DD(40), "DDERR_CURRENTLYNOTAVAIL"},
    {DD(55), "DDERR_EXCEPTION"},
    {DD(90), "DDERR_HEIGHTALIGN"},
    {DD(95), "DDERR_INCOMPATIBLEPRIMARY"},
    {DD(100), "DDERR_INVALIDCAPS"},
    {DD(110), "DDERR_INVALIDCLIPLIST"},
    {DD(120), "DDERR_INVALIDMODE"},
    {DD(130), "DDERR_INVALIDOBJECT"},
    {DD(145), "DDERR_INVALIDPIXELFORMAT"},
    {DD(150), "DDERR_INVALIDRECT"},
    {DD(160), "DDERR_LOCKEDSURFACES"},
    {DD(170), "DDERR_NO3D"},
    {DD(180), "DDERR_NOALPHAHW"},
    {DD(205), "DDERR_NOCLIPLIST"},
    {DD(210), "DDERR_NOCOLORCONVHW"},
    {DD(212), "DDERR_NOCOOPERATIVELEVELSET"},
    {DD(215), "DDERR_NOCOLORKEY"},
    {DD(220), "DDERR_NOCOLORKEYHW"},
    {DD(222), "DDERR_NODIRECTDRAWSUPPORT"},
    {DD(225), "DDERR_NOEXCLUSIVEMODE"},
    {DD(230), "DDERR_NOFLIPHW"},
    {DD(240), "DDERR_NOGDI"},
    {DD(250), "DDERR_NOMIRRORHW"},
    {DD(255), "DDERR_NOTFOUND"},
    {DD(260), "DDERR_NOOVERLAYHW"},
    {DD(270), "DDERR_OVERLAPPINGRECTS"},
    {DD(280), "DDERR_NORASTEROPHW"},
    {DD(290), "DDERR_NOROTATIONHW"},
    {DD(310), "DDERR_NOSTRETCHHW"},
    {DD(316), "DDERR_NOT4BITCOLOR"},
    {DD(317), "DDERR_NOT4BITCOLORINDEX"},
    {DD(320), "DDERR_NOT8BITCOLOR"},
    {DD(330), "DDERR_NOTEXTUREHW"},
    {DD(335), "DDERR_NOVSYNCHW"},
    {DD(340), "DDERR_NOZBUFFERHW"},
    {DD(350), "DDERR_NOZOVERLAYHW"},
    {DD(360), "DDERR_OUTOFCAPS"},
    {DD(380), "DDERR_OUTOFVIDEOMEMORY"},
    {DD(382), "DDERR_OVERLAYCANTCLIP"},
    {DD(384), "DDERR_OVERLAYCOLORKEYONLYONEACTIVE"},
    {DD(387), "DDERR_PALETTEBUSY"},
    {DD(400), "DDERR_COLORKEYNOTSET"},
    {DD(410), "DDERR_SURFACEALREADYATTACHED"},
    {DD(420), "DDERR_SURFACEALREADYDEPENDENT"},
    {DD(430), "DDERR_SURFACEBUSY"},
    {DD(435), "DDERR_CANTLOCKSURFACE"},
    {DD(440), "DDERR_SURFACEISOBSCURED"},
    {DD(450), "DDERR_SURFACELOST"},
    {DD(460), "DDERR_SURFACENOTATTACHED"},
    {DD(470), "DDERR_TOOBIGHEIGHT"},
    {DD(480), "DDERR_TOOBIGSIZE"},
    {DD(490), "DDERR_TOOBIGWIDTH"},
    {DD(510), "DDERR_UNSUPPORTEDFORMAT"},
    {DD(520), "DDERR_UNSUPPORTEDMASK"},
    {DD(521), "DDERR_INVALIDSTREAM"},
    {DD(537), "DDERR_VERTICALBLANKINPROGRESS"},
    {DD(540), "DDERR_WASSTILLDRAWING"},
    {DD(560), "DDERR_XALIGN"},
    {DD(561), "DDERR_INVALIDDIRECTDRAWGUID"},
    {DD(562), "DDERR_DIRECTDRAWALREADYCREATED"},
    {DD(563), "DDERR_NODIRECTDRAWHW"},
    {DD(564), "DDERR_PRIMARYSURFACEALREADYEXISTS"},
    {DD(565), "DDERR_NOEMULATION"},
    {DD(566), "DDERR_REGIONTOOSMALL"},
    {DD(567), "DDERR_CLIPPERISUSINGHWND"},
    {DD(568), "DDERR_NOCLIPPERATTACHED"},
    {DD(569), "DDERR_NOHWND"},
    {DD(570), "DDERR_HWNDSUBCLASSED"},
    {DD(571), "DDERR_HWNDALREADYSET"},
    {DD(572), "DDERR_NOPALETTEATTACHED"},
    {DD(573), "DDERR_NOPALETTEHW"},
    {DD(574), "DDERR_BLTFASTCANTCLIP"},
    {DD(575), "DDERR_NOBLTHW"},
    {DD(576), "DDERR_NODDROPSHW"},
    {DD(577), "DDERR_OVERLAYNOTVISIBLE"},
    {DD(578), "DDERR_NOOVERLAYDEST"},
    {DD(579), "DDERR_INVALIDPOSITION"},
    {DD(580), "DDERR_NOTAOVERLAYSURFACE"},
    {DD(581), "DDERR_EXCLUSIVEMODEALREADYSET"},
    {DD(582), "DDERR_NOTFLIPPABLE"},
    {DD(583), "DDERR_CANTDUPLICATE"},
    {DD(584), "DDERR_NOTLOCKED"},
    {DD(585), "DDERR_CANTCREATEDC"},
    {DD(586), "DDERR_NODC"},
    {DD(587), "DDERR_WRONGMODE"},
    {DD(588), "DDERR_IMPLICITLYCREATED"},
    {DD(589), "DDERR_NOTPALETTIZED"},
    {DD(590), "DDERR_UNSUPPORTEDMODE"},
    {DD(591), "DDERR_NOMIPMAPHW"},
    {DD(592), "DDERR_INVALIDSURFACETYPE"},
    {DD(600), "DDERR_NOOPTIMIZEHW"},
    {DD(601), "DDERR_NOTLOADED"},
    {DD(602), "DDERR_NOFOCUSWINDOW"},
    {DD(620), "DDERR_DCALREADYCREATED"},
    {DD(630), "DDERR_NONONLOCALVIDMEM"},
    {DD(640), "DDERR_CANTPAGELOCK"},
    {DD(660), "DDERR_CANTPAGEUNLOCK"},
    {DD(680), "DDERR_NOTPAGELOCKED"},
    {DD(690), "DDERR_MOREDATA"},
    {DD(127), "DDERR_EXPIRED"},
    {DD(695), "DDERR_VIDEONOTACTIVE"},
    {DD(699), "DDERR_DEVICEDOESNTOWNSURFACE"},
    {DD(700), "D3DERR_BADMAJORVERSION"},
    {DD(701), "D3DERR_BADMINORVERSION"},
    {DD(705), "D3DERR_INVALID_DEVICE"},
    {DD(706), "D3DERR_INITFAILED"},
    {DD(710), "D3DERR_DEVICEAGGREGATED"},
    {DD(720), "D3DERR_TEXTURE_NO_SUPPORT"},
    {DD(721), "D3DERR_TEXTURE_CREATE_FAILED"},
    {DD(722), "D3DERR_TEXTURE_DESTROY_FAILED"},
    {DD(723), "D3DERR_TEXTURE_LOCK_FAILED"},
    {DD(724), "D3DERR_TEXTURE_UNLOCK_FAILED"},
    {DD(725), "D3DERR_TEXTURE_LOAD_FAILED"},
    {DD(726), "D3DERR_TEXTURE_SWAP_FAILED"},
    {DD(727), "D3DERR_TEXTURE_LOCKED"},
    {DD(728), "D3DERR_TEXTURE_NOT_LOCKED"},
    {DD(729), "D3DERR_TEXTURE_GETSURF_FAILED"},
    {DD(730), "D3DERR_MATRIX_CREATE_FAILED"},
    {DD(731), "D3DERR_MATRIX_DESTORY_FAILED"},  // the text keeps its old spelling
    {DD(732), "D3DERR_MATRIX_SETDATA_FAILED"},
    {DD(733), "D3DERR_MATRIX_GETDATA_FAILED"},
    {DD(734), "D3DERR_SETVIEWPORTDATA_FAILED"},
    {DD(735), "D3DERR_INVALIDCURRENTVIEWPORT"},
    {DD(736), "D3DERR_INVALIDPRIMITIVETYPE"},
    {DD(737), "D3DERR_INVALIDVERTEXTYPE"},
    {DD(738), "D3DERR_TEXTURE_BADSIZE"},
    {DD(739), "D3DERR_INVALIDRAMPTEXTURE"},
    {DD(740), "D3DERR_MATERIAL_CREATE_FAILED"},
    {DD(741), "D3DERR_MATERIAL_DESTORY_FAILED"},
    {DD(742), "D3DERR_MATERIAL_SETDATA_FAILED"},
    {DD(743), "D3DERR_MATERIAL_GETDATA_FAILED"},
    {DD(744), "D3DERR_INVALIDPALETTE"},
    {DD(745), "D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY"},
    {DD(746), "D3DERR_ZBUFF_NEEDS_VIDEOMEMORY"},
    {DD(747), "D3DERR_SURFACENOTINVIDMEM"},
    {DD(750), "D3DERR_LIGHT_SET_FAILED"},
    {DD(751), "D3DERR_LIGHTHASVIEWPORT"},
    {DD(752), "D3DERR_LIGHTNOTINTHISVIEWPORT"},
    {DD(760), "D3DERR_SCENE_IN_SCENE"},
    {DD(761), "D3DERR_SCENE_NOT_IN_SCENE"},
    {DD(762), "D3DERR_SCENE_BEGIN_FAILED"},
    {DD(763), "D3DERR_SCENE_END_FAILED"},
    {DD(770), "D3DERR_INBEGIN"},
    {DD(771), "D3DERR_NOTINBEGIN"},
    {DD(780), "D3DERR_NOVIEWPORTS"},
    {DD(781), "D3DERR_VIEWPORTDATANOTSET"},
    {DD(782), "D3DERR_VIEWPORTHASNODEVICE"},
    {DD(783), "D3DERR_NOCURRENTVIEWPORT"},
    {DD(2048), "D3DERR_INVALIDVERTEXFORMAT"},
    {DD(2050), "D3DERR_COLORKEYATTACHED"},
    {DD(2060), "D3DERR_VERTEXBUFFEROPTIMIZED"},
    {DD(2061), "D3DERR_VBUF_CREATE_FAILED"},
    {DD(2062), "D3DERR_VERTEXBUFFERLOCKED"},
    {DD(2070), "D3DERR_ZBUFFER_NOTPRESENT"},
    {DD(2071), "D3DERR_STENCILBUFFER_NOTPRESENT"},
    {DD(2072), "D3DERR_WRONGTEXTUREFORMAT"},
    {DD(2073), "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {DD(2074), "D3DERR_UNSUPPORTEDCOLORARG"},
    {DD(2075), "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {DD(2076), "D3DERR_UNSUPPORTEDALPHAARG"},
    {DD(2077), "D3DERR_TOOMANYOPERATIONS"},
    {DD(2078), "D3DERR_CONFLICTINGTEXTUREFILTER"},
    {DD(2079), "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {DD(2081), "D3DERR_CONFLICTINGRENDERSTATE"},
    {DD(2082), "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {DD(2083), "D3DERR_TOOMANYPRIMITIVES"},
    {DD(2084), "D3DERR_INVALIDMATRIX"},
    {DD(2085), "D3DERR_TOOMANYVERTICES"},
    {DD(2086), "D3DERR_CONFLICTINGTEXTUREPALETTE"},
};
static_assert(std::size(D3D_TEXTS) == 177);

// Exact match only; the tables are small and reports are rare.
const char* Lookup(std::span<const SDXErrorText> table, int32_t result) {
    for (const SDXErrorText& row : table)
        if (row.mCode == uint32_t(result)) return row.mpText;
    return "Unknown";
}

constexpr bool AllDistinct(std::span<const SDXErrorText> table) {
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = i + 1; j < table.size(); ++j)
            if (table[i].mCode == table[j].mCode) return false;
    return true;
}
static_assert(AllDistinct(DI_TEXTS) && AllDistinct(DS_TEXTS) && AllDistinct(D3D_TEXTS));
}  // namespace

const char* DXError_DIText(int32_t result) { return Lookup(DI_TEXTS, result); }
const char* DXError_DSText(int32_t result) { return Lookup(DS_TEXTS, result); }
const char* DXError_D3DText(int32_t result) { return Lookup(D3D_TEXTS, result); }

void DXINIT_ReportDIError(int32_t result, const char* pFile, int32_t line) {
    Sys_Assert("DI Error: [%s], line %d: %s (%08x)\r\n", pFile, line, DXError_DIText(result), unsigned(result));
}

void DXINIT_ReportDSError(int32_t result, const char* pFile, int32_t line) {
    Sys_Assert("DS Error: [%s], line %d: %s (%08x)\r\n", pFile, line, DXError_DSText(result), unsigned(result));
}

void DXINIT_ReportD3DError(int32_t result, const char* pFile, int32_t line) {
    Sys_Assert("D3D Error: [%s], line %d: %s (%08x)\r\n", pFile, line, DXError_D3DText(result), unsigned(result));
}
