# Configures SOURCE_DIR afresh in SCRATCH_DIR with GENERATOR and builds the
# velmorax_generated target. Run with cmake -P.
foreach(var SOURCE_DIR SCRATCH_DIR GENERATOR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${SCRATCH_DIR}" -G "${GENERATOR}"
          -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORAX_BUILD_TESTS=OFF -DVELMORAX_BUILD_BENCH=OFF
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring with \"${GENERATOR}\" failed")
endif()

cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${SCRATCH_DIR}" --target velmorax_generated --parallel ${cores}
  RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building the generated files with \"${GENERATOR}\" failed")
endif()
file(REMOVE_RECURSE "${SCRATCH_DIR}")
