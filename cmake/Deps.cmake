# Third-party libraries, all from Debian. Natively the -dev packages are used;
# the Windows builds compile Debian's source packages, which
# scripts/fetch-source unpacks under the build folder at configure time.

set(ZT_DEPS_SRC ${PROJECT_BINARY_DIR}/_deps-src CACHE PATH "Unpacked Debian source packages")

# zt_fetch_source(<package> <out-var>): unpacks a source package once.
function(zt_fetch_source pkg outvar)
  set(dir ${ZT_DEPS_SRC}/${pkg})
  if(NOT EXISTS ${dir}/.fetched)
    message(STATUS "Fetching Debian source package ${pkg}")
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-source ${pkg} ${dir}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "Could not fetch the source package ${pkg}")
    endif()
  endif()
  set(${outvar} ${dir} PARENT_SCOPE)
endfunction()

# TinyXML 2.6.2, always with TIXML_USE_STL so that all builds behave alike.
# The sanitizer builds compile it from source as the Windows builds do.
if(ZT_NATIVE AND NOT ZT_TINYXML_FROM_SOURCE)
  find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
  find_library(TINYXML_LIBRARY tinyxml REQUIRED)
  add_library(zt_tinyxml INTERFACE)
  target_include_directories(zt_tinyxml INTERFACE ${TINYXML_INCLUDE_DIR})
  target_link_libraries(zt_tinyxml INTERFACE ${TINYXML_LIBRARY})
  target_compile_definitions(zt_tinyxml INTERFACE TIXML_USE_STL)
else()
  zt_fetch_source(tinyxml TINYXML_SRC)
  add_library(zt_tinyxml STATIC ${TINYXML_SRC}/tinyxml.cpp ${TINYXML_SRC}/tinyxmlparser.cpp
                               ${TINYXML_SRC}/tinyxmlerror.cpp)
  target_include_directories(zt_tinyxml SYSTEM PUBLIC ${TINYXML_SRC})
  target_compile_definitions(zt_tinyxml PUBLIC TIXML_USE_STL)
  target_compile_options(zt_tinyxml PRIVATE -w)
endif()
add_library(ZT::tinyxml ALIAS zt_tinyxml)
