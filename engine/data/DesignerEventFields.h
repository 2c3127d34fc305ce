#pragma once
// How a designer-bound event is read from and written to data files: its wired listeners. Apart
// from the event, so that a header with an event field does not pull in the JSON library;
// engine/data/Reflect.h includes it.
#include "engine/data/DesignerEvent.h"
#include "engine/data/FieldTraits.h"

namespace engine {

namespace detail {
// Checks and reads one listener; eventArg is the kind the event raises.
bool ReadListener(PersistentListener& l, const Json& j, ReadContext& c, ArgKind eventArg);
Json WriteListener(const PersistentListener& l, const WriteContext& w);
}  // namespace detail

template <class... A>
struct FieldTraits<DesignerEvent<A...>> {
    static Json Write(const DesignerEvent<A...>& v, const WriteContext& w) {
        Json out = Json::array();
        for (const auto& l : v.persistent) out.push_back(detail::WriteListener(l, w));
        return out;
    }
    static void Read(DesignerEvent<A...>& v, const Json& j, ReadContext& c) {
        if (!j.is_array()) {
            ExpectedError(c, "an array of listeners", j);
            return;
        }
        std::vector<PersistentListener> next(j.size());
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Step s(c, i);
            ok = detail::ReadListener(next[i], j[i], c, DesignerEvent<A...>::kArg) && ok;
        }
        if (ok) v.persistent = std::move(next);
        v.TakeSnapshot();
    }
    static void Remap(DesignerEvent<A...>& v, const Remapper& m) {
        for (auto& l : v.persistent) {
            m.Apply(l.target);
            if (l.argument) {
                if (auto* r = std::get_if<Ref<SceneObject>>(&*l.argument)) m.Apply(*r);
            }
        }
        v.TakeSnapshot();
    }
};

}  // namespace engine
