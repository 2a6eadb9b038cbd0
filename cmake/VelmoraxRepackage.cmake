# Script: makes a copy of a release package that claims another version.
# Rewrites CFBundleShortVersionString and CFBundleVersion in the copy's
# Info.json; PROGRAM, when given, replaces the executable.
#   cmake -DPACKAGE=<in.tar.gz> -DOUTPUT=<out.tar.gz> -DVERSION=1.2.0 -DBUILD=7
#         [-DPROGRAM=<file>] -P VelmoraxRepackage.cmake

foreach(var PACKAGE OUTPUT VERSION BUILD)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "VelmoraxRepackage.cmake needs -D${var}=...")
  endif()
endforeach()

set(work "${OUTPUT}.work")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
file(ARCHIVE_EXTRACT INPUT "${PACKAGE}" DESTINATION "${work}")

set(info "${work}/Velmorax/Info.json")
if(NOT EXISTS "${info}")
  message(FATAL_ERROR "${PACKAGE} holds no Velmorax/Info.json")
endif()
file(READ "${info}" json)
string(JSON json SET "${json}" CFBundleShortVersionString "\"${VERSION}\"")
string(JSON json SET "${json}" CFBundleVersion "\"${BUILD}\"")
file(WRITE "${info}" "${json}\n")

if(DEFINED PROGRAM AND NOT PROGRAM STREQUAL "")
  file(COPY_FILE "${PROGRAM}" "${work}/Velmorax/velmorax")
  file(CHMOD "${work}/Velmorax/velmorax"
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar czf "${OUTPUT}" Velmorax
  WORKING_DIRECTORY "${work}"
  RESULT_VARIABLE result)
file(REMOVE_RECURSE "${work}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Packing ${OUTPUT} failed (${result})")
endif()
