// Object messages: queued newest first on the receiver, unlinked when deleted, cleared by type or by
// the handled flag, carrying a weak handle of the sender, and read in the receiver's own update.
#include "world/base/message.h"
#include "tests/world/world_fixture.h"
#include "world/baddy.h"

namespace {

// A baddy that handles the messages of type 1 in its update: counts them, marks them and clears them.
class CListeningBaddy : public CBaddy {
public:
    void Update() override {
        for (CMessage* p = mpMessages; p; p = p->mpNext) {
            if (p->mType != 1) continue;
            mHeard.push_back(p->mParam[0]);
            p->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
        }
        DeleteMessages(false, -1);
    }
    std::vector<int32_t> mHeard;
};

class MessageTest : public CWorldTest {
protected:
    std::vector<int32_t> Queue(const CBaddy* pBaddy) {
        std::vector<int32_t> types;
        const CMessage* pPrev = nullptr;
        for (const CMessage* p = pBaddy->mpMessages; p; p = p->mpNext) {
            EXPECT_EQ(p->mpPrev, pPrev);
            EXPECT_EQ(p->mpReceiver, pBaddy);
            types.push_back(p->mType);
            pPrev = p;
        }
        return types;
    }
};

TEST_F(MessageTest, QueuedNewestFirstAndUnlinkedWhenDeleted) {
    auto* pBaddy = new CBaddy;
    CMessage* a = new CMessage(nullptr, pBaddy, 1, nullptr);
    CMessage* b = new CMessage(nullptr, pBaddy, 2, nullptr);
    CMessage* c = new CMessage(nullptr, pBaddy, 3, nullptr);
    EXPECT_EQ(Queue(pBaddy), (std::vector<int32_t>{3, 2, 1}));
    delete b;
    EXPECT_EQ(Queue(pBaddy), (std::vector<int32_t>{3, 1}));
    delete c;
    EXPECT_EQ(pBaddy->mpMessages, a);
    EXPECT_EQ(Queue(pBaddy), (std::vector<int32_t>{1}));
    delete pBaddy;  // takes its queue with it
}

TEST_F(MessageTest, ParametersAreCopied) {
    auto* pBaddy = new CBaddy;
    const CVector v0(1, 2, 3), v1(-4, -5, -6);
    SMessageParams params;
    params.mNumParams = 2;
    params.mParams[0] = 11;
    params.mParams[1] = 22;
    params.mNumVectors = 1;
    params.mpVectors[0] = &v0;
    params.mpVectors[1] = &v1;
    CMessage* p = new CMessage(nullptr, pBaddy, MESSAGE_ALARM, &params);
    EXPECT_EQ(p->mParam[0], 11);
    EXPECT_EQ(p->mParam[1], 22);
    EXPECT_EQ(p->mVec[0], v0);
    EXPECT_EQ(p->mVec[1], CVector());  // one vector asked for
    EXPECT_EQ(p->mFlags, 0u);
    params.mNumParams = 3;
    new CMessage(nullptr, pBaddy, 1, &params);
    EXPECT_TRUE(mCapture->Saw("Too many params passed."));
    delete pBaddy;
}

TEST_F(MessageTest, DeleteMessagesByTypeAndHandled) {
    auto* pBaddy = new CBaddy;
    for (int32_t type : {7, 1, 7, 2, 3})
        new CMessage(nullptr, pBaddy, type, nullptr);
    pBaddy->mpMessages->mpNext->mpNext->mFlags |= CMessage::MESSAGEFLAG_HANDLED;  // the 2 of the order 3 7 2
    EXPECT_EQ(Queue(pBaddy), (std::vector<int32_t>{3, 2, 7, 1, 7}));
    // Order newest first: 3, 2, 7, 1, 7; the third (a 7) was marked, so nothing changes for it.
    pBaddy->DeleteMessages(false, 7);
    EXPECT_EQ(Queue(pBaddy), (std::vector<int32_t>{3, 2, 1}));
    pBaddy->mpMessages->mpNext->mFlags |= CMessage::MESSAGEFLAG_HANDLED;
    pBaddy->DeleteMessages(false, -1);
    EXPECT_EQ(Queue(pBaddy), (std::vector<int32_t>{3, 1}));
    pBaddy->DeleteMessages(true, 0);
    EXPECT_EQ(pBaddy->mpMessages, nullptr);
    delete pBaddy;
}

TEST_F(MessageTest, ASenderFreedBeforeTheMessageIsReadResolvesToNothing) {
    auto* pBaddy = new CBaddy;
    auto* pSender = new CItem;
    CMessage* p = new CMessage(pSender, pBaddy, 5, nullptr);
    EXPECT_EQ(Mem_GetHandlePtr(p->mSender), pSender);
    delete pSender;
    EXPECT_EQ(Mem_GetHandlePtr(p->mSender), nullptr);
    CMessage* q = new CMessage(nullptr, pBaddy, 5, nullptr);
    EXPECT_EQ(Mem_GetHandlePtr(q->mSender), nullptr);
    delete pBaddy;
}

TEST_F(MessageTest, HandledInTheReceiversUpdate) {
    auto* pBaddy = new CListeningBaddy;
    pBaddy->AddToList(&BaddyList);
    SMessageParams params;
    params.mNumParams = 1;
    for (int32_t i : {10, 20}) {
        params.mParams[0] = i;
        new CMessage(mpHero, pBaddy, 1, &params);
    }
    new CMessage(mpHero, pBaddy, 9, nullptr);
    EXPECT_TRUE(pBaddy->mHeard.empty());  // nothing is delivered at once
    Frame(&BaddyList);
    EXPECT_EQ(pBaddy->mHeard, (std::vector<int32_t>{20, 10}));
    EXPECT_EQ(Queue(pBaddy), (std::vector<int32_t>{9}));
}

}  // namespace
