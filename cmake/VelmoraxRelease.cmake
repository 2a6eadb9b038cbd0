# The installed program and its release package.
#
# An install is one self-contained folder, "Velmorax/": the executable,
# Info.json, resources/, the media module in lib/ and the install marker, a file whose text is the
# bundle identifier. The marker is what lets the self-updater recognise a
# folder it may replace; a build tree has none, so it never updates itself.
#
#   cmake --install build --prefix /opt          → /opt/Velmorax/
#   cmake --build build --target velmorax_release_package
#                                                → build/release/Velmorax-<version>-<build>.tar.gz
#
# The package holds "Velmorax/" at its top; it is what the self-updater
# downloads and unpacks. cmake/VelmoraxRepackage.cmake makes a copy of a
# package that claims another version (for tests and release rehearsals).

if(NOT TARGET velmorax)
  return()
endif()

set(VELMORAX_RELEASE_DIR "${CMAKE_BINARY_DIR}/release")
set(VELMORAX_INSTALL_MARKER "${VELMORAX_RELEASE_DIR}/velmorax.install")
file(MAKE_DIRECTORY "${VELMORAX_RELEASE_DIR}")
file(CONFIGURE OUTPUT "${VELMORAX_INSTALL_MARKER}" CONTENT "com.velmorax.app\n")

install(TARGETS velmorax RUNTIME DESTINATION Velmorax)
install(TARGETS velmorax_media LIBRARY DESTINATION Velmorax/lib)
install(FILES "${VELMORAX_RUNTIME_DIR}/Info.json" "${VELMORAX_INSTALL_MARKER}" DESTINATION Velmorax)
install(DIRECTORY "${VELMORAX_RESOURCES_DIR}/" DESTINATION Velmorax/resources)

set(VELMORAX_RELEASE_PACKAGE
  "${VELMORAX_RELEASE_DIR}/Velmorax-${PROJECT_VERSION}-${VELMORAX_BUILD_NUMBER}.tar.gz")
add_custom_target(velmorax_release_package
  COMMAND "${CMAKE_COMMAND}"
    "-DBUILD_DIR=${CMAKE_BINARY_DIR}"
    "-DSTAGE=${VELMORAX_RELEASE_DIR}/stage"
    "-DOUTPUT=${VELMORAX_RELEASE_PACKAGE}"
    -P "${CMAKE_SOURCE_DIR}/cmake/VelmoraxPackage.cmake"
  BYPRODUCTS "${VELMORAX_RELEASE_PACKAGE}"
  COMMENT "Packing the release package ${VELMORAX_RELEASE_PACKAGE}"
  VERBATIM)
add_dependencies(velmorax_release_package velmorax)

# The generated artwork under resources/ goes into the package too: wait for
# every target its folders define.
velmorax_collect_targets("${CMAKE_SOURCE_DIR}/resources" resource_targets)
if(resource_targets)
  add_dependencies(velmorax_release_package ${resource_targets})
endif()

# The desktop entry and the icons. The install folder carries them in
# Velmorax/share (its entry starts "velmorax" from the PATH, so it survives a
# move or an update of the folder; the README says how to link them), and the
# prefix's own share/ gets them too, where desktops look for them
# (share/applications, share/icons/hicolor), with an entry that starts the
# installed executable by its full path.
install(DIRECTORY "${VELMORAX_SHARE_DIR}/icons" DESTINATION Velmorax/share)
install(DIRECTORY "${VELMORAX_SHARE_DIR}/icons" DESTINATION share)
install(CODE "
  set(template \"${VELMORAX_DESKTOP_TEMPLATE}\")
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(VELMORAX_DESKTOP_EXEC velmorax)
  set(VELMORAX_DESKTOP_TRYEXEC velmorax)
  message(STATUS \"Installing: \${root}/Velmorax/share/applications/velmorax.desktop\")
  configure_file(\"\${template}\" \"\${root}/Velmorax/share/applications/velmorax.desktop\" @ONLY)
  set(VELMORAX_DESKTOP_TRYEXEC \"\${CMAKE_INSTALL_PREFIX}/Velmorax/velmorax\")
  set(VELMORAX_DESKTOP_EXEC \"\${VELMORAX_DESKTOP_TRYEXEC}\")
  if(VELMORAX_DESKTOP_EXEC MATCHES \" \")
    set(VELMORAX_DESKTOP_EXEC \"\\\"\${VELMORAX_DESKTOP_EXEC}\\\"\")
  endif()
  message(STATUS \"Installing: \${root}/share/applications/velmorax.desktop\")
  configure_file(\"\${template}\" \"\${root}/share/applications/velmorax.desktop\" @ONLY)
")
