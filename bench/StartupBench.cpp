// bench/StartupBench.cpp: how long the game takes from cold to its first drawn main-menu frame, and how long
// an arena takes to load.
//
// Reported, as median, least and most over --runs=N repetitions (default 5):
//   (1) the spritzel program itself (--program=PATH, default ../spritzel beside this bench's folder),
//       spawned and timed by its wall clock from exec to exit, each run with a data directory that does not
//       exist yet, so the first-run path makes the preference store. Mesa's shader cache is fresh (the first
//       launch after an install) or warm (every later launch). `--help` and a one-frame headless run show
//       what exec, linking and setting up without a window cost on their own;
//   (2) the same start inside a forked copy of this bench along the program's own path (command line, Game,
//       WindowSession::Open, its first Step), so that exec and linking are left out: setting up, opening
//       the window, and the first menu frame drawn, swapped and finished. The child then loads one arena
//       (--levels=1,60,180 by default) as the menu's Play does: the first arena of a new process;
//   (3) Google Benchmark: the same arenas loaded again and again from the menu in one process, headless
//       and drawn, timed from LoadScene until the arena's first frame has run (every object awake and
//       started; drawn, the frame swapped and finished too).
//
// Windows need a display: the bench uses the session's, or starts an Xvfb of its own; without either it
// says so, skips the windowed figures and still reports the headless ones. Page caches are warm (a
// discarded run comes first): "cold" means a new process, a new data directory and, where said, a new
// shader cache, not a cold disk.
#include "engine/gl/gl_device.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/sdl/sdl_window.h"

#include "BenchTempDir.h"
#include "app/CommandLine.h"
#include "app/Game.h"
#include "app/WindowRun.h"
#include "content/Scenes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kXvfbReadySeconds = 10;
constexpr const char* kShaderCacheVariable = "MESA_SHADER_CACHE_DIR";

double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// ------------------------------------------------------------------------------------------- Figures

void PrintHeader(const char* title) {
    std::printf("\n%s\n%-70s %9s %9s %9s %5s\n", title, "", "median", "least", "most", "runs");
}

void PrintRow(const std::string& what, std::vector<double> ms) {
    if (ms.empty()) {
        std::printf("%-70s %9s\n", what.c_str(), "no runs");
        return;
    }
    std::sort(ms.begin(), ms.end());
    const size_t n = ms.size();
    const double median = n % 2 == 1 ? ms[n / 2] : 0.5 * (ms[n / 2 - 1] + ms[n / 2]);
    std::printf("%-70s %9.1f %9.1f %9.1f %5zu\n", what.c_str(), median, ms.front(), ms.back(), n);
}

std::string LastLine(const fs::path& file) {
    std::FILE* in = std::fopen(file.c_str(), "r");
    if (!in) {
        return {};
    }
    std::string last;
    std::string line;
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
        if (c == '\n') {
            if (!line.empty()) {
                last = line;
            }
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    std::fclose(in);
    return line.empty() ? last : line;
}

std::string DescribeStatus(int status) {
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status));
    }
    return "exited with status " + std::to_string(WEXITSTATUS(status));
}

// ------------------------------------------------------------------------------------------- Display

std::optional<fs::path> FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const fs::path candidate = fs::path(rest.substr(0, colon)) / name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return std::nullopt;
}

// Where windows open: the session's display, or an Xvfb the bench starts and stops itself.
class Display {
public:
    Display() {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        bool onWayland = false;
        if (x11 && *x11) {
            mName = x11;
        } else if (wayland && *wayland) {
            mName = std::string("wayland ") + wayland;
            onWayland = true;
        } else {
            StartXvfb();
        }
        // SDL falls back to its offscreen driver when the display refuses it, and that would be timed as if
        // it were a window: hold it to the display's own driver unless the caller chose one.
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (available() && !(driver && *driver)) {
            setenv("SDL_VIDEODRIVER", onWayland ? "wayland" : "x11", 1);
        }
        driver = std::getenv("SDL_VIDEODRIVER");
        mDriver = driver ? driver : "SDL's choice";
    }
    ~Display() {
        if (mXvfb > 0) {
            kill(mXvfb, SIGTERM);
            waitpid(mXvfb, nullptr, 0);
        }
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool available() const { return !mName.empty(); }
    const std::string& name() const { return mName; }
    const std::string& why() const { return mWhy; }
    bool ownXvfb() const { return mXvfb > 0; }
    const std::string& driver() const { return mDriver; }

private:
    // Xvfb writes its display number to -displayfd once it accepts clients, so there is no guessing of
    // free numbers and no race with other servers.
    void StartXvfb() {
        const std::optional<fs::path> xvfb = FindOnPath("Xvfb");
        if (!xvfb) {
            mWhy = "no display ($DISPLAY and $WAYLAND_DISPLAY are unset) and no Xvfb on PATH";
            return;
        }
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) {
            mWhy = std::string("no display, and no pipe for Xvfb: ") + std::strerror(errno);
            return;
        }
        fcntl(ready[1], F_SETFD, 0); // Xvfb keeps the write end
        const std::string fd = std::to_string(ready[1]);
        std::vector<std::string> args{xvfb->string(), "-displayfd", fd,   "-screen", "0",
                                      "1280x1024x24", "-nolisten",  "tcp"};
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, xvfb->c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        if (spawned != 0) {
            close(ready[0]);
            mWhy = "no display, and Xvfb could not start: " + std::string(std::strerror(spawned));
            return;
        }
        mXvfb = pid;
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        const auto deadline = Clock::now() + std::chrono::seconds(kXvfbReadySeconds);
        while (number.find('\n') == std::string::npos) {
            const int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            if (left <= 0 || poll(&wait, 1, left) <= 0) {
                break;
            }
            char chunk[16];
            const ssize_t got = read(ready[0], chunk, sizeof chunk);
            if (got <= 0) {
                break;
            }
            number.append(chunk, static_cast<size_t>(got));
        }
        close(ready[0]);
        if (number.find('\n') == std::string::npos) {
            kill(mXvfb, SIGTERM);
            int status = 0;
            waitpid(mXvfb, &status, 0);
            mXvfb = -1;
            mWhy = "no display, and Xvfb did not become ready within " + std::to_string(kXvfbReadySeconds) +
                   " s (" + DescribeStatus(status) + ")";
            return;
        }
        number.erase(number.find('\n'));
        mName = ":" + number;
        setenv("DISPLAY", mName.c_str(), 1);
    }

    pid_t mXvfb = -1;
    std::string mName;
    std::string mDriver;
    std::string mWhy;
};

// ------------------------------------------------------------------------------------ Forked children

// Runs `work` in a forked copy of this process and hands back what it returned. The copy has loaded no
// window system, GL driver, font or game data yet, as a new process would not have, but skips exec and
// linking. Fork only while this process has not started any of those itself (or threads).
template <class Result, class Work>
bool InChild(Work&& work, Result& result, std::string& error) {
    static_assert(std::is_trivially_copyable_v<Result>);
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    std::fflush(nullptr); // or the child prints this process's pending output again
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        close(pipe[0]);
        close(pipe[1]);
        return false;
    }
    if (pid == 0) {
        close(pipe[0]);
        const Result made = work();
        const char* bytes = reinterpret_cast<const char*>(&made);
        size_t sent = 0;
        while (sent < sizeof made) {
            const ssize_t wrote = write(pipe[1], bytes + sent, sizeof made - sent);
            if (wrote <= 0) {
                break;
            }
            sent += static_cast<size_t>(wrote);
        }
        _exit(sent == sizeof made ? EXIT_SUCCESS : EXIT_FAILURE);
    }
    close(pipe[1]);
    char* bytes = reinterpret_cast<char*>(&result);
    size_t received = 0;
    while (received < sizeof result) {
        const ssize_t got = read(pipe[0], bytes + received, sizeof result - received);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        received += static_cast<size_t>(got);
    }
    close(pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (received != sizeof result) {
        error = "the run " + DescribeStatus(status) + " before it reported";
        return false;
    }
    return true;
}

template <size_t N>
void CopyError(char (&to)[N], const std::string& from) {
    std::snprintf(to, N, "%s", from.c_str());
}

struct WindowProbe {
    char error[256] = {};
};

// A display may be named and still refuse windows (a dead server, no GL 3.3): ask it once, in a child.
bool WindowsOpen(std::string& error) {
    WindowProbe probe;
    const bool ran = InChild(
        [] {
            WindowProbe made;
            std::string why;
            engine::sdl::WindowSettings settings;
            settings.hidden = true;
            if (!engine::sdl::Window::Open(settings, why)) {
                CopyError(made.error, why.empty() ? "no window" : why);
            }
            return made;
        },
        probe, error);
    if (ran && probe.error[0] != '\0') {
        error = probe.error;
    }
    return ran && probe.error[0] == '\0';
}

// One frame as the program shows it. Drawn, it waits until the GPU has finished the frame, so that the time
// is the frame's and not its queueing.
bool ShowFrame(Game& game, WindowSession* session) {
    if (!session) {
        game.Frame(kFrame);
        return true;
    }
    if (!session->Step(kFrame)) {
        return false;
    }
    if (auto* gl = dynamic_cast<engine::gl::GlDevice*>(game.runtime().Get<engine::RenderSystem>().device())) {
        gl->Finish();
    }
    return true;
}

// --------------------------------------------------------------------------------- Program, spawned

enum class ShaderCache { Fresh, Warm };

struct ProgramCase {
    std::string what;
    std::vector<std::string> options; // before --data-dir; "{shot}" stands for the run's screenshot file
    bool makesStore = true;
    bool screenshot = false;
    ShaderCache cache = ShaderCache::Fresh;
};

struct ProgramRun {
    double wallMs = 0.0;
    double cpuMs = 0.0;
    std::string error;
};

// Starts `program` in a directory of its own, with its output in a log there, and times it to its exit.
ProgramRun RunProgram(const fs::path& program, const ProgramCase& use, const fs::path& warmShaderCache) {
    bench::TempDir run("StartupBench");
    const fs::path data = run.path() / "data"; // made by the program, as on a first launch
    const fs::path shot = run.path() / "menu.png";
    const fs::path log = run.path() / "output.txt";
    const fs::path cache = use.cache == ShaderCache::Fresh ? run.path() / "shader-cache" : warmShaderCache;

    std::vector<std::string> args{program.string()};
    for (const std::string& option : use.options) {
        args.push_back(option == "{shot}" ? shot.string() : option);
    }
    if (use.makesStore) {
        args.insert(args.end(), {"--data-dir", data.string()});
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    const std::string prefix = std::string(kShaderCacheVariable) + "=";
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0) {
            variables.emplace_back(*entry);
        }
    }
    variables.push_back(prefix + cache.string());
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

    ProgramRun result;
    pid_t pid = -1;
    const Clock::time_point start = Clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.error = "cannot start " + program.string() + ": " + std::strerror(spawned);
        return result;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.wallMs = Milliseconds(start, Clock::now());
    result.cpuMs = 1e3 * (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                          1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec));

    std::error_code error;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.error = DescribeStatus(status) + ": " + LastLine(log);
    } else if (use.makesStore && !fs::exists(data / "spritzel.db", error)) {
        result.error = "no preference store was made in " + data.string();
    } else if (use.screenshot && (!fs::exists(shot, error) || fs::file_size(shot, error) == 0)) {
        result.error = "no screenshot was saved: " + LastLine(log);
    }
    return result;
}

void MeasureProgram(const fs::path& program, bool windows, int runs, const fs::path& warmShaderCache) {
    std::vector<ProgramCase> cases;
    cases.push_back(
        {.what = "--help: exec, linking and static setup only", .options = {"--help"}, .makesStore = false});
    cases.push_back({.what = "--headless --frames 1: setup and one menu frame, no window",
                     .options = {"--headless", "--frames", "1"}});
    if (windows) {
        for (const ShaderCache cache : {ShaderCache::Fresh, ShaderCache::Warm}) {
            const std::string shaders = cache == ShaderCache::Fresh ? "fresh" : "warm";
            cases.push_back({.what = "--frames 1: window, menu frame 1 shown, exit; " + shaders + " shaders",
                             .options = {"--frames", "1"},
                             .cache = cache});
            cases.push_back(
                {.what = "--screenshot --frames 1: frame 1 saved as PNG, exit; " + shaders + " shaders",
                 .options = {"--screenshot", "{shot}", "--frames", "1"},
                 .screenshot = true,
                 .cache = cache});
        }
    }
    // The discarded run fills the page cache and the warm shader cache.
    const ProgramCase& fullest = cases.back();
    if (const ProgramRun warmUp = RunProgram(program, fullest, warmShaderCache); !warmUp.error.empty()) {
        std::printf("\nthe program's runs are skipped: %s\n", warmUp.error.c_str());
        return;
    }
    std::vector<std::vector<double>> wall(cases.size());
    std::vector<std::vector<double>> cpu(cases.size());
    std::vector<std::string> errors(cases.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < cases.size(); ++i) { // case after case, so that drift spreads over all
            const ProgramRun result = RunProgram(program, cases[i], warmShaderCache);
            if (!result.error.empty()) {
                errors[i] = result.error;
                continue;
            }
            wall[i].push_back(result.wallMs);
            cpu[i].push_back(result.cpuMs);
        }
    }
    PrintHeader("the program, spawned: wall clock from exec to exit, ms (fresh --data-dir every run)");
    for (size_t i = 0; i < cases.size(); ++i) {
        PrintRow(cases[i].what, wall[i]);
    }
    PrintHeader("the same runs: CPU time of the process (user + system, every thread), ms");
    for (size_t i = 0; i < cases.size(); ++i) {
        PrintRow(cases[i].what, cpu[i]);
        if (!errors[i].empty()) {
            std::printf("    failed runs, the last: %s\n", errors[i].c_str());
        }
    }
}

// --------------------------------------------------------------------------- Cold start, in process

struct ColdStart {
    double setupMs = 0.0;     // command line, Game: data directory, store file, runtime, services, scenes
    double windowMs = 0.0;    // window, GL device, UI renderer (WindowSession::Open)
    double menuFrameMs = 0.0; // the menu's first frame, drawn, swapped and finished when there is a window
    double arenaMs = 0.0;     // LoadScene(level) from the menu to the end of the arena's first frame
    int arenaObjects = 0;
    char error[256] = {};
};

// The program's start up to its first frame, as main() and RunWindow go, then the menu's Play.
ColdStart StartCold(bool window, int level, const fs::path& dataDir) {
    ColdStart figures;
    const auto fail = [&figures](const std::string& why) {
        CopyError(figures.error, why);
        return figures;
    };
    const Clock::time_point start = Clock::now();
    std::string error;
    std::vector<std::string> args{"--frames", "1", "--data-dir", dataDir.string()};
    if (!window) {
        args.insert(args.begin(), "--headless");
    }
    const std::optional<CommandLine> options = ParseCommandLine(args, error);
    if (!options) {
        return fail(error);
    }
    Game game(*options, options->scene.value_or(content::kMainMenuScene));
    const Clock::time_point setUp = Clock::now();
    std::unique_ptr<WindowSession> session;
    if (window) {
        session = WindowSession::Open(game, false, std::nullopt, error);
        if (!session) {
            return fail(error);
        }
    }
    const Clock::time_point opened = Clock::now();
    if (!ShowFrame(game, session.get())) {
        return fail("the window closed in the first frame");
    }
    const Clock::time_point menuShown = Clock::now();
    engine::SceneRuntime& runtime = game.runtime();
    if (runtime.activeSceneIndex() != content::kMainMenuScene || runtime.time.frameCount() != 1) {
        return fail("the first frame was not the main menu's");
    }
    std::error_code missing;
    if (!fs::exists(dataDir / "spritzel.db", missing)) {
        return fail("no preference store was made in " + dataDir.string());
    }

    const Clock::time_point asked = Clock::now();
    runtime.LoadScene(level);
    if (!ShowFrame(game, session.get())) {
        return fail("the window closed while the arena loaded");
    }
    const Clock::time_point arenaShown = Clock::now();
    if (runtime.activeSceneIndex() != level || runtime.LoadPending()) {
        return fail("arena " + std::to_string(level) + " did not load (scene " +
                    std::to_string(runtime.activeSceneIndex()) + " is open)");
    }
    figures.setupMs = Milliseconds(start, setUp);
    figures.windowMs = Milliseconds(setUp, opened);
    figures.menuFrameMs = Milliseconds(opened, menuShown);
    figures.arenaMs = Milliseconds(asked, arenaShown);
    figures.arenaObjects = static_cast<int>(runtime.scene.ObjectCount());
    session.reset(); // as the program ends
    game.Shutdown();
    return figures;
}

struct ColdMode {
    std::string what;
    bool window = false;
    ShaderCache cache = ShaderCache::Fresh;
};

void MeasureColdStarts(bool windows, int runs, const std::vector<int>& levels,
                       const fs::path& warmShaderCache) {
    std::vector<ColdMode> modes{{"headless", false}};
    if (windows) {
        modes.push_back({"window, fresh shaders", true, ShaderCache::Fresh});
        modes.push_back({"window, warm shaders", true, ShaderCache::Warm});
    }
    PrintHeader("cold start in process (a forked copy of the bench per run: no exec or linking), ms");
    for (const ColdMode& mode : modes) {
        const auto once = [&](int level, ColdStart& figures, std::string& error) {
            bench::TempDir run("StartupBench");
            const fs::path cache =
                mode.cache == ShaderCache::Fresh ? run.path() / "shader-cache" : warmShaderCache;
            const bool ran = InChild(
                [&] {
                    setenv(kShaderCacheVariable, cache.c_str(), 1);
                    return StartCold(mode.window, level, run.path() / "data");
                },
                figures, error);
            if (ran && figures.error[0] != '\0') {
                error = figures.error;
            }
            return ran && figures.error[0] == '\0';
        };
        ColdStart figures;
        std::string error;
        if (!once(levels.front(), figures, error)) { // discarded: page cache, warm shader cache
            std::printf("%s: skipped: %s\n", mode.what.c_str(), error.c_str());
            continue;
        }
        std::vector<double> setup, window, menuFrame, total;
        std::map<int, std::vector<double>> arenas;
        std::map<int, int> objects;
        std::string lastError;
        for (int run = 0; run < runs; ++run) {
            for (const int level : levels) {
                if (!once(level, figures, error)) {
                    lastError = error;
                    continue;
                }
                setup.push_back(figures.setupMs);
                window.push_back(figures.windowMs);
                menuFrame.push_back(figures.menuFrameMs);
                total.push_back(figures.setupMs + figures.windowMs + figures.menuFrameMs);
                arenas[level].push_back(figures.arenaMs);
                objects[level] = figures.arenaObjects;
            }
        }
        const std::string& name = mode.what;
        PrintRow(name + ": setup: store, runtime, services, scenes, menu", setup);
        if (mode.window) {
            PrintRow(name + ": window, GL device and UI opened", window);
            PrintRow(name + ": first menu frame, drawn, swapped, finished", menuFrame);
            PrintRow(name + ": setup to first drawn menu frame", total);
        } else {
            PrintRow(name + ": first menu frame", menuFrame);
            PrintRow(name + ": setup to first menu frame", total);
        }
        for (const int level : levels) {
            PrintRow(name + ": then arena " + std::to_string(level) + ", first frame (" +
                         std::to_string(objects[level]) + " objects)",
                     arenas[level]);
        }
        if (!lastError.empty()) {
            std::printf("    failed runs, the last: %s\n", lastError.c_str());
        }
    }
}

// ------------------------------------------------------------------------------- Arena loads, warm

// Menu, then arena, again and again in one process, as a player goes from match to match: only the arena's
// load and first frame are timed; the menu frame before it is not.
void ArenaLoads(benchmark::State& state, int level, bool drawn) {
    bench::TempDir dir("StartupBench");
    CommandLine options;
    options.headless = !drawn;
    options.dataDir = dir.path() / "data";
    options.seed = 1;
    Game game(options, content::kMainMenuScene);
    std::unique_ptr<WindowSession> session;
    if (drawn) {
        std::string error;
        session = WindowSession::Open(game, false, std::nullopt, error);
        if (!session) {
            state.SkipWithError(("no window: " + error).c_str());
            return;
        }
    }
    engine::SceneRuntime& runtime = game.runtime();
    if (!runtime.HasScene(level)) {
        state.SkipWithError(("no arena " + std::to_string(level)).c_str());
        return;
    }
    for (auto _ : state) {
        runtime.LoadScene(content::kMainMenuScene);
        const bool menu = ShowFrame(game, session.get());
        const Clock::time_point start = Clock::now();
        runtime.LoadScene(level);
        const bool arena = ShowFrame(game, session.get());
        state.SetIterationTime(Milliseconds(start, Clock::now()) / 1e3);
        if (!menu || !arena) {
            state.SkipWithError("the window closed");
            break;
        }
        if (runtime.activeSceneIndex() != level) {
            state.SkipWithError(("arena " + std::to_string(level) + " did not load").c_str());
            break;
        }
    }
    state.counters["objects"] = static_cast<double>(runtime.scene.ObjectCount());
    if (drawn) {
        const engine::RenderStats& stats = runtime.Get<engine::RenderSystem>().stats();
        state.counters["draw_calls"] = stats.drawCalls;
        state.counters["ui_draw_calls"] = stats.uiDrawCalls;
    }
    session.reset();
}

// ------------------------------------------------------------------------------------------- Options

struct Options {
    int runs = 5;
    std::vector<int> levels{1, 60, 180};
    std::optional<fs::path> program;
};

std::optional<std::vector<int>> ParseLevels(const std::string& text) {
    std::vector<int> levels;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const int level = std::atoi(text.substr(at, comma - at).c_str());
        if (level <= 0) {
            return std::nullopt;
        }
        levels.push_back(level);
        at = comma + 1;
    }
    return levels.empty() ? std::nullopt : std::optional(levels);
}

// Takes this bench's own options out of argv and leaves the rest to Google Benchmark.
std::optional<Options> ParseOptions(int& argc, char** argv) {
    Options options;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--runs=")) {
            options.runs = std::atoi(arg.c_str() + 7);
            if (options.runs <= 0) {
                std::fprintf(stderr, "StartupBench: --runs needs a number above 0\n");
                return std::nullopt;
            }
        } else if (arg.starts_with("--levels=")) {
            const auto levels = ParseLevels(arg.substr(9));
            if (!levels) {
                std::fprintf(stderr, "StartupBench: --levels needs levels like 1,60,180\n");
                return std::nullopt;
            }
            options.levels = *levels;
        } else if (arg.starts_with("--program=")) {
            options.program = arg.substr(10);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return options;
}

// The build puts this bench in <build>/bench and the program in <build>.
fs::path DefaultProgram() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path("spritzel") : self.parent_path().parent_path() / "spritzel";
}

} // namespace

int main(int argc, char** argv) {
    engine::Log::SetEchoToStderr(false);
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        return EXIT_FAILURE;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return EXIT_FAILURE;
    }
    const bench::TempDir shared("StartupBench");
    const fs::path warmShaderCache = shared.path() / "shader-cache";

    Display display;
    bool windows = display.available();
    if (!windows) {
        std::printf("%s: skipping the windowed figures; the headless ones follow\n", display.why().c_str());
    } else if (std::string error; !WindowsOpen(error)) {
        windows = false;
        std::printf("no window opens on %s (%s): skipping the windowed figures; the headless ones follow\n",
                    display.name().c_str(), error.c_str());
    } else {
        std::printf("display %s%s, SDL video driver %s\n", display.name().c_str(),
                    display.ownXvfb() ? " (Xvfb started by the bench)" : "", display.driver().c_str());
    }

    const fs::path program = options->program.value_or(DefaultProgram());
    if (access(program.c_str(), X_OK) != 0) {
        std::printf("\nno program at %s (build the spritzel target, or pass --program=PATH): its runs are "
                    "skipped\n",
                    program.c_str());
    } else {
        MeasureProgram(program, windows, options->runs, warmShaderCache);
    }
    MeasureColdStarts(windows, options->runs, options->levels, warmShaderCache);

    // From here on this process opens windows itself: no more forks.
    setenv(kShaderCacheVariable, warmShaderCache.c_str(), 1);
    std::printf("\narena loads in one process, menu to arena again and again (warm shaders)\n");
    std::fflush(stdout);
    for (const int level : options->levels) {
        benchmark::RegisterBenchmark(("BM_ArenaLoadHeadless/" + std::to_string(level)).c_str(),
                                     [level](benchmark::State& state) { ArenaLoads(state, level, false); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        if (windows) {
            benchmark::RegisterBenchmark(("BM_ArenaLoadDrawn/" + std::to_string(level)).c_str(),
                                         [level](benchmark::State& state) { ArenaLoads(state, level, true); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
