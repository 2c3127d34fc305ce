/*
 * Calls the wired listeners of an event and moves them between JSON and memory. ReadListener
 * resolves target, component and method in that order, since each step needs the one before, then
 * checks that the argument, fixed or raised, suits the method. CallPersistent looks the same names
 * up again on each raise and quietly skips a listener when one of them is not found. WriteListener
 * emits the keys that ReadListener accepts.
 */
#include "engine/data/DesignerEvent.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/data/DesignerEventFields.h"
#include "engine/data/TypeRegistry.h"

namespace engine::detail {

void CallPersistent(const PersistentListener& l, const MethodArg& raised) {
    SceneObject* target = l.target.Get();
    if (target == nullptr) return;
    const ComponentType* type = TypeRegistry::Instance().Find(l.component);
    if (type == nullptr) return;
    Component* c = type->FindOn(*target);
    if (c == nullptr) return;
    const MethodInfo* m = type->FindMethod(l.method);
    if (m == nullptr) return;
    // A fixed argument wins over the raised one: a listener with "argument": "won" passes "won"
    // whatever the event carries.
    const MethodArg& arg = l.argument ? *l.argument : raised;
    auto call = [&] {
        // False means the value could not be turned into the method's parameter; the method's own
        // failures arrive as exceptions.
        if (!m->call(*c, arg)) {
            Log::Error("{}.{}: the argument does not fit ({} given, {} expected)", l.component,
                       l.method, ArgKindName(KindOf(arg)), ArgKindName(m->arg));
        }
    };
    if (Engine* e = Engine::CurrentOrNull()) {
        e->SafeCall(c, l.method.c_str(), call);
    } else {
        // Without a current engine there is no SafeCall, so a std::exception is logged here and
        // the next listener still gets its turn.
        try {
            call();
        } catch (const std::exception& ex) {
            Log::Error("{}.{}: {}", l.component, l.method, ex.what());
        }
    }
}

namespace {

// Reads j as the kind the method declares, not the kind the JSON happens to have. The Read calls
// return nothing, so success is judged by whether the error count grew; on failure out may hold a
// default value and must be dropped.
bool ReadArgument(const Json& j, ArgKind kind, MethodArg& out, ReadContext& c) {
    size_t before = c.errors.size();
    switch (kind) {
        case ArgKind::Flag: {
            bool b = false;
            FieldTraits<bool>::Read(b, j, c);
            out = b;
            break;
        }
        case ArgKind::Int: {
            int i = 0;
            FieldTraits<int>::Read(i, j, c);
            out = i;
            break;
        }
        case ArgKind::Float: {
            float f = 0;
            FieldTraits<float>::Read(f, j, c);
            out = f;
            break;
        }
        case ArgKind::String: {
            std::string s;
            FieldTraits<std::string>::Read(s, j, c);
            out = s;
            break;
        }
        case ArgKind::Vector: {
            Vec3 v{0.0f};
            FieldTraits<Vec3>::Read(v, j, c);
            out = v;
            break;
        }
        case ArgKind::Object: {
            Ref<SceneObject> r;
            FieldTraits<Ref<SceneObject>>::Read(r, j, c);
            out = r;
            break;
        }
        case ArgKind::None:
            c.Error("the method takes no argument");
            break;
    }
    return c.errors.size() == before;
}

}  // namespace

// On false, l may be partly filled. The event's FieldTraits therefore reads into a fresh list and
// keeps it only when every listener succeeded.
bool ReadListener(PersistentListener& l, const Json& j, ReadContext& c, ArgKind eventArg) {
    if (!j.is_object()) {
        ExpectedError(c, "a listener object", j);
        return false;
    }
    size_t before = c.errors.size();
    // Unknown and missing keys are gathered before stopping, so a misspelt "metod" reports both
    // the unknown key and the missing "method".
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "target" && k != "component" && k != "method" && k != "argument") {
            ReadContext::Step s(c, k);
            c.Error("unknown listener key '" + k +
                    "' (expected target, component, method, argument)");
        }
    }
    for (const char* key : {"target", "component", "method"}) {
        if (!j.contains(key)) c.Error(fmt::format("listener has no \"{}\"", key));
    }
    // Needed before the lookups below: j is const, and indexing a const JSON object with a key it
    // lacks is undefined.
    if (c.errors.size() != before) return false;
    {
        ReadContext::Step s(c, "target");
        FieldTraits<Ref<SceneObject>>::Read(l.target, j["target"], c);
        // Null is reported only if reading the reference added no error, so one bad target does
        // not give two messages.
        if (c.errors.size() == before && !l.target) c.Error("listener target is null");
    }
    const ComponentType* type = nullptr;
    {
        ReadContext::Step s(c, "component");
        FieldTraits<std::string>::Read(l.component, j["component"], c);
        // The count dates from the start of the listener, so an error in the target stops the
        // reading here too.
        if (c.errors.size() != before) return false;
        type = TypeRegistry::Instance().Find(l.component);
        if (type == nullptr) {
            c.Error(TypeRegistry::Instance().NotFound(l.component));
            return false;
        }
        if (SceneObject* t = l.target.Get(); t != nullptr && type->FindOn(*t) == nullptr) {
            // No return here: the method name is still read, then the error count check after it
            // ends the listener.
            c.Error("object '" + t->name + "' has no " + l.component + " component");
        }
    }
    const MethodInfo* m = nullptr;
    {
        ReadContext::Step s(c, "method");
        FieldTraits<std::string>::Read(l.method, j["method"], c);
        if (c.errors.size() != before) return false;
        m = type->FindMethod(l.method);
        if (m == nullptr) {
            c.Error(l.component + " has no data-callable method '" + l.method + "'");
            return false;
        }
    }
    if (j.contains("argument")) {
        ReadContext::Step s(c, "argument");
        if (m->arg == ArgKind::None) {
            c.Error(l.component + "." + l.method + " takes no argument");
            return false;
        }
        MethodArg a;
        // The argument goes into a local first, so l.argument is set only from a value that was
        // read without errors.
        if (!ReadArgument(j["argument"], m->arg, a, c)) return false;
        l.argument = std::move(a);
    } else {
        l.argument.reset();
        // Catches at load a listener that could not take what the event raises. CallPersistent
        // still checks the actual value on each raise.
        if (m->arg != ArgKind::None && !ArgConvertible(eventArg, m->arg)) {
            c.Error(fmt::format("{}.{} takes {} but the event raises {}; give an \"argument\"",
                                l.component, l.method, ArgKindName(m->arg), ArgKindName(eventArg)));
            return false;
        }
    }
    return c.errors.size() == before;
}

Json WriteListener(const PersistentListener& l, const WriteContext& w) {
    Json j = Json::object();
    j["target"] = w.WriteRef(l.target.Get());
    j["component"] = l.component;
    j["method"] = l.method;
    // The key is left out when there is no fixed argument; reading it back then leaves the
    // argument empty, and the raised one is passed.
    if (l.argument) {
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>) {
                    j["argument"] = nullptr;
                } else if constexpr (std::is_same_v<V, Ref<SceneObject>>) {
                    j["argument"] = w.WriteRef(v.Get());
                } else {
                    // Uses the same FieldTraits that ReadArgument reads with, so both sides agree
                    // on the form of each value.
                    j["argument"] = FieldTraits<V>::Write(v, w);
                }
            },
            *l.argument);
    }
    return j;
}

}  // namespace engine::detail
