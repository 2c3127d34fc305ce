/*
 * Keeps serial-sorted lists of components by exact type and of scene objects by tag, and caches
 * for each queried type the buckets that match it. Adding an item stores a pointer to its list in
 * the item, so removal goes straight to that list, blanks the entry and queues the list for
 * Compact. Blanking moves nothing, so positions in a list hold through removals until the sweep.
 */
#include "engine/core/ObjectIndex.h"

#include <algorithm>

#include "engine/core/PtrList.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {

template <class P>
bool BySerial(const ObjectIndex::Entry<P>& e, uint64_t serial) {
    return e.serial < serial;
}

// Blanks the entry of serial; true when it was there.
template <class P>
bool Blank(std::vector<ObjectIndex::Entry<P>>& entries, uint64_t serial) {
    auto it = std::lower_bound(entries.begin(), entries.end(), serial, BySerial<P>);
    if (it == entries.end() || it->serial != serial) return false;
    it->item = nullptr;
    return true;
}

// Rising serials are simply appended; a retagged object brings its old serial and is placed by
// binary search: 5 goes before 7 in 3, 7, 9. If a blanked entry of the same serial is still there,
// the new one lands in front of it, so Blank finds the live one first.
template <class P>
void Insert(std::vector<ObjectIndex::Entry<P>>& entries, uint64_t serial, P* item) {
    if (entries.empty() || entries.back().serial < serial) {
        entries.push_back({serial, item});
        return;
    }
    entries.insert(std::lower_bound(entries.begin(), entries.end(), serial, BySerial<P>),
                   ObjectIndex::Entry<P>{serial, item});
}

// Takes the entry of serial out of *held and forgets the list.
template <class P>
void Take(ObjectIndex::List<P>*& held, uint64_t serial,
          std::vector<ObjectIndex::List<P>*>& dirtyLists) {
    ObjectIndex::List<P>* list = held;
    if (list == nullptr) return;
    // A null pointer marks the item as unindexed, which makes a second Remove do nothing.
    held = nullptr;
    if (Blank(list->entries, serial) && !list->dirty) {
        list->dirty = true;
        dirtyLists.push_back(list);
    }
}

template <class P>
void SweepAll(std::vector<ObjectIndex::List<P>*>& dirtyLists) {
    for (ObjectIndex::List<P>* list : dirtyLists) {
        std::erase_if(list->entries,
                      [](const ObjectIndex::Entry<P>& e) { return e.item == nullptr; });
        list->dirty = false;
    }
    dirtyLists.clear();
}

}  // namespace

ObjectIndex::ObjectIndex() = default;
ObjectIndex::~ObjectIndex() = default;

void ObjectIndex::Add(Component& c) {
    // typeid reads the dynamic type, so c must be fully constructed by now.
    const std::type_index type(typeid(c));
    Bucket*& b = byType_[type];
    if (b == nullptr) {
        buckets_.push_back(std::make_unique<Bucket>());
        b = buckets_.back().get();
        // A list goes into the dirty ones at most once until the sweep: room for all of them,
        // so that a busy frame's removals never grow it.
        KeepRoom(dirtyBuckets_, buckets_.size());
    }
    Insert(b->entries, c.serial_, &c);
    c.bucket_ = b;
}

void ObjectIndex::Remove(Component& c) {
    Take(c.bucket_, c.serial_, dirtyBuckets_);
}

ObjectIndex::TagList& ObjectIndex::ListOf(const std::string& tag) {
    auto it = tags_.find(std::string_view(tag));
    if (it == tags_.end()) {
        // Map nodes stay put when the table rehashes, so the list pointers held by objects and
        // dirtyTags_ remain valid.
        it = tags_.emplace(tag, TagList{}).first;
        KeepRoom(dirtyTags_, tags_.size());
    }
    return it->second;
}

void ObjectIndex::Add(SceneObject& o) {
    TagList& list = ListOf(o.tag());
    Insert(list.entries, o.serial_, &o);
    o.tagList_ = &list;
}

void ObjectIndex::Remove(SceneObject& o) {
    Take(o.tagList_, o.serial_, dirtyTags_);
}

void ObjectIndex::Retag(SceneObject& o) {
    if (o.tagList_ == nullptr) return;  // not indexed: being destroyed
    Remove(o);
    Add(o);
}

// All components of a bucket share one exact type, so the first live one answers for the rest.
// True means decided, not matched.
bool ObjectIndex::Classify(Query& q, Bucket* b, Matcher matches) const {
    for (const Entry<Component>& e : b->entries) {
        if (e.item == nullptr) continue;
        if (matches(*e.item)) q.matches.push_back(b);
        return true;
    }
    return false;
}

const std::vector<ObjectIndex::Bucket*>& ObjectIndex::BucketsFor(size_t query, Matcher matches) {
    if (query >= queries_.size()) queries_.resize(query + 1);
    if (queries_[query] == nullptr) queries_[query] = std::make_unique<Query>();
    Query& q = *queries_[query];
    size_t kept = 0;
    // Undecided buckets are retried before new ones are read, so none is tested twice in a call.
    for (Bucket* b : q.unknown)
        if (!Classify(q, b, matches)) q.unknown[kept++] = b;
    q.unknown.resize(kept);
    while (q.classified < buckets_.size()) {
        Bucket* b = buckets_[q.classified++].get();
        if (!Classify(q, b, matches)) q.unknown.push_back(b);
    }
    return q.matches;
}

const ObjectIndex::TagList* ObjectIndex::Tagged(std::string_view tag) const {
    auto it = tags_.find(tag);
    return it == tags_.end() ? nullptr : &it->second;
}

// Erasing shifts entries, so no walk over a list may be under way here.
void ObjectIndex::Compact() {
    SweepAll(dirtyBuckets_);
    SweepAll(dirtyTags_);
}

}  // namespace engine
