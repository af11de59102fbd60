// The bosses' installs: the draws the frame makes after the world's items, by object type.
#include "bosses/bosses.h"
#include "render/dcrender.h"
#include "world/base/object_types.h"
#include "world/camera.h"

namespace {
void DrawDocKruArms(CItem* pItem) { static_cast<CDocKru*>(pItem)->DrawArms(); }
void DrawSuperKruArms(CItem* pItem) { static_cast<CSuperKru*>(pItem)->DrawArms(); }

// The camera's see-through list first: kept while the camera looks at the boss, else released.
void DrawVespatorTail(CItem* pItem) {
    if (CCamera* pCam = static_cast<CCamera*>(CameraList)) {
        if (pCam->mMode == CAMMODE_BOSSSEE) {
            pCam->mSeeThrough = 1;
        } else {
            pCam->mSeeThrough = 0;
            pCam->ReleaseHiddenItems();
        }
    }
    static_cast<CVespator*>(pItem)->DrawTail();
}
}  // namespace

void Bosses_Install() {
    DCRender_AddAfterWorldDraw(DOCKRU, DrawDocKruArms);
    DCRender_AddAfterWorldDraw(SUPERDOCKRU, DrawSuperKruArms);
    DCRender_AddAfterWorldDraw(VESPATOR, DrawVespatorTail);
}
