# Encodes the sounds that the baker wrote as WAVs (sv_bake_assets --sounds-wav) into Ogg Vorbis
# in the assets folder, where vorbis-tools' oggenc is installed (content/CMakeLists.txt):
#
#   cmake -DOGGENC=FILE -DWAVS=DIR -DSOUNDS=DIR -DSONGS=GameMusic,MenuMusic -P encode_sounds.cmake
#   cmake -DSOUNDS=DIR -P encode_sounds.cmake     (no encoder: removes the Ogg files of a
#                                                  build that had one, as the WAVs are there)
#
# The songs at quality 3 (a tenth of the WAV); the effects at 5, as short, sharp-edged sounds
# lose their attacks at lower qualities (a fifth of the WAV; same length, loudness within
# 0.1 dB). A sound whose Ogg file is not under two thirds of its WAV stays WAV: the shortest
# clicks, where the stream's own headers (some 4 KB) are most of it and decoding it would cost
# the game more than reading its WAV. Each stream's serial is its place in the names' order,
# so a rebuild gives the same bytes. Of each sound, the file the game is not to read is
# removed from SOUNDS (it reads the Ogg file first).

cmake_minimum_required(VERSION 3.25)

if(NOT SOUNDS)
  message(FATAL_ERROR "encode_sounds.cmake: needs -DSOUNDS=DIR")
endif()
if(NOT OGGENC)
  file(GLOB stale "${SOUNDS}/*.ogg")
  if(stale)
    file(REMOVE ${stale})
  endif()
  return()
endif()
string(REPLACE "," ";" songs "${SONGS}")
file(GLOB wavs "${WAVS}/*.wav")
list(SORT wavs)
if(NOT wavs)
  message(FATAL_ERROR "encode_sounds.cmake: no WAV in '${WAVS}'")
endif()
set(serial 0)
foreach(wav IN LISTS wavs)
  get_filename_component(name "${wav}" NAME_WE)
  math(EXPR serial "${serial} + 1")
  set(quality 5)
  if(name IN_LIST songs)
    set(quality 3)
  endif()
  execute_process(
    COMMAND "${OGGENC}" -Q -q ${quality} --serial ${serial} -o "${SOUNDS}/${name}.ogg" "${wav}"
    RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE "${SOUNDS}/${name}.ogg")
    message(FATAL_ERROR "encode_sounds.cmake: ${OGGENC} could not encode ${wav}")
  endif()
  file(SIZE "${wav}" wav_bytes)
  file(SIZE "${SOUNDS}/${name}.ogg" ogg_bytes)
  math(EXPR ogg_thirds "${ogg_bytes} * 3")
  math(EXPR wav_two_thirds "${wav_bytes} * 2")
  if(ogg_thirds LESS wav_two_thirds)
    file(REMOVE "${SOUNDS}/${name}.wav")
  else()
    file(REMOVE "${SOUNDS}/${name}.ogg")
    file(COPY_FILE "${wav}" "${SOUNDS}/${name}.wav")
  endif()
endforeach()
