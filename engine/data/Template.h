#pragma once
// An object template: a compiled template file (or inline template) that Instantiate builds
// copies of. Cheap to copy; the compiled file is shared and immutable.
#include <memory>
#include <string>

#include "engine/data/FieldTraitsFwd.h"

namespace engine {

class TemplateAsset;

class Template {
public:
    Template() = default;
    explicit Template(std::shared_ptr<const TemplateAsset> a) : asset_(std::move(a)) {}

    // The template at path (relative to the data folder) through the current engine's asset
    // database; empty, with the problems logged as errors, when it cannot be loaded.
    static Template Load(const std::string& path);

    explicit operator bool() const { return asset_ != nullptr; }
    bool operator==(const Template& o) const { return asset_ == o.asset_; }
    // The file path, or "" for an inline template.
    const std::string& path() const;
    const std::shared_ptr<const TemplateAsset>& asset() const { return asset_; }

private:
    std::shared_ptr<const TemplateAsset> asset_;
};

// A path string, an inline object description, or null.
template <>
struct FieldTraits<Template> {
    static Json Write(const Template& v, const WriteContext& w);
    static void Read(Template& v, const Json& j, ReadContext& c);
    static void Remap(Template&, const Remapper&) {}
};

}  // namespace engine
