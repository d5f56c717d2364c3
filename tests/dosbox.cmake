# TOVA.COM and the int 21h layer under DOSBox, headless, plus host tests of
# the layer's plain logic. Needs the DOS build (cmake/dos.cmake); the
# DOSBox runs skip themselves when dosbox is not installed.
if(NOT COMMAND tova_dos_compile)
  return()
endif()

# A small program of the layer alone, to prove it before the core.
tova_dos_compile(TOVA_DOS_PROBE_OBJECTS ${CMAKE_CURRENT_LIST_DIR}/dosbox/probe/probe.cpp)
set(TOVA_DOS_PROBE "${CMAKE_BINARY_DIR}/PROBE.COM")
tova_dos_link(tova_probe_com "${TOVA_DOS_PROBE}" ${TOVA_DOS_RUNTIME_OBJECTS} ${TOVA_DOS_PROBE_OBJECTS})

# The layer's host-testable parts, compiled for the host.
tova_test(int21_logic_tests
  SOURCES
    dosbox/int21_logic_test.cpp
    ${CMAKE_SOURCE_DIR}/src/dos/command_tail.cpp
    ${CMAKE_SOURCE_DIR}/src/dos/int21/divide64.cpp)

# LOG21.COM, the resident int 21h logger the image tests load before
# TOVA.COM.
tova_dos_compile(TOVA_DOS_LOG21_OBJECTS ${CMAKE_CURRENT_LIST_DIR}/dosbox/logger/log21.S)
set(TOVA_DOS_LOG21 "${CMAKE_BINARY_DIR}/LOG21.COM")
tova_dos_link(tova_log21_com "${TOVA_DOS_LOG21}" ${TOVA_DOS_LOG21_OBJECTS})

# Without dosbox the DOSBox tests are still built and skip themselves.
find_program(TOVA_DOSBOX NAMES dosbox)
if(NOT TOVA_DOSBOX)
  message(STATUS "dosbox not found: the DOSBox tests will be skipped")
  set(TOVA_DOSBOX "")
endif()

tova_test(dosbox_tests
  SOURCES dosbox/dosbox_test.cpp
  DEPENDS tova_com tova_probe_com
  DEFINITIONS
    DOSBOX_PATH="${TOVA_DOSBOX}"
    RUN_DOSBOX="${CMAKE_CURRENT_LIST_DIR}/dosbox/run_dosbox.sh"
    EXPECTED_DIR="${CMAKE_CURRENT_LIST_DIR}/dosbox/expected"
    TOVA_COM_PATH="${TOVA_COM}"
    PROBE_COM_PATH="${TOVA_DOS_PROBE}"
  PROPERTIES TIMEOUT 120)

# The host build and TOVA.COM on the same key scripts in twin fixtures.
tova_test(dosbox_parity_tests
  SOURCES dosbox/parity_test.cpp
  DEPENDS tova tovacmd tova_com
  DEFINITIONS
    DOSBOX_PATH="${TOVA_DOSBOX}"
    RUN_DOSBOX="${CMAKE_CURRENT_LIST_DIR}/dosbox/run_dosbox.sh"
    TOVA_COM_PATH="${TOVA_COM}"
  PROPERTIES TIMEOUT 120)

# TOVA.COM on FAT12 and FAT16 images built by the tests with dosfstools and
# mtools (the tests skip themselves when those are missing). Each case is
# a ctest entry of its own, so that they run side by side.
tova_test(dosbox_fat_image_tests
  SOURCES
    dosbox/fat_image_test.cpp
    dosbox/fat_image.cpp
    dosbox/fat_screen.cpp
  DEPENDS tova_com tova_probe_com tova_log21_com
  DEFINITIONS
    RUN_DOSBOX="${CMAKE_CURRENT_LIST_DIR}/dosbox/run_dosbox.sh"
    TOVA_COM_PATH="${TOVA_COM}"
    PROBE_COM_PATH="${TOVA_DOS_PROBE}"
    LOG21_COM_PATH="${TOVA_DOS_LOG21}"
  PROPERTIES TIMEOUT 120)

# Search patterns typed at `w` on both builds: TOVA.COM on a FAT image
# (under DOSBox, and on FreeDOS under QEMU) and the host's tova on a folder
# of the same names, each against what DOS finds, worked out from the
# image's entries.
tova_test(dosbox_path_parity_tests
  SOURCES
    dosbox/path_parity_test.cpp
    dosbox/fat_image.cpp
    freedos/freedos_machine.cpp
  DEPENDS tova tovacmd tova_com tova_log21_com
  DEFINITIONS
    FREEDOS_FLOPPY="${CMAKE_CURRENT_LIST_DIR}/freedos/boot-1440k.img"
    RUN_DOSBOX="${CMAKE_CURRENT_LIST_DIR}/dosbox/run_dosbox.sh"
    TOVA_COM_PATH="${TOVA_COM}"
    LOG21_COM_PATH="${TOVA_DOS_LOG21}"
  PROPERTIES TIMEOUT 120)

tova_test_sources_all_listed(dosbox)
