/*
 * Ties the names used in data files to the members of the test components, and implements Pair's
 * check of its own data. The Reflect bodies hand a reflector pairs of a name and a member pointer,
 * and the ENGINE_REFLECT list at the end names the component types. Price is absent from that list
 * because it is a plain record held inside Everything, reflected through a RecordReflector.
 */
#include "TestComponents.h"

namespace datatest {

void Price::Reflect(engine::RecordReflector<Price>& r) {
    r.Field("type", &Price::type);
    r.Field("costs", &Price::costs);
}

// The call log is left unbound, so hits is the one data field. A method name outside this list,
// such as 'Jump', is reported as not data-callable.
void Target::Reflect(engine::Reflector<Target>& r) {
    r.Field("hits", &Target::hits);
    r.Method("Hit", &Target::Hit);
    r.Method("Tally", &Target::Tally);
    r.Method("Count", &Target::Count);
    r.Method("Scale", &Target::Scale);
    r.Method("Toggle", &Target::Toggle);
    r.Method("Aim", &Target::Aim);
    r.Method("Pick", &Target::Pick);
}

void Everything::Reflect(engine::Reflector<Everything>& r) {
    r.Field("flag", &Everything::flag);
    r.Field("count", &Everything::count);
    r.Field("ratio", &Everything::ratio);
    r.Field("label", &Everything::label);
    r.Field("mode", &Everything::mode);
    r.Field("size", &Everything::size);
    r.Field("offset", &Everything::offset);
    r.Field("turn", &Everything::turn);
    r.Field("tint", &Everything::tint);
    r.Field("weights", &Everything::weights);
    r.Field("slots", &Everything::slots);
    r.Field("price", &Everything::price);
    r.Field("prices", &Everything::prices);
    r.Field("stock", &Everything::stock);
    r.Field("object", &Everything::object);
    r.Field("anchor", &Everything::anchor);
    r.Field("target", &Everything::target);
    r.Field("any", &Everything::any);
    r.Field("spawn", &Everything::spawn);
    r.Field("curve", &Everything::curve);
    r.Field("notes", &Everything::notes);
    r.Field("sound", &Everything::sound);
    r.Field("material", &Everything::material);
    r.Field("onFire", &Everything::onFire);
    r.Field("onCount", &Everything::onCount);
    // Goes through the accessors because lives_ is private and the setter turns a negative value
    // into 0.
    r.Property("Lives", &Everything::Lives, &Everything::SetLives);
}

void Probe::Reflect(engine::Reflector<Probe>& r) {
    r.Field("other", &Probe::other);
    r.Field("speed", &Probe::speed);
}

void Relay::Reflect(engine::Reflector<Relay>& r) {
    r.Field("onPlain", &Relay::onPlain);
    r.Field("onInt", &Relay::onInt);
    r.Field("onFloat", &Relay::onFloat);
    r.Field("onFlag", &Relay::onFlag);
    r.Field("onVector", &Relay::onVector);
    r.Field("onObject", &Relay::onObject);
}

}  // namespace datatest

namespace datatest {

// Adds one message per fault and keeps going, so a Pair lacking 'right' and naming an unknown tag
// yields two lines.
void Pair::CheckData(std::vector<std::string>& problems) const {
    if (!left) problems.push_back("'left' is not set");
    if (!right) problems.push_back("'right' is not set");
    // An empty tag skips the lookup, so leaving it out is no problem.
    if (!anchorTag.empty() && engine().FindWithTag(anchorTag, true) == nullptr)
        problems.push_back("no object is tagged '" + anchorTag + "'");
}

void Pair::Reflect(engine::Reflector<Pair>& r) {
    r.Field("left", &Pair::left);
    r.Field("right", &Pair::right);
    r.Field("anchorTag", &Pair::anchorTag);
}

}  // namespace datatest

// At global scope a bare Lone means the one outside any namespace, so the others need their full
// qualification.
ENGINE_REFLECT(datatest::Pair)
ENGINE_REFLECT(datatest::Twin)
ENGINE_REFLECT(datatest::more::Twin)
ENGINE_REFLECT(datatest::Lone)
ENGINE_REFLECT(Lone)
ENGINE_REFLECT(datatest::Target)
ENGINE_REFLECT(datatest::Everything)
ENGINE_REFLECT(datatest::Probe)
ENGINE_REFLECT(datatest::Relay)
