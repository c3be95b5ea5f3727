# The render step on a fixture skin: what a picture's state, params, glyph and size fill into its source, and a
# placeholder without a value stopping the render with no picture left behind.
#   cmake -DRSVG=<rsvg-convert> -DPYTHON=<python3> -DWORK=<scratch folder> -P RenderPictureTest.cmake
cmake_minimum_required(VERSION 3.20)
set(fixture ${CMAKE_CURRENT_LIST_DIR}/render-fixture)
set(render ${CMAKE_CURRENT_LIST_DIR}/../../skin/RenderPicture.cmake)
file(REMOVE_RECURSE "${WORK}")
set(failures 0)
macro(fail text)
  message(STATUS "FAILED ${text}")
  math(EXPR failures "${failures} + 1")
endmacro()
# Fails unless text holds part.
macro(expect_in text part what)
  string(FIND "${text}" "${part}" at)
  if(at EQUAL -1)
    fail("${what}")
  endif()
endmacro()

function(render source params out result errors)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSKIN_DIR=${fixture} -DSOURCE=${source} "-DPARAMS=${params}" -DWIDTH=4
                          -DHEIGHT=3 -DOUT=${WORK}/out/${out} -DWORK=${WORK}/filled -DRSVG=${RSVG} -P ${render}
                  RESULT_VARIABLE code ERROR_VARIABLE text OUTPUT_QUIET)
  set(${result} ${code} PARENT_SCOPE)
  # CMake wraps its error messages where it likes.
  string(REGEX REPLACE "[ \n]+" " " text "${text}")
  set(${errors} "${text}" PARENT_SCOPE)
endfunction()

# The hover override, a param named like the script's own variables, words escaped, a token named by a param, the
# glyph filled in with the same state, the size and the size less one.
render(probe.svg "state=hover|text=a<b|glyph=dot|INK=$FILL" hover.png code errors)
if(NOT code EQUAL 0)
  fail("a complete picture renders: ${errors}")
endif()
file(READ "${WORK}/filled/hover.png.svg" filled)
string(REPLACE "\n" " " filled "${filled}")
foreach(part [[<rect width="3" height="2" fill="#222222"/>]] [[<rect width="1" height="1" fill="#222222"/>]]
             [[<g><circle r="1" fill="#222222"/>]] [[<text>a&lt;b</text>]] [[width="4" height="3"]])
  expect_in("${filled}" "${part}" "the filled source holds ${part}: ${filled}")
endforeach()
if(NOT EXISTS ${WORK}/out/hover.png)
  fail("the picture is written")
endif()

render(probe.svg "text=plain|glyph=dot" normal.png code errors)
file(READ "${WORK}/filled/normal.png.svg" filled)
expect_in("${filled}" [[fill="#111111"]] "without a state the normal token holds")
expect_in("${filled}" [[fill="#333333"]] "a token no param replaces keeps its value")

foreach(case "unfilled.svg|-|@nowhere@ has no value" "probe.svg|glyph=dot|@text@ has no value"
             "probe.svg|text=x|glyph=dot|INK=$NOWHERE|names no token" "probe.svg|=x|parameter without a name")
  string(REPLACE "|" ";" case "${case}")
  list(POP_BACK case message)
  list(POP_FRONT case source)
  list(JOIN case "|" params)
  if(params STREQUAL "-")
    set(params "")
  endif()
  render(${source} "${params}" broken.png code errors)
  if(code EQUAL 0)
    fail("${source} with '${params}' stops")
  endif()
  expect_in("${errors}" "${message}" "${source} with '${params}' says '${message}': ${errors}")
  if(EXISTS ${WORK}/out/broken.png)
    fail("${source} with '${params}' leaves no picture")
  endif()
endforeach()

# An icon holds its source at each size, largest first whatever order the sizes are listed in; the manifest's size
# must be the largest.
function(render_icon sizes size result errors)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSKIN_DIR=${fixture} -DSOURCE=square.svg -DPARAMS=sizes=${sizes}
                          -DWIDTH=${size} -DHEIGHT=${size} -DOUT=${WORK}/out/probe.ico -DWORK=${WORK}/filled
                          -DRSVG=${RSVG} -DPYTHON=${PYTHON} -P ${render}
                  RESULT_VARIABLE code ERROR_VARIABLE text OUTPUT_QUIET)
  set(${result} ${code} PARENT_SCOPE)
  string(REGEX REPLACE "[ \n]+" " " text "${text}")
  set(${errors} "${text}" PARENT_SCOPE)
endfunction()
render_icon("16,48,32" 48 code errors)
if(NOT code EQUAL 0)
  fail("an icon renders: ${errors}")
else()
  # The directory: type 1, three entries of 48, 32 and 16 px, each 32 bits per pixel.
  file(READ ${WORK}/out/probe.ico head LIMIT 54 HEX)
  set(sizeAndOffset "................")
  if(NOT head MATCHES "^0000010003003030000001002000${sizeAndOffset}2020000001002000${sizeAndOffset}1010000001002000")
    fail("the icon holds 48, 32 and 16 px images in that order: ${head}")
  endif()
endif()
file(REMOVE ${WORK}/out/probe.ico)
render_icon("48,32" 32 code errors)
expect_in("${errors}" "the manifest's size is the icon's largest" "an icon listed below its largest size stops: ${errors}")
if(EXISTS ${WORK}/out/probe.ico)
  fail("an icon listed below its largest size leaves no picture")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} failures")
endif()
