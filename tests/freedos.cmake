# The FreeDOS package unpacked and checked; only where it is built.
if(NOT TARGET tova_freedos_zip)
  return()
endif()
add_test(NAME freedos_package
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/package/freedos_test.sh "${TOVA_FREEDOS_ZIP}" "${TOVA_COM}"
    ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${PROJECT_VERSION})
set_tests_properties(freedos_package PROPERTIES SKIP_RETURN_CODE 77)
