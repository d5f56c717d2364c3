# The naming rules: how host names become DOS names (the code page, 8.3
# names, aliases and their families, wide aliases, volume short names), the
# listing order and matching. No I/O: a folder is seen through folder.h.
set(TOVA_NAMING_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/alias_family.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alias_family.h
  ${CMAKE_CURRENT_LIST_DIR}/aliases_internal.h
  ${CMAKE_CURRENT_LIST_DIR}/code_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/code_page.h
  ${CMAKE_CURRENT_LIST_DIR}/code_page_tables.h
  ${CMAKE_CURRENT_LIST_DIR}/directory_pass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/directory_pass.h
  ${CMAKE_CURRENT_LIST_DIR}/flat_map_internal.h
  ${CMAKE_CURRENT_LIST_DIR}/folder.h
  ${CMAKE_CURRENT_LIST_DIR}/for_tests.h
  ${CMAKE_CURRENT_LIST_DIR}/listed_short_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listed_short_names.h
  ${CMAKE_CURRENT_LIST_DIR}/listing_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listing_order_internal.h
  ${CMAKE_CURRENT_LIST_DIR}/matching.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_folder.h
  ${CMAKE_CURRENT_LIST_DIR}/matching.h
  ${CMAKE_CURRENT_LIST_DIR}/matching_internal.h
  ${CMAKE_CURRENT_LIST_DIR}/names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/names.h
  ${CMAKE_CURRENT_LIST_DIR}/names_internal.h
  ${CMAKE_CURRENT_LIST_DIR}/ordered_read.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ordered_read.h
  ${CMAKE_CURRENT_LIST_DIR}/pass_repeats.h
  ${CMAKE_CURRENT_LIST_DIR}/seen_filter.h
  ${CMAKE_CURRENT_LIST_DIR}/wide_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wide_watch.h
)
