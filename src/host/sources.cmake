# Host helpers tova's machine and tovacmd share: processes, descriptors, paths,
# the buffered output, line ends on input, the terminal's modes and the raw
# key read, text made fit for a terminal line.
set(TOVA_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/io.h
  ${CMAKE_CURRENT_LIST_DIR}/line_ends.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_ends.h
  ${CMAKE_CURRENT_LIST_DIR}/output_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_buffer.h
  ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paths.h
  ${CMAKE_CURRENT_LIST_DIR}/process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process.h
  ${CMAKE_CURRENT_LIST_DIR}/signals_held.cpp
  ${CMAKE_CURRENT_LIST_DIR}/signals_held.h
  ${CMAKE_CURRENT_LIST_DIR}/terminal_modes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_modes.h
  ${CMAKE_CURRENT_LIST_DIR}/terminal_modes_for_tests.h
  ${CMAKE_CURRENT_LIST_DIR}/terminal_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_text.h
)
