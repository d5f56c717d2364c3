# The base layer's sources, listed by name.
set(TOVA_BASE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dos_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text.cpp
)
