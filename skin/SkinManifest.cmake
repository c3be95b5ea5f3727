# Reading the skin's manifest (manifest.tsv beside this file) and the size of a rendered PNG. Used by the render
# step (CMakeLists.txt, RenderPicture.cmake) and by the checks over the code (tests/skin).
#
# manifest.tsv: one picture per line, seven fields separated by tabs; "#" starts a comment line.
#   name      file name the programs load, e.g. nav_hover.png
#   folder    Image (beside deskhub and tilehost), Images (beside share's module: toolkit, manager) or res
#             (built into a program as a resource, from the build's skin/res folder)
#   width     pixels
#   height    pixels
#   source    SVG source in skin/src
#   params    key=value pairs separated by "|", or "-": state=hover, glyph=<file in skin/glyphs>, words...; a
#             cursor (.cur) needs its hot spot hx and hy, an icon (.ico) its sizes (sizes=48,32,16, the largest
#             being width and height)
#   programs  the programs that show it, separated by ","

# Sets <prefix>_COUNT and, for i from 0, <prefix>_<i>_NAME, _FOLDER, _WIDTH, _HEIGHT, _SOURCE, _PARAMS, _PROGRAMS
# in the caller's scope. A malformed line stops with its line number.
function(qz_skin_read_manifest manifest prefix)
  file(STRINGS "${manifest}" lines ENCODING UTF-8)
  set(count 0)
  set(lineNo 0)
  foreach(line IN LISTS lines)
    math(EXPR lineNo "${lineNo} + 1")
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    string(REPLACE "\t" ";" fields "${line}")
    list(LENGTH fields n)
    if(NOT n EQUAL 7)
      message(FATAL_ERROR "${manifest}:${lineNo}: ${n} fields, 7 expected: ${line}")
    endif()
    list(GET fields 0 name)
    list(GET fields 1 folder)
    list(GET fields 2 width)
    list(GET fields 3 height)
    list(GET fields 4 source)
    list(GET fields 5 params)
    list(GET fields 6 programs)
    if(NOT folder MATCHES "^(Images?|res)$" OR NOT width MATCHES "^[1-9][0-9]*$" OR NOT height MATCHES "^[1-9][0-9]*$"
       OR NOT name MATCHES "^[A-Za-z0-9_.-]+\\.(png|cur|ico|bmp)$")
      message(FATAL_ERROR "${manifest}:${lineNo}: bad name, folder or size: ${line}")
    endif()
    if(params STREQUAL "-")
      set(params "")
    endif()
    foreach(field NAME FOLDER WIDTH HEIGHT SOURCE PARAMS PROGRAMS)
      string(TOLOWER ${field} var)
      set(${prefix}_${count}_${field} "${${var}}" PARENT_SCOPE)
    endforeach()
    math(EXPR count "${count} + 1")
  endforeach()
  set(${prefix}_COUNT ${count} PARENT_SCOPE)
endfunction()

# Width and height of a PNG, icon, cursor or bitmap file from its header (an icon's or cursor's first image); all
# empty when the file is none of them.
function(qz_skin_picture_size file outWidth outHeight)
  set(${outWidth} "" PARENT_SCOPE)
  set(${outHeight} "" PARENT_SCOPE)
  if(NOT EXISTS "${file}")
    return()
  endif()
  file(READ "${file}" head LIMIT 26 HEX)
  if(head MATCHES "^89504e470d0a1a0a........49484452(........)(........)")
    math(EXPR w "0x${CMAKE_MATCH_1}")
    math(EXPR h "0x${CMAKE_MATCH_2}")
  elseif(head MATCHES "^0000(01|02)00(0[1-9a-f]00)(..)(..)")
    # An icon or cursor directory's first entry; 0 stands for 256.
    math(EXPR w "0x${CMAKE_MATCH_3}")
    math(EXPR h "0x${CMAKE_MATCH_4}")
    if(w EQUAL 0)
      set(w 256)
    endif()
    if(h EQUAL 0)
      set(h 256)
    endif()
  elseif(head MATCHES "^424d................................(..)(..)(..)(..)(..)(..)(..)(..)")
    # A bitmap's info header, little-endian; the files we write are bottom-up, so the height is positive.
    math(EXPR w "0x${CMAKE_MATCH_4}${CMAKE_MATCH_3}${CMAKE_MATCH_2}${CMAKE_MATCH_1}")
    math(EXPR h "0x${CMAKE_MATCH_8}${CMAKE_MATCH_7}${CMAKE_MATCH_6}${CMAKE_MATCH_5}")
  else()
    return()
  endif()
  set(${outWidth} ${w} PARENT_SCOPE)
  set(${outHeight} ${h} PARENT_SCOPE)
endfunction()
