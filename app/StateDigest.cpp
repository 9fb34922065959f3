// app/StateDigest.cpp: hashing the state by its bits, part by part.
#include "StateDigest.h"

#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/reflect.h"
#include "engine/ui.h"

#include "StateReport.h"
#include "combat/ObjectPool.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// FNV-1a over 64 bits: cheap, no table, and the same on every compiler.
class Hasher {
public:
    // Folds the bytes in one at a time, so their order counts. Successive calls carry on from the
    // same value: feeding "ab" and then "c" gives the same result as feeding "abc", and zero bytes
    // change nothing. Boundaries between items therefore have to be marked by the caller, as Text
    // does.
    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            mValue = (mValue ^ bytes[i]) * 0x100000001b3ull;
        }
    }
    void Text(std::string_view text) {
        // The length goes in first, or the texts "ab", "c" and "a", "bc" would hash alike. It is
        // widened to 64 bits so that eight bytes go in whatever the width of size_t.
        const uint64_t size = text.size();
        Bytes(&size, sizeof size);
        Bytes(text.data(), text.size());
    }
    template <class T>
    void Value(const T& value) {
        // The assertion does not rule out padding bytes, which would be hashed with whatever they
        // hold, so pass single numbers, characters or bools here rather than structs.
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&value, sizeof value);
    }
    void Vector(const glm::vec3& v) {
        for (int i = 0; i < 3; ++i) {
            // Compares by bits rather than by value: 0.0f and -0.0f are equal as floats but hash
            // differently.
            Value(std::bit_cast<uint32_t>(v[i]));
        }
    }
    uint64_t value() const { return mValue; }
    // Folds the upper half onto the lower so that all 64 bits have a say in the 32 that a part
    // keeps.
    uint32_t Short() const { return static_cast<uint32_t>(mValue ^ (mValue >> 32)); }

private:
    // A hasher that is fed nothing keeps this start value, so an empty part still has a fixed,
    // comparable hash.
    uint64_t mValue = 0xcbf29ce484222325ull;
};

// Feeds every published field, name, kind and bits, into one hasher.
class HashingWriter final : public engine::FieldWriter {
public:
    explicit HashingWriter(Hasher& hasher)
        : mHasher(hasher) {}
    // The kind letter goes between name and value, so a field that changes its type changes the
    // hash even where the value looks the same.
    void WriteBool(std::string_view name, bool value) override { Put(name, 'b', value); }
    void WriteInt(std::string_view name, int64_t value) override { Put(name, 'i', value); }
    void WriteFloat(std::string_view name, double value) override {
        Put(name, 'f', std::bit_cast<uint64_t>(value));
    }
    void WriteString(std::string_view name, std::string_view value) override {
        mHasher.Text(name);
        mHasher.Value('s');
        mHasher.Text(value);
    }
    void WriteVector(std::string_view name, const float* values, int count) override {
        mHasher.Text(name);
        mHasher.Value('v');
        // The count is hashed before the values, so the end of a vector cannot be mistaken for the
        // start of the next field.
        mHasher.Value(count);
        for (int i = 0; i < count; ++i) {
            mHasher.Value(std::bit_cast<uint32_t>(values[i]));
        }
    }
    void WriteNull(std::string_view name) override {
        mHasher.Text(name);
        mHasher.Value('n');
    }
    void BeginList(std::string_view name) override {
        mHasher.Text(name);
        mHasher.Value('[');
    }
    // The closing mark tells a field inside the list from the same field written just after it.
    void EndList() override { mHasher.Value(']'); }

private:
    template <class T>
    void Put(std::string_view name, char kind, const T& value) {
        mHasher.Text(name);
        mHasher.Value(kind);
        mHasher.Value(value);
    }
    Hasher& mHasher;
};

// Components are fed in the order the object holds them, each led by its type name, so a
// reordering changes the hash as much as a changed field does. Components that are no longer alive
// leave no trace.
void HashComponents(const engine::GameObject& object, Hasher& hasher) {
    HashingWriter writer(hasher);
    for (const auto& component : object.components()) {
        if (!component->IsAlive()) {
            continue;
        }
        hasher.Text(component->TypeName());
        component->Fields(writer);
    }
}

// One running hash for each kind of motion, shared by all fighters. HashFighter adds to them on
// every call, so the order in which fighters are hashed is part of the result.
struct FighterKinds {
    Hasher position, rotation, scale, velocity, active;
};

// Reads the transform once and feeds it twice: into the shared kinds, which tell what differs, and
// into the fighter's own hash, which tells who differs. Velocity goes directly only into the
// kinds; it reaches the fighter's own hash only through published component fields.
uint32_t HashFighter(const engine::GameObject& object, FighterKinds& kinds) {
    const engine::Transform& transform = object.transform();
    const glm::vec3 position = transform.position();
    const glm::quat rotation = transform.rotation();
    const glm::vec3 scale = transform.localScale();
    const auto* body = object.GetComponent<engine::Rigidbody>();
    // A fighter without a body counts as standing still, so every fighter adds the same number of
    // values to the velocity hash.
    const glm::vec3 velocity = body ? body->velocity() : glm::vec3(0.0f);
    const bool active = object.activeInHierarchy();
    kinds.position.Vector(position);
    for (int i = 0; i < 4; ++i) {
        kinds.rotation.Value(std::bit_cast<uint32_t>(rotation[i]));
    }
    kinds.scale.Vector(scale);
    kinds.velocity.Vector(velocity);
    kinds.active.Value(active);

    Hasher own;
    own.Text(object.name);
    own.Vector(position);
    for (int i = 0; i < 4; ++i) {
        own.Value(std::bit_cast<uint32_t>(rotation[i]));
    }
    own.Vector(scale);
    own.Value(active);
    HashComponents(object, own);
    return own.Short();
}

} // namespace

StateDigest DigestState(engine::SceneRuntime& runtime) {
    const engine::Scene& scene = runtime.scene;
    StateDigest digest;
    // Takes the hash as it stands at the call, so a hasher has to be completely fed before it is
    // added. The order of the calls is the order in which DifferingParts lists the parts.
    const auto add = [&digest](std::string name, const Hasher& hasher) {
        digest.parts.push_back(StateDigest::Part{std::move(name), hasher.Short()});
    };

    Hasher clock;
    clock.Value(runtime.activeSceneIndex());
    clock.Value(runtime.time.frameCount());
    clock.Value(std::bit_cast<uint64_t>(runtime.time.timeAsDouble()));
    clock.Value(std::bit_cast<uint32_t>(runtime.time.timeScale()));
    add("clock", clock);

    Hasher prefs;
    if (engine::PlayerPrefs::HasStore()) {
        for (const auto& [key, value] : engine::PlayerPrefs::Store().values()) {
            prefs.Text(key);
            if (const auto* number = std::get_if<int32_t>(&value)) {
                prefs.Value(*number);
            } else {
                prefs.Text(std::get<std::string>(value));
            }
        }
    }
    add("prefs", prefs);

    const engine::GameObject* manager = nullptr;
    const engine::GameObject* player = nullptr;
    std::vector<std::pair<int64_t, const engine::GameObject*>> bots;
    Hasher ui;
    Hasher pools;
    // A single pass collects the fighters and feeds the ui and pools hashes. Those two are fed in
    // the order the scene visits its objects, so that order counts too.
    scene.ForEachObject([&](const engine::GameObject& object) {
        if (!object.isLive()) {
            return;
        }
        if (!manager && object.tag == "manager") {
            manager = &object;
        } else if (!player && object.tag == "player") {
            player = &object;
        } else if (object.tag == "bot0") {
            // FindIntField leaves this untouched when there is no such field, so a bot without a
            // BotID becomes "bot:-1" and sorts ahead of slot 0.
            int64_t slot = -1;
            FindIntField(object, "BotID", slot);
            bots.emplace_back(slot, &object);
        }
        if (object.GetComponent<engine::Panel>()) {
            ui.Text(object.name);
            ui.Value(object.activeInHierarchy());
        }
        if (const auto* text = object.GetComponent<engine::Text>()) {
            ui.Text(object.name);
            ui.Text(text->text);
        }
        if (const auto* button = object.GetComponent<engine::Button>()) {
            ui.Text(object.name);
            ui.Value(object.activeInHierarchy());
            ui.Value(button->interactable);
        }
        if (const auto* image = object.GetComponent<engine::Image>()) {
            ui.Text(object.name);
            ui.Value(image->enabled());
            ui.Value(std::bit_cast<uint32_t>(image->fillAmount));
        }
        if (const auto* pool = object.GetComponent<ObjectPool>()) {
            pools.Text(object.name);
            pools.Value(pool->activeCount());
            pools.Value(pool->inactiveCount());
        }
    });

    Hasher match;
    if (manager) {
        HashComponents(*manager, match);
    }
    add("match", match);
    add("ui", ui);
    add("pools", pools);

    // Bots visited as slots 2, 0, 1 are hashed as 0, 1, 2, so their order in the scene does not
    // matter. Bots with equal slots keep the scene's order.
    std::stable_sort(bots.begin(), bots.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    FighterKinds kinds;
    // Held back until the shared kinds are complete, which is only after the last fighter, so that
    // the kinds can come first in the list.
    std::vector<StateDigest::Part> fighters;
    if (player) {
        fighters.push_back({"player", HashFighter(*player, kinds)});
    }
    for (const auto& [slot, bot] : bots) {
        fighters.push_back({"bot:" + std::to_string(slot), HashFighter(*bot, kinds)});
    }
    add("position", kinds.position);
    add("rotation", kinds.rotation);
    add("scale", kinds.scale);
    add("velocity", kinds.velocity);
    add("active", kinds.active);
    digest.parts.insert(digest.parts.end(), fighters.begin(), fighters.end());

    Hasher all;
    for (const StateDigest::Part& part : digest.parts) {
        all.Text(part.name);
        all.Value(part.hash);
    }
    digest.hash = all.value();
    return digest;
}

// For recorded parts clock, player, bot:3 and actual parts clock, a changed player, bot:4, the
// result is player, bot:3, bot:4.
std::vector<std::string> DifferingParts(const StateDigest& recorded, const StateDigest& actual) {
    std::vector<std::string> differing;
    const auto find = [](const StateDigest& digest, const std::string& name) -> const StateDigest::Part* {
        for (const StateDigest::Part& part : digest.parts) {
            if (part.name == name) {
                return &part;
            }
        }
        return nullptr;
    };
    for (const StateDigest::Part& part : recorded.parts) {
        const StateDigest::Part* other = find(actual, part.name);
        if (!other || other->hash != part.hash) {
            differing.push_back(part.name);
        }
    }
    for (const StateDigest::Part& part : actual.parts) {
        // Only names missing from the recording are added here; parts present in both were already
        // compared above, so none is listed twice.
        if (!find(recorded, part.name)) {
            differing.push_back(part.name);
        }
    }
    return differing;
}

// A fighter outranks the general parts even when they come earlier: "clock", "player" gives
// "player.components". Without a fighter the first part is returned as it is, so "match", "ui"
// gives "match".
std::string DescribeDifference(const std::vector<std::string>& parts) {
    if (parts.empty()) {
        return {};
    }
    static constexpr const char* kFighterWide[] = {"position", "rotation", "scale", "velocity", "active"};
    const auto isFighterWide = [](const std::string& name) {
        return std::find(std::begin(kFighterWide), std::end(kFighterWide), name) != std::end(kFighterWide);
    };
    const auto isFighter = [](const std::string& name) {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        return name == "player" || name.rfind("bot:", 0) == 0;
    };
    const auto kind = std::find_if(parts.begin(), parts.end(), isFighterWide);
    const auto fighter = std::find_if(parts.begin(), parts.end(), isFighter);
    if (kind != parts.end() && fighter != parts.end()) {
        return *fighter + "." + *kind;
    }
    if (fighter != parts.end() && kind == parts.end()) {
        // Only published component fields differ, not the body's motion.
        return *fighter + ".components";
    }
    return parts.front();
}
