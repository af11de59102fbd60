// Placeholders for the officer's steps not built yet: the per-frame update, the web and grab reactions
// and the slide. Each records its call and does nothing else.
#include "core/util/stublog.h"
#include "enemies/police/police_internal.h"

void CCop::Update() { Stub_Record("CCop::Update"); }
// Refused: the base frees the throw points it was handed.
int32_t CCop::Yank(CItem* pWeb, const CVector& velocity, void* pThrowPoints) {
    Stub_Record("CCop::Yank");
    return CBaddy::Yank(pWeb, velocity, pThrowPoints);
}
int32_t CCop::GoToPoint(const CVector&) {
    Stub_Record("CCop::GoToPoint");
    return 0;
}
void CCop::StartSlide(int32_t speed, int32_t frames, const CVector&) {
    Stub_RecordCall("CCop::StartSlide", {speed, frames});
}
