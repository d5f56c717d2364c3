# The host's file system seen as DOS: the library tova's machine and tovacmd share.
set(TOVA_HOST_FS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/alias_family.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alias_family.h
  ${CMAKE_CURRENT_LIST_DIR}/attrs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/directory_pass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/directory_pass.h
  ${CMAKE_CURRENT_LIST_DIR}/drives.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flat_map.h
  ${CMAKE_CURRENT_LIST_DIR}/for_tests.h
  ${CMAKE_CURRENT_LIST_DIR}/host_fs.h
  ${CMAKE_CURRENT_LIST_DIR}/internal.h
  ${CMAKE_CURRENT_LIST_DIR}/match.cpp
  ${CMAKE_CURRENT_LIST_DIR}/names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pins.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scan.cpp
)
