# The web build's libraries, from the sysroot that tools/web/build_sysroot.sh made, as imported
# targets under the names the native build's find_package() calls give. The libraries are
# named by path: emscripten's own SDL2 config and -lSDL2_mixer would have emcc fetch its ports.
set(SKYVOLLEY_WEB_SYSROOT "" CACHE PATH "The sysroot of tools/web/build_sysroot.sh")
if(NOT EXISTS "${SKYVOLLEY_WEB_SYSROOT}/.complete")
  message(FATAL_ERROR "SKYVOLLEY_WEB_SYSROOT='${SKYVOLLEY_WEB_SYSROOT}' is not a built sysroot: "
    "run tools/web/build_sysroot.sh (make web does) and pass the path it prints")
endif()
set(sv_root ${SKYVOLLEY_WEB_SYSROOT})

# sv_web_import(TARGET FILE [INCLUDES dir...] [LINK target...])
function(sv_web_import target file)
  cmake_parse_arguments(arg "" "" "INCLUDES;LINK" ${ARGN})
  if(NOT EXISTS ${sv_root}/lib/${file})
    message(FATAL_ERROR "${sv_root}/lib/${file} missing: rebuild the sysroot")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${sv_root}/lib/${file}
    INTERFACE_INCLUDE_DIRECTORIES "${sv_root}/include;${arg_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${arg_LINK}")
endfunction()

sv_web_import(ZLIB::ZLIB libz.a)
sv_web_import(PNG::PNG libpng16.a LINK ZLIB::ZLIB)
sv_web_import(Freetype::Freetype libfreetype.a INCLUDES ${sv_root}/include/freetype2)
# Includes as sdl2-config gives them: <SDL.h> and <SDL2/SDL.h> both work.
sv_web_import(SDL2::SDL2 libSDL2.a INCLUDES ${sv_root}/include/SDL2)
sv_web_import(SDL2_ttf::SDL2_ttf libSDL2_ttf.a LINK SDL2::SDL2 Freetype::Freetype)
sv_web_import(SDL2_mixer::SDL2_mixer libSDL2_mixer.a LINK SDL2::SDL2)
sv_web_import(box2d::box2d libbox2d.a)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${sv_root}/include)
# The web build has no threads (browser threads need cross-origin isolation).
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# The flags every library of the sysroot was built with: one way of C++ exceptions in a link.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
