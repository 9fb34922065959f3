// engine/sdl/sdl_window.cpp: SDL2 window, GL context, and the translation of SDL events into Input.
#include "engine/sdl/sdl_window.h"

#include "engine/platform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::sdl {

namespace {

// Share of the stick's full travel, measured from the centre, that reads as no movement.
constexpr float kGamepadDeadZone = 0.22f;

// Scancodes name physical key positions, so the W, A, S, D block stays in the same place on every
// keyboard layout. A key not listed becomes Key::Unknown.
Key KeyOf(SDL_Scancode code) {
    switch (code) {
    case SDL_SCANCODE_W:
        return Key::W;
    case SDL_SCANCODE_A:
        return Key::A;
    case SDL_SCANCODE_S:
        return Key::S;
    case SDL_SCANCODE_D:
        return Key::D;
    case SDL_SCANCODE_UP:
        return Key::Up;
    case SDL_SCANCODE_DOWN:
        return Key::Down;
    case SDL_SCANCODE_LEFT:
        return Key::Left;
    case SDL_SCANCODE_RIGHT:
        return Key::Right;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return Key::Enter;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK: // a phone's back button
        return Key::Escape;
    case SDL_SCANCODE_SPACE:
        return Key::Space;
    case SDL_SCANCODE_BACKSPACE:
        return Key::Backspace;
    case SDL_SCANCODE_DELETE:
        return Key::Delete;
    case SDL_SCANCODE_TAB:
        return Key::Tab;
    case SDL_SCANCODE_HOME:
        return Key::Home;
    case SDL_SCANCODE_END:
        return Key::End;
    default:
        return Key::Unknown;
    }
}

// Pad buttons turn into the same Key values as the keyboard and go through the same
// Input::PushKey, so A acts as Enter and both B and Start act as Escape.
Key KeyOf(SDL_GameControllerButton button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return Key::Enter;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START:
        return Key::Escape;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return Key::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return Key::Right;
    default:
        return Key::Unknown;
    }
}

// Radial dead zone, rescaled so that the stick still reaches 1 at its rim.
glm::vec2 ApplyDeadZone(const glm::vec2& raw) {
    const float length = glm::length(raw);
    // This return also keeps a centred stick, length 0, away from the division below.
    if (length < kGamepadDeadZone) {
        return glm::vec2(0.0f);
    }
    // Maps the range from the dead zone's edge to the rim onto 0..1, so movement begins at 0
    // without a jump: length 0.61 gives 0.39 / 0.78 = 0.5. The cap holds corners such as (1, 1),
    // length 1.41, to 1.
    const float scaled = std::min((length - kGamepadDeadZone) / (1.0f - kGamepadDeadZone), 1.0f);
    return raw / length * scaled;
}

float Axis(SDL_GameController* controller, SDL_GameControllerAxis axis) {
    // SDL reports -32768..32767, so the lowest value divides to slightly below -1 and needs the
    // clamp.
    return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(controller, axis)) / 32767.0f, -1.0f,
                      1.0f);
}

} // namespace

// Owns the SDL handles and the state that must last from one event to the next. Window::Open fills
// it step by step, so the destructor has to cope with a window or context that was never created.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::vector<SDL_GameController*> controllers;
    std::vector<SDL_FingerID> fingers; // index + 1 is the pointer id a finger gets
    bool mouseDown = false;
    bool textInput = false;

    ~Impl() {
        // Controllers, context and window are released before SDL_Quit shuts down the subsystems
        // they belong to, and the context goes before the window it was made for.
        for (SDL_GameController* controller : controllers) {
            SDL_GameControllerClose(controller);
        }
        if (context) {
            SDL_GL_DeleteContext(context);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }

    // Drawable pixels per window point, which differ on high-density displays: a window 800 points
    // wide with 1600 pixels gives 2. A window size of 0 yields 1 instead of a division by zero.
    glm::vec2 DrawableScale() const {
        int w = 0;
        int h = 0;
        int dw = 0;
        int dh = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        return {w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f,
                h > 0 ? static_cast<float>(dh) / static_cast<float>(h) : 1.0f};
    }

    // Window points (top-left origin) to drawable pixels from the bottom-left.
    glm::vec2 FromWindow(int x, int y) const {
        int dw = 0;
        int dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        const glm::vec2 scale = DrawableScale();
        // The y axis is scaled first and then flipped against the drawable height. At scale 2 with
        // 600 pixels of height, point (10, 20) becomes (20, 600 - 40) = (20, 560).
        return {static_cast<float>(x) * scale.x, static_cast<float>(dh) - static_cast<float>(y) * scale.y};
    }

    // A finger's normalised window position (top-left origin) to drawable pixels.
    glm::vec2 FromTouch(float x, float y) const {
        int dw = 0;
        int dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        // Touch positions already run from 0 to 1, so the drawable size alone converts them: y =
        // 0.25 from the top of 600 pixels becomes 450 from the bottom.
        return {x * static_cast<float>(dw), (1.0f - y) * static_cast<float>(dh)};
    }

    // Gives a finger a small id that stays the same while it is down. Ids start at 1, so 0 can
    // mean an unknown finger when `add` is false, and callers test for it.
    int FingerId(SDL_FingerID finger, bool add) {
        auto found = std::find(fingers.begin(), fingers.end(), finger);
        if (found == fingers.end()) {
            if (!add) {
                return 0;
            }
            // A slot holding -1 belongs to a lifted finger. If fingers 1, 2 and 3 are down and the
            // first lifts, the next finger to land gets id 1 again.
            found = std::find(fingers.begin(), fingers.end(), SDL_FingerID(-1)); // reuse a free slot
            if (found == fingers.end()) {
                fingers.push_back(finger);
                return static_cast<int>(fingers.size());
            }
            *found = finger;
        }
        return static_cast<int>(found - fingers.begin()) + 1;
    }

    void ReleaseFinger(SDL_FingerID finger) {
        // The slot is marked free rather than erased, since erasing would shift the later entries
        // and change the ids of fingers still down.
        std::replace(fingers.begin(), fingers.end(), finger, SDL_FingerID(-1));
    }

    void Handle(const SDL_Event& event, Input& input, WindowEvents& out) {
        switch (event.type) {
        case SDL_QUIT:
            out.quit = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                out.quit = true;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                out.resized = true;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
                out.paused = true;
                // The releases may go to another window while this one lacks focus, so everything
                // held is let go now. Clearing mouseDown keeps later motion from sending Move
                // events for a press that is already over.
                input.ReleaseAll();
                mouseDown = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
                out.paused = false;
                break;
            case SDL_WINDOWEVENT_LEAVE:
                // With the mouse outside the window there is no hover position, rather than a
                // stale one at the edge.
                input.SetHoverPosition(std::nullopt);
                break;
            default:
                break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            out.paused = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            out.paused = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Mouse events that SDL makes up from touches are skipped, because the finger events
            // below already report them. Only the left button acts as a pointer.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                mouseDown = down;
                input.PushPointer(PointerEvent{down ? PointerEvent::Type::Down : PointerEvent::Type::Up,
                                               PointerEvent::kMousePointer,
                                               FromWindow(event.button.x, event.button.y)});
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                const glm::vec2 position = FromWindow(event.motion.x, event.motion.y);
                input.SetHoverPosition(position);
                // Hover follows every mouse motion, but a Move event is part of a drag and needs
                // the button held.
                if (mouseDown) {
                    input.PushPointer(
                        PointerEvent{PointerEvent::Type::Move, PointerEvent::kMousePointer, position});
                }
            }
            break;
        case SDL_FINGERDOWN:
            // Only a touch going down may claim a slot; the motion and up cases look the finger up
            // without adding it.
            input.PushPointer(PointerEvent{PointerEvent::Type::Down, FingerId(event.tfinger.fingerId, true),
                                           FromTouch(event.tfinger.x, event.tfinger.y)});
            break;
        case SDL_FINGERMOTION:
            // An id of 0 means no Down was seen for this finger, so its motion is dropped.
            if (const int id = FingerId(event.tfinger.fingerId, false)) {
                input.PushPointer(
                    PointerEvent{PointerEvent::Type::Move, id, FromTouch(event.tfinger.x, event.tfinger.y)});
            }
            break;
        case SDL_FINGERUP:
            if (const int id = FingerId(event.tfinger.fingerId, false)) {
                input.PushPointer(
                    PointerEvent{PointerEvent::Type::Up, id, FromTouch(event.tfinger.x, event.tfinger.y)});
                // Freed only after the Up event has been pushed with the finger's id.
                ReleaseFinger(event.tfinger.fingerId);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Held keys repeat as further key-down events; the last argument lets Input tell those
            // from a fresh press.
            input.PushKey(KeyOf(event.key.keysym.scancode), event.type == SDL_KEYDOWN, event.key.repeat != 0);
            break;
        case SDL_TEXTINPUT:
            // Typed characters arrive here as UTF-8, already shaped by the layout or input method,
            // and separately from the key events above.
            input.PushText(event.text.text);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device `which` is a device index, while for a removed one it is an
            // instance id. That is why this case opens by index and the next compares instance
            // ids.
            if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
                controllers.push_back(controller);
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // The handle is closed as its entry leaves the list, so ReadGamepads and the
            // destructor do not meet a closed controller.
            std::erase_if(controllers, [&](SDL_GameController* controller) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) ==
                    event.cdevice.which) {
                    SDL_GameControllerClose(controller);
                    return true;
                }
                return false;
            });
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            input.PushKey(KeyOf(static_cast<SDL_GameControllerButton>(event.cbutton.button)),
                          event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default:
            break;
        }
    }

    // Polls the left sticks instead of following axis events. With several pads the one pushed
    // furthest wins and the values are not summed: 0.3 and 0.8 give 0.8. With no pads the stick is
    // set to zero, so unplugging one cannot leave it held.
    void ReadGamepads(Input& input) const {
        glm::vec2 stick(0.0f);
        for (SDL_GameController* controller : controllers) {
            // SDL's y axis points down; the game's points up.
            const glm::vec2 raw(Axis(controller, SDL_CONTROLLER_AXIS_LEFTX),
                                -Axis(controller, SDL_CONTROLLER_AXIS_LEFTY));
            const glm::vec2 value = ApplyDeadZone(raw);
            if (glm::length(value) > glm::length(stick)) {
                stick = value;
            }
        }
        input.SetGamepadStick(stick);
    }
};

Window::Window(std::unique_ptr<Impl> impl)
    : mImpl(std::move(impl)) {}

// Defined here, where Impl is a complete type, as the unique_ptr needs for deleting it.
Window::~Window() = default;

// Returns null with the reason in `error` when video, the window or the GL context cannot be had.
// A missing gamepad subsystem is not such a failure.
std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    // Touch and mouse stay apart: a finger is a pointer of its own, never also a mouse click.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Keeps SDL from asking an X11 window manager to bypass its compositor for this window. Like
    // the touch hints, it is set before the window exists.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The second attempt leaves gamepads out, so trouble with that subsystem alone does not stop
    // the game from opening.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0 &&
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL could not start its video: ") + SDL_GetError();
        return nullptr;
    }
    // From here on, an early return destroys impl, which releases whatever has been created and
    // quits SDL.
    auto impl = std::make_unique<Impl>();
    const bool es = CurrentPlatform().glEs; // WebGL2 and phones: OpenGL ES 3.0
    // GL attributes apply to windows and contexts created afterwards, so they must all be set
    // before SDL_CreateWindow. The request is ES 3.0 or core 3.3.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The 3D view draws into its own multisampled buffers; the window's need no depth of their own.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // High-density drawables are allowed, so the drawable may have more pixels than the window has
    // points; FromWindow makes up for the difference.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.resizable ? SDL_WINDOW_RESIZABLE : 0;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    impl->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    settings.width, settings.height, flags);
    if (!impl->window) {
        error = std::string("SDL could not open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(impl->window, 180, 240);
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        error =
            std::string(es ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    SDL_StopTextInput(); // on only while a field is being edited (it opens the keyboard on phones)
    // Opens the pads that are already plugged in. SDL also queues an added event for them, which
    // Pump recognises and skips. Joysticks without a controller mapping are left out.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i)) {
            if (SDL_GameController* controller = SDL_GameControllerOpen(i)) {
                impl->controllers.push_back(controller);
            }
        }
    }
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

// Moves everything SDL has queued into Input and returns what concerns the window itself.
// Input::BeginFrame comes first, so the events pushed below belong to the frame being started.
WindowEvents Window::Pump(Input& input) {
    input.BeginFrame();
    WindowEvents events;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Devices that arrive while the loop is set up report themselves too; opening twice is harmless
        // in SDL but would double the stick, so skip ones already open.
        if (event.type == SDL_CONTROLLERDEVICEADDED) {
            // The event carries a device index, so it is turned into an instance id before being
            // compared with the open controllers.
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(event.cdevice.which);
            const bool known =
                std::any_of(mImpl->controllers.begin(), mImpl->controllers.end(), [&](SDL_GameController* c) {
                    return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id;
                });
            if (known) {
                continue;
            }
        }
        mImpl->Handle(event, input, events);
    }
    // Read after the queue is empty, so pads added or removed in this pump are already accounted
    // for.
    mImpl->ReadGamepads(input);
    // A platform that supplies its own text box handler gets the call on every pump, and SDL's
    // text input is then left alone. Elsewhere SDL is told only when the wanted state changes.
    if (const auto syncTextBox = CurrentPlatform().syncTextBox) {
        syncTextBox(input);
    } else if (input.textInputWanted() != mImpl->textInput) {
        mImpl->textInput = input.textInputWanted();
        if (mImpl->textInput) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }
    return events;
}

void Window::Swap() {
    SDL_GL_SwapWindow(mImpl->window);
}

// In pixels, not window points, and so in the same units as the pointer positions given to Input.
glm::ivec2 Window::drawableSize() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(mImpl->window, &w, &h);
    return {w, h};
}

// The Window keeps ownership: this pointer and the one from glContext are valid only while it
// lives, and the caller must not destroy them.
void* Window::nativeWindow() const {
    return mImpl->window;
}

void* Window::glContext() const {
    return mImpl->context;
}

} // namespace engine::sdl
