# The host's file system seen as DOS: the library tova's machine and tovacmd
# share. One header per concept, named for it (drives.h, search.h, ...); the
# pieces of a concept shared only inside this folder are in its
# <concept>_internal.h; for_tests.h holds what only tests and fuzzers call.
set(TOVA_HOST_FS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/attributes.h
  ${CMAKE_CURRENT_LIST_DIR}/attributes_internal.h
  ${CMAKE_CURRENT_LIST_DIR}/attrs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/child_environment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/child_environment.h
  ${CMAKE_CURRENT_LIST_DIR}/dosattrib_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dosattrib_record.h
  ${CMAKE_CURRENT_LIST_DIR}/drives.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drives.h
  ${CMAKE_CURRENT_LIST_DIR}/drives_internal.h
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files.h
  ${CMAKE_CURRENT_LIST_DIR}/exchange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exchange.h
  ${CMAKE_CURRENT_LIST_DIR}/for_tests.h
  ${CMAKE_CURRENT_LIST_DIR}/free_space.cpp
  ${CMAKE_CURRENT_LIST_DIR}/free_space.h
  ${CMAKE_CURRENT_LIST_DIR}/leftovers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/leftovers.h
  ${CMAKE_CURRENT_LIST_DIR}/identity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/identity.h
  ${CMAKE_CURRENT_LIST_DIR}/identity_internal.h
  ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paths.h
  ${CMAKE_CURRENT_LIST_DIR}/paths_internal.h
  ${CMAKE_CURRENT_LIST_DIR}/pins.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pins.h
  ${CMAKE_CURRENT_LIST_DIR}/pins_internal.h
  ${CMAKE_CURRENT_LIST_DIR}/scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scan.h
  ${CMAKE_CURRENT_LIST_DIR}/search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search.h
  ${CMAKE_CURRENT_LIST_DIR}/short_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/short_names.h
  ${CMAKE_CURRENT_LIST_DIR}/short_names_internal.h
  ${CMAKE_CURRENT_LIST_DIR}/stamps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stamps.h
)
