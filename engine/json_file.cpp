// engine/json_file.cpp: parsing without exceptions, reading and reporting a settings file.
#include "engine/json_file.h"

#include "engine/log.h"

#include <fstream>
#include <sstream>

namespace engine {

JsonDocument ParseJson(std::string_view text) {
    JsonDocument document;
    try {
        document.root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        document.error = std::string("(file): not valid JSON: ") + error.what();
    }
    return document;
}

void ReadJsonFile(const std::filesystem::path& file, std::string_view fallback,
                  const std::function<std::vector<std::string>(std::string_view text)>& parse) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::vector<std::string> problems = parse(text.str());
    for (const std::string& problem : problems) {
        Log::Line(file.string(), ": ", problem);
    }
    if (!problems.empty()) {
        Log::Line(file.string(), ": ignored; ", fallback);
    }
}

} // namespace engine
