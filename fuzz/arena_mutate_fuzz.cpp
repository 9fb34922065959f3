// fuzz/arena_mutate_fuzz.cpp: the arena checker (ReadArena) on arenas that stay arenas: the mutator parses
// the input as an arena document and changes it the way a designer's slip or a damaged file would (a number
// pushed past a limit, a point off the floor, an outline turned clockwise, a list one too long, a field
// gone, renamed or of the wrong kind), so most inputs get deep into the checks instead of failing to parse.
// Seeds are the shipped arenas; input that does not parse is mutated as bytes.
#include "engine/json_file.h"
#include "engine/log.h"

#include "support.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <random>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using Json = nlohmann::json;
using Random = std::minstd_rand;

size_t Pick(Random& random, size_t count) {
    return std::uniform_int_distribution<size_t>(0, count - 1)(random);
}

// Every value of the document, the root first.
void Collect(Json& value, std::vector<Json*>& out) {
    out.push_back(&value);
    if (value.is_structured()) {
        for (Json& child : value) {
            Collect(child, out);
        }
    }
}

// Numbers at and around the limits the checker and the game have (1000 for coordinates, 100 for floor
// heights, 500 for the size, 9 bots, 256 points, a million kills), and the ones floats and ints get wrong.
Json EdgeNumber(Random& random) {
    static const double kEdges[] = {
        0.0,    -0.0,    1e-45,        -1e-45,       1e-7,         1.0,
        -1.0,   8.0,     9.0,          10.0,         50.0,         99.999,
        100.0,  100.001, 360.0,        360.001,      500.0,        500.001,
        999.99, 1000.0,  1000.01,      -1000.0,      -1000.01,     5000.0,
        5000.1, 1e6,     1e6 + 1,      3.4e38,       3.5e38,       1e39,
        -1e39,  1e300,   2147483647.0, 2147483648.0, 4294967296.0, 9.2233720368547758e18};
    static const int64_t kInts[] = {0,       1,        -1,       2,          8,         9,
                                    10,      64,       65,       256,        257,       1000000,
                                    1000001, -1000000, -1000001, 2147483647, INT64_MIN, INT64_MAX};
    switch (Pick(random, 3)) {
    case 0:
        return kEdges[Pick(random, std::size(kEdges))];
    case 1:
        return kInts[Pick(random, std::size(kInts))];
    default:
        return std::numeric_limits<uint64_t>::max() - Pick(random, 3);
    }
}

Json Nudge(const Json& number, Random& random) {
    const double value = number.get<double>();
    switch (Pick(random, 5)) {
    case 0:
        return value * (Pick(random, 2) ? 1.0001 : 0.9999);
    case 1:
        return value + (Pick(random, 2) ? 1e-4 : -1e-4);
    case 2:
        return -value;
    case 3:
        return value * 10.0;
    default:
        return std::nextafter(static_cast<float>(value), Pick(random, 2) ? 1e30f : -1e30f);
    }
}

Json OtherKind(Random& random) {
    static const char* kStrings[] = {"",
                                     "plain",
                                     "regions",
                                     "platforms",
                                     "round",
                                     "square",
                                     "octagon",
                                     "cross",
                                     "ring",
                                     "islands",
                                     "Plain",
                                     "#FFFFFF",
                                     "#ffffff",
                                     "#00000",
                                     "#0000000",
                                     "#GGGGGG",
                                     "#12345 ",
                                     " #123456",
                                     "#-12345",
                                     "#+12345",
                                     "#0x1234",
                                     "1",
                                     "\xc3\xa9\xc3\xa9\xc3\xa9"};
    switch (Pick(random, 7)) {
    case 0:
        return nullptr;
    case 1:
        return Pick(random, 2) == 0;
    case 2:
        return Json::array();
    case 3:
        return Json::object();
    case 4:
        return Json::array({EdgeNumber(random), EdgeNumber(random)});
    case 5:
        return Json::array({EdgeNumber(random), EdgeNumber(random), EdgeNumber(random)});
    default:
        return kStrings[Pick(random, std::size(kStrings))];
    }
}

const char* const kFieldNames[] = {"level",
                                   "family",
                                   "shape",
                                   "size",
                                   "floor",
                                   "playerStart",
                                   "camera",
                                   "spawnPoints",
                                   "startingKills",
                                   "wanderPoints",
                                   "waterBoosterPoints",
                                   "speedBoosterPoints",
                                   "tuning",
                                   "theme",
                                   "outline",
                                   "top",
                                   "thickness",
                                   "firstSpeed",
                                   "playerSpeed",
                                   "botSpeed",
                                   "botViewRadius",
                                   "botViewAngle",
                                   "botWaterForce",
                                   "rim",
                                   "sky",
                                   "extra"};

// Moves every [x, y, z] point of one list by the same offset: spawns walk off the floor together.
void ShiftPoints(Json& document, Random& random) {
    static const char* kLists[] = {"spawnPoints", "wanderPoints", "waterBoosterPoints", "speedBoosterPoints"};
    const char* name = kLists[Pick(random, std::size(kLists))];
    if (!document.is_object()) {
        return;
    }
    const auto list = document.find(name);
    if (list == document.end() || !list->is_array()) {
        return;
    }
    const double dx = static_cast<double>(Pick(random, 81)) - 40.0;
    const double dz = static_cast<double>(Pick(random, 81)) - 40.0;
    for (Json& point : *list) {
        if (point.is_array() && point.size() == 3 && point[0].is_number() && point[2].is_number()) {
            point[0] = point[0].get<double>() + dx;
            point[2] = point[2].get<double>() + dz;
        }
    }
}

void MutateOnce(Json& document, Random& random) {
    std::vector<Json*> nodes;
    Collect(document, nodes);
    Json& node = *nodes[Pick(random, nodes.size())];
    switch (Pick(random, 11)) {
    case 0:
        node = node.is_number() && Pick(random, 2) ? Nudge(node, random) : EdgeNumber(random);
        break;
    case 1:
        node = OtherKind(random);
        break;
    case 2: // one element fewer or more; a list grown to a limit
        if (node.is_array() && !node.empty()) {
            const size_t at = Pick(random, node.size());
            switch (Pick(random, 3)) {
            case 0:
                node.erase(at);
                break;
            case 1:
                node.push_back(node[at]);
                break;
            default: {
                static const size_t kLengths[] = {2, 3, 8, 9, 10, 64, 65, 256, 257};
                const Json copy = node[at];
                const size_t length = kLengths[Pick(random, std::size(kLengths))];
                while (node.size() < length) {
                    node.push_back(copy);
                }
                while (node.size() > length) {
                    node.erase(node.size() - 1);
                }
            }
            }
        }
        break;
    case 3: // clockwise, or one corner out of turn
        if (node.is_array() && node.size() >= 2) {
            if (Pick(random, 2)) {
                std::reverse(node.begin(), node.end());
            } else {
                const size_t a = Pick(random, node.size());
                std::swap(node[a], node[(a + 1) % node.size()]);
            }
        }
        break;
    case 4:
        if (node.is_object() && !node.empty()) {
            auto it = node.begin();
            std::advance(it, static_cast<std::ptrdiff_t>(Pick(random, node.size())));
            const std::string key = it.key();
            Json value = *it;
            node.erase(key);
            if (Pick(random, 2)) {
                node[kFieldNames[Pick(random, std::size(kFieldNames))]] = std::move(value);
            }
        }
        break;
    case 5:
        if (node.is_object()) {
            node[kFieldNames[Pick(random, std::size(kFieldNames))]] = OtherKind(random);
        }
        break;
    case 6: // a value from elsewhere in the document
        node = Json(*nodes[Pick(random, nodes.size())]);
        break;
    case 7:
        ShiftPoints(document, random);
        break;
    case 8: // the file's number against its level (an earlier round may have left no object to hold it)
        if (document.is_object()) {
            document["level"] = static_cast<int64_t>(Pick(random, 182)) - 1;
        }
        break;
    case 9:
        if (node.is_array() && !node.empty() && node[0].is_number()) {
            node[Pick(random, node.size())] = EdgeNumber(random);
        }
        break;
    default:
        if (node.is_number_float()) {
            node = static_cast<int64_t>(std::llround(std::clamp(node.get<double>(), -1e15, 1e15)));
        } else if (node.is_number_integer()) {
            node = node.get<double>() + 0.5;
        }
        break;
    }
}

size_t Store(const Json& document, uint8_t* data, size_t maxSize) {
    const std::string text = document.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > maxSize) {
        return 0;
    }
    std::copy(text.begin(), text.end(), data);
    return text.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEchoToStderr(false);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    Random random(seed);
    engine::JsonDocument document =
        engine::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    // A few byte-level changes now and then reach what the structure never writes (the JSON reader's
    // own errors, odd spacing); and an input that is not JSON has nothing else to work on.
    if (!document.error.empty() || !document.root.is_object() || Pick(random, 16) == 0) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    const size_t rounds = 1 + Pick(random, 3);
    for (size_t i = 0; i < rounds; ++i) {
        MutateOnce(document.root, random);
    }
    const size_t stored = Store(document.root, data, maxSize);
    return stored > 0 ? stored : LLVMFuzzerMutate(data, size, maxSize);
}

// Two arenas make a third: one top-level field of the second put into the first.
extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, size_t size1, const uint8_t* data2,
                                            size_t size2, uint8_t* out, size_t maxOutSize,
                                            unsigned int seed) {
    Random random(seed);
    engine::JsonDocument first =
        engine::ParseJson(std::string_view(reinterpret_cast<const char*>(data1), size1));
    const engine::JsonDocument second =
        engine::ParseJson(std::string_view(reinterpret_cast<const char*>(data2), size2));
    if (!first.error.empty() || !second.error.empty() || !first.root.is_object() ||
        !second.root.is_object() || second.root.empty()) {
        return 0;
    }
    auto it = second.root.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(Pick(random, second.root.size())));
    first.root[it.key()] = *it;
    return Store(first.root, out, maxOutSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const engine::JsonDocument document = engine::ParseJson(text);
    if (!document.error.empty()) {
        return 0;
    }
    const int level = fuzz::ArenaLevelOf(text);
    fuzz::CheckArenaLoad(content::ReadArena(document.root, level), level);
    return 0;
}
