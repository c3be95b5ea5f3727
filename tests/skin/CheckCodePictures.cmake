# Every picture name that a program's code loads (a string literal ending in .png, .cur, .ico or .bmp) is in the
# skin's manifest for the folder that program reads, built into bin/<folder>, at the manifest's size; and every
# picture of the manifest is built at its size.
#   cmake -DROOT=<sources> -DMANIFEST=<manifest.tsv> -DBIN=<bin folder> -DRES=<skin/res folder>
#         -DAREAS=<dir>:<folder>,... -P this
# AREAS maps a code folder under ROOT to the picture folder its programs read, e.g. deskhub:Image,toolkit:Images;
# the folder's resource scripts (.rc) are checked against the pictures built in as resources (folder res).
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../../skin/SkinManifest.cmake)

set(problems 0)
macro(problem text)
  message(STATUS "PROBLEM ${text}")
  math(EXPR problems "${problems} + 1")
endmacro()

qz_skin_read_manifest("${MANIFEST}" pic)
math(EXPR last "${pic_COUNT} - 1")
foreach(i RANGE ${last})
  set(key "${pic_${i}_FOLDER}/${pic_${i}_NAME}")
  set(listed_${key} "${pic_${i}_WIDTH} x ${pic_${i}_HEIGHT}")
  set(built "${BIN}/${key}")
  if(pic_${i}_FOLDER STREQUAL "res")
    set(built "${RES}/${pic_${i}_NAME}")
  endif()
  qz_skin_picture_size("${built}" w h)
  if(w STREQUAL "")
    problem("${key}: listed in the manifest but not built")
  elseif(NOT "${w} x ${h}" STREQUAL listed_${key})
    problem("${key}: built ${w} x ${h}, the manifest says ${listed_${key}}")
  endif()
endforeach()

# The quoted picture names in the files matching globs, sorted, without repeats. A quoted
# "_suffix.png" is the end of a name the code builds from a prefix, not a name of its own.
function(picture_names_in outNames)
  file(GLOB_RECURSE sources ${ARGN})
  set(names "")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "\\.(png|cur|ico|bmp)\"")
    foreach(line IN LISTS lines)
      string(REGEX MATCHALL "\"[A-Za-z0-9][A-Za-z0-9_.-]*\\.(png|cur|ico|bmp)\"" found "${line}")
      foreach(quoted IN LISTS found)
        string(REPLACE "\"" "" name "${quoted}")
        list(APPEND names "${name}")
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  set(${outNames} "${names}" PARENT_SCOPE)
endfunction()

macro(check_names dir folder names)
  foreach(name IN LISTS ${names})
    if(NOT DEFINED "listed_${folder}/${name}")
      problem("${folder}/${name}: loaded by ${dir} but not in the manifest")
    endif()
  endforeach()
endmacro()

# The code loads from the folder of its area; its resource scripts name pictures built in as resources (res).
string(REPLACE "," ";" areas "${AREAS}")
foreach(area IN LISTS areas)
  if(NOT area MATCHES "^([^:]+):(Images?)$")
    message(FATAL_ERROR "AREAS: cannot read ${area}")
  endif()
  set(dir ${CMAKE_MATCH_1})
  set(folder ${CMAKE_MATCH_2})
  picture_names_in(code "${ROOT}/${dir}/*.cpp" "${ROOT}/${dir}/*.h")
  check_names(${dir} ${folder} code)
  picture_names_in(resources "${ROOT}/${dir}/*.rc")
  check_names(${dir} res resources)
  list(LENGTH code codeCount)
  list(LENGTH resources resourceCount)
  message(STATUS "${dir}: ${codeCount} picture names in the code, ${resourceCount} in its resources")
endforeach()

if(problems GREATER 0)
  message(FATAL_ERROR "${problems} problems with the skin")
endif()
