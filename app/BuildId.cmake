# app/BuildId.cmake: writes the build id header (commit, compiler, build type) at every build, touching
# the file only when the id changed, so a new commit is named without a full rebuild.
execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR NOT commit)
    set(commit "unknown")
endif()
string(REPLACE " " "_" id_words "${COMPILER}")
set(text "// Written by app/BuildId.cmake.\n#define SPRITZEL_BUILD_ID \"${commit}/${id_words}/${BUILD_TYPE}\"\n")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
endif()
