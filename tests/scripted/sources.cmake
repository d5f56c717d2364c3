# The scripted machine behind dos.h, listed by name: the core's tests and
# its fuzz targets link it in place of a real machine.
set(TOVA_SCRIPTED_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/scripted_dos.cpp
  ${CMAKE_SOURCE_DIR}/src/dos/command_tail.cpp
)
