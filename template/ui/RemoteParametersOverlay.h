#pragma once
// The tuning record's debug overlay: in debug mode, lists the record's remote configuration
// entries in the upper right corner. Sits beside the record; draws nothing without one.
#include <string>

#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::Data {
class RemoteParameters;
}

namespace TamselTemplate::UI {

class RemoteParametersOverlay : public engine::Component {
public:
    static void Reflect(engine::Reflector<RemoteParametersOverlay>& r);

    // The text listed for a record, empty when it holds no remote entry.
    static std::string Text(const Data::RemoteParameters& params);

    void OnGUI() override;
};

}  // namespace TamselTemplate::UI
