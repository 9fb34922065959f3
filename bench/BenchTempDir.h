// bench/BenchTempDir.h: a directory of a benchmark's own under the system's temporary directory, removed
// with all it holds; a benchmark that cannot make one cannot run and says why.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <string_view>

namespace bench {

class TempDir {
public:
    // `program` names the benchmark in the directory's name and in the message.
    explicit TempDir(std::string_view program) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("spritzel-" + std::string(program) + "-XXXXXX"))
                .string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "%.*s: cannot make a temporary directory: %s\n",
                         static_cast<int>(program.size()), program.data(), std::strerror(errno));
            std::exit(EXIT_FAILURE);
        }
        mPath = pattern;
    }
    ~TempDir() {
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

} // namespace bench
