# Script: installs the build into a staging prefix and packs its "Velmorax/"
# folder as a .tar.gz.
#   cmake -DBUILD_DIR=<build> -DSTAGE=<dir> -DOUTPUT=<file.tar.gz> -P VelmoraxPackage.cmake

foreach(var BUILD_DIR STAGE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "VelmoraxPackage.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${STAGE}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE}" --strip
  OUTPUT_QUIET
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Installing into ${STAGE} failed (${result})")
endif()
if(NOT EXISTS "${STAGE}/Velmorax/velmorax" OR NOT EXISTS "${STAGE}/Velmorax/velmorax.install"
   OR NOT EXISTS "${STAGE}/Velmorax/lib/velmorax_media.so")
  message(FATAL_ERROR "The staged install has no Velmorax/velmorax, no install marker or no media module")
endif()

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
set(partial "${OUTPUT}.part")
file(REMOVE "${partial}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar czf "${partial}" Velmorax
  WORKING_DIRECTORY "${STAGE}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Packing ${OUTPUT} failed (${result})")
endif()
file(RENAME "${partial}" "${OUTPUT}")
file(REMOVE_RECURSE "${STAGE}")
