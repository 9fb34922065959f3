# cmake/web/WebSite.cmake: the spritzel program as a web page's script (spritzel.js, spritzel.wasm and the
# preloaded spritzel.data: the assets and the two UI fonts, at the paths the game reads them from), and
# the static site: web/index.html beside them in SPRITZEL_WEB_SITE_DIR.
set(SPRITZEL_WEB_SITE_DIR ${PROJECT_BINARY_DIR}/site CACHE PATH "Where the web build's static site is written")
find_path(SPRITZEL_FONT_DIR DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)

# The page starts the program itself (Module.callMain), once its options are read from the address.
set_target_properties(spritzel PROPERTIES SUFFIX ".js")
target_link_options(spritzel PRIVATE
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${SPRITZEL_FONT_DIR}/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
    "SHELL:--preload-file ${SPRITZEL_FONT_DIR}/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    "SHELL:-s INVOKE_RUN=0"
    "SHELL:-s ENVIRONMENT=web"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=callMain,ccall,FS,UTF8ToString"
    "SHELL:-s EXPORTED_FUNCTIONS=_main,_spritzel_web_back,_spritzel_web_page_hidden,_spritzel_web_query")
file(GLOB_RECURSE SPRITZEL_ASSET_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
set_property(TARGET spritzel APPEND PROPERTY LINK_DEPENDS ${SPRITZEL_ASSET_FILES})

set(site ${SPRITZEL_WEB_SITE_DIR})
add_custom_target(spritzel_web_site ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_BINARY_DIR}/spritzel.js ${PROJECT_BINARY_DIR}/spritzel.wasm
            ${PROJECT_BINARY_DIR}/spritzel.data ${PROJECT_SOURCE_DIR}/web/index.html ${site}
    DEPENDS spritzel ${PROJECT_SOURCE_DIR}/web/index.html
    COMMENT "Writing the web site to ${site}"
    VERBATIM)
