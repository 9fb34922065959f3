// app/JsonFieldWriter.cpp: published fields as JSON.
#include "JsonFieldWriter.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

// Turns published fields into JSON through a stack of open containers: a value goes into the top
// one, by name in an object or appended in an array, where the name is dropped. BeginList pushes
// and EndList pops.
double ReadableNumber(double value) {
    if (!std::isfinite(value)) {
        return 0.0;
    }
    char buffer[32];
    // Narrowing to float first gives the shortest float text; one byte stays free for the
    // terminator.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, static_cast<float>(value));
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

void JsonFieldWriter::Put(std::string_view name, nlohmann::ordered_json value) {
    nlohmann::ordered_json& top = *mStack.back();
    if (top.is_array()) {
        top.push_back(std::move(value));
    } else {
        top[std::string(name)] = std::move(value);
    }
}

void JsonFieldWriter::WriteVector(std::string_view name, const float* values, int count) {
    nlohmann::ordered_json vector = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i) {
        vector.push_back(ReadableNumber(values[i]));
    }
    Put(name, std::move(vector));
}

void JsonFieldWriter::BeginList(std::string_view name) {
    nlohmann::ordered_json& top = *mStack.back();
    if (top.is_array()) {
        top.push_back(nlohmann::ordered_json::array());
        // The pointer holds because the parent array doesn't grow until EndList.
        mStack.push_back(&top.back());
    } else {
        nlohmann::ordered_json& list = top[std::string(name)];
        list = nlohmann::ordered_json::array();
        mStack.push_back(&list);
    }
}
