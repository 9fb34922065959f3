# cmake/LibcxxCompat.cmake: where the C++ library lacks parts of C++20 the game uses (libc++ 13, which
# emscripten 3.1.6 ships and older Android NDKs and Xcodes have: no <coroutine>, no float to_chars or
# from_chars, no bit_cast), engine/compat/libcxx13 stands in front of its headers and adds them. Builds
# whose library has them (libstdc++ 12, libc++ 14 and later) see nothing of it.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([[
#include <bit>
#include <charconv>
#include <coroutine>
int main() {
    char text[32];
    float value = 0.5f;
    std::to_chars(text, text + sizeof text, value);
    std::from_chars(text, text + sizeof text, value);
    return std::bit_cast<int>(value) == 0 && std::suspend_never().await_ready() ? 1 : 0;
}
]] SPRITZEL_CXX_LIBRARY_HAS_CXX20_PARTS)
if(NOT SPRITZEL_CXX_LIBRARY_HAS_CXX20_PARTS)
    message(STATUS "C++ library without <coroutine>, float to_chars/from_chars or bit_cast: using engine/compat/libcxx13")
    include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/engine/compat/libcxx13)
    # clang 14 warns that it takes the coroutine types from std::experimental, which is what the stand-in does.
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
endif()
