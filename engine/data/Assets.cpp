#include "engine/data/AssetFields.h"
#include "engine/data/SoundRecipe.h"
#include "engine/data/TextAsset.h"

namespace engine {

namespace {
// Kind names in files are lower case, as sound designers write them.
void ReflectKinds(EnumReflector<SoundKind>& r) {
    r.Value("tone", SoundKind::Tone);
    r.Value("chirp", SoundKind::Chirp);
    r.Value("noise", SoundKind::Noise);
}

template <class R>
void ReadRecord(R& v, const Json& j, ReadContext& c) {
    ReadAssetRecord(j, c, [&v](const Json& value, ReadContext& ctx) {
        size_t before = ctx.errors.size();
        R next = v;
        detail::ReadFields(detail::RecordFields<R>(), &next, value, ctx, TypeNameOf<R>());
        if (ctx.errors.size() == before) v = std::move(next);
    });
}
}  // namespace

void ReflectEnum(EnumReflector<SoundKind>& r) {
    ReflectKinds(r);
}

void SoundRecipe::Reflect(RecordReflector<SoundRecipe>& r) {
    r.Field("kind", &SoundRecipe::kind);
    r.Field("frequency", &SoundRecipe::frequency);
    r.Field("endFrequency", &SoundRecipe::endFrequency);
    r.Field("length", &SoundRecipe::length);
    r.Field("volume", &SoundRecipe::volume);
}
Json FieldTraits<SoundRecipe>::Write(const SoundRecipe& v, const WriteContext& w) {
    return detail::WriteFields(detail::RecordFields<SoundRecipe>(), &v, w);
}
void FieldTraits<SoundRecipe>::Read(SoundRecipe& v, const Json& j, ReadContext& c) {
    ReadRecord(v, j, c);
}

Json FieldTraits<TextAsset>::Write(const TextAsset& v, const WriteContext&) {
    if (!v.path.empty()) return v.path;
    Json j = Json::object();
    j["text"] = v.text;
    return j;
}

void FieldTraits<TextAsset>::Read(TextAsset& v, const Json& j, ReadContext& c) {
    if (j.is_object() && j.size() == 1 && j.contains("text") && j["text"].is_string()) {
        v = TextAsset{"", j["text"].get<std::string>()};
        return;
    }
    if (j.is_null()) {
        v = TextAsset{};
        return;
    }
    if (!j.is_string()) {
        ExpectedError(c, "a file path or {\"text\": \"...\"}", j);
        return;
    }
    const std::string& path = j.get_ref<const std::string&>();
    std::string text;
    std::vector<DataError> errors;
    if (c.assets == nullptr || !c.assets->LoadText(path, text, errors)) {
        if (errors.empty()) c.Error("missing file '" + path + "'");
        TakeAssetErrors(errors, c);
        return;
    }
    v = TextAsset{path, std::move(text)};
}

}  // namespace engine
