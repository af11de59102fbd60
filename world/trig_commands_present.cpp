// Trigger commands that direct the presentation: the camera, sound effects and speech, screen messages
// with key names, and text boxes. The hero's and the characters' commands are their owners' (handlers).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "D3d/dxinput.h"
#include "core/config/pcinput_bindings.h"
#include "core/sound/dcsfx.h"
#include "core/sound/speech.h"
#include "core/system/sys.h"
#include "effects/bit.h"
#include "render/text.h"
#include "world/camera.h"
#include "world/trig_internal.h"

namespace {
// Takes the head of CameraList as the camera, null when the list is empty. The cast is unchecked,
// so the head has to be a CCamera.
CCamera* Camera() { return static_cast<CCamera*>(CameraList); }

// The first CAMFIXEDPOINT linked to the list's node, for the fixed camera commands.
bool FixedPoint(const STrigList& l, CVector* pPos, int16_t* pWords) {
    // Callers rely on this test: after a true result they use the camera pointer without checking
    // it again.
    if (!Camera()) {
        Sys_Assert("No camera for SETCAM...");
        return false;
    }
    STrigLinks links;
    // The order matters: the node must be valid before its links pointer is fetched, and the links
    // must be read before their count means anything.
    if (!Trig_ValidNode(l.mNode) || !Trig_ReadLinks(Trig_GetLinksPointer(l.mNode), &links) || links.mCount == 0) {
        Sys_Assert("SETCAMFIXEDPOS with no linked nodes");
        return false;
    }
    for (uint16_t i = 0; i < links.mCount; ++i) {
        const uint16_t link = links.At(i);
        if (!Trig_LinkInRange(link, "SetCamFixedPos") || Trig_GetNodeKind(link) != NODE_CAMFIXEDPOINT) continue;
        if (!Trig_GetPosition(pPos, link)) return false;
        CByteReader r = Trig_FileReader();
        // The position takes 12 bytes, so the four words start right behind it.
        r.at(Trig_PositionOffset(link) + 12);
        for (int w = 0; w < 4; ++w)
            pWords[w] = r.s16();
        // The reader's state is checked once, after all four reads, so data that ends part way
        // through the words makes the whole call fail.
        return r.ok();
    }
    return false;
}

// ---- Key names in screen messages. ----
struct SKeyPattern {
    const char* mpPattern;
    const char* mpFormat;
    uint32_t mFirst, mSecond;  // action masks; 0 for none
};
// Tried from the top, and the first match wins. The third and fourth rows belong together: the
// first message gains the word "in" and the second loses it, so a text split over two messages
// still reads as one sentence.
const SKeyPattern KeyPatterns[] = {
    {"?? to Punch and ?? to Kick", "%s to Punch and %s to Kick", ACTION_PUNCH, ACTION_KICK},
    {"?? to fire webs", "%s to fire webs", ACTION_WEB, 0},
    {"Press Trigger R while", "Press %s while in", ACTION_SWING, 0},
    {"in mid-air to Swing", "mid-air to Swing", 0, 0},
    {"Hold Trigger L For Target Mode", "Hold %s For Target Mode", ACTION_AIM, 0},
    {"Press Trigger L + ?? to Zip line up", "Press %s to Zip line up", ACTION_ZIPLINE, 0},
    {"Press ?? to pick Objects up", "Press %s to pick Objects up", ACTION_PUNCH, 0},
    {"Hold L trigger to go", "Hold %s to go", ACTION_AIM, 0},
    {"Press \xA4\xFF in mid-air to Swing", "Press %s in mid-air to swing", ACTION_JUMP, 0},
};
// One static buffer per row, so the returned text outlives the call and different messages do not
// overwrite each other. The same message matched again reuses its buffer.
char KeyMessageBuffers[std::size(KeyPatterns)][256];

bool PatternMatches(const char* pPattern, const char* pText) {
    if (std::strlen(pPattern) != std::strlen(pText)) return false;
    for (; *pPattern; ++pPattern, ++pText)
        if (*pPattern != '?' && *pPattern != *pText) return false;
    return true;
}

// The key's display name, or false when the action is unbound.
bool KeyName(uint32_t action, char* pName) {
    if (action == 0) return false;
    // Preset so that a lookup which leaves the code alone reads as unbound.
    uint32_t code = BINDING_NONE;
    PCINPUT_GetKeyBinding(action, &code);
    if (code == BINDING_NONE) return false;
    DXINPUT_GetKeyName(code, pName);
    return true;
}

// Returns either the caller's own pointer, when no row matches, or the matching row's static
// buffer. The result must not be freed.
const char* SubstituteKeys(const char* pText) {
    for (size_t i = 0; i < std::size(KeyPatterns); ++i) {
        const SKeyPattern& k = KeyPatterns[i];
        if (!PatternMatches(k.mpPattern, pText)) continue;
        char first[DXINPUT_NAME_SIZE] = {}, second[DXINPUT_NAME_SIZE] = {};
        char* pOut = KeyMessageBuffers[i];
        if (KeyName(k.mFirst, first) && KeyName(k.mSecond, second))
            std::snprintf(pOut, 256, k.mpFormat, first, second);
        else if (KeyName(k.mFirst, first))
            std::snprintf(pOut, 256, k.mpFormat, first);
        else
            std::snprintf(pOut, 256, "%s", k.mpFormat);
        Sys_Assert("\t\tOLD MESSAGE: %s\r\n", pText);
        Sys_Assert("\t\tNEW MESSAGE: %s\r\n", pOut);
        return pOut;
    }
    return pText;
}

void TextBox(STrigList& l) {
    int16_t w[8];
    // All eight words are read before mStop is tested, so a short list creates no box at all.
    for (int16_t& v : w)
        v = Trig_ArgSigned(l);
    Sys_Assert("TextBox");
    if (l.mStop) return;
    const int32_t x = w[0], y = w[1], height = w[3], frames = w[4];
    // The width comes from the last message, not from the script, so it depends on which message
    // came before. With a message 100 wide at x 160 and a box at x 150, it is 100 + 2 * 10 - 2 =
    // 118.
    const int32_t width = LastMessageWidth + 2 * std::abs(LastMessageX - x) - 2;
    // Takes the low byte of the word and scales it to 40 percent, dropping the fraction: 128
    // becomes 51.
    auto channel = [](int16_t word) { return int32_t(float(uint8_t(word)) * 0.4f); };
    TextBox_Create(x - 2, y, width, height - 2, frames, channel(w[5]), channel(w[6]), channel(w[7]));
}

// Arguments are read even when there is no camera, so the list moves on by the same amount either
// way; only the effect is dropped.
bool CameraCommand(uint16_t op, STrigList& l) {
    CCamera* pCam = Camera();
    // Handles the commands made of a value and a frame count, with the setter passed as a member
    // pointer. Both words stay unsigned, so 0xFFFF reaches the setter as 65535.
    auto withFrames = [&](const char* pName, void (CCamera::*pSet)(int32_t, int32_t)) {
        const uint16_t value = Trig_ArgWord(l), frames = Trig_ArgWord(l);
        Sys_Assert("%s", pName);
        if (pCam && !l.mStop) (pCam->*pSet)(value, frames);
    };
    auto single = [&](const char* pName, void (CCamera::*pSet)(int32_t), bool isSigned) {
        const uint16_t value = Trig_ArgWord(l);
        Sys_Assert("%s", pName);
        // The sign choice matters for words with the top bit set: 0xFFF0 is passed as -16 when
        // signed and as 65520 when not.
        if (pCam && !l.mStop) (pCam->*pSet)(isSigned ? int16_t(value) : value);
    };
    switch (op) {
        case 130: withFrames("SetCamAngle", &CCamera::SetAngle); return true;
        case 135: withFrames("SetCamDistXZ", &CCamera::SetDistXZ); return true;
        case 143: withFrames("SetCamDistY", &CCamera::SetDistY); return true;
        case 144: withFrames("SetCamOffsetX", &CCamera::SetOffsetX); return true;
        case 145: withFrames("SetCamOffsetY", &CCamera::SetOffsetY); return true;
        case 146: withFrames("SetCamOffsetZ", &CCamera::SetOffsetZ); return true;
        case 167: withFrames("SetCamZoom", &CCamera::SetZoom); return true;
        case 160: {
            const uint16_t mode = Trig_ArgWord(l);
            Sys_Assert("SetCamMode");
            if (pCam && !l.mStop) pCam->SetMode(mode);
            return true;
        }
        case 153: single("SetCamColijSide", &CCamera::SetColijSide, true); return true;
        case 154: single("SetCamColijBack", &CCamera::SetColijBack, true); return true;
        case 164: single("SetCamColijAngleSide", &CCamera::SetColijAngleSide, false); return true;
        case 165: single("SetCamColijAngleBack", &CCamera::SetColijAngleBack, false); return true;
        case 168:
        case 172: {
            const uint16_t value = Trig_ArgWord(l);
            Sys_Assert(op == 168 ? "SetCamPitchDamp" : "SetCamYDamp");
            // The conditional yields the field itself, so the assignment writes to whichever
            // damping value the opcode names.
            if (pCam && !l.mStop) (op == 168 ? pCam->mPitchDamp : pCam->mYDamp) = value;
            return true;
        }
        case 173:
            Sys_Assert("SetCamFocusEqualsTripod");
            if (pCam) pCam->SetFocusItem(pCam->GetTripodItem());
            return true;
        case 217: {
            const uint16_t value = Trig_ArgWord(l);
            Sys_Assert("AllowCamLOSCheck(%i)", value);
            if (pCam && !l.mStop) pCam->mSeeThrough = value != 0;
            return true;
        }
        case 185:
        case 186: {
            const uint16_t frames = Trig_ArgWord(l);
            Sys_Assert("SetCamFixedPos");
            CVector pos;
            int16_t words[4];
            // The frame count must have been read before the point is looked up. FixedPoint also
            // vouches for pCam, which is used below without a test, and for pos and words, which
            // are uninitialised until it returns true.
            if (l.mStop || !FixedPoint(l, &pos, words)) return true;
            if (op == 185)
                pCam->SetFixedPos(pos, frames);
            else
                pCam->SetFixedPosAngles(pos, words, frames);
            return true;
        }
        case 188: {
            const uint16_t value = Trig_ArgWord(l), frames = Trig_ArgWord(l);
            Sys_Assert("SetCamFixedFocus");
            CVector pos;
            int16_t words[4];
            // Only the position is used here, but FixedPoint still needs the four words behind it
            // to be readable, or the command has no effect.
            if (!l.mStop && FixedPoint(l, &pos, words)) pCam->SetFixedFocus(pos, value, frames);
            return true;
        }
        case 121:
            Sys_Assert("CamFollowPath (unimplemented)");
            Sys_Assert("CamFollowPath not currently supported");
            return true;
        default: return false;
    }
}

// Same contract as CameraCommand: true for an opcode it knows, even if its arguments ran out, and
// nothing read from the list for one it does not.
bool SoundAndTextCommand(uint16_t op, STrigList& l) {
    switch (op) {
        case 105: {
            const uint16_t id = Trig_ArgWord(l);
            Sys_Assert("PlaySound(%i)", id);
            if (!l.mStop) DCSFX_Play(id, 0x2000, 0);
            return true;
        }
        case 106: {
            const uint16_t mask = Trig_ArgWord(l);
            Sys_Assert("StopSound(%i)", mask);
            if (!l.mStop) DCSFX_Stop(mask);
            return true;
        }
        case 157: {
            const uint16_t v = Trig_ArgWord(l);
            Sys_Assert("SetReverbType");
            // Only the low byte selects the reverb: 0x0102 gives 2.
            if (!l.mStop) DCSFX_SetReverb(v & 0xFF);
            return true;
        }
        case 136:
        case 137:
            Sys_Assert(op == 136 ? "AllowXA" : "DisallowXA");
            Speech_SetAllowed(op == 136);
            return true;
        case 139: {
            const uint16_t a = Trig_ArgWord(l), b = Trig_ArgWord(l), c = Trig_ArgWord(l);
            Sys_Assert("PlayXA(%i)", a);
            if (!l.mStop) Speech_PlayItem(a, b, c);
            return true;
        }
        case 138:
            Trig_ArgWord(l);
            Sys_Assert("SeekXA");
            return true;
        case 198: {
            const char* pText = Trig_ArgString(l);
            const int16_t x = Trig_ArgSigned(l), y = Trig_ArgSigned(l);
            const uint16_t frames = Trig_ArgWord(l);
            // Has to come before pText is printed or matched, because the string read may have
            // failed.
            if (l.mStop) return true;
            Sys_Assert("TextMessage(%s)", pText);
            // The key names are looked up when the message is added, so a binding changed later
            // does not alter text already produced.
            Text_AddMessage(SubstituteKeys(pText), x, y, frames);
            return true;
        }
        case 218:
            Sys_Assert("ClearTextMessages");
            Text_DeleteAllMessages();
            return true;
        case 208: TextBox(l); return true;
        case 219:
            Sys_Assert("ClearTextBoxes");
            Bit_ClearTextBoxes();
            return true;
        case 119:
            if (const char* p = Trig_ArgString(l)) Sys_Assert("DebugText(%s)", p);
            return true;
        case 115:
            Trig_ArgString(l);
            Sys_Assert("Text (unimplemented)");
            Sys_Assert("Command no longer supported");
            return true;
        default: return false;
    }
}
}  // namespace

// The camera gets the first try. It reads nothing for an opcode it does not know, so the sound and
// text handler then finds the arguments untouched.
bool Trig_RunPresentCommand(uint16_t op, STrigList& l) { return CameraCommand(op, l) || SoundAndTextCommand(op, l); }
