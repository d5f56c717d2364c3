# The host DOS machine behind dos.h.
set(TOVA_POSIX_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/console_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_output.h
  ${CMAKE_CURRENT_LIST_DIR}/error_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/find.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_sequences.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_sequences.h
  ${CMAKE_CURRENT_LIST_DIR}/process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_size.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_size.h
  ${CMAKE_CURRENT_LIST_DIR}/terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal.h
)
