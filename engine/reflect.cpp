// engine/reflect.cpp: the field kinds that need the scene model.
#include "engine/reflect.h"

#include "engine/math.h"
#include "engine/scene.h"

namespace engine {

void FieldWriter::Field(std::string_view name, const glm::quat& q) {
    const glm::vec3 degrees = EulerAngles(q);
    // glm keeps x, y and z side by side, so the address of x serves as an array of three.
    WriteVector(name, &degrees.x, 3);
}

void FieldWriter::Field(std::string_view name, const GameObject* object) {
    if (object && object->IsAlive()) {
        WriteString(name, object->name);
    } else {
        WriteNull(name);
    }
}

void FieldWriter::Field(std::string_view name, const Component* component) {
    // The check comes first, so gameObject() is not called on a null or destroyed component.
    Field(name, component && component->IsAlive() ? &component->gameObject() : nullptr);
}

} // namespace engine
