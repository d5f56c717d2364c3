# The listing layer's sources, listed by name.
set(TOVA_LISTING_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scan.cpp
)
