// app/StateReport.cpp: building the state report from the scene through the published fields.
#include "StateReport.h"

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ui.h"

#include "JsonFieldWriter.h"
#include "combat/DestroyPlatform.h"
#include "combat/ObjectPool.h"
#include "combat/ScreenLabel.h"

#include <algorithm>

namespace {

using Json = nlohmann::ordered_json;

// Captures one integer field from a component's published list.
class IntFieldProbe final : public engine::FieldWriter {
public:
    // Keeps only a view of the name, so the text behind it has to outlive the probe.
    explicit IntFieldProbe(std::string_view field)
        : mField(field) {}
    // Bools and integers are recorded apart, so an integer lookup never accepts a bool of the same
    // name, nor the other way round.
    void WriteBool(std::string_view name, bool value) override {
        if (mDepth == 0 && name == mField) {
            mFoundBool = true;
            mBool = value;
        }
    }
    void WriteInt(std::string_view name, int64_t value) override {
        if (mDepth == 0 && name == mField) {
            mFound = true;
            mValue = value;
        }
    }
    void WriteFloat(std::string_view, double) override {}
    void WriteString(std::string_view, std::string_view) override {}
    void WriteVector(std::string_view, const float*, int) override {}
    void WriteNull(std::string_view) override {}
    // The depth is above zero while a list is being written, which keeps a list element's field
    // from being taken for the component's own field of that name.
    void BeginList(std::string_view) override { ++mDepth; }
    void EndList() override { --mDepth; }

    bool mFound = false;
    int64_t mValue = 0;
    bool mFoundBool = false;
    bool mBool = false;

private:
    std::string_view mField;
    int mDepth = 0;
};

Json Vector(const glm::vec3& v) {
    return Json::array({ReadableNumber(v.x), ReadableNumber(v.y), ReadableNumber(v.z)});
}

// What the fighter's name panel shows and where it stands on the canvas; null without a panel. Texts in "ui"
// are keyed by object name and every panel's text is called "Name", so only this tells the plates apart.
Json Plate(const engine::GameObject& object) {
    const NamePlateCarrier* carrier = object.GetComponent<NamePlateCarrier>();
    const engine::GameObject* panel = carrier ? carrier->NamePlateObject() : nullptr;
    if (!panel) {
        return nullptr;
    }
    const NamePanelView view = ReadNamePanel(*panel);
    const glm::vec3 at = panel->transform().localPosition();
    Json plate = Json::object();
    plate["name"] = view.name;
    plate["flag"] = FlagCountry(view.flag);
    plate["active"] = panel->activeInHierarchy();
    plate["position"] = Json::array({ReadableNumber(at.x), ReadableNumber(at.y)});
    return plate;
}

Json Fighter(const engine::GameObject& object) {
    Json fighter = Json::object();
    fighter["name"] = object.name;
    fighter["tag"] = object.tag;
    fighter["active"] = object.activeInHierarchy();
    fighter["position"] = Vector(object.transform().position());
    fighter["forward"] = Vector(object.transform().forward());
    // Collected before velocity and mass because both are read out of this object instead of from
    // the body itself.
    Json components = ComponentFields(object);
    // The physics body publishes these; a fighter without one reports zero motion and no mass.
    const Json* body = components.contains("Rigidbody") ? &components["Rigidbody"] : nullptr;
    fighter["velocity"] = body && body->contains("velocity") ? (*body)["velocity"] : Vector(glm::vec3(0.0f));
    fighter["localScale"] = Vector(object.transform().localScale());
    fighter["mass"] = body && body->contains("mass") ? (*body)["mass"] : Json(nullptr);
    // Moved only now: body points into components, so velocity and mass have to be copied out
    // first.
    fighter["components"] = std::move(components);
    fighter["plate"] = Plate(object);
    return fighter;
}

Json Prefs() {
    Json prefs = Json::object();
    if (!engine::PlayerPrefs::HasStore()) {
        return prefs;
    }
    for (const auto& [key, value] : engine::PlayerPrefs::Store().values()) {
        if (const auto* number = std::get_if<int32_t>(&value)) {
            prefs[key] = *number;
        } else {
            prefs[key] = std::get<std::string>(value);
        }
    }
    return prefs;
}

} // namespace

// The fields are keyed by type name, so where an object has two live components of one type, the
// later one's fields stand in the result.
Json ComponentFields(const engine::GameObject& object) {
    Json components = Json::object();
    for (const auto& component : object.components()) {
        if (!component->IsAlive()) {
            continue;
        }
        Json fields = Json::object();
        JsonFieldWriter writer(fields);
        component->Fields(writer);
        components[std::string(component->TypeName())] = std::move(fields);
    }
    return components;
}

// Asks the components in order, each with a fresh probe, and stops at the first that publishes the
// field as an integer. When none does, value is left as it was, so a caller can set a default
// beforehand, as Take does with slot -1.
bool FindIntField(const engine::GameObject& object, std::string_view field, int64_t& value) {
    for (const auto& component : object.components()) {
        IntFieldProbe probe(field);
        component->Fields(probe);
        if (probe.mFound) {
            value = probe.mValue;
            return true;
        }
    }
    return false;
}

// Works like FindIntField, for fields published as bools; an integer of the same name does not
// count, and value stays unchanged when nothing is found.
bool FindBoolField(const engine::GameObject& object, std::string_view field, bool& value) {
    for (const auto& component : object.components()) {
        IntFieldProbe probe(field);
        component->Fields(probe);
        if (probe.mFoundBool) {
            value = probe.mBool;
            return true;
        }
    }
    return false;
}

// Only stores the section. Its fill function runs on every Take, so whatever it captures has to
// live as long as the report is used.
void StateReport::AddSection(std::string key, std::function<nlohmann::ordered_json()> fill) {
    mSections.emplace_back(std::move(key), std::move(fill));
}

std::string JsonLine(const nlohmann::ordered_json& value) {
    // The indent of -1 keeps everything on one line, and line breaks inside strings are escaped.
    // Text beyond ASCII is written as it is. With the replace handler, bytes that are not valid
    // UTF-8 become replacement characters, where the default handler would throw.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The listener holds a pointer to this object from here until the destructor, so the report must
// stay at the same address all that time.
StateReport::StateReport(engine::SceneRuntime& runtime)
    : mRuntime(runtime)
    , mListener(engine::Log::AddListener([this](std::string_view line) {
        // All lines share one buffer, and only the end of each is noted: after "ab" and "c" the
        // text is "abc" and the ends are 2 and 3. Take cuts the lines apart again.
        mLogText.append(line);
        mLogEnds.push_back(mLogText.size());
    })) {
    mLogText.reserve(4096);
    mLogEnds.reserve(64);
}

StateReport::~StateReport() {
    // Without this, the next logged line would be written into a destroyed report.
    engine::Log::RemoveListener(mListener);
}

// Most of the result is a snapshot, but the log is handed over: it holds the lines since the
// previous Take and is emptied here. Calling this an extra time therefore takes lines away from
// the next report. Keys keep the order in which they are set.
Json StateReport::Take() {
    const engine::Scene& scene = mRuntime.scene;
    Json state = Json::object();
    state["scene"] = mRuntime.activeSceneIndex();
    state["frame"] = mRuntime.time.frameCount();
    state["time"] = ReadableNumber(mRuntime.time.timeAsDouble());
    state["timeScale"] = ReadableNumber(mRuntime.time.timeScale());
    state["prefs"] = Prefs();

    const engine::GameObject* manager = nullptr;
    const engine::GameObject* player = nullptr;
    std::vector<std::pair<int64_t, const engine::GameObject*>> bots;
    scene.ForEachObject([&](const engine::GameObject& object) {
        if (!manager && object.tag == "manager") {
            manager = &object;
        } else if (!player && object.tag == "player") {
            player = &object;
        } else if (object.tag == "bot0" && object.isLive()) {
            int64_t slot = -1;
            FindIntField(object, "BotID", slot);
            bots.emplace_back(slot, &object);
        }
    });

    Json match = nullptr;
    // The fields of all the manager's components are merged into one flat object, so a reader
    // needs no component names. Where two components publish the same name, the later one wins.
    // Without a manager the match stays null.
    if (manager) {
        match = Json::object();
        // Needs a name of its own: items() refers to the object it is called on, and a temporary
        // would be gone before the loop body ran.
        const Json components = ComponentFields(*manager);
        for (const auto& [type, fields] : components.items()) {
            match.update(fields);
        }
    }
    state["match"] = std::move(match);
    state["player"] = player ? Fighter(*player) : Json(nullptr);

    // Gives the list a fixed order by slot; bots that share a slot, such as several at -1, stay in
    // scene order.
    std::stable_sort(bots.begin(), bots.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Json botList = Json::array();
    for (const auto& [slot, bot] : bots) {
        Json entry = Json::object();
        entry["slot"] = slot;
        // Merging after slot is set keeps slot as the first key of the entry.
        entry.update(Fighter(*bot));
        botList.push_back(std::move(entry));
    }
    state["bots"] = std::move(botList);

    // UI objects by name; where names repeat, the first created is reported.
    Json panels = Json::object();
    Json texts = Json::object();
    Json buttons = Json::object();
    Json images = Json::object();
    scene.ForEachObject([&](const engine::GameObject& object) {
        if (!object.isLive()) {
            return;
        }
        if (object.GetComponent<engine::Panel>() && !panels.contains(object.name)) {
            panels[object.name] = object.activeInHierarchy();
        }
        if (const auto* text = object.GetComponent<engine::Text>(); text && !texts.contains(object.name)) {
            // The text is reported whether or not its object is active; whether it can be showing
            // has to be read from the panels.
            texts[object.name] = text->text;
        }
        if (const auto* button = object.GetComponent<engine::Button>();
            button && !buttons.contains(object.name)) {
            Json entry = Json::object();
            entry["active"] = object.activeInHierarchy();
            entry["interactable"] = button->interactable;
            buttons[object.name] = std::move(entry);
        }
        if (const auto* image = object.GetComponent<engine::Image>();
            image && !images.contains(object.name)) {
            Json entry = Json::object();
            entry["enabled"] = image->enabled();
            entry["fillAmount"] = ReadableNumber(image->fillAmount);
            images[object.name] = std::move(entry);
        }
    });
    Json ui = Json::object();
    ui["panels"] = std::move(panels);
    ui["texts"] = std::move(texts);
    ui["buttons"] = std::move(buttons);
    ui["images"] = std::move(images);
    state["ui"] = std::move(ui);
    Json pools = Json::object();
    scene.ForEachObject([&](const engine::GameObject& object) {
        if (const auto* pool = object.GetComponent<ObjectPool>();
            pool && object.isLive() && !pools.contains(object.name)) {
            // A braced list of pairs that each begin with a string becomes a JSON object here, not
            // an array.
            pools[object.name] = {{"active", pool->activeCount()}, {"inactive", pool->inactiveCount()}};
        }
    });
    state["pools"] = std::move(pools);

    Json log = Json::array();
    size_t begin = 0;
    // Each line runs from the previous end to its own: ends 2 and 3 over "abc" give "ab" and "c".
    // An empty line repeats the previous end and comes out as an empty string.
    for (const size_t end : mLogEnds) {
        log.push_back(mLogText.substr(begin, end - begin));
        begin = end;
    }
    state["log"] = std::move(log);
    // Text and ends have to be cleared together, since the ends are offsets into the text.
    mLogText.clear();
    mLogEnds.clear();
    engine::Audio& audio = mRuntime.Get<engine::Audio>();
    Json started = Json::array();
    // The cursor is a member, so each report keeps its own place among the started sounds.
    audio.ForEachStartSince(mAudioCursor,
                            [&](const engine::AudioClip& clip) { started.push_back(clip.name()); });
    Json sound = Json::object();
    sound["started"] = std::move(started);
    const engine::AudioClip* music = audio.Clip(audio.music());
    sound["music"] = music ? Json(music->name()) : Json(nullptr);
    // Music at zero gain still has its name reported, with musicOn false; with no clip, the name
    // is null and musicOn is false.
    sound["musicOn"] = music != nullptr && audio.busGain(engine::AudioBus::Music) > 0.0f;
    state["audio"] = std::move(sound);
    // An array in scene order rather than an object keyed by name, so platforms that share a name
    // are all listed.
    Json tiles = Json::array();
    mRuntime.scene.ForEachObject([&](const engine::GameObject& object) {
        if (const auto* tile = object.isLive() ? object.GetComponent<DestroyPlatform>() : nullptr) {
            Json entry = Json::object();
            entry["index"] = tile->destroyIndex;
            entry["destroyTime"] = tile->destroyTime;
            entry["warned"] = tile->destroysBoosters();
            entry["falling"] = tile->falling();
            entry["y"] = ReadableNumber(object.transform().position().y);
            tiles.push_back(std::move(entry));
        }
    });
    state["platforms"] = std::move(tiles);
    // Added sections are filled last, in the order they were added. One that uses a key set above,
    // or by an earlier section, replaces that value.
    for (const auto& [key, fill] : mSections) {
        state[key] = fill();
    }
    return state;
}
