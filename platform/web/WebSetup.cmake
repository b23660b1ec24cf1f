# The browser build's set-up, before any library is made (emcmake; Debian's emscripten).
# Exceptions are caught in the game (bad input to scripted play, number parsing), so they are
# on for every library, at compile and at link time.
add_compile_options(-fexceptions)
# Its library has only <experimental/coroutine>, which its compiler calls deprecated.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
set(TESSALINE_DESKTOP OFF CACHE BOOL "" FORCE)
set(TESSALINE_TESTS OFF CACHE BOOL "" FORCE)
set(TESSALINE_BENCH OFF CACHE BOOL "" FORCE)
# nlohmann-json and stb are header-only: the build sees those headers alone, never the rest of
# /usr/include, whose headers are for the desktop's C library.
set(web_include ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${web_include})
foreach(dir nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: install nlohmann-json3-dev and libstb-dev")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${web_include}/${dir} SYMBOLIC)
endforeach()
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${web_include})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
set(STB_INCLUDE_DIR ${web_include}/stb)
