// engine/reflect.h: how components publish their public fields to tools (the scenario driver's state).
//
// A component lists its public fields once, by their exact names, in Fields():
//
//   void Fields(engine::FieldWriter& out) const override {
//       out.Field("LEVEL", LEVEL);
//       out.Field("playing", playing);
//       out.Field("bots", bots);            // a list of references: object names or null
//   }
//
// Values: bools, integers, floats, strings, enums (as their number), glm vectors (as [x, y, z]),
// quaternions (as Euler angles in degrees), references to objects or components (the object's name, or
// null when missing or destroyed), and vectors or arrays of any of these. A FieldWriter decides the
// output format; the engine never writes JSON per class.
#pragma once

#include "engine/object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class GameObject;
class Component;

class FieldWriter {
public:
    virtual ~FieldWriter() = default;

    // Primitives. Inside a list the name is empty.
    virtual void WriteBool(std::string_view name, bool value) = 0;
    virtual void WriteInt(std::string_view name, int64_t value) = 0;
    virtual void WriteFloat(std::string_view name, double value) = 0;
    virtual void WriteString(std::string_view name, std::string_view value) = 0;
    virtual void WriteVector(std::string_view name, const float* values, int count) = 0;
    virtual void WriteNull(std::string_view name) = 0;
    virtual void BeginList(std::string_view name) = 0;
    virtual void EndList() = 0;

    void Field(std::string_view name, bool value) { WriteBool(name, value); }
    void Field(std::string_view name, const std::string& value) { WriteString(name, value); }
    void Field(std::string_view name, const char* value) { WriteString(name, value); }
    void Field(std::string_view name, const glm::vec2& v) { WriteVector(name, &v.x, 2); }
    void Field(std::string_view name, const glm::vec3& v) { WriteVector(name, &v.x, 3); }
    void Field(std::string_view name, const glm::vec4& v) { WriteVector(name, &v.x, 4); }
    void Field(std::string_view name, const glm::quat& q);
    void Field(std::string_view name, const GameObject* object);
    void Field(std::string_view name, const Component* component);

    template <class T>
    void Field(std::string_view name, const T& value) {
        if constexpr (std::is_enum_v<T>) {
            WriteInt(name, static_cast<int64_t>(value));
        } else if constexpr (std::is_integral_v<T>) {
            WriteInt(name, static_cast<int64_t>(value));
        } else if constexpr (std::is_floating_point_v<T>) {
            WriteFloat(name, static_cast<double>(value));
        } else if constexpr (std::is_pointer_v<T>) {
            Field(name, static_cast<const std::remove_pointer_t<T>*>(value));
        } else {
            WriteCompound(name, value);
        }
    }

private:
    template <class T>
    static constexpr bool kIsObjectish = std::is_base_of_v<GameObject, T> || std::is_base_of_v<Component, T>;

    template <class T>
    void WriteCompound(std::string_view name, const Ref<T>& ref) {
        if constexpr (std::is_base_of_v<GameObject, T>) {
            Field(name, static_cast<const GameObject*>(ref.Get()));
        } else {
            Field(name, static_cast<const Component*>(ref.Get()));
        }
    }
    template <class T>
    void WriteCompound(std::string_view name, const T* pointer) {
        if constexpr (std::is_base_of_v<GameObject, T>) {
            Field(name, static_cast<const GameObject*>(pointer));
        } else {
            Field(name, static_cast<const Component*>(pointer));
        }
    }
    template <class T, class A>
    void WriteCompound(std::string_view name, const std::vector<T, A>& list) {
        BeginList(name);
        for (const auto& item : list) {
            WriteItem(item);
        }
        EndList();
    }
    template <class T, std::size_t N>
    void WriteCompound(std::string_view name, const std::array<T, N>& list) {
        BeginList(name);
        for (const auto& item : list) {
            WriteItem(item);
        }
        EndList();
    }
    template <class T>
    void WriteItem(const T& item) {
        if constexpr (std::is_same_v<T, bool>) {
            WriteBool({}, item);
        } else {
            Field(std::string_view{}, item);
        }
    }
};

} // namespace engine
