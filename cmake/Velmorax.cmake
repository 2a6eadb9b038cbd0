# Shared build helpers.

set(VELMORAX_STRICT OFF)
if("$ENV{CI}" STREQUAL "true")
  set(VELMORAX_STRICT ON)
endif()

# Warnings on everywhere; errors on CI.
function(velmorax_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VELMORAX_STRICT)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One static library per layer, built from the .cpp/.h files of its folder.
#   velmorax_add_layer(model DEPS Qt6::Core Qt6::Gui)
# makes target velmorax_model, includable as "model/Foo.h".
function(velmorax_add_layer layer)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT sources)
    # A layer whose first code has not arrived yet.
    add_library(velmorax_${layer} INTERFACE)
    target_include_directories(velmorax_${layer} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(velmorax_${layer} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(velmorax_${layer} STATIC ${sources})
  target_include_directories(velmorax_${layer} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(velmorax_${layer} PUBLIC ${ARG_DEPS})
  velmorax_warnings(velmorax_${layer})
endfunction()

# Adds every direct subfolder of DIR that has a CMakeLists.txt.
function(velmorax_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_SOURCE_DIR}/${dir}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# Every target defined in DIR and the folders below it, into OUT.
function(velmorax_collect_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    velmorax_collect_targets("${child}" child_targets)
    list(APPEND targets ${child_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# A QtTest executable registered with CTest.
#   velmorax_add_test(NAME model_geometry SOURCES a.cpp LIBS velmorax_model [X11])
# X11 suites run against the real X server that scripts/test starts (DISPLAY);
# all others run on the offscreen platform. X11 suites never run concurrently.
# OWN_DESKTOP suites start an X server and window manager of their own in
# main() (tests/support/OwnDesktop.h), so they may run beside the others.
function(velmorax_add_test)
  cmake_parse_arguments(ARG "X11;OWN_DESKTOP" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  set_target_properties(${ARG_NAME} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/bin")
  target_link_libraries(${ARG_NAME} PRIVATE Qt6::Test velmorax_testsupport ${ARG_LIBS})
  # Every wait for an event gets a generous deadline (see the header).
  target_compile_options(${ARG_NAME} PRIVATE
    "SHELL:-include ${CMAKE_SOURCE_DIR}/tests/support/GenerousWaits.h")
  velmorax_warnings(${ARG_NAME})
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  set(env
    "QT_MEDIA_BACKEND=ffmpeg"
    "VELMORAX_RUNTIME_DIR=${VELMORAX_RUNTIME_DIR}"
    "VELMORAX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(ARG_OWN_DESKTOP)
    set_tests_properties(${ARG_NAME} PROPERTIES LABELS "x11")
  elseif(ARG_X11)
    # Without an X server the suite falls back to offscreen and skips its X11 cases.
    list(APPEND env "QT_QPA_PLATFORM=xcb\\;offscreen")
    set_tests_properties(${ARG_NAME} PROPERTIES LABELS "x11" RESOURCE_LOCK "xserver")
  else()
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
    set_tests_properties(${ARG_NAME} PROPERTIES LABELS "offscreen")
  endif()
  set(timeout 300)
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  endif()
  set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${timeout})
endfunction()
