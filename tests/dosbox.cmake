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
add_executable(int21_logic_tests
  ${CMAKE_CURRENT_LIST_DIR}/dosbox/int21_logic_test.cpp
  ${CMAKE_SOURCE_DIR}/src/dos/int21/command_tail.cpp
  ${CMAKE_SOURCE_DIR}/src/dos/int21/divide64.cpp)
target_include_directories(int21_logic_tests PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(int21_logic_tests PRIVATE tova_test_support GTest::gtest_main)
gtest_discover_tests(int21_logic_tests DISCOVERY_TIMEOUT 60)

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

add_executable(dosbox_tests ${CMAKE_CURRENT_LIST_DIR}/dosbox/dosbox_test.cpp)
target_compile_definitions(dosbox_tests PRIVATE
  DOSBOX_PATH="${TOVA_DOSBOX}"
  RUN_DOSBOX="${CMAKE_CURRENT_LIST_DIR}/dosbox/run_dosbox.sh"
  EXPECTED_DIR="${CMAKE_CURRENT_LIST_DIR}/dosbox/expected"
  TOVA_COM_PATH="${TOVA_COM}"
  PROBE_COM_PATH="${TOVA_DOS_PROBE}")
target_link_libraries(dosbox_tests PRIVATE tova_test_support GTest::gtest_main)
add_dependencies(dosbox_tests tova_com tova_probe_com)
gtest_discover_tests(dosbox_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)

# The host build and TOVA.COM on the same key scripts in twin fixtures.
add_executable(dosbox_parity_tests ${CMAKE_CURRENT_LIST_DIR}/dosbox/parity_test.cpp)
target_compile_definitions(dosbox_parity_tests PRIVATE
  DOSBOX_PATH="${TOVA_DOSBOX}"
  RUN_DOSBOX="${CMAKE_CURRENT_LIST_DIR}/dosbox/run_dosbox.sh"
  TOVA_COM_PATH="${TOVA_COM}")
target_link_libraries(dosbox_parity_tests PRIVATE tova_test_support GTest::gtest_main)
add_dependencies(dosbox_parity_tests tova tovacmd tova_com)
gtest_discover_tests(dosbox_parity_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)

# TOVA.COM on FAT12 and FAT16 images built by the tests with dosfstools and
# mtools (the tests skip themselves when those are missing). Each case is
# a ctest entry of its own, so that they run side by side.
add_executable(dosbox_fat_image_tests
  ${CMAKE_CURRENT_LIST_DIR}/dosbox/fat_image_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dosbox/fat_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dosbox/fat_screen.cpp)
target_compile_definitions(dosbox_fat_image_tests PRIVATE
  RUN_DOSBOX="${CMAKE_CURRENT_LIST_DIR}/dosbox/run_dosbox.sh"
  TOVA_COM_PATH="${TOVA_COM}"
  PROBE_COM_PATH="${TOVA_DOS_PROBE}"
  LOG21_COM_PATH="${TOVA_DOS_LOG21}")
target_link_libraries(dosbox_fat_image_tests PRIVATE tova_test_support GTest::gtest_main)
add_dependencies(dosbox_fat_image_tests tova_com tova_probe_com tova_log21_com)
gtest_discover_tests(dosbox_fat_image_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)

# Search patterns typed at `w` on both builds: TOVA.COM on a FAT image and
# the host's tova on a folder of the same names, each against what DOS
# finds, worked out from the image's entries.
add_executable(dosbox_path_parity_tests
  ${CMAKE_CURRENT_LIST_DIR}/dosbox/path_parity_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dosbox/fat_image.cpp)
target_compile_definitions(dosbox_path_parity_tests PRIVATE
  RUN_DOSBOX="${CMAKE_CURRENT_LIST_DIR}/dosbox/run_dosbox.sh"
  TOVA_COM_PATH="${TOVA_COM}"
  LOG21_COM_PATH="${TOVA_DOS_LOG21}")
target_link_libraries(dosbox_path_parity_tests PRIVATE tova_test_support GTest::gtest_main)
add_dependencies(dosbox_path_parity_tests tova tovacmd tova_com tova_log21_com)
gtest_discover_tests(dosbox_path_parity_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
