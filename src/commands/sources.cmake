# The commands layer's sources, listed by name.
set(TOVA_COMMANDS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/attrib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/batch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/failure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_buffers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update.cpp
)
