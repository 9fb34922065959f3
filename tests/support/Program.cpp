// tests/support/Program.cpp: running the game binary from tests.
#include "support/Program.h"

#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace test {

namespace {
// A single quote cannot be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'. Everything else reaches the program
// literally, spaces and dollar signs included.
std::string Quote(const std::string& text) {
    std::string quoted(1, '\'');
    for (const char c : text) {
        if (c == '\'') {
            quoted.append("'\\''");
        } else {
            quoted.push_back(c);
        }
    }
    quoted.push_back('\'');
    return quoted;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

ProgramRun Run(const std::vector<std::string>& args, const TempDir& scratch,
               const std::vector<std::string>& env = {}) {
    // `env` takes the leading NAME=value words as settings and the first other word as the
    // program, so the entries must come before the binary.
    std::string command = "env";
    for (const std::string& entry : env) {
        command.append(" ").append(Quote(entry));
    }
    command.append(" ").append(Quote(SPRITZEL_BINARY));
    for (const std::string& arg : args) {
        command.append(" ").append(Quote(arg));
    }
    command.append(" > ").append(Quote((scratch / "out").string()));
    command.append(" 2> ").append(Quote((scratch / "err").string())).append(" < /dev/null");
    ProgramRun run;
    const int raw = std::system(command.c_str());
    // `system` returns a wait status, not the exit code. Anything but a normal exit, including a
    // failure to start the shell, is reported as -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(scratch / "out");
    run.err = ReadFile(scratch / "err");
    return run;
}
} // namespace

std::vector<nlohmann::json> ProgramRun::Lines() const {
    std::vector<nlohmann::json> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
        // Blank lines are skipped because `parse` throws on empty input, as it does on any line
        // that is not JSON.
        if (!line.empty()) {
            lines.push_back(nlohmann::json::parse(line));
        }
    }
    return lines;
}

ProgramRun RunScript(const std::string& script, const std::vector<std::string>& args,
                     const std::vector<std::string>& env) {
    TempDir scratch;
    const auto scriptPath = scratch / "scenario.txt";
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before the program starts.
    std::ofstream(scriptPath) << script;
    std::vector<std::string> all = {"--headless", "--script", scriptPath.string()};
    all.insert(all.end(), args.begin(), args.end());
    return Run(all, scratch, env);
}

ProgramRun RunProgram(const std::vector<std::string>& args) {
    TempDir scratch;
    return Run(args, scratch);
}

} // namespace test
