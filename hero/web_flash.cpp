// The flash where a web meets a surface: it eases out and fades as the Xenoform module's ease quad does.
#include "hero/player.h"

CWebImpactFlash::CWebImpactFlash(const CVector& point, const CSVector& normal) {
    mType = BIT_TYPE;
    SetTextureByChecksum(TEXTURE);
    SetAdditive();
    Lay(point + CVector(normal.x, normal.y, normal.z) * 10, normal);
    Update();
}
