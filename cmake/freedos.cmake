# TOVA.ZIP: TOVA.COM as a FreeDOS package, the zip FreeDOS's package tools
# (FDINST, FDIMPLES, FDNPKG) install: APPINFO\TOVA.LSM, BIN\TOVA.COM and
# DOC\TOVA\ with the README and the licence as DOS text.
#   cmake --build build --target tova_freedos_zip
find_program(TOVA_ZIP zip)
find_program(TOVA_ICONV iconv)
if(NOT TOVA_ZIP OR NOT TOVA_ICONV)
  message(STATUS "zip or iconv not found: the FreeDOS package is left out")
  return()
endif()

# The release's date, as the changelog gives it.
set(TOVA_RELEASE_DATE 2026-12-20)
set(TOVA_FREEDOS_STAGE "${CMAKE_BINARY_DIR}/freedos")
set(TOVA_FREEDOS_ZIP "${CMAKE_BINARY_DIR}/TOVA.ZIP")
configure_file("${CMAKE_SOURCE_DIR}/packaging/tova.lsm.in" "${CMAKE_BINARY_DIR}/packaging/tova.lsm" @ONLY)
set(to_dos_text sh "${CMAKE_SOURCE_DIR}/packaging/freedos_text.sh")
add_custom_command(
  OUTPUT "${TOVA_FREEDOS_ZIP}"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${TOVA_FREEDOS_STAGE}" "${TOVA_FREEDOS_ZIP}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${TOVA_FREEDOS_STAGE}/APPINFO" "${TOVA_FREEDOS_STAGE}/BIN"
    "${TOVA_FREEDOS_STAGE}/DOC/TOVA"
  COMMAND ${to_dos_text} "${CMAKE_BINARY_DIR}/packaging/tova.lsm" "${TOVA_FREEDOS_STAGE}/APPINFO/TOVA.LSM"
  COMMAND "${CMAKE_COMMAND}" -E copy "${TOVA_COM}" "${TOVA_FREEDOS_STAGE}/BIN/TOVA.COM"
  COMMAND ${to_dos_text} "${CMAKE_SOURCE_DIR}/README.md" "${TOVA_FREEDOS_STAGE}/DOC/TOVA/README.TXT"
  COMMAND ${to_dos_text} "${CMAKE_SOURCE_DIR}/LICENSE" "${TOVA_FREEDOS_STAGE}/DOC/TOVA/LICENSE.TXT"
  # The release's date on every file, so that the same sources give the
  # same zip.
  COMMAND find "${TOVA_FREEDOS_STAGE}" -exec touch -d "${TOVA_RELEASE_DATE} 12:00:00" {} +
  COMMAND "${CMAKE_COMMAND}" -E chdir "${TOVA_FREEDOS_STAGE}" "${TOVA_ZIP}" -q -9 -r -k -X "${TOVA_FREEDOS_ZIP}"
    APPINFO BIN DOC
  DEPENDS "${TOVA_COM}" tova_com "${CMAKE_BINARY_DIR}/packaging/tova.lsm" "${CMAKE_SOURCE_DIR}/README.md"
    "${CMAKE_SOURCE_DIR}/LICENSE" "${CMAKE_SOURCE_DIR}/packaging/freedos_text.sh"
  COMMENT "FreeDOS: packing ${TOVA_FREEDOS_ZIP}"
  VERBATIM)
add_custom_target(tova_freedos_zip ALL DEPENDS "${TOVA_FREEDOS_ZIP}")
