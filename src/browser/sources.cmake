# The browser layer's sources, listed by name.
set(TOVA_BROWSER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/browse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/browser_commands.cpp
)
