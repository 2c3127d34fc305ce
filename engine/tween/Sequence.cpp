/*
 * Builds timelines by turning handles into their live data and passing that to the current
 * TweenManager, which does the placing. Pair and SequenceOf check the handles first; when one is
 * dead, or the receiver is not a sequence, the call changes nothing and reports nothing. The
 * builder methods return the same handle either way, so chains keep going.
 */
#include "engine/tween/Sequence.h"

#include "engine/tween/TweenManager.h"

namespace engine::tween {

namespace {
// The data of both handles when both are live and s is a sequence.
bool Pair(const Tween& s, const Tween& t, TweenData*& seq, TweenData*& child) {
    // Both outputs are written before the test, so either may be null when this returns false. The
    // child's kind is not tested, so a sequence passes as a child too.
    seq = s.Data();
    child = t.Data();
    return seq != nullptr && child != nullptr && seq->kind == Kind::Sequence;
}
TweenData* SequenceOf(const Tween& s) {
    TweenData* seq = s.Data();
    return seq != nullptr && seq->kind == Kind::Sequence ? seq : nullptr;
}
}  // namespace

Sequence MakeSequence(const Object& target) {
    return Sequence(Tween::Of(TweenManager::Current().CreateSequence(target)));
}

Sequence Sequence::Append(Tween t) const {
    TweenData *seq, *child;
    if (Pair(*this, t, seq, child)) TweenManager::Current().Append(*seq, *child);
    return *this;
}

Sequence Sequence::Join(Tween t) const {
    TweenData *seq, *child;
    if (Pair(*this, t, seq, child)) TweenManager::Current().Join(*seq, *child);
    return *this;
}

Sequence Sequence::Insert(float at, Tween t) const {
    TweenData *seq, *child;
    if (Pair(*this, t, seq, child)) TweenManager::Current().Insert(*seq, *child, at);
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    if (TweenData* seq = SequenceOf(*this)) TweenManager::Current().AppendInterval(*seq, seconds);
    return *this;
}

Sequence Sequence::PrependInterval(float seconds) const {
    if (TweenData* seq = SequenceOf(*this)) TweenManager::Current().PrependInterval(*seq, seconds);
    return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> fn) const {
    if (TweenData* seq = SequenceOf(*this))
        TweenManager::Current().InsertCallback(*seq, seq->duration, std::move(fn));
    return *this;
}

Sequence Sequence::InsertCallback(float at, std::function<void()> fn) const {
    if (TweenData* seq = SequenceOf(*this))
        TweenManager::Current().InsertCallback(*seq, at, std::move(fn));
    return *this;
}

}  // namespace engine::tween
