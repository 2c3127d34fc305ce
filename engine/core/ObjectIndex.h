#pragma once
// The engine's indexes of its live components by type and of its live objects by tag, so that a
// look-up reads only the entries of what it looks for. Lists keep creation order; removed
// entries are blanked at once and swept out at the end of the frame. Internal to the engine.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class SceneObject;

class ObjectIndex {
public:
    template <class P>
    struct Entry {
        uint64_t serial = 0;  // creation order
        P* item = nullptr;    // null once removed
    };
    template <class P>
    struct List {
        std::vector<Entry<P>> entries;
        bool dirty = false;  // has blanked entries
    };
    using Bucket = List<Component>;  // the components of one exact type
    using TagList = List<SceneObject>;
    // Whether a component is of the looked-for type (or derives from it).
    using Matcher = bool (*)(const Component&);

    ObjectIndex();
    ~ObjectIndex();
    ObjectIndex(const ObjectIndex&) = delete;
    ObjectIndex& operator=(const ObjectIndex&) = delete;

    void Add(Component& c);
    void Remove(Component& c);
    void Add(SceneObject& o);
    void Remove(SceneObject& o);
    // After o's tag changed.
    void Retag(SceneObject& o);

    // The buckets whose type is the queried one or derives from it; matches tells them apart.
    // query is the queried type's number (Engine::TypeSlot).
    const std::vector<Bucket*>& BucketsFor(size_t query, Matcher matches);
    // Null when no object ever had the tag.
    const TagList* Tagged(std::string_view tag) const;

    // Sweeps the removed entries out.
    void Compact();

private:
    struct Query {
        std::vector<Bucket*> matches;
        std::vector<Bucket*> unknown;  // empty when last looked at: told apart when filled again
        size_t classified = 0;         // buckets_ seen so far
    };
    struct TagHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    TagList& ListOf(const std::string& tag);
    // Files b under q by one of its live components; false when it has none.
    bool Classify(Query& q, Bucket* b, Matcher matches) const;

    std::vector<std::unique_ptr<Bucket>> buckets_;
    std::unordered_map<std::type_index, Bucket*> byType_;
    std::vector<std::unique_ptr<Query>> queries_;  // by the queried type's number
    std::unordered_map<std::string, TagList, TagHash, std::equal_to<>> tags_;
    std::vector<Bucket*> dirtyBuckets_;
    std::vector<TagList*> dirtyTags_;
};

}  // namespace engine
