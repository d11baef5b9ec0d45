# The desktop entry and the icon, installed where desktops look for them
# (share/applications/, share/icons/hicolor/), and the Debian package built from
# the install by CPack (cpack -G DEB in the build folder).

set(veroz_desktop_dir ${PROJECT_SOURCE_DIR}/resources/desktop)
install(FILES ${veroz_desktop_dir}/veroz.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon is drawn at 32x32; the larger hicolor sizes are scaled from it at
# build time.
set(veroz_icon ${PROJECT_SOURCE_DIR}/resources/icons/_VerozIcon.png)
set(veroz_icon_dir ${PROJECT_BINARY_DIR}/share/icons/hicolor)
install(FILES ${veroz_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
        RENAME veroz.png)
add_executable(vzscaleicon ${veroz_desktop_dir}/scaleicon.cpp)
target_link_libraries(vzscaleicon PRIVATE Qt6::Gui)
veroz_warnings(vzscaleicon)
set(veroz_icons)
foreach(size 48 64 128)
  set(icon ${veroz_icon_dir}/${size}x${size}/apps/veroz.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${veroz_icon_dir}/${size}x${size}/apps
    COMMAND vzscaleicon ${veroz_icon} ${icon} ${size}
    DEPENDS vzscaleicon ${veroz_icon}
    VERBATIM)
  list(APPEND veroz_icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(veroz_icons ALL DEPENDS ${veroz_icons})
# The program built on its own can be installed as well.
add_dependencies(veroz veroz_icons)

# The documentation: the licences (a machine-readable copyright file), the
# changelog and the manual page, compressed as Debian keeps them.
set(veroz_package_dir ${PROJECT_SOURCE_DIR}/resources/package)
set(veroz_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/veroz)
install(FILES ${veroz_package_dir}/copyright DESTINATION ${veroz_doc_dir})
# The changelog's latest entry is of this version.
file(STRINGS ${veroz_package_dir}/changelog veroz_changelog_top LIMIT_COUNT 1)
if(NOT veroz_changelog_top MATCHES "^veroz \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "resources/package/changelog begins with \"${veroz_changelog_top}\", "
                      "not with an entry of version ${PROJECT_VERSION}")
endif()
set(veroz_docs)
foreach(doc changelog veroz.1)
  set(gz ${PROJECT_BINARY_DIR}/share/doc/${doc}.gz)
  add_custom_command(
    OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -DIN=${veroz_package_dir}/${doc} -DOUT=${gz}
            -P ${CMAKE_CURRENT_LIST_DIR}/VerozGzip.cmake
    DEPENDS ${veroz_package_dir}/${doc} ${CMAKE_CURRENT_LIST_DIR}/VerozGzip.cmake
    VERBATIM)
  list(APPEND veroz_docs ${gz})
endforeach()
add_custom_target(veroz_docs ALL DEPENDS ${veroz_docs})
add_dependencies(veroz veroz_docs)
install(FILES ${PROJECT_BINARY_DIR}/share/doc/changelog.gz DESTINATION ${veroz_doc_dir})
install(FILES ${PROJECT_BINARY_DIR}/share/doc/veroz.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package installs under /usr. The planet library's compiled-in ephemeris
# directory follows the configured prefix, so a package build is configured
# with CMAKE_INSTALL_PREFIX=/usr.
# The project has no mail host of its own: its address is under the reserved
# top-level domain .invalid, which never resolves. A distributor names itself.
set(VEROZ_PACKAGE_CONTACT "Vaduzadi developers <veroz@veroz.invalid>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGE_NAME veroz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VEROZ_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Vaduzadi, a desktop astrology program")
set(CPACK_PACKAGE_DESCRIPTION
    "Records persons and places, computes natal, transit and synastry horoscopes\n\
with its own planet library (libzerovez), draws chart wheels and prints\n\
reports with interpretation texts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
configure_file(${CMAKE_CURRENT_LIST_DIR}/VerozPackageCheck.cmake.in
               ${PROJECT_BINARY_DIR}/VerozPackageCheck.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/VerozPackageCheck.cmake)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Liberation stands in for the faces of the printed reports and the chart
# texts when present; DejaVu is the fallback of every face.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
find_program(VEROZ_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VEROZ_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # The Qt 6, C and C++ run-time libraries the program and the planet library link.
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4),"
         " libqt6network6 (>= 6.4), libcups2 (>= 2.4),"
         " libstdc++6 (>= 12), libgcc-s1, libc6 (>= 2.34)")
endif()
include(CPack)
