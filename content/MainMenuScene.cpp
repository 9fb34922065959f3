// content/MainMenuScene.cpp: the main menu (scene 0): a showcase of the chosen character spraying water on
// a floating platform, the title, the rank bar, the name field, the mode and booster choices and Play.
#include "content/MainMenuScene.h"

#include "engine/animation.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/render.h"

#include "bots/CharacterManager.h"
#include "content/BackKey.h"
#include "content/CharacterArt.h"
#include "content/Icons.h"
#include "content/Layers.h"
#include "content/ProcessObjects.h"
#include "content/ServicesDemo.h"
#include "content/UiKit.h"
#include "screens/MainMenuBullet.h"
#include "screens/MainMenuUI.h"
#include "services/BackgroundMusic.h"
#include "services/SettingsPanel.h"

#include <memory>
#include <string>

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Rgb;
namespace colour = ui::colour;
namespace size = ui::size;

// Keeps the menu's templates alive exactly as long as its scene.
class MenuAssets final : public engine::Component {
public:
    // BuildShowcase hands the jet a plain pointer to this member, so the component must stay in
    // the scene for as long as the jet may spray from it.
    engine::Template droplet{"MenuDroplet", [](GameObject& root) {
                                 // Under the matrix of ConfigureLayers this layer ignores itself,
                                 // so a dense spray causes no contacts between its own drops.
                                 root.SetLayer(layers::kWater);
                                 root.transform().SetLocalScale(glm::vec3(0.28f));
                                 auto& renderer = root.AddComponent<engine::MeshRenderer>();
                                 // As a match's drops: a billboard drawn out along its flight.
                                 renderer.mesh = engine::Primitive(engine::PrimitiveType::Billboard);
                                 renderer.stretch = 2.2f;
                                 auto material = engine::Material::Create(Rgb(0x36C5FF));
                                 material->emission = 0.45f;
                                 material->smoothness = 0.85f;
                                 material->rim = 0.7f;
                                 renderer.material = material;
                                 auto& body = root.AddComponent<engine::Rigidbody>();
                                 // Gravity would pull the drops down and bend the jet into an arc.
                                 body.SetUseGravity(false);
                                 auto& sphere = root.AddComponent<engine::SphereCollider>();
                                 sphere.SetRadius(0.5f);
                                 // As a trigger the drop can report an overlap but never pushes
                                 // what it touches.
                                 sphere.SetIsTrigger(true);
                                 root.AddComponent<MainMenuBlt>().speed = 14.0f;
                             }};
};

// Shows the saved level of the chosen mode and the mode's name on the menu.
class MenuModeLabel final : public engine::Component {
public:
    // Either label may be left unset; Update checks each one before writing to it.
    engine::Ref<engine::Text> level;
    engine::Ref<engine::Text> mode;

protected:
    // The menu is polled each frame instead of announcing its changes, so a new mode or level
    // shows up here whatever changed it.
    void Update() override {
        const MainMenuUI* menu = MainMenuUI::Instance;
        if (!menu) {
            return;
        }
        // With mode2Selected set, levelSurvive 4 and levelClassic 9, the labels read "LEVEL 4" and
        // "SURVIVE"; once it is cleared they read "LEVEL 9" and "CLASSIC".
        const std::string levelText =
            "LEVEL " + std::to_string(menu->mode2Selected ? menu->levelSurvive : menu->levelClassic);
        const std::string modeText = menu->mode2Selected ? "SURVIVE" : "CLASSIC";
        // Text is assigned only when it differs, so a label that is already right is left
        // untouched from frame to frame.
        if (level && level->text != levelText) {
            level->text = levelText;
        }
        if (mode && mode->text != modeText) {
            mode->text = modeText;
        }
    }
};

// The carousel shows, and so selects, the character whose portrait the menu shows: the player plays what
// the player sees.
class MenuCarouselSync final : public engine::Component {
public:
    // These three are filled in by BuildMainMenuScene just after the component is added. Start
    // reads them once to attach its listeners, so a button assigned later would never be followed.
    engine::Ref<CharacterScroller> scroller;
    engine::Ref<engine::Button> previous;
    engine::Ref<engine::Button> next;

protected:
    // The handler copies whatever imageIndex holds at the moment it runs, so anything that moves
    // the index on the same click has to run before it. BuildMainMenuScene adds this component to
    // the canvas after MainMenuUI; keep that order in mind when moving either.
    void Start() override {
        // The listeners keep a bare pointer to this component, so it must not be destroyed while
        // the two buttons can still be clicked.
        const auto sync = [this] {
            // The empty check also protects the remainder below from dividing by zero.
            if (!scroller || !MainMenuUI::Instance || scroller->items.empty()) {
                return;
            }
            const int count = static_cast<int>(scroller->items.size());
            // In C++ the remainder keeps the sign of the index, so the count is added and the
            // remainder taken again. With 5 characters, -1 gives -1, then 4, then 4; an index of 7
            // gives 2, then 7, then 2.
            const int wanted = ((MainMenuUI::Instance->imageIndex % count) + count) % count;
            // The scroller is stepped, not set, so this relies on Next going through all the items
            // and wrapping round. The loop cannot end if some index is never reached, which is why
            // the wanted index is first brought into range.
            while (scroller->current != wanted) {
                scroller->Next();
            }
            // Selection is made even when no step was needed, so the first call also settles the
            // choice when the carousel already stands on the right character.
            scroller->Select();
        };
        if (previous) {
            previous->onClick.AddListener(sync);
        }
        if (next) {
            next->onClick.AddListener(sync);
        }
        // Run once without a click, so that the character and the portrait agree from the start.
        sync();
    }
};

std::shared_ptr<engine::Material> Lit(const Color& colour, float smoothness = 0.25f) {
    auto material = engine::Material::Create(colour);
    material->smoothness = smoothness;
    return material;
}

// Creates a model for each character up front under one turning parent, so changing the look later
// means moving the scroller and not spawning anything. The scroller is returned because the
// buttons that drive it do not exist yet; BuildMainMenuScene connects the two at the end.
CharacterScroller& BuildShowcase(engine::Scene& scene, MenuAssets& assets) {
    GameObject& camera = scene.CreateObject("Main Camera");
    camera.tag = "MainCamera";
    // From 33 units back and 6 up, the tilt of 8 degrees drops the centre of the view by about 4.6
    // units on the way to the character, so it passes roughly 1.4 above the feet.
    camera.transform().SetPosition({0.0f, 6.0f, -33.0f});
    camera.transform().SetRotation(engine::Euler(8.0f, 0.0f, 0.0f));
    camera.AddComponent<engine::Camera>().fieldOfView = 50.0f;
    GameObject& sun = scene.CreateObject("Directional Light");
    sun.transform().SetRotation(engine::Euler(50.0f, -35.0f, 0.0f));
    sun.AddComponent<engine::Light>().intensity = 1.1f;
    // The matrix belongs to the physics world and not to the drops, so the scene sets it up itself
    // before the jet is built.
    ConfigureLayers(scene.runtime().Get<engine::PhysicsWorld>());

    GameObject& platform = scene.CreateObject("Platform");
    platform.transform().SetPosition({0.0f, -0.5f, 0.0f});
    platform.transform().SetLocalScale({9.0f, 0.5f, 9.0f});
    auto& top = platform.AddComponent<engine::MeshRenderer>();
    top.mesh = engine::Primitive(engine::PrimitiveType::Cylinder);
    top.material = Lit(Rgb(0x7BD389), 0.1f);
    GameObject& rock = scene.CreateObject("Rock");
    rock.transform().SetPosition({0.0f, -1.0f, 0.0f});
    // The half turn puts the cone upside down, so it narrows below the platform. Its width of 8.6
    // against the platform's 9 leaves a small overhang all round.
    rock.transform().SetRotation(engine::Euler(180.0f, 0.0f, 0.0f));
    rock.transform().SetLocalScale({8.6f, 6.0f, 8.6f});
    auto& stone = rock.AddComponent<engine::MeshRenderer>();
    stone.mesh = engine::Primitive(engine::PrimitiveType::Cone);
    stone.material = Lit(Rgb(0x9B7E69), 0.05f);

    // The character turns slowly, so its jet draws a spiral of water around the platform.
    GameObject& showcase = scene.CreateObject("MenuCharacter");
    // The pivot sits at the feet, so the jet, aimed up and out from the pivot, leaves at the gun.
    showcase.transform().SetPosition({0.0f, 0.0f, 0.0f});
    showcase.transform().SetLocalScale(glm::vec3(3.0f));
    showcase.transform().SetRotation(engine::Euler(0.0f, 150.0f, 0.0f));
    showcase.AddComponent<engine::Animator>().AddState("Turn", engine::motions::Spin(engine::kUp, 25.0f));
    auto& jet = showcase.AddComponent<MainMenuBullet>();
    jet.stuffPrefabs.push_back(&assets.droplet);
    auto& scroller = showcase.AddComponent<CharacterScroller>();
    for (const CharacterModel& character : Characters()) {
        // The models are children of the showcase and so share its turn and its scale of 3: the
        // local lift of 0.5 below comes to 1.5 units in the scene.
        GameObject& model = scene.Instantiate(*character.model, &showcase.transform());
        model.transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
        // A model without an Animator is accepted and simply keeps its own pose.
        if (auto* animator = model.GetComponent<engine::Animator>()) {
            animator->Play("Idle");
        }
        // Items follow the order of Characters(), the same order in which BuildMainMenuScene fills
        // the portraits. MenuCarouselSync uses one index for both lists, so filtering or sorting
        // just one of them would show one character and select another.
        scroller.items.emplace_back(&model);
    }
    return scroller;
}

// Builds the bar with an empty rank text and four blank, hidden medals, and leaves references to
// them in the menu, which has to supply the rank and switch on the medals it needs.
void BuildRankBar(MainMenuUI& menu, GameObject& canvas) {
    // Wide enough for the longest rank, "Challenge IV", on one line beside its four medals.
    GameObject& card =
        ui::centred::Card(canvas, "RankBar", {0.5f, 1.0f}, {900.0f, 170.0f}, {0.0f, -390.0f}, colour::kBar);
    ui::centred::Label(card, "Caption", "RANK", size::kSmall * 0.8f, {0.11f, 0.5f}, {170.0f, 70.0f},
                       {0.0f, 0.0f}, engine::Rgb(0xB8C0E0));
    menu.rankText = &ui::centred::Label(card, "rankText", "", size::kHeading, {0.43f, 0.5f}, {400.0f, 110.0f},
                                        {0.0f, 0.0f}, colour::kGold, engine::TextAnchor::MiddleLeft);
    // Medals are 90 wide but only 68 apart, so neighbours overlap by 22. The last is centred at
    // 0.71 * 900 + 3 * 68 = 843 and ends at 888, just inside the card's 900; a fifth would stick
    // out.
    for (int degree = 0; degree < 4; ++degree) {
        engine::Image& image =
            ui::centred::Picture(card, "rankImage" + std::to_string(degree), engine::Sprite(), {0.71f, 0.5f},
                                 {90.0f, 90.0f}, {static_cast<float>(degree) * 68.0f, 0.0f});
        image.raycastTarget = false;
        image.gameObject().SetActive(false);
        menu.rankImages.emplace_back(&image);
    }
    menu.ranks = MedalSprites();
}

// Unlike the mode and booster panels, this one is not switched off at the end, so it is what the
// menu opens with.
void BuildMainPanel(MainMenuUI& menu, GameObject& canvas) {
    GameObject& main = ui::Fill(canvas, "mainMenuPanel");
    menu.mainMenuPanel = &main;
    // Narrow enough to stay clear of the settings gear in the top-right corner.
    ui::centred::Label(main, "Title", "Spritzel<color=#36C5FF>.io</color>", size::kHuge * 0.8f, {0.5f, 1.0f},
                       {700.0f, 200.0f}, {0.0f, -200.0f}, colour::kPaper);

    // The card hangs from the bottom edge: centred 450 up and 820 high, it covers 40 to 860 and
    // leaves the view above it to the showcase.
    GameObject& card = ui::centred::Card(main, "Card", {0.5f, 0.0f}, {960.0f, 820.0f}, {0.0f, 450.0f});
    GameObject& field = ui::centred::Node(card, "NameField", {0.5f, 0.86f}, {760.0f, 130.0f});
    auto& fieldFace = field.AddComponent<engine::Image>();
    fieldFace.sprite = engine::sprites::RoundedRect(40.0f);
    fieldFace.color = Rgb(0xEEF1FA);
    auto& input = field.AddComponent<engine::InputField>();
    input.characterLimit = 16;
    // The typed text and the placeholder have the same anchor, size and font size, so the line
    // does not jump when typing replaces the hint. Change them together.
    menu.playerNameText = &ui::centred::Label(field, "playerNameText", "", size::kBody, {0.5f, 0.5f},
                                              {700.0f, 110.0f}, {0.0f, 0.0f}, colour::kInk);
    engine::Text& placeholder =
        ui::centred::Label(field, "Placeholder", "Your name", size::kBody, {0.5f, 0.5f}, {700.0f, 110.0f},
                           {0.0f, 0.0f}, Rgb(0x9AA0B8));
    input.textComponent = menu.playerNameText;
    input.placeholder = &placeholder;
    input.caretColor = colour::kSecondary;
    menu.playerNameField = &input;

    // The starting captions "LEVEL 1" and "CLASSIC" are placeholders; this component overwrites
    // them with the menu's own values in its Update.
    auto& labels = card.AddComponent<MenuModeLabel>();
    labels.level = &ui::centred::Label(card, "LevelText", "LEVEL 1", size::kHeading, {0.5f, 0.68f},
                                       {760.0f, 100.0f}, {0.0f, 0.0f}, colour::kInk);
    // Made without a caption of its own, because the label inside has to be created separately for
    // MenuModeLabel to hold a reference to it.
    engine::Button& mode = ui::centred::MakeButton(card, "mainMenuModeButton", "", {0.27f, 0.47f},
                                                   {400.0f, 150.0f}, {0.0f, 0.0f}, colour::kSecondary);
    labels.mode = &ui::centred::Label(mode.gameObject(), "Caption", "CLASSIC", size::kBody, {0.5f, 0.5f},
                                      {360.0f, 110.0f});
    menu.mainMenuModeButton = &mode;
    menu.boosterPanelButton =
        &ui::centred::MakeButton(card, "boosterPanelButton", "LOOK & BOOST", {0.73f, 0.47f}, {400.0f, 150.0f},
                                 {0.0f, 0.0f}, colour::kWarning);
    menu.mainMenuPlayButton = &ui::centred::MakeButton(card, "mainMenuPlayButton", "PLAY", {0.5f, 0.19f},
                                                       {760.0f, 200.0f}, {0.0f, 0.0f}, colour::kPrimary);
}

// The value `y` is a fraction of the parent's height, not a distance in canvas units.
engine::Button& ModeChoice(GameObject& parent, std::string name, std::string title, std::string line,
                           float y) {
    engine::Button& button = ui::centred::MakeButton(parent, std::move(name), "", {0.5f, y}, {820.0f, 250.0f},
                                                     {0.0f, 0.0f}, Rgb(0xEEF1FA));
    // Child 0 is the mark of the chosen mode.
    engine::Image& mark =
        ui::centred::Picture(button.gameObject(), "Mark", engine::sprites::Check(), {0.1f, 0.5f},
                             {110.0f, 110.0f}, {0.0f, 0.0f}, colour::kPrimary);
    // A picture that took touches would catch the taps meant for the button under it.
    mark.raycastTarget = false;
    ui::centred::Label(button.gameObject(), "Title", std::move(title), size::kHeading, {0.58f, 0.66f},
                       {620.0f, 100.0f}, {0.0f, 0.0f}, colour::kInk);
    ui::centred::Label(button.gameObject(), "Line", std::move(line), size::kSmall, {0.58f, 0.3f},
                       {620.0f, 80.0f}, {0.0f, 0.0f}, Rgb(0x5A6080));
    return button;
}

void BuildModePanel(MainMenuUI& menu, GameObject& canvas) {
    GameObject& shade = ui::Shade(canvas, "modePanel");
    menu.modePanel = &shade;
    GameObject& card = ui::centred::Card(shade, "Card", {0.5f, 0.5f}, {920.0f, 1000.0f});
    ui::centred::Label(card, "Title", "CHOOSE A MODE", size::kTitle, {0.5f, 0.88f}, {860.0f, 130.0f},
                       {0.0f, 0.0f}, colour::kInk);
    // On the card of 1000 the two choices of 250 are centred at 660 and 400, so they cover 535 to
    // 785 and 275 to 525. Only 10 units separate them, so taller buttons need new fractions.
    menu.Mode1Button = &ModeChoice(card, "Mode1Button", "CLASSIC", "Clear the whole lobby", 0.66f);
    menu.Mode2Button = &ModeChoice(card, "Mode2Button", "SURVIVE", "Last two minutes, faster", 0.4f);
    menu.CloseButton =
        &ui::centred::MakeButton(card, "CloseButton", "CLOSE", {0.5f, 0.13f}, {600.0f, size::kButtonHeight},
                                 {0.0f, 0.0f}, colour::kPrimary);
    shade.SetActive(false);
}

// Returns the panel's back button.
engine::Button& BuildBoosterPanel(MainMenuUI& menu, GameObject& canvas) {
    // At an opacity of 0.35 the shade lets the showcase show through, so the character can be seen
    // changing while the player browses. The card, from 50 to 1150 above the bottom edge, leaves
    // the upper part of the screen free for it.
    GameObject& shade = ui::Shade(canvas, "preMatchPanel", Rgb(0x0B1030, 0.35f));
    menu.preMatchPanel = &shade;
    GameObject& card = ui::centred::Card(shade, "Card", {0.5f, 0.0f}, {960.0f, 1100.0f}, {0.0f, 600.0f});
    ui::centred::Label(card, "Title", "CHOOSE YOUR LOOK", size::kHeading, {0.5f, 0.92f}, {860.0f, 100.0f},
                       {0.0f, 0.0f}, colour::kInk);
    // Created without a sprite; the menu gets the reference below and has to supply the portrait.
    engine::Image& portrait =
        ui::centred::Picture(card, "preMatchCharImage", engine::Sprite(), {0.5f, 0.72f}, {340.0f, 340.0f});
    portrait.raycastTarget = false;
    menu.preMatchCharImage = &portrait;
    engine::Button& previous = ui::centred::MakeButton(card, "preMatchPreviousCharButton", "", {0.16f, 0.72f},
                                                       {150.0f, 150.0f}, {0.0f, 0.0f}, colour::kSecondary);
    // The same arrow as on the next button, turned by half a circle to point the other way.
    ui::centred::Picture(previous.gameObject(), "Icon", engine::sprites::Arrow(), {0.5f, 0.5f},
                         {80.0f, 80.0f})
        .rotationDegrees = 180.0f;
    menu.preMatchPreviousCharButton = &previous;
    engine::Button& next = ui::centred::MakeButton(card, "preMatchNextCharButton", "", {0.84f, 0.72f},
                                                   {150.0f, 150.0f}, {0.0f, 0.0f}, colour::kSecondary);
    ui::centred::Picture(next.gameObject(), "Icon", engine::sprites::Arrow(), {0.5f, 0.5f}, {80.0f, 80.0f});
    menu.preMatchNextCharButton = &next;
    ui::centred::Label(card, "BoosterTitle", "PICK A BOOSTER", size::kBody, {0.5f, 0.5f}, {860.0f, 80.0f},
                       {0.0f, 0.0f}, colour::kInk);
    engine::Button& water = ui::centred::MakeButton(card, "preMatchWaterButton", "", {0.3f, 0.34f},
                                                    {340.0f, 200.0f}, {0.0f, 0.0f}, Rgb(0xEEF1FA));
    ui::centred::Picture(water.gameObject(), "Icon", icons::Drop(), {0.5f, 0.62f}, {100.0f, 100.0f},
                         {0.0f, 0.0f}, colour::kWater);
    ui::centred::Label(water.gameObject(), "Caption", "RANGE", size::kSmall, {0.5f, 0.2f}, {300.0f, 60.0f},
                       {0.0f, 0.0f}, colour::kInk);
    menu.preMatchWaterButton = &water;
    engine::Button& speed = ui::centred::MakeButton(card, "preMatchSpeedButton", "", {0.7f, 0.34f},
                                                    {340.0f, 200.0f}, {0.0f, 0.0f}, Rgb(0xEEF1FA));
    ui::centred::Picture(speed.gameObject(), "Icon", icons::Bolt(), {0.5f, 0.62f}, {100.0f, 100.0f},
                         {0.0f, 0.0f}, colour::kSpeed);
    ui::centred::Label(speed.gameObject(), "Caption", "SPEED", size::kSmall, {0.5f, 0.2f}, {300.0f, 60.0f},
                       {0.0f, 0.0f}, colour::kInk);
    menu.preMatchSpeedButton = &speed;
    // PLAY covers 345 to 845 of the card's width and CLOSE 62 to 322, which leaves a gap of about
    // 23 between them.
    menu.preMatchPlayButton =
        &ui::centred::MakeButton(card, "preMatchPlayButton", "PLAY", {0.62f, 0.1f},
                                 {500.0f, size::kButtonHeight}, {0.0f, 0.0f}, colour::kPrimary);
    engine::Button& back =
        ui::centred::MakeButton(card, "preMatchBackButton", "CLOSE", {0.2f, 0.1f},
                                {260.0f, size::kButtonHeight}, {0.0f, 0.0f}, Rgb(0x8A90A8));
    // The handler refers to the menu component itself, which sits on the canvas that also holds
    // this button. The booster panel is closed before the main one is opened, so the two are not
    // asked to show together.
    back.onClick.AddListener([&menu] {
        menu.closePreMatchMenu();
        menu.openMainMenu();
    });
    shade.SetActive(false);
    return back;
}

} // namespace

// Order matters here: the assets come before the showcase that points into them, and the panels
// before the back key and the carousel sync, which need their finished buttons. Panels added to
// the canvas later cover those added earlier.
bool BuildMainMenuScene(engine::Scene& scene) {
    EnsureProcessObjects(scene);
    auto& assets = scene.CreateObject("MenuAssets").AddComponent<MenuAssets>();
    CharacterScroller& scroller = BuildShowcase(scene, assets);

    GameObject& canvas = ui::MakeCanvas(scene, "Canvas", 0);
    auto& menu = canvas.AddComponent<MainMenuUI>();
    canvas.AddComponent<BackgroundMusic>().track = Track::Menu;
    for (const CharacterModel& character : Characters()) {
        // Keep this list in step with the scroller's items, since both are read with the same
        // index.
        menu.BotModels.push_back(character.portrait);
    }
    BuildRankBar(menu, canvas);
    BuildMainPanel(menu, canvas);
    // Before the mode and booster panels, so that their shades cover the settings gear too: a second panel
    // must not open over the one being chosen in.
    SettingsPanel& settings = BuildSettingsPanel(canvas);
    BuildModePanel(menu, canvas);
    engine::Button& boosterBack = BuildBoosterPanel(menu, canvas);
    auto& back = canvas.AddComponent<BackKey>();
    // Each route pairs a panel with the button that leaves it, so the back key goes through that
    // button's own handler and needs no closing code here.
    back.Route(*settings.settingsPanel, *settings.closeButton);
    back.Route(*menu.modePanel, *menu.CloseButton);
    back.Route(*menu.preMatchPanel, boosterBack);
    // Added last because the previous and next buttons are set by BuildBoosterPanel; copied any
    // earlier, the references would be empty and Start would skip them.
    auto& sync = canvas.AddComponent<MenuCarouselSync>();
    sync.scroller = &scroller;
    sync.previous = menu.preMatchPreviousCharButton;
    sync.next = menu.preMatchNextCharButton;
    // None of the steps above reports a failure, so the result is always true.
    return true;
}

} // namespace content
