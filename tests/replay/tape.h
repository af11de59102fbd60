// A tape: one value per frame of a run, recorded as the run goes and asserted on afterwards, so that a
// test reads EXPECT_LT(heroX.delta(), 0) instead of a hundred frame-by-frame lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

template <typename T>
class CTape {
public:
    explicit CTape(std::string name = "tape") : mName(std::move(name)) {}

    // Frames rise; a frame recorded twice keeps its latest value.
    void Record(uint64_t frame, const T& value) {
        if (!mFrames.empty() && mFrames.back() == frame) {
            mValues.back() = value;
            return;
        }
        mFrames.push_back(frame);
        mValues.push_back(value);
    }

    const std::string& name() const { return mName; }
    size_t size() const { return mValues.size(); }
    bool empty() const { return mValues.empty(); }
    const std::vector<uint64_t>& frames() const { return mFrames; }
    const std::vector<T>& values() const { return mValues; }
    uint64_t firstFrame() const { return mFrames.empty() ? 0 : mFrames.front(); }
    uint64_t lastFrame() const { return mFrames.empty() ? 0 : mFrames.back(); }

    // The value that held at the frame: the one recorded there or at the latest frame before it.
    T at(uint64_t frame) const {
        T value{};
        bool found = false;
        for (size_t i = 0; i < mFrames.size() && mFrames[i] <= frame; ++i) {
            value = mValues[i];
            found = true;
        }
        if (!found) ADD_FAILURE() << mName << " has no value at frame " << frame;
        return value;
    }
    T first() const { return Guard("first") ? mValues.front() : T{}; }
    T last() const { return Guard("last") ? mValues.back() : T{}; }
    // The last value less the first.
    auto delta() const { return last() - first(); }
    // The value from one frame to another.
    auto delta(uint64_t from, uint64_t to) const { return at(to) - at(from); }

    // How many times the value differs from the one recorded before it.
    size_t changes() const {
        size_t n = 0;
        for (size_t i = 1; i < mValues.size(); ++i)
            n += mValues[i] != mValues[i - 1];
        return n;
    }
    bool changed() const { return changes() != 0; }
    // The first frame whose value differs from the one before it; 0 when it never changes.
    uint64_t firstChange() const {
        for (size_t i = 1; i < mValues.size(); ++i)
            if (mValues[i] != mValues[i - 1]) return mFrames[i];
        return 0;
    }

    // The first frame at or after `from` with the value; 0 when there is none.
    uint64_t firstFrameOf(const T& value, uint64_t from = 0) const {
        for (size_t i = 0; i < mValues.size(); ++i)
            if (mFrames[i] >= from && mValues[i] == value) return mFrames[i];
        return 0;
    }

    bool operator==(const CTape& other) const { return mFrames == other.mFrames && mValues == other.mValues; }

    // A failed comparison shows where two tapes part, not every frame.
    friend std::ostream& operator<<(std::ostream& os, const CTape& tape) {
        os << tape.mName << " (" << tape.size() << " frames";
        if (!tape.empty()) os << ", " << tape.firstFrame() << ".." << tape.lastFrame();
        os << "):";
        size_t shown = 0;
        for (size_t i = 0; i < tape.size() && shown < 12; ++i) {
            if (i != 0 && tape.mValues[i] == tape.mValues[i - 1]) continue;
            os << " @" << tape.mFrames[i] << "=" << +tape.mValues[i];
            ++shown;
        }
        return os;
    }

private:
    bool Guard(const char* pWhat) const {
        if (!mValues.empty()) return true;
        ADD_FAILURE() << mName << " is empty: no " << pWhat << " value";
        return false;
    }

    std::string mName;
    std::vector<uint64_t> mFrames;
    std::vector<T> mValues;
};
