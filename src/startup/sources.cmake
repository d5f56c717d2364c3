# The startup layer's sources, listed by name.
set(TOVA_STARTUP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
)
# The program entry, kept apart so that tests link the core without it.
set(TOVA_MAIN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
