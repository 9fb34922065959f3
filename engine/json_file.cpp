// engine/json_file.cpp: parsing without exceptions, reading and reporting a settings file.
#include "engine/json_file.h"

#include "engine/log.h"

#include <fstream>
#include <sstream>

namespace engine {

// Turns JSON text into a document or an error string, quotes values briefly for messages, and runs
// an optional file through a caller's parser. ReadJsonFile hands over raw text, so the callback
// decides how to parse it and which problems to return. For an excerpt, AppendExcerpt walks the
// value recursively under a size budget and a depth limit, and JsonExcerpt trims the result. The
// budget only tells the walk when to stop, so the text may overshoot it until that trim.
JsonDocument ParseJson(std::string_view text) {
    JsonDocument document;
    try {
        document.root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        document.error = std::string("(file): not valid JSON: ") + error.what();
    }
    return document;
}

namespace {

// The root is depth 0, so containers at depths 0 to 2 are opened and a non-empty one at depth 3 is
// abbreviated: [[[[1]]]] becomes [[[[...]]]]. This also bounds the recursion.
constexpr int kExcerptDepth = 3;

// The budget counts raw bytes, before quotes and escapes are added. Cutting there may split a
// UTF-8 character; the replace handler substitutes the broken tail, where the default strict
// handler would throw.
std::string Scalar(const nlohmann::json& value, size_t budget) {
    if (value.is_string() && value.get_ref<const std::string&>().size() > budget) {
        // Cut first: a 50 MB string is not copied whole to quote its start.
        return nlohmann::json(value.get_ref<const std::string&>().substr(0, budget))
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AppendExcerpt(const nlohmann::json& value, int depth, size_t budget, std::string& out) {
    if (out.size() > budget) {
        return;
    }
    if (!value.is_structured()) {
        // The extra 1 lets a long string pass the budget, which is how JsonExcerpt knows to mark a
        // cut: with 60 and an empty `out`, 61 characters plus two quotes make 63. The check at the
        // top keeps the subtraction from wrapping.
        out += Scalar(value, budget - out.size() + 1);
        return;
    }
    const bool object = value.is_object();
    if (depth >= kExcerptDepth && !value.empty()) {
        out += object ? "{...}" : "[...]";
        return;
    }
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end() && out.size() <= budget; ++it) {
        if (!first) {
            out += ", ";
        }
        first = false;
        if (object) {
            out += Scalar(nlohmann::json(it.key()), budget) + ": ";
        }
        AppendExcerpt(*it, depth + 1, budget, out);
    }
    out += object ? '}' : ']';
}

} // namespace

std::string JsonExcerpt(const nlohmann::json& value, size_t maxChars) {
    std::string out;
    AppendExcerpt(value, 0, maxChars, out);
    if (out.size() > maxChars) {
        // Back to the start of the character the cut would split: the quoted text is UTF-8 (what was not
        // is replaced above), and half a character would make the whole message invalid.
        size_t cut = maxChars > 3 ? maxChars - 3 : 0;
        // out[cut] is the first byte to be dropped. While it is a continuation byte (10xxxxxx),
        // the character it belongs to began earlier, so the cut moves back to that lead byte.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        out.resize(cut);
        out += "...";
    }
    return out;
}

void ReadJsonFile(const std::filesystem::path& file, std::string_view fallback,
                  const std::function<std::vector<std::string>(std::string_view text)>& parse) {
    std::error_code error;
    // The error_code overload does not throw; a failed lookup counts as "not a folder" and falls
    // through to the open below.
    if (std::filesystem::is_directory(file, error)) {
        Log::Line(file.string(), ": is a folder, not a file");
        Log::Line(file.string(), ": ignored; ", fallback);
        return;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return;
    }
    std::ostringstream text;
    // An empty file still reaches `parse`, as empty text.
    text << in.rdbuf();
    const std::vector<std::string> problems = parse(text.str());
    for (const std::string& problem : problems) {
        Log::Line(file.string(), ": ", problem);
    }
    if (!problems.empty()) {
        Log::Line(file.string(), ": ignored; ", fallback);
    }
}

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        uint32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<size_t>(length) > text.size()) {
            return false;
        }
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            point = (point << 6) | (next & 0x3F);
        }
        // Indexed by sequence length: the smallest code point that needs that many bytes. C0 80
        // decodes to 0 with length 2, below 0x80, so it is rejected as overlong.
        constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += static_cast<size_t>(length);
    }
    return true;
}

} // namespace engine
