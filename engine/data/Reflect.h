#pragma once
// Reflection of designer-set fields and data-callable methods.
//
// A component lists its fields, in declaration order, and its data-callable methods in one static
// function beside the class, and registers it with one line in its source file:
//
//   // Foo.h: the reflector declared only, so that the header stays light
//   #include "engine/data/ReflectFwd.h"
//   class Foo : public engine::Component {
//   public:
//       float speed = 4.0f;
//       engine::Ref<engine::Transform> target;
//       void Play();
//       static void Reflect(engine::Reflector<Foo>& r);
//   };
//   // Foo.cpp
//   #include "engine/data/Reflect.h"
//   void Foo::Reflect(engine::Reflector<Foo>& r) {
//       r.Base<Parent>();  // only when Parent is itself reflected: its fields come first
//       r.Field("speed", &Foo::speed, engine::NonNegative);  // refused below zero
//       r.Field("target", &Foo::target);
//       r.Property("Speed", &Foo::Speed, &Foo::SetSpeed);  // a field with behaviour
//       r.Method("Play", &Foo::Play);                       // no argument or one
//   }
//   ENGINE_REFLECT(Foo)
//
// A plain record used as a field value has `static void Reflect(engine::RecordReflector<R>& r)`
// with Field and Property calls, defined in a source file as well; enums are named with ENGINE_ENUM
// (EnumReflector.h, which ReflectFwd.h brings). A value type of its own declares its FieldTraits
// against FieldTraitsFwd.h.
//
// Static linking: ENGINE_REFLECT registers at static initialisation, from the object file of the
// source that holds it. The linker drops object files of a static library that nothing
// references, so a program that creates components only from data must link each component
// library whole: target_link_libraries(prog PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,game>"), or
// call engine::RegisterComponent<T>() for its types (it is idempotent) from code it runs.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Bakeable.h"
#include "engine/data/DesignerEventFields.h"
#include "engine/data/FieldTraits.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

namespace detail {

template <class M>
struct MemberFn;
template <class C, class R>
struct MemberFn<R (C::*)()> {
    static constexpr int arity = 0;
    using Arg = void;
};
template <class C, class R>
struct MemberFn<R (C::*)() const> : MemberFn<R (C::*)()> {};
template <class C, class R, class A>
struct MemberFn<R (C::*)(A)> {
    static constexpr int arity = 1;
    using Arg = A;
};
template <class C, class R, class A>
struct MemberFn<R (C::*)(A) const> : MemberFn<R (C::*)(A)> {};

template <class G>
struct GetterValue;
template <class C, class V>
struct GetterValue<V (C::*)() const> {
    using type = std::remove_cvref_t<V>;
};
template <class C, class V>
struct GetterValue<V (C::*)()> {
    using type = std::remove_cvref_t<V>;
};

template <class V>
struct IsStdVector : std::false_type {};
template <class V, class A>
struct IsStdVector<std::vector<V, A>> : std::true_type {};

// True when v, or any of its components or elements, is below zero.
template <class V>
bool AnyNegative(const V& v) {
    if constexpr (std::is_arithmetic_v<V>) {
        return v < V(0);
    } else if constexpr (IsStdVector<V>::value) {
        for (const auto& e : v)
            if (AnyNegative(e)) return true;
        return false;
    } else {
        static_assert(std::is_same_v<V, Vec2> || std::is_same_v<V, Vec3> || std::is_same_v<V, Vec4>,
                      "NonNegative marks numbers, vectors and lists of them only");
        for (int i = 0; i < V::length(); ++i) {
            if (v[i] < 0.0f) return true;
        }
        return false;
    }
}

}  // namespace detail

// Given after the member in Field, for sizes, counts, prices and capacities: a negative value in a
// file is refused with the field's name and the field keeps its value.
struct NonNegativeField {};
inline constexpr NonNegativeField NonNegative{};

// Fields and methods of T, whose objects are handed over as Owner* (Component for components,
// the record itself for records).
template <class T, class Owner>
class BasicReflector {
public:
    explicit BasicReflector(std::vector<FieldInfo>& fields) : fields_(fields) {}

    template <class V>
    void Field(std::string_view name, V T::*member) {
        Add(MakeField(name, member));
    }

    template <class V>
    void Field(std::string_view name, V T::*member, NonNegativeField) {
        FieldInfo f = MakeField(name, member);
        f.read = [member, field = f.name](void* o, const Json& j, ReadContext& c) {
            V v = Self(o)->*member;
            const size_t before = c.errors.size();
            FieldTraits<V>::Read(v, j, c);
            if (c.errors.size() != before) return;
            if (detail::AnyNegative(v)) {
                c.Error("'" + field + "' must not be negative, got " + j.dump());
                return;
            }
            Self(o)->*member = std::move(v);
        };
        Add(std::move(f));
    }

    // An older name of the field registered as field: files that use it are still read.
    void FormerName(std::string_view field, std::string_view oldName) {
        for (auto& f : fields_) {
            if (f.name == field) {
                f.formerNames.emplace_back(oldName);
                return;
            }
        }
    }

    // A field with behaviour: read through getter, written through setter.
    template <class G, class S>
    void Property(std::string_view name, G getter, S setter) {
        using V = typename detail::GetterValue<G>::type;
        FieldInfo f;
        f.name = std::string(name);
        f.write = [getter](const void* o, const WriteContext& w) {
            return FieldTraits<V>::Write((Self(o)->*getter)(), w);
        };
        f.read = [getter, setter](void* o, const Json& j, ReadContext& c) {
            V v = (Self(o)->*getter)();
            size_t before = c.errors.size();
            FieldTraits<V>::Read(v, j, c);
            if (c.errors.size() == before) (Self(o)->*setter)(std::move(v));
        };
        f.copy = [getter, setter](void* dst, const void* src, const Remapper& m) {
            V v = (Self(src)->*getter)();
            FieldTraits<V>::Remap(v, m);
            (Self(dst)->*setter)(std::move(v));
        };
        Add(std::move(f));
    }

protected:
    static T* Self(void* o) { return static_cast<T*>(static_cast<Owner*>(o)); }
    static const T* Self(const void* o) {
        return static_cast<const T*>(static_cast<const Owner*>(o));
    }
    template <class V>
    static FieldInfo MakeField(std::string_view name, V T::*member) {
        FieldInfo f;
        f.name = std::string(name);
        f.write = [member](const void* o, const WriteContext& w) {
            return FieldTraits<V>::Write(Self(o)->*member, w);
        };
        f.read = [member](void* o, const Json& j, ReadContext& c) {
            FieldTraits<V>::Read(Self(o)->*member, j, c);
        };
        f.copy = [member](void* dst, const void* src, const Remapper& m) {
            V& d = Self(dst)->*member;
            d = Self(src)->*member;
            FieldTraits<V>::Remap(d, m);
        };
        return f;
    }
    void Add(FieldInfo f) {
        for (auto& existing : fields_) {
            if (existing.name == f.name) {  // a derived class redeclaring a base field wins
                existing = std::move(f);
                return;
            }
        }
        fields_.push_back(std::move(f));
    }
    std::vector<FieldInfo>& fields_;
};

template <class T>
class Reflector : public BasicReflector<T, Component> {
public:
    explicit Reflector(ComponentType& type)
        : BasicReflector<T, Component>(type.fields), type_(type) {}

    // The reflected fields and methods of a base class, in place.
    template <class B>
    void Base() {
        static_assert(std::is_base_of_v<B, T>, "Base<B>: B must be a base of T");
        Reflector<B> r(type_);
        B::Reflect(r);
    }

    template <class M>
    void Method(std::string_view name, M method) {
        using Fn = detail::MemberFn<M>;
        MethodInfo m;
        m.name = std::string(name);
        if constexpr (Fn::arity == 0) {
            m.arg = ArgKind::None;
            m.call = [method](Component& c, const MethodArg&) {
                (static_cast<T&>(c).*method)();
                return true;
            };
        } else {
            using A = std::remove_cvref_t<typename Fn::Arg>;
            m.arg = ArgKindOf<A>();
            m.call = [method](Component& c, const MethodArg& a) {
                auto v = FromArg<A>(a);
                if (!v) return false;
                (static_cast<T&>(c).*method)(*v);
                return true;
            };
        }
        for (auto& existing : type_.methods) {
            if (existing.name == m.name) {
                existing = std::move(m);
                return;
            }
        }
        type_.methods.push_back(std::move(m));
    }

private:
    ComponentType& type_;
};

template <class R>
class RecordReflector : public BasicReflector<R, R> {
public:
    using BasicReflector<R, R>::BasicReflector;
};

namespace detail {
template <class R>
concept ReflectedRecord = requires(RecordReflector<R>& r) {
    R::Reflect(r);
};

template <class R>
const std::vector<FieldInfo>& RecordFields() {
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> f;
        RecordReflector<R> r(f);
        R::Reflect(r);
        return f;
    }();
    return fields;
}

// Reads the keys present in j into the fields of owner; unknown keys are errors when strict.
void ReadFields(const std::vector<FieldInfo>& fields, void* owner, const Json& j, ReadContext& c,
                std::string_view what);
Json WriteFields(const std::vector<FieldInfo>& fields, const void* owner, const WriteContext& w);
void CopyFields(const std::vector<FieldInfo>& fields, void* dst, const void* src,
                const Remapper& m);
}  // namespace detail

// Nested plain records: a JSON object of their fields; keys left out keep their values.
template <class R>
struct FieldTraits<R, std::enable_if_t<detail::ReflectedRecord<R>>> {
    static Json Write(const R& v, const WriteContext& w) {
        return detail::WriteFields(detail::RecordFields<R>(), &v, w);
    }
    static void Read(R& v, const Json& j, ReadContext& c) {
        detail::ReadFields(detail::RecordFields<R>(), &v, j, c, TypeNameOf<R>());
    }
    static void Remap(R& v, const Remapper& m) {
        detail::CopyFields(detail::RecordFields<R>(), &v, &v, m);
    }
};

// Registers T under its bare class name; later calls return the first registration.
template <class T>
const ComponentType& RegisterComponent() {
    static const ComponentType& registered = []() -> const ComponentType& {
        if (const ComponentType* t = TypeRegistry::Instance().Find(std::type_index(typeid(T))))
            return *t;
        ComponentType t;
        t.name = TypeNameOf<T>();
        t.qualifiedName = QualifiedTypeName(typeid(T));
        t.type = std::type_index(typeid(T));
        t.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        t.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        t.bakeable = std::is_base_of_v<Bakeable, T>;
        Reflector<T> r(t);
        T::Reflect(r);
        return TypeRegistry::Instance().Add(std::move(t));
    }();
    return registered;
}

// Component <-> JSON text of its reflected fields: compact, in declaration order (w sets the form
// of references and vectors). Reading overwrites the fields whose keys are present, keeps the rest
// and ignores unknown keys; returns false (with the first reason in error, when given) for
// malformed text or values of the wrong type. The second form gives every problem, each with the
// JSON pointer of the value at fault (empty for the text as a whole).
std::string ToJson(const Component& c, const WriteContext& w = {});
bool FromJson(std::string_view text, Component& c, std::string* error = nullptr);
bool FromJson(std::string_view text, Component& c, std::vector<DataError>& errors);

}  // namespace engine

#define ENGINE_REFLECT_CONCAT2(a, b) a##b
#define ENGINE_REFLECT_CONCAT(a, b) ENGINE_REFLECT_CONCAT2(a, b)
// Registers a component type with the registry; one line in the type's source file. The name is
// numbered by __COUNTER__, not the line, so that two sources compiled as one (a unity build) keep
// apart.
#define ENGINE_REFLECT(Type)                                                  \
    namespace {                                                               \
    [[maybe_unused]] const ::engine::ComponentType& ENGINE_REFLECT_CONCAT(    \
        engineReflected_, __COUNTER__) = ::engine::RegisterComponent<Type>(); \
    }
