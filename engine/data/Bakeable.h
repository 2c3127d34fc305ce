#pragma once
// The authoring-time hook. A component that also derives from Bakeable is an edit-time tool:
// `fanus bake` builds a level file without running any creation call (as the authoring tools
// see it), removes the objects an earlier bake left in the file, calls OnBake on every tool of the
// file in file order, and writes the objects each tool made into the file, marked "baked": true,
// under the file object they were made under. `fanus validate` warns when doing so would change
// the file.
#include <string>
#include <vector>

namespace engine {

class SceneObject;

class Bakeable {
public:
    virtual ~Bakeable() = default;
    // Makes the tool's objects from its fields alone (the earlier ones are gone by then). Called
    // with Application::isEditor() true and Application::isPlaying() false.
    virtual void OnBake() = 0;
    // This component's fields that the bake writes back into the file, such as references to
    // the objects OnBake made.
    virtual std::vector<std::string> BakedFields() const { return {}; }
    // Objects of the file that OnBake laid out (moved, or whose component fields it set): the
    // changes are written back, a file object's placement and fields in place, the fields of an
    // object inside a template instance as the instance's "set" overrides.
    virtual std::vector<SceneObject*> BakedObjects() const { return {}; }
};

}  // namespace engine
