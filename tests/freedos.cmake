# The FreeDOS package unpacked and checked; only where it is built.
if(TARGET tova_freedos_zip)
  add_test(NAME freedos_package
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/package/freedos_test.sh "${TOVA_FREEDOS_ZIP}" "${TOVA_COM}"
      ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${PROJECT_VERSION})
  set_tests_properties(freedos_package PROPERTIES SKIP_RETURN_CODE 77)
endif()

# TOVA.COM on the FreeDOS kernel under QEMU, from the boot floppy kept in
# tests/freedos (the tests skip themselves without qemu-system-i386).
if(NOT COMMAND tova_dos_compile)
  return()
endif()
set(TOVA_FREEDOS_DEFINITIONS
  TOVA_COM_PATH="${TOVA_COM}"
  FREEDOS_FLOPPY="${CMAKE_CURRENT_LIST_DIR}/freedos/boot-1440k.img")
set(TOVA_FREEDOS_MACHINE freedos/freedos_machine.cpp dosbox/fat_image.cpp)

# The parity key scripts on FreeDOS against the host's tova.
tova_test(freedos_parity_tests
  SOURCES freedos/freedos_parity_test.cpp ${TOVA_FREEDOS_MACHINE}
  DEPENDS tova tovacmd tova_com
  DEFINITIONS ${TOVA_FREEDOS_DEFINITIONS}
  PROPERTIES TIMEOUT 120)

# tovacmd against FreeCOM: a table of command lines, one boot for all.
tova_test(freedos_freecom_tests
  SOURCES freedos/freecom_test.cpp ${TOVA_FREEDOS_MACHINE}
  DEPENDS tovacmd
  DEFINITIONS ${TOVA_FREEDOS_DEFINITIONS}
  PROPERTIES TIMEOUT 300)

tova_test_sources_all_listed(freedos)
