# The browser build (emscripten), part one: settings every target of the tree is compiled with.
set(SHAQI_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
# Emscripten's libc++ keeps the coroutine support under std::experimental.
include_directories(BEFORE SYSTEM ${SHAQI_WEB_DIR}/compat)
# clang warns that it finds them there (through those names) at every coroutine.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# The JSON reader and the command line report bad input by throwing; the page catches it as the
# desktop build does.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# SDL2_image decodes PNG with its built-in reader here, yet its package file still asks for libpng.
if(NOT TARGET PNG::PNG)
  add_library(PNG::PNG INTERFACE IMPORTED)
endif()
# The libraries are built static only; their packages then name the targets *-static.
foreach(lib SDL2 SDL2_image SDL2_ttf SDL2_mixer)
  find_package(${lib} CONFIG REQUIRED)
  if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()
