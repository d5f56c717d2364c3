# A plain install and the Debian package built with CPack, each run
# through a copy batch. Left out where
# the Debian tools it needs are missing.
find_program(TOVA_DPKG_DEB dpkg-deb)
find_program(TOVA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT TOVA_DPKG_DEB OR NOT TOVA_DPKG_SHLIBDEPS)
  message(STATUS "dpkg-deb or dpkg-shlibdeps not found: the package test is left out")
  return()
endif()

# Without lintian the test checks the rest and is then skipped.
find_program(TOVA_LINTIAN lintian)
if(NOT TOVA_LINTIAN)
  set(TOVA_LINTIAN "")
endif()
add_test(NAME package_deb
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/package/package_test.sh
    ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR} "${TOVA_LINTIAN}")
# CPack builds the tree before it packages it; nothing else may run
# binaries that could be relinked under it.
set_tests_properties(package_deb PROPERTIES RUN_SERIAL TRUE TIMEOUT 600 SKIP_RETURN_CODE 77)
