# sv_web_page(TARGET [OUTPUT_NAME name] [SUFFIX .js|.html] [SHELL file] [DATA dir ...]
#             [OPTIONS option ...] [DEPENDS file ...])
#
# Links an executable target of the web build for a page: NAME.js and NAME.wasm (and NAME.html
# from SHELL with SUFFIX .html), and with DATA NAME.data holding each DATA folder at /<its name>
# of the page's file system (as it sits beside a native executable). The flags are the ones the
# sysroot was built with (sysroot.cmake); the page needs no special server headers (no threads,
# so no cross-origin isolation).
set(SV_WEB_DIR ${CMAKE_CURRENT_LIST_DIR})
function(sv_web_page target)
  cmake_parse_arguments(arg "" "OUTPUT_NAME;SUFFIX;SHELL" "DATA;OPTIONS;DEPENDS" ${ARGN})
  if(NOT arg_OUTPUT_NAME)
    set(arg_OUTPUT_NAME ${target})
  endif()
  if(NOT arg_SUFFIX)
    set(arg_SUFFIX .js)
  endif()
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${arg_OUTPUT_NAME} SUFFIX ${arg_SUFFIX})
  # SDL's web audio calls two JS library functions that emcc 3.1.6 does not include by itself;
  # their names start with '$', which CMake would mangle in a link option.
  set(rsp ${SV_WEB_DIR}/sdl_audio.rsp)
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web "@${rsp}" ${arg_OPTIONS})
  set(deps ${rsp} ${arg_DEPENDS})
  if(arg_SUFFIX STREQUAL ".html")
    if(NOT arg_SHELL)
      set(arg_SHELL ${SV_WEB_DIR}/shell.html)
    endif()
    # emcc 3.1.6 crashes minifying the page's HTML in an optimised link.
    target_link_options(${target} PRIVATE -sMINIFY_HTML=0 "SHELL:--shell-file ${arg_SHELL}")
    list(APPEND deps ${arg_SHELL})
  endif()
  foreach(dir ${arg_DATA})
    get_filename_component(name ${dir} NAME)
    target_link_options(${target} PRIVATE "SHELL:--preload-file ${dir}@/${name}")
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${deps})
endfunction()
