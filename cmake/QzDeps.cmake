# The cross-built dependencies (scripts/build-deps.sh) and Debian's mingw zlib, as targets.
if(NOT QZ_DEPS_PREFIX OR NOT EXISTS "${QZ_DEPS_PREFIX}/.complete")
  message(FATAL_ERROR "QZ_DEPS_PREFIX does not name a finished dependency build: '${QZ_DEPS_PREFIX}'")
endif()

set(ZLIB_USE_STATIC_LIBS ON)  # the programs ship without zlib1.dll
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(EXPAT REQUIRED)
find_package(wxWidgets 3.2 CONFIG REQUIRED COMPONENTS core base xml adv net)
find_package(yaml-cpp CONFIG REQUIRED)
find_package(GTest CONFIG REQUIRED)

add_library(qz::sqlite3 STATIC IMPORTED GLOBAL)
set_target_properties(qz::sqlite3 PROPERTIES
  IMPORTED_LOCATION "${QZ_DEPS_PREFIX}/lib/libsqlite3.a"
  INTERFACE_INCLUDE_DIRECTORIES "${QZ_DEPS_PREFIX}/include")

add_library(qz::boost INTERFACE IMPORTED GLOBAL)
set_target_properties(qz::boost PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${QZ_DEPS_PREFIX}/boost-include"
  INTERFACE_COMPILE_DEFINITIONS "BOOST_ALL_NO_LIB")

add_library(qz::boost_program_options STATIC IMPORTED GLOBAL)
set_target_properties(qz::boost_program_options PROPERTIES
  IMPORTED_LOCATION "${QZ_DEPS_PREFIX}/lib/libboost_program_options.a"
  INTERFACE_LINK_LIBRARIES qz::boost)

# A program's CMakeLists calls this before using the libraries it is built on: a missing one fails the
# configure with its name instead of leaving the program out.
function(qz_require_targets who)
  set(missing)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      list(APPEND missing ${target})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " names)
    message(FATAL_ERROR "${who} needs ${names}, which the build does not define")
  endif()
endfunction()
