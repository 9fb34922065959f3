// engine/json_file.h: optional JSON settings files: a parse error as a problem line instead of an
// exception, and one way of reading such a file and setting it aside when it has problems.
//
// A settings or override file is read once, at start. Its reader keeps the parsing apart from the file so
// that tests can hand it text:
//
//   // The text's problems ("field: problem"); fills `settings` only when there are none.
//   std::vector<std::string> Parse(std::string_view text, Settings& settings) {
//       const engine::JsonDocument document = engine::ParseJson(text);
//       if (!document.error.empty()) {
//           return {document.error};
//       }
//       ... check document.root field by field, collecting every problem ...
//   }
//
//   engine::ReadJsonFile(file, "the defaults are used",
//                        [&](std::string_view text) { return Parse(text, settings); });
//
// A file that cannot be opened is no problem (the file is optional) and logs nothing. Each problem is
// logged as "<file>: <problem>", and a file with any is closed by "<file>: ignored; <fallback>": it counts
// whole or not at all.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A parsed document, or why the text is not one.
struct JsonDocument {
    nlohmann::json root;
    // "(file): not valid JSON: <where and why>"; empty when the text parsed.
    std::string error;
};

// Never throws: a number too large for a double is as much a bad text as a missing brace.
JsonDocument ParseJson(std::string_view text);

// A value as a message may quote it: at most `maxChars` characters ("..." marks a cut), nested values
// past a few levels shown as {...} or [...], text that is not UTF-8 replaced. Safe on any document, however
// large or deeply nested.
std::string JsonExcerpt(const nlohmann::json& value, size_t maxChars = 60);

// Well-formed UTF-8: no stray continuation byte, no truncated, overlong or surrogate sequence, nothing
// above U+10FFFF (what a JSON dump accepts without replacing anything).
bool IsValidUtf8(std::string_view text);

// Hands the whole text of `file` to `parse` and logs the problems it returns, as above. Does nothing when
// the file cannot be opened.
void ReadJsonFile(const std::filesystem::path& file, std::string_view fallback,
                  const std::function<std::vector<std::string>(std::string_view text)>& parse);

} // namespace engine
