# Makes the static site: puts the page beside the game and writes the service worker of this
# build (its id and the files it keeps for offline play).
#
#   cmake -DSITE=DIR -DVERSION=X.Y.Z [-DSOURCE=DIR] -P platform/web/make_site.cmake
#
# SITE already holds the game as emcc wrote it (skyvolley.js, skyvolley.wasm, skyvolley.data;
# built with --pre-js platform/web/pre.js) and the icons the art kit drew (icon-192.png,
# icon-512.png). The build's id is the version and a hash of every file the site serves, so
# any change to any of them makes a new worker and a new cache.

cmake_minimum_required(VERSION 3.25)

if(NOT SITE OR NOT VERSION)
  message(FATAL_ERROR "make_site.cmake: needs -DSITE=DIR -DVERSION=X.Y.Z")
endif()
if(NOT SOURCE)
  get_filename_component(SOURCE "${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)
endif()

set(page_files index.html page.js page.css manifest.webmanifest)
set(built_files skyvolley.js skyvolley.wasm skyvolley.data icon-192.png icon-512.png)

foreach(f IN LISTS page_files)
  configure_file("${SOURCE}/${f}" "${SITE}/${f}" COPYONLY)
endforeach()

set(served ${page_files} ${built_files})
list(SORT served)
set(hashes "")
set(listed "'./'")
foreach(f IN LISTS served)
  if(NOT EXISTS "${SITE}/${f}")
    message(FATAL_ERROR "make_site.cmake: ${SITE}/${f} is missing (the game and its icons are built first)")
  endif()
  file(SHA256 "${SITE}/${f}" h)
  string(APPEND hashes "${f} ${h}\n")
  string(APPEND listed ", '${f}'")
endforeach()
string(SHA256 build_hash "${hashes}")
string(SUBSTRING "${build_hash}" 0 16 build_hash)

set(SV_BUILD "${VERSION}-${build_hash}")
set(SV_FILES "${listed}")
configure_file("${SOURCE}/sw.js.in" "${SITE}/sw.js" @ONLY)
message(STATUS "site ${SITE}: build ${SV_BUILD}")
