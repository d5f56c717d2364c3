# TOVA.COM: the portable core and the int 21h layer compiled by the host
# g++ as 16-bit real-mode code (-m16) and linked into a flat .COM image.
# Run as a script (cmake -DTOVA_DOS_IMAGE=... -P dos.cmake) it reports the
# size of a built image and records it beside the image.

if(CMAKE_SCRIPT_MODE_FILE)
  file(SIZE "${TOVA_DOS_IMAGE}" size)
  math(EXPR room "61440 - ${size}")
  get_filename_component(name "${TOVA_DOS_IMAGE}" NAME)
  message(STATUS "${name}: ${size} bytes (${room} bytes below the 60 KiB limit)")
  file(WRITE "${TOVA_DOS_IMAGE}.size" "${size}\n")
  if(size GREATER 61440)
    message(FATAL_ERROR "${name} is over 60 KiB")
  endif()
  return()
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(TOVA_DOS_CXX "${CMAKE_CXX_COMPILER}")
else()
  find_program(TOVA_DOS_CXX NAMES g++ REQUIRED)
endif()
find_program(TOVA_DOS_OBJCOPY NAMES objcopy REQUIRED)
execute_process(COMMAND "${TOVA_DOS_CXX}" -print-file-name=include
  OUTPUT_VARIABLE TOVA_DOS_COMPILER_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)

set(TOVA_DOS_LINKER_SCRIPT "${CMAKE_SOURCE_DIR}/src/dos/int21/com.ld")
# The code-generation and warning flags, shared with tools/check-freestanding.
file(STRINGS "${CMAKE_SOURCE_DIR}/cmake/dos_flags.txt" TOVA_DOS_COMMON_FLAGS REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/dos_flags.txt")
set(TOVA_DOS_FLAGS ${TOVA_DOS_COMMON_FLAGS} ${TOVA_WERROR_FLAG}
  -isystem "${TOVA_DOS_COMPILER_INCLUDE}"
  "-I${CMAKE_SOURCE_DIR}/src")

# Compiles each source with the 16-bit flags; the object paths go to
# out_var. Objects live under dos-obj/ of the build tree, named after the
# source's path, so that sources of the same name do not collide.
function(tova_dos_compile out_var)
  set(objects)
  foreach(source IN LISTS ARGN)
    file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${source}")
    set(object "${CMAKE_BINARY_DIR}/dos-obj/${relative}.o")
    get_filename_component(object_dir "${object}" DIRECTORY)
    add_custom_command(
      OUTPUT "${object}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${object_dir}"
      COMMAND "${TOVA_DOS_CXX}" ${TOVA_DOS_FLAGS} -MD -MF "${object}.d" -c "${source}" -o "${object}"
      DEPENDS "${source}"
      DEPFILE "${object}.d"
      COMMENT "DOS: compiling ${relative}"
      VERBATIM)
    list(APPEND objects "${object}")
  endforeach()
  set(${out_var} "${objects}" PARENT_SCOPE)
endfunction()

# Links objects into the .COM image output (a full path) and reports its
# size; the ELF image and a map are kept beside it for inspection.
function(tova_dos_link target output)
  set(elf "${output}.elf")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${TOVA_DOS_CXX}" -m16 -nostdlib -static -no-pie
      -Wl,--build-id=none -Wl,--gc-sections -Wl,--no-warn-rwx-segments "-Wl,-Map=${output}.map"
      -T "${TOVA_DOS_LINKER_SCRIPT}" ${ARGN} -o "${elf}"
    COMMAND "${TOVA_DOS_OBJCOPY}" -O binary "${elf}" "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DTOVA_DOS_IMAGE=${output}" -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    DEPENDS ${ARGN} "${TOVA_DOS_LINKER_SCRIPT}"
    COMMENT "DOS: linking ${output}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${output}")
  if(TARGET tova_dos_runtime)
    add_dependencies(${target} tova_dos_runtime)
  endif()
endfunction()

# The int 21h layer, and the core as the host build lists it (set by the
# top-level CMakeLists.txt before it includes this file) with the entry.
include("${CMAKE_SOURCE_DIR}/src/dos/int21/sources.cmake")
set(TOVA_DOS_RUNTIME_SOURCES ${TOVA_INT21_SOURCES})
set(TOVA_DOS_CORE_SOURCES ${TOVA_CORE_SOURCES} ${TOVA_MAIN_SOURCE})

tova_dos_compile(TOVA_DOS_RUNTIME_OBJECTS ${TOVA_DOS_RUNTIME_SOURCES})
# The layer's objects are shared with the test programs of other
# directories, which must not build them a second time.
add_custom_target(tova_dos_runtime DEPENDS ${TOVA_DOS_RUNTIME_OBJECTS})
tova_dos_compile(TOVA_DOS_CORE_OBJECTS ${TOVA_DOS_CORE_SOURCES})
set(TOVA_COM "${CMAKE_BINARY_DIR}/TOVA.COM")
tova_dos_link(tova_com "${TOVA_COM}" ${TOVA_DOS_RUNTIME_OBJECTS} ${TOVA_DOS_CORE_OBJECTS})
