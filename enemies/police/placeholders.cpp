// Placeholders for the officer's steps not built yet: the web and grab reactions, the slide and the
// reaction and death states. Each records its call and does nothing else.
#include "core/util/stublog.h"
#include "enemies/police/police_internal.h"

void CCop::Stagger() { Stub_Record("CCop::Stagger"); }
void CCop::Dropped() { Stub_Record("CCop::Dropped"); }
void CCop::Pulled() { Stub_Record("CCop::Pulled"); }
void CCop::Thrown() { Stub_Record("CCop::Thrown"); }
void CCop::Slide() { Stub_Record("CCop::Slide"); }
void CCop::StruggleInWeb() { Stub_Record("CCop::StruggleInWeb"); }
void CCop::HeldByLine() { Stub_Record("CCop::HeldByLine"); }
void CCop::Held() { Stub_Record("CCop::Held"); }
void CCop::Dying() { Stub_Record("CCop::Dying"); }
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
