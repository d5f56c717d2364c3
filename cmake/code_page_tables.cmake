# The code page tables built into the program: made at build time from the
# C library's converter on the build machine (the data the program read at
# run time before), so that the program loads no converter module when it
# starts and the tree holds no copy of that data.
#   tova_code_page_iconv  the reader of a code page through iconv (the
#                         generator's, and the tests' to hold the tables
#                         against this machine)
#   tova_code_page_tables  the tables, made from them (plain data, linked
#                         in where naming/code_page.cpp is)
set(tova_code_page_tools ${CMAKE_SOURCE_DIR}/tools/code_page_tables)
add_library(tova_code_page_iconv STATIC ${tova_code_page_tools}/iconv_code_page.cpp ${tova_code_page_tools}/iconv_code_page.h)
target_include_directories(tova_code_page_iconv PUBLIC ${tova_code_page_tools})
add_executable(make_code_page_tables ${tova_code_page_tools}/make_code_page_tables.cpp)
target_link_libraries(make_code_page_tables PRIVATE tova_code_page_iconv)
set(TOVA_CODE_PAGE_TABLES_SOURCE ${CMAKE_BINARY_DIR}/generated/naming/code_page_tables_data.cpp)
add_custom_command(OUTPUT ${TOVA_CODE_PAGE_TABLES_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/naming
  COMMAND make_code_page_tables ${TOVA_CODE_PAGE_TABLES_SOURCE}
  DEPENDS make_code_page_tables
  COMMENT "Making the code page tables from this machine's iconv"
  VERBATIM)
add_library(tova_code_page_tables STATIC ${TOVA_CODE_PAGE_TABLES_SOURCE})
target_include_directories(tova_code_page_tables PUBLIC ${CMAKE_SOURCE_DIR}/src)
# Most of these tables are never read (only the chosen code page's are):
# on x86-64 the big ones (the double-byte code pages') go to the large
# read-only section, laid out after all other data, so that they do not
# spread the data read at start over more pages (a page fault maps its
# neighbours in too); a single-byte code page's few hundred bytes stay
# among the data read at start anyway (bench/code_page_start.sh).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT TOVA_SANITIZE)
  set_source_files_properties(${TOVA_CODE_PAGE_TABLES_SOURCE} PROPERTIES
    COMPILE_OPTIONS "-mcmodel=medium;-mlarge-data-threshold=4096")
endif()
