# The Debian package: `cpack -G DEB` in a build folder makes it from the install rules, so
# the package holds exactly what `cmake --install` installs. dpkg-shlibdeps computes the
# runtime dependencies from the programs' libraries. scripts/make-deb is the one command
# that configures, builds and packages.
set(CPACK_PACKAGE_NAME tavrimesh)
set(CPACK_PACKAGE_VENDOR "The Tavrimesh developers")
set(CPACK_PACKAGE_CONTACT "The Tavrimesh developers <developers@tavrimesh.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "school calculator with worked solutions")
# CPack puts the summary above this on the Description line itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A pupil types an expression or an equation; Tavrimesh answers and shows the
worked solution the way an exercise book does: numbered actions, steps,
written column arithmetic, exact fractions and mixed numbers, and quadratic
equations with the discriminant.

tavrimesh-cli solves from the command line, one expression or a whole
worksheet read line by line, with text or JSON output.")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tavrimesh.example/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
