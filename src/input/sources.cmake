# The input layer's sources, listed by name.
set(TOVA_INPUT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/keys.cpp
)
