# cmake/web/WebBuild.cmake: what the web build (emscripten, from scripts/build-web) compiles and links
# every target with. Exceptions are WebAssembly's own (the JSON readers throw and their loaders catch);
# memory grows as a match needs it; no threads, so the page needs no cross-origin isolation.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s INITIAL_MEMORY=67108864")
