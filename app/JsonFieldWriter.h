// app/JsonFieldWriter.h: writes a component's published fields into a JSON object for tools.
#pragma once

#include "engine/reflect.h"

#include <nlohmann/json.hpp>

#include <vector>

// Numbers keep float precision in their text (0.1, not 0.10000000149011612), so state lines stay
// readable and compare equal across runs.
double ReadableNumber(double value);

class JsonFieldWriter final : public engine::FieldWriter {
public:
    explicit JsonFieldWriter(nlohmann::ordered_json& target) { mStack.push_back(&target); }

    void WriteBool(std::string_view name, bool value) override { Put(name, value); }
    void WriteInt(std::string_view name, int64_t value) override { Put(name, value); }
    void WriteFloat(std::string_view name, double value) override { Put(name, ReadableNumber(value)); }
    void WriteString(std::string_view name, std::string_view value) override {
        Put(name, std::string(value));
    }
    void WriteVector(std::string_view name, const float* values, int count) override;
    void WriteNull(std::string_view name) override { Put(name, nullptr); }
    void BeginList(std::string_view name) override;
    void EndList() override { mStack.pop_back(); }

private:
    void Put(std::string_view name, nlohmann::ordered_json value);
    std::vector<nlohmann::ordered_json*> mStack;
};
